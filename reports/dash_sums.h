// The Dashboard's sums of a period from the sums kept per day (core/dash_days.h): the
// period's sales (neither optional nor cancelled) per customer (the sum of each sale's
// item lines that belong to its entries, else its last line posted to its party) and per
// item (amount and quantity), and the amounts of its receipts and payments (of each, the
// sum of its lines on its party, else its first line, as a positive amount). Unmarked
// days and whole months are read as kept, marked days worked out afresh and kept again;
// vouchers dated on no calendar day are read from their rows.
#pragma once
#include "core/books.h"
#include "core/dash_days.h"
#include "core/dash_lines.h" // add_dash_quantity

#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

struct DashSums {
    std::unordered_map<int64_t, int64_t> by_party;
    std::unordered_map<int64_t, int64_t> by_item;
    // Kept: each item's quantity in ten-thousandths (the fields of a DashRow beyond amount).
    std::unordered_map<int64_t, DashRow> items;
    // Worked out in one pass over the period: each item's quantity summed line by line.
    std::map<int64_t, double> quantities;
    bool passed = false; // the quantities are those of one pass
    int64_t receipts = 0;
    int64_t payments = 0;
};

// The sums of the dates from..to; without `lists`, the receipts and payments alone.
// Marked dates are worked out and kept again when the file can be written at once; many
// marked dates (every date after an import or a file of an earlier version) are worked
// out month by month, in parts, except past the connection's limit of kept work
// (Db::limit_kept_work), where the period alone is worked out and nothing kept.
DashSums dash_sums(Books& books, int32_t from, int32_t to, bool lists);

// The quantity a line-by-line sum of an item's stored quantities (in doubles, in the order
// of the sales) shows through fmt_qty, as the kept whole ten-thousandths give it, when they
// prove it: every quantity an exact ten-thousandth, and the rounding of the doubles' sum
// too small to reach any digit or the whole-number test fmt_qty makes. Empty otherwise.
std::optional<double> kept_quantity(const DashRow& item);

// The item's quantity sold in the period, summed line by line in the sales' order: by
// date and voucher, then by entry and line.
double sold_quantity(Books& books, int64_t item, int32_t from, int32_t to);

// The quantities of these items, as a pass over the period's sales sums them.
std::map<int64_t, double> dash_quantities(Books& books, const DashSums& sums, const std::vector<int64_t>& items,
                                          int32_t from, int32_t to);

// Whether the marked dates hold more than `vouchers` vouchers: the Dashboard works them out
// before it shows.
bool dash_work_exceeds(Books& books, int64_t vouchers);
