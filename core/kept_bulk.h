// Many vouchers added at once without the per-row upkeep of the kept figures and the change
// capture: inside the writer's own transaction the bulk switch (core/kept_table.h) turns
// their triggers off, and before the commit the writer brings up to date, set by set, what
// they would have done row by row for the vouchers it added: the kept sums gain their lines,
// the kept figures worked out later are marked stale, and the new rows get their uids and
// are queued to be sent. Another connection never sees the switch on nor the sums behind.
// Only for adding vouchers: a change or deletion of a voucher is written with the switch off.
#pragma once
#include "core/db.h"

#include <cstdint>

// Turns the switch on (inside a transaction) and answers the id the next new voucher gets.
int64_t begin_kept_bulk(Db& db);

// For the vouchers from id first_voucher on (and any synced row added meanwhile): the kept
// sums, the marks (every date and item when `every`, else the dates and items they touch)
// and the capture; then turns the switch off. Call before committing.
void end_kept_bulk(Db& db, int64_t first_voucher, bool every);
