// ConfirmBox: the yes/no question over a dimmed screen. Y, Enter and Ctrl+A
// answer yes; N and Backspace no; Esc no, or yes for questions about leaving
// unsaved work. The box leaves the stack before the chosen action runs, so an
// action may push or pop screens freely (even ask again).
//
// FIXME: App::confirm still pushes the shell's own box (app/confirm_box.h);
// the namespace keeps the two apart until the shell pushes this one.
#pragma once
#include <functional>
#include <string>

#include "app/screen.h"

namespace classic {

enum class Answer { None, Yes, No };

// What a key answers; None for keys the box swallows.
Answer confirm_answer(const Key& k, bool esc_is_yes);

class ConfirmBox : public Screen {
public:
    ConfirmBox(std::string question, std::function<void()> yes, std::function<void()> no, bool esc_is_yes);

    std::string question;
    std::function<void()> yes;
    std::function<void()> no;
    bool esc_is_yes = false;
    Rect yes_button{}, no_button{}; // recorded by every paint

    std::string title() const override { return "Confirm"; }
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    bool click(int x, int y) override;
    bool is_popup() const override { return true; }
};

// The box's width for a question of text width `text_w` in a screen `screen_w` wide.
int confirm_box_width(int text_w, int screen_w);

}
