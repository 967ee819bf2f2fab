// The Tools section: the "Auto Entry" menu that opens Generate Sales, the Profit and Item
// Settings, the depreciation schedule and the posting of the year's depreciation journal.
#pragma once
#include <memory>
#include <string>

#include "app/screen.h"

class App;
class FormEditor;

// "history": the history report of the current period; "auto": the Auto Entry menu;
// anything else: the Profit Setting menu. The caller pushes the screen.
std::unique_ptr<Screen> tools_section(App& app, const std::string& key);
std::unique_ptr<Screen> tools_auto(App& app);
// The "Profit Setting" menu: the form, the item-wise grid and the item-wise gross profit.
std::unique_ptr<Screen> tools_profit(App& app);

// The form that posts the year's depreciation as one Journal; pushed.
void depreciation_form(App& app);
// Its accept action: checks the dates, posts, closes the form and opens the journal.
void post_depreciation_entry(FormEditor& form);
