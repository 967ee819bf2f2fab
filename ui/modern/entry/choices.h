// The party, expense-head and staff choice lists of the Modern entry forms.
// FIXME: stand-ins until the choice lists are built: they offer nothing.
#pragma once
#include "ui/modern/framework/field.h"

class App;

namespace mui {

// Parties (Sundry Debtors and Creditors but the walk-in customer) with phone and balance.
ChoiceList party_choices(App& app);
// The expense heads, with the ledger id of those that exist.
ChoiceList expense_head_choices(App& app);
// The staff (employee) ledgers.
ChoiceList staff_choices(App& app);

}
