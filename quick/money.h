// Money entries: money received from a party ("in"), paid to one ("out") or paid for an
// expense head ("expense") through a cash, bank or staff account. One Receipt, Payment or
// Journal voucher whose party line carries the bill-wise settlement (against bills, an
// advance or on account); kind, settlement, discount, mode and reference are kept as the
// entry's extra. Saving is all or nothing: it runs in one savepoint, nested in a caller's.
#pragma once
#include "core/voucher.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Books;

namespace quick {

struct Money {
    int64_t id = 0;              // voucher, 0 for a new entry
    std::string kind = "in";     // "in", "out" or "expense"
    int64_t party = 0;           // the expense head for "expense"
    int64_t amount = 0;          // paise through the account
    int64_t account = 0;         // 0: the ledger "Cash"
    int32_t date = 0;
    std::string note{};
    std::string number{};        // empty: automatic
    std::string bill{};          // one bill settled with the whole amount
    std::string settlement{};    // "advance", "invoice", else on account
    std::vector<std::pair<std::string, int64_t>> bills{}; // chosen bills and their amounts
    int64_t discount = 0;        // paise
    std::string mode{};
    std::string ref{};
};

// Checks the role's "payments" right ("expenses" for kind "expense"); writes the id and
// number into the record.
int64_t save_money(Books& books, Money& money);
// A payment posted inside a document or an expense: the caller has checked its own right.
int64_t save_money_within(Books& books, Money& money);
// Reads without writing. Raises "Voucher not found".
Money load_money(Books& books, int64_t voucher);
// The bill name an "Agst Ref" line carries for a bill picked from the party's open items:
// "#v" + id gives that voucher a bill of its own, "Opening Balance" an opening bill.
std::string party_bill_line(Books& books, int64_t party, const std::string& bill);
// "Cash", "UPI / Merchant QR - Bank A", "Through Ravi Staff", ...
std::string money_mode_label(Books& books, int64_t voucher);

// The voucher type a record takes: Receipt ("in") or Payment through a cash or bank
// ledger, else Journal. Raises "Voucher type missing".
int64_t money_vtype(Books& books, const Money& money);
// The voucher a checked record posts, built without writing anything: bill names are used
// as given, the discount ledger must exist. Raises "More is set against the bills than the amount".
Voucher money_voucher(Books& books, const Money& money, int64_t vtype);

}
