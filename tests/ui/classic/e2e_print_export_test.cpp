// The real program, headless: Alt+P on a report and on a voucher being
// entered reaches the print form (the test hook's failure names the screen on
// top in crash.log), and "PDF" writes a PDF into the Exports folder; Alt+E on
// the Trial Balance and on GSTR-1 writes the chosen file there.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/company.h"
#include "core/voucher_io.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"

namespace fs = std::filesystem;

namespace {

// "Test Traders" with a Rent ledger and two Payments of April.
std::string make_company(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_test_traders(program);
    Books b;
    b.open(path);
    b.meta_set("cfg.voucher.Journal.negcash", "No");
    Ledger rent;
    rent.name = "Rent";
    rent.grp = b.group_by_name("Indirect Expenses")->id;
    const int64_t r = b.save_ledger(rent);
    const int64_t cash = b.ledger_by_name("Cash")->id;
    for (int64_t amount : {150000, 250000}) {
        Voucher v = kit::voucher(b, "Payment", 20260405, {kit::line_of(r, amount), kit::line_of(cash, -amount)});
        save_voucher(b, v);
    }
    return path;
}

struct Program : kit::ClassicProgram {
    Program() : kit::ClassicProgram(make_company) {}
    std::string exports() const { return dir.file("Exports"); }
    // The files of the Exports folder whose names start with `prefix`.
    std::vector<std::string> exported(const std::string& prefix) const
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(exports(), ec))
            if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path().string());
        return out;
    }
};

// Quits from a report or a form: Esc to the Gateway, Esc and yes, then x.
const char* const kQuit = "{ESC}{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";

// The output of a shell command, "<failed>" when it does not end with 0.
std::string command_output(const std::string& cmd, const std::string& out)
{
    if (std::system((cmd + " >'" + out + "' 2>&1").c_str()) != 0) return "<failed> " + kit::read_file(out);
    return kit::read_file(out);
}

// The pages of a PDF that qpdf finds sound: pictures of the drawn pages, one a page.
void expect_sound_pdf(const std::string& path, const std::string& pages)
{
    EXPECT_EQ(kit::read_file(path).substr(0, 5), "%PDF-");
    EXPECT_EQ(command_output("qpdf --check '" + path + "'", path + ".check").rfind("<failed>", 0), std::string::npos);
    EXPECT_EQ(command_output("qpdf --show-npages '" + path + "'", path + ".pages"), pages + "\n");
}

TEST(ProgramPrintForms, AltPOnAReportReachesItsPrintForm)
{
    struct Case {
        const char* report;  // typed in Go To
        const char* title;   // the print form's title
    };
    for (const Case& c : {Case{"day book", "Print: Day Book"}, Case{"trial balance", "Print: Trial Balance"}}) {
        SCOPED_TRACE(c.report);
        Program p;
        const kit::ProgramRun run = p.play(std::string("test{ENTER}%g") + c.report + "{ENTER}%p^{F12}" + kQuit);
        EXPECT_EQ(run.exit_status, 0);
        const std::string log = p.crash_log();
        EXPECT_NE(log.find(std::string("on ") + c.title + "\n"), std::string::npos) << log;
    }
}

TEST(ProgramPrintForms, DayBookPrintedToPdf)
{
    Program p;
    // Alt+P: what to print kept, "Print to" PDF, accepted.
    const kit::ProgramRun run = p.play("test{ENTER}%gday book{ENTER}%p{ENTER}pdf{ENTER}^a^{F11}" + std::string(kQuit));
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(p.dir.file("crash.log"))) << p.crash_log();
    const std::vector<std::string> pdfs = p.exported("Day_Book-");
    ASSERT_EQ(pdfs.size(), 1u) << p.status();
    EXPECT_EQ(p.status(), "PDF: " + pdfs[0]);
    expect_sound_pdf(pdfs[0], "1");
}

TEST(ProgramPrintForms, AltPOnAVoucherBeingEntered)
{
    // A Journal typed up to its balancing Cash line, not saved: Alt+P.
    const std::string journal = "test{ENTER}v{F7}5-4-26{ENTER}{ENTER}Rent{ENTER}1000{ENTER}{ENTER}Cash{ENTER}{ENTER}%p";
    {
        Program p;
        const kit::ProgramRun run = p.play(journal + "^{F12}" + kQuit);
        EXPECT_EQ(run.exit_status, 0);
        const std::string log = p.crash_log();
        EXPECT_NE(log.find("on Print: Journal"), std::string::npos) << log;
    }
    {
        // PDF: the unsaved voucher printed, nothing saved.
        Program p;
        const kit::ProgramRun run = p.play(journal + "pdf{ENTER}^{F11}" + kQuit + "{WAIT}n{WAIT}x");
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_FALSE(fs::exists(p.dir.file("crash.log"))) << p.crash_log();
        const std::vector<std::string> pdfs = p.exported("Journal");
        ASSERT_EQ(pdfs.size(), 1u) << p.status();
        EXPECT_EQ(p.status(), "PDF: " + pdfs[0]);
        expect_sound_pdf(pdfs[0], "1");
        Books b;
        b.open(p.db);
        EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM vouchers"), 2);
    }
}

TEST(ProgramExportForm, TrialBalanceAsCsvUnderTheTitle)
{
    Program p;
    // Alt+E: CSV, the folder kept, the name blanked, not opened; accepted.
    const kit::ProgramRun run =
        p.play("test{ENTER}%gtrial balance{ENTER}%e^{F12}csv{ENTER}{ENTER}{DEL}{ENTER}n^a^{F11}" + std::string(kQuit));
    EXPECT_EQ(run.exit_status, 0);
    const std::string log = p.crash_log();
    EXPECT_NE(log.find("on Export: Trial Balance\n"), std::string::npos) << log;
    const std::string file = p.exports() + "/Trial_Balance.csv";
    EXPECT_EQ(p.status(), "Exported: " + file);
    const std::string bytes = kit::read_file(file);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(bytes.find("\"Indirect Expenses\",\"4,000.00\",\"\""), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("\"Grand Total\",\"4,000.00\",\"4,000.00\""), std::string::npos) << bytes;
}

TEST(ProgramExportForm, Gstr1AsPortalJson)
{
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};
    {
        CompanyInfo info = kit::gst_company_info();
        const std::string db = create_books(program.data_dir(), info, 0);
        Books b;
        b.open(db);
        kit::GstCompany g(b);
        g.post({.date = 20260410, .party = g.jaipur, .items = {{g.fan, 100000}}});
    }
    program.write_settings("Mode=Classic\r\n");
    setenv("TAMSO_TEST_HOOKS", "1", 1);
    // F2: the return's month, April; Alt+E: as the GST return, JSON, the folder
    // kept, named "g1", not opened.
    const kit::ProgramRun run = program.play(
        "gst{ENTER}%ggstr-1{ENTER}{F2}1-4-26{ENTER}30-4-26{ENTER}%e{ENTER}json{ENTER}{ENTER}g1{ENTER}n^a^{F11}" +
        std::string(kQuit));
    unsetenv("TAMSO_TEST_HOOKS");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));
    const std::string file = dir.file("Exports") + "/g1.json";
    EXPECT_EQ(kit::read_file(dir.file("test-status.txt")), "Exported: " + file);
    ASSERT_TRUE(fs::exists(file));
    const std::string cmd = "jq -e . '" + file + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << kit::read_file(file);
    // The sale to the registered party in the state: one B2B invoice.
    const std::string b2b = "jq -e '.b2b | length == 1' '" + file + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(b2b.c_str()), 0) << kit::read_file(file);
}

// A Classic cash sale (its party the Cash ledger, with neither State nor GSTIN) is a supply
// within the State: its month's GSTR-1 goes out as the portal's JSON and as the offline
// tool's workbook, the sale in B2C (Others) at the company's State.
TEST(ProgramExportForm, CashSaleMonthAsPortalJsonAndWorkbook)
{
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};
    {
        CompanyInfo info = kit::gst_company_info();
        const std::string db = create_books(program.data_dir(), info, 0);
        Books b;
        b.open(db);
        kit::GstCompany g(b);
        g.post({.date = 20260410, .party = b.ledger_by_name("Cash")->id, .items = {{g.fan, 100000}}, .number = "1"});
    }
    program.write_settings("Mode=Classic\r\n");
    const std::string month = "gst{ENTER}%ggstr-1{ENTER}{F2}1-4-26{ENTER}30-4-26{ENTER}";
    for (const char* format : {"json", "spreadsheet"}) {
        SCOPED_TRACE(format);
        const kit::ProgramRun run = program.play_with_hooks(
            month + "%e{ENTER}" + format + "{ENTER}{ENTER}g1{ENTER}n^a^{F11}" + std::string(kQuit));
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));
    }
    const std::string json = dir.file("Exports") + "/g1.json", book = dir.file("Exports") + "/g1.xlsx";
    ASSERT_TRUE(fs::exists(json)) << kit::read_file(dir.file("test-status.txt"));
    const std::string b2cs = "jq -e '(.b2cs | length) == 1 and .b2cs[0].pos == \"08\" and .b2cs[0].sply_ty == "
                             "\"INTRA\" and .b2cs[0].txval == 1000 and .b2cs[0].camt == 90' '" + json +
                             "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(b2cs.c_str()), 0) << kit::read_file(json);
    ASSERT_TRUE(fs::exists(book)) << kit::read_file(dir.file("test-status.txt"));
    const std::string sheet = "/usr/bin/python3 -c 'import sys,openpyxl; ws=openpyxl.load_workbook(sys.argv[1])[\"b2cs\"]; "
                              "rows=[[c.value for c in r] for r in ws.iter_rows()]; "
                              "sys.exit(0 if any(r[1]==\"08-Rajasthan\" and r[4]==1000 for r in rows) else 1)' '" +
                              book + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(sheet.c_str()), 0);
}

// GSTR-1 opens on the return period holding today: the month, or the quarter of a
// quarterly filer. Exported as it opens (no F2), the file is of that period alone.
TEST(ProgramExportForm, Gstr1OpensOnTheReturnPeriodOfToday)
{
    struct Case {
        const char* period;
        const char* fp;    // the return period the file names
        int invoices;      // B2B invoices in it: May's, or April's and May's
    };
    for (const Case& c : {Case{"Monthly", "052026", 1}, Case{"Quarterly", "062026", 2}}) {
        SCOPED_TRACE(c.period);
        kit::TempDir dir;
        kit::ProgramFolder program{dir.path()};
        {
            CompanyInfo info = kit::gst_company_info();
            info.gst_period = c.period;
            const std::string db = create_books(program.data_dir(), info, 0);
            Books b;
            b.open(db);
            kit::GstCompany g(b);
            g.post({.date = 20260410, .party = g.jaipur, .items = {{g.fan, 100000}}});
            g.post({.date = 20260512, .party = g.jaipur, .items = {{g.fan, 200000}}});
            g.post({.date = 20260702, .party = g.jaipur, .items = {{g.fan, 300000}}});
        }
        program.write_settings("Mode=Classic\r\n");
        program.set_today("2026-05-20 10:00:00");
        const kit::ProgramRun run = program.play_with_hooks(
            "gst{ENTER}%ggstr-1{ENTER}%e{ENTER}json{ENTER}{ENTER}g1{ENTER}n^a^{F11}" + std::string(kQuit));
        EXPECT_EQ(run.exit_status, 0);
        EXPECT_FALSE(fs::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));
        const std::string file = dir.file("Exports") + "/g1.json";
        ASSERT_TRUE(fs::exists(file)) << kit::read_file(dir.file("test-status.txt"));
        const std::string fp = "jq -e '.fp == \"" + std::string(c.fp) + "\" and (.b2b[0].inv | length) == " +
                               std::to_string(c.invoices) + "' '" + file + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(fp.c_str()), 0) << kit::read_file(file);
    }
}

}
