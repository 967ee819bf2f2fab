// The question box: its keys and a plain centred panel over a dimmed screen.
// FIXME: the Classic framework's styled confirmation panel replaces the paint.
#include "app/confirm_box.h"

#include "app/app.h"
#include "app/painter.h"
#include "app/palette.h"

Answer confirm_answer(const Key& k, bool esc_yes)
{
    if (k.ch == u'y' || k.ch == u'Y') return Answer::Yes;
    if (k.ch == u'n' || k.ch == u'N') return Answer::No;
    if (k.ch != 0) return Answer::None;
    if (k.vk == VK_RETURN && !k.ctrl && !k.alt) return Answer::Yes;
    if (k.vk == 'A' && k.ctrl && !k.alt) return Answer::Yes;
    if (k.vk == VK_BACK) return Answer::No;
    if (k.vk == VK_ESCAPE) return esc_yes ? Answer::Yes : Answer::No;
    return Answer::None;
}

ConfirmBox::ConfirmBox(std::string question, std::function<void()> yes, std::function<void()> no, bool esc_yes)
    : m_question(std::move(question)), m_yes(std::move(yes)), m_no(std::move(no)), m_esc_yes(esc_yes)
{
}

bool ConfirmBox::key(const Key& k)
{
    Answer a = confirm_answer(k, m_esc_yes);
    if (a == Answer::None) return true;
    // Popping retires this box but does not destroy it, so the action is still ours to run.
    std::function<void()> action = a == Answer::Yes ? std::move(m_yes) : std::move(m_no);
    App* owner = app;
    owner->pop();
    if (action) action();
    return true;
}

void ConfirmBox::paint(Painter& p, const Rect& area)
{
    p.dim(area.left, area.top, area.right, area.bottom);
    int w = 420, h = 130;
    int x = area.left + (area.width() - w) / 2;
    int y = area.top + (area.height() - h) / 2;
    p.round_rect(x, y, w, h, 10, Palette::panel, Palette::border);
    p.wrap_text(x + 24, y + 22, w - 48, 24, 2, m_question, Palette::text, 4);
    const char* hint = m_esc_yes ? "Enter / Y / Esc: Yes      N: No" : "Enter / Y: Yes      Esc / N: No";
    p.text(x + 24, y + h - 44, w - 48, 24, hint, Palette::text_secondary, 2, 'l');
}
