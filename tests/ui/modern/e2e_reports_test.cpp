// The real program in the Modern mode on 15 February 2026, books from
// 1 April 2025: Ctrl+8 opens the reports hub, its cards open the report
// screen, Alt+F1 switches it to Detailed, Esc comes back to the hub.
#include <gtest/gtest.h>

#include "core/company.h"
#include "tests/kit/classic_program.h"

namespace {

struct ReportsProgram {
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};

    ReportsProgram()
    {
        CompanyInfo info;
        info.name = "Test Traders";
        info.fy_from = 20250401;
        info.books_from = 20250401;
        create_books(program.data_dir(), info, 0);
        program.write_settings("Mode=Modern\r\n");
        program.set_today("2026-02-15 10:00:00");
    }
    kit::ProgramRun play(const std::string& script) const { return program.play_with_hooks(script); }
    std::string status() const { return kit::read_file(dir.file("test-status.txt")); }
};

// The lines after "done N keys": the clicks that found nothing.
std::string notes(const kit::ProgramRun& run) { return run.done_text.substr(run.done_text.find('\n') + 1); }

TEST(ModernReportsProgram, PartyStatementWithoutPartiesSaysSo)
{
    ReportsProgram m;
    const kit::ProgramRun run = m.play("test{ENTER}{WAIT}^8{WAIT}{CLICK Party Statement}{WAIT}^{F11}");
    ASSERT_TRUE(run.done);
    EXPECT_EQ(notes(run), "");
    EXPECT_EQ(m.status(), "No parties yet");
}

TEST(ModernReportsProgram, CardOpensTheViewerAndEscReturnsToTheHub)
{
    ReportsProgram m;
    const kit::ProgramRun run = m.play("test{ENTER}{WAIT}^8{WAIT}{CLICK Trial Balance}{WAIT}%{F1}{WAIT}^{F11}{WAIT}"
                                       "{CLICK Condensed}{WAIT}{ESC}{WAIT}{CLICK Day Book}{WAIT}{CLICK Detailed}{WAIT}"
                                       "{ESC}{WAIT}{CLICK Balance Sheet}{WAIT}");
    ASSERT_TRUE(run.done);
    EXPECT_EQ(notes(run), "");
    EXPECT_EQ(m.status(), "Detailed - + / - : more / fewer levels");
}

}
