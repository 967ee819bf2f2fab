// The voucher type form: its base, abbreviation, numbering and behaviour
// switches, and its save, which offers to renumber the saved vouchers when an
// alteration changes the prefix, suffix or width.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/classic/framework/picklist.h"
#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;

// "Voucher Type Creation" or "Voucher Type Alteration".
std::unique_ptr<FormEditor> vtype_form(App& app, int64_t id, NameDone done, const std::string& name);

// The 21 bases, the numbering methods and the default voucher modes.
std::vector<Opt> vtype_base_choices();
std::vector<Opt> numbering_choices();
std::vector<Opt> invmode_choices();
