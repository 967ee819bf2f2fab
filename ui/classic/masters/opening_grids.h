// The opening grids of the master forms: a ledger's opening bill-wise
// allocations (run after the Dr/Cr of its opening balance) and a stock item's
// opening stock by godown and batch (run after its opening value). Both edit
// lists shared with the form and its save; nothing reaches the books until
// the master is saved.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/stock.h"
#include "core/voucher.h"
#include "ui/classic/framework/grid_popup.h"

class App;
class FormEditor;

// The bill rows' footer: "Allocated: 3,000.00 Dr   of " + open + " " + side.
std::string bill_footer(const std::vector<GridRow>& rows, const std::string& open, const std::string& side);
// The bills of the rows (kind "New Ref", "Cr" rows negative); due dates read
// with `today` as default, 0 when blank or no date.
std::vector<BillAlloc> bills_of_rows(const std::vector<GridRow>& rows, int today);

// Pushes "Opening bill-wise allocations for " + name over the shared list when
// the form's billwise is "Yes" and its opening is not empty; else nothing.
void open_bill_allocations(App& app, FormEditor& form, std::shared_ptr<std::vector<BillAlloc>> bills,
                           std::shared_ptr<bool> edited);

// The value of a stock row: rate times quantity, as the grid shows it (blank for 0).
std::string stock_row_value(const std::string& qty, const std::string& rate);

// The opening stock after the opening value: one row at once in a company of
// at most one godown without batches, else the grid "Opening allocations: " +
// name; nothing while the quantity is 0 and there are no rows.
void opening_allocations(App& app, FormEditor& form, std::shared_ptr<std::vector<ItemOpening>> rows);
