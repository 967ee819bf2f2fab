// The fixed choice lists of the master forms and the budget lines' list of
// groups and ledgers.
#pragma once
#include <vector>

#include "ui/classic/framework/picklist.h"

class App;

// The UQC list of the unit form: "Not Applicable", then each UQC (label)
// with the formal name of its standard unit (tag).
std::vector<Opt> unit_uqc_choices();
// "Dr", "Cr".
std::vector<Opt> dr_cr_choices();
// "On Nett Transactions", "On Closing Balance".
std::vector<Opt> budget_type_choices();
// "Assets", "Liabilities", "Income", "Expenses".
std::vector<Opt> group_nature_choices();
// "Male", "Female", "Other".
std::vector<Opt> gender_choices();
// A header "Groups", every group (tag "Group") in the group list's order, a
// header "Ledgers", every ledger that has a group (tag "Ledger").
std::vector<Opt> budget_account_choices(App& app);
