// The ledgers whose balances this connection's own writes may have changed since they
// were last taken. Temporary triggers (the connection's own, never in the file) note the
// ledger of every entry line written, the ledgers of every voucher whose date or posting
// flags change or that goes, and every ledger master written; a write to the groups or to
// the company's year and books start notes that every ledger may have changed. Writes
// of other connections are not seen: a holder of balances also watches the file's data
// version.
#pragma once
#include <cstdint>
#include <vector>

class Db;

struct TouchedLedgers {
    bool all = false;          // anything may have changed
    std::vector<int64_t> ids;  // else these ledgers, in order
};

// Starts noting, when not yet noting on this connection, and forgets what was noted.
void watch_ledgers(Db& db);

// What was noted since the last watch_ledgers or take_touched_ledgers, forgotten as it is
// returned. Everything when the connection is not being watched.
TouchedLedgers take_touched_ledgers(Db& db);
