// Reading the books bill by bill and line by line: a party's outstanding bills, the open
// items of any ledger settled first-in-first-out, a ledger's opening bills, the order and
// note lines still pending, and the list of a period's vouchers.
// Amounts are paise, debit positive: a positive outstanding amount is receivable.
#pragma once
#include "core/voucher.h"
#include "util/money.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Books;

// One outstanding bill or open item.
struct PendingBill {
    int64_t ledger = 0;
    std::string name;   // bill name; "" for the ledger's lump of on-account amounts
    int32_t date = 0;   // earliest date of the bill's rows
    int32_t due = 0;    // latest due date of its rows
    int64_t amount = 0; // outstanding, signed
    int64_t voucher = 0; // smallest voucher id among its rows; 0 when an opening bill is one

    bool operator==(const PendingBill&) const = default;
};
// What open_items answers: the same record.
using OpenItem = PendingBill;

// One order or note line with what has been delivered or invoiced against it.
struct OrderRow {
    std::string number; // order number (orders) or tracking number (notes)
    int64_t voucher = 0;
    int32_t date = 0;
    int64_t party = 0;
    int64_t item = 0;
    int64_t godown = 0;
    double qty = 0;
    double done = 0;    // the part of this line fulfilled by the as-at date
    double rate = 0;
    int32_t due = 0;
    std::string base;   // the base asked for
    std::string order_no; // note lines: the order number the line carries
};

// One line of a voucher list.
struct VoucherRow {
    int64_t id = 0;
    int32_t date = 0;
    std::string type_name;
    std::string base;
    std::string number;
    std::string party_name; // " (cancelled)" appended for a cancelled voucher
    int64_t debit = 0;
    int64_t credit = 0;     // positive
    bool optional = false;
    bool postdated = false;
    bool cancelled = false;
};

// Outstanding bills as at a date, oldest first; ledger 0 means every ledger. Rows of one
// ledger and name settle each other; all on-account rows of a ledger form one line.
std::vector<PendingBill> pending_bills(Books& books, int64_t ledger_id, int32_t as_at);

// The open items of any ledger as at a date, oldest first, all of one sign: its bills when
// it is kept bill-wise and has any, else its opening and its vouchers; each item first
// settles the oldest items of the opposite sign.
std::vector<PendingBill> open_items(Books& books, int64_t ledger_id, int32_t as_at);

// Adds one item to a first-in-first-out offsetting queue (oldest first, all of one sign).
void offset_item(std::vector<PendingBill>& queue, PendingBill item);

// The ledger's bills that belong to no voucher.
std::vector<BillAlloc> opening_bills(Books& books, int64_t ledger_id);

// The opening bills that carry a changed opening into a ledger (0: a new one): its lone
// "Opening Balance" bill, or a new one, takes the amount; no bill for 0. Nothing when
// the stored opening is split over other bills, which one figure cannot rewrite.
std::optional<std::vector<BillAlloc>> opening_bills_for(Books& books, int64_t ledger_id, int64_t opening);

// The most a ledger's opening bills may hold in all, debits and credits counted
// alike: the limit of one amount, so any sum of them is an amount too.
inline constexpr int64_t max_opening_bills = amount_limit;
// Raises "Opening bills may add up to at most ..." when the bills hold more.
void check_opening_bill_amounts(const std::vector<BillAlloc>& bills);

// Order lines of "Sales Order" or "Purchase Order" still pending at a date; party 0 = all.
std::vector<OrderRow> pending_orders(Books& books, const std::string& base, int64_t party, int32_t as_at);
// Note lines of "Delivery Note" or "Receipt Note" not yet invoiced at a date; party 0 = all.
std::vector<OrderRow> pending_tracking(Books& books, const std::string& base, int64_t party, int32_t as_at);

// One page of a voucher list. Either skip `offset` rows, or continue after the last row of
// the previous page (its date and id), which costs nothing however deep the page lies.
struct VoucherPage {
    size_t limit = 0;      // rows at most; 0 = every row
    size_t offset = 0;     // rows skipped first
    int32_t after_date = 0; // with after_id: list only what comes after that row
    int64_t after_id = 0;
    bool from_end = false;  // the last rows of the list (limit of them), still in list order

    // The page that follows the given row of a list.
    static VoucherPage after(const VoucherRow& last, size_t limit) { return {limit, 0, last.date, last.id}; }
};

// Every voucher of the period, posted or not, by date then id. An empty base, ledger 0 and
// vtype 0 filter nothing; a ledger matches as the party or in any entry. Each row's amount and
// particulars follow the Day Book's one rule (core/day_lines.h), from the lines of many
// vouchers read in one pass.
std::vector<VoucherRow> list_vouchers(Books& books, int32_t from, int32_t to, const std::string& base,
                                      int64_t ledger_id, int64_t vtype_id);
// The same list a page at a time.
std::vector<VoucherRow> list_vouchers(Books& books, int32_t from, int32_t to, const std::string& base,
                                      int64_t ledger_id, int64_t vtype_id, const VoucherPage& page);
