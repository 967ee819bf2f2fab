// The mode switch, sections by role, and the screen option flags.
#include <gtest/gtest.h>

#include "tests/app/shell_kit.h"
#include "tests/kit/tempdir.h"

using namespace shellkit;

namespace {

// Drives a test App through mode switches, section changes and screen options, and checks the
// screen stack, the section, the status line and the saved settings after each step. Without a
// company a switch changes only the setting and its message; with one it replaces the stack by the
// other mode's home, after a question if an entry is unsaved.
TEST(Modes, SwitchWithoutACompanyKeepsTheListAndIsSaved)
{
    CompanyApp c;
    App& app = c.app();
    app.show_company_list();
    Screen* list = app.top();
    app.toggle_mode();
    EXPECT_TRUE(app.settings.classic);
    EXPECT_EQ(app.top(), list);
    EXPECT_EQ(app.status_line.text, "Classic mode - Ctrl+Alt+T for the Modern mode");
    EXPECT_NE(kit::read_file(app.ini_path).find("Mode=Classic\r\n"), std::string::npos);
    app.toggle_mode();
    EXPECT_FALSE(app.settings.classic);
    EXPECT_EQ(app.status_line.text, "Modern mode - Ctrl+Alt+T for Classic mode");
    EXPECT_NE(kit::read_file(app.ini_path).find("Mode=Modern\r\n"), std::string::npos);
}

TEST(Modes, SwitchWithACompanyShowsTheOtherHome)
{
    CompanyApp c;
    App& app = c.app();
    app.settings.classic = true;
    c.open();
    // A second screen and a section other than home are set up first, so the checks show that the
    // switch drops both.
    push_probe(app, "Day Book");
    app.section = "reports";
    app.toggle_mode();
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_TRUE(app.top()->is_modern());
    EXPECT_EQ(app.section, "home");
    app.toggle_mode();
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(app.top()->title(), "Home");
    EXPECT_FALSE(app.top()->is_modern());
}

TEST(Modes, AnUnsavedEntryAsksFirst)
{
    CompanyApp c;
    App& app = c.app();
    app.settings.classic = true;
    c.open();
    Probe* voucher = push_probe(app, "Sales Voucher Creation");
    // This flag makes the probe count as an unsaved entry. The switch then only puts a question on
    // top, and the mode stays as it was until the answer is yes.
    voucher->edit = true;
    app.toggle_mode();
    EXPECT_TRUE(app.settings.classic);
    EXPECT_EQ(app.top()->title(), "An entry is open and will not be saved. Switch the mode?");
    app.dispatch_key(ch(u'n'));
    EXPECT_TRUE(app.settings.classic);
    EXPECT_EQ(app.top(), voucher);
    app.toggle_mode();
    app.dispatch_key(vk(VK_ESCAPE)); // Esc answers yes here
    EXPECT_FALSE(app.settings.classic);
    EXPECT_TRUE(app.top()->is_modern());
}

TEST(Modes, SectionsByRole)
{
    CompanyApp c;
    App& app = c.app();
    c.open();
    app.set_local_user("Sita", "viewer");
    for (const char* refused : {"sale", "salert", "payin", "purchase", "expenses", "service", "security"}) {
        // Starting from home gives each refused section a known place to stay in.
        app.show_section("home");
        app.show_section(refused);
        EXPECT_EQ(app.section, "home") << refused;
        EXPECT_EQ(app.status_line.text, "Your role cannot open this section");
        EXPECT_TRUE(app.status_line.error);
    }
    for (const char* open : {"home", "parties", "items", "reports", "cashbank", "settings"}) {
        app.show_section(open);
        EXPECT_EQ(app.section, open);
    }
    // Without a local user no role applies, so sections refused to the viewer open again.
    app.clear_local_user();
    for (const char* any : {"sale", "security", "service"}) {
        app.show_section(any);
        EXPECT_EQ(app.section, any);
    }
    app.close_company();
    app.show_section("sale"); // no company: nothing happens
    EXPECT_EQ(app.top()->title(), "Select Company");
}

TEST(Modes, ScreenFlags)
{
    CompanyApp c;
    App& app = c.app();
    EXPECT_TRUE(app.screen_flag("vch", "narr", true)); // no company: the default
    EXPECT_FALSE(app.screen_flag("vch", "narr", false));
    c.open();
    app.books.meta_set("cfg.vch.narr", "yes");
    // The kept value beats the default, and only the exact "Yes" turns the flag on: "yes" gives
    // false even where the default is true.
    EXPECT_FALSE(app.screen_flag("vch", "narr", true));
    app.books.meta_set("cfg.vch.narr", "Yes");
    EXPECT_TRUE(app.screen_flag("vch", "narr", false));
    // Nothing is kept for this option, so the caller's default comes back.
    EXPECT_EQ(app.screen_option("vch", "width", "80"), "80");
}

}
