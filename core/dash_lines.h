// The Dashboard's sums of single vouchers: what each voucher adds to the rows kept per day
// (core/dash_days.h). The one rule, read by whoever gathers the rows: a period, a month or
// a day worked out in one pass, or one voucher's own rows for a save that keeps its dates
// by difference.
#pragma once
#include "core/dash_days.h"
#include "core/db.h"

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

// Rows by date (0 where undated), kind and id.
using DashRowMap = std::map<std::tuple<int64_t, int64_t, int64_t>, DashRow>;

// Quantities are kept whole only below this many ten-thousandths, so every sum stays exact.
constexpr int64_t kDashQtyLimit = int64_t(1) << 53;

// Whether the whole number is a calendar day (yyyymmdd): only those are kept.
bool dash_calendar_day(int64_t date);

// Counts one item line of the quantity into the row's quantity fields.
void add_dash_quantity(DashRow& row, double qty);

// The rows of the vouchers a condition on `v` selects (its ?s bound with `binds`): the
// sales and their lines (in the order of date, voucher and, within a sale, entry and line,
// so that an item's quantities add up in one order on every read; into `quantities` when
// given) and the receipts and payments. Each row is keyed by the voucher's date, or by 0
// when `dated` is false.
void dash_work_out(Db& db, const std::string& where, const std::vector<int64_t>& binds, bool dated, DashRowMap& rows,
                   std::map<int64_t, double>* quantities = nullptr);

// The rows the voucher adds to its date's kept rows; none when it is gone or dated on no
// calendar day (such a voucher is read each time).
std::vector<DashRow> voucher_dash_rows(Db& db, int64_t voucher);
