// Help: the Classic keyboard reference, a fixed table of keys and what they
// do, scrolled with the arrow and page keys. F1 opens it; the voucher screen
// hands it back in place of a voucher that could not be loaded.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/screen.h"

class Help : public Screen {
public:
    int32_t scroll = 0; // first row shown
    int32_t page = 20;  // rows shown at the last paint

    std::string title() const override { return "Help - Keyboard"; }
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> key_bar() const override { return {KeyButton{"Esc", "Back", VK_ESCAPE}}; }

    // Sets `page` for a screen area `height` high and holds `scroll` in range.
    void fit(int height);
    // "1-20 of 40   (Up / Down to scroll)"; empty when every row fits.
    std::string position_text() const;
};

// The table: key text and meaning, in order.
const std::vector<std::pair<std::string, std::string>>& help_rows();
