// Each voucher's net on each ledger it has lines on, summed per ledger, date and voucher
// type in the company file. `party_nets` holds the debit and the credit side of those nets
// (a voucher with lines on both sides of a ledger counts once, by its net) and, apart, the
// same of the vouchers whose own party the ledger is, over the vouchers the kept monthly
// totals count (core/month_totals.h). A party's newest open amounts are read from it date
// by date. Triggers mark the dates a change touches (`party_net_marks`; the date 0 marks
// every date) and a reader works the marked dates out afresh. Derived data: never recorded
// for sync.
#pragma once
#include "core/db.h"

#include <array>
#include <cstdint>
#include <vector>

// Creates the tables and triggers when missing; when one was missing, marks every date.
// Safe to run on every open.
void install_party_nets(Db& db);

// Works the marked dates out afresh and clears their marks, unless none is marked: read
// without the write lock and written in short transactions, each part of the dates worked
// out and written in one snapshot of the books. False when some part needs a write the
// connection cannot make (a lock held elsewhere past a few tries, a read-only file, a
// transaction already open): the dates not written stay marked. False too, with nothing
// done, when the marked dates hold more vouchers than the connection's limit of kept work
// (Db::limit_kept_work), which it notes. A part holds dates of up to `part_vouchers` vouchers
// (a date of more alone).
bool refresh_party_nets(Db& db, int64_t part_vouchers = 100000);

// True when some date is marked stale.
bool party_nets_marked(Db& db);

// One voucher's nets as rows of the table (ledger, date, vtype, debit, credit, own debit, own
// credit), as the working-out of its date counts them: none for a voucher it leaves out. False
// when a figure is not a whole number, which only the working-out of the whole date sums as
// the books' own sums do.
bool voucher_nets(Db& db, int64_t voucher, std::vector<std::array<int64_t, 7>>& out);
