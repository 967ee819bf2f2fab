// The real program, headless, on a GST company with stock: Alt+O, "Auto Entry", "Generate
// Sales", a total of 30,000.00 in 3 invoices, Ctrl+A; the run plans behind its progress
// screen and opens the preview; Ctrl+A there saves the 3 invoices, read back with SQLite.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/books.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/gst_fixture.h"

namespace fs = std::filesystem;

namespace {

// "Test Traders" as a GST company with rice, fans and books bought on 1-Apr-26.
std::string make_company(const kit::ProgramFolder& program)
{
    const std::string path = kit::create_test_traders(program, "Rajasthan", true);
    Books b;
    b.open(path);
    kit::GstCompany g(b);
    for (auto [item, qty, rate] : {std::tuple{g.rice, 200.0, 5000}, {g.fan, 50.0, 100000}, {g.book, 300.0, 10000}})
        g.post({.type = "Purchase", .date = 20260401, .party = g.supplier,
                .items = {{item, static_cast<int64_t>(qty * rate), qty}}});
    return path;
}

}

TEST(ProgramGenerateSales, AltOThenAutoEntryPlansAndSavesThreeInvoices)
{
    kit::ClassicProgram r(make_company);
    r.program.set_today("2026-04-15 10:00:00");
    const int64_t before = std::stoll(kit::BooksReader(r.db).text("SELECT COUNT(*) FROM vouchers"));
    // The form: from, to, weekly off, holidays and the basis, then the total and the count.
    const int64_t history = std::stoll(kit::BooksReader(r.db).text("SELECT COUNT(*) FROM history"));
    std::string waits;
    for (int i = 0; i < 20; ++i) waits += "{WAIT}";
    const kit::ProgramRun run =
        r.play("test{ENTER}%oag{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}30000{ENTER}3{ENTER}^a" + waits + "^a" + waits +
               "^{F11}{WAIT}{WAIT}");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    EXPECT_EQ(r.status(), "3 sales invoice(s) saved");
    kit::BooksReader s(r.db);
    EXPECT_EQ(std::stoll(s.text("SELECT COUNT(*) FROM vouchers")), before + 3);
    EXPECT_EQ(s.text("SELECT COUNT(*) FROM vouchers WHERE narration='Sale (generated)'"), "3");
    EXPECT_EQ(s.text("SELECT COUNT(*) FROM gen_links"), "3");
    EXPECT_EQ(std::stoll(s.text("SELECT COUNT(*) FROM history")), history + 1);
}
