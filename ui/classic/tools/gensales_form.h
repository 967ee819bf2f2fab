// The Generate Sales settings form: the period, the basis (a total, a daily average, the
// receipts of a cash or bank ledger, or an item-wise list), invoices, ledgers, rounding,
// stock and profit. Accepting it starts the run (gensales_run.h).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/grid_popup.h"

class App;
struct Ledger;

// The item-wise list of a form: shared by the form's accept action and its item list pop-up.
using ItemListRows = std::shared_ptr<std::vector<GridRow>>;

// The basis choices, as the form shows them.
inline constexpr const char* kBasisTotal = "Total amount for the period";
inline constexpr const char* kBasisAvg = "Average amount per day";
inline constexpr const char* kBasisReceipts = "Receipts (one invoice per receipt)";
inline constexpr const char* kBasisItems = "Item-wise list (fixed quantity and value)";

// The form with fresh defaults and an empty item list, not yet pushed.
std::unique_ptr<FormEditor> make_generate_sales_form(App& app);
// Makes the form and pushes it.
void generate_sales_form(App& app);

// True while the form's value of key is exactly value.
std::function<bool()> show_if(FormEditor& form, const std::string& key, const std::string& value);
// The company's ledgers that pass the filter, in the books' order, by name.
std::function<std::vector<Opt>()> ledger_choices(App& app, std::function<bool(const Ledger&)> filter);
