// The Classic look of the shell's question box (app/confirm_box.h, which
// holds its keys): a panel with the question, No and Yes buttons that take
// clicks, and the footer naming what Enter and Esc answer. Titled "Confirm".
// install_classic_screens makes App::confirm and App::confirm_leave push it.
#pragma once
#include <functional>
#include <string>

#include "app/confirm_box.h"

namespace classic {

class ConfirmBox : public ::ConfirmBox {
public:
    ConfirmBox() = default;
    ConfirmBox(std::string question, std::function<void()> yes, std::function<void()> no, bool esc_is_yes)
        : ::ConfirmBox(std::move(question), std::move(yes), std::move(no), esc_is_yes)
    {
    }

    Rect yes_button{}, no_button{}; // recorded by every paint

    std::string title() const override { return "Confirm"; }
    void paint(Painter& p, const Rect& r) override;
    // A click on Yes acts as a typed y, on No as a typed n.
    bool click(int x, int y) override;
    // The centre of the "Yes" or "No" button as last painted.
    bool labelled_point(const std::string& label, int& x, int& y) const override;
};

// The box's width for a question of text width `text_w` in a screen `screen_w` wide.
int confirm_box_width(int text_w, int screen_w);

}
