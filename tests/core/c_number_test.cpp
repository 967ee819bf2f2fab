// Numbers read from stored texts the way C's atoi and atof read them.
#include "core/c_number.h"

#include <gtest/gtest.h>

namespace {

// Lenient number parsing is checked row by row: leading blanks and one sign are accepted, reading
// stops at the first character that does not fit, and text without a number gives 0.
TEST(CNumber, IntegersAndDecimalsFromStoredText)
{
    struct IntRow {
        const char* text;
        int32_t expected;
    };
    // Values out of range stop at the nearest limit and do not wrap round.
    const std::vector<IntRow> ints = {
        {"20260401", 20260401}, {"4x", 4},        {"", 0},   {"abc", 0},          {"  -12", -12},
        {"+7", 7},              {"--7", 0},       {"0042", 42}, {"99999999999", 2147483647},
        {"-99999999999", -2147483647 - 1}, {"10003", 10003}, {"1.9", 1},
    };
    for (const IntRow& r : ints) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(c_atoi(r.text), r.expected);
    }
    // The 64-bit reader stops at its own largest value in the same way.
    EXPECT_EQ(c_atoll("99999999999999999999999"), INT64_MAX);

    struct RealRow {
        const char* text;
        double expected;
    };
    const std::vector<RealRow> reals = {
        {"1", 1.0}, {"1.5", 1.5}, {" 0.125x", 0.125}, {"-2.5", -2.5}, {"", 0.0}, {"x1", 0.0}, {"+3", 3.0},
    };
    for (const RealRow& r : reals) {
        SCOPED_TRACE(r.text);
        EXPECT_DOUBLE_EQ(c_atof(r.text), r.expected);
    }
}

}
