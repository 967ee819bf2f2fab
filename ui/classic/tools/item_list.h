// The item-wise list of Generate Sales: a grid of what to sell (a stock item, or an HSN
// code whose items are picked by what was bought) with unit, quantity, value and whether
// the value includes tax; Alt+I fills it from the first sheet of an .xlsx workbook.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ui/classic/tools/gensales_form.h"

class App;
class Books;

// The form's "list" action: when "list" reads "Yes", sets it back to "No" and pushes the
// grid over a copy of the rows; accepting the grid replaces them and sets "listinfo".
void open_item_list(App& app, FormEditor& form, ItemListRows rows);

// The grid rows read from a workbook file, and the names that were neither an item nor
// an HSN code of 4 to 8 digits.
struct ItemListImport {
    std::vector<GridRow> rows;
    std::vector<std::string> refused;
};
// The largest workbook read.
inline constexpr uintmax_t kItemListMaxBytes = uintmax_t(50) << 20;
// Raises the reader's message ("This is not an .xlsx workbook (save it in Excel as .xlsx)",
// "The sheet is empty", "larger than 50 MB", and those of the sheet reader).
ItemListImport read_item_list(const Books& b, const std::string& path);
// Alt+I of the grid: picks the file, adds its rows and says how many on the status line.
void import_item_list(App& app, GridPopup& grid);
