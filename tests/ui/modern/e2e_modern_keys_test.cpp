// The real program in the Modern mode, driven by key scripts: Esc on the home
// section asks to quit (N keeps the program, Y ends it), and a click whose
// label no painted area carries is written into the completion file.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/kit/classic_program.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/home/sections.h"

namespace {

struct ModernProgram {
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};

    ModernProgram()
    {
        kit::create_test_traders(program);
        program.write_settings("Mode=Modern\r\n");
    }
    bool status_written() const { return std::filesystem::exists(dir.file("test-status.txt")); }
};

TEST(ModernProgram, EscOnHomeAsksAndNoKeepsTheProgram)
{
    ModernProgram m;
    const kit::ProgramRun run =
        m.program.play_with_hooks("test{ENTER}{WAIT}{ESC}{WAIT}n{WAIT}{CLICK Save}{WAIT}{CLICK 5 5}{WAIT}^{F11}");
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.done_text.substr(run.done_text.find('\n') + 1), "click not found: Save\n");
    EXPECT_TRUE(m.status_written()); // the last key still found the program running
}

TEST(ModernProgram, EscAndYesEndTheProgram)
{
    ModernProgram m;
    const kit::ProgramRun run = m.program.play_with_hooks("test{ENTER}{WAIT}{ESC}{WAIT}y{WAIT}{WAIT}{WAIT}^{F11}");
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_FALSE(m.status_written());
}

TEST(ModernSections, EscOnHomeAsksToQuitElsewhereGoesHome)
{
    test::ModernHost host;
    App& app = host.app();
    app.section = "home";
    host.push(mui::open_section(app, "home"));
    ASSERT_TRUE(app.top()->is_home());
    host.press(VK_ESCAPE);
    EXPECT_EQ(app.top()->title(), "Quit Tamso ERP?");
    host.type("n");
    EXPECT_TRUE(app.top()->is_home());
    EXPECT_EQ(app.screens.size(), 1u);

    app.section = "parties";
    host.press(VK_ESCAPE);
    EXPECT_EQ(app.section, "home");
    EXPECT_NE(app.top()->title(), "Quit Tamso ERP?");
}

}
