// The Generate Sales run: the form's values checked and turned into the planner's
// settings, then the invoices planned 50 slots a step behind a stoppable progress screen,
// ending in the preview. Nothing is written to the books.
#pragma once
#include <string>
#include <vector>

#include "gensales/settings.h"
#include "ui/classic/framework/grid_popup.h"

class App;
class FormEditor;

// The settings of the form's values and item list; raises the first check that fails
// ("Enter valid dates", "The dates must be inside the current period (Alt+F2)", ...).
gensales::GenSettings gen_settings_from_form(App& app, FormEditor& form, const std::vector<GridRow>& list);
// The form's accept action: the settings, the planner, then the step job.
void start_generate_sales(FormEditor& form, const std::vector<GridRow>& list);

// The pieces between commas, in order; empty pieces stay ("" gives one empty piece).
std::vector<std::string> split_commas(const std::string& text);
