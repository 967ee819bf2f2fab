// The cost centre and employee form (employees are cost centres with personal
// particulars) and its save.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "ui/classic/masters/master_form.h"

class App;
class FormEditor;

// "Cost Centre ..." or, for the kind "employee", "Employee ..." + " Creation"
// or " Alteration". Both kinds hold all sixteen particulars in the value map,
// so a cost-centre form keeps what an employee record carries.
std::unique_ptr<FormEditor> cc_form(App& app, const std::string& kind, int64_t id, NameDone done,
                                    const std::string& name);
