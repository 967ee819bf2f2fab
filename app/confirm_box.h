// The yes/no question that App::confirm and App::confirm_leave push: a pop-up
// that takes every key. Y and Enter answer yes; N and Backspace no; Esc and
// Ctrl+A answer the other way round on a question about leaving unsaved work
// (`leaving`) Ctrl+A answers no, so that the key that saves never throws the
// work away, and Esc answers yes (`esc_is_yes`) where the screen below is
// one Esc may leave (Classic), no where a stray Esc must not lose a whole
// entry (Modern); elsewhere Esc answers no and Ctrl+A yes. On an answer the box first pops itself (the screen below reloads),
// then runs the chosen action when it holds one. A screen library gives it
// its look by deriving and overriding paint (and click, title); the installed
// screens make it (ShellScreens::make_confirm_box).
#pragma once
#include <functional>
#include <string>

#include "app/screen.h"

enum class Answer { None, Yes, No };

// What a key means to a question box; None for keys it swallows.
Answer confirm_answer(const Key& k, bool esc_is_yes, bool leaving);
inline Answer confirm_answer(const Key& k, bool esc_is_yes) { return confirm_answer(k, esc_is_yes, esc_is_yes); }

class App;

// Asks as App::confirm_leave does, but Esc answers no (back to the entry), so
// that an Esc meant for a list that had already closed never throws an entry away.
void confirm_leave_stays(App& app, const std::string& question, std::function<void()> yes);

class ConfirmBox : public Screen {
public:
    ConfirmBox() = default;
    ConfirmBox(std::string question, std::function<void()> yes, std::function<void()> no, bool esc_is_yes);

    std::string question;
    std::function<void()> yes;
    std::function<void()> no;
    bool esc_is_yes = false;
    bool leaving = false; // a question about leaving unsaved work

    std::string title() const override { return question; }
    // The look is the screen library's.
    void paint(Painter& p, const Rect& area) override = 0;
    bool key(const Key& k) override;
    bool is_popup() const override { return true; }
    bool modern_frame() const override { return true; }
};
