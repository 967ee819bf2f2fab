// TablePreview: rows about to be saved, shown before anything is written.
// A title marked "(not saved yet)", summary cards, message lines and a table
// with a movable selection; Ctrl+A runs the caller's accept action (which
// saves), Esc asks before leaving without saving. The preview never touches
// the books itself and counts as unsaved work while it is open.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/screen.h"

struct PreviewCard {
    std::string caption;
    std::string value;
};

struct PreviewColumn {
    std::string title;
    int32_t width = 0;  // 0: shares what the fixed columns leave
    bool right = false; // right-aligned
};

struct PreviewRow {
    std::vector<std::string> cells;
    int32_t style = 0; // 0 plain, 1 amber, 2 danger, 3 secondary
};

class Painter;

// The summary cards in one row from y = top + 56, each 56 high, across a screen
// screen_w wide: a soft fill, a border, an accent strip, caption over value.
void paint_preview_cards(Painter& p, int top, int screen_w, const std::vector<PreviewCard>& cards);

class TablePreview : public Screen {
public:
    std::string title_text;
    std::string subtitle;
    std::string message;              // lines separated by line feeds
    std::string accept_caption = "Save";
    bool warning = false;             // the first message line in the danger colour
    std::vector<PreviewCard> cards;
    std::vector<PreviewColumn> columns;
    std::vector<PreviewRow> rows;
    std::function<void()> on_accept;
    std::function<void(int32_t row)> on_open;
    std::function<bool(const Key&, int32_t row)> key_hook;
    std::vector<KeyButton> extra_buttons;
    std::string discard_question = "Discard? Nothing will be saved";
    int32_t selected = 0;
    int32_t top = 0;
    int32_t page = 20;                // rows shown at the last paint

    std::string title() const override { return title_text; }
    void paint(Painter& p, const Rect& r) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_buttons() const override;
    std::vector<KeyButton> key_bar() const override;
    bool editing() const override { return true; }

    // Column x positions and widths for a screen `screen_w` wide (from x 16).
    std::vector<std::pair<int, int>> column_boxes(int screen_w) const;
    // How many rows fit from `first_y` to `bottom`, one line left for the footer when not all fit.
    int rows_that_fit(int first_y, int bottom) const;
    // The footer's two texts for the rows shown.
    std::string footer_left() const;
    std::string footer_right() const;
};
