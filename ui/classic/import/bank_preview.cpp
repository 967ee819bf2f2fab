// The preview of a matched bank statement: one row per statement row with the ledger
// and voucher type proposed, the summary figures and the notes, rebuilt from the plan
// after every change; and the keys and forms that change rows.
#include "ui/classic/import/bank_import.h"

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/table_preview.h"
#include "ui/classic/masters/pick_sources.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <stdexcept>

namespace {

constexpr const char* kMoneyIn = "Money in (deposit)";
constexpr const char* kMoneyOut = "Money out (withdrawal)";

int64_t magnitude(int64_t v) { return v < 0 ? -v : v; }

// Builds the cells in the order of the columns set in show_preview; the two must change together.
// An amount of -250000 fills Withdrawal without its sign and leaves Deposit empty. A row that is
// left out shows its status where the ledger would stand, and no voucher type.
std::vector<std::string> row_cells(const Books& books, const bank::Match& m)
{
    const bank::Row& r = m.row;
    std::string narration = r.narration;
    if (!r.note.empty()) narration += "   [" + r.note + "]";
    std::string ledger, type;
    if (m.include) {
        ledger = bank::match_ledger_text(books, m);
        // An entered row without a ledger text still gets a visible mark, so it does not look like
        // an empty cell.
        if (ledger.empty()) ledger = "?";
        type = m.vtype == "Receipt" ? "Rcpt" : m.vtype == "Payment" ? "Pymt" : "Contra";
    } else {
        ledger = m.status;
    }
    return {fmt_date(r.date),
            narration,
            r.amount < 0 ? fmt_amount(-r.amount, true) : std::string(),
            r.amount > 0 ? fmt_amount(r.amount, true) : std::string(),
            r.has_balance ? statement_balance_text(r.balance) : std::string(),
            ledger,
            type};
}

// The first test that holds decides the state: a left-out row is 3 even if it has a note, an
// entered row with a note is 2 even if no ledger was found, and 1 marks an entered row without a
// reason, the same rows that refresh_bank_preview counts as not matched.
int32_t row_state(const bank::Match& m)
{
    if (!m.include) return 3;
    if (!m.row.note.empty()) return 2;
    if (m.reason.empty()) return 1;
    return 0;
}

// Joins only the parts that have something to report, so a plain statement gives an empty text and
// the preview then adds no second line.
std::string analysis_line(const bank::MatchResult& plan)
{
    const bank::Analysis a = bank::analyse_matches(plan);
    std::string line;
    if (a.charges_count)
        join_with_bar(line, "Bank charges " + fmt_amount(a.charges, true) + " (" + fmt_int(a.charges_count) + ")");
    if (a.interest_count) join_with_bar(line, "Interest " + fmt_amount(a.interest, true));
    if (a.emi_count) join_with_bar(line, "EMI / loan " + fmt_amount(a.emi, true) + " (" + fmt_int(a.emi_count) + ")");
    if (a.loan) join_with_bar(line, "Loan received " + fmt_amount(a.loan, true));
    if (a.cash_in || a.cash_out)
        join_with_bar(line, "Cash in " + fmt_amount(a.cash_in, true) + " / out " + fmt_amount(a.cash_out, true));
    if (a.upi_count)
        join_with_bar(line, "UPI in " + fmt_amount(a.upi_in, true) + " / out " + fmt_amount(a.upi_out, true));
    if (a.unmatched_count)
        join_with_bar(line,
                      fmt_int(a.unmatched_count) + " not known: " + fmt_amount(a.unmatched, true) + " (Suspense)");
    // At most three recurring items are shown, to keep the line short.
    for (size_t i = 0; i < a.recurring.size() && i < 3; ++i) join_with_bar(line, "Repeats monthly - " + a.recurring[i]);
    return line;
}

// Rebuilds the table first and moves afterwards, so the new position is set on the finished rows.
// After the last row the selection stays where it is.
void refresh_and_move(App& app, TablePreview* preview, const Job& job, size_t index)
{
    refresh_bank_preview(app, *preview, job);
    if (index + 1 < job.plan.matches.size()) preview->selected = int32_t(index + 1);
}

// Counts the other rows whose narration gives the same counterparty key, the row itself excluded:
// if rows 2, 5 and 9 share a key, asking for row 5 gives 2.
size_t same_party_count(const bank::MatchResult& plan, size_t index)
{
    const std::string k = bank::counterparty_key(plan.matches[index].row.narration);
    // Without this, all rows whose narration yields no key would count as one party.
    if (k.empty()) return 0;
    size_t n = 0;
    for (size_t j = 0; j < plan.matches.size(); ++j)
        if (j != index && bank::counterparty_key(plan.matches[j].row.narration) == k) ++n;
    return n;
}

// Takes the space bar either as a key without a character or as the typed character; with Ctrl or
// Alt held it is not a space.
bool is_space(const Key& k) { return !k.ctrl && !k.alt && ((k.ch == 0 && k.vk == VK_SPACE) || k.ch == u' '); }

bool alt_key(const Key& k, char letter) { return k.alt && !k.ctrl && k.ch == 0 && k.vk == letter; }

// Brings a typed UPI id to one form before it is stored: " Shop @Bank" becomes "shop@bank". Only
// the letters A to Z are lowered; other bytes pass through unchanged.
std::string without_blanks_lower(const std::string& s)
{
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\t') out += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    return out;
}

// Sends the UPI rows that have no ledger of their own to one common ledger. The ledger is fetched
// before the loop, so a missing group raises before a row is changed.
void common_upi(App& app, Job& job)
{
    app.require_perm("manage_masters");
    const int64_t c = bank::upi_party_ledger(app.books);
    if (!c) throw std::runtime_error("Group Sundry Debtors / Creditors is missing");
    int count = 0;
    bank::MatchResult& plan = job.plan;
    for (size_t i = 0; i < plan.matches.size(); ++i) {
        const bank::Match& m = plan.matches[i];
        // Rows whose ledger was found or set for them keep it.
        if (!m.reason.empty() && m.reason != "UPI (common)") continue;
        if (bank::classify_narration(m.row) != "upi") continue;
        // The last argument false keeps the change to this row alone; the loop reaches the others
        // itself.
        bank::assign_match_ledger(app.books, plan, i, c, false);
        // The reason takes the row out of the "not matched" count and marks it for the test at the
        // top of the loop.
        plan.matches[i].reason = "UPI (common)";
        ++count;
    }
    app.status(fmt_int(count) + " UPI row(s) to UPI Transaction", false);
}

}

void join_with_bar(std::string& line, const std::string& text)
{
    if (!line.empty()) line += "   |   ";
    line += text;
}

void refresh_bank_preview(App& app, TablePreview& preview, const Job& job)
{
    const bank::MatchResult& plan = job.plan;
    const Books& books = app.books;
    // Everything shown is built again from the plan, which is the only place where a change is
    // kept. A caller changes the plan first and then calls this.
    preview.rows.clear();
    int64_t entered = 0, in = 0, out = 0, unmatched = 0, red = 0;
    for (const bank::Match& m : plan.matches) {
        preview.rows.push_back({row_cells(books, m), row_state(m)});
        // The totals cover entered rows only. With +100000 and -40000 entered and -5000 left out,
        // the cards show 2 of 3 entries, 1,000 rupees in and 400 out.
        if (m.include) {
            ++entered;
            if (m.row.amount > 0) in += m.row.amount;
            else out += magnitude(m.row.amount);
            if (m.reason.empty()) ++unmatched;
        }
        if (!m.row.note.empty()) ++red;
    }
    // The sign of the difference is dropped in the texts, since both balances are named beside it;
    // only zero or not zero decides the wording and the warning.
    const int64_t diff = plan.books_balance - plan.statement_balance;
    preview.cards = {{"ENTRIES TO SAVE", fmt_int(entered) + " of " + fmt_int(int64_t(plan.matches.size()))},
                     {"MONEY IN (RECEIPTS)", fmt_amount(in, true)},
                     {"MONEY OUT (PAYMENTS)", fmt_amount(out, true)},
                     {"NOT MATCHED", fmt_int(unmatched)},
                     {"OPENING DIFFERENCE", diff == 0 ? std::string("None") : fmt_amount(magnitude(diff))}};
    std::string note = "Opening balance on " + fmt_date(plan.from);
    if (diff == 0)
        note += " agrees with the books (" + books_balance_text(plan.books_balance) + ").";
    else
        note += " differs: books " + books_balance_text(plan.books_balance) + ", statement " +
                statement_balance_text(plan.statement_balance) + " - difference " + fmt_amount(magnitude(diff)) +
                ". Entries before this date may be missing or entered twice.";
    if (red) note += "   " + fmt_int(red) + " row(s) in red: check against the PDF.";
    const std::string line = analysis_line(plan);
    if (!line.empty()) note += "\n" + line;
    preview.message = note;
    preview.warning = diff != 0 || red != 0;
    preview.accept_caption = "save " + fmt_int(entered) + " entries";
    const int32_t n = int32_t(preview.rows.size());
    // A rebuild keeps the selected row, pulled back if the table became shorter. The inner max
    // makes the upper limit 0 for an empty table, because std::clamp must not get an upper limit
    // below the lower one.
    preview.selected = std::clamp(preview.selected, 0, std::max(n - 1, 0));
}

// Follows the running balance through the whole statement, including rows outside the chosen
// dates, so the first row inside them is checked against the balance really before it. From
// 100000, a row of +25000 with balance 125000 follows; a next row of -5000 with balance 121000
// does not, and is counted if it is to be entered.
int bank_rows_not_following(const Job& job)
{
    const bank::MatchResult& plan = job.plan;
    int64_t previous = job.st.opening;
    // Until an opening or a printed balance is known there is nothing to compare with, so the
    // first printed balance is accepted as it stands.
    bool known = job.st.opening_found;
    size_t j = 0;
    int count = 0;
    for (const bank::Row& r : job.st.rows) {
        // j walks plan.matches beside the statement rows. It advances once for each row inside the
        // plan's dates, so this relies on the plan holding one match for each of those rows, in
        // the same order, left-out ones included.
        const bool in_plan = r.date >= plan.from && r.date <= plan.to;
        if (r.has_balance) {
            const bool follows = !known || previous + r.amount == r.balance;
            if (in_plan && j < plan.matches.size() && plan.matches[j].include && !follows) ++count;
            // Goes on from the printed balance, not the calculated one, so one wrong amount is
            // counted at its own row and not again at every row after it.
            previous = r.balance;
            known = true;
        } else {
            // A row without a printed balance cannot be checked itself; its amount is carried on
            // to the next row that has one.
            previous += r.amount;
        }
        if (in_plan) ++j;
    }
    return count;
}

void show_preview(App& app, const std::shared_ptr<Job>& job)
{
    auto preview = std::make_unique<TablePreview>();
    // The callbacks need the preview after its ownership has passed to the app, so they hold this
    // plain pointer. They are members of the preview itself and share the job, which therefore
    // lives as long as they do.
    TablePreview* view = preview.get();
    view->title_text = "Bank Statement - Entries";
    view->subtitle = app.books.ledger_name(job->plan.bank_ledger) + "   " + fmt_date(job->plan.from) + " to " +
                     fmt_date(job->plan.to) + "   " + job->file_name;
    // The order is that of the cells built in row_cells.
    view->columns = {{"Date", 90},      {"Narration", 0},  {"Withdrawal", 105, true}, {"Deposit", 105, true},
                     {"Balance", 125, true}, {"Ledger", 200}, {"Type", 58}};
    view->discard_question = "Discard the statement? Nothing will be saved";
    // These entries describe the keys; the work is done in bank_row_key, except for Enter, which
    // that function does not take and which belongs to on_open below.
    view->extra_buttons = {{"Enter", "Change ledger", VK_RETURN},
                           {"Space", "Enter / leave out", VK_SPACE},
                           {"Alt+C", "New party ledger", 'C', false, true},
                           {"Alt+L", "Ledger by the name", 'L', false, true},
                           {"Alt+N", "Ledgers for all UPI ids", 'N', false, true},
                           {"Alt+U", "All UPI to one ledger", 'U', false, true}};
    refresh_bank_preview(app, *view, *job);
    App* a = &app;
    view->on_accept = [a, job, view] { save_bank_entries(*a, job, view); };
    view->on_open = [a, job, view](int32_t row) {
        if (row >= 0 && size_t(row) < job->plan.matches.size()) choose_ledger(*a, job, view, size_t(row));
    };
    view->key_hook = [a, job, view](const Key& k, int32_t row) { return bank_row_key(*a, job, view, k, row); };
    app.push(std::move(preview));
}

// Returns true when the key belongs to the preview, even if there was nothing to do or it failed,
// and false to leave it to others. The space bar and the Alt keys change the plan directly or open
// a form, and the table is then rebuilt.
bool bank_row_key(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, const Key& k, int32_t row)
{
    bank::MatchResult& plan = job->plan;
    const bool valid = row >= 0 && size_t(row) < plan.matches.size();
    const size_t i = valid ? size_t(row) : 0;
    if (is_space(k)) {
        if (!valid) return true;
        bank::Match& m = plan.matches[i];
        // A row whose direction is not known must not be switched on here; choose_ledger is where
        // the user states the direction.
        if (m.row.undecided) {
            app.status("Choose money in or out for this row first (Enter)", true);
            return true;
        }
        m.include = !m.include;
        // The status is what row_cells shows for a left-out row, so it is set together with
        // include and emptied when the row is entered again.
        m.status = m.include ? std::string() : std::string("left out");
        refresh_and_move(app, preview, *job, i);
        return true;
    }
    const bool c = alt_key(k, 'C'), l = alt_key(k, 'L'), n = alt_key(k, 'N'), u = alt_key(k, 'U');
    if (!c && !l && !n && !u) return false;
    // Alt+C and Alt+L act on the selected row and do nothing without one; Alt+N and Alt+U work on
    // the whole plan and need no selection.
    if ((c || l) && !valid) return true;
    // No form is open here to show an error, so refusals and failures go to the status line.
    try {
        if (c) {
            // This only opens the form. Its own checks and the rebuild of the table happen later,
            // when the form is accepted.
            new_party(app, job, preview, i);
        } else if (l) {
            app.require_perm("manage_masters");
            const int64_t id = bank::new_party_for_row(app.books, plan, i, "");
            refresh_bank_preview(app, *preview, *job);
            app.status("Ledger " + app.books.ledger_name(id) + " - its rows go to it", false);
        } else if (n) {
            const int made = bank::upi_parties_for_all(app.books, plan);
            refresh_bank_preview(app, *preview, *job);
            if (made > 0)
                app.status(fmt_int(made) + " party ledger(s) made from the UPI ids (names as the bank wrote them)",
                           false);
            else
                app.status("Every row with a UPI id has a ledger already", true);
        } else {
            common_upi(app, *job);
            refresh_bank_preview(app, *preview, *job);
        }
    } catch (const std::exception& e) {
        app.status(e.what(), true);
    }
    return true;
}

void choose_ledger(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, size_t index)
{
    if (index >= job->plan.matches.size()) return;
    // This reference serves for filling the form only. The accept handler captures the index
    // instead and looks the row up again in the plan.
    const bank::Match& m = job->plan.matches[index];
    const size_t n = same_party_count(job->plan, index);
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Ledger for this row";
    f->popup = true;
    f->confirm_text.clear();
    f->panel_width = 760;
    f->label_width = 220;
    const bool undecided = m.row.undecided;
    f->values["row"] = fmt_date(m.row.date) + "   " + (undecided ? "" : m.row.amount > 0 ? "In " : "Out ") +
                       fmt_amount(magnitude(m.row.amount), true);
    f->values["dir"] = "";
    f->values["narr"] = m.row.narration;
    f->values["ledger"] = m.ledger ? app.books.ledger_name(m.ledger) : std::string();
    // When other rows share the party the answer starts at "Yes", so one choice settles them all.
    // With none the question is not added and the value stays "No".
    f->values["same"] = n > 0 ? "Yes" : "No";
    f->values["use"] = m.include ? "Yes" : "No";
    App* a = &app;
    f->add("row", "Row", CELL_DISPLAY, 0);
    f->add("narr", "Narration", CELL_DISPLAY, 0).width = 480;
    FormField& l = f->add("ledger", "Ledger", CELL_LIST, 0);
    l.width = 340;
    l.list_title = "List of Ledgers";
    l.create_kind = "ledger";
    l.list = [a] { return master_pick_source(*a, "ledger"); };
    // The direction field starts blank, so an entered row needs a deliberate choice, while "Enter
    // this row" is preset to "Yes" because deciding the row is the reason for opening it.
    if (undecided) {
        // The statement does not tell money in from out: the user says which.
        f->values["use"] = "Yes";
        FormField& dir = f->add("dir", "Money in or out", CELL_LIST, 0);
        dir.list_title = "Money in or out";
        dir.list = [] {
            std::vector<Opt> out(2);
            out[0].label = kMoneyIn;
            out[1].label = kMoneyOut;
            return out;
        };
    }
    if (n > 0) f->add("same", "Same party: " + fmt_int(int64_t(n)) + " more row(s)", CELL_YESNO, 0);
    f->add("use", "Enter this row", CELL_YESNO, 0);
    f->on_accept = [a, job, preview, index](FormEditor& form) {
        const Ledger* ledger = a->books.ledger_by_name(form.values["ledger"]);
        if (!ledger) throw std::runtime_error("Select a ledger (Alt+C creates one)");
        // A voucher from the bank ledger to itself would move nothing, so that choice is refused.
        if (ledger->id == job->plan.bank_ledger) throw std::runtime_error("That is the bank ledger itself");
        const bool use = form.values["use"] == "Yes";
        // The direction is demanded only if the row is to be entered; an undecided row can be
        // given a ledger and still be left out. All refusals come before the first change to the
        // plan, so a refused form leaves it as it was.
        if (job->plan.matches[index].row.undecided && use) {
            const std::string& dir = form.values["dir"];
            if (dir != kMoneyIn && dir != kMoneyOut) throw std::runtime_error("Choose money in or out");
            bank::set_row_direction(a->books, job->plan, index, dir == kMoneyIn ? 1 : -1);
        }
        bank::assign_match_ledger(a->books, job->plan, index, ledger->id, form.values["same"] == "Yes");
        bank::Match& mm = job->plan.matches[index];
        // The answer in the form decides whether the row is entered, but a row that is still
        // undecided stays out whatever was answered.
        mm.include = use && !mm.row.undecided;
        if (mm.include) mm.status.clear();
        else if (mm.status.empty()) mm.status = "left out";
        a->pop();
        refresh_and_move(*a, preview, *job, index);
    };
    app.push(std::move(f));
}

void new_party(App& app, const std::shared_ptr<Job>& job, TablePreview* preview, size_t index)
{
    if (index >= job->plan.matches.size()) return;
    const bank::Row& row = job->plan.matches[index].row;
    std::string upi = bank::narration_upi_id(row.narration);
    const std::string key = bank::counterparty_key(row.narration);
    // With no UPI id in the narration, the counterparty key serves when it is longer than three
    // characters and has no space: "shop12" is taken, "abc" and "city store" are not.
    if (upi.empty() && key.size() > 3 && key.find(' ') == std::string::npos) upi = key;
    std::string name = bank::narration_party_name(row.narration);
    if (name.empty()) name = upi;
    // Without an "@" the find gives npos and the whole text is kept. A part before it of exactly
    // ten digits is offered as the phone, so "1234567890@bank" fills in 1234567890. The length is
    // tested as well because all_of is true for an empty text.
    const std::string before_at = upi.substr(0, upi.find('@'));
    const bool ten_digits = before_at.size() == 10 && std::all_of(before_at.begin(), before_at.end(),
                                                                  [](char c) { return c >= '0' && c <= '9'; });

    auto f = std::make_unique<FormEditor>();
    f->title_text = "New party ledger";
    f->popup = true;
    f->confirm_text.clear();
    f->panel_width = 760;
    f->label_width = 200;
    f->values["narr"] = row.narration;
    f->values["name"] = name;
    // Only a starting value, which the user can change: who pays in is offered as a debtor, who is
    // paid as a creditor.
    f->values["under"] = row.amount > 0 ? "Sundry Debtors" : "Sundry Creditors";
    f->values["upi"] = upi;
    f->values["phone"] = ten_digits ? before_at : std::string();
    App* a = &app;
    f->add("narr", "Narration", CELL_DISPLAY, 0).width = 500;
    f->add("name", "Name", CELL_TEXT, 0);
    FormField& under = f->add("under", "Under", CELL_LIST, 0);
    under.list_title = "List of Groups";
    under.list = [a] { return master_pick_source(*a, "group"); };
    f->add("upi", "UPI ID", CELL_TEXT, 0);
    f->add("phone", "Phone", CELL_TEXT, 0);
    f->on_accept = [a, job, preview, index](FormEditor& form) {
        a->require_perm("manage_masters");
        Books& books = a->books;
        const std::string n = trim(form.values["name"]);
        if (n.empty()) throw std::runtime_error("Type the name");
        int64_t id = 0;
        // A name that exists already is not created twice: its ledger is used as it is, and the
        // group, UPI id and phone in the form are then ignored.
        if (const Ledger* have = books.ledger_by_name(n)) {
            id = have->id;
        } else {
            const Group* g = books.group_by_name(form.values["under"]);
            if (!g) throw std::runtime_error("Select the group");
            Ledger l;
            l.name = n;
            l.grp = g->id;
            l.state = books.info.state;
            l.upi = without_blanks_lower(form.values["upi"]);
            // A party with a UPI id is registered as "Consumer", one without as "Unregistered".
            l.reg_type = l.upi.empty() ? "Unregistered" : "Consumer";
            l.phone = clean_phones(form.values["phone"]);
            // The ledger is saved at this moment, not with the vouchers, so discarding the preview
            // later does not take it back.
            id = books.save_ledger(l);
        }
        // The last argument true extends the ledger to the other rows of the same party, unlike
        // choose_ledger, which asks first.
        bank::assign_match_ledger(books, job->plan, index, id, true);
        a->pop();
        refresh_bank_preview(*a, *preview, *job);
        a->status("Ledger " + n + " - its rows go to it", false);
    };
    app.push(std::move(f));
    // The form now belongs to the app, so it is fetched back from the top of the screens to put
    // the cursor on the name, the field most likely to need correcting.
    if (auto* form = dynamic_cast<FormEditor*>(app.top())) form->focus("name");
}
