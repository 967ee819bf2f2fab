// Sharing a whole amount out over parts: whole paise, in proportion to weights, that add
// up to the whole exactly. Printed tax summaries and a document's row taxes use it, so
// the rows always add up to the tax posted.
#pragma once
#include <cstdint>
#include <vector>

// total shared out in proportion to the weights, whole paise that add up to total
// exactly (the paise left over go to the largest remainders); equal shares when the
// weights sum to 0.
std::vector<int64_t> apportion(int64_t total, const std::vector<__int128>& weights);
std::vector<int64_t> apportion(int64_t total, const std::vector<int64_t>& weights);
