// Per-ledger monthly totals kept in the company file by the database itself.
// `month_totals` holds, for every ledger and month (yyyymm), the debits, the credits (as a
// positive number) and the count of entry lines of the vouchers that always count as
// posted: accounting vouchers, not optional, not cancelled, not post-dated, on a real
// calendar date. Triggers on `entries` and `vouchers` keep it on every write path (saving,
// altering, deleting, cancelling, imports, applying synced changes), so balances read
// whole months from it and only the edges of a period and the post-dated vouchers from
// the entries. The table is derived data: it is never recorded for sync, and it is
// rebuilt from the entries whenever it or one of its triggers is missing.
#pragma once
#include "core/db.h"

#include <cstdint>
#include <string>
#include <string_view>

// Creates the table, its triggers and the index of the vouchers it leaves out, when
// missing; refills the table from the entries when it or a trigger was missing.
// Safe to run on every open.
void install_month_totals(Db& db);

// Empties the table and fills it again from the entries.
void rebuild_month_totals(Db& db);

// Adds the entries of the vouchers from id first_voucher on to the monthly and daily totals,
// as their triggers add each one: for a writer that added them with the triggers off.
void add_kept_totals_from(Db& db, int64_t first_voucher);

// Takes the entries of the vouchers `vouchers` (a FROM clause naming them v) away from the
// monthly and daily totals, as their delete triggers take each one away: for a writer about
// to delete them with the triggers off.
void take_kept_totals_of(Db& db, std::string_view vouchers);

// `ledger_days` holds the same totals per ledger and day (a yyyymmdd `date`), under the
// same condition and kept the same way, so a month a period covers only in part is read
// from a row per ledger and day instead of from the entries. Indexed by date as well.
void install_ledger_days(Db& db);
void rebuild_ledger_days(Db& db);

// The condition that the voucher whose columns carry `prefix` ("v.", "NEW.", "") is
// counted in the kept totals.
std::string kept_voucher_sql(std::string_view prefix);

// The same condition for a voucher already known to be dated within the calendar days of
// one month, where every whole number is a calendar day.
std::string kept_in_month_sql(std::string_view prefix);

// The condition that a voucher is left out of the kept totals whatever its posting
// flags: post-dated, or dated on no calendar day. Its text matches the partial index
// over such vouchers, so a query carrying it finds them without reading every voucher.
std::string left_out_voucher_sql(std::string_view prefix);

// Days of the month yyyymm by the calendar; 31 for a month number outside 1-12.
int days_in_month(int64_t month);
