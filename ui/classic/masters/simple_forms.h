// The unit, godown and stock category forms and their saves.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;

// "Unit Creation" (the symbol filled in with the name) or "Unit Alteration":
// type, symbol, formal, uqc, dec. Typing the symbol of a known unit fills its
// UQC while the UQC is "Not Applicable".
std::unique_ptr<FormEditor> unit_form(App& app, int64_t id, NameDone done, const std::string& name);
// "Godown Creation" or "Godown Alteration": name, under, address.
std::unique_ptr<FormEditor> godown_form(App& app, int64_t id, NameDone done, const std::string& name);
// "Stock Category Creation" or "Stock Category Alteration": name, under. A
// parent that only stock items name is created first when chosen.
std::unique_ptr<FormEditor> category_form(App& app, int64_t id, NameDone done, const std::string& name);
