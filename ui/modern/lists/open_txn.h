// Opening a listed voucher in the Modern mode, and the small entry openers that
// the dashboard, the lists and the panes bind to their rows and buttons.
//
// open_txn picks, in this order: the expense form for a voucher the expense form
// saved; the money form for a voucher saved as a money entry; by the base type
// the document form (Sales, Purchase, Credit Note, Debit Note), the money form
// (Receipt, Payment), the journal form (Journal, Contra); any other voucher
// (orders, notes, stock journals ...) the read-only voucher view.
#pragma once
#include <cstdint>
#include <functional>

#include "quick/open_bills.h"

class App;

namespace mui {

// Opens and pushes the screen of the row's voucher. A voucher that is gone
// raises "Voucher not found" and nothing is pushed.
void open_txn(App& app, const quick::Txn& row);

// ---- entry openers bound by other screens; each captures what it needs ----
// A listed row or its "View" button: open_txn on a copy of the row.
std::function<void()> txn_opener(App& app, quick::Txn row);
// "Edit" of a list row: open_txn, then the edit step of the screen it opened
// when that screen shows the voucher read-only.
std::function<void()> txn_editor(App& app, quick::Txn row);
// A party's payment action: Payment-In for a balance of 0 or more, else Payment-Out.
std::function<void()> party_payment_opener(App& app, int64_t party, int64_t balance);
// A new asset purchase (voucher 0) or an asset row's purchase.
std::function<void()> asset_opener(App& app, int64_t voucher);
// A new transfer, then `after` (a screen clearing its loaded flag).
std::function<void()> transfer_opener(App& app, std::function<void()> after);

}
