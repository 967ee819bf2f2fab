// The question box: its keys, and a plain centred panel over a dimmed screen
// for when no screen library gave it a look of its own.
#include "app/confirm_box.h"

#include "app/app.h"
#include "app/painter.h"
#include "app/palette.h"

Answer confirm_answer(const Key& k, bool esc_is_yes, bool leaving)
{
    if (k.ch == u'y' || k.ch == u'Y') return Answer::Yes;
    if (k.ch == u'n' || k.ch == u'N') return Answer::No;
    if (k.ch != 0) return Answer::None;
    const bool plain = !k.ctrl && !k.alt;
    if (k.vk == VK_RETURN && plain) return Answer::Yes;
    // Ctrl+A means "keep and save": on a question about leaving unsaved work it keeps the work.
    if (k.vk == 'A' && k.ctrl && !k.alt) return leaving ? Answer::No : Answer::Yes;
    if (k.vk == VK_BACK && plain) return Answer::No;
    if (k.vk == VK_ESCAPE && plain) return esc_is_yes ? Answer::Yes : Answer::No;
    return Answer::None;
}

ConfirmBox::ConfirmBox(std::string q, std::function<void()> y, std::function<void()> n, bool esc)
    : question(std::move(q)), yes(std::move(y)), no(std::move(n)), esc_is_yes(esc), leaving(esc)
{
}

void confirm_leave_stays(App& app, const std::string& question, std::function<void()> yes)
{
    app.confirm_leave(question, std::move(yes));
    if (auto* box = dynamic_cast<ConfirmBox*>(app.top())) box->esc_is_yes = false;
}

bool ConfirmBox::key(const Key& k)
{
    const Answer a = confirm_answer(k, esc_is_yes, leaving);
    if (a == Answer::None) return true;
    // Popping retires this box but does not destroy it; the action is taken
    // out first all the same, so that it may ask again or pop freely.
    std::function<void()> action = a == Answer::Yes ? std::move(yes) : std::move(no);
    yes = nullptr;
    no = nullptr;
    App* owner = app;
    owner->pop();
    if (action) action();
    return true;
}
