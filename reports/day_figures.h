// The Day Book's figures per date and voucher type over a period (core/day_totals.h):
// what the Day Book's total and the voucher registers add up.
#pragma once
#include "core/books.h"
#include "core/day_totals.h"

#include <cstdint>
#include <string>
#include <vector>

// Every date and type of the period with a voucher listed, in no set order; valid until the
// next call on the thread. Figures kept in the company file are read and the stale ones
// worked out afresh (and kept again when the file can be written at once). Marked dates of
// more vouchers than the connection's limit of kept work (Db::limit_kept_work) are worked
// out for this read alone and left marked, which the connection notes.
const std::vector<DayTotal>& day_figures(Books& books, int32_t from, int32_t to);

// Works out the figures of every marked date and keeps them (when the file can be written at
// once), for the readers after; what could not be kept is left to them. Past the
// connection's limit of kept work it does nothing but note it.
void keep_day_figures(Books& books);

// Whether the report of this kind reads the kept day totals (the Day Book, the registers,
// Statistics).
inline bool reads_day_totals(const std::string& kind)
{
    return kind == "daybook" || kind == "register" || kind == "stats";
}
