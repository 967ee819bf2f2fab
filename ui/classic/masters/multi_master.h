// The grid in which many masters of one kind are created, or the existing ones
// altered, in one go: account groups, ledgers, stock groups or stock items, one
// master per row. Ctrl+A saves every filled row as one change; Esc leaves,
// asking first when rows were typed or changed.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/framework/grid_popup.h"

class App;

class MultiMaster : public GridPopup {
public:
    std::string kind;  // "group", "ledger", "sgroup"; anything else saves stock items
    bool alter = false;
    // The rows as they were read from the books, by their "_id" text.
    std::map<std::string, GridRow> loaded;

    ~MultiMaster() override;
    void paint(Painter& p, const Rect& r) override;
    std::vector<KeyButton> key_bar() const override;
    bool is_popup() const override { return false; }
    void escape() override;
    // The grid's own layout, with room made for every cell at once.
    void layout(std::vector<Cell>& cells) override;

    // Rows that would be saved: a filled first column and, when altering, "_dirty".
    int pending_rows() const;

private:
    std::vector<int> m_widths;  // the columns' own widths, before fitting them to the screen

    // Narrows the columns in proportion (to 40 at the least) when the screen is too
    // narrow for them; true when a width changed.
    bool fit_columns();
};

// "Multiple Ledger Creation", "Multiple Stock Item Alteration" and so on, with
// the columns of the kind and, when altering, one row per existing master.
// Owned by the caller, which pushes it.
std::unique_ptr<MultiMaster> make_multi_master(App& app, const std::string& kind, bool alter);

// Saves every filled (when altering, every changed) row of the grid, all or none;
// a failing row raises "'name': message". Shows the count on the status line.
void save_multi_master(App& app, MultiMaster& grid);
