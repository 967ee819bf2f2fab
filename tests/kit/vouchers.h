// Building vouchers in tests: a few masters a voucher needs (bill-wise parties, cost
// centres, godowns, batch-wise items, numbered voucher types) and short constructors for
// entries, lines and vouchers, so a test states only the amounts it is about:
//
//     kit::Company co;
//     int64_t ram = kit::party(co, "Ram Stores", 30);        // bill-wise debtor, 30 days
//     Voucher v = kit::voucher(co.books(), "Sales", 20260410, {kit::line_of(ram, 100000),
//                              kit::line_of(sales, -100000)}, ram);
#pragma once
#include "core/books.h"
#include "tests/kit/company.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Readable failure messages for voucher records.
void PrintTo(const BillAlloc& bill, std::ostream* os);
void PrintTo(const InvLine& line, std::ostream* os);
void PrintTo(const Entry& entry, std::ostream* os);
void PrintTo(const Voucher& v, std::ostream* os);

namespace kit {

// The id of the voucher type of that name; throws when there is none.
int64_t vtype_id(Books& books, const std::string& name);

// A bill-wise ledger under the group (Sundry Debtors unless given) with its credit days.
int64_t party(Company& co, const std::string& name, int credit_days = 0,
              const std::string& group = "Sundry Debtors");
int64_t cost_centre(Company& co, const std::string& name);
int64_t godown(Company& co, const std::string& name);
// A stock item kept in batches.
int64_t batch_item(Company& co, const std::string& name);
// A voucher type of the base with its numbering; returns its id.
int64_t numbered_type(Company& co, const std::string& name, const std::string& base,
                      const std::string& prefix, int width, const std::string& suffix = "",
                      int start = 1, const std::string& numbering = "Automatic", bool prevent_dup = true);

// One ledger line (debit positive), optionally with bills.
Entry line_of(int64_t ledger, int64_t amount, std::vector<BillAlloc> bills = {});
BillAlloc bill(const std::string& kind, const std::string& name, int64_t amount, int32_t due = 0);
InvLine stock(int64_t item, double qty, double rate, int64_t amount, const std::string& batch = "");

// A voucher of the named type (looked up by name) with its entries.
Voucher voucher(Books& books, const std::string& type, int32_t date, std::vector<Entry> entries,
                int64_t party = 0, const std::string& number = "");

// Inserts a bare voucher row (no entries) with that number, for numbering tests; returns its id.
int64_t raw_voucher(Company& co, int64_t vtype, const std::string& number, int32_t date = 20260410);

// Inserts `count` journals straight into the tables, each owing "Bulk Mill" (a creditor)
// 100 + its id for "Rent" (either made when the books lack it), over 300 days from 1-Apr-26; the kept sums are the caller's.
void bulk_mill_journals(Company& co, int count);

// The count of history rows with that kind and action.
int64_t history_count(Company& co, const std::string& kind, const std::string& action);

}
