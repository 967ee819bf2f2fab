// The party lines of the vouchers kept per voucher type and date in the company file:
// `party_days` holds, for every type and date, the sum without sign of the lines on each
// voucher's own party, over the vouchers the kept monthly totals count (core/month_totals.h).
// Triggers on `entries` and `vouchers` keep it on every write path, so a period's sales or
// purchases are read from a row per type and date, and only the vouchers the kept totals
// leave out (post-dated, dated on no calendar day) from their lines. Derived data: never
// recorded for sync, and rebuilt whenever the table or one of its triggers is missing.
#pragma once
#include "core/db.h"

#include <string_view>

// Creates the table and its triggers when missing; refills the table when it or a trigger
// was missing. Safe to run on every open.
void install_party_days(Db& db);

// Empties the table and fills it again from the entries.
void rebuild_party_days(Db& db);

// Adds the party lines of the vouchers from id first_voucher on, as the triggers add each
// one: for a writer that added them with the triggers off.
void add_party_days_from(Db& db, int64_t first_voucher);

// Takes the party lines of the vouchers `vouchers` (a FROM clause naming them v) away, as the
// delete triggers take each one away: for a writer about to delete them with the triggers off.
void take_party_days_of(Db& db, std::string_view vouchers);
