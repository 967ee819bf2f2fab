// The voucher type form.
// FIXME: a stand-in that keeps only the name, type of voucher and
// abbreviation until the full form and its save are built behind this name.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;

// "Voucher Type Creation" or "Voucher Type Alteration".
std::unique_ptr<FormEditor> vtype_form(App& app, int64_t id, NameDone done, const std::string& name);
