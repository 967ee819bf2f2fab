// The first half of a bank statement import: the file is picked and read whole, its
// text read page by page (behind the password form when it has one) and parsed, and the settings
// form chooses the bank ledger, the dates and the fallback ledgers before the rows are
// matched and previewed. A long file is read on a worker behind the wait; the rest runs
// on the window's thread.
#include "ui/classic/import/bank_import.h"

#include "app/app.h"
#include "core/balances.h"
#include "core/books.h"
#include "core/voucher_rights.h"
#include "import/pdf/decrypt.h"
#include "import/pdf/limits.h"
#include "import/pdf/page_text.h"
#include "platform/files.h"
#include "platform/memory.h"
#include "ui/classic/framework/file_picker.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/pick_sources.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

constexpr const char* kRefused = "Your role cannot import data into this company";
// The Modern openers' refusal of a Receipt, Payment or Contra to a role without "payments".
constexpr const char* kNoMoneyEntries = kEntryRefused;
// These three labels are both what the list shows and what the form stores. settings_accepted
// tells them apart by their first words, "One common" and "As the rows", so rewording one here
// means changing its test there too.
constexpr const char* kUpiEach = "A ledger for each UPI id";
constexpr const char* kUpiCommon = "One common ledger (UPI Transaction)";
constexpr const char* kUpiNone = "As the rows below (Suspense)";

// Cuts after the last slash, so "/home/docs/may.pdf" gives "may.pdf"; a path without a slash comes
// back whole.
std::string file_name_of(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads a number from a stored setting without ever raising. Leading spaces are skipped and
// reading stops at the first character that is not a digit: " 42x" gives 42. An empty text, one
// that starts with no number, or a number too large for 64 bits gives 0, which the callers take as
// "not set".
int64_t leading_integer(const std::string& text)
{
    int64_t v = 0;
    const char* b = text.data();
    const char* e = b + text.size();
    while (b < e && *b == ' ') ++b;
    if (std::from_chars(b, e, v).ec != std::errc()) return 0;
    return v;
}

// Turns a remembered ledger id, stored as text by settings_accepted, back into a ledger. The
// default "0" and unreadable text give nullptr without a lookup, and bank_settings then falls back
// to the Suspense ledger.
const Ledger* existing_ledger(const Books& books, const std::string& meta_value)
{
    const int64_t id = leading_integer(meta_value);
    return id > 0 ? books.ledger_by_id(id) : nullptr;
}

// Gives the first ledger, in the order of the books, whose name_key contains "suspense", so
// "Suspense A/c" would do as well as a plain "Suspense". With none it returns 0 and the fallback
// fields of the settings form may start blank.
int64_t suspense_ledger(const Books& books)
{
    for (const Ledger& l : books.ledgers)
        if (name_key(l.name).find("suspense") != std::string::npos) return l.id;
    return 0;
}

// An overdraft account has statements too, so both groups count; being anywhere below one of them
// is decided by ledger_is_under.
bool under_bank(const Books& books, int64_t id)
{
    return books.ledger_is_under(id, "Bank Accounts") || books.ledger_is_under(id, "Bank OD A/c");
}

std::vector<Opt> bank_ledger_choices(const Books& books)
{
    std::vector<Opt> out;
    for (const Ledger& l : books.ledgers) {
        if (!under_bank(books, l.id)) continue;
        Opt o;
        o.label = l.name;
        // The tag tells apart ledgers with similar names: the account number when the ledger has
        // one, otherwise the name of its group.
        if (!l.bank_acno.empty()) o.tag = "A/c " + l.bank_acno;
        else if (const Group* g = books.group_by_id(l.grp)) o.tag = g->name;
        out.push_back(std::move(o));
    }
    return out;
}

// Asks for the password and starts the reading again from the file data already held in the job,
// so the file is not read from disk a second time. With `wrong` set the form opens with the error
// already showing.
void push_password_form(App& app, const std::shared_ptr<Job>& job, bool wrong)
{
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Password of the statement";
    f->popup = true;
    f->confirm_text.clear();
    f->panel_width = 600;
    f->label_width = 200;
    f->values["file"] = job->file_name;
    f->values["pw"] = "";
    f->add("file", "File", CELL_DISPLAY, 0).width = 360;
    f->add("pw", "Password", CELL_TEXT, 0).masked = true;
    if (wrong) f->error_text = "The password is not correct - try again";
    App* a = &app;
    f->on_accept = [a, job](FormEditor& form) {
        // The password moves to the job, where read_statement takes it from, and the form's own
        // copy is emptied. The form is popped before open_file runs, because open_file may push
        // the settings form or a new password form, which would otherwise be the one popped.
        job->password = form.values["pw"];
        form.values["pw"].clear();
        a->pop();
        open_file(*a, job);
    };
    app.push(std::move(f));
}

// Checks the whole form before it matches anything, and reports each refusal by raising. The order
// matters: rights, ledgers and dates first, then the matching, then the remembered settings, and
// the preview last. The settings form is not popped, so the preview is pushed on top of it.
void settings_accepted(App& app, const std::shared_ptr<Job>& job, FormEditor& form)
{
    require_bank_rights(app);
    Books& books = app.books;
    const Ledger* bank = books.ledger_by_name(form.values["bank"]);
    if (!bank) throw std::runtime_error("Select the bank ledger (Alt+C creates one)");
    // From here on the ledgers are carried as ids instead of pointers; the bank ledger is looked
    // up afresh by its id further down, after the matching has worked on the books.
    const int64_t bank_id = bank->id;
    const int32_t from = parse_typed_date(form.values["from"], books.today);
    const int32_t to = parse_typed_date(form.values["to"], books.today);
    // A date that cannot be read arrives as 0 and is refused together with a reversed range; one
    // single day, from equal to to, is allowed.
    if (from == 0 || to == 0 || from > to) throw std::runtime_error("Enter valid dates");
    // Both ends must lie in the open period. When the statement does not overlap the period at
    // all, bank_settings offers the statement's own dates, and this is where they are stopped.
    if (from < app.from || to > app.to)
        throw std::runtime_error("The dates must be inside the current period (Alt+F2)");
    const Ledger* in = books.ledger_by_name(form.values["in"]);
    const Ledger* out = books.ledger_by_name(form.values["out"]);
    if (!in || !out)
        throw std::runtime_error("Select the ledgers for rows no ledger is found for (a Suspense ledger is usual)");
    const int64_t in_id = in->id, out_id = out->id;

    bank::MatchOptions o;
    const std::string& upi = form.values["upi"];
    // The test is on how the label begins. Whatever matches neither prefix becomes "each", the
    // same default that bank_settings uses for an unknown stored mode.
    o.upi_mode = upi.rfind("One common", 0) == 0 ? "common" : upi.rfind("As the rows", 0) == 0 ? "none" : "each";
    o.analyse = form.values["ana"] == "Yes";
    o.big = parse_amount(form.values["big"]);
    // Both choices can propose new ledgers, which the save creates, so the right to create masters
    // is asked for now rather than after the user has worked through the preview.
    if (o.upi_mode != "none" || o.analyse) app.require_perm("manage_masters");

    bank::MatchResult plan = bank::match_statement_rows(books, job->st, bank_id, from, to, in_id, out_id, o);
    // The plan is matched into a local first, so when the matching raises, the job keeps the plan
    // it had.
    job->plan = std::move(plan);
    books.meta_set("bank_upi_mode", o.upi_mode);
    books.meta_set("bank_analyse", o.analyse ? "1" : "0");
    books.meta_set("bank_big", std::to_string(o.big));
    // Matching can succeed and still find nothing, for example when the chosen days fall between
    // two entries. The UPI, analysis and limit choices are remembered by then; the two fallback
    // ledgers are stored only once there are entries to preview.
    if (job->plan.matches.empty()) throw std::runtime_error("The statement has no entries between these dates");
    books.meta_set("bank_in_ledger", std::to_string(in_id));
    books.meta_set("bank_out_ledger", std::to_string(out_id));

    // The bank ledger learns the statement's account number once.
    const Ledger* b = books.ledger_by_id(bank_id);
    // Fills in a blank account number only, never replaces one, and treats the IFSC the same way.
    // A change is made on a copy and goes through save_ledger; if that raises, the import still
    // goes on, since the preview does not depend on it.
    if (b && b->bank_acno.empty() && !job->st.account.empty()) {
        Ledger copy = *b;
        copy.bank_acno = job->st.account;
        if (copy.ifsc.empty()) copy.ifsc = job->st.ifsc;
        try {
            books.save_ledger(copy);
        } catch (const std::exception&) {
        }
    }
    show_preview(app, job);
}

}

std::string statement_balance_text(int64_t paise)
{
    // Zero counts as "Cr" here and as "Dr" in books_balance_text, so an empty account reads
    // differently on the two sides although the figures are equal. Compare the numbers, not the
    // texts.
    return fmt_amount(paise < 0 ? -paise : paise) + (paise < 0 ? " Dr" : " Cr");
}

std::string books_balance_text(int64_t paise)
{
    return fmt_amount(paise < 0 ? -paise : paise) + (paise < 0 ? " Cr" : " Dr");
}

// Raises instead of returning a flag, so a caller outside a form has to catch it, as bank_import
// does. It is called again when the settings are accepted.
void require_bank_rights(App& app)
{
    app.require_perm("enter_vouchers");
    if (!app.can("payments")) throw std::runtime_error(kNoMoneyEntries);
}

void bank_import(App& app)
{
    // Without an open company there is nothing to import into, and the call ends silently. The two
    // checks of rights below come before the file picker, so a user without them is told before
    // choosing a file.
    if (!app.company_open) return;
    if (!app.can("import_data")) {
        app.status(kRefused, true);
        return;
    }
    try {
        require_bank_rights(app);
    } catch (const std::exception& e) {
        app.status(e.what(), true);
        return;
    }
    App* a = &app;
    pick_file(app, {{"Bank statement (*.pdf)", "*.pdf"}, {"All files", "*.*"}}, [a](const std::string& path) {
        // An empty path means that no file was picked.
        if (path.empty()) return;
        auto job = std::make_shared<Job>();
        job->path = path;
        job->file_name = file_name_of(path);
        // The size limit is passed to the read itself, and the same limit goes into the message,
        // so the user is told the figure that was applied.
        const plat::FileRead read = plat::read_user_file(path, pdf::max_file_size, job->data);
        if (read != plat::FileRead::ok) {
            a->status(plat::file_read_message(read, path, pdf::max_file_size), true);
            return;
        }
        open_file(*a, job);
    });
}

namespace {

// Statements this large are read on a worker behind the wait: they take a few hundred ms
// and more (about half a millisecond a KB).
constexpr size_t kReadAtOnceBytes = 512 * 1024;

// Reads job.data into job.st; raises what to say when it holds no entry (pdf::NeedPassword
// when it asks for a password).
void read_statement(Job& job, int32_t today, const std::vector<std::string>& parties)
{
    // Each page is turned into the reader's lines as it is read; no page's text is kept.
    bank::PageReader reader;
    // An empty password is passed on the first try. If the file needs one, pdf::NeedPassword
    // leaves this function untouched and open_file turns it into the password form.
    read_pdf_pages(job.data, job.password, [&](pdf::PageText& page) { reader.add(page); });
    job.st = reader.finish(today, nullptr, parties);
    // A statement with at least one row is accepted; the rest of the function only chooses which
    // message explains an empty one. Readable text is tested first, so a PDF with both readable
    // and unreadable text gets the first message.
    if (!job.st.rows.empty()) return;
    const bool text = reader.any_text;
    // Text shown in fonts that do not say which letters they draw is not a picture.
    const bool unread = reader.any_unread;
    throw std::runtime_error(text     ? "No entries found in this PDF - is it a bank statement?"
                             : unread ? "The text in this PDF cannot be read (its fonts do not say which "
                                        "letters they show) - download the statement from net banking as PDF"
                                      : "This PDF has no text (a scanned picture) - download the statement "
                                        "from net banking as PDF");
}

}

void open_file(App& app, const std::shared_ptr<Job>& job)
{
    // Both branches end the same way: settings form, password form or status line. A file of
    // exactly 512 KB already goes to the worker. NeedPassword has to be caught before
    // std::exception, or a request for the password could end up as a mere message.
    if (job->data.size() < kReadAtOnceBytes) {
        try {
            read_statement(*job, app.books.today, bank::party_ledger_names(app.books));
            bank_settings(app, job);
        } catch (const pdf::NeedPassword& e) {
            push_password_form(app, job, e.password_given);
        } catch (const std::exception& e) {
            app.status(e.what(), true);
        }
        return;
    }
    // 1: the file asks for a password; 2: the one given is not it.
    auto password = std::make_shared<int>(0);
    // The worker's end is reported as a text only, which cannot say that a password is wanted, so
    // that answer travels in the shared `password` number. The worker writes it and the closing
    // step reads it.
    App* a = &app;
    app.wait_job(
        "Reading the bank statement", "Reading its pages - this can take a moment for a long statement",
        [job, password, today = app.books.today, parties = bank::party_ledger_names(app.books)] {
            try {
                read_statement(*job, today, parties);
            } catch (const pdf::NeedPassword& e) {
                *password = e.password_given ? 2 : 1;
            }
            // What the reading freed goes back, rather than stay beside what the window
            // takes next.
            plat::release_free_memory();
        },
        [a, job, password](const std::string& failure) {
            try {
                // Raising the failure again sends it through the same catch as an error from
                // bank_settings, so both end on the status line.
                if (!failure.empty()) throw std::runtime_error(failure);
                if (*password != 0) push_password_form(*a, job, *password == 2);
                else bank_settings(*a, job);
            } catch (const std::exception& e) {
                a->status(e.what(), true);
            }
            a->repaint();
        });
}

std::string bank_balance_check(App& app, const Job& job, const std::string& bank, const std::string& from)
{
    // An unknown ledger or an unreadable date gives an empty line instead of an error, because
    // this also runs while the user is still changing the fields.
    const Ledger* l = app.books.ledger_by_name(bank);
    const int32_t d = parse_typed_date(from, app.books.today);
    if (!l || d == 0 || l->id == 0) return {};
    // Totals for the single day d are asked for only to get their opening, the balance before that
    // day's entries, which matches balance_before on the statement side. Both are positive when
    // the bank holds money for the company, so they compare directly: books 100000 and statement
    // 90000 give a difference of 10000 paise.
    const int64_t books = ledger_totals(app.books, l->id, d, d).opening;
    const int64_t stmt = bank::balance_before(job.st, d);
    std::string out = "Books " + books_balance_text(books) + ", statement " + statement_balance_text(stmt);
    if (books == stmt) return out + " - they agree";
    const int64_t diff = books - stmt;
    return out + " - DIFFERENCE " + fmt_amount(diff < 0 ? -diff : diff);
}

void bank_settings(App& app, const std::shared_ptr<Job>& job)
{
    Books& books = app.books;
    const bank::Statement& st = job->st;
    const int64_t suspense = suspense_ledger(books);
    // Offers the part of the statement that lies inside the open period: a statement from 1 March
    // to 31 May with a period starting on 1 April gives 1 April to 31 May. With no overlap the
    // range comes out reversed, and the statement's own dates are shown instead.
    int32_t from = std::max(st.from, app.from), to = std::min(st.to, app.to);
    if (to < from) {
        from = st.from;
        to = st.to;
    }
    const Ledger* in = existing_ledger(books, books.meta_get("bank_in_ledger", "0"));
    const Ledger* out = existing_ledger(books, books.meta_get("bank_out_ledger", "0"));
    const std::string suspense_name = suspense ? books.ledger_name(suspense) : std::string();
    // Amounts are signed, above 0 for money in, so the withdrawals are subtracted to make out_sum
    // a positive figure for display.
    int64_t in_count = 0, out_count = 0, in_sum = 0, out_sum = 0;
    for (const bank::Row& r : st.rows) {
        if (r.amount > 0) {
            ++in_count;
            in_sum += r.amount;
        } else {
            ++out_count;
            out_sum -= r.amount;
        }
    }
    const int64_t bank_id = bank::find_bank_ledger(books, st);

    auto f = std::make_unique<FormEditor>();
    f->title_text = "Bank Statement Import";
    f->popup = true;
    f->confirm_text.clear();
    f->panel_width = 900;
    f->label_width = 250;
    std::string acct = st.bank.empty() ? "Bank" : st.bank;
    if (!st.account.empty()) acct += "   A/c " + st.account;
    if (!st.ifsc.empty()) acct += "   IFSC " + st.ifsc;
    std::string bal =
        "Opening " + statement_balance_text(st.opening) + "   Closing " + statement_balance_text(st.closing);
    if (st.balance_mismatches > 0)
        bal += "   (" + fmt_int(st.balance_mismatches) + " row(s) do not agree with the balance)";
    const std::string mode = books.meta_get("bank_upi_mode", "each");
    auto& v = f->values;
    v["file"] = job->file_name;
    v["acct"] = acct;
    v["rows"] = fmt_int(int64_t(st.rows.size())) + " entries from " + fmt_date(st.from) + " to " + fmt_date(st.to) +
                "   (in " + fmt_int(in_count) + ": " + fmt_amount(in_sum, true) + ",  out " + fmt_int(out_count) +
                ": " + fmt_amount(out_sum, true) + ")";
    v["bal"] = bal;
    v["bank"] = bank_id ? books.ledger_name(bank_id) : std::string();
    v["from"] = fmt_date(from);
    v["to"] = fmt_date(to);
    // The ledger used last time wins, then Suspense, then a blank the user has to fill.
    v["in"] = in ? in->name : suspense_name;
    v["out"] = out ? out->name : suspense_name;
    v["upi"] = mode == "common" ? kUpiCommon : mode == "none" ? kUpiNone : kUpiEach;
    v["ana"] = books.meta_get("bank_analyse", "1") == "1" ? "Yes" : "No";
    // The limit is stored in paise; the default 5000000 is 50,000 rupees.
    v["big"] = fmt_amount(leading_integer(books.meta_get("bank_big", "5000000")), true);
    // The first check is worked out here because on_change below recalculates it only when the
    // bank or the from date is changed.
    v["check"] = bank_balance_check(app, *job, v["bank"], v["from"]);

    App* a = &app;
    // The four lines are added without labels and named by position just below, so they have to
    // stay the first fields of the form and in this order.
    for (const char* k : {"file", "acct", "rows", "bal"}) f->add(k, "", CELL_DISPLAY, 0).width = 600;
    f->fields[0].label = "Statement";
    f->fields[1].label = "Account";
    f->fields[2].label = "Entries";
    f->fields[3].label = "Balance";
    FormField& bank = f->add("bank", "Bank ledger in the books", CELL_LIST, 0);
    bank.width = 340;
    bank.hint = "Enter into";
    bank.list_title = "List of Bank Ledgers";
    bank.create_kind = "ledger";
    // The list is built from the books each time it is asked for, so a ledger created from this
    // field can show up in it.
    bank.list = [a] { return bank_ledger_choices(a->books); };
    FormField& fd = f->add("from", "From date", CELL_DATE, 0);
    fd.hint = "Dates to enter";
    f->add("to", "To date", CELL_DATE, 0);
    f->add("check", "Opening balance check", CELL_DISPLAY, 0).width = 600;
    for (const char* k : {"in", "out"}) {
        const bool in_field = std::string(k) == "in";
        FormField& l = f->add(k, in_field ? "Money in - not matched, goes to" : "Money out - not matched, goes to",
                              CELL_LIST, 0);
        l.width = 340;
        l.list_title = "List of Ledgers";
        l.create_kind = "ledger";
        l.list = [a] { return master_pick_source(*a, "ledger"); };
    }
    // At this point the last field is "out" and the one before it is "in": the hint goes above the
    // pair once. Adding a field between the loop and these two lines would shift both positions.
    f->fields.back().hint.clear();
    f->fields[f->fields.size() - 2].hint = "Rows with no ledger found";
    FormField& upi = f->add("upi", "UPI rows with no party", CELL_LIST, 0);
    upi.width = 340;
    upi.list_title = "UPI rows";
    upi.list = [] {
        std::vector<Opt> out(3);
        out[0].label = kUpiEach;
        out[1].label = kUpiCommon;
        out[2].label = kUpiNone;
        return out;
    };
    f->add("ana", "Charges, interest, EMI to ledgers", CELL_YESNO, 0);
    f->add("big", "Above this, no party found: Suspense", CELL_AMOUNT, 0).width = 160;

    f->on_change = [a, job](FormEditor& form, const std::string& key) {
        if (key == "bank" || key == "from")
            form.values["check"] = bank_balance_check(*a, *job, form.values["bank"], form.values["from"]);
    };
    f->on_accept = [a, job](FormEditor& form) { settings_accepted(*a, job, form); };
    app.push(std::move(f));
}
