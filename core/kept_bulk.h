// Many vouchers added at once without the per-row upkeep of the kept figures and the change
// capture: inside the writer's own transaction the bulk switch (core/kept_table.h) turns
// their triggers off, and before the commit the writer brings up to date, set by set, what
// they would have done row by row for the vouchers it added: the kept sums gain their lines,
// the kept figures worked out later are marked stale, and the new rows get their uids and
// are queued to be sent. Another connection never sees the switch on nor the sums behind.
// Vouchers are deleted the same way, a batch at a time (delete_kept_bulk); a change of a
// voucher is written with the switch off.
#pragma once
#include "core/db.h"

#include <cstdint>
#include <span>

// Turns the switch on (inside a transaction) and answers the id the next new voucher gets.
int64_t begin_kept_bulk(Db& db);

// For the vouchers from id first_voucher on (and any synced row added meanwhile): the kept
// sums, the marks (every date and item when `every`, else the dates and items they touch)
// and the capture; then turns the switch off. Call before committing.
void end_kept_bulk(Db& db, int64_t first_voucher, bool every);

// Deletes the vouchers of these ids (in this order; an id not found is passed over) with
// their rows, the switch on meanwhile: first what their delete triggers would do, set by set
// (the kept sums lose their lines, the dates and items they touch are marked, their
// deletions queued to be sent), then the vouchers, then the kept highest numbers forgotten as
// the triggers forget them. Call inside the writer's transaction; the switch is off again
// when it returns, and when it throws the writer rolls its transaction back (part of the
// upkeep may be done). Answers how many vouchers it deleted.
int64_t delete_kept_bulk(Db& db, std::span<const int64_t> ids);
