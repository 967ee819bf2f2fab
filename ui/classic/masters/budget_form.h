// The budget form.
// FIXME: a stand-in that shows a budget's name and saves nothing until the
// budget form, its lines and its save are built behind this name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;

// "Budget Creation" or "Budget Alteration".
std::unique_ptr<FormEditor> budget_form(App& app, int64_t id, NameDone done, const std::string& name);
