// The item-wise profit grid: every stock item's own profit percentage ("profit_i_" + id
// in meta), in two sections (items that have one, new items that have none), beside the
// item's average cost and the sales rate the percentage gives under "profit_basis".
// Saving checks the permission and every changed row first, then writes the changed keys
// and the item-wise mode together.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "ui/classic/framework/editor.h"

class App;

class ProfitGrid : public Editor {
public:
    explicit ProfitGrid(App& app);

    App& app_ref;
    std::map<int64_t, std::string> values;  // item id -> percentage text
    std::vector<int64_t> with_profit;
    std::vector<int64_t> without_profit;
    std::map<int64_t, double> avg_cost;     // rupees per unit at the company's date
    int32_t new_head_y = 0;
    // Read at load: the common percentage's text and whether it is a margin on the sale.
    std::string common_text;
    bool margin_on_sale = false;

    // Fills the values, the two sections and the average costs.
    void load();

    std::string title() const override { return "Profit Setting - Item-wise"; }
    std::vector<KeyButton> key_bar() const override;
    void paint(Painter& p, const Rect& r) override;
    void layout(std::vector<Cell>& cells) override;
    void paint_body(Painter& p, const Rect& r) override;
    void accept() override;

    // The hint under the title, naming the rule in use.
    std::string hint() const;
    // The sales rate shown on an item's line: "-" without a cost.
    std::string rate_text(int64_t item) const;
    // The percentage the line of an item uses: the text being typed in its cell, else
    // its own text, else the common percentage.
    double line_percent(int64_t item) const;
};

// A new grid, loaded and pushed.
void open_profit_grid(App& app);
