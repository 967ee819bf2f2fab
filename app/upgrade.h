// The data upgrade: a company kept in an older data structure lacks the indexes
// of the current one, and big books open slowly. App::offer_upgrade asks, then a
// stoppable step job flushes the write-ahead log, keeps a copy of the database
// file ("books-before-upgrade.db"), builds the indexes one statement per step,
// refreshes the statistics and finally records the current data version.
// Stopping leaves the version as it was, so the offer comes again next time.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/jobs.h"

class App;

// The kept copy of the database, next to books.db.
inline constexpr const char* kUpgradeCopyName = "books-before-upgrade.db";

// What the job keeps across timer ticks: the statements (the index statements
// of the current data version, then "ANALYZE") and the step index, -1 before the
// first step.
struct UpgradeJob {
    std::vector<std::string> statements;
    int index = -1;
};

// The question asked before upgrading a company of `vouchers` vouchers.
std::string upgrade_question(int64_t vouchers);

// One step of the job; true while more steps remain. The first call checkpoints
// the log and copies the file; each further call runs one statement. The state
// counts n + 1 steps in all for n statements.
bool upgrade_step(App& app, UpgradeJob& job, StepProgress& state);

// The job's ends: finished (records the data version) and stopped (the version stays).
void upgrade_finished(App& app);
void upgrade_stopped(App& app);
