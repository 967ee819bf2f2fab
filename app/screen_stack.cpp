// The screen stack, the yes/no questions and the status line. Screens taken
// off the stack move to `retired` and are destroyed only when the next key,
// click, double click or mode switch begins, so a handler may pop its own
// screen and keep using its fields until it returns.
#include <algorithm>

#include "app/app.h"
#include "core/db.h"
#include "app/confirm_box.h"
#include "app/shell_screens.h"
#include "app/sound.h"
#include "platform/clock.h"

bool App::on_stack(const Screen* s) const
{
    return std::any_of(screens.begin(), screens.end(), [s](const auto& p) { return p.get() == s; });
}

void App::push(std::unique_ptr<Screen> s)
{
    s->app = this;
    // What opens while a wait shows (the screen whose first read began it) goes under the
    // wait, which stays on top until its work ends.
    if (!dynamic_cast<WaitScreenBase*>(s.get())) {
        auto wait = std::find_if(screens.begin(), screens.end(),
                                 [](const auto& x) { return dynamic_cast<WaitScreenBase*>(x.get()) != nullptr; });
        if (wait != screens.end()) {
            screens.insert(wait, std::move(s));
            repaint();
            return;
        }
    }
    if (!s->is_popup()) m_opened = true;
    screens.push_back(std::move(s));
    repaint();
}

void App::pop()
{
    if (!screens.empty()) {
        retired.push_back(std::move(screens.back()));
        screens.pop_back();
        if (!screens.empty()) screens.back()->reload();
    }
    repaint();
}

void App::pop_all()
{
    while (!screens.empty()) {
        retired.push_back(std::move(screens.back()));
        screens.pop_back();
    }
}

void App::go_home()
{
    while (screens.size() > 1 && !screens.back()->is_home()) {
        retired.push_back(std::move(screens.back()));
        screens.pop_back();
    }
    if (!screens.empty()) screens.back()->reload();
    repaint();
}

bool App::home_below() const
{
    for (auto it = screens.rbegin(); it != screens.rend(); ++it)
        if (!(*it)->is_popup()) return (*it)->title() == "Home";
    return false;
}

bool App::any_editing() const
{
    return std::any_of(screens.begin(), screens.end(), [](const auto& s) { return s->editing(); });
}

void App::destroy_retired()
{
    // Moved out first: a destructor that retires further screens adds to a fresh list.
    while (!retired.empty()) {
        std::vector<std::unique_ptr<Screen>> dying;
        dying.swap(retired);
        dying.clear();
    }
}

static bool mentions_delete(const std::string& question)
{
    std::string lower = question;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower.find("delete") != std::string::npos;
}

// The installed screens' question box, filled in.
static std::unique_ptr<ConfirmBox> make_confirm_box(App& app, const std::string& question, std::function<void()> yes,
                                                    std::function<void()> no, bool esc_is_yes, bool leaving)
{
    std::unique_ptr<ConfirmBox> box = app.ui->make_confirm_box(app);
    box->question = question;
    box->yes = std::move(yes);
    box->no = std::move(no);
    box->esc_is_yes = esc_is_yes;
    box->leaving = leaving;
    return box;
}

void App::confirm(const std::string& question, std::function<void()> yes, std::function<void()> no)
{
    auto box = make_confirm_box(*this, question, std::move(yes), std::move(no), false, false);
    sound(mentions_delete(question) ? kSoundAsterisk : kSoundDefault);
    push(std::move(box));
}

void App::confirm_leave(const std::string& question, std::function<void()> yes)
{
    auto box = make_confirm_box(*this, question, std::move(yes), nullptr, true, true);
    sound(kSoundDefault);
    push(std::move(box));
}

void App::status(const std::string& text, bool error)
{
    // A database failure is told in the program's words, never SQLite's.
    status_line.text = error ? db_failure_words(text) : text;
    status_line.error = error;
    unsigned life = error ? 6000 : 3500;
    status_line.until = plat::tick_ms() + life;
    if (error) sound(kSoundExclamation);
    set_timer(kTimerStatus, life);
    repaint();
}

bool App::status_visible() const
{
    return !status_line.text.empty() && plat::tick_ms() < status_line.until;
}
