// The choices of the Classic pick fields that offer masters: one source by
// list key, in the pick lists' order ("Primary" first, then by name without
// regard to case), the ledger form's group list with the one party row, and
// the tax ledger lists of the voucher type form.
#pragma once
#include <string>
#include <vector>

#include "ui/classic/framework/picklist.h"

class App;
class Books;

// True when name a goes before name b in a master pick list: "Primary"
// (exactly) first, then the lower-cased names byte by byte, a prefix first.
bool pick_name_less(const std::string& a, const std::string& b);

// The masters of a list key: "group", "ledger", "item", "unit", "godown",
// "category", "sgroup", "cc", "employee", "vtype", "payhead", "budget"; the
// keys "group+primary", "sgroup+primary", "cc+primary" and "category+primary"
// lead with a "Primary" row. Rows sorted stably by pick_name_less of their
// labels; any other key gives no rows.
std::vector<Opt> master_pick_source(App& app, const std::string& key);

// The groups of the ledger form's Under field. While parties are placed by the
// sign of their balance (meta "f_party_bal", default "1"), Sundry Debtors and
// Sundry Creditors are one row "Sundry Debtors / Creditors" (tag "Party"),
// which stores "Sundry Debtors".
std::vector<Opt> ledger_group_choices(App& app);

// "Not Applicable", then the ledgers whose duty head is `head` (for
// "SGST/UTGST" also those of head "SGST"), tagged with the head.
std::vector<Opt> tax_ledger_choices(const Books& b, const std::string& head);
// "Not Applicable", then every round-off ledger.
std::vector<Opt> roundoff_ledger_choices(const Books& b);
