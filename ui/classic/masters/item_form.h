// The stock item form and its save: HSN/SAC help (the code's description, a
// GST rate taken from items of the same code, a list of probable rates), the
// opening stock kept as rows by godown and batch, and the dated GST history.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/stock.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;

// "Stock Item Creation" or "Stock Item Alteration".
std::unique_ptr<FormEditor> item_form(App& app, int64_t id, NameDone done, const std::string& name);

// The description of an HSN/SAC code from the list, else of its nearest listed
// shorter code ("...  (1234)"), else "Not in the GST HSN/SAC list"; "" for no
// code or no list.
std::string hsn_description(const std::string& code);

// The GST rates the rate field offers for the form's HSN/SAC, each with where
// it comes from: items of the same code, of the same first four digits, the
// chapter's usual rates; else 18, 5, 0, 40, 3.
std::vector<Opt> item_gst_rate_choices(App& app, FormEditor& form, int64_t id);

// The form's change action: a cleaned HSN/SAC with its description and type
// of supply, and the opening value and rate kept in step.
void item_form_changed(App& app, FormEditor& form, const std::string& key);

// What the item form's accept action holds.
struct ItemSave {
    int64_t id = 0;
    NameDone done;
    std::shared_ptr<std::vector<ItemOpening>> openings;
    std::shared_ptr<int32_t> from;  // -1 until the "applies from" question is answered
    std::shared_ptr<int32_t> to;
};
void save_item_form(App& app, const ItemSave& s, FormEditor& f);
