// The Modern bank account form and its opener.
// FIXME: stand-in until the bank account form is built: a bare screen titled for the account.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

class App;

namespace mui {

// Called with the saved account's ledger id.
using BankSaved = std::function<void(int64_t id)>;

// Opens bank account id (0: a new account named `name`); `takes_upi` starts a
// new account with UPI on.
void open_bank_form(App& app, int64_t id, const std::string& name, bool takes_upi, BankSaved saved);

}
