// The stock item form.
// FIXME: a stand-in that keeps only the name, alias, stock group and unit of
// an item until the full form and its save are built behind this name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;

// "Stock Item Creation" or "Stock Item Alteration".
std::unique_ptr<FormEditor> item_form(App& app, int64_t id, NameDone done, const std::string& name);
