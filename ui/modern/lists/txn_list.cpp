/*
 * Shows one section's vouchers as a table with tiles, a period, a search text and row buttons.
 * Drawing drives it: a cleared loaded flag makes draw call load, and matching compares the search
 * text with the one last looked up. Paged lists keep an index with totals and hold just a window
 * of rows, starting at `first`; the others hold all rows and filter them in memory. Long reads and
 * searches run on a worker with books of its own and hand their result back when it ends. Whatever
 * replaces rows must also clear m_match_valid, since m_match holds positions in rows.
 */
#include "ui/modern/lists/txn_list.h"

#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "quick/doc_save.h"
#include "quick/expenses.h"
#include "quick/extras.h"
#include "quick/money.h"
#include "reports/day_figures.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/entry/expense_form.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/lists/open_txn.h"
#include "ui/modern/lists/periods.h"
#include "ui/modern/share/share.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace mui {

namespace {

constexpr int kRowH = 38;

// Empty for ledger 0 and for a ledger that is not in the books, so a voucher without a known maker
// shows its mode alone.
std::string by_note(Books& books, int64_t ledger)
{
    if (ledger == 0 || !books.ledger_by_id(ledger)) return {};
    return "  (by " + books.ledger_name(ledger) + ")";
}

// Reads an optional minus and the digits after it, and stops at the first other character: "-12 x"
// gives -12, and a text without leading digits gives 0.
int64_t leading_id(const std::string& text)
{
    size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative) ++i;
    int64_t v = 0;
    // The bound on v is tested before a digit is added, so v stays below about 10 to the 18th and
    // cannot overflow int64_t.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && v < 100000000000000000; ++i)
        v = v * 10 + (text[i] - '0');
    return negative ? -v : v;
}

// In a narrow window the fixed columns give up width in proportion, down to 90
// each, so that the column left to fill (width 0, the party) keeps a third of
// what the action column leaves.
void make_room(std::vector<Col>& cols, int total)
{
    const int avail = total - cols.back().width;
    int fixed = 0;
    for (size_t i = 0; i + 1 < cols.size(); ++i) fixed += cols[i].width;
    // With a total of 820 and an action column of 222, avail is 598 and room 399. Fixed widths
    // adding up to 660 are then scaled by 399/660: 160 becomes 96, while 110 would become 66 and
    // is held at 90.
    const int room = avail - avail / 3;
    if (fixed <= room || fixed <= 0) return;
    // The inner min keeps a column that is already under 90 from being widened by the floor. The
    // party's width of 0 is passed over, as 0 marks the column to fill.
    for (size_t i = 0; i + 1 < cols.size(); ++i)
        if (cols[i].width > 0) cols[i].width = std::max(std::min(90, cols[i].width), cols[i].width * room / fixed);
}

// Columns wider together than the table (a narrow window) give up width in
// proportion, the action column excepted, down to 40 each.
void shrink_to(std::vector<Col>& cols, int total)
{
    int sum = 0;
    for (const Col& c : cols) sum += c.width;
    const int action = cols.back().width;
    if (sum <= total || sum - action <= 0) return;
    // With a total of 600, an action column of 222 and 600 for the rest, the factor is 0.63 and a
    // column of 160 becomes 100. The test above also keeps the divisor over 0.
    const double factor = std::max(0.0, static_cast<double>(total - action)) / (sum - action);
    for (size_t i = 0; i + 1 < cols.size(); ++i)
        cols[i].width = std::max(40, static_cast<int>(cols[i].width * factor));
}

// A voucher's party is not a party ledger (or no ledger has its name).
bool not_a_party(Books& books, const std::string& name)
{
    const Ledger* l = books.ledger_by_name(name);
    return !l || !books.is_party(l->id);
}

// The rows of a list read whole (money entries and expenses), newest first; `progress` is
// told every few thousand rows, and false stops the reading.
std::vector<quick::Txn> whole_list(Books& books, const std::string& key, int32_t from, int32_t to,
                                   const quick::DocSearchProgress& progress)
{
    // Vouchers that carry an expense mark, by voucher id. They are kept out of the payments in
    // both branches below.
    const std::map<int64_t, std::string> expense_marks = quick::marks_by_id(books, "qexp.");
    if (key == "expenses") {
        // The vouchers saved as expenses (assets apart), and the payments to ledgers that
        // are no party's.
        std::vector<quick::Txn> out = quick::expense_txns(books, from, to, false);
        const std::vector<quick::Txn> payments = quick::txn_list(books, from, to, "Payment", 0);
        int64_t done = 0;
        for (const quick::Txn& t : payments) {
            // Asked at the first row and then every 4096 rows. A stop returns an empty list, which
            // looks the same as a period without entries, so the caller has to remember the stop
            // itself.
            if (progress && done++ % 4096 == 0 && !progress(done, static_cast<int64_t>(payments.size()))) return {};
            // A marked payment is skipped because expense_txns has already dealt with the marked
            // vouchers; adding it here could list it twice.
            if (!expense_marks.count(t.voucher) && not_a_party(books, t.party)) out.push_back(t);
        }
        quick::newest_first(out);
        return out;
    }
    std::vector<quick::Txn> list = quick::txn_list(books, from, to, key == "payin" ? "Receipt" : "Payment", 0);
    const std::map<int64_t, std::string> money_marks = quick::marks_by_id(books, "qmoney.");
    const std::string want = key == "payin" ? "in" : "out";
    // A money entry can also be saved as a journal. Its mark's first field, "in" or "out", tells
    // which of the two lists it belongs to; journals without a mark are left out.
    for (quick::Txn& t : quick::txn_list(books, from, to, "Journal", 0)) {
        auto m = money_marks.find(t.voucher);
        if (m != money_marks.end() && quick::split_fields(m->second).front() == want) list.push_back(std::move(t));
    }
    // The journals were appended behind the receipts or payments, so the joined list has to be
    // sorted again.
    quick::newest_first(list);

    std::vector<quick::Txn> out;
    int64_t done = 0;
    for (quick::Txn& t : list) {
        if (progress && done++ % 4096 == 0 && !progress(done, static_cast<int64_t>(list.size()))) return {};
        // A marked journal takes its party from the saved money entry and skips the tests below. A
        // payment to a ledger that is no party's is dropped from "payout", because the expenses
        // list shows it; "payin" keeps such receipts.
        if (t.base == "Journal") {
            t.party = books.ledger_name(quick::load_money(books, t.voucher).party);
        } else if (expense_marks.count(t.voucher) || (key == "payout" && not_a_party(books, t.party))) {
            continue;
        }
        out.push_back(std::move(t));
    }
    return out;
}

}

// The meta text under "qby." and the voucher id begins with a ledger id. A missing entry reads as
// 0 and gives an empty text.
std::string txn_by_text(App& app, int64_t voucher)
{
    return by_note(app.books, leading_id(app.books.meta_get("qby." + std::to_string(voucher), "")));
}

TxnList::TxnList(std::string section) : key(std::move(section)) {}

TxnList::Table TxnList::table() const
{
    if (key == "sale" || key == "purchase" || key == "salert" || key == "purrt") return Table::document;
    if (key == "payin" || key == "payout") return Table::money;
    return Table::plain;
}

// The voucher type that load hands to doc_index for a paged list. The keys tested here, in table()
// and in add_new() have to stay in step, as an unknown key falls through to "Payment" here and to
// the payment-out form there.
std::string TxnList::type_filter() const
{
    if (key == "sale") return "Sales";
    if (key == "purchase") return "Purchase";
    if (key == "salert") return "Credit Note";
    if (key == "purrt") return "Debit Note";
    if (key == "payin") return "Receipt";
    if (key == "expenses") return "";
    return "Payment";
}

void TxnList::add_new()
{
    if (!app) return;
    App& a = *app;
    if (key == "sale") open_doc_form(a, quick::Kind::Sale, 0);
    else if (key == "purchase") open_doc_form(a, quick::Kind::Purchase, 0);
    else if (key == "salert") open_doc_form(a, quick::Kind::SaleReturn, 0);
    else if (key == "purrt") open_doc_form(a, quick::Kind::PurchaseReturn, 0);
    else if (key == "payin") open_money_form(a, "in", 0, 0);
    else if (key == "expenses") open_expense_form(a, false, 0);
    else open_money_form(a, "out", 0, 0);
}

// Starts the list again for the period in the form. It uses app without a test, so draw asks
// can_load first.
void TxnList::load()
{
    Books& books = app->books;
    int32_t from = 0, to = 0;
    period_range(*app, form.value("period"), &from, &to);
    if (paged()) {
        // The list without a search comes from kept figures; a search text is looked up
        // after it, as a new one is.
        m_match_q.clear();
        // The empty search text gives the count and totals of the whole period. m_match_q is empty
        // too, so a text still in the "q" field counts as new and matching looks it up next.
        m_index = quick::doc_index(books, from, to, type_filter(), m_match_q, &m_totals);
        m_all_count = m_index.count;
        // The rows are left empty here; read_rows fetches the window that draw needs.
        rows.clear();
        first = 0;
        notes.clear();
        m_search_keys.clear();
        m_match_valid = false;
        loaded = true;
        return;
    }
    notes.clear();
    // Search keys go together with the old rows, and matching must not filter by keys of another
    // reading.
    m_search_keys.clear();
    m_match_valid = false;
    if (m_reading) return;  // a worker reads them
    // A long period is read on a worker behind the wait, which counts and stops on Esc;
    // one of up to this many vouchers takes about 100 ms.
    constexpr int64_t kReadAtOnce = 100000;
    int64_t vouchers = 0;
    // The size of the period is added up from per-day counts, so the choice between reading at
    // once and using a worker is made before the list is read.
    for (const DayTotal& d : day_figures(books, from, to)) vouchers += d.vouchers;
    if (vouchers <= kReadAtOnce) {
        rows = whole_list(books, key, from, to, nullptr);
        rows_read();
        return;
    }
    struct Read {
        std::vector<quick::Txn> rows;
        bool stopped = false;
    };
    // Shared ownership keeps the result alive for both the worker and the closing step, whichever
    // lets go of it last.
    auto read = std::make_shared<Read>();
    auto progress = std::make_shared<WaitProgress>();
    progress->what = "entries";
    rows.clear();
    m_reading = true;
    // Set before the rows arrive, so that the draws behind the wait do not call load again.
    // m_reading covers the case where the flag is cleared meanwhile.
    loaded = true;
    App* a = app;
    a->wait_job(
        "Reading " + title_text, "It reads every entry of the period - this can take a moment on big books",
        [a, read, progress, path = books.path, today = books.today, key = key, from, to] {
            // The worker opens books of its own from the path and leaves the App's to the screen.
            // The day is copied over, so both work with the same today.
            a->with_own_books(path, [&](Books& own) {
                own.today = today;
                const quick::DocSearchProgress go = a->counts_into(progress);
                read->rows = whole_list(own, key, from, to, [&](int64_t done, int64_t total) {
                    // The stop is noted here because whole_list returns an empty list for it.
                    read->stopped = !go(done, total);
                    return !read->stopped;
                });
            });
        },
        [a, self = this, read](const std::string& failure) {
            // The screen may have been closed during the reading, so self is touched after
            // on_stack has confirmed it. That is also why the App pointer is captured on its own.
            if (!a->on_stack(self)) return;
            // Cleared after a failure or a stop as well; otherwise load would keep returning early
            // and Ctrl+R could not read the list.
            self->m_reading = false;
            if (failure.empty() && !read->stopped) {
                self->rows = std::move(read->rows);
                self->rows_read();
            } else {
                a->status(failure.empty() ? std::string("Stopped - the list was not read (Ctrl+R reads it)") : failure,
                          true);
            }
            a->repaint();
        },
        progress);
}

// Has to follow each replacement of rows in a list read whole: matching uses m_search_keys[i] for
// rows[i], so both need the same length and order. The keys are lowered once here and not at each
// search.
void TxnList::rows_read()
{
    m_search_keys.clear();
    m_search_keys.reserve(rows.size());
    for (const quick::Txn& t : rows) m_search_keys.push_back(lower(t.party + " " + t.number));
    m_match_valid = false;
    loaded = true;
}

// Works out a money row's mode and what it was settled against once, then keeps both in notes
// until load clears them. Later draws of the same row read nothing from the books.
const std::pair<std::string, std::string>& TxnList::money_note(int64_t voucher)
{
    auto known = notes.find(voucher);
    if (known != notes.end()) return known->second;
    Books& books = app->books;
    std::string mode = quick::money_mode_label(books, voucher) + txn_by_text(*app, voucher);
    const std::vector<std::string> n = quick::settlement_notes(books, voucher);
    std::string against = n.empty() ? std::string() : n.front();
    // Three settlement notes show as the first one followed by "  +2".
    if (n.size() > 1) against += "  +" + std::to_string(n.size() - 1);
    return notes.emplace(voucher, std::make_pair(std::move(mode), std::move(against))).first->second;
}

// Gives the positions in rows that fit the search text. In a paged list the index has already
// applied the text, so all rows of the window count; this call can start a search and replace
// m_index, m_totals and rows.
const std::vector<size_t>& TxnList::matching()
{
    const std::string q = lower(trim(form.value("q")));
    if (paged()) {
        // A new search text: the matching documents are looked up, shown from the top
        // (after the wait that works out the figures it reads, when they are stale).
        if (loaded && q != m_match_q && !m_search_running && can_load()) search(q);
        if (!m_match_valid) {
            m_match.clear();
            for (size_t i = 0; i < rows.size(); ++i) m_match.push_back(i);
            m_match_valid = true;
        }
        return m_match;
    }
    // The kept result serves as long as both the rows and the text are unchanged, so the several
    // calls in one draw filter once.
    if (m_match_valid && q == m_match_q) return m_match;
    m_match.clear();
    for (size_t i = 0; i < rows.size(); ++i)
        if (q.empty() || m_search_keys[i].find(q) != std::string::npos) m_match.push_back(i);
    m_match_q = q;
    m_match_valid = true;
    return m_match;
}

void TxnList::search(const std::string& q)
{
    // Lists this long take a few hundred ms and more to look through.
    constexpr int64_t kSearchedAtOnce = 20000;
    // Takes over a finished search. m_match_q is set to the text looked up, which stops matching
    // from asking for it again, and the old window and scroll position are dropped because they
    // belong to another index.
    const auto found = [this](const std::string& text, quick::DocIndex index, const quick::DocListTotals& totals) {
        m_match_q = text;
        m_index = std::move(index);
        m_totals = totals;
        rows.clear();
        first = 0;
        scroll = 0;
        m_match_valid = false;
    };
    // The size that counts is m_all_count, the period without a search, as a search goes through
    // all of it however few documents match. An empty text just brings the full list back.
    if (q.empty() || m_all_count < kSearchedAtOnce) {
        quick::DocListTotals totals;
        quick::DocIndex index = quick::doc_index(app->books, m_index.from, m_index.to, m_index.base, q, &totals);
        found(q, std::move(index), totals);
        // read_rows calls matching again. This does not recurse into search, because found has
        // already stored the text.
        read_rows(0, m_visible);
        return;
    }
    struct Result {
        quick::DocIndex index;
        quick::DocListTotals totals;
    };
    auto result = std::make_shared<Result>();
    auto progress = std::make_shared<WaitProgress>();
    progress->what = "documents";
    // Keeps matching from starting the same search again at each draw while the worker runs.
    m_search_running = true;
    m_searching = q;
    App* a = app;
    a->wait_job(
        "Searching " + title_text, "It reads every document of the period - this can take a moment on big books",
        [a, result, progress, path = a->books.path, today = a->books.today, from = m_index.from, to = m_index.to,
         base = m_index.base, q, all = m_all_count] {
            a->with_own_books(path, [&](Books& own) {
                own.today = today;
                result->index = quick::doc_index(own, from, to, base, q, &result->totals, a->counts_into(progress), all);
            });
        },
        [a, self = this, result, found](const std::string& failure) {
            if (!a->on_stack(self)) return;
            self->m_search_running = false;
            if (failure.empty() && !result->index.stopped) {
                // Stored under the text the worker used. If the field holds another text by now,
                // the next matching call looks that one up.
                found(self->m_searching, std::move(result->index), result->totals);
            } else {
                // The list stays as it was, with the text it was looked up with.
                if (Field* f = self->form.find("q")) f->value = self->m_match_q;
                a->status(failure.empty() ? std::string("Stopped - the list is as it was") : failure, true);
            }
            a->repaint();
        },
        progress);
}

size_t TxnList::total_rows()
{
    // matching comes first because it may put a new index in place, whose count is the one to
    // return.
    const std::vector<size_t>& m = matching();
    return paged() ? static_cast<size_t>(m_index.count) : m.size();
}

// Makes sure that rows covers the n list rows starting at `from`, and reads a new window when it
// does not. Lists that are not paged hold all their rows and return at once.
void TxnList::read_rows(size_t from, size_t n)
{
    if (!paged() || !loaded) return;
    matching();
    const size_t count = static_cast<size_t>(m_index.count);
    const size_t want_end = std::min(count, from + n);
    // Nothing is read when the window already reaches from `from` to want_end. The last test lets
    // an empty window through when there are rows to show, and returns when `from` lies past the
    // end.
    if (from >= first && first + rows.size() >= want_end && (from < first + rows.size() || from >= count)) return;
    // A few rows either side, so that scrolling by a row or two reads nothing.
    constexpr size_t kSlack = 4;
    // The page's pending amounts read the parties' nets: stale ones are worked out behind
    // the wait screen first, whose end reads the list again.
    if (!can_load()) return;
    // For 20 rows from 100 the window starts at 96 and asks for 28 rows, up to 123. Any start from
    // 96 to 104 is then served without reading.
    first = from > kSlack ? from - kSlack : 0;
    rows = quick::doc_page(app->books, m_index, first, want_end - first + kSlack);
    // The positions in m_match were counted for the old window.
    m_match_valid = false;
}

std::vector<std::pair<std::string, int64_t>> TxnList::tiles()
{
    // Called before m_totals is read, since a new search replaces the totals.
    const std::vector<size_t>& m = matching();
    int64_t total = 0, pending = 0;
    size_t count = m.size();
    // A paged list holds a window of rows, so adding them up would give the sum of a page; the
    // totals come with the index instead.
    if (paged()) {
        total = m_totals.amount;
        pending = m_totals.pending;
        count = static_cast<size_t>(m_totals.count);
    } else {
        for (size_t i : m) {
            total += rows[i].amount;
            pending += rows[i].pending;
        }
    }
    std::vector<std::pair<std::string, int64_t>> out = {
        {"Total (" + fmt_int(static_cast<int64_t>(count)) + ")", total}};
    if (key == "sale" || key == "purchase") {
        out.emplace_back(key == "sale" ? "Received" : "Paid", total - pending);
        out.emplace_back("Balance due", pending);
    }
    return out;
}

// Lays out the list in a fixed order: load, tiles, the rows in view, column widths measured on
// those rows, the row height that follows from the party's width, then the cells. Each step uses
// figures of the one before.
void TxnList::draw(Painter& p, const Rect& a)
{
    if (!loaded && can_load()) load();
    const int L = a.left, y0 = a.top, W = a.width();
    form.labelled(p, "period", L + 20, y0 + 16, 220, 34);
    form.labelled(p, "q", L + 256, y0 + 16, std::clamp(W - 512, 120, 300), 34);

    struct Add {
        const char* label;
        int style;
    };
    Add add = {"+ Add Expense", kPrimary};
    if (key == "sale") add = {"+ Add Sale", kRed};
    else if (key == "purchase") add = {"+ Add Purchase", kPrimary};
    else if (key == "salert") add = {"+ Add Sale Return", kRed};
    else if (key == "purrt") add = {"+ Add Purchase Return", kPrimary};
    else if (key == "payin") add = {"+ Add Payment-In", kRed};
    else if (key == "payout") add = {"+ Add Payment-Out", kPrimary};
    form.button(p, L + W - 240, y0 + 32, 220, 40, add.label, add.style, [this] { add_new(); });

    const auto tile_list = tiles();
    const int n_tiles = static_cast<int>(tile_list.size());
    // Three tiles in a width of 700 share 700 - 40 - 32 = 628 and get 209 each; in a wide window
    // they stop at 260.
    const int tile_w = std::min(260, (W - 40 - 16 * (n_tiles - 1)) / n_tiles);
    for (int i = 0; i < n_tiles; ++i) {
        const int x = L + 20 + (tile_w + 16) * i;
        card(p, x, y0 + 90, tile_w, 78);
        p.text(x + 16, y0 + 100, tile_w - 32, 20, tile_list[static_cast<size_t>(i)].first, muted(), kFontBody, 'l');
        const Colour c = i == 0 ? accent_text() : i == 1 ? green() : red();
        p.text(x + 16, y0 + 124, tile_w - 32, 32, money(tile_list[static_cast<size_t>(i)].second, false), c,
               kFontTitle, 'l');
    }

    const int A = a.height() - 184;
    card(p, L + 20, y0 + 184, W - 40, std::max(A - 16, 60));
    const Table kind = table();
    // A narrow window keeps the row's View button alone (Edit and Share are on
    // the voucher) and a document's status without its balance.
    const bool narrow = W - 60 < 820;
    std::vector<Col> cols;
    if (kind == Table::document && narrow)
        cols = {{"Date / No.", 110, 'l'}, {"Party", 0, 'l'}, {"Amount / Balance", 150, 'r'}, {"Status", 100, 'l'}};
    else if (kind == Table::document)
        cols = {{"Date", 110, 'l'}, {"No.", 110, 'l'}, {"Party", 0, 'l'}, {"Amount", 160, 'r'},
                {"Balance", 160, 'r'}, {"Status", 120, 'l'}};
    else if (kind == Table::money && narrow)
        cols = {{"Date / No.", 110, 'l'}, {"Party", 0, 'l'}, {"Mode / Against", 240, 'l'}, {"Amount", 150, 'r'}};
    else if (kind == Table::money)
        cols = {{"Date", 104, 'l'}, {"No.", 80, 'l'}, {"Party", 0, 'l'}, {"Mode", 200, 'l'}, {"Against", 280, 'l'},
                {"Amount", 150, 'r'}};
    else
        cols = {{"Date", 110, 'l'}, {"No.", 110, 'l'}, {key == "expenses" ? "Category" : "Party", 0, 'l'},
                {"Amount", 180, 'r'}};
    // The action column has to be the last one: make_room, shrink_to and the measuring loops leave
    // out cols.back().
    cols.push_back({"", narrow ? 80 : 222, 'r'});

    const int count = static_cast<int>(total_rows());
    // The height comes from the last draw. The right one depends on the names in view, and which
    // rows are in view depends on the height; it is corrected further down.
    int row_h = std::max(m_row_h, kRowH);
    int visible = A > 147 ? std::max((A - 72) / row_h, 1) : 1;
    // Scrolling counts kRowH for a row whatever height is drawn, so scroll 76 is row 2 even when
    // rows are 54 high. With 50 rows and 10 visible, max_scroll is 1520.
    max_scroll = std::max(0, (count - visible) * kRowH);
    scroll = std::clamp(scroll, 0, max_scroll);
    const int first_row = std::min(scroll / kRowH, std::max(count - 1, 0));
    m_visible = static_cast<size_t>(visible);
    read_rows(static_cast<size_t>(first_row), static_cast<size_t>(visible));
    // Asked again after read_rows, which may have replaced the rows that the earlier positions
    // pointed into.
    const std::vector<size_t>& m = matching();
    // Row r of the list is m[r - offset] of the rows read.
    const int offset = paged() ? static_cast<int>(first) : 0;
    std::vector<const quick::Txn*> shown;
    for (int r = first_row; r < count && r < first_row + visible; ++r) {
        // The window can fall short of the view when read_rows could not load, so the loop ends
        // here and does not index past the rows.
        if (r < offset || r - offset >= static_cast<int>(m.size())) break;
        shown.push_back(&rows[m[static_cast<size_t>(r - offset)]]);
    }
    if (kind == Table::money)
        for (const quick::Txn* t : shown) money_note(t->voucher);
    // A narrow window stacks two columns in one: the date over the number, the
    // amount over the balance (the mode over what it was against).
    const bool two_line_cells = (kind == Table::document || kind == Table::money) && narrow;
    auto against_of = [&](const quick::Txn& t, bool second) {
        const auto n = notes.find(t.voucher);
        return n == notes.end() ? std::string() : second ? n->second.second : n->second.first;
    };
    // The texts of a row's cells, column by column (the status is a pill of its own).
    auto cells_of = [&](const quick::Txn& t) -> std::vector<std::string> {
        if (two_line_cells) return {};
        if (kind == Table::document)
            return {fmt_date(static_cast<Date>(t.date)), t.number, t.party, money(t.amount, false),
                    money(t.pending, false)};
        if (kind == Table::money) {
            const auto n = notes.find(t.voucher);
            return {fmt_date(static_cast<Date>(t.date)), t.number, t.party,
                    n == notes.end() ? std::string() : n->second.first,
                    n == notes.end() ? std::string() : n->second.second, money(t.amount, false)};
        }
        return {fmt_date(static_cast<Date>(t.date)), t.number, t.party, money(t.amount, false)};
    };
    // The columns beside the party's give up what neither their title nor the rows
    // shown need, so the party's names get it.
    {
        std::vector<int> need(cols.size(), 0);
        for (size_t c = 0; c + 1 < cols.size(); ++c)
            need[c] = p.text_width(cols[c].title, kFontSmallBold) + 20;
        for (const quick::Txn* t : shown) {
            if (two_line_cells) {
                need[0] = std::max({need[0], p.text_width(fmt_date(static_cast<Date>(t->date)), kFontBody) + 20,
                                    p.text_width(t->number, kFontSmall) + 20});
                if (kind == Table::money) {
                    need[2] = std::max({need[2], p.text_width(against_of(*t, false), kFontBody) + 20,
                                        p.text_width(against_of(*t, true), kFontSmall) + 20});
                    need[3] = std::max(need[3], p.text_width(money(t->amount, false), kFontBody) + 20);
                    continue;
                }
                need[2] = std::max({need[2], p.text_width(money(t->amount, false), kFontBody) + 20,
                                    p.text_width("Bal " + money(t->pending, false), kFontSmall) + 20});
                need[3] = std::max(need[3], p.text_width(t->status, kFontSmallBold) + 38);
                continue;
            }
            const std::vector<std::string> cells = cells_of(*t);
            for (size_t c = 0; c < cells.size() && c + 1 < cols.size(); ++c)
                need[c] = std::max(need[c], p.text_width(cells[c], kFontBody) + 20);
            // A document row has five cells and seven columns; the status pill is column 5 and is
            // measured apart, with 38 for its padding.
            if (kind == Table::document && cells.size() + 1 < cols.size())
                need[cells.size()] = std::max(need[cells.size()], p.text_width(t->status, kFontSmallBold) + 38);
        }
        // Columns are narrowed here and not widened. With no rows in view the set widths stay, as
        // the titles alone would make them too tight.
        for (size_t c = 0; c + 1 < cols.size(); ++c)
            if (cols[c].width > 0 && !shown.empty()) cols[c].width = std::min(cols[c].width, std::max(need[c], 40));
    }
    // The order matters: make_room weighs the fixed columns while the party's width is still 0,
    // and shrink_to adds up all widths, the party's included, so it follows fit_columns.
    make_room(cols, W - 60);
    fit_columns(cols, W - 60);
    shrink_to(cols, W - 60);
    const int party_col = two_line_cells ? 1 : 2;
    // The lines of the small font a party's name takes: one when the body font
    // holds it, else two, three or four; rows grow 16 a line past two.
    const int party_w = cols[static_cast<size_t>(party_col)].width - 20;
    auto party_lines = [&](const std::string& name) {
        if (p.text_width(name, kFontBodyBold) <= party_w) return 1;
        return std::max(static_cast<int>(name_lines(p, name, party_w, party_w, kFontSmallBold, 4).size()), 2);
    };
    {
        int need = 2;
        for (const quick::Txn* t : shown) need = std::max(need, party_lines(t->party));
        // All rows share the height of the longest name in view: two lines or fewer give 38, three
        // give 54, four give 70.
        m_row_h = kRowH + 16 * (need - 2);
        // When the new height is smaller, this draw keeps the taller rows and the next one uses
        // m_row_h.
        if (m_row_h > row_h) {
            // Fewer rows fit this draw; the last ones stay in reach of the scroll.
            row_h = m_row_h;
            visible = A > 147 ? std::max((A - 72) / row_h, 1) : 1;
            if (static_cast<int>(shown.size()) > visible) shown.resize(static_cast<size_t>(visible));
            max_scroll = std::max(0, (count - visible) * kRowH);
            m_visible = static_cast<size_t>(visible);
        }
    }
    table_head(p, L + 30, y0 + 192, cols);
    p.hline(L + 20, L + W - 20, y0 + 224, border());

    int top = y0 + 230;
    if (count == 0) {
        p.text(L + 40, top + 6, W - 80, 26, "Nothing in this period - choose another period, or add one.", text2(),
               kFontItalic, 'l');
        return;
    }
    // A party's name too long for its column takes two lines of the small font, or more.
    auto party_cell = [&](int x, int w, const std::string& name) {
        const int n = party_lines(name);
        if (n == 1)
            p.text(x, top, w, row_h, name, text(), kFontBodyBold, 'l');
        else if (n == 2)
            two_lines(p, x, top + 3 + (row_h - kRowH) / 2, w, w, 16, name, text(), kFontSmallBold);
        else
            draw_name_lines(p, x, top + (row_h - 16 * n) / 2, w, w, 16, name_lines(p, name, w, w, kFontSmallBold, 4),
                            text(), kFontSmallBold);
    };
    // For a row of 54 the pad is 8, which moves the two-line cells, the pill and the buttons down
    // together.
    const int pad = (row_h - kRowH) / 2; // the two-line cells sit in the middle of a taller row
    const int action_x = W - 30 - cols.back().width; // the action column's left edge, from L
    for (const quick::Txn* row : shown) {
        const quick::Txn& t = *row;
        if (form.mouse_y >= top && form.mouse_y < top + row_h && form.mouse_x >= L + 28 && form.mouse_x < L + W - 28)
            p.round_rect(L + 28, top, W - 56, row_h - 2, 5, mui::hover());
        const std::vector<std::string> cells = cells_of(t);
        if (two_line_cells) {
            // Two lines a cell: the date over the number, the amount over the balance.
            const int x = L + 30, w0 = cols[0].width, w1 = cols[1].width, w2 = cols[2].width;
            p.text(x + 10, top + pad + 2, w0 - 20, 18, fmt_date(static_cast<Date>(t.date)), text(), kFontBody, 'l');
            p.text(x + 10, top + pad + 20, w0 - 20, 16, t.number, muted(), kFontSmall, 'l');
            party_cell(x + w0 + 10, w1 - 20, t.party);
            if (kind == Table::money) {
                p.text(x + w0 + w1 + 10, top + pad + 2, w2 - 20, 18, against_of(t, false), text(), kFontBody, 'l');
                p.text(x + w0 + w1 + 10, top + pad + 20, w2 - 20, 16, against_of(t, true), muted(), kFontSmall, 'l');
                p.text(x + w0 + w1 + w2 + 10, top, cols[3].width - 20, row_h, money(t.amount, false), text(), kFontBody,
                       'r');
            } else {
                p.text(x + w0 + w1 + 10, top + pad + 2, w2 - 20, 18, money(t.amount, false), text(), kFontBody, 'r');
                p.text(x + w0 + w1 + 10, top + pad + 20, w2 - 20, 16, "Bal " + money(t.pending, false), muted(), kFontSmall,
                       'r');
            }
        }
        int x = L + 30;
        // Stacked rows have no cells for the loop below, so x is moved past them here. For a
        // document it stops at the fourth column, where the status pill goes.
        if (two_line_cells) x += cols[0].width + cols[1].width + cols[2].width + (kind == Table::money ? cols[3].width : 0);
        for (size_t c = 0; c < cells.size(); ++c) {
            if (static_cast<int>(c) == party_col)
                party_cell(x + 10, cols[c].width - 20, cells[c]);
            else
                p.text(x + 10, top, cols[c].width - 20, row_h, cells[c], text(), kFontBody, cols[c].align);
            x += cols[c].width;
        }
        if (kind == Table::document && !t.status.empty()) {
            // A status other than "Paid" or "Partial" is shown in red; an empty one has no pill.
            const Tone tone = t.status == "Paid" ? Tone::green : t.status == "Partial" ? Tone::amber : Tone::red;
            pill(p, x + 10, top + pad + 8, t.status, tone);
        }
        // The click area ends where the action column begins, so it does not lie under the
        // buttons. The openers and the Share action hold copies of the row, because rows may be
        // replaced before the click comes.
        form.add_click(L + 20, top, action_x - 20, row_h, txn_opener(*app, t));
        const int ax = L + action_x;
        form.button(p, ax + 6, top + pad + 5, 62, 26, "View", kNeutral, txn_opener(*app, t));
        // The three buttons end at 142 + 74 = 216 of the column's 222; View alone ends at 68 of
        // 80.
        if (!narrow) {
            form.button(p, ax + 74, top + pad + 5, 62, 26, "Edit", kAccentOutline, txn_editor(*app, t));
            App* ap = app;
            form.button(p, ax + 142, top + pad + 5, 74, 26, "Share", kGreen, [ap, t] { share_voucher(*ap, t); });
        }
        p.hline(L + 28, L + W - 28, top + row_h - 1, grid_line());
        top += row_h;
    }
}

// Takes Alt+N or Insert for a new entry and Ctrl+R for a fresh reading. Keys that carry a
// character are returned unhandled, so typing into the fields is not caught here.
bool TxnList::on_key(const Key& k)
{
    if (k.ch != 0) return false;
    if ((k.vk == 'N' && k.alt && !k.ctrl) || (k.vk == VK_INSERT && !k.alt && !k.ctrl)) {
        add_new();
        return true;
    }
    if (k.vk == 'R' && k.ctrl && !k.alt) {
        // Clearing the flag is enough, as the next draw calls load. This also restarts a reading
        // that was stopped.
        loaded = false;
        return true;
    }
    return false;
}

}
