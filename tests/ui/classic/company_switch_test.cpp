// The Switch Company menu: local companies with the open one marked, the
// leave entry, linked companies left out, the selection, and switching.
#include <gtest/gtest.h>

#include "app/palette.h"
#include "app/text_cuts.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/company/company_switch.h"

namespace {

using test::MenusHost;

TEST(CompanySwitch, NothingToList)
{
    MenusHost h;
    switch_company(h.app);
    EXPECT_EQ(h.app.top(), nullptr);
    EXPECT_EQ(h.app.status_line.text,
              "No other company in " + h.app.settings.data_dir + " (Alt+P on Select Company to look in another folder)");
    EXPECT_TRUE(h.app.status_line.error);
}

TEST(CompanySwitch, OneOpenCompany)
{
    MenusHost h;
    h.open_new_company("Acme Traders");
    switch_company(h.app);
    auto* m = h.top_as<MenuScreen>();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->popup);
    EXPECT_EQ(m->width, 520);
    EXPECT_EQ(test::labels(m->shown),
              (std::vector<std::string>{"Companies in " + h.app.settings.data_dir, "Acme Traders  (10000)  - open now",
                                        "Current company", "Exit Acme Traders - go to Select Company"}));
    EXPECT_EQ(m->selected, 3);
    for (const MenuItem& r : m->shown) EXPECT_EQ(r.hotkey, 0);
    // Choosing the open company only closes the menu.
    m->selected = 1;
    h.keys("{ENTER}");
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_TRUE(h.app.company_open);
}

TEST(CompanySwitch, SwitchesAndLeaves)
{
    MenusHost h;
    h.new_company("Beta Stores");
    CompanyInfo linked;
    linked.name = "Linked Co";
    const std::string linked_path = h.new_company(linked);
    {
        Books b;
        b.open(linked_path);
        b.meta_set("sync_company", "abc123");
    }
    h.open_new_company("Acme Traders");
    // The same file written another way still counts as open.
    h.app.books.path = h.app.settings.data_dir + "/./10002/books.db";
    switch_company(h.app);
    auto* m = h.top_as<MenuScreen>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(test::labels(m->shown),
              (std::vector<std::string>{"Companies in " + h.app.settings.data_dir, "Acme Traders  (10002)  - open now",
                                        "Beta Stores  (10000)", "Current company",
                                        "Exit Acme Traders - go to Select Company"}));
    EXPECT_EQ(m->selected, 2);
    h.keys("b");  // a letter only moves the selection
    EXPECT_EQ(h.top_as<MenuScreen>(), m);
    h.keys("{ENTER}");
    ASSERT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.books.info.name, "Beta Stores");
    EXPECT_EQ(h.top_title(), "Home");

    switch_company(h.app);
    h.keys("{UP}{DOWN}");  // back on the Exit entry
    m = h.top_as<MenuScreen>();
    m->selected = int(m->shown.size()) - 1;
    h.keys("{ENTER}");
    EXPECT_FALSE(h.app.company_open);
    EXPECT_EQ(h.top_title(), "Select Company");
}

}

namespace {

// Whether `name` was painted whole, on one line or on lines one after another.
bool painted_whole(const std::vector<PaintedText>& texts, const std::string& name)
{
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string joined;
        for (size_t j = i; j < texts.size() && j < i + 3 && !texts[j].cut; ++j) {
            joined += (j == i ? "" : " ") + texts[j].text;
            if (joined.find(name) != std::string::npos) return true;
        }
    }
    return false;
}

}

// Two long names alike but for their end: each reads whole in the Switch Company menu and
// in a menu of the Gateway's look, at every size, light and dark.
TEST(CompanySwitch, LongNamesShowWholeAtEverySize)
{
    const std::vector<std::string> names = {"Basmati Rice Extra Long Grain Premium Quality Traders 5kg Bag",
                                            "Basmati Rice Extra Long Grain Premium Quality Traders 1kg Bag"};
    for (const bool dark : {false, true})
        for (const auto& [w, hh] : {std::pair{1366, 768}, std::pair{1024, 768}, std::pair{900, 600}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hh) + (dark ? " dark" : " light"));
            MenusHost h;
            apply_theme(h.app.settings.theme, dark);
            h.new_company(names[1]);
            h.open_new_company(names[0]);
            for (const bool popup : {true, false}) {
                switch_company(h.app);
                auto* m = h.top_as<MenuScreen>();
                ASSERT_NE(m, nullptr);
                m->popup = popup; // false: drawn in the Gateway's look, chained over Home
                std::vector<PaintedText> texts;
                painter_text_log() = &texts;
                h.paint_window(w, hh);
                painter_text_log() = nullptr;
                for (const std::string& n : names) EXPECT_TRUE(painted_whole(texts, n)) << n << (popup ? " boxed" : " gateway look");
                h.keys("{ESC}");
            }
            apply_theme(h.app.settings.theme, false);
        }
}
