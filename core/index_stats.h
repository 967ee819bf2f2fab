// The planner's figures for partial indexes. ANALYZE writes no row for an index that holds
// nothing at the time, and SQLite then takes such an index for half its table: past a
// million vouchers the few left out of the kept totals were read by a pass over every
// voucher instead of through their own index. A row giving the index's real size is added
// wherever its table has figures and the index has none.
#pragma once
#include "core/db.h"

// True when a partial index of a table with figures in sqlite_stat1 has none of its own.
bool partial_index_stats_missing(Db& db);

// Adds the missing rows (the index's own count of entries, at least one) and has the
// connection read the figures again. Writes nothing when none is missing.
void keep_partial_index_stats(Db& db);
