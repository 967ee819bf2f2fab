// Running-total sharing of a tax by code and rate.
#include "core/tax_share.h"

#include "core/exact.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// The exact share of the parts up to a running weight, rounded: tax * run / sum.
int64_t share_upto(int64_t tax, Wide run, Wide sum, long double run_approx, long double sum_approx, bool exact)
{
    // `run` and `sum` are only meaningful while `exact` holds, so it is tested first. Even then
    // tax * run may overflow 128 bits, and this one share falls back to long double.
    Wide num = 0;
    if (exact && !__builtin_mul_overflow(Wide(tax), run, &num)) return round_half_away(num, sum);
    const long double share = static_cast<long double>(tax) * run_approx / sum_approx;
    // Rounds the magnitude and puts the sign back, so halves go away from zero: -2.5 gives -3.
    return static_cast<int64_t>(share < 0 ? -std::floor(-share + 0.5L) : std::floor(share + 0.5L));
}

}

std::vector<int64_t> share_tax(int64_t tax, const std::vector<TaxPart>& parts)
{
    std::vector<int64_t> out(parts.size(), 0);
    if (parts.empty()) return out;
    std::vector<size_t> order(parts.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Only indexes are sorted, so `out` keeps the caller's order; stability keeps equal parts in
    // the order given.
    std::stable_sort(order.begin(), order.end(), [&parts](size_t a, size_t b) {
        if (parts[a].code != parts[b].code) return parts[a].code < parts[b].code;
        return parts[a].rate < parts[b].rate;
    });

    std::vector<Wide> weights;
    Wide sum = 0;
    long double sum_approx = 0;
    bool exact = true;
    for (const TaxPart& p : parts) {
        weights.push_back(p.weight);
        // After one overflow `exact` stays false and `sum` is no longer added to; `sum_approx`
        // carries on alone.
        exact = exact && !__builtin_add_overflow(sum, p.weight, &sum);
        sum_approx += static_cast<long double>(p.weight);
    }
    // Avoids dividing by zero. Tax 100 over three such parts has running totals 33, 67, 100,
    // giving 33, 34, 33.
    if (exact ? sum == 0 : sum_approx == 0) {
        weights.assign(parts.size(), 1);
        sum = Wide(parts.size());
        sum_approx = static_cast<long double>(parts.size());
        exact = true;
    }

    Wide run = 0;
    long double run_approx = 0;
    int64_t given = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        const size_t i = order[k];
        if (exact) run += weights[i];
        run_approx += static_cast<long double>(weights[i]);
        // The last part closes the running total on the tax itself.
        const int64_t upto = k + 1 == order.size() ? tax : share_upto(tax, run, sum, run_approx, sum_approx, exact);
        out[i] = upto - given;
        given = upto;
    }
    return out;
}
