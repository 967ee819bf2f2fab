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
// The rate is read with every decimal it was typed with.
std::string stock_row_value(const std::string& qty, const std::string& rate);

// The rate an opening of `qty` units worth `amount` shows: the rate as entered
// when it gives the amount back to the paisa, else the shortest rate (two
// decimals at least) that does, so passing through the cells changes nothing.
// Empty for no quantity.
std::string opening_rate_text(double qty, int64_t amount, double entered = 0);

// The opening rows of a form whose openings are at most one row, from what the
// form shows: none for quantity 0, else one row with the form's quantity, rate
// and value, in the godown and batch of the row it had (the first godown when
// it had none).
std::vector<ItemOpening> form_opening_rows(App& app, FormEditor& form, const std::vector<ItemOpening>& had);

// The opening stock after the opening value: one row at once in a company of
// at most one godown without batches (unless the item already has several
// rows), else the grid "Opening allocations: " + name; nothing while the
// quantity is 0 and there are no rows.
void opening_allocations(App& app, FormEditor& form, std::shared_ptr<std::vector<ItemOpening>> rows);
