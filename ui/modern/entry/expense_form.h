// The expense and fixed-asset purchase form and its opener.
// FIXME: stand-in until the expense form is built: a bare screen with the
// entry's title; the opener already makes the entry right check.
#pragma once
#include <cstdint>

class App;

namespace mui {

// Opens an expense (asset false) or an asset purchase (voucher 0: a new one,
// for a role that may make it). A stored voucher the expense form did not save
// opens in the money form as an expense payment.
void open_expense_form(App& app, bool asset, int64_t voucher);

}
