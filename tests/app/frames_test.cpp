// The Classic and Modern frames and the Modern sidebar, painted offscreen:
// the hot zones and side zones they register, the content area they give
// the screens, and clicks on what they drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "app/frames.h"
#include "app/painter.h"
#include "app/sidebar.h"
#include "tests/app/shell_kit.h"

using namespace shellkit;

namespace {

std::vector<std::string> zone_labels(const App& app)
{
    std::vector<std::string> out;
    for (const HotZone& z : app.hot_zones)
        if (!z.key_label.empty()) out.push_back(z.key_label + " " + z.caption);
    return out;
}

const HotZone* zone(const App& app, const std::string& key_label)
{
    for (const HotZone& z : app.hot_zones)
        if (z.key_label == key_label) return &z;
    return nullptr;
}

std::vector<std::string> side_keys(const App& app)
{
    std::vector<std::string> out;
    for (const SideZone& z : app.side_zones) out.push_back(z.key);
    return out;
}

KeyButton button(const std::string& label, const std::string& caption, int32_t key, bool enabled = true)
{
    return KeyButton{label, caption, key, false, false, enabled};
}

TEST(ModernFrame, ClassicScreenButtonsBecomePills)
{
    kit::OffscreenApp t(1366, 768);
    App& app = t.app();
    Probe* list = push_probe(app, "Select Company");
    list->side = {button("F2", "Create", VK_F2), button("", "No key", 'X'), button("F4", "Off", VK_F4, false),
                  button("F3", "Specify Path", VK_F3)};
    t.paint();
    // Pills of the enabled buttons with a key label, then the window buttons.
    ASSERT_EQ(app.hot_zones.size(), 5u);
    EXPECT_EQ(zone_labels(app), (std::vector<std::string>{"F2 Create", "F3 Specify Path"}));
    EXPECT_EQ(app.hot_zones[0].rect.top, 12);
    EXPECT_EQ(app.hot_zones[0].rect.bottom, 40);
    EXPECT_EQ(app.hot_zones[1].rect.left, app.hot_zones[0].rect.right + 8);
    EXPECT_EQ(app.hot_zones[2].key, kZoneMinimise);
    EXPECT_EQ(app.hot_zones[2].rect, (Rect{1366 - 138, 0, 1366 - 94, 52}));
    EXPECT_EQ(app.hot_zones[3].key, kZoneMaximise);
    EXPECT_EQ(app.hot_zones[4].key, kZoneQuit);
    EXPECT_EQ(app.hot_zones[4].rect, (Rect{1366 - 46, 0, 1366, 52}));
    EXPECT_EQ(list->painted, (Rect{0, 52, 1366, 768}));
    EXPECT_EQ(app.content_w, 1366);
    EXPECT_EQ(app.content_h, 768 - 52);
    EXPECT_EQ(app.sidebar_w, 0);

    // A click on a pill is its key, given to the top screen.
    const HotZone& pill = app.hot_zones[1];
    app.click(pill.rect.left + 2, pill.rect.top + 2);
    ASSERT_EQ(list->keys.size(), 1u);
    EXPECT_EQ(list->keys[0].vk, VK_F3);

    // A pop-up over it: both painted, pills from the pop-up.
    Probe* pop = push_probe(app, "Question");
    pop->popup = true;
    pop->side = {button("Y", "Yes", 'Y')};
    int base_paints = list->paints;
    t.paint();
    EXPECT_EQ(list->paints, base_paints + 1);
    EXPECT_EQ(pop->paints, 1);
    EXPECT_EQ(zone_labels(app), (std::vector<std::string>{"Y Yes"}));
}

TEST(ModernFrame, NarrowWindowAndCalculator)
{
    kit::OffscreenApp t(900, 600);
    App& app = t.app();
    Probe* p = push_probe(app, "Select Company");
    for (int i = 0; i < 8; ++i) p->side.push_back(button("F" + std::to_string(i + 2), "Button", VK_F2 + i));
    t.paint();
    for (const HotZone& z : app.hot_zones)
        if (z.key > 0) {
            EXPECT_LT(z.rect.right, 900 - 519);
        }
    app.calc.open = true;
    t.paint();
    EXPECT_EQ(app.content_h, 600 - 168 - 52);
    EXPECT_EQ(p->painted.bottom, 600 - 168);
    app.calc.open = false;
}

TEST(ClassicFrame, GlobalButtonsFollowTheCompanyAndTheScreen)
{
    CompanyApp c;
    App& app = c.app();
    app.settings.classic = true;
    app.show_company_list();
    c.offscreen().paint();
    EXPECT_EQ(zone_labels(app), (std::vector<std::string>{"Alt+K Company", "Alt+Y Data", "Ctrl+N Calculator", "F1 Help"}));

    c.open();
    ASSERT_EQ(app.top()->title(), "Home");
    c.offscreen().paint();
    ASSERT_NE(zone(app, "Alt+F1"), nullptr);
    EXPECT_EQ(zone(app, "Alt+F1")->caption, "Exit Company");

    Probe* report = push_probe(app, "Balance Sheet");
    c.offscreen().paint();
    EXPECT_EQ(zone(app, "Alt+F1")->caption, "Detailed");
    report->side = {button("Alt+F1", "Condensed", VK_F1)};
    report->side[0].alt = true;
    c.offscreen().paint();
    int alt_f1 = 0;
    for (const HotZone& z : app.hot_zones) alt_f1 += z.key_label == "Alt+F1";
    EXPECT_EQ(alt_f1, 1);
    EXPECT_EQ(zone(app, "Alt+F1")->caption, "Condensed");

    // A click on a panel button presses its key on the top screen.
    report->take_keys = true;
    const HotZone* f1 = zone(app, "Alt+F1");
    app.click(f1->rect.left + 3, f1->rect.top + 3);
    ASSERT_FALSE(report->keys.empty());
    EXPECT_EQ(report->keys.back(), vk(VK_F1, false, true));
}

TEST(ClassicFrame, SideButtonRowsSeparatorsAndDisabledButtons)
{
    kit::OffscreenApp t(1366, 768);
    App& app = t.app();
    app.settings.classic = true;
    Probe* p = push_probe(app, "Ledger");
    p->side = {button("F2", "Date", VK_F2), button("", "", 0), button("F4", "Off", VK_F4, false),
               button("F5", "Five", VK_F5), button("", "", 0), button("", "", 0)};
    t.paint();
    EXPECT_EQ(zone(app, "F4"), nullptr); // disabled: drawn, never a zone
    const HotZone* f2 = zone(app, "F2");
    const HotZone* f5 = zone(app, "F5");
    ASSERT_TRUE(f2 && f5);
    const int h = f2->rect.height() + 4;
    EXPECT_EQ(f2->rect.top, 62);
    EXPECT_EQ(h, 32); // plenty of room: the largest row
    EXPECT_EQ(f5->rect.top, 62 + h + 10 + h);
    EXPECT_EQ(f2->rect.left, 1366 - 212 + 10);

    // Many buttons: rows shrink to 14 units and no further; the global
    // buttons never rise above the last side button.
    p->side.clear();
    for (int i = 0; i < 40; ++i) p->side.push_back(button("F" + std::to_string(i), "Row", 1000 + i));
    t.paint();
    const HotZone* first = zone(app, "F0");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->rect.height(), 14 - 4);
    const HotZone* last = zone(app, "F39");
    const HotZone* company = zone(app, "Alt+K");
    ASSERT_TRUE(last && company);
    EXPECT_GE(company->rect.top, last->rect.bottom + 4 + 10);
}

TEST(ClassicFrame, CardForOrdinaryScreensAndTheKeyBar)
{
    kit::OffscreenApp t(1366, 768);
    App& app = t.app();
    app.settings.classic = true;
    const int W = 1366, H = 768, panel = W - 212, B = H - 36;
    Probe* report = push_probe(app, "Balance Sheet");
    report->bar = {button("Esc", "Back", VK_ESCAPE), button("Alt+P", "Print", 'P')};
    t.paint();
    EXPECT_EQ(app.screen_x, 16);
    EXPECT_EQ(report->painted, (Rect{0, 68, panel - 32, B - 16}));
    EXPECT_EQ(app.content_w, panel - 32);
    EXPECT_EQ(app.content_h, B - 84);
    EXPECT_EQ(app.screen_w, W - 18);
    const HotZone* esc = zone(app, "Esc");
    ASSERT_NE(esc, nullptr);
    EXPECT_EQ(esc->rect.left, 12);
    EXPECT_EQ(esc->rect.top, H - 31);
    EXPECT_EQ(esc->rect.bottom, H - 5);
    EXPECT_EQ(zone(app, "Alt+P")->rect.left, esc->rect.right + 8);

    // A pop-up over the card is given the whole area left of the panel.
    Probe* pop = push_probe(app, "Delete?");
    pop->popup = true;
    t.paint();
    EXPECT_EQ(pop->painted, (Rect{-16, 52, panel - 16, B}));
    // A click goes to the top screen with the card's offset taken off.
    app.click(400, 300);

    // Forms and menus fill the content area without the card.
    app.pop_all();
    Probe* form = push_probe(app, "Ledger Creation");
    form->frameless = true;
    t.paint();
    EXPECT_EQ(app.screen_x, 0);
    EXPECT_EQ(form->painted, (Rect{0, 52, panel, B}));
    EXPECT_EQ(app.screen_w, W - 2);
    app.calc.open = true;
    t.paint();
    EXPECT_EQ(form->painted.bottom, H - 204);
    app.calc.open = false;
}

TEST(Sidebar, RowsFollowTheSection)
{
    CompanyApp c(1366, 900);
    App& app = c.app();
    c.open();
    app.section = "payin";
    c.offscreen().paint();
    EXPECT_EQ(app.sidebar_w, 232);
    EXPECT_EQ(side_keys(app), (std::vector<std::string>{"switch", "home", "parties", "items", "sale", "sale", "payin",
                                                        "salert", "purchase", "expenses", "assets", "service",
                                                        "cashbank", "reports", "backup", "settings", "classic"}));
    app.section = "home";
    app.books.meta_set("qsec.service", "No");
    app.books.meta_set("qsec.assets", "no");
    c.offscreen().paint();
    EXPECT_EQ(side_keys(app), (std::vector<std::string>{"switch", "home", "parties", "items", "sale", "purchase",
                                                        "expenses", "assets", "cashbank", "reports", "backup",
                                                        "settings", "classic"}));
    EXPECT_EQ(app.side_zones[1].rect, (Rect{0, 122, 232, 160}));
    // The Modern frame starts right of the sidebar.
    EXPECT_EQ(app.content_w, 1366 - 232);
}

// In a short window the rows and the groups' gaps pack closer, and the
// global buttons too, so that every button stays above the key bar.
TEST(ClassicFrame, ShortWindowKeepsEveryButtonAboveTheKeyBar)
{
    const int W = 900, H = 600;
    kit::OffscreenApp t(W, H);
    App& app = t.app();
    app.settings.classic = true;
    Probe* p = push_probe(app, "Sales");
    for (int i = 0; i < 22; ++i) {
        if (i % 6 == 5) p->side.push_back(button("", "", 0));
        p->side.push_back(button("K" + std::to_string(i), "Row", 1000 + i));
    }
    t.paint();
    for (int i = 0; i < 22; ++i) ASSERT_NE(zone(app, "K" + std::to_string(i)), nullptr) << i;
    const HotZone* help = zone(app, "F1");
    ASSERT_NE(help, nullptr);
    EXPECT_LE(help->rect.bottom, H - 36);
    EXPECT_GE(zone(app, "Alt+Y")->rect.top, zone(app, "K21")->rect.bottom + 4);
}

// At 900 x 600 every section row is shown, Settings last, with a group open too.
TEST(Sidebar, EveryRowAtTheSmallestWindow)
{
    CompanyApp c(900, 600);
    App& app = c.app();
    c.open();
    for (const char* section : {"home", "payin", "purrt"}) {
        SCOPED_TRACE(section);
        app.section = section;
        c.offscreen().paint();
        // The rows, then the footer's Classic mode line.
        ASSERT_GE(app.side_zones.size(), 2u);
        EXPECT_EQ(app.side_zones.back().key, "classic");
        const SideZone& last = app.side_zones[app.side_zones.size() - 2];
        EXPECT_EQ(last.key, "settings");
        EXPECT_LT(last.rect.bottom, 600 - 59);
        for (const SideZone& z : app.side_zones) EXPECT_GE(z.rect.height(), 20) << z.key;
    }
}

TEST(Sidebar, ShortWindowCutsTheRowsAndClicksRunCommands)
{
    CompanyApp c(1000, 400);
    App& app = c.app();
    c.open();
    c.offscreen().paint();
    for (const SideZone& z : app.side_zones) {
        if (z.key == "classic") continue;
        EXPECT_LT(z.rect.bottom, 400 - 59) << z.key;
    }
    EXPECT_LT(app.side_zones.size(), 11u);

    Screen* home = app.top();
    app.click(100, 30); // the mark: nothing
    EXPECT_EQ(app.top(), home);
    app.click(100, 80); // the company box: the company switch
    EXPECT_EQ(app.top()->title(), "Switch Company");
    app.pop();
    sidebar_command(app, "backup");
    EXPECT_EQ(app.top()->title(), "Data");
    app.pop();
    app.click(100, 122 + 38 + 5); // Parties
    EXPECT_EQ(app.section, "parties");
    sidebar_command(app, "advanced");
    EXPECT_EQ(app.section, "advanced");
    EXPECT_EQ(app.top()->title(), "Home");
    EXPECT_EQ(app.screens.size(), 2u);
    // The footer's "Ctrl+Alt+T: Classic mode" line switches the mode when clicked.
    c.offscreen().paint();
    const SideZone& link = app.side_zones.back();
    ASSERT_EQ(link.key, "classic");
    app.click((link.rect.left + link.rect.right) / 2, (link.rect.top + link.rect.bottom) / 2);
    EXPECT_TRUE(app.settings.classic);
}

TEST(ClassicFrame, TheBandedArrangement)
{
    CompanyApp c;
    App& app = c.app();
    app.settings.classic = true;
    app.settings.sounds = false;
    c.open();
    Probe* report = push_probe(app, "Balance Sheet");
    report->take_keys = true;
    report->side = {button("F2", "Period", VK_F2), button("", "", 0), button("F5", "Off", VK_F5, false)};
    report->bar = {button("Esc", "Back", VK_ESCAPE)};
    const int W = 1366, H = 768;
    plat::Canvas canvas(W, H);
    classic_frame_paint_banded(app, canvas, W, H);

    // The window buttons on the header band, the Esc zone at the right of the title band.
    ASSERT_GE(app.hot_zones.size(), 4u);
    EXPECT_EQ(app.hot_zones[0].key, kZoneMinimise);
    EXPECT_EQ(app.hot_zones[1].key, kZoneMaximise);
    EXPECT_EQ(app.hot_zones[2].key, kZoneQuit);
    EXPECT_EQ(app.hot_zones[2].rect, (Rect{W - 36, 0, W, 32}));
    EXPECT_EQ(app.hot_zones[3].key, VK_ESCAPE);
    EXPECT_EQ(app.hot_zones[3].rect, (Rect{W - 56, 32, W, 56}));
    // The panel: the screen's enabled buttons, then the global ones; the key bar last.
    EXPECT_EQ(zone_labels(app), (std::vector<std::string>{"Esc ", "F2 Period", "Alt+F1 Detailed", "Alt+K Company",
                                                          "Alt+Y Data", "Ctrl+N Calculator", "F1 Help", "Esc Back"}));
    EXPECT_EQ(zone(app, "F2")->rect.left, W - 196 + 6);
    // The screens fill the area under the bands, left of the panel and above the key bar.
    EXPECT_EQ(report->painted, (Rect{0, 56, W - 196, H - 36}));
    EXPECT_EQ(app.content_w, W - 196);
    EXPECT_EQ(app.content_h, H - 36 - 56);
    // Clicking the Esc zone presses Esc on the top screen.
    app.click(W - 20, 40);
    ASSERT_FALSE(report->keys.empty());
    EXPECT_EQ(report->keys.back(), vk(VK_ESCAPE));

    // The status line: a filled, outlined rectangle over the bottom of the content.
    app.status("Refreshed", false);
    classic_frame_paint_banded(app, canvas, W, H);
    EXPECT_EQ(canvas.pixel(8, H - 36 - 32), Palette::border);
    EXPECT_EQ(canvas.pixel(12, H - 36 - 29), Palette::soft);
    app.status("Cannot write", true);
    classic_frame_paint_banded(app, canvas, W, H);
    EXPECT_EQ(canvas.pixel(8, H - 36 - 32), Palette::error);
    EXPECT_EQ(canvas.pixel(12, H - 36 - 29), Palette::error_bg);

    // The Classic theme has logos of its own; the others use the frame's.
    const std::pair<const char*, bool> sets[] = {
        {"Classic", false}, {"Classic", true}, {"Tamso", false}, {"Tamso", true}};
    const char* logos[] = {"LOGOT", "LOGOTD", "LOGOC", "LOGOD"};
    for (size_t i = 0; i < 4; ++i) {
        app.settings.theme = sets[i].first;
        app.settings.dark = sets[i].second;
        EXPECT_STREQ(banded_logo(app), logos[i]);
        ASSERT_NE(picture(logos[i]), nullptr) << logos[i];
    }
    // and it is what the header shows.
    auto logo_pixels = [&] {
        plat::Canvas shot(W, H);
        classic_frame_paint_banded(app, shot, W, H);
        std::vector<Colour> px;
        for (int y = 5; y < 27; ++y)
            for (int x = 8; x < 36; ++x) px.push_back(shot.pixel(x, y));
        return px;
    };
    app.settings.theme = "Classic";
    app.settings.dark = false;
    const auto classic_logo = logo_pixels();
    app.settings.theme = "Tamso";
    EXPECT_NE(logo_pixels(), classic_logo);
}

// Both frames in every colour set, a report-like screen on the Classic card
// with its buttons. With TAMSO_SHOT_DIR set, each paint is kept as a PNG there.
TEST(Frames, EveryThemePaintsBothFrames)
{
    CompanyApp c;
    App& app = c.app();
    c.open();
    app.set_local_user("Ram", "admin");
    Probe* report = push_probe(app, "Balance Sheet");
    report->side = {button("F2", "Period", VK_F2), button("", "", 0), button("Alt+F1", "Detailed", VK_F1),
                    button("F5", "Off", VK_F5, false)};
    report->bar = {button("Esc", "Back", VK_ESCAPE), button("Alt+P", "Print", 'P'), button("Alt+E", "Export", 'E')};
    const char* dir = std::getenv("TAMSO_SHOT_DIR");
    for (const char* theme : {"Tamso", "Classic"})
        for (bool dark : {false, true})
            for (bool classic : {false, true}) {
                apply_theme(theme, dark);
                app.settings.classic = classic;
                app.status("Welcome, Ram (Administrator)", false);
                plat::Canvas& canvas = c.offscreen().paint();
                EXPECT_EQ(c.offscreen().crash_log(), "");
                if (dir)
                    canvas.save_png(std::string(dir) + "/" + theme + (dark ? "-dark" : "-light") +
                                    (classic ? "-classic" : "-modern") + ".png");
            }
    apply_theme("Tamso", false);
}

}
