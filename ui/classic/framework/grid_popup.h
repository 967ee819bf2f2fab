// GridPopup: an Editor that edits a small table in a pop-up panel. Fixed
// columns, growing rows (each a map from column key to text) and always one
// blank row at the end for a new line. Enter on an empty first cell, Ctrl+A
// or Esc accept the grid: rows whose first column is empty are dropped and
// the rest go to the caller's accept action.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/classic/framework/editor.h"
#include "ui/classic/framework/form_editor.h"

// One column of a grid.
struct GridCol {
    std::string key;     // the key of its cells in each row
    std::string title;
    uint32_t kind = CELL_TEXT;
    int32_t width = 120; // screen units
    char align = 'l';
    std::function<std::vector<Opt>(int row)> list; // may be empty
    std::string list_title;
    std::string create_kind;
};

// One row: column key -> text; a missing key reads as empty.
using GridRow = std::map<std::string, std::string>;

class GridPopup : public Editor {
public:
    std::string title_text;
    std::vector<GridCol> cols;
    std::vector<GridRow> rows;
    std::function<void(GridPopup&)> on_accept;
    std::function<void(GridPopup&, int row, const std::string& key)> on_change;
    std::function<std::string()> footer;
    std::function<bool(int row, const GridCol& col)> skip;
    int32_t min_width = 0;
    std::vector<FormKey> keys;

    std::string title() const override { return title_text; }
    void paint(Painter& p, const Rect& r) override;
    std::vector<KeyButton> side_buttons() const override;
    std::vector<KeyButton> key_bar() const override;
    bool is_popup() const override { return true; }

    void layout(std::vector<Cell>& cells) override;
    void paint_body(Painter& p, const Rect& r) override;
    void accept() override;
    void escape() override { accept(); }
    bool extra_key(const Key& k) override;

    // The text of row r under column key (empty beyond the rows).
    std::string cell_text(int r, const std::string& key) const;
    // The panel's width.
    int panel_width() const;

protected:
    // One cell at its screen row y: the editing band and caret when focused.
    void paint_grid_cell(Painter& p, const Cell& c, int y);
};
