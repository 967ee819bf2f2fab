// Helpers of the shell's in-process tests: keys, a screen that records what
// reaches it, the running of posted job completions and timers as the loop
// would, and an App over a real company in a temporary data folder.
#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "app/app.h"
#include "app/painter.h"
#include "core/party_nets.h"
#include "reports/day_figures.h"
#include "tests/kit/recording_screens.h"
#include "cloud/users.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "tests/kit/app_kit.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "util/dates.h"

namespace shellkit {

inline Key vk(int32_t v, bool ctrl = false, bool alt = false)
{
    Key k;
    k.vk = v;
    k.ctrl = ctrl;
    k.alt = alt;
    return k;
}

inline Key ch(char16_t c)
{
    Key k;
    k.ch = c;
    return k;
}

// A screen that records its keys and reloads.
class Probe : public Screen {
public:
    explicit Probe(std::string t, bool modern = false) : m_title(std::move(t)), m_modern(modern) {}
    std::string title() const override { return m_title; }
    void paint(Painter& p, const Rect& a) override
    {
        painted = a;
        ++paints;
        p.fill(a.left, a.top, 4, 4, rgb(1, 2, 3));
    }
    bool key(const Key& k) override
    {
        keys.push_back(k);
        return take_keys;
    }
    void reload() override { ++reloads; }
    bool is_popup() const override { return popup; }
    bool is_modern() const override { return m_modern; }
    bool modern_frame() const override { return frameless; }
    bool editing() const override { return edit; }
    std::vector<KeyButton> side_buttons() const override { return side; }
    std::vector<KeyButton> key_bar() const override { return bar; }
    std::vector<ConfigOpt> options() const override { return opts; }

    std::vector<Key> keys;
    std::vector<KeyButton> side, bar;
    std::vector<ConfigOpt> opts;
    Rect painted;
    int paints = 0, reloads = 0;
    bool take_keys = false, popup = false, frameless = false, edit = false;

private:
    std::string m_title;
    bool m_modern;
};

inline Probe* push_probe(App& app, const std::string& title, bool modern = false)
{
    auto p = std::make_unique<Probe>(title, modern);
    Probe* raw = p.get();
    app.push(std::move(p));
    return raw;
}

// No wait screen shows and no worker runs.
inline bool done_waiting(const App& app) { return !app.waiting() && app.jobs_running() == 0; }

// Runs what reaches the window (posted completions, timers) as the loop does,
// until `until` holds or `limit` passes. False on time-out.
inline bool pump(App& app, const std::function<bool()>& until,
                 std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (!until()) {
        if (std::chrono::steady_clock::now() > end) return false;
        plat::Event e = app.window->poll_event();
        if (e.kind == plat::Event::Kind::Wake && e.data) {
            app.run_posted_task(std::unique_ptr<PostedTask>(static_cast<PostedTask*>(e.data)));
        } else if (e.kind == plat::Event::Kind::Timer) {
            app.timer(e.timer);
        } else if (e.kind == plat::Event::Kind::None) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

// The labels of a menu the shell pushed (a recorded menu); empty
// when the top screen is no such menu.
inline std::vector<std::string> menu_labels(App& app)
{
    std::vector<std::string> out;
    if (auto* m = dynamic_cast<kit::RecordedMenu*>(app.top()))
        for (const MenuEntry& e : m->entries()) out.push_back(e.label);
    return out;
}

// Runs the action of the menu row with this label on the top menu.
inline bool choose(App& app, const std::string& label)
{
    auto* m = dynamic_cast<kit::RecordedMenu*>(app.top());
    if (!m) return false;
    for (const MenuEntry& e : m->entries())
        if (e.label == label && e.action) {
            auto action = e.action;
            action();
            return true;
        }
    return false;
}

// `count` open bills of one supplier, "Bulk Mill": a journal each against "Rent" over 300
// days from 1 April 2026, written straight into the file, with the kept figures worked out.
inline void add_bulk_bills(kit::Company& co, int count)
{
    Books& b = co.books();
    kit::bulk_mill_journals(co, count);
    ASSERT_TRUE(refresh_party_nets(b.db));
    keep_day_figures(b);
}

// An App (offscreen window, recording screens) with a company ready to open.
class CompanyApp {
public:
    explicit CompanyApp(int w = 1366, int h = 768) : m_app(w, h)
    {
        m_path = m_company.db_path();
    }
    ~CompanyApp()
    {
        app().wait_for_jobs();
        plat::set_time_source(nullptr);
    }

    App& app() { return m_app.app(); }
    kit::OffscreenApp& offscreen() { return m_app; }
    kit::Company& company() { return m_company; }
    const std::string& path() const { return m_path; }

    // Adds a local user: through the App's books once the company is open there.
    void add_user(const std::string& name, const std::string& role, const std::string& pw)
    {
        Db& db = app().books.db.is_open() ? app().books.db : m_company.books().db;
        users::save_user(db, "", users::User{name, role, true, ""}, pw);
    }
    // Opens the company in the App with the PC date fixed (noon UTC of that
    // day keeps the local date in every time zone within 12 hours).
    void open(int today = kit::Company::kToday)
    {
        m_company.close();
        const int64_t noon = int64_t(days_from_date(today)) * 86400 + 12 * 3600;
        plat::set_time_source([noon] { return noon; });
        app().books.local_date = [today] { return today; };
        app().open_company(m_path);
    }

private:
    kit::Company m_company;
    kit::OffscreenApp m_app;
    std::string m_path;
};

}
