// A ledger account of some hundred pages printed and saved as PDF in the real program,
// from its preview and from the print form, and a party's statement shared from the Modern
// mode: the pages are laid out in slices behind the counting wait, no tick holds the window
// half a second, the file (or the job a stand-in lp takes) has the preview's pages, and the
// share opens WhatsApp once the file is written; Esc on the wait leaves no file and sends
// nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/keyscript.h"
#include "core/books.h"
#include "print/ledger_print.h"
#include "print/printing.h"
#include "tests/app/big_books.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"

namespace fs = std::filesystem;
using namespace bigbooks;

namespace {

const std::string kLedger = kCashLedger;
const std::string kToPreview = "%p{WAIT}{ENTER}{ENTER}prev{ENTER}^a{WAIT}{WAIT}";
// The Modern Parties list, Bulk 0 selected.
const std::string kParty = "test{WAIT}{ENTER}{WAIT}{WAIT}{CLICK 100 179}{WAIT}{WAIT}{CLICK Bulk 0}{WAIT}{WAIT}{WAIT}";

// The big books cut to their first 15,000 vouchers: Cash's ledger holds 5,000 receipts, all
// of them from Bulk 0 when `party` is; the kept figures worked out. Returns the pages of the
// ledger's preview (Cash's, or Bulk 0's) for the year.
int ledger_of_5000(OpenProgram& o, bool party)
{
    const std::string path = stale_books_in(o, party ? "Modern" : "Classic");
    {
        Db db;
        db.open(path);
        cut_to_15000(db);
        if (party)
            sql_exec(db, "BEGIN; CREATE TEMP TABLE paid AS SELECT v.id FROM vouchers v JOIN vtypes t ON t.id = v.vtype "
                         "WHERE t.name = 'Receipt' AND v.number LIKE 'B%'; UPDATE entries SET ledger = (SELECT id FROM "
                         "ledgers WHERE name = 'Bulk 0') WHERE voucher IN (SELECT id FROM paid) AND ledger IN (SELECT "
                         "id FROM ledgers WHERE name LIKE 'Bulk %'); UPDATE vouchers SET party = (SELECT id FROM "
                         "ledgers WHERE name = 'Bulk 0') WHERE id IN (SELECT id FROM paid); COMMIT");
        sql_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    }
    work_out(path);
    Books b;
    b.open(path);
    const int64_t ledger = b.ledger_by_name(party ? "Bulk 0" : "Cash")->id;
    std::vector<PageShot> shots =
        shot_pages([&](Page& p) { ledger_layout(p, b, ledger, b.info.books_from, 20270331); });
    const int pages = int(shots.size());
    free_preview_bitmaps(shots);
    return pages;
}

int pdf_pages(const std::string& file)
{
    std::string info;
    EXPECT_EQ(kit::run_tool("pdfinfo '" + file + "'", &info), 0) << info;
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : int(std::strtol(info.c_str() + at + 6, nullptr, 10));
}

std::vector<std::string> files_in(const std::string& dir)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) out.push_back(e.path().string());
    return out;
}

// Where the printout goes: a PDF file, the printer, or a PDF file shared on WhatsApp.
enum class To { Pdf, Printer, Share };

struct Case {
    const char* name;
    std::string keys; // after the ledger is shown; the action's last key last
    std::string last; // the screen on top at the end
    To to;
    bool stop;        // Esc on the wait
};

const Case kCases[] = {
    {"PreviewSavePdf", kToPreview + "{CLICK Save PDF}", "Preview - Ledger Cash", To::Pdf, false},
    {"PreviewSavePdfEsc", kToPreview + "{CLICK Save PDF}", "Preview - Ledger Cash", To::Pdf, true},
    {"PreviewPrint", kToPreview + "^p{WAIT}^a", "Preview - Ledger Cash", To::Printer, false},
    {"PreviewPrintEsc", kToPreview + "^p{WAIT}^a", "Preview - Ledger Cash", To::Printer, true},
    {"FormPdf", "%p{WAIT}{ENTER}{ENTER}pdf{ENTER}^a", "Ledger Vouchers", To::Pdf, false},
    {"FormPdfEsc", "%p{WAIT}{ENTER}{ENTER}pdf{ENTER}^a", "Ledger Vouchers", To::Pdf, true},
    {"FormPrinter", "%p{WAIT}{ENTER}{ENTER}printer{ENTER}^a{WAIT}^a", "Ledger Vouchers", To::Printer, false},
    {"FormPrinterEsc", "%p{WAIT}{ENTER}{ENTER}printer{ENTER}^a{WAIT}^a", "Ledger Vouchers", To::Printer, true},
    // The Modern Parties list's Share Ledger of Bulk 0's statement.
    {"ModernShareStatement", "{CLICK Share Ledger}", "Parties", To::Share, false},
    {"ModernShareStatementEsc", "{CLICK Share Ledger}", "Parties", To::Share, true},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LedgerPrintProgram : public testing::TestWithParam<Case> {};

}

TEST_P(LedgerPrintProgram, RunsInSlicesAndStopsOnEsc)
{
    if (!kit::have_tool("pdfinfo -v")) GTEST_SKIP() << "pdfinfo is not installed";
    const Case& c = GetParam();
    const bool printer = c.to == To::Printer, share = c.to == To::Share;
    OpenProgram o;
    const int pages = ledger_of_5000(o, share);
    ASSERT_GT(pages, 50);
    // A stand-in lp keeps each job it is given; stand-in xdg-mime knows no WhatsApp
    // application and xdg-open notes each link it is given.
    const std::string bin = o.dir.file("bin"), jobs = o.dir.file("jobs"), opened = o.dir.file("opened");
    fs::create_directories(bin);
    fs::create_directories(jobs);
    kit::write_file(bin + "/lp", "#!/bin/sh\nfor a; do last=\"$a\"; done\ncp \"$last\" \"" + jobs + "/job-$$.pdf\"\n");
    kit::write_file(bin + "/xdg-mime", "#!/bin/sh\nexit 1\n");
    kit::write_file(bin + "/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" + opened + "'\n");
    for (const char* tool : {"/lp", "/xdg-mime", "/xdg-open"}) chmod((bin + tool).c_str(), 0755);
    o.program.set_env("PATH", bin + ":" + std::getenv("PATH"));

    const std::string& before = share ? kParty : kLedger;
    const std::string keys = c.keys + (c.stop ? "{ESC}" : "") + "{WAIT}{WAIT}";
    const OpenProgram::AroundChange r = o.play_around_change(before, keys, c.last, [] {}, "^{F11}");
    ASSERT_TRUE(r.reached) << o.program.progress();
    ASSERT_TRUE(r.ran.done) << r.ran.progress;
    EXPECT_TRUE(r.shown) << o.program.progress();
    EXPECT_TRUE(expect_ticks_answer(paints(o.times), parse_key_script(before).size())) << "the wait showed";
    EXPECT_EQ(r.ran.exit_status, 0);
    EXPECT_FALSE(fs::exists(o.dir.file("crash.log"))) << kit::read_file(o.dir.file("crash.log"));

    const std::vector<std::string> saved = files_in(o.dir.file("Exports")), sent = files_in(jobs);
    if (c.stop) {
        EXPECT_TRUE(saved.empty()) << saved.front();
        EXPECT_TRUE(sent.empty());
        EXPECT_FALSE(fs::exists(opened)) << kit::read_file(opened);
        EXPECT_EQ(o.status(), printer ? "Stopped - nothing was sent to the printer" : "Stopped - no file was written");
        return;
    }
    ASSERT_EQ((printer ? sent : saved).size(), 1u);
    EXPECT_TRUE((printer ? saved : sent).empty());
    const std::string file = printer ? sent[0] : saved[0];
    EXPECT_EQ(pdf_pages(file), pages);
    if (share) {
        // The link opens once the desktop has answered, the window going on meanwhile.
        for (int i = 0; i < 500 && kit::read_file(opened).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(kit::read_file(opened).rfind("https://wa.me/?text=Dear%20Bulk%200%2C", 0), 0u)
            << kit::read_file(opened);
        EXPECT_EQ(fs::path(file).filename().string().rfind("Ledger_Bulk_0-", 0), 0u) << file;
        return;
    }
    EXPECT_EQ(o.status(), printer                      ? std::string("Sent to printer: Ledger Cash")
                          : c.last == "Ledger Vouchers" ? "PDF: " + file
                                                        : "PDF saved: " + file);
}

INSTANTIATE_TEST_SUITE_P(Cases, LedgerPrintProgram, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });
