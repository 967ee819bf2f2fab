// The real program in the Modern mode on a fixed day, from the first screen:
// a company made there lands on Home, whose cards lead to their sections and
// whose Esc asks to quit; Ctrl+4 opens the sale list, whose add button opens
// a new sale.
#include <gtest/gtest.h>

#include <filesystem>

#include "cloud/users.h"
#include "core/books.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace {

TEST(ModernProgram, ANewCompanyLandsOnHomeAndReachesTheSaleList)
{
    kit::TempDir dir;
    kit::ProgramFolder program(dir.path());
    program.write_settings("Mode=Modern\r\n");
    program.set_today("2026-02-15 10:00:00");
    const std::string script =
        "%cDemo Traders^an{WAIT}{WAIT}"
        "{CLICK You'll Receive}{WAIT}{ESC}{WAIT}"   // a card opens its section; Esc comes home
        "{ESC}{WAIT}n{WAIT}"                         // "Quit Tamso ERP?" answered N
        "^4{WAIT}{CLICK You'll Pay}{WAIT}"           // the sale list has no cards
        "{CLICK + Add Sale}{WAIT}{ESC}{WAIT}"         // a new sale, left unchanged
        "{F8}{WAIT}{ESC}{WAIT}^{F11}";
    const kit::ProgramRun run = program.play_with_hooks(script, 60000);
    ASSERT_TRUE(run.done) << run.done_text;
    EXPECT_EQ(run.done_text.substr(run.done_text.find('\n') + 1), "click not found: You'll Pay\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));
}

// A login whose role lacks "sales" is refused a new sale by F8 and by Home's button alike.
TEST(ModernProgram, ARoleWithoutSalesCannotStartASale)
{
    for (const std::string way : {"{F8}", "{CLICK + Add Sale}", "%s"}) {
        SCOPED_TRACE(way);
        kit::TempDir dir;
        kit::ProgramFolder program(dir.path());
        {
            Books b;
            b.open(kit::create_test_traders(program));
            users::save_user(b.db, "", users::User{"Ram", "admin", true, ""}, "secret");
            users::save_user(b.db, "", users::User{"Sita", "viewer", true, ""}, "sita-pw");
        }
        program.write_settings("Mode=Modern\r\n");
        const kit::ProgramRun run =
            program.play_with_hooks("test{ENTER}sita{ENTER}sita-pw^a{WAIT}{WAIT}" + way + "{WAIT}^{F11}", 60000);
        ASSERT_TRUE(run.done) << run.done_text;
        EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
        EXPECT_EQ(kit::read_file(dir.file("test-status.txt")), "Your role cannot make this entry");
    }
}

}
