// The words the user sees for Modern entries: the title of an entry key (the
// F12 configuration names its sections with it) and the type shown for a
// listed voucher (the dashboard, cash and bank, a party's statement).
#pragma once
#include <string>

#include "quick/open_bills.h"

class App;
class Books;

namespace mui {

// "sale" "Sale Invoice", "purchase" "Purchase Bill", "salert" "Sale Return",
// "purrt" "Purchase Return", "payin" "Payment-In", "payout" "Payment-Out",
// "item" "Items"; any other key is its own title.
std::string entry_key_title(const std::string& key);

// An expense voucher reads "Expense" or "Asset Purchase"; otherwise by the base
// type, a Payment to a ledger that is not a party reading "Expense"; a base
// outside the table gives the voucher type's name.
std::string txn_type_label(App& app, const quick::Txn& row);
std::string txn_type_label(Books& books, const quick::Txn& row);

}
