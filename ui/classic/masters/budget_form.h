// The budget form: name, period and the field that opens the grid of budget
// lines. The lines are held by the form, the grid and the save together and
// reach the books only when the form is accepted.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/framework/grid_popup.h"
#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;

// The lines of one open budget form: "name" (group or ledger), "type", "amt".
using BudgetLines = std::shared_ptr<std::vector<GridRow>>;

// "Budget Creation" or "Budget Alteration".
std::unique_ptr<FormEditor> budget_form(App& app, int64_t id, NameDone done, const std::string& name);

// The last day of a budget year that starts on `from`: the day before the same
// date a year later (28 or 29 February for a year starting 1 March).
int budget_year_end(int from);

// Pushes the grid of budget lines over the form: its accept puts the rows back
// into `lines` and sets the form's "lines" text.
void open_budget_lines(App& app, FormEditor& form, const BudgetLines& lines);
