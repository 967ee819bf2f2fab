// What the transfer and journal forms share: their ledger lists, the voucher
// type they save under, and the refusal a failed step shows in the form.
#pragma once
#include <cstdint>
#include <string>

#include "ui/modern/framework/field.h"

class Books;

namespace mui {

class MScreen;

// Opening + debits - credits from the books' beginning on; 0 for a missing ledger.
int64_t journal_balance(Books& books, int64_t ledger);
// The payment accounts with their signed balances; with `employees` the employee
// ledgers not already listed follow.
ChoiceList payment_account_rows(Books& books, bool employees);
// Every ledger by name but the reserved ones ("Cash" stays), its group's name
// as side text; with `phones` the phone is a search word.
ChoiceList all_ledger_rows(Books& books, bool phones);
// The id of the voucher type; raises "Voucher type <name> is missing".
int64_t journal_vtype(Books& books, const std::string& name);
// The form's toast with the exclamation beep.
void journal_refuse(MScreen& screen, const std::string& message);

}
