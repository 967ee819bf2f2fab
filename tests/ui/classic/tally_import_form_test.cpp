// "Import Tally XML" and the new company made for it: the files asked for, the summaries
// of both files on the status line, the role that may not import, a failing second file
// after a first one stored, the books' permission check back on every path, and the sync
// asked of a company linked online.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/jobs.h"
#include "tests/app/shell_kit.h"
#include "platform/clock.h"
#include "platform/window.h"

#include "core/books.h"
#include "core/voucher_io.h"
#include "tally/export.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/tally/tally_screens.h"

namespace {

using test::MenusHost;

// The Tally files of a small company: a party and a Rent ledger, two payments.
struct Files {
    kit::TempDir dir;
    std::string masters, vouchers;
    Files()
    {
        kit::Company co(kit::company_info("Source Co"));
        const int64_t rent = co.ledger("Rent", "Indirect Expenses");
        co.ledger("Ram Stores", "Sundry Debtors", 50000);
        Books& b = co.books();
        for (const char* number : {"1", "2"}) {
            Voucher v = kit::voucher(b, "Payment", 20260405,
                                     {kit::line_of(rent, 1000), kit::line_of(b.ledger_by_name("Cash")->id, -1000)}, 0,
                                     number);
            save_voucher(b, v);
        }
        write_tally_files(b, "Source Co", dir.path());
        masters = dir.file("Source_Co-Masters.xml");
        vouchers = dir.file("Source_Co-Vouchers.xml");
    }
};

struct ImportHost : MenusHost {
    // The file dialog answers with QV_PICK_FILE: empty is a cancel.
    ImportHost()
    {
        setenv("QV_PICK_FILE", "", 1);
        app.window = plat::Window::offscreen(1366, 768, 1.0);
        plat::set_tick_source(nullptr); // real time: the import's worker is waited for
        open_new_company("Target Co");
        app.books.perm_check = [this](const std::string& p) { checked.push_back(p); };
    }
    ~ImportHost()
    {
        pump_jobs();
        unsetenv("QV_PICK_FILE");
    }

    // Runs what the finished jobs posted until no job runs and no wait shows.
    bool pump_jobs()
    {
        return shellkit::pump(
            app, [this] { return app.jobs_running() == 0 && top_title() != "Please wait"; }, std::chrono::seconds(30));
    }
    std::vector<std::string> checked;

    FormEditor* open_form()
    {
        app.push(make_import(app));
        return top_as<FormEditor>();
    }
    // Fills the fields and accepts; answers the question with yes.
    void accept(FormEditor* f, const std::string& masters, const std::string& vouchers)
    {
        f->values["masters"] = masters;
        f->values["vouchers"] = vouchers;
        f->first_field();
        f->accept();
        question = top_title();
        keys("y");
        EXPECT_TRUE(pump_jobs()); // the files are imported behind a wait
    }
    std::string question;
    int64_t count(const std::string& sql) { return app.books.db.scalar_int(sql); }
};

TEST(TallyImportForm, Fields)
{
    ImportHost h;
    FormEditor* f = h.open_form();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Import Tally XML");
    ASSERT_EQ(f->fields.size(), 2u);
    EXPECT_EQ(f->fields[0].label, "Masters file (Master.xml)");
    EXPECT_EQ(f->fields[1].label, "Transactions file");
    EXPECT_EQ(f->fields[0].width, 560);
    EXPECT_TRUE(f->show_notes);
    EXPECT_EQ(f->notes.back(), "The data goes into the company that is open now: Target Co");
}

TEST(TallyImportForm, AnEmptyFieldBrowsesOnce)
{
    Files files;
    ImportHost h;
    FormEditor* f = h.open_form();
    f->first_field();
    h.keys("{ENTER}");
    EXPECT_EQ(f->values["masters"], "");
    f->first_field();
    setenv("QV_PICK_FILE", files.masters.c_str(), 1);
    h.keys("{ENTER}");
    EXPECT_EQ(f->values["masters"], files.masters);
    setenv("QV_PICK_FILE", files.vouchers.c_str(), 1);
    f->first_field();
    h.keys("{ENTER}");
    EXPECT_EQ(f->values["masters"], files.masters); // a chosen path stays
}

TEST(TallyImportForm, NoFileChosen)
{
    ImportHost h;
    FormEditor* f = h.open_form();
    h.accept(f, "", "");
    EXPECT_EQ(h.question, "Start import?");
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(f->error_text, "Choose at least one XML file");
}

TEST(TallyImportForm, BothFilesGiveBothSummaries)
{
    Files files;
    ImportHost h;
    FormEditor* f = h.open_form();
    h.accept(f, files.masters, files.vouchers);
    EXPECT_NE(h.app.top(), f);
    EXPECT_EQ(h.app.status_line.text, "Groups 0, Ledgers 2, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0,"
                                      " Cost centres 0, Vouchers 0 (skipped 0, failed 0)  "
                                      "Groups 0, Ledgers 0, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0,"
                                      " Cost centres 0, Vouchers 2 (skipped 0, failed 0)  ");
    EXPECT_FALSE(h.app.status_line.error);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM vouchers"), 2);
    EXPECT_NE(h.app.books.ledger_by_name("Ram Stores"), nullptr); // the masters were loaded again
    ASSERT_TRUE(h.app.books.perm_check);
    EXPECT_FALSE(h.app.books.importing);
}

TEST(TallyImportForm, ARoleWithoutImportReadsNothing)
{
    Files files;
    ImportHost h;
    h.app.company.login_role = "viewer";
    FormEditor* f = h.open_form();
    h.accept(f, files.masters, files.vouchers);
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(f->error_text, h.app.refusal("import_data"));
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers WHERE name='Ram Stores'"), 0);
}

TEST(TallyImportForm, ASecondFileThatCannotBeOpened)
{
    Files files;
    ImportHost h;
    FormEditor* f = h.open_form();
    h.accept(f, files.masters, "   ");
    EXPECT_EQ(h.app.top(), f);
    EXPECT_EQ(f->error_text, "Cannot open    ");
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers WHERE name='Ram Stores'"), 1); // the first file stays
    // The check is back and the import flag clear: a saver asks again.
    ASSERT_TRUE(h.app.books.perm_check);
    EXPECT_FALSE(h.app.books.importing);
    h.checked.clear();
    h.app.books.check_perm("alter_masters");
    EXPECT_EQ(h.checked, std::vector<std::string>{"alter_masters"});
}

TEST(TallyImportForm, OnlyTheTransactionsFile)
{
    Files files;
    ImportHost h;
    h.app.company.online.id = "co-1";
    h.app.company.online.role = "admin";
    h.app.company.online.perms = {"import_data", "enter_vouchers", "payments"};
    FormEditor* f = h.open_form();
    // Without the masters the vouchers fail on their ledgers: one summary, its first issue.
    h.accept(f, "", files.vouchers);
    EXPECT_NE(h.app.top(), f) << f->error_text;
    const std::string& s = h.app.status_line.text;
    EXPECT_EQ(s.find("Groups 0"), s.rfind("Groups 0"));
    EXPECT_NE(s.find("Vouchers 0 (skipped 0, failed 2)  - first issue: "), std::string::npos) << s;
    EXPECT_TRUE(s.ends_with("  "));
    EXPECT_EQ(h.app.sync_mode, "import");
}

// A role lacking a right that what the files make asks: refused in the openers' words
// before anything is written, whichever file asks it.
TEST(TallyImportForm, ARoleLackingARightOfWhatTheFilesMakeWritesNothing)
{
    Files files;
    const std::set<std::string> every = {"import_data", "enter_vouchers", "manage_masters", "payments"};
    const struct {
        const char* lacking;
        std::string refusal;
    } cases[] = {
        {"manage_masters", "Your role cannot alter masters: the file holds new or changed masters"},
        {"enter_vouchers", "Your role cannot make this entry: the file holds vouchers"},
        {"payments", "Your role cannot make this entry: the file holds Payment vouchers"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lacking);
        ImportHost h;
        h.app.company.login_role = "Importer";
        h.app.company.online.perms = every;
        h.app.company.online.perms.erase(c.lacking);
        const int64_t history = h.count("SELECT COUNT(*) FROM history");
        FormEditor* f = h.open_form();
        h.accept(f, files.masters, files.vouchers);
        EXPECT_EQ(h.app.top(), f);
        EXPECT_EQ(f->error_text, c.refusal);
        EXPECT_EQ(h.count("SELECT COUNT(*) FROM ledgers WHERE name IN ('Ram Stores','Rent')"), 0);
        EXPECT_EQ(h.count("SELECT COUNT(*) FROM vouchers"), 0);
        EXPECT_EQ(h.count("SELECT COUNT(*) FROM history"), history);
        ASSERT_TRUE(h.app.books.perm_check);
        EXPECT_FALSE(h.app.books.importing);
    }
    ImportHost h;
    h.app.company.login_role = "Importer";
    h.app.company.online.perms = every;
    FormEditor* f = h.open_form();
    h.accept(f, files.masters, files.vouchers);
    EXPECT_NE(h.app.top(), f) << f->error_text;
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM vouchers"), 2);
}

TEST(TallyImportForm, NewCompanyFromXml)
{
    MenusHost h;
    new_company_from_xml(h.app);
    EXPECT_EQ(h.top_title(), "New company from Tally XML");
    h.keys("  {ENTER}^a");
    EXPECT_EQ(h.app.status_line.text, "Company name cannot be blank");
    EXPECT_FALSE(h.app.company_open);

    new_company_from_xml(h.app);
    h.keys("  Tally Copy  {ENTER}^a");
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.books.info.name, "Tally Copy");
    EXPECT_EQ(h.app.books.info.mailing, "Tally Copy");
    EXPECT_EQ(h.top_title(), "Import Tally XML");
    h.keys("{ESC}");
    EXPECT_TRUE(h.app.company_open);
}

}
