// Largest-remainder sharing of whole paise.
#include "util/apportion.h"

#include <algorithm>

namespace {

__int128 magnitude(__int128 v) { return v < 0 ? -v : v; }

}

std::vector<int64_t> apportion(int64_t total, const std::vector<__int128>& weights)
{
    std::vector<int64_t> out(weights.size(), 0);
    if (weights.empty())
        return out;
    std::vector<__int128> use = weights;
    // Weights held below 2^62 each, so that total times a weight, and their sum, stay
    // within 128 bits; only their proportions matter.
    __int128 largest = 0;
    for (__int128 w : use)
        largest = std::max(largest, magnitude(w));
    while (largest >= (__int128(1) << 62)) {
        for (__int128& w : use)
            w /= 2;
        largest /= 2;
    }
    __int128 sum = 0;
    for (__int128 w : use)
        sum += w;
    if (sum == 0) {  // no weight to go by: equal shares
        use.assign(weights.size(), 1);
        sum = __int128(weights.size());
    }
    const bool flip = sum < 0;
    if (flip)
        sum = -sum;
    // Floor of each exact share, then the paise left over to the largest remainders.
    std::vector<__int128> rem(use.size());
    int64_t given = 0;
    for (size_t i = 0; i < use.size(); ++i) {
        __int128 num = __int128(total) * (flip ? -use[i] : use[i]);
        __int128 q = num / sum, r = num % sum;
        if (r < 0) {
            q -= 1;
            r += sum;
        }
        out[i] = int64_t(q);
        rem[i] = r;
        given += out[i];
    }
    int64_t left = total - given;  // 0 <= left < the number of rows
    std::vector<size_t> order(use.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&rem](size_t a, size_t b) { return rem[a] > rem[b]; });
    for (size_t k = 0; left > 0 && k < order.size(); ++k, --left)
        out[order[k]] += 1;
    return out;
}

std::vector<int64_t> apportion(int64_t total, const std::vector<int64_t>& weights)
{
    return apportion(total, std::vector<__int128>(weights.begin(), weights.end()));
}
