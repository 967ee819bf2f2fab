// The leading decimal number of a typed quantity, rate or percentage.
#include "util/typed_values.h"

#include <gtest/gtest.h>


namespace {

// Checks that leading_number reads the decimal number at the start of a text, skips blanks before
// it, ignores what follows, and gives 0 when no number starts there or it is too large.
TEST(LeadingNumber, Table)
{
    struct Case {
        const char* id;
        const char* text;
        double value;
    };
    // An e belongs to the number when an exponent follows: 25E-1 is 2.5, but 2each stops at 2.
    const Case cases[] = {
        {"1 whole", "12", 12},
        {"2 fraction and unit", "2.5 Nos", 2.5},
        {"3 leading blanks", "   7.25kg", 7.25},
        {"4 sign", "-3", -3},
        {"5 plus sign", "+4.5", 4.5},
        {"6 point first", ".5", 0.5},
        {"7 point last", "5.", 5},
        {"8 exponent", "1e3 units", 1000},
        {"9 negative exponent", "25E-1", 2.5},
        {"10 bare e is a word", "2each", 2},
        {"11 empty", "", 0},
        {"12 a word first", "Nos 5", 0},
        {"13 sign alone", "-", 0},
        {"14 point alone", ".", 0},
        {"15 too large", "1e999", 0},
        {"16 no inf", "inf", 0},
        {"17 no nan", "nan", 0},
        {"18 grouping stops", "1,000", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(leading_number(c.text), c.value);
    }
}

}
