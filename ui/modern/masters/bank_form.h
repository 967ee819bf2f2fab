// The Modern bank account form: a ledger under Bank Accounts with its account
// number, IFSC and opening, and whether UPI and merchant QR payments come into
// it with the UPI ID and the name on the QR; and its opener.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "ui/modern/framework/mscreen.h"

class App;

namespace mui {

// Called with the saved account's ledger id.
using BankSaved = std::function<void(int64_t id)>;

class BankForm : public MScreen {
public:
    BankForm(App& app, int64_t id, const std::string& name, bool takes_upi, BankSaved saved);

    int64_t id = 0;
    BankSaved saved;

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;
    void save();

private:
    std::map<std::string, std::string> m_opened;
};

// Opens bank account id (0: a new account named `name`); `takes_upi` starts a
// new account with UPI on.
void open_bank_form(App& app, int64_t id, const std::string& name, bool takes_upi, BankSaved saved);

}
