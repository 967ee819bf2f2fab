// Vouchers picked in a long Day Book's order: one by one, from one on to the end, and the
// union of two such picks, each counted as it is made.
#include <gtest/gtest.h>

#include <vector>

#include "reports/report_pages.h"

namespace {

VoucherKey at(int32_t date, int64_t id) { return VoucherKey{date, id}; }

// The vouchers of 1 to 10 April, one a day, id = day.
std::vector<VoucherKey> month()
{
    std::vector<VoucherKey> out;
    for (int d = 1; d <= 10; ++d) out.push_back(at(20260400 + d, d));
    return out;
}

std::vector<int64_t> picked(const VoucherPicks& p)
{
    std::vector<int64_t> out;
    for (const VoucherKey& v : month())
        if (p.has(v)) out.push_back(v.id);
    return out;
}

TEST(VoucherPicks, OneByOneAndToTheEnd)
{
    VoucherPicks p;
    EXPECT_TRUE(p.empty());
    p.toggle(at(20260402, 2));
    p.toggle(at(20260409, 9));
    EXPECT_EQ(picked(p), (std::vector<int64_t>{2, 9}));
    EXPECT_EQ(p.count(), 2);

    // From the 7th on (4 vouchers): the 9th is in the range now.
    p.add_to_end(at(20260407, 7), 4);
    EXPECT_EQ(picked(p), (std::vector<int64_t>{2, 7, 8, 9, 10}));
    EXPECT_EQ(p.count(), 5);
    // One of the range left out, then picked again.
    p.toggle(at(20260408, 8));
    EXPECT_EQ(picked(p), (std::vector<int64_t>{2, 7, 9, 10}));
    EXPECT_EQ(p.count(), 4);
    // A later start changes nothing but brings back those left out after it.
    p.add_to_end(at(20260408, 8), 3);
    EXPECT_EQ(picked(p), (std::vector<int64_t>{2, 7, 8, 9, 10}));
    EXPECT_EQ(p.count(), 5);
    // An earlier start takes in what was picked one by one after it.
    p.toggle(at(20260409, 9));
    p.add_to_end(at(20260402, 2), 9);
    EXPECT_EQ(picked(p), (std::vector<int64_t>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(p.count(), 9);
    // From the first: every voucher.
    p.add_to_end(VoucherKey{}, 10);
    EXPECT_EQ(p.count(), 10);
    EXPECT_EQ(picked(p).size(), 10u);
}

TEST(VoucherPicks, TheUnionOfTwo)
{
    struct Case {
        const char* name;
        std::vector<int64_t> a_ids;
        int64_t a_from; // 0: no range
        std::vector<int64_t> a_out;
        std::vector<int64_t> b_ids;
        int64_t b_from;
        std::vector<int64_t> b_out;
    };
    const std::vector<Case> cases = {
        {"ones", {1, 3}, 0, {}, {3, 5}, 0, {}},
        {"range after ones", {1, 8}, 0, {}, {}, 6, {9}},
        {"range before range", {}, 6, {7}, {2}, 4, {5, 7}},
        {"range after range", {}, 3, {5, 8}, {}, 6, {8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto make = [](const std::vector<int64_t>& ids, int64_t from, const std::vector<int64_t>& out) {
            VoucherPicks p;
            for (int64_t id : ids) p.toggle(at(20260400 + int32_t(id), id));
            if (from != 0) p.add_to_end(at(20260400 + int32_t(from), from), 11 - from);
            for (int64_t id : out) p.toggle(at(20260400 + int32_t(id), id));
            return p;
        };
        VoucherPicks a = make(c.a_ids, c.a_from, c.a_out);
        const VoucherPicks b = make(c.b_ids, c.b_from, c.b_out);
        std::vector<int64_t> either;
        for (const VoucherKey& v : month())
            if (a.has(v) || b.has(v)) either.push_back(v.id);
        a.add(b);
        EXPECT_EQ(picked(a), either);
        EXPECT_EQ(a.count(), int64_t(either.size()));
    }
}

}
