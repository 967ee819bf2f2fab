// The timer table behind the window's event loop; its time is tick_ms().
#include "platform/timers.h"

#include "platform/clock.h"

namespace plat {

void TimerTable::set(int id, unsigned ms)
{
    Entry e;
    e.period = ms == 0 ? 1 : ms;
    e.due = tick_ms() + e.period;
    m_timers[id] = e;
}

void TimerTable::kill(int id) { m_timers.erase(id); }

bool TimerTable::active(int id) const { return m_timers.count(id) != 0; }

std::optional<int> TimerTable::take_due()
{
    if (m_timers.empty())
        return std::nullopt;
    uint64_t now = tick_ms();
    auto best = m_timers.end();
    // The map is ordered by id, so the first of equal due times is the lowest id.
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.due <= now && (best == m_timers.end() || it->second.due < best->second.due))
            best = it;
    }
    if (best == m_timers.end())
        return std::nullopt;
    best->second.due = now + best->second.period;
    return best->first;
}

int64_t TimerTable::ms_until_next() const
{
    if (m_timers.empty())
        return -1;
    uint64_t now = tick_ms();
    uint64_t next = UINT64_MAX;
    for (const auto& [id, e] : m_timers)
        next = e.due < next ? e.due : next;
    return next <= now ? 0 : int64_t(next - now);
}

}
