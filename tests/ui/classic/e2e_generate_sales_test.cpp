// The real program, headless, on a GST company with stock: Alt+O, "Auto Entry", "Generate
// Sales", a total of 30,000.00 in 3 invoices, Ctrl+A; the run plans behind its progress
// screen and opens the preview; Ctrl+A there saves the 3 invoices, read back with SQLite.
// A total the stock cannot meet saves what it can and the status says what was not made.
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

// The real program planning and saving a total in a number of invoices; the status after
// the save counts what sqlite3 finds and says how many could not be made. The reason is a
// part of the remark on the first invoice not made, empty when all are to be made.
void generate_and_save(const std::string& total, int count, const std::string& reason)
{
    kit::ClassicProgram r(make_company);
    r.program.set_today("2026-04-15 10:00:00");
    const int64_t before = std::stoll(kit::BooksReader(r.db).text("SELECT COUNT(*) FROM vouchers"));
    // The form: from, to, weekly off, holidays and the basis, then the total and the count.
    const int64_t history = std::stoll(kit::BooksReader(r.db).text("SELECT COUNT(*) FROM history"));
    std::string waits;
    for (int i = 0; i < 20; ++i) waits += "{WAIT}";
    const kit::ProgramRun run = r.play("test{ENTER}%oag{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}" + total + "{ENTER}" +
                                       std::to_string(count) + "{ENTER}^a" + waits + "^a" + waits +
                                       "^{F11}{WAIT}{WAIT}");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(fs::exists(r.dir.file("crash.log"))) << r.crash_log();
    kit::BooksReader s(r.db);
    const int saved = std::stoi(s.text("SELECT COUNT(*) FROM vouchers WHERE narration='Sale (generated)'"));
    const std::string status = r.status();
    if (reason.empty()) {
        EXPECT_EQ(status, std::to_string(count) + " sales invoice(s) saved");
    } else {
        EXPECT_LT(saved, count);
        const std::string said = std::to_string(saved) + " sales invoice(s) saved - " +
                                 std::to_string(count - saved) + " could not be made: ";
        EXPECT_EQ(status.rfind(said, 0), 0u) << status;
        EXPECT_NE(status.find(reason, said.size()), std::string::npos) << status;
    }
    EXPECT_EQ(std::stoll(s.text("SELECT COUNT(*) FROM vouchers")), before + saved);
    EXPECT_EQ(s.text("SELECT COUNT(*) FROM gen_links"), std::to_string(saved));
    EXPECT_EQ(std::stoll(s.text("SELECT COUNT(*) FROM history")), history + 1);
}

}

TEST(ProgramGenerateSales, AltOThenAutoEntryPlansAndSavesThreeInvoices)
{
    generate_and_save("30000", 3, "");
}

// Twelve invoices of 15,000.00 from goods that cost 90,000.00: some cannot be made, and the
// status after the save says how many and why.
TEST(ProgramGenerateSales, ATotalTheStockCannotMeetSaysWhatCouldNotBeMade)
{
    generate_and_save("180000", 12, " not made");
}
