// The screen stack, questions, status line and input routing of App, driven
// in-process through dispatch_key and the mouse entry points with an
// offscreen window.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/confirm_box.h"
#include "app/crash_log.h"
#include "app/keyscript.h"
#include "app/painter.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/kit/app_kit.h"

namespace {

// A screen that records what reaches it.
class Probe : public Screen {
public:
    explicit Probe(std::string title, bool* destroyed = nullptr) : m_title(std::move(title)), m_destroyed(destroyed) {}
    ~Probe() override
    {
        if (m_destroyed) *m_destroyed = true;
    }
    std::string title() const override { return m_title; }
    void paint(Painter& p, const Rect& a) override
    {
        if (throw_in_paint) throw std::runtime_error("bad box");
        painted = a;
        p.fill(a.left, a.top, 10, 10, rgb(1, 2, 3));
    }
    bool key(const Key& k) override
    {
        keys.push_back(k);
        if (throw_on_key) throw std::runtime_error("Name cannot be blank");
        if (pop_self_on_key) {
            app->pop();
            keys.push_back(k); // still alive after popping itself
        }
        return take_keys;
    }
    void reload() override { ++reloads; }
    bool is_popup() const override { return popup; }
    bool click(int x, int y) override
    {
        clicks.push_back({x, y});
        if (throw_on_click) throw std::runtime_error("Click failed");
        return true;
    }
    bool is_home() const override { return home; }
    bool is_modern() const override { return modern; }
    bool editing() const override { return edit; }
    bool masked_input() const override { return masked; }
    bool wheel(int delta) override
    {
        wheels.push_back(delta);
        return takes_wheel;
    }

    std::vector<Key> keys;
    std::vector<std::pair<int, int>> clicks;
    std::vector<int> wheels;
    int reloads = 0;
    Rect painted;
    bool take_keys = true, pop_self_on_key = false, throw_on_key = false, throw_on_click = false;
    bool throw_in_paint = false, popup = false, home = false, modern = false, edit = false, masked = false;
    bool takes_wheel = false;

private:
    std::string m_title;
    bool* m_destroyed;
};

Probe* push_probe(App& app, std::string title, bool* destroyed = nullptr)
{
    auto s = std::make_unique<Probe>(std::move(title), destroyed);
    Probe* raw = s.get();
    app.push(std::move(s));
    return raw;
}

Key vk(int32_t v, bool ctrl = false, bool alt = false)
{
    Key k;
    k.vk = v;
    k.ctrl = ctrl;
    k.alt = alt;
    return k;
}
Key ch(char16_t c)
{
    Key k;
    k.ch = c;
    return k;
}

TEST(ScreenStack, ScreenThatPopsItselfLivesUntilTheNextKey)
{
    kit::OffscreenApp t;
    App& app = t.app();
    Probe* below = push_probe(app, "Gateway");
    bool destroyed = false;
    Probe* top = push_probe(app, "Ledger", &destroyed);
    EXPECT_EQ(top->app, &app);
    top->pop_self_on_key = true;

    app.dispatch_key(ch('x'));
    EXPECT_EQ(top->keys.size(), 2u); // used its own fields after pop
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(app.retired.size(), 1u);
    EXPECT_EQ(app.top(), below);
    EXPECT_EQ(below->reloads, 1);

    app.dispatch_key(ch('y'));
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(app.retired.empty());
    EXPECT_EQ(below->keys.size(), 1u);
}

TEST(ScreenStack, RetiredScreensGoBeforeAClick)
{
    kit::OffscreenApp t;
    App& app = t.app();
    push_probe(app, "Gateway");
    bool destroyed = false;
    push_probe(app, "Form", &destroyed);
    app.pop();
    EXPECT_FALSE(destroyed);
    app.click(500, 400);
    EXPECT_TRUE(destroyed);
}

TEST(ScreenStack, PopGoHomeAndQueries)
{
    kit::OffscreenApp t;
    App& app = t.app();
    app.pop(); // empty: nothing but a repaint
    EXPECT_TRUE(app.retired.empty());

    Probe* only = push_probe(app, "Home");
    app.pop(); // leaves the stack empty: no reload
    EXPECT_EQ(only->reloads, 0);
    EXPECT_TRUE(app.screens.empty());

    Probe* home = push_probe(app, "Home");
    home->home = true;
    app.go_home(); // one screen: reloaded, nothing retired
    EXPECT_EQ(home->reloads, 1);
    EXPECT_EQ(app.screens.size(), 1u);

    push_probe(app, "Day Book");
    Probe* pop1 = push_probe(app, "Voucher");
    pop1->edit = true;
    EXPECT_TRUE(app.any_editing());
    Probe* popup = push_probe(app, "Accept?");
    popup->popup = true;
    EXPECT_FALSE(app.home_below()); // the topmost full screen is "Voucher"
    app.go_home();
    EXPECT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(app.top(), home);
    EXPECT_EQ(home->reloads, 2);
    EXPECT_FALSE(app.any_editing());

    Probe* over = push_probe(app, "Menu");
    over->popup = true;
    EXPECT_TRUE(app.home_below()); // a pop-up over "Home"
    home->popup = true;
    EXPECT_FALSE(app.home_below()); // every screen a pop-up

    app.pop_all();
    EXPECT_TRUE(app.screens.empty());
    EXPECT_EQ(home->reloads, 2); // pop_all reloads nothing
}

struct AnswerCase {
    const char* id;
    Key key;
    Answer confirm;       // App::confirm: Esc answers no
    Answer confirm_leave; // App::confirm_leave: Esc answers yes
};

TEST(Confirm, KeysOfBothQuestions)
{
    Key shift_enter = vk(VK_RETURN);
    shift_enter.shift = true;
    const AnswerCase cases[] = {
        {"3.1 Y", ch('Y'), Answer::Yes, Answer::Yes},
        {"3.2 y", ch('y'), Answer::Yes, Answer::Yes},
        {"3.3 Enter", vk(VK_RETURN), Answer::Yes, Answer::Yes},
        {"3.4 Shift+Enter", shift_enter, Answer::Yes, Answer::Yes},
        {"3.5 Ctrl+Enter", vk(VK_RETURN, true), Answer::None, Answer::None},
        {"3.6 Alt+Enter", vk(VK_RETURN, false, true), Answer::None, Answer::None},
        {"3.7 Ctrl+A", vk('A', true), Answer::Yes, Answer::No}, // keeps unsaved work
        {"3.8 N", ch('N'), Answer::No, Answer::No},
        {"3.9 n", ch('n'), Answer::No, Answer::No},
        {"3.10 Backspace", vk(VK_BACK), Answer::No, Answer::No},
        {"3.11 Esc", vk(VK_ESCAPE), Answer::No, Answer::Yes},
        {"3.12 other letter", ch('q'), Answer::None, Answer::None},
        {"3.13 F2", vk(VK_F2), Answer::None, Answer::None},
        {"3.14 Alt+A", vk('A', false, true), Answer::None, Answer::None},
        {"3.15 Ctrl+Esc", vk(VK_ESCAPE, true), Answer::None, Answer::None},
        {"3.16 Alt+Backspace", vk(VK_BACK, false, true), Answer::None, Answer::None},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(confirm_answer(c.key, false), c.confirm);
        EXPECT_EQ(confirm_answer(c.key, true), c.confirm_leave);

        // Through App: the box takes the key, leaves the stack, the screen below
        // reloads, and then the chosen action runs.
        for (bool leave : {false, true}) {
            kit::OffscreenApp t;
            App& app = t.app();
            app.settings.sounds = false;
            Probe* below = push_probe(app, "Voucher");
            std::string ran;
            int reloads_when_ran = -1;
            auto answered = [&](const char* what) {
                return [&ran, &reloads_when_ran, below, what] {
                    ran = what;
                    reloads_when_ran = below->reloads;
                };
            };
            if (leave) {
                app.confirm_leave("Leave this entry?", answered("yes"));
            } else {
                app.confirm("Delete this entry?", answered("yes"), answered("no"));
            }
            ASSERT_EQ(app.screens.size(), 2u);
            app.dispatch_key(c.key);
            Answer want = leave ? c.confirm_leave : c.confirm;
            EXPECT_TRUE(below->keys.empty()); // the box takes every key
            if (want == Answer::None) {
                EXPECT_EQ(app.screens.size(), 2u);
                EXPECT_EQ(ran, "");
            } else {
                EXPECT_EQ(app.screens.size(), 1u);
                EXPECT_EQ(ran, want == Answer::Yes ? "yes" : (leave ? "" : "no"));
                if (!ran.empty()) {
                    EXPECT_EQ(reloads_when_ran, 1);
                }
                EXPECT_EQ(below->reloads, 1);
            }
        }
    }
}

TEST(Status, ExpiryTimes)
{
    uint64_t now = 1000000;
    plat::set_tick_source([&] { return now; });
    kit::OffscreenApp t;
    App& app = t.app();
    app.settings.sounds = false;
    app.status("Saved", false);
    EXPECT_EQ(app.status_line.until, now + 3500);
    EXPECT_FALSE(app.status_line.error);
    EXPECT_TRUE(app.window->timer_active(kTimerStatus));
    EXPECT_TRUE(app.status_visible());
    now += 2000;
    app.status("Cannot save", true); // replaces the first and lives its own time
    EXPECT_EQ(app.status_line.text, "Cannot save");
    EXPECT_EQ(app.status_line.until, now + 6000);
    EXPECT_TRUE(app.status_line.error);
    now += 5999;
    EXPECT_TRUE(app.status_visible());
    now += 1;
    EXPECT_FALSE(app.status_visible());
    app.timer(kTimerStatus);
    EXPECT_FALSE(app.window->timer_active(kTimerStatus));
    plat::set_tick_source(nullptr);
}

TEST(Keys, ErrorsAreLoggedShownAndSurvived)
{
    kit::OffscreenApp t;
    App& app = t.app();
    app.settings.sounds = false;
    Probe* s = push_probe(app, "Ledger Creation");
    s->throw_on_key = true;
    app.dispatch_key(ch('a'));
    EXPECT_EQ(app.status_line.text, "Error: Name cannot be blank");
    EXPECT_TRUE(app.status_line.error);
    std::string log = t.crash_log();
    EXPECT_NE(log.find("] ERROR Name cannot be blank code=0x00000000 addr=0x0 offset=0x"), std::string::npos) << log;
    EXPECT_NE(log.find("\n  last action: key vk=0 ch=97 ctrl=0 alt=0 on Ledger Creation\n"), std::string::npos)
        << log;
    s->throw_on_key = false;
    app.dispatch_key(ch('b')); // the program goes on
    EXPECT_EQ(s->keys.size(), 2u);
}

TEST(Keys, MaskedFieldsNeverReachTheLog)
{
    kit::OffscreenApp t;
    App& app = t.app();
    Probe* s = push_probe(app, "Login - Acme Traders");
    s->masked = true;
    app.dispatch_key(ch('s'));
    EXPECT_EQ(last_action(), "key vk=0 ch=42 ctrl=0 alt=0 on Login - Acme Traders");
    s->throw_on_key = true;
    app.dispatch_key(ch('e'));
    EXPECT_EQ(t.crash_log().find("ch=101"), std::string::npos);
    s->masked = false;
    s->throw_on_key = false;
    app.dispatch_key(vk('S', true));
    EXPECT_EQ(last_action(), "key vk=83 ch=0 ctrl=1 alt=0 on Login - Acme Traders");
}

TEST(Keys, RoutingRules)
{
    kit::OffscreenApp t;
    App& app = t.app();
    app.dispatch_key(ch('a')); // empty stack: dropped, no last action
    EXPECT_EQ(last_action(), "");

    Probe* s = push_probe(app, "Gateway");
    app.dispatch_key(vk('N', true)); // Ctrl+N opens the calculator; the screen never sees it
    EXPECT_TRUE(app.calc.open);
    app.dispatch_key(vk('N', true)); // and closes it again: the open panel takes every key
    EXPECT_FALSE(app.calc.open);
    EXPECT_TRUE(s->keys.empty());

    s->takes_wheel = false;
    app.wheel(120);
    app.wheel(0);
    ASSERT_EQ(s->keys.size(), 6u);
    EXPECT_EQ(s->keys[0].vk, VK_UP);
    EXPECT_EQ(s->keys[2].vk, VK_UP);
    EXPECT_EQ(s->keys[3].vk, VK_DOWN); // a zero delta counts as down
    s->takes_wheel = true;
    app.wheel(-120);
    EXPECT_EQ(s->keys.size(), 6u);
    EXPECT_EQ(s->wheels.back(), -120);
}

TEST(Clicks, SidebarHotZonesAndScreens)
{
    kit::OffscreenApp t;
    App& app = t.app();
    app.settings.sounds = false;
    Probe* s = push_probe(app, "Report");
    app.sidebar_w = 232;
    app.screen_x = 16;
    app.side_zones.push_back(SideZone{Rect{0, 100, 232, 140}, "parties"});
    app.hot_zones.push_back(HotZone{Rect{0, 0, 50, 52}, "Alt+K", "Company", 'K', false, true, true});

    app.click(231, 500); // still the sidebar (no zone there): nothing reaches the screen
    EXPECT_TRUE(s->clicks.empty());
    app.click(232, 10); // the first unit right of the sidebar: the hot zone at x' = 0
    ASSERT_EQ(s->keys.size(), 1u);
    EXPECT_EQ(s->keys[0], vk('K', false, true));
    app.click(232 + 300, 200); // the screen, less the sidebar and the card offset
    ASSERT_EQ(s->clicks.size(), 1u);
    EXPECT_EQ(s->clicks[0], std::make_pair(300 - 16, 200));

    s->throw_on_click = true;
    app.click(232 + 300, 200);
    EXPECT_EQ(app.status_line.text, "Click failed"); // a click's error: the status line only
    EXPECT_TRUE(t.crash_log().empty());
    s->throw_on_click = false;

    // A double click is a click unless the top screen is a Modern one.
    app.double_click(232 + 100, 80);
    EXPECT_EQ(s->clicks.size(), 3u);
    s->modern = true;
    app.double_click(232 + 100, 80); // Screen::double_click defaults to click
    EXPECT_EQ(s->clicks.size(), 4u);
    EXPECT_EQ(s->clicks.back(), std::make_pair(100 - 16, 80));
    app.double_click(232 + 10, 80); // left of the screen area: a plain click
    EXPECT_EQ(s->clicks.back(), std::make_pair(10 - 16, 80));

    // The second press of a double click is dropped where its first press
    // opened a screen or went to a painted key: it would act again on what
    // lies under it now.
    app.click(232 + 10, 10); // the hot zone
    ASSERT_EQ(s->keys.size(), 2u);
    app.double_click(232 + 10, 10);
    EXPECT_EQ(s->keys.size(), 2u);
    const size_t seen = s->clicks.size();
    app.click(232 + 100, 80);
    Probe* opened = push_probe(app, "Opened by the press");
    app.double_click(232 + 100, 80);
    EXPECT_EQ(s->clicks.size(), seen + 1);
    EXPECT_TRUE(opened->clicks.empty());
}

TEST(Clicks, WindowButtonsFromThePaintedFrame)
{
    kit::OffscreenApp t(1200, 700);
    App& app = t.app();
    app.settings.sounds = false;
    push_probe(app, "Select Company");
    t.paint();
    ASSERT_EQ(app.hot_zones.size(), 3u);
    EXPECT_EQ(app.hot_zones[2].key, kZoneQuit);
    EXPECT_EQ(app.hot_zones[2].rect, (Rect{1200 - 46, 0, 1200, 52}));
    app.click(1190, 20); // the close button asks first
    ASSERT_EQ(app.screens.size(), 2u);
    EXPECT_EQ(app.top()->title(), "Quit Tamso ERP?");
    app.dispatch_key(vk(VK_ESCAPE));
    EXPECT_EQ(app.screens.size(), 1u);
    EXPECT_FALSE(app.maximized == false);
    app.click(1200 - 70, 20); // maximise / restore
    EXPECT_FALSE(app.maximized);
}

// Feeds one event to the loop as the window would; false when the loop ends.
bool feed(App& app, plat::Event::Kind kind)
{
    KeyReplay replay;
    plat::Event e;
    e.kind = kind;
    return handle_event(app, replay, e);
}

// What the loop does with the events that are ready; false once it ended.
bool run_ready(App& app, KeyReplay& replay)
{
    for (;;) {
        plat::Event e = app.window->poll_event();
        if (e.kind == plat::Event::Kind::None) return true;
        if (!handle_event(app, replay, e)) return false;
    }
}

TEST(Window, ClosingAsksWhileAnEntryIsOpen)
{
    using Kind = plat::Event::Kind;
    kit::OffscreenApp t(1200, 700);
    App& app = t.app();
    app.settings.sounds = false;
    KeyReplay replay;
    ASSERT_TRUE(run_ready(app, replay));
    Probe* form = push_probe(app, "Company Creation");
    form->edit = true;

    // The close button, the window manager's close and Alt+F4 all ask; "No" keeps the entry.
    const std::string question = "An entry is open and not saved. Leave it and close Tamso ERP?";
    EXPECT_TRUE(feed(app, Kind::CloseRequest));
    ASSERT_EQ(app.top()->title(), question);
    EXPECT_TRUE(feed(app, Kind::CloseRequest)); // asked once, not twice
    EXPECT_EQ(app.screens.size(), 2u);
    app.dispatch_key(ch(u'n'));
    EXPECT_EQ(app.top(), form);
    EXPECT_TRUE(run_ready(app, replay)); // nothing ends the loop

    plat::Event alt_f4;
    alt_f4.kind = Kind::KeyDown;
    alt_f4.vk = VK_F4;
    alt_f4.alt = true;
    EXPECT_TRUE(handle_event(app, replay, alt_f4));
    ASSERT_EQ(app.top()->title(), question);
    app.dispatch_key(ch(u'y'));
    EXPECT_FALSE(run_ready(app, replay)); // "Yes" ends the program

    // With no entry open the close needs no question.
    kit::OffscreenApp idle(1200, 700);
    push_probe(idle.app(), "Select Company");
    ASSERT_TRUE(run_ready(idle.app(), replay));
    EXPECT_TRUE(feed(idle.app(), Kind::CloseRequest));
    EXPECT_EQ(idle->screens.size(), 1u);
    EXPECT_FALSE(run_ready(idle.app(), replay));
}

TEST(Window, AKeyScriptsAltF4ClosesAsTheKeyDoes)
{
    kit::OffscreenApp t(1200, 700);
    App& app = t.app();
    app.settings.sounds = false;
    Probe* form = push_probe(app, "Company Creation");
    form->edit = true;
    KeyReplay replay;
    replay.keys = parse_key_script("%{F4}n");
    app.window->set_timer(kTimerReplay, 0);
    plat::Event tick;
    tick.kind = plat::Event::Kind::Timer;
    tick.timer = kTimerReplay;
    EXPECT_TRUE(handle_event(app, replay, tick));
    EXPECT_EQ(app.top(), form); // asked, and "n" kept the entry
    EXPECT_TRUE(form->keys.empty());
    EXPECT_TRUE(run_ready(app, replay));
}

TEST(Window, AFilledWindowFollowsTheWorkArea)
{
    kit::OffscreenApp t(1366, 768);
    App& app = t.app();
    KeyReplay replay;
    push_probe(app, "Select Company");
    app.window->set_minimum_size(kMinWindowW, kMinWindowH);
    ASSERT_EQ(kMinWindowW, 900);
    ASSERT_EQ(kMinWindowH, 600);
    app.maximized = true;
    ASSERT_TRUE(run_ready(app, replay));

    // A panel takes 40 pixels at the left: the maximised window fits the rest.
    app.window->replace_work_area({40, 0, 1326, 768});
    ASSERT_TRUE(run_ready(app, replay));
    plat::Rect b = app.window->bounds();
    EXPECT_EQ(b.x, 40);
    EXPECT_EQ(b.y, 0);
    EXPECT_EQ(b.w, 1326);
    EXPECT_EQ(b.h, 768);
    EXPECT_TRUE(app.maximized);

    // Restored (85%, centred), a window keeps its place when the area changes.
    app.toggle_maximize(false);
    b = app.window->bounds();
    EXPECT_EQ(b.w, 1326 * 85 / 100);
    EXPECT_EQ(b.x, 40 + (1326 - b.w) / 2);
    app.window->replace_work_area({0, 0, 1366, 700});
    ASSERT_TRUE(run_ready(app, replay));
    EXPECT_EQ(app.window->bounds().x, b.x);
    EXPECT_EQ(app.window->bounds().w, b.w);

    // Maximised into an area smaller than the minimum: the minimum holds.
    app.window->replace_work_area({0, 0, 800, 500});
    app.toggle_maximize(true);
    EXPECT_EQ(app.window->bounds().w, 900);
    EXPECT_EQ(app.window->bounds().h, 600);
    // The painted frame takes the new size.
    EXPECT_EQ(t.paint().width(), 900);
}

TEST(Paint, ScreensStatusAndPaintErrors)
{
    kit::OffscreenApp t(900, 600, 1.5);
    App& app = t.app();
    app.settings.sounds = false;
    Probe* base = push_probe(app, "Day Book");
    Probe* popup = push_probe(app, "Filter");
    popup->popup = true;
    plat::Canvas& c = t.paint();
    EXPECT_EQ(base->painted, (Rect{0, 52, 600, 400})); // 900 x 600 pixels at 1.5
    EXPECT_EQ(popup->painted, base->painted);
    EXPECT_EQ(app.content_w, 600);
    EXPECT_EQ(app.content_h, 348);
    EXPECT_EQ(c.pixel(1, 79), rgb(1, 2, 3)); // the screens' own drawing, scaled

    app.status("Voucher saved", false);
    t.paint();
    bool toast = false; // a row through the toast (units 344 to 382) shows its dark fill
    for (int x = 0; x < 900; ++x) toast = toast || c.pixel(x, 350 * 3 / 2) == rgb(13, 27, 52);
    EXPECT_TRUE(toast);

    popup->throw_in_paint = true;
    t.paint(); // logged, not fatal
    EXPECT_EQ(last_action(), "paint: bad box");
    EXPECT_NE(t.crash_log().find("] PAINT ERROR code=0x00000000"), std::string::npos);
    popup->throw_in_paint = false;
    app.status_line.text.clear();
    t.paint(); // the canvas is whole again: no clip left behind
    EXPECT_EQ(c.pixel(890, 590), Palette::page);
}

}

namespace {

TEST(Jobs, ExitWaitsForRunningJobs)
{
    App app;
    app.wait_for_jobs(); // none running: returns at once
    std::atomic<bool> finished{false};
    app.job_started();
    app.job_started();
    EXPECT_EQ(app.jobs_running(), 2);
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        app.job_finished();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
        app.job_finished();
    });
    app.wait_for_jobs();
    EXPECT_TRUE(finished.load());
    EXPECT_EQ(app.jobs_running(), 0);
    worker.join();
}

}
