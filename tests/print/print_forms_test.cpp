// The print forms on a headless App: the print settings menu and forms with
// their right, the report print form's choices and actions, the voucher
// print form, and the PDF files they write.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "app/app.h"
#include "core/company.h"
#include "core/voucher_io.h"
#include "platform/clock.h"
#include "print/output.h"
#include "print/print_settings.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "tests/print/print_kit.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/print/pdf_outputs.h"
#include "ui/classic/print/print_report.h"
#include "ui/classic/print/print_settings_form.h"
#include "ui/classic/print/print_voucher.h"

namespace fs = std::filesystem;

namespace {

// A headless App with a company open and a stand-in xdg-open first in PATH.
struct FormsHost {
    // The App is declared last so that it is destroyed first, while both folder objects still
    // exist.
    kit::TempDir dir, bin;
    std::string old_path;
    App app;

    FormsHost()
    {
        // Copied into a string at once, since the setenv below may invalidate the pointer getenv
        // returned. An unset PATH is remembered as empty.
        old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (bin.path() + ":/usr/bin:/bin").c_str(), 1);
        kit::write_file(bin.file("xdg-open"), "#!/bin/sh\nexit 0\n");
        chmod(bin.file("xdg-open").c_str(), 0755);
        app.set_program_dir(dir.path());
        app.settings.sounds = false;
        CompanyInfo info;
        info.name = "Test Traders";
        app.books.open(create_books(app.settings.data_dir, info, 0));
        // Set by hand because the books are opened directly here and not through the app's
        // screens.
        app.company_open = true;
    }
    ~FormsHost()
    {
        setenv("PATH", old_path.c_str(), 1);
        // Forms go before the database closes, so none of them outlives the books it was opened
        // on.
        app.retired.clear();
        app.screens.clear();
        app.books.db.close();
    }
    std::string top_title() const { return app.top() ? app.top()->title() : std::string(); }
    // Null both when no screen is open and when the top one is not a form, so tests check it
    // before reading values.
    FormEditor* form() const { return dynamic_cast<FormEditor*>(app.top()); }
    // Accepts the top form as its Ctrl+A would after "Accept?".
    void accept()
    {
        // A failed ASSERT leaves only accept(), not the test that called it. The handler is called
        // directly, so the "Accept?" question is never asked.
        FormEditor* f = form();
        ASSERT_NE(f, nullptr);
        f->on_accept(*f);
    }
    std::vector<std::string> exports() const
    {
        std::vector<std::string> out;
        // The folder may not exist before the first file is written, and iterating a missing
        // folder would throw. The names come in no fixed order, so a caller that compares them
        // sorts first.
        if (fs::exists(app.exports_dir))
            for (const auto& e : fs::directory_iterator(app.exports_dir))
                out.push_back(e.path().filename().string());
        return out;
    }
};

// Gives the labels in the order the form offers them. An unknown key and a field without options
// both give an empty list, which is how a test can tell that the "fmt" field offers nothing.
std::vector<std::string> choices(FormEditor& f, const std::string& key)
{
    for (const FormField& field : f.fields)
        if (field.key == key) {
            std::vector<std::string> out;
            for (const Opt& o : field.list())
                out.push_back(o.label);
            return out;
        }
    return {};
}

TEST(PrintForms, SettingsMenuFormsAndSaving)
{
    FormsHost h;
    print_settings(h.app);
    EXPECT_EQ(h.top_title(), "Print Settings");
    // The section form opens on top of the settings menu, so the menu's title showing again after
    // accept() proves that the form has left.
    print_section(h.app, "invoice", "Invoice");
    ASSERT_NE(h.form(), nullptr);
    EXPECT_EQ(h.top_title(), "Print Settings: Invoice");
    EXPECT_EQ(h.form()->panel_width, 1040);
    EXPECT_EQ(h.form()->values["logo"], "");
    EXPECT_EQ(h.form()->values["narr"], "No");
    EXPECT_EQ(h.form()->values["sign"], "Authorised Signatory");
    EXPECT_EQ(choices(*h.form(), "copies"), (std::vector<std::string>{"1", "2", "3"}));
    h.form()->values["sign"] = "";
    h.form()->values["copies"] = "3";
    h.accept();
    EXPECT_EQ(h.app.status_line.text, "Print settings saved");
    EXPECT_EQ(h.top_title(), "Print Settings");
    // An emptied signature reads back as its default, not as blank, while the chosen number of
    // copies reads back as saved.
    EXPECT_EQ(print_setting(h.app.books, "sign"), "Authorised Signatory");
    EXPECT_EQ(print_setting(h.app.books, "copies"), "3");

    h.app.books.meta_set("prt.logo", "AAAA");
    print_section(h.app, "report", "Page and Reports");
    EXPECT_EQ(h.form()->panel_width, 700);
    EXPECT_EQ(choices(*h.form(), "paper"), (std::vector<std::string>{"A4", "A5", "Letter"}));
    print_section(h.app, "invoice", "Invoice");
    // With a logo stored under "prt.logo" the field shows a marker in place of the stored data;
    // with none it was empty above.
    EXPECT_EQ(h.form()->values["logo"], "(kept)");
}

TEST(PrintForms, ARoleWithoutTheRightIsRefusedOnEveryRoute)
{
    FormsHost h;
    // Opened while the role still allows it. The role changes only afterwards, so the direct call
    // to save_print_settings tests a check made at saving, not just at opening.
    print_section(h.app, "bank", "Bank and Declaration");
    FormEditor* bank = h.form();
    ASSERT_NE(bank, nullptr);
    bank->values["bank_acno"] = "999";
    h.app.company.login_role = "viewer";
    EXPECT_THROW(print_settings(h.app), std::runtime_error);
    EXPECT_THROW(print_section(h.app, "bank", "Bank and Declaration"), std::runtime_error);
    EXPECT_THROW(save_print_settings(h.app, "bank", *bank), std::runtime_error);
    // Still empty, so the refusal came before the edited account number was written.
    EXPECT_EQ(h.app.books.meta_get("prt.bank_acno", ""), "");
    // The report form's "Change print settings first" shows the refusal.
    ReportPrint rp;
    rp.table.title = "Day Book";
    print_report(h.app, rp);
    // Here the refusal must not escape as an exception: accept() returns normally and the message
    // is found on the status line.
    h.form()->values["cfg"] = "Yes";
    h.accept();
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_NE(h.app.status_line.text.find("cannot"), std::string::npos) << h.app.status_line.text;
}

TEST(PrintForms, ReportFormOffersWhatTheReportHolds)
{
    FormsHost h;
    struct Case {
        bool selection, line_voucher, all, selected_print, prefer;
        std::vector<std::string> whats;
        std::string start;
        std::string title;
    };
    const std::string shown = "Report as shown", lines = "Selected lines (as a list)",
                      sel_v = "Selected vouchers (invoice / voucher print)",
                      line_v = "Voucher on the current line (invoice print)",
                      all_v = "All vouchers in the report (invoice print)";
    // A selection adds its two choices and hides the current line's voucher, as the fourth and
    // fifth rows show. The start is the report as shown, or the selected lines when there is a
    // selection; prefer moves it to the matching voucher choice. selected_print alters only the
    // title: in the last row it is set without a selection, and just the plain report is offered.
    const Case cases[] = {
        {false, false, false, false, false, {shown}, shown, "Print: Day Book"},
        {false, false, true, false, false, {shown, all_v}, shown, "Print: Day Book"},
        {false, true, true, false, true, {shown, line_v, all_v}, line_v, "Print: Day Book"},
        {true, true, true, true, false, {shown, lines, sel_v, all_v}, lines, "Print selected: Day Book"},
        {true, true, false, true, true, {shown, lines, sel_v}, sel_v, "Print selected: Day Book"},
        {false, false, false, true, false, {shown}, shown, "Print selected: Day Book"},
    };
    for (const Case& c : cases) {
        ReportPrint rp;
        rp.table.title = "Day Book";
        rp.table.kind = "daybook";
        rp.has_selection = c.selection;
        // These ids need not belong to saved vouchers, since the form is only opened and popped,
        // never accepted.
        if (c.line_voucher)
            rp.line_vouchers = {1};
        if (c.all)
            rp.all_vouchers = {1, 2};
        rp.selected_print = c.selected_print;
        rp.prefer_vouchers = c.prefer;
        print_report(h.app, rp);
        FormEditor* f = h.form();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(h.top_title(), c.title);
        EXPECT_EQ(choices(*f, "what"), c.whats);
        EXPECT_EQ(f->values["what"], c.start);
        EXPECT_EQ(f->values["to"], "Printer");
        EXPECT_TRUE(choices(*f, "fmt").empty()) << "Format only for a ledger report";
        h.app.pop();
    }
    // A ledger report brings in the format field, starting on the account layout.
    ReportPrint ledger;
    ledger.table.kind = "ledger";
    ledger.table.id = h.app.books.ledger_by_name("Cash")->id;
    print_report(h.app, ledger);
    EXPECT_EQ(choices(*h.form(), "fmt"), (std::vector<std::string>{"Ledger Account", "Table"}));
    EXPECT_EQ(h.form()->values["fmt"], "Ledger Account");
}

TEST(PrintForms, ReportAndLedgerPdfFilesAndFailuresOnTheStatusLine)
{
    FormsHost h;
    Books& b = h.app.books;
    int64_t cash = b.ledger_by_name("Cash")->id;
    ReportPrint rp;
    rp.table.title = "Ledger: Cash";
    rp.table.kind = "ledger";
    rp.table.id = cash;
    rp.table.from = 20260401;
    rp.table.to = 20270331;
    print_report(h.app, rp);
    // Form values hold the label of the chosen option, so this text must match the option letter
    // for letter.
    h.form()->values["to"] = "PDF (preview, save or print from it)";
    h.accept();
    EXPECT_EQ(h.app.top(), nullptr) << "the form has left";
    EXPECT_FALSE(h.app.status_line.error) << h.app.status_line.text;
    // rfind with position 0 is a starts-with test: the rest of the name is a time stamp that
    // differs from run to run. The title "Ledger: Cash" has become "Ledger_Cash" in the file name.
    EXPECT_EQ(h.app.status_line.text.rfind("PDF: " + h.app.exports_dir + "/Ledger_Cash-", 0), 0u)
        << h.app.status_line.text;

    std::string path;
    // The path comes through the callback. If that were never called, path would stay empty and
    // the folder check below would fail.
    ledger_pdf(h.app, cash, 20260401, 20270331, [&path](const std::string& written) { path = written; });
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(h.app.exports_dir));
    std::string name = fs::path(path).filename().string();
    EXPECT_EQ(name.rfind("Ledger_Cash-", 0), 0u) << name;
    // Made in the same second as the form's file, it takes the next free name.
    if (name.size() > 6 && name.compare(name.size() - 6, 6, "-2.pdf") == 0)
        name.erase(name.size() - 6, 2);
    // Only the length is compared, as the stamp varies. Taking "-2" out of a name ending in
    // "-2.pdf" leaves ".pdf", so both possible names end up equally long.
    EXPECT_EQ(name.size(), std::string("Ledger_Cash-20260415-101010.pdf").size()) << name;
    EXPECT_EQ(kit::read_file(path).rfind("%PDF-1.4", 0), 0u);
    EXPECT_FALSE(ledger_pages(h.app, cash, 20260401, 20270331).empty());

    // A PDF that cannot be written after the form has left: an error on the status line.
    h.app.exports_dir = h.dir.file("blocked/Exports");
    // A plain file in the folder's place stops the folder from being made, whatever rights the
    // test runs with.
    kit::write_file(h.dir.file("blocked"), "a file where the folder should be");
    rp.table.kind = "daybook";
    print_report(h.app, rp);
    h.form()->values["to"] = "PDF (preview, save or print from it)";
    h.accept();
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_EQ(h.app.status_line.text.rfind("Cannot write ", 0), 0u) << h.app.status_line.text;
    // A voucher that no longer exists, likewise.
    rp.line_vouchers = {987654};
    print_report(h.app, rp);
    h.form()->values["what"] = "Voucher on the current line (invoice print)";
    h.form()->values["to"] = "Preview (on screen)";
    h.accept();
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_EQ(h.app.status_line.text, "Voucher not found");
}

TEST(PrintForms, VoucherFormTitleAndPdfName)
{
    FormsHost h;
    Books& b = h.app.books;
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t party = 0;
    {
        Ledger l;
        l.name = "Ram Stores";
        l.grp = b.group_by_name("Sundry Debtors")->id;
        party = b.save_ledger(l);
    }
    // The two amounts cancel out, -100000 and 100000, so the voucher balances.
    Voucher v = kit::voucher(b, "Receipt", 20260410, {kit::line_of(party, -100000), kit::line_of(cash, 100000)}, 0,
                             "42");
    // Saving fills in v.id, which the print calls below rely on.
    save_voucher(b, v);
    print_voucher_by_id(h.app, v.id);
    EXPECT_EQ(h.top_title(), "Print: Receipt 42");
    EXPECT_EQ(choices(*h.form(), "to"),
              (std::vector<std::string>{"Preview (on screen)", "Printer", "PDF (preview, save or print from it)"}));
    h.form()->values["to"] = "PDF (preview, save or print from it)";
    h.accept();
    EXPECT_EQ(h.app.status_line.text.rfind("PDF: " + h.app.exports_dir + "/Receipt_42-", 0), 0u)
        << h.app.status_line.text;
    std::string path = voucher_pdf(h.app, v.id);
    EXPECT_EQ(fs::path(path).filename().string().rfind("Receipt_42-", 0), 0u);
    EXPECT_FALSE(voucher_pages(h.app, v.id).empty());

    // An empty list opens no form and leaves a hint on the status line instead.
    print_vouchers(h.app, {});
    EXPECT_EQ(h.app.status_line.text, "Select vouchers first (Space on a line, Ctrl+Space for all)");
    // The same id twice counts as two vouchers, which saves making a second one. A file for
    // several vouchers is named "Vouchers-" and not after a type and number.
    print_vouchers(h.app, {v.id, v.id});
    EXPECT_EQ(h.top_title(), "Print: 2 vouchers");
    h.form()->values["to"] = "PDF (preview, save or print from it)";
    h.accept();
    EXPECT_EQ(h.app.status_line.text.rfind("PDF: " + h.app.exports_dir + "/Vouchers-", 0), 0u)
        << h.app.status_line.text;
}

TEST(PrintForms, VoucherPdfsAreNamedByTypeAndNumberAndNeverReplaced)
{
    FormsHost h;
    Books& b = h.app.books;
    // Set before the first print, so that all five files want the same name and the numbering has
    // to tell them apart. It also lets file_time_stamp() below give the stamp the files already
    // carry.
    plat::set_time_source([] { return int64_t(1776160800); });  // one second for every file
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t rent = 0;
    {
        Ledger l;
        l.name = "Rent";
        l.grp = b.group_by_name("Indirect Expenses")->id;
        rent = b.save_ledger(l);
    }
    Voucher v = kit::voucher(b, "Payment", 20260410, {kit::line_of(rent, 50000), kit::line_of(cash, -50000)}, 0,
                             "7");
    save_voucher(b, v);

    // Five prints of the voucher on the current line of a report, in one second.
    ReportPrint rp;
    rp.table.title = "Day Book";
    rp.table.kind = "daybook";
    rp.line_vouchers = {v.id};
    rp.all_vouchers = {v.id};
    for (int i = 0; i < 5; ++i) {
        print_report(h.app, rp);
        h.form()->values["what"] = "Voucher on the current line (invoice print)";
        h.form()->values["to"] = "PDF (preview, save or print from it)";
        h.accept();
        EXPECT_FALSE(h.app.status_line.error) << h.app.status_line.text;
    }
    std::vector<std::string> files = h.exports();
    std::sort(files.begin(), files.end());
    const std::string stem = "Payment_7-" + file_time_stamp();
    // The file without a number was written first but sorts last, because '-' comes before '.' in
    // byte order.
    EXPECT_EQ(files, (std::vector<std::string>{stem + "-2.pdf", stem + "-3.pdf", stem + "-4.pdf", stem + "-5.pdf",
                                               stem + ".pdf"}));
    for (const std::string& f : files)
        EXPECT_EQ(kit::read_file(h.app.exports_dir + "/" + f).rfind("%PDF-1.4", 0), 0u) << f;
    // The time source is shared by the whole program, so it is put back for the tests that run
    // later.
    plat::set_time_source(nullptr);
}

TEST(PrintForms, NewFileTakesTheNextFreeName)
{
    kit::TempDir dir;
    // The "Out" folder does not exist yet; write_new_file has to make it.
    const std::string path = dir.file("Out/Report-1.pdf");
    EXPECT_EQ(write_new_file(path, "one"), path);
    // The number goes before the extension and is added to the whole stem: "Report-1" becomes
    // "Report-1-2", not "Report-2". A name without an extension gets it at the end.
    EXPECT_EQ(write_new_file(path, "two"), dir.file("Out/Report-1-2.pdf"));
    EXPECT_EQ(write_new_file(dir.file("Out/plain"), "x"), dir.file("Out/plain"));
    EXPECT_EQ(write_new_file(dir.file("Out/plain"), "y"), dir.file("Out/plain-2"));
    EXPECT_EQ(kit::read_file(path), "one");
    EXPECT_EQ(kit::read_file(dir.file("Out/Report-1-2.pdf")), "two");
    // Only the written files are left: no temporary file beside them.
    EXPECT_EQ(printkit::run({"ls", dir.file("Out")}).out, "Report-1-2.pdf\nReport-1.pdf\nplain\nplain-2\n");
}

}
