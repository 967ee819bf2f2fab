/*
 * Draws the payment accounts as cards and, under them, the entries of the selected one. Painting
 * drives the reading: a cleared loaded flag makes draw call load for the cards, and a rows_ledger
 * that differs from selected makes it call load_rows. Clicks and form callbacks therefore only
 * change those fields and leave the work to the next paint. Rows are built oldest first, because
 * each balance rests on the one before, and reversed for display. A long account is read by a
 * worker on its own Books, and its result is taken only if the screen is still open on the same
 * account.
 */
#include "ui/modern/cash/cash_bank.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "app/app.h"
#include "app/jobs.h"
#include "app/painter.h"
#include "core/balances.h"
#include "core/books.h"
#include "core/db.h"
#include "quick/extras.h"
#include "quick/masters.h"
#include "ui/modern/entry/journal_form.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/home/entry_titles.h"
#include "ui/modern/lists/open_txn.h"
#include "ui/modern/masters/bank_form.h"
#include "ui/modern/masters/party_form.h"
#include "util/dates.h"
#include "util/money.h"

namespace mui {

namespace {

// A card is 86 high, so this step leaves 12 between card rows; a table row is 32 high with its
// rule at 33, inside a step of 34.
constexpr int kCardStep = 98;
constexpr int kRowH = 34;
// Indexed by Card::group, so the order must match the group numbers 0, 1 and 2.
const char* const kGroupHeads[] = {"CASH IN HAND", "BANK ACCOUNTS", "STAFF PAYMENT ACCOUNTS"};

// Each posted line of the ledger with its voucher and the voucher's first other ledger.
constexpr const char* kRowsSql =
    "SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.amount, t.base,"
    " (SELECT o.ledger FROM entries o WHERE o.voucher=v.id AND o.ledger<>?1 ORDER BY o.seq LIMIT 1)"
    " FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype"
    " WHERE e.ledger=?1 AND v.posting=1 AND v.optional=0 AND v.cancelled=0 AND (v.postdated=0 OR v.date<=?2)"
    " ORDER BY v.date, v.id";

// The direction of a money entry: its stored kind, else by a Receipt or Payment base;
// empty for any other voucher.
std::string money_direction(const std::map<int64_t, std::string>& marks, int64_t voucher, const std::string& base)
{
    // A stored kind wins over the voucher's base; a mark whose first field is empty falls through
    // to the base as if there were no mark.
    const auto m = marks.find(voucher);
    if (m != marks.end()) {
        const std::string kind = quick::split_fields(m->second).front();
        if (!kind.empty()) return kind;
    }
    if (base == "Receipt") return "in";
    if (base == "Payment") return "out";
    return {};
}

// Called for each card at every paint, so for bank accounts load_bank runs each time too.
std::string card_note(Books& books, const CashBank::Card& c)
{
    if (c.group == 0) return "Cash in hand";
    if (c.group == 2) return "Staff account";
    const Ledger* l = books.ledger_by_id(c.ledger);
    // A missing ledger and one without an account number both show plain "Bank".
    std::string note = l && !l->bank_acno.empty() ? "A/c " + l->bank_acno : std::string("Bank");
    const quick::Bank bank = quick::load_bank(books, c.ledger);
    if (bank.takes_upi) note += "  |  UPI " + bank.upi;
    return note;
}

}

// The balance starts at the ledger's opening and each signed amount is added in date order. With
// an opening of 100000 paise, entries of 50000 and -20000 give 150000 and then 130000.
std::vector<CashBank::Row> cash_bank_rows(Books& books, int64_t ledger, const std::function<bool(int64_t)>& progress)
{
    // Read once before the loop, so finding a row's kind is a map lookup and not a query for each
    // row.
    const std::map<int64_t, std::string> marks = quick::marks_by_id(books, "qmoney.");
    const Ledger* l = books.ledger_by_id(ledger);
    int64_t balance = l ? l->opening : 0;
    std::vector<CashBank::Row> out;
    std::map<std::string, std::string> labels;
    Stmt q(books.db, kRowsSql);
    // The second value is the cut-off for postdated vouchers: they join the list once their date
    // has come.
    q.bind_int(ledger).bind_int(books.today);
    while (q.step()) {
        // Asked at 0, 4096, 8192 rows and so on. A false answer drops the rows read so far, so a
        // caller never gets a partial list.
        if (progress && out.size() % 4096 == 0 && !progress(static_cast<int64_t>(out.size()))) return {};
        CashBank::Row r;
        r.voucher = q.column_int(0);
        r.date = static_cast<int32_t>(q.column_int(1));
        r.number = q.column_text(3);
        r.amount = q.column_int(4);
        const std::string base = q.column_text(5);
        // The column is null when the voucher has no line on another ledger; the party then stays
        // blank.
        r.party = q.column_null(6) ? std::string() : books.ledger_name(q.column_int(6));
        const std::string kind = money_direction(marks, r.voucher, base);
        if (!kind.empty()) {
            // Any stored kind other than "in" and "out" is shown as an expense.
            r.type = kind == "in" ? "Payment-In" : kind == "out" ? "Payment-Out" : "Expense";
        } else {
            // Without a voucher id the label follows the type alone: ask once a type.
            std::string type_name = q.column_text(2);
            auto known = labels.find(type_name);
            if (known == labels.end()) {
                quick::Txn t;
                t.type_name = type_name;
                t.base = base;
                t.party = r.party;
                known = labels.emplace(std::move(type_name), txn_type_label(books, t)).first;
            }
            r.type = known->second;
        }
        // Added before it is stored, so the row shows the balance after itself.
        balance += r.amount;
        r.balance = balance;
        out.push_back(std::move(r));
    }
    return out;
}

// Rebuilds the cards from scratch but keeps a selection already made, so a refresh does not throw
// the user back to the first account.
void CashBank::load()
{
    Books& books = app->books;
    cards.clear();
    for (int64_t id : quick::payment_accounts(books)) {
        const LedgerTotals t = ledger_totals(books, id, books.info.books_from, 99991231);
        // Debits less credits on top of the opening. The group starts as 1, a bank account, and is
        // changed only when one of the tests below matches; cash is tested first.
        Card c{id, t.opening + t.debit - t.credit, 1};
        if (books.ledger_is_under(id, "Cash-in-Hand")) c.group = 0;
        else if (quick::is_staff_account(books, id)) c.group = 2;
        cards.push_back(c);
    }
    // The drawing picks out each group by itself; the sort matters for the default selection
    // below, which becomes a cash account when there is one. Being stable, it keeps the given
    // order within a group.
    std::stable_sort(cards.begin(), cards.end(), [](const Card& a, const Card& b) { return a.group < b.group; });
    if (selected == 0 && !cards.empty()) selected = cards.front().ledger;
    loaded = true;
}

void CashBank::load_rows(int64_t ledger)
{
    // Set before the reading starts. Otherwise each paint during a worker's run would see a
    // different selection and start another read, and the completion below could not tell whether
    // its account is still wanted.
    rows_ledger = ledger;
    rows.clear();
    // An account of many lines is read on a worker behind the wait, which counts and stops on Esc.
    constexpr int64_t kReadAtOnce = 50000;
    int64_t lines = 0;
    {
        // The line count comes from the monthly totals, so the choice between the two ways of
        // reading needs no pass over the entries; an account without totals counts as 0.
        Stmt count(app->books.db, "SELECT COALESCE(SUM(lines),0) FROM month_totals WHERE ledger=?");
        count.bind_int(ledger);
        if (count.step()) lines = count.column_int(0);
    }
    if (lines <= kReadAtOnce) {
        rows = cash_bank_rows(app->books, ledger);
        // Reversed only now, since the running balances had to be worked out oldest first.
        std::reverse(rows.begin(), rows.end());
        return;
    }
    // Shared by the worker and the completion, both of which run after this function's locals are
    // gone. The worker fills this vector and never touches the screen's own rows.
    auto read = std::make_shared<std::vector<Row>>();
    auto stopped = std::make_shared<bool>(false);
    auto progress = std::make_shared<WaitProgress>();
    progress->what = "entries";
    App* a = app;
    a->wait_job(
        "Reading " + app->books.ledger_name(ledger), "It reads every entry of the account - this can take a moment on big books",
        [a, read, stopped, progress, path = app->books.path, today = app->books.today, ledger, lines] {
            a->with_own_books(path, [&](Books& own) {
                // The worker's Books must use the same day as the screen, or the postdated cut-off
                // could differ.
                own.today = today;
                const auto go = a->counts_into(progress);
                *read = cash_bank_rows(own, ledger, [&](int64_t done) {
                    // The total is never given as less than the number done: with 60000 expected
                    // and 61440 read, it becomes 61440.
                    if (go(done, std::max(done, lines))) return true;
                    *stopped = true;
                    return false;
                });
            });
        },
        [a, self = this, read, stopped, ledger](const std::string& failure) {
            // The order matters: the screen may have been closed meanwhile, so self may be
            // followed only after on_stack has found it. A different rows_ledger means another
            // account was chosen or a reload was asked for, and this result is dropped.
            if (!a->on_stack(self) || self->rows_ledger != ledger) return;
            if (failure.empty() && !*stopped) {
                self->rows = std::move(*read);
                std::reverse(self->rows.begin(), self->rows.end());
            } else {
                // The rows stay empty and rows_ledger stays set, so the next paint does not start
                // the same long read again; reload resets it to -1.
                a->status(failure.empty() ? std::string("Stopped - the account's entries were not read (Alt+F5 reads them)")
                                          : failure,
                          true);
            }
            a->repaint();
        },
        progress);
}

// Selecting reads nothing here, as the next paint sees the new selection. A second click on a cash
// card does nothing.
void CashBank::card_clicked(const Card& c)
{
    if (c.ledger != selected) {
        selected = c.ledger;
        return;
    }
    // Takes whatever arguments a form's callback passes and clears only the cards; the rows
    // already read stay.
    auto refresh = [this](auto&&...) { loaded = false; };
    if (c.group == 1) open_bank_form(*app, c.ledger, "", false, refresh);
    else if (c.group == 2) open_party_form(*app, c.ledger, "", refresh, 0);
}

void CashBank::add_bank_account()
{
    open_bank_form(*app, 0, "", false, [this](int64_t id) { bank_added(id); });
}

void CashBank::bank_added(int64_t ledger)
{
    loaded = false;
    selected = ledger;
    // No ledger has this value here, so the rows are read on the next paint whatever was shown
    // before.
    rows_ledger = -1;
}

void CashBank::draw(Painter& p, const Rect& a)
{
    if (!loaded && can_load()) load();
    Books& books = app->books;
    const int L = a.left, T = a.top, W = a.width();
    form.button(p, L + W - 220, T + 16, 200, 40, "+ Add Bank Account", kPrimary, [this] { add_bank_account(); });
    form.button(p, L + W - 440, T + 16, 206, 40, "Transfer (Cash / Bank)", kAccentOutline,
                transfer_opener(*app, [this] { loaded = false; }));
    p.text(L + 20, T + 16, 400, 40, "Accounts", text(), kFontHeading, 'l');

    const int mx = form.mouse_x, my = form.mouse_y;
    int g = T + 66;
    for (int group = 0; group < 3; ++group) {
        std::vector<const Card*> in_group;
        for (const Card& c : cards)
            if (c.group == group) in_group.push_back(&c);
        // A group without accounts takes no heading and no room.
        if (in_group.empty()) continue;
        p.text(L + 20, g, 600, 20, kGroupHeads[group], text2(), kFontSmallBold, 'l');
        const int top = g + 22;
        for (size_t i = 0; i < in_group.size(); ++i) {
            const Card& c = *in_group[i];
            // Four cards to a row, each 250 wide with a gap of 14. The sixth card, i = 5, stands
            // in column 1 of row 1, at L + 284 and top + 98.
            const int x = L + 20 + static_cast<int>(i % 4) * 264, y = top + static_cast<int>(i / 4) * kCardStep;
            card(p, x, y, 250, 86);
            if (c.ledger == selected)
                p.round_rect(x, y, 250, 86, 8, mui::hover(), Palette::accent);
            else if (mx >= x && mx < x + 250 && my >= y && my < y + 86)
                p.round_rect(x, y, 250, 86, 8, card_bg(), Palette::accent);
            p.text(x + 14, y + 8, 222, 22, books.ledger_name(c.ledger), text(), kFontBodyBold, 'l');
            p.text(x + 14, y + 30, 222, 18, card_note(books, c), text2(), kFontSmall, 'l');
            p.text(x + 14, y + 50, 222, 30, money(c.balance, true), c.balance < 0 ? red() : text(), kFontHeading, 'l');
            // Copied because the click comes after this paint, and load may have rebuilt the cards
            // by then.
            const Card copy = c;
            form.add_click(x, y, 250, 86, [this, copy] { card_clicked(copy); }, books.ledger_name(c.ledger));
        }
        // Rounds up to whole card rows: five cards give (5 + 3) / 4 = 2 rows, so the next group
        // starts 196 lower.
        g = top + static_cast<int>((in_group.size() + 3) / 4) * kCardStep;
    }
    if (selected == 0) return;
    if (selected != rows_ledger && can_load()) load_rows(selected);

    // The height left under the cards. It can be small or negative with many cards, hence the
    // minimum of 40 for the painted card.
    const int H = a.bottom - 16 - (g + 4);
    card(p, L + 20, g + 4, W - 40, std::max(H, 40));
    p.text(L + 40, g + 12, W - 80, 28,
           books.ledger_name(selected) + " - transactions  (click the card again to edit the account)", text(),
           kFontHeading, 'l');
    std::vector<Col> cols = {{"Date", 104, 'l'},     {"Type", 140, 'l'},      {"No.", 80, 'l'},
                             {"Party / Account", 0, 'l'}, {"Money in", 140, 'r'}, {"Money out", 140, 'r'},
                             {"Balance", 150, 'r'}};
    fit_columns(cols, W - 60);
    table_head(p, L + 30, g + 40, cols);
    const int count = static_cast<int>(rows.size());
    // 92 goes to the title, the table head and the margins. A height of 500 fits 408 / 34 = 12
    // rows; at 159 or less, one row is still drawn.
    const int fit = H > 159 ? (H - 92) / kRowH : 1;
    max_scroll = std::max(0, (count - fit) * kRowH);
    // The scroll may come from a longer account or a taller window, so it is brought back within
    // the present list before use.
    scroll = std::clamp(scroll, 0, max_scroll);
    if (count == 0) {
        p.text(L + 40, g + 72, W - 80, 30, "No transactions", muted(), kFontItalic, 'l');
        return;
    }
    // Scrolling moves by whole rows: an offset of 50 gives 50 / 34 = 1 and starts at the second
    // row.
    const int first = scroll / kRowH;
    int top = g + 72;
    for (int r = first; r < count && r < first + fit; ++r, top += kRowH) {
        const Row& row = rows[static_cast<size_t>(r)];
        if (my >= top && my < top + 32 && mx >= L + 28 && mx < L + W - 28)
            p.round_rect(L + 28, top, W - 56, 32, 5, mui::hover());
        // The cells follow the order of cols, and the colour and font choices below go by the same
        // positions, so a column moved in one place must be moved in all. A zero balance reads
        // "Dr".
        const std::string cells[] = {fmt_date(static_cast<Date>(row.date)),
                                     row.type,
                                     row.number,
                                     row.party,
                                     row.amount > 0 ? fmt_amount(row.amount) : std::string(),
                                     row.amount < 0 ? fmt_amount(-row.amount) : std::string(),
                                     fmt_amount(row.balance < 0 ? -row.balance : row.balance) +
                                         (row.balance < 0 ? " Cr" : " Dr")};
        int x = L + 30;
        for (size_t c = 0; c < cols.size(); ++c) {
            const Colour ink = c == 4 ? green() : c == 5 ? red() : text();
            p.text(x + 10, top, cols[c].width - 20, 32, cells[c], ink, c == 6 ? kFontBodyBold : kFontBody, cols[c].align);
            x += cols[c].width;
        }
        p.hline(L + 34, L + W - 34, top + 33, grid_line());
        quick::Txn t;
        t.voucher = row.voucher;
        form.add_click(L + 28, top, W - 56, 32, txn_opener(*app, t), row.number);
    }
}

}
