// The choice lists of the Modern entry forms that name ledgers: parties,
// expense heads and staff, the cash, bank and staff accounts of a payment
// mode, the accounts an expense is paid from, and the ledgers of a transfer
// or a journal. Each call reads the books afresh, so a ledger created a moment
// ago from the same field is offered at once; nothing is cached. Balances are
// opening + debits - credits from the books' beginning on.
#pragma once
#include <string>

#include "ui/modern/framework/field.h"

class App;

namespace mui {

// Parties (Sundry Debtors and Creditors but the walk-in customer) with phone
// and balance ("₹ 1,200.00 Dr"); typing a phone number or a GSTIN finds them.
ChoiceList party_choices(App& app);
// The expense heads, with the ledger id of those that exist (0 for a usual
// head not made yet).
ChoiceList expense_head_choices(App& app);
// The staff (employee) ledgers.
ChoiceList employee_choices(App& app);
// Who takes a call or does a job: the employee ledgers ("employee"), then the
// company's users ("user") not already listed under that name (case ignored).
ChoiceList staff_choices(App& app);

// The money form's modes: the payment modes without finance, then "Through
// staff" when some payment account is a staff account.
ChoiceList money_mode_choices(App& app);
// The payment accounts that fit a mode: cash ledgers for "Cash", staff
// accounts for "Through staff", bank accounts for every other mode; the side
// text tells the kind (or the account number, or the UPI id) and the balance.
ChoiceList money_account_choices(App& app, const std::string& mode);
// The accounts an expense is paid from, "On credit (pay later)" first when a
// supplier is picked.
ChoiceList expense_paid_choices(App& app, bool with_supplier);
// The heads of the expense form: fixed-asset ledgers, or the expense heads.
ChoiceList expense_form_head_choices(App& app, bool asset);

// The ledgers of a transfer (contra: the payment accounts with their
// balances) or of a journal (every ledger but the reserved ones other than
// "Cash", with its group; a journal's rows may also be found by phone).
ChoiceList transfer_ledger_choices(App& app, bool contra);
// A journal row's ledgers: contra, the payment accounts and then the employee
// ledgers not listed yet; else as transfer_ledger_choices.
ChoiceList journal_ledger_choices(App& app, bool contra);

}
