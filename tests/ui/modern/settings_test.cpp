// The Modern settings page: its cards, the section switches, the Appearance
// switches and an unwritable settings file, the invoice declaration form, and
// the refusals of a role that may not alter the company (nothing written).
#include <gtest/gtest.h>

#include <filesystem>

#include "app/palette.h"
#include "core/db.h"
#include "tests/kit/recording_screens.h"
#include "tests/ui/modern/settings_helpers.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/settings/decl_form.h"
#include "ui/modern/settings/settings.h"

namespace {

using test::click_label;
using test::meta;

// Drives the settings page and the declaration form through an offscreen host, then checks the
// painted labels, the status line and what the company's books hold. open_settings puts the page
// on the stack; click_label then finds a card by its painted text. Several labels carry state
// ("Sounds: on"), so finding the next label also proves that the page was repainted after the last
// click. The refusal tests compare full dumps of the books from before and after, which would show
// a stray write under any key or table.
mui::Settings* open_settings(test::ModernHost& host)
{
    App& app = host.app();
    app.section = "settings";
    host.push(mui::open_section(app, "settings"));
    return dynamic_cast<mui::Settings*>(app.top());
}

// Keeps the order of the page's areas, so comparing with it checks order as well as presence. A
// null screen, or one that is not an MScreen, gives an empty list.
std::vector<std::string> labels(const Screen* s)
{
    std::vector<std::string> out;
    if (auto* m = dynamic_cast<const mui::MScreen*>(s))
        for (const mui::ClickArea& a : m->form.areas) out.push_back(a.label);
    return out;
}

TEST(Settings, CardsInTheirSections)
{
    test::ModernHost host;
    mui::Settings* s = open_settings(host);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->is_home());
    EXPECT_EQ(labels(s), (std::vector<std::string>{
                             "Company details", "Features (GST, inventory, ...)", "Voucher Configuration",
                             "Item Configuration", "Print settings", "Invoice declaration / terms",
                             "Financial year / period", "Service Jobs: on", "Fixed Assets: on", "Users and Roles",
                             "Dark mode", "Sounds: on", "Backup", "Restore", "Data folder", "Switch company",
                             "Close company"}));
    // Business holds two lines of cards: the fifth card starts the second line.
    const auto& a = s->form.areas;
    // a[4] is "Print settings", one line of 84 below "Company details". a[7], "Service Jobs",
    // opens the next section and sits 84 + 14 + 30 = 128 below a[4], so the gap between sections
    // is 44 more than a line step.
    EXPECT_EQ(a[4].left, a[0].left);
    EXPECT_EQ(a[4].top - a[0].top, 84);
    EXPECT_EQ(a[7].top - a[4].top, 84 + 14 + 30);
}

TEST(Settings, SectionSwitchesFlip)
{
    test::ModernHost host;
    open_settings(host);
    ASSERT_TRUE(click_label(host, "Service Jobs: on"));
    EXPECT_EQ(meta(host, "qsec.service"), "No");
    // Section stepping now passes the service jobs.
    host.app().section = "assets";
    host.press(VK_DOWN, false, false, true);
    EXPECT_EQ(host.app().section, "cashbank");
    host.app().pop_all();
    open_settings(host);
    ASSERT_TRUE(click_label(host, "Service Jobs: off"));
    EXPECT_EQ(meta(host, "qsec.service"), "Yes");
    // A lower-case "no" does not count as off here: the card still reads "on" below, and the click
    // then stores "No".
    host.app().books.meta_set("qsec.assets", "no");
    host.paint();
    ASSERT_TRUE(click_label(host, "Fixed Assets: on"));
    EXPECT_EQ(meta(host, "qsec.assets"), "No");
}

TEST(Settings, AnUnwritableSettingsFileIsSaidAndTheSwitchHolds)
{
    test::ModernHost host;
    App& app = host.app();
    // The parent folder does not exist, so the file cannot be created and the write fails.
    app.ini_path = (std::filesystem::path(app.settings.data_dir) / "no such folder" / "TamsoERPModern.ini").string();
    open_settings(host);
    ASSERT_TRUE(click_label(host, "Dark mode"));
    EXPECT_TRUE(app.settings.dark);
    EXPECT_EQ(app.status_line.text, "Cannot write " + app.ini_path);
    EXPECT_TRUE(app.status_line.error);
    EXPECT_FALSE(mui::light_theme());
    // This label is painted only if the first click took effect in memory, though nothing reached
    // the file.
    ASSERT_TRUE(click_label(host, "Light mode"));
    EXPECT_FALSE(app.settings.dark);
    EXPECT_TRUE(mui::light_theme());
    // Emptied so that the message checked below must come from the Sounds click and not be left
    // over from the theme.
    app.status_line = {};
    ASSERT_TRUE(click_label(host, "Sounds: on"));
    EXPECT_FALSE(app.settings.sounds);
    EXPECT_EQ(app.status_line.text, "Cannot write " + app.ini_path);
    ASSERT_TRUE(click_label(host, "Sounds: off"));
}

TEST(Settings, ARoleThatMayNotAlterTheCompanyChangesNothing)
{
    test::ModernHost host;
    App& app = host.app();
    open_settings(host);
    app.set_local_user("Dee", "data_entry");
    host.paint();
    // Taken after the page is open and the role is set, so whatever those steps write is not
    // blamed on the clicks.
    const std::string before = test::books_dump(host);
    for (const char* card : {"Company details", "Features (GST, inventory, ...)", "Voucher Configuration",
                             "Item Configuration", "Print settings", "Invoice declaration / terms", "Service Jobs: on",
                             "Fixed Assets: on"}) {
        SCOPED_TRACE(card);
        app.status_line = {};
        ASSERT_TRUE(click_label(host, card));
        // The one screen is the settings page itself: a refused card pushes nothing on top of it.
        EXPECT_EQ(app.screens.size(), 1u);
        EXPECT_EQ(app.status_line.text, "Your role cannot alter the company");
        EXPECT_TRUE(app.status_line.error);
    }
    // Restore is refused with a text of its own that names the role, unlike the cards above.
    ASSERT_TRUE(click_label(host, "Restore"));
    EXPECT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(app.status_line.text, "Your role (Data Entry) cannot restore data in this company");
    EXPECT_EQ(test::books_dump(host), before);

    // The writers refuse on their own as well.
    EXPECT_THROW(mui::flip_section_switch(app, "service"), std::runtime_error);
    EXPECT_EQ(test::books_dump(host), before);
}

TEST(Settings, AnAllowedRoleOpensTheForms)
{
    test::ModernHost host;
    App& app = host.app();
    open_settings(host);
    // The recorder notes by name the screens asked for, which lets the order of the requests be
    // checked at the end.
    auto* rec = kit::recording(app);
    ASSERT_NE(rec, nullptr);
    app.set_local_user("Ram", "admin");
    ASSERT_TRUE(click_label(host, "Features (GST, inventory, ...)"));
    // click_label looks at the top screen, so the page has to be on top and painted again before
    // the next card.
    app.pop();
    host.paint();
    ASSERT_TRUE(click_label(host, "Print settings"));
    EXPECT_EQ(rec->asked, (std::vector<std::string>{"make_features", "print_settings"}));
    app.pop_all();
    open_settings(host);
    ASSERT_TRUE(click_label(host, "Invoice declaration / terms"));
    EXPECT_EQ(app.top()->title(), "Invoice Declaration / Terms");
}

TEST(DeclForm, OpensWithYesAndHintsAndSavesTrimmedLines)
{
    test::ModernHost host;
    App& app = host.app();
    auto* f = host.push(std::make_unique<mui::DeclForm>(app));
    EXPECT_EQ(f->form.value("show"), "Yes");
    EXPECT_EQ(f->form.focused, f->form.index_of("d1"));
    for (int n = 1; n <= 4; ++n) {
        // The hint is apart from the value: it is there while the value is empty, and it is not
        // what gets saved.
        const mui::Field* line = f->form.find("d" + std::to_string(n));
        EXPECT_EQ(line->value, "");
        EXPECT_FALSE(line->hint.empty());
        EXPECT_TRUE(line->drawn);
    }
    EXPECT_EQ(f->form.find("d1")->hint, "We declare that this invoice shows the actual price of the goods described");
    f->form.find("d2")->value = " \t ";
    f->form.find("d4")->value = "  Subject to Jaipur jurisdiction.  ";
    f->form.focus_key("d3");
    host.type("No returns");
    host.press('S', false, true); // Ctrl+S with line 3 still being typed
    EXPECT_EQ(app.status_line.text, "Declaration saved - it prints on the next invoice");
    EXPECT_EQ(meta(host, "prt.decl_show"), "Yes");
    EXPECT_EQ(meta(host, "prt.decl1"), "");
    EXPECT_EQ(meta(host, "prt.decl2"), "");
    EXPECT_EQ(meta(host, "prt.decl3"), "No returns");
    EXPECT_EQ(meta(host, "prt.decl4"), "Subject to Jaipur jurisdiction.");
}

TEST(DeclForm, SavesAllOrNothingAndOnlyForARoleThatMayAlterTheCompany)
{
    test::ModernHost host;
    App& app = host.app();
    // A stored "Yes" makes a half-done save visible, since the form is about to write "No" over
    // it.
    app.books.meta_set("prt.decl_show", "Yes");
    auto* f = host.push(std::make_unique<mui::DeclForm>(app));
    f->form.find("show")->value = "No";
    f->form.find("d3")->value = "Goods once sold";
    sql_exec(app.books.db, "CREATE TRIGGER no_line3 BEFORE INSERT ON meta WHEN NEW.k='prt.decl3' "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    // The dump includes the schema, so it is taken once the trigger exists.
    const std::string before = test::books_dump(host);
    EXPECT_THROW(f->save(), std::runtime_error);
    EXPECT_EQ(test::books_dump(host), before);
    EXPECT_EQ(meta(host, "prt.decl_show"), "Yes");
    EXPECT_EQ(app.top(), f);

    sql_exec(app.books.db, "DROP TRIGGER no_line3");
    app.set_local_user("Dee", "data_entry");
    // Dropping the trigger changed the schema, hence a fresh dump. With the trigger gone, the
    // throw below can only come from the role.
    const std::string unchanged = test::books_dump(host);
    EXPECT_THROW(f->save(), std::runtime_error);
    EXPECT_EQ(test::books_dump(host), unchanged);
}

}
