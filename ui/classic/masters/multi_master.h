// The grid in which many masters of one kind are created, or the existing ones
// altered, in one go: account groups, ledgers, stock groups or stock items, one
// master per row. Ctrl+A saves every filled row as one change; Esc leaves,
// asking first when rows were typed or changed.
#pragma once
#include <cstdint>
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
    // From when (and up to when, 0 = onwards) changed GST rates and HSN/SAC codes
    // apply: asked once for the save; -1 until answered.
    int32_t gst_from = -1;
    int32_t gst_to = 0;

    ~MultiMaster() override;
    void paint(Painter& p, const Rect& r) override;
    std::vector<KeyButton> key_bar() const override;
    bool is_popup() const override { return false; }
    void escape() override;
    // Ctrl+A: asks from when changed GST details apply (once), then saves.
    void accept() override;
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
// A changed GST rate or HSN/SAC of an existing item goes into its GST history
// from the grid's gst_from date.
void save_multi_master(App& app, MultiMaster& grid);

// What the changed rows of an item alteration grid change of the items' GST
// details: "GST rate", "HSN/SAC", or "" when nothing.
std::string multi_master_gst_change(App& app, const MultiMaster& grid);
