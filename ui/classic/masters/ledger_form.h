// The ledger and pay head form.
// FIXME: a stand-in that keeps only the name, alias and group of a ledger
// until the full form and its save are built behind these names.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;

// "Ledger ..." or, for the kind "payhead", "Pay Head ..." + " Creation" or
// " Alteration". A new ledger starts under the group the last one was
// created under.
std::unique_ptr<FormEditor> ledger_form(App& app, const std::string& kind, int64_t id, NameDone done,
                                        const std::string& name);
