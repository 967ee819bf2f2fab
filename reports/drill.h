// Drill keys: the text a report line carries to say what Enter on it opens, and the
// next request a drilled key becomes.
//
//   kind ":" id                          ledger:42, galter:-5 (a record by its id)
//   "daybook:" id ":" from ":" to ":" vt the Day Book of a period, optionally one voucher type
//   "ledgerv:" id ":" from ":" to        a ledger's vouchers for a period
//   kind "~" text                        register~Sales, gstr1sec~b2cs (a kind with a text)
//
// A zero date in a key keeps the current report's date. The viewers open "voucher",
// "lalter", "galter", "ialter" and "valter" themselves; every other key goes through
// parse_drill_key.
#pragma once
#include "reports/report.h"

#include <cstdint>
#include <string>
#include <string_view>

std::string drill_key(std::string_view kind, int64_t id);

// The next request: the current period, column switches and naming mode, every other
// switch at its default. "ledger" opens the monthly summary ("lmonth") and "ledgerv"
// the ledger's vouchers ("ledger").
RQuery parse_drill_key(const RQuery& current, std::string_view key);
