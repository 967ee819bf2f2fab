// The GSTR-3B and CMP-08 figures kept per date in the company file: for every date (yyyymmdd)
// rows of a key, five whole numbers and bytes that the GST engine writes and reads back (its
// sums and the counts of its checks, gst/gstr3b_kept.h). Triggers on the vouchers, their ledger and
// item lines, and the masters those figures read (ledgers, groups, items, voucher types,
// the company's GST details) mark the dates a change touches (`gst3b_marks`; the date 0
// marks every date). Only whole-number dates are kept.
#pragma once
#include "core/db.h"
#include "core/kept_table.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Gst3bDayRow {
    int64_t date = 0;
    std::string key;
    int64_t a = 0, b = 0, c = 0, d = 0, e = 0;
    std::string bytes{}; // a list kept whole (the engine's encoding), else empty
};

// Creates the tables and their triggers when missing; when any was missing, marks every
// date. Safe to run on every open.
void install_gst3b_days(Db& db);

// Whether the file keeps its rows in an earlier layout, which opening the file replaces.
bool gst3b_days_outdated(Db& db);

// Whether the kept rows are of every kind this build keeps: rows kept by an earlier build
// lack the kinds added since, and every date is worked out again as if marked. The mark that
// they are, set with a full fill.
bool gst3b_rows_current(Db& db);
void set_gst3b_rows_current(Db& db);

// Marks the dates of the vouchers from id first_voucher on and of those of the same type and
// number, as the voucher triggers mark each one: for a writer that added them with the
// triggers off (core/kept_bulk.h).
void mark_gst3b_numbers_from(Db& db, int64_t first_voucher);

// The same for the vouchers `vouchers` (a FROM clause naming them v): for a writer about to
// delete them with the triggers off.
void mark_gst3b_numbers_of(Db& db, std::string_view vouchers);

// True when the marked dates (every date, under the mark of every date or rows of an earlier
// kind) hold more than `vouchers` vouchers: counted only that far.
bool gst3b_marks_exceed(Db& db, int64_t vouchers);

// The kept rows of the dates from..to, in date order.
std::vector<Gst3bDayRow> read_gst3b_days(Db& db, int64_t from, int64_t to);

// Keeps these rows in place of those of the dates and clears the dates' marks. The caller
// holds the write lock.
void write_gst3b_days(Db& db, const std::vector<int64_t>& dates, const std::vector<Gst3bDayRow>& rows);

// Replaces every kept row with these and clears every mark. The caller holds the write lock.
void replace_gst3b_days(Db& db, const std::vector<Gst3bDayRow>& rows);
