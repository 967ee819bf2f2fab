// The Day Book's totals kept per date and voucher type in the company file: for every date
// (yyyymmdd) and type the debits and credits of its vouchers as the Day Book totals them,
// the count of the vouchers it lists and of those it totals (neither optional nor
// cancelled), which the voucher registers add up by month, and the sum of the totalled
// vouchers' list amounts, which the lists of documents show. Triggers on the vouchers,
// their ledger lines, their item lines and the voucher types mark the dates a change
// touches (`day_marks`; the date 0 marks every date);
// the reader works out the marked dates afresh and writes them back. Only whole-number
// dates are kept: a voucher dated otherwise is never stored or marked here.
#pragma once
#include "core/db.h"
#include "core/kept_table.h"

#include <cstdint>
#include <vector>

// The Day Book's figures of the vouchers of one type on one date.
struct DayTotal {
    int64_t date = 0;
    int64_t vtype = 0;
    int64_t debit = 0;
    int64_t credit = 0;
    int64_t vouchers = 0; // listed
    int64_t counted = 0;  // totalled
    // Of the totalled vouchers of any type, each one's list amount: the absolute amount of
    // its last line on its own party (by seq, a NULL seq lowest, then by line id), else of
    // its first line (a NULL seq first, then by seq and id), else 0.
    int64_t listed = 0;
    bool operator==(const DayTotal&) const = default;
};

// The mark that stands for every date.
inline constexpr int64_t kEveryDate = 0;

// Creates the tables, their triggers and the column of list amounts when missing; when any
// was missing, marks every date. Safe to run on every open.
void install_day_totals(Db& db);


// True when the marked dates (every date, under the mark of every date) hold more than
// `vouchers` vouchers: counted only that far.
bool day_marks_exceed(Db& db, int64_t vouchers);

// The kept rows of the dates from..to, in date and type order.
std::vector<DayTotal> read_day_totals(Db& db, int64_t from, int64_t to);

// Keeps the figures of these dates in place of their kept rows (a date with no voucher keeps
// none) and clears their marks. The caller holds the write lock.
void write_day_totals(Db& db, const std::vector<int64_t>& dates, const std::vector<DayTotal>& rows);

// Replaces every kept row with these and clears every mark. The caller holds the write lock.
void replace_day_totals(Db& db, const std::vector<DayTotal>& days);
