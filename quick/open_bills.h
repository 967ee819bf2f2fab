// What is still open with a party: unpaid invoices and by how much, advances, opening
// balances and money not yet set against a bill, folded into one list per party in which
// payments and credits on account settle the oldest amounts of the other side; and the
// transaction list of the Modern screens with each document's pending amount and status.
// Nothing here writes. Amounts are paise, debit positive.
//
// An OpenBill's name tells its kind: "Adv-..." an advance bill; another bill name (a
// document's own bill, an opening bill); "Opening Balance" the opening of a ledger with no
// opening bills; "#v" + voucher id a voucher with no bill line for the party or the
// on-account part of an invoice or journal; empty: money on account not yet applied.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Books;

namespace quick {

struct OpenBill {
    std::string name{};
    int64_t voucher = 0;
    int32_t date = 0;
    int64_t amount = 0;

    bool operator==(const OpenBill&) const = default;
};

// One listed voucher; amount and pending are without sign.
struct Txn {
    int64_t voucher = 0;
    int64_t date = 0;
    std::string type_name{};
    std::string base{};
    std::string number{};
    std::string party{};
    int64_t amount = 0;
    int64_t pending = 0;
    std::string status{}; // "Paid", "Partial", "Unpaid", "Cash"; empty for other vouchers
};

// The open amounts of a ledger at the date; empty for a ledger that does not exist.
std::vector<OpenBill> open_bills(Books& books, int64_t ledger, int32_t date);
// open_bills of each of the ledgers, read together: a long list costs a few grouped
// queries over the whole books instead of a few per ledger.
std::map<int64_t, std::vector<OpenBill>> open_bills_of(Books& books, const std::vector<int64_t>& ledgers,
                                                       int32_t date);
// The named open bills of one side (receivable: above 0), never an advance.
std::vector<OpenBill> open_advances(Books& books, int64_t ledger, bool receivable, int32_t date);
// The amount still pending on one document, without sign.
int64_t doc_advance(Books& books, int64_t voucher, int32_t date);

// Which vouchers a transaction list holds.
struct TxnQuery {
    int32_t from = 0;
    int32_t to = 99991231;
    std::string base{};                // empty: every base
    int64_t ledger = 0;                // as party or on any line; 0: any
    size_t newest = 0;                 // when not 0: only the newest this many
    std::vector<int64_t> vouchers{};   // when not empty: only these, in this order
};

// The period's vouchers newest first (quotations included, orders and cancelled ones not),
// sale and purchase documents with their pending amount and status.
std::vector<Txn> txn_list(Books& books, int32_t from, int32_t to, const std::string& base, int64_t ledger);
std::vector<Txn> txn_list(Books& books, const TxnQuery& query);
// Puts the vouchers in txn_list's order: newest first, by date then id.
void newest_first(std::vector<Txn>& list);

}
