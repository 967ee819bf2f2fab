// Invoice slots from a total or a daily average: how many invoices, on which working days
// and for how much. Each invoice gets a weight between 0.6 and 1.4 and its share of the
// amount in whole rupees; the last one takes the rest, paise included.
#include "gensales/planner.h"

#include "util/money.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gensales {

namespace {

double weight_draw(SalesPlanner& p)
{
    const double r = p.uniform();
    return r >= 1.0 ? 1.4 : r * 0.8 + 0.6;
}

struct Weighted {
    int32_t date;
    double weight;
};

}

void plan_total_slots(SalesPlanner& p, const std::vector<int32_t>& days)
{
    const GenSettings& s = p.settings;
    const auto d_count = static_cast<uint64_t>(days.size());
    std::vector<Weighted> weighted;

    const bool by_day = s.basis == "avg" || (s.count < 1 && (s.pdmin > 0 || s.pdmax > 0));
    if (by_day) {
        for (int32_t day : days) {
            const int lo = s.pdmin > 0 ? s.pdmin : s.day_floor > 0 ? s.day_floor : 1;
            const int hi = std::max(s.pdmax, lo);
            const uint32_t u = p.draw();
            const uint32_t k = static_cast<uint32_t>(lo) + u % (static_cast<uint32_t>(hi - lo) + 1u);
            if (weighted.size() + k > static_cast<uint64_t>(kMostInvoices))
                throw std::runtime_error(too_many_invoices(static_cast<int64_t>(weighted.size() + k)) + " or more");
            for (uint32_t i = 0; i < k; ++i) weighted.push_back({day, weight_draw(p)});
        }
    } else {
        const uint64_t n = s.count >= 1 ? static_cast<uint64_t>(s.count) : 2 * d_count;
        if (n > static_cast<uint64_t>(kMostInvoices)) throw std::runtime_error(too_many_invoices(static_cast<int64_t>(n)));
        for (uint64_t i = 0; i < n; ++i) weighted.push_back({days[i * d_count / n], weight_draw(p)});
    }

    const int64_t amount = s.basis == "avg" ? static_cast<int64_t>(d_count) * s.avg : s.total;
    if (amount < 1) throw std::runtime_error("Give the amount of sales");

    double w_sum = 0.0;
    for (const Weighted& w : weighted) w_sum += w.weight;
    int64_t rest = amount;
    for (size_t j = 0; j < weighted.size(); ++j) {
        const Weighted& w = weighted[j];
        if (j + 1 < weighted.size()) {
            auto a = static_cast<int64_t>(std::round(static_cast<double>(amount) * w.weight / w_sum / 100.0)) * 100;
            a = std::min(a, rest); // the shares never pass the amount asked
            if (a > 0) {
                p.slots.push_back({.date = w.date, .amount = a, .party = s.party});
                rest -= a;
            }
        } else if (rest > 0) {
            p.slots.push_back({.date = w.date, .amount = rest, .party = s.party});
        }
    }
}

}
