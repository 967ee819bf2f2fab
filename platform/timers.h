// The window's timer table: timers are set and killed by id, run on the
// window's thread by the event loop (never on a thread of their own). A timer
// is periodic until killed; setting an id again replaces it. Ticks that were
// missed while the loop was busy collapse into one, as window timers do.
#pragma once
#include <cstdint>
#include <map>
#include <optional>

namespace plat {

class TimerTable {
public:
    // Arms (or re-arms) timer id to fire every ms milliseconds from now (at least 1).
    void set(int id, unsigned ms);
    void kill(int id);
    bool active(int id) const;
    bool empty() const { return m_timers.empty(); }

    // The earliest due timer (on equal due times the lowest id), re-armed one
    // full period from now; nothing when no timer is due.
    std::optional<int> take_due();

    // Milliseconds until the next timer is due: 0 when one is due, -1 with no timers.
    int64_t ms_until_next() const;

private:
    struct Entry {
        unsigned period = 1;
        uint64_t due = 0;
    };
    std::map<int, Entry> m_timers;
};

}
