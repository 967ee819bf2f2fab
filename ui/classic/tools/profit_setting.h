// Profit Setting: how a sales rate is derived from an item's average cost. One common
// profit percentage or a percentage per item, whether it is a mark-up on cost or a margin
// on the sale value, and whether the Sales voucher suggests the rate. The settings are
// meta keys "profit_mode", "profit_margin", "profit_basis" and "profit_suggest"; the
// per-item percentages are edited in the item-wise grid (profit_grid.h).
#pragma once
#include <memory>
#include <string>

class App;
class FormEditor;
class Screen;

// Builds the Profit Setting form and pushes it.
void open_profit_setting(App& app);
// The form's accept: the permission and the values are checked first, then the four keys
// are written together; a refusal writes nothing. Opens the item-wise grid in that mode.
void save_profit_setting(App& app, FormEditor& form);
// The common percentage as stored: a typed 12.50 is "12.5", 0 or no number is empty.
std::string profit_margin_text(double pct);
