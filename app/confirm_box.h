// The yes/no question that App::confirm and App::confirm_leave push: a pop-up
// that takes every key. Y, Enter (without Ctrl or Alt) and Ctrl+A answer yes;
// N and Backspace answer no; Esc answers no, or yes when `esc_yes` is set. On
// an answer the box first pops itself (the screen below reloads), then runs
// the chosen action when it holds one.
#pragma once
#include <functional>
#include <string>

#include "app/screen.h"

enum class Answer { None, Yes, No };

// What a key means to a question box; None for keys it swallows.
Answer confirm_answer(const Key& k, bool esc_yes);

class ConfirmBox : public Screen {
public:
    ConfirmBox(std::string question, std::function<void()> yes, std::function<void()> no, bool esc_yes);

    std::string title() const override { return m_question; }
    void paint(Painter& p, const Rect& area) override;
    bool key(const Key& k) override;
    bool is_popup() const override { return true; }
    bool modern_frame() const override { return true; }

private:
    std::string m_question;
    std::function<void()> m_yes;
    std::function<void()> m_no;
    bool m_esc_yes;
};
