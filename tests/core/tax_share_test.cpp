// A tax shared over the parts of a voucher: whole paise adding up to the tax, each
// within a paisa of its exact share, and the parts of one code and rate together
// getting what they would as one part.
#include "core/gst.h"
#include "core/tax_share.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

TEST(TaxShare, RowsOfOneCodeAndRateAddUpToTheirSummaryRow)
{
    std::mt19937 rng(112);
    const double rates[] = {0.125, 0.25, 3, 5, 18, 28, 0.0625};
    const char* codes[] = {"7102", "7113", "1006", ""};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::vector<TaxPart> rows;
        const int n = 1 + int(rng() % 9);
        long double exact_sum = 0;
        for (int i = 0; i < n; ++i) {
            const double rate = rates[rng() % 7];
            const int64_t amount = int64_t(rng() % 1000000000) + 1;
            rows.push_back({codes[rng() % 4], rate, tax_weight(amount, rate)});
            exact_sum += static_cast<long double>(rows.back().weight);
        }
        const int64_t tax = std::llround(static_cast<double>(exact_sum / 100000));
        const std::vector<int64_t> shares = share_tax(tax, rows);
        std::map<std::pair<std::string, double>, std::pair<__int128, int64_t>> groups;
        int64_t sum = 0;
        for (size_t i = 0; i < rows.size(); ++i) {
            sum += shares[i];
            const long double exact = static_cast<long double>(tax) * static_cast<long double>(rows[i].weight) / exact_sum;
            EXPECT_LE(std::fabs(static_cast<double>(exact) - double(shares[i])), 1.0) << i;
            auto& g = groups[{rows[i].code, rows[i].rate}];
            g.first += rows[i].weight;
            g.second += shares[i];
        }
        EXPECT_EQ(sum, tax);
        std::vector<TaxPart> summary;
        std::vector<int64_t> want;
        for (const auto& [key, g] : groups) {
            summary.push_back({key.first, key.second, g.first});
            want.push_back(g.second);
        }
        EXPECT_EQ(share_tax(tax, summary), want);
    }
}

TEST(TaxShare, EdgeCases)
{
    EXPECT_EQ(share_tax(100, {}), std::vector<int64_t>{});
    EXPECT_EQ(share_tax(5, {{"a", 0, 0}, {"b", 0, 0}}), (std::vector<int64_t>{3, 2}));  // equal shares, halves up
    EXPECT_EQ(share_tax(-5, {{"a", 5, 1}, {"b", 5, 1}}), (std::vector<int64_t>{-3, -2}));
    // Taken by code, then rate: the order given does not decide who gets the odd paisa.
    EXPECT_EQ(share_tax(1, {{"b", 5, 1}, {"a", 5, 1}}), (std::vector<int64_t>{0, 1}));
    // Weights past 128 bits when multiplied by the tax still share the whole tax.
    const __int128 huge = __int128(1) << 120;
    const std::vector<int64_t> big = share_tax(999999999999, {{"a", 5, huge}, {"b", 5, huge}});
    EXPECT_EQ(big[0] + big[1], 999999999999);
    EXPECT_LE(std::llabs(big[0] - big[1]), 1);
}

}
