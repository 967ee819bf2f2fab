// The bank statement import screens in a headless App: a 300-row statement locked
// with AES-256 (R6) read behind the password form, the settings form, the preview,
// a row's ledger chosen, the save in steps with the Day Book after it; the same file
// again; a statement whose last balance was altered; stopping after the first step;
// a voucher failing in the third step; the period and opening balance checks; Space
// as the character it arrives as; Alt+U keeping the ledgers the user set; files
// without readable text named for what they are.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "core/db.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/app/shell_kit.h"
#include "tests/import/pdf_maker.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"
#include "tests/ui/classic/bank_statements.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/table_preview.h"
#include "ui/classic/import/bank_import.h"
#include "util/money.h"

namespace {

using test::MenusHost;

// Answers the file picker through the environment. It has to live until bank_import has been
// called, and its end clears the variable so that the next test does not inherit the path.
struct PickFile {
    explicit PickFile(const std::string& path) { setenv("QV_PICK_FILE", path.c_str(), 1); }
    ~PickFile() { unsetenv("QV_PICK_FILE"); }
};

// Gives -1 when the query has no row, which a real count of 0 can never be mistaken for.
int64_t count(Books& b, const std::string& sql)
{
    Stmt st(b.db, sql);
    return st.step() ? st.column_int(0) : -1;
}

// A missing row and an empty value both come back as "".
std::string text(Books& b, const std::string& sql)
{
    Stmt st(b.db, sql);
    return st.step() ? st.column_text(0) : std::string();
}

// A company with the bank's ledger and Suspense A/c; every step of a save one tick.
struct Host {
    MenusHost h;
    kit::TempDir dir;
    // Moves on by 200 at each reading and stands still otherwise, so the number of save steps does
    // not depend on the speed of the machine.
    uint64_t clock = 1000000;

    // The opening is in paise, debit positive: 50000 is 500.00 Dr.
    explicit Host(int64_t bank_opening = 0)
    {
        h.open_new_company();
        banktest::add_import_ledgers(h.app.books, bank_opening);
        // The source keeps the address of this Host, so a Host must not be copied or moved.
        plat::set_tick_source([this] { return clock += 200; });
    }
    Books& books() { return h.app.books; }
    // The name matters when one test writes two statements, as the second would otherwise replace
    // the first. EXPECT is used because ASSERT cannot stand in a function that returns a value.
    std::string statement(const std::vector<kit::CsvRow>& rows, const std::string& name = "statement.pdf")
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(banktest::write_statement(path, rows));
        return path;
    }
    // Null when the top screen is of another kind; the tests use this to show that no form was
    // opened.
    FormEditor* form() { return h.top_as<FormEditor>(); }
    TablePreview* preview() { return h.top_as<TablePreview>(); }
    // The file through the Import menu's entry up to the preview (its password when given).
    TablePreview* open(const std::string& path, const std::string& password = "")
    {
        // Stays in force until the return, so the path is still set while the password is typed.
        PickFile pick(path);
        bank_import(h.app);
        if (!password.empty()) h.keys(password + "{ENTER}");
        // A refused file or a wrong password never reaches the settings, and the caller gets null.
        if (!form() || form()->title() != "Bank Statement Import") return nullptr;
        // Takes the settings as they are offered. If they are refused the form stays on top, and
        // preview() gives null.
        h.keys("^a");
        return preview();
    }
    // Ctrl+A on the preview and the step ticks until the progress screen is gone.
    int save()
    {
        h.keys("^a");
        int ticks = 0;
        // The limit ends the loop should a save never finish. The result is the number of steps
        // taken, or 0 when the progress screen did not open.
        while (h.top_title() == "Saving the bank entries" && ticks < 1000) {
            h.app.step_tick();
            ++ticks;
        }
        return ticks;
    }
    int64_t vouchers() { return count(books(), "SELECT COUNT(*) FROM vouchers"); }
    int64_t ledgers() { return count(books(), "SELECT COUNT(*) FROM ledgers"); }
    // Counts only the row that a finished import writes, so it stays 0 after a stop or a failure.
    int64_t history() { return count(books(), "SELECT COUNT(*) FROM history WHERE action='Generated'"); }
};

}

// Follows one statement from the locked file to the books, then imports it again on the same Host.
// The second half depends on the vouchers and the rule left by the first.
TEST(BankImport, LockedStatementThroughPasswordSettingsPreviewAndSave)
{
    Host t;
    const std::vector<kit::CsvRow> rows = banktest::import_rows(300);
    const std::string plain = t.statement(rows, "plain.pdf"), locked = t.dir.file("locked.pdf");
    // qpdf takes the user password, the owner password and the key length in that order; the user
    // password is the one typed below.
    ASSERT_EQ(kit::run_tool("qpdf --encrypt u5er 0wner 256 -- " + plain + " " + locked), 0);
    Ledger ravi;
    ravi.name = "Ravi Kumar & Sons";
    ravi.grp = t.books().group_by_name("Sundry Creditors")->id;
    t.books().save_ledger(ravi);
    // Counted after the creditor above is saved, so a later increase comes from the import alone.
    const int64_t ledgers_before = t.ledgers();

    PickFile pick(locked);
    bank_import(t.h.app);
    ASSERT_EQ(t.h.top_title(), "Password of the statement");
    t.h.keys("s3cretword{ENTER}");
    ASSERT_EQ(t.h.top_title(), "Password of the statement");
    EXPECT_EQ(t.form()->error_text, "The password is not correct - try again");
    // What was typed into a password form must not be echoed in the status line.
    EXPECT_EQ(t.h.app.status_line.text.find("s3cretword"), std::string::npos);
    t.h.keys("u5er{ENTER}");
    FormEditor* settings = t.form();
    ASSERT_NE(settings, nullptr);
    ASSERT_EQ(settings->title(), "Bank Statement Import") << t.h.app.status_line.text;
    // rfind with position 0 tests only how the text begins; more may follow the dates.
    EXPECT_EQ(settings->values["rows"].rfind("300 entries from 1-Oct-26 to 30-Oct-26", 0), 0u)
        << settings->values["rows"];
    EXPECT_EQ(settings->values["bank"], "State Bank of India");
    EXPECT_EQ(settings->values["in"], "Suspense A/c");
    EXPECT_EQ(settings->values["out"], "Suspense A/c");
    EXPECT_EQ(settings->values["acct"], "State Bank of India   A/c XXXXXX7890   IFSC SBIN0004321");

    t.h.keys("^a");
    TablePreview* view = t.preview();
    ASSERT_NE(view, nullptr) << settings->error_text;
    EXPECT_EQ(view->title(), "Bank Statement - Entries");
    EXPECT_EQ(view->accept_caption, "save 300 entries");
    EXPECT_EQ(view->cards[0].value, "300 of 300");
    // The bank ledger learnt the statement's account number.
    EXPECT_EQ(t.books().ledger_by_name("State Bank of India")->bank_acno, "XXXXXX7890");

    // Enter on a RAVI KUMAR row: the ledger for it and its party's rows.
    int32_t ravi_row = -1, ravi_rows = 0;
    // Finds the first UPI row of this party and counts them all. Rows that name the party through
    // another channel are left out, so the count is a lower bound.
    for (size_t i = 0; i < view->rows.size(); ++i)
        if (view->rows[i].cells[1].find("RAVI KUMAR") != std::string::npos && view->rows[i].cells[1].rfind("UPI", 0) == 0) {
            if (ravi_row < 0) ravi_row = int32_t(i);
            ++ravi_rows;
        }
    ASSERT_GE(ravi_row, 0);
    view->selected = ravi_row;
    t.h.keys("{ENTER}");
    ASSERT_EQ(t.h.top_title(), "Ledger for this row");
    t.form()->values["ledger"] = "Ravi Kumar & Sons";
    t.h.keys("^a");
    // The same pointer on top shows that the ledger form closed and the preview was kept, not
    // built anew.
    ASSERT_EQ(t.preview(), view) << (t.form() ? t.form()->error_text : "");
    int32_t to_ravi = 0;
    // Each comparison adds 0 or 1; cell 5 is the ledger column.
    for (const PreviewRow& r : view->rows) to_ravi += r.cells[5] == "Ravi Kumar & Sons";
    // Not an exact count, since the choice may also reach rows of the party that the search above
    // passed over.
    EXPECT_GE(to_ravi, ravi_rows);
    // The selection moves on to the next row, so the user can go down the list with Enter.
    EXPECT_EQ(view->selected, ravi_row + 1);

    // Three steps of a hundred, the history row and the Day Book on top.
    EXPECT_EQ(t.save(), 3);
    EXPECT_EQ(t.h.app.status_line.text, "300 bank entries saved");
    EXPECT_EQ(t.h.top_title().rfind("Day Book", 0), 0u) << t.h.top_title();
    Books& b = t.books();
    EXPECT_EQ(t.vouchers(), 300);
    // A voucher counts only with exactly two entries that cancel out, so one lacking its other
    // side would bring the number below 300.
    EXPECT_EQ(count(b, "SELECT COUNT(*) FROM (SELECT voucher FROM entries GROUP BY voucher "
                       "HAVING COUNT(*)=2 AND SUM(amount)=0)"),
              300);
    const int64_t bank = b.ledger_by_name("State Bank of India")->id;
    int64_t sum = 0;
    // Adds up the money received: rows with an empty column 3 have their amount in column 4. Row 0
    // is the heading and is skipped. The total must equal the debits on the bank's ledger.
    for (size_t i = 1; i < rows.size(); ++i)
        sum += rows[i][3].empty() ? parse_amount(rows[i][4]) : 0;
    EXPECT_EQ(count(b, "SELECT SUM(amount) FROM entries WHERE ledger=" + std::to_string(bank) + " AND amount>0"), sum);
    EXPECT_GT(count(b, "SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Contra'"), 0);
    EXPECT_GT(t.ledgers(), ledgers_before);  // the proposed ledgers were made
    EXPECT_EQ(t.history(), 1);
    EXPECT_EQ(text(b, "SELECT name FROM history WHERE action='Generated'"), "300 entries");
    EXPECT_EQ(text(b, "SELECT info FROM history WHERE action='Generated'"),
              "1-Oct-26 to 30-Oct-26  (Bank Statement locked.pdf)");
    // The ledger chosen for the party is remembered as a line that ends in a tab and the ledger's
    // name.
    const std::string rules = b.meta_get("bank_rules", "");
    EXPECT_NE(rules.find("\tRavi Kumar & Sons\n"), std::string::npos) << rules;

    // The same file again: everything is in the books already.
    const int64_t ledgers_after = t.ledgers();
    view = t.open(locked, "u5er");
    ASSERT_NE(view, nullptr);
    // Every row is recognised as already entered, so none is offered for saving.
    EXPECT_EQ(view->cards[0].value, "0 of 300");
    t.h.keys("^a");
    EXPECT_EQ(t.h.app.status_line.text, "No row is to be entered");
    // With nothing to enter, the preview stays open and no progress screen comes up.
    EXPECT_EQ(t.h.app.top(), view);
    EXPECT_EQ(t.vouchers(), 300);
    EXPECT_EQ(t.ledgers(), ledgers_after);
}

TEST(BankImport, AlteredBalanceIsRefusedUntilTheRowIsLeftOut)
{
    Host t;
    std::vector<kit::CsvRow> rows = banktest::import_rows(40);
    // The last row is altered because no later balance is reckoned from it; that leaves exactly
    // one row that does not follow.
    rows.back()[5] = "12,345.67";
    TablePreview* view = t.open(t.statement(rows));
    ASSERT_NE(view, nullptr) << t.h.app.status_line.text;
    int red = 0;
    for (const PreviewRow& r : view->rows) red += r.style == 2;
    EXPECT_EQ(red, 1);
    EXPECT_EQ(view->rows.back().style, 2);
    EXPECT_TRUE(view->warning);
    // Taken before Ctrl+A, to show that the refusal comes before any proposed ledger is made.
    const int64_t ledgers = t.ledgers();
    t.h.keys("^a");
    EXPECT_EQ(t.h.app.status_line.text,
              "1 row(s) where the balance does not follow - check them against the PDF, or leave them out (Space)");
    EXPECT_EQ(t.h.app.top(), view);
    EXPECT_EQ(t.vouchers(), 0);
    EXPECT_EQ(t.ledgers(), ledgers);
    EXPECT_EQ(t.history(), 0);
    // The space bar arrives as a character: it leaves the row out, then the save goes.
    t.h.keys("{END} ");
    // 40 rows less the one left out; End had moved the selection to the altered row.
    EXPECT_EQ(view->accept_caption, "save 39 entries");
    EXPECT_EQ(view->rows.back().cells[5], "left out");
    t.save();
    EXPECT_EQ(t.h.app.status_line.text, "39 bank entries saved");
    EXPECT_EQ(t.vouchers(), 39);
}

TEST(BankImport, StoppingAfterTheFirstStepSavesNothing)
{
    Host t;
    // 250 rows need three steps, so the save is still under way after the first.
    TablePreview* view = t.open(t.statement(banktest::import_rows(250)));
    ASSERT_NE(view, nullptr) << t.h.app.status_line.text;
    const int64_t ledgers = t.ledgers();
    // A copy, because the view itself lives through the save and is compared with this afterwards.
    const std::vector<PreviewRow> rows_before = view->rows;
    t.h.keys("^a");
    ASSERT_EQ(t.h.top_title(), "Saving the bank entries");
    t.h.app.step_tick();
    EXPECT_GT(count(t.books(), "SELECT COUNT(*) FROM vouchers"), 0);  // inside the open savepoint
    // Esc only asks; the entries of the first step are undone once the question is answered with
    // y.
    t.h.keys("{ESC}");
    ASSERT_EQ(t.h.top_title(), "Stop saving? None of the entries will be saved");
    t.h.keys("y");
    EXPECT_EQ(t.h.app.status_line.text, "Stopped - no entry was saved");
    EXPECT_EQ(t.vouchers(), 0);
    EXPECT_EQ(t.ledgers(), ledgers);
    // Rolling back the database does not by itself shorten the list in memory. A ledger left there
    // would have an id that no row carries.
    EXPECT_EQ(t.books().ledgers.size(), size_t(ledgers));  // the masters in memory too
    EXPECT_EQ(t.history(), 0);
    ASSERT_EQ(t.preview(), view);
    ASSERT_EQ(view->rows.size(), rows_before.size());
    for (size_t i = 0; i < rows_before.size(); ++i) EXPECT_EQ(view->rows[i].cells, rows_before[i].cells);
    // Ctrl+A again starts from nothing and saves all.
    EXPECT_EQ(t.save(), 3);
    EXPECT_EQ(t.h.app.status_line.text, "250 bank entries saved");
    EXPECT_EQ(t.vouchers(), 250);
}

TEST(BankImport, AVoucherFailingInTheThirdStepRollsBackTheFirstTwo)
{
    Host t;
    // The job is put together by hand, without bank_import, so that its plan can be spoiled before
    // the preview gets it.
    auto job = std::make_shared<Job>();
    job->file_name = "statement.pdf";
    job->st = bank::parse_statement(read_pdf(kit::read_file(t.statement(banktest::import_rows(250))), ""), 20261214);
    ASSERT_EQ(job->st.rows.size(), 250u);
    Books& b = t.books();
    const int64_t suspense = b.ledger_by_name("Suspense A/c")->id;
    bank::MatchOptions o;
    job->plan = bank::match_statement_rows(b, job->st, b.ledger_by_name("State Bank of India")->id, 20261001,
                                           20261031, suspense, suspense, o);
    // Index 230 lies in the third hundred (200 to 249), so two steps succeed before the failure.
    job->plan.matches[230].ledger = 987654;  // no such ledger
    // Without a proposal the bad id is all the row has to go by.
    job->plan.matches[230].proposed = {};
    const int64_t ledgers = t.ledgers();
    show_preview(t.h.app, job);
    t.save();
    // Holds only that some message is shown; its wording is left open.
    EXPECT_EQ(t.h.app.status_line.text.empty(), false);
    EXPECT_NE(t.h.app.status_line.text, "250 bank entries saved");
    EXPECT_EQ(t.vouchers(), 0);
    EXPECT_EQ(t.ledgers(), ledgers);
    EXPECT_EQ(t.history(), 0);
    // The rules are part of what is undone, so a failed save teaches the import nothing.
    EXPECT_EQ(b.meta_get("bank_rules", ""), "");
    EXPECT_NE(t.preview(), nullptr);

    // The same through the saver: two steps of a hundred, the third fails.
    BankSave save(b, job->plan, job->file_name);
    // step gives true while rows remain, and its vouchers can be read at once through the same
    // connection.
    EXPECT_TRUE(save.step(100));
    EXPECT_TRUE(save.step(100));
    EXPECT_EQ(t.vouchers(), 200);
    EXPECT_THROW(save.step(100), std::exception);
    // The exception alone is not relied on to undo the first 200 vouchers; the caller has to call
    // stop after it.
    save.stop();
    EXPECT_EQ(t.vouchers(), 0);
    EXPECT_EQ(t.ledgers(), ledgers);
}

TEST(BankImport, DatesOutsideThePeriodAreRefused)
{
    Host t;
    // A statement of October 2025, before the year of 15-Apr-26.
    PickFile pick(t.statement(banktest::import_rows(30, 7, 20251001)));
    bank_import(t.h.app);
    FormEditor* f = t.form();
    ASSERT_NE(f, nullptr) << t.h.app.status_line.text;
    // The form still opens and offers the statement's own dates; the period is checked when the
    // form is accepted.
    EXPECT_EQ(f->values["from"], "1-Oct-25");
    t.h.keys("^a");
    // The same form stays on top, so the dates can be corrected there.
    EXPECT_EQ(t.form(), f);
    EXPECT_EQ(f->error_text, "The dates must be inside the current period (Alt+F2)");
}

TEST(BankImport, OpeningDifferenceOfBooksAndStatement)
{
    // A debit in the books is a credit with the bank, so 500.00 Dr and 450.00 Cr lie on the same
    // side and differ by 50.00, not by 950.00.
    Host t(50000);  // 500.00 Dr in the books
    auto job = std::make_shared<Job>();
    job->file_name = "hand.pdf";
    job->st.bank = "State Bank of India";
    job->st.from = job->st.to = 20261005;
    job->st.opening = 45000;  // 450.00 in credit with the bank
    job->st.opening_found = true;
    // The balance follows from the opening (45000 and 10000 make 55000), which leaves the opening
    // as the only thing to warn about.
    job->st.rows.push_back(bank::Row{20261005, "NEFT/1234/RAVI KUMAR", "", 10000, 55000, true, 1, ""});
    bank_settings(t.h.app, job);
    FormEditor* f = t.form();
    ASSERT_NE(f, nullptr);
    // Typed as a user might write it; the messages show the same day as 5-Oct-26.
    f->values["from"] = "5-10-2026";
    EXPECT_EQ(f->values["check"], "Books 500.00 Dr, statement 450.00 Cr - DIFFERENCE 50.00");
    t.h.keys("^a");
    TablePreview* view = t.preview();
    ASSERT_NE(view, nullptr) << f->error_text;
    EXPECT_EQ(view->cards[4].caption, "OPENING DIFFERENCE");
    EXPECT_EQ(view->cards[4].value, "50.00");
    // Only the first line is compared, as other remarks may follow it.
    const std::string first = view->message.substr(0, view->message.find('\n'));
    EXPECT_EQ(first, "Opening balance on 5-Oct-26 differs: books 500.00 Dr, statement 450.00 Cr - difference 50.00. "
                     "Entries before this date may be missing or entered twice.");
    EXPECT_TRUE(view->warning);
}

TEST(BankImport, AltUKeepsTheLedgersTheUserSet)
{
    Host t;
    auto job = std::make_shared<Job>();
    job->file_name = "upi.pdf";
    job->st.from = 20261005;
    job->st.to = 20261006;
    // Three parties, one to a row, so each way of getting a ledger can be told apart: set by the
    // user, made with Alt+L, and left for Alt+U.
    job->st.rows = {{20261005, "UPI/DR/11/KAVERI STORES/OKSB/kaveri@okx", "", -10000, 0, false, 1, ""},
                    {20261005, "UPI/DR/12/SUNITA DEVI/OKSB/sunita@okx", "", -20000, 0, false, 1, ""},
                    {20261006, "UPI/CR/13/AMAZON PAY/OKSB/amazon@okx", "", 30000, 0, false, 1, ""}};
    Books& b = t.books();
    const int64_t suspense = b.ledger_by_name("Suspense A/c")->id;
    job->plan = bank::match_statement_rows(b, job->st, b.ledger_by_name("State Bank of India")->id, 20261005,
                                           20261006, suspense, suspense);
    show_preview(t.h.app, job);
    TablePreview* view = t.preview();
    ASSERT_NE(view, nullptr);
    // The first row's ledger set by the user, the second's made for it.
    Ledger kaveri;
    kaveri.name = "Kaveri Stores";
    kaveri.grp = b.group_by_name("Sundry Creditors")->id;
    const int64_t kid = b.save_ledger(kaveri);
    // Changes the plan directly, without the ledger form; the cells are read only after the later
    // keys.
    bank::assign_match_ledger(b, job->plan, 0, kid, false);
    view->selected = 1;
    // Alt+L makes a ledger named after the selected row's party and sends that party's rows to it.
    t.h.keys("%l");
    EXPECT_EQ(t.h.app.status_line.text, "Ledger Sunita Devi - its rows go to it");
    t.h.keys("%u");
    // One of three: the two rows that already have a ledger of their own are passed over.
    EXPECT_EQ(t.h.app.status_line.text, "1 UPI row(s) to UPI Transaction");
    EXPECT_EQ(view->rows[0].cells[5], "Kaveri Stores");
    EXPECT_EQ(view->rows[1].cells[5], "Sunita Devi");
    EXPECT_EQ(view->rows[2].cells[5], "UPI Transaction");
}

TEST(BankImport, ARoleWithoutImportDataIsRefused)
{
    Host t;
    // The role is set before the import starts, since bank_import checks it before any form is
    // shown.
    t.h.app.set_local_user("Asha", "viewer");
    PickFile pick(t.statement(banktest::import_rows(10)));
    bank_import(t.h.app);
    EXPECT_EQ(t.h.app.status_line.text, "Your role cannot import data into this company");
    EXPECT_EQ(t.form(), nullptr);
}

// Only a file that shows no text at all is taken for a scanned picture; text
// in fonts that give no letters is said to be unreadable.
TEST(BankImport, FilesWithoutReadableText)
{
    const std::string scanned = "This PDF has no text (a scanned picture) - download the statement from net banking as PDF";
    const std::string unreadable = "The text in this PDF cannot be read (its fonts do not say which letters they show) - "
                                   "download the statement from net banking as PDF";
    // The font decides how these bytes are read. Under the two-byte encoding of the composite font
    // even the plain date is five codes and not ten characters, so nothing in it can be read as a
    // date.
    const std::string text = "BT /F1 10 Tf 72 700 Td <00010002000300040005> Tj 0 -12 Td (01/04/2026) Tj ET";
    struct Case {
        const char* id;
        std::string content;
        std::string font;
        std::string want;
    };
    // Between them the cases part three answers: no text drawn at all, text whose letters cannot
    // be known, and readable text that is no statement.
    const Case cases[] = {
        {"a picture only", "q 500 0 0 700 40 60 cm /Im1 Do Q", "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         scanned},
        {"a composite font without a ToUnicode map", text,
         "<< /Type /Font /Subtype /Type0 /BaseFont /XYZ /Encoding /Identity-H /DescendantFonts [<< /Type /Font "
         "/Subtype /CIDFontType2 /DW 500 >>] >>",
         unreadable},
        {"glyphs with names that give no letters", "BT /F1 10 Tf 72 700 Td <0102030405> Tj ET",
         "<< /Type /Font /Subtype /Type1 /BaseFont /XYZ /Encoding << /Differences [1 /g1 /g2 /g3 /g4 /g5] >> >>",
         unreadable},
        {"a font missing from the resources", "BT /F9 10 Tf 72 700 Td (01/04/2026 Opening) Tj ET",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", unreadable},
        {"letters that are no statement", "BT /F1 10 Tf 72 700 Td (Minutes of the meeting) Tj ET",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", "No entries found in this PDF - is it a bank statement?"},
    };
    for (const Case& c : cases) {
        // Adds the case's name to each failure inside the loop.
        SCOPED_TRACE(c.id);
        // A new Host for each case, so a message or form of the one before cannot pass for this
        // one's.
        Host t;
        const std::string path = t.dir.file("statement.pdf");
        ASSERT_TRUE(kit::write_file(path, pdftest::one_page(c.content, "[0 0 595 842]", c.font)));
        PickFile pick(path);
        bank_import(t.h.app);
        EXPECT_EQ(t.h.app.status_line.text, c.want);
        EXPECT_EQ(t.form(), nullptr);
    }
}

// A long statement is read on a worker behind the wait: the key that picks it returns at
// once, and the settings form follows with every entry.
TEST(BankImport, ALongStatementIsReadBehindTheWait)
{
    Host t;
    t.h.app.window = plat::Window::offscreen(1366, 768, 1.0);  // the worker's end is posted to it
    const std::string path = t.statement(banktest::import_rows(12000));
    // Makes sure the file is really a long one; should the statements be written more compactly,
    // this fails instead of the test quietly reading a small file.
    ASSERT_GE(std::filesystem::file_size(path), 512u * 1024);
    PickFile pick(path);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point begun = Clock::now();
    bank_import(t.h.app);
    // Measured before the pump runs, so it covers the key alone and not the reading.
    const Clock::duration key = Clock::now() - begun;
    EXPECT_TRUE(t.h.app.waiting());
    // Waits for both the wait screen and the job count, with a time limit scaled to the machine.
    ASSERT_TRUE(shellkit::pump(
        t.h.app, [&] { return !t.h.app.waiting() && t.h.app.jobs_running() == 0; },
        std::chrono::milliseconds(kit::scaled_ms(60000))));
    // Compared with the whole time and not with a fixed limit, so a slow machine does not matter:
    // if all of it takes 3 seconds, the key must return in under 1.
    EXPECT_LT(key, (Clock::now() - begun) / 3);
    ASSERT_NE(t.form(), nullptr);
    EXPECT_EQ(t.form()->title(), "Bank Statement Import");
    EXPECT_EQ(t.form()->values["rows"].rfind("12,000 entries from ", 0), 0u) << t.form()->values["rows"];
}
