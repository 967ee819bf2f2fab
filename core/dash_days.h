// The Dashboard's sums kept per calendar day in the company file: of the sales (neither
// optional nor cancelled) the value per customer and the amount and quantity per item, and
// of the receipts and payments their amounts (reports/dash_sums.h says how each is taken).
// `dash_months` holds the sums of each month's kept days (marked or not), kept with them, so
// a year is read from a few thousand rows and a marked day is taken out of its month. Triggers on the
// vouchers, their ledger and item lines and the voucher types mark the dates a change
// touches (`dash_marks`; the date 0 marks every date); a reader works the marked dates out
// afresh and writes them back. A voucher saved alone keeps its dates by difference instead
// (core/kept_upkeep.h, by the rule of core/dash_lines.h). Only calendar days are kept: a voucher dated otherwise is
// read from its rows each time. Derived data: never recorded for sync.
//
// Quantities are kept in ten-thousandths of a unit as whole numbers, with what tells
// whether their sum is the very figure a sum of the quantities as stored shows: the lines
// whose quantity is no exact ten-thousandth (`inexact`) and those whose quantity is no
// whole number of sixteenths, whose sum in doubles may round (`rounded`).
#pragma once
#include "core/db.h"
#include "core/kept_table.h"

#include <cstdint>
#include <functional>
#include <vector>

// What a row sums: the customer's (`kind` 0, `id` the party or 0) sales value, the item's
// (`kind` 1) amount, quantity and lines, or (`kind` 2) the receipts' (`id` 0) or payments'
// (`id` 1) amount; `lines` counts what it adds up (sales, item lines, vouchers), so a row
// of none is no row.
enum DashKind : int64_t { DashParty = 0, DashItem = 1, DashCash = 2 };

struct DashRow {
    int64_t date = 0; // yyyymmdd, or yyyymm in a month's rows
    int64_t kind = 0;
    int64_t id = 0;
    int64_t amount = 0;
    int64_t qty = 0;     // ten-thousandths
    int64_t qty_abs = 0; // the sum of each line's magnitude, ten-thousandths
    int64_t lines = 0;
    int64_t inexact = 0;
    int64_t rounded = 0;
    bool operator==(const DashRow&) const = default;
};

// Creates the tables and their triggers when missing; when one was missing, marks every
// date. Safe to run on every open.
void install_dash_days(Db& db);

// Marks every date.
void mark_every_dash_day(Db& db);


// True when the marked dates (every date, under the mark of every date) hold more than
// `vouchers` vouchers: counted only that far.
bool dash_marks_exceed(Db& db, int64_t vouchers);

// Hands each kept row of the days from..to, or of the months from..to (yyyymm), to `take`;
// `cash_only` reads kind 2 alone.
void read_dash_days(Db& db, int64_t from, int64_t to, bool cash_only, const std::function<void(const DashRow&)>& take);
void read_dash_months(Db& db, int64_t from, int64_t to, bool cash_only,
                      const std::function<void(const DashRow&)>& take);

// Keeps the rows of these dates in place of their kept rows, in their months' rows too, and
// clears their marks. The caller holds the write lock.
void write_dash_days(Db& db, const std::vector<int64_t>& dates, const std::vector<DashRow>& rows);

// The same for every date from..to (whole months, whose rows are made again from their
// days), clearing every mark within.
void write_dash_span(Db& db, int64_t from, int64_t to, const std::vector<DashRow>& rows);

// Turns the mark of every date into a mark of each date that has a voucher, a kept row or
// a mark, so that the dates can be worked out in parts. The caller holds the write lock.
void spell_out_dash_marks(Db& db);
