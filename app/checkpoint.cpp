// Copying the open company's write-ahead log back into its file at idle time. A save only
// appends to the log (core/db.h); the copy waits until keys and mouse have rested for a
// moment, so it never lengthens a save. Nothing saved depends on it: until the copy the
// log is part of the database, and it is recovered on the next open after a crash.
#include <mutex>
#include <shared_mutex>

#include "app/app.h"

void App::schedule_checkpoint()
{
    if (company_open && books.db.is_open() && books.db.wal_pending()) set_timer(kTimerCheckpoint, kCheckpointIdleMs);
}

void App::checkpoint_idle()
{
    kill_timer(kTimerCheckpoint);
    if (!company_open || !books.db.is_open()) return;
    if (waiting()) {
        // Nothing on the window's thread touches the books while a wait shows.
        set_timer(kTimerCheckpoint, kCheckpointIdleMs);
        return;
    }
    // A background job may be using the books: the window's thread only tries the lock.
    std::unique_lock<std::shared_mutex> hold(lock, std::try_to_lock);
    if (hold.owns_lock() && books.db.checkpoint()) return;
    schedule_checkpoint();
}
