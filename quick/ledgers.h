// The ledgers the Modern mode finds by fixed names and makes on first use: the trade
// ledgers a document posts to, discounts, the walk-in customer, old goods taken in
// exchange, expense heads, fixed assets, bank accounts and finance companies. A ledger
// found by name is used whatever its group; a new one gets only the fields listed with
// its maker and is written by the books' own ledger saver.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Books;

namespace quick {

// The ledgers a document is posted to (0 when there is none).
struct TradeLedgers {
    int64_t sales = 0;
    int64_t purchase = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
    int64_t igst = 0;
    int64_t cess = 0;
    int64_t round_off = 0;
};

TradeLedgers trade_ledger(Books& books);
// "Discount Allowed" (allowed) or "Discount Received", made when missing.
int64_t discount_ledger(Books& books, bool allowed);
// The same ledger looked up only: 0 when it does not exist. Readers use this one.
int64_t find_discount_ledger(Books& books, bool allowed);
int64_t walkin_ledger(Books& books);
int64_t exchange_ledger(Books& books);
int64_t expense_head(Books& books, const std::string& name);
int64_t asset_ledger(Books& books, const std::string& name, double dep_rate);
// Makes (id 0) or alters a bank account; opening in paise, debit positive.
int64_t bank_ledger(Books& books, int64_t id, const std::string& name, const std::string& account_no,
                    const std::string& ifsc, int64_t opening);
int64_t default_bank(Books& books);
int64_t finance_party(Books& books, const std::string& name);
std::vector<std::string> asset_ledger_names(Books& books);

}
