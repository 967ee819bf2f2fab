// The account group and stock group forms and their saves.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;

// "Group Creation" (id 0, the name filled in) or "Group Alteration": name,
// alias, under, nature and gross (shown only for a primary group), sub.
std::unique_ptr<FormEditor> group_form(App& app, int64_t id, NameDone done, const std::string& name);
// "Stock Group Creation" or "Stock Group Alteration": name, under, add.
std::unique_ptr<FormEditor> sgroup_form(App& app, int64_t id, NameDone done, const std::string& name);
