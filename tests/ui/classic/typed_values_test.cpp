// Typed amounts, typed dates, the date text a form shows, and the field
// expressions of number and amount cells.
#include "ui/classic/framework/editor.h"
#include "util/typed_values.h"

#include <gtest/gtest.h>

namespace {

struct AmountCase {
    const char* id;
    const char* text;
    int64_t paise;
    bool ok;
};

TEST(TypedValues, Amounts) {
    const AmountCase cases[] = {
        {"1.1", "1,23,456.78", 12345678, true},
        {"1.2", "(-)1,000", -100000, true},
        {"1.3", "( - ) 5", -500, true},  // blanks go before the "(-)" test
        {"1.4", "-2.5", -250, true},
        {"1.5", "0.125", 13, true},      // halves away from zero
        {"1.6", "-0.125", -13, true},
        {"1.7", "1.005", 101, true},     // exact: no binary rounding on the way
        {"1.8", "0.1249", 12, true},
        {"1.9", "+5", 500, true},
        {"1.10", ".5", 50, true},
        {"1.11", "5.", 500, true},
        {"1.12", "90000000000000000", 9000000000000000000LL, true},  // the largest
        {"2.1", "12abc", 0, false},
        {"2.2", "", 0, false},
        {"2.3", " ", 0, false},
        {"2.4", "Rs 5", 0, false},
        {"2.5", "-", 0, false},
        {"2.6", ".", 0, false},
        {"2.7", "(-)-5", 0, false},
        // Only plain decimal numbers: no text forms of infinity or not-a-number,
        // no hex, no exponents, no absurd magnitudes.
        {"3.1", "nan", 0, false},
        {"3.2", "NaN", 0, false},
        {"3.3", "inf", 0, false},
        {"3.4", "-infinity", 0, false},
        {"3.5", "0x10", 0, false},
        {"3.6", "1e3", 0, false},
        {"3.7", "1e30", 0, false},
        {"3.8", "90000000000000001", 0, false},
        {"3.9", "99999999999999999999999999", 0, false},
        {"3.10", "\t5", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        bool ok = !c.ok;
        EXPECT_EQ(parse_amount(c.text, &ok), c.paise);
        EXPECT_EQ(ok, c.ok);
    }
}

struct DateCase {
    const char* id;
    const char* text;
    int def;
    int date;
};

TEST(TypedValues, Dates) {
    const int d = 20250415;
    const DateCase cases[] = {
        {"1.1", "5", d, 20250405},
        {"1.2", "5-6", d, 20250605},
        {"1.3", "5 jun", d, 20250605},
        {"1.4", "5-June", d, 20250605},
        {"1.5", "5.Sep.24", d, 20240905},
        {"1.6", "29/2/24", d, 20240229},
        {"1.7", "1-1-99", d, 20990101},
        {"1.8", "15-Aug-1985", d, 19850815},
        {"1.9", "  5--6  ", d, 20250605},  // runs of separators count as one
        {"2.1", "29-2-2025", d, 0},
        {"2.2", "1-13-2024", d, 0},
        {"2.3", "5-ju-24", d, 0},
        {"2.4", "1-2-3-4", d, 0},
        {"2.5", "", d, 0},
        {"2.6", "5-6", 0, 0},              // year 0 is before 1901
        {"2.7", "31-2", d, 0},
        // Out-of-range parts are refused, never carried into another date.
        {"3.1", "101-1-2024", d, 0},
        {"3.2", "32-1-2024", d, 0},
        {"3.3", "1-101-2023", d, 0},
        {"3.4", "0-1-2024", d, 0},
        {"3.5", "5-0-2024", d, 0},
        {"3.6", "1-1-99999999999", d, 0},
        {"3.7", "99999999999", d, 0},
        {"3.8", "5-6-ab", d, 0},
        {"3.9", "abc", d, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(parse_typed_date(c.text, c.def), c.date);
    }
}

// Whatever a form shows for a date reads back as the same date, whatever the
// default date of the moment.
TEST(TypedValues, ShownDatesReadBack) {
    const struct {
        const char* id;
        int date;
        const char* shown;
    } cases[] = {
        {"1", 19850815, "15-Aug-1985"},
        {"2", 20260401, "1-Apr-26"},
        {"3", 20000101, "1-Jan-00"},
        {"4", 20991231, "31-Dec-99"},
        {"5", 19991231, "31-Dec-1999"},
        {"6", 21000101, "1-Jan-2100"},
        {"7", 19010101, "1-Jan-1901"},
        {"8", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(fmt_typed_date(c.date), c.shown);
        if (c.date != 0) {
            for (int def : {20260401, 19850101, 20991231}) EXPECT_EQ(parse_typed_date(fmt_typed_date(c.date), def), c.date);
        }
    }
}

TEST(TypedValues, LeadingInteger) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"42", 42},         {"  7 days", 7},      {"\t-3", -3},     {"+5", 5},
        {"20260401|18", 20260401},                {"x12", 0},        {"", 0},
        {"-", 0},           {"99999999999", 2147483647},              {"-99999999999", -2147483647},
        {"2.5", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(leading_integer(c.text), c.value);
    }
}

TEST(TypedValues, RatesKeepEveryDecimal) {
    const struct {
        const char* id;
        const char* text;
        double rate;
        bool ok;
    } cases[] = {
        {"1.1", "12.34567", 12.34567, true},
        {"1.2", "1,234.5678", 1234.5678, true},
        {"1.3", "(-)33.333", -33.333, true},
        {"1.4", "-2.5", -2.5, true},
        {"1.5", ".5", 0.5, true},
        {"2.1", "", 0, false},
        {"2.2", "12abc", 0, false},
        {"2.3", "1.2.3", 0, false},
        {"2.4", "nan", 0, false},
        {"2.5", "1e3", 0, false},
        {"2.6", "(-)-5", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        bool ok = !c.ok;
        EXPECT_DOUBLE_EQ(parse_rate(c.text, &ok), c.rate);
        EXPECT_EQ(ok, c.ok);
    }
}

TEST(TypedValues, PastDatesAndWholeYears) {
    const int today = 20260415;
    const struct {
        const char* id;
        const char* text;
        int date;
    } cases[] = {
        {"1.1", "15-8-85", 19850815},
        {"1.2", "15-4-26", 20260415},     // today itself is not in the future
        {"1.3", "16-4-26", 19260416},
        {"1.4", "15-8-2085", 20850815},   // a whole year is taken as typed
        {"1.5", "29-2-96", 19960229},
        {"1.6", "1-5", 20260501},         // no year typed: the plain reading
        {"1.7", "31-2-85", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(parse_past_date(c.text, today), c.date);
    }
    EXPECT_EQ(fmt_date_full_year(20260401), "1-Apr-2026");
    EXPECT_EQ(fmt_date_full_year(19991231), "31-Dec-1999");
    EXPECT_EQ(fmt_date_full_year(0), "");
}

TEST(TypedValues, FieldExpressions) {
    const struct {
        const char* id;
        const char* value;
        bool ok;
        const char* out;
    } cases[] = {
        {"1.1", "1200*3", true, "3600"},
        {"1.2", "500+75*2", true, "1150"},  // strictly left to right
        {"1.3", "10/4", true, "2.5"},
        {"1.4", "12abc*2", true, "24"},
        {"1.5", "1,000+5", true, "1005"},
        {"1.6", "10-3+1", true, "8"},
        {"1.7", "-5+2", true, "-3"},        // a leading "-" belongs to the first term
        {"1.8", "1/3", true, "0.3333"},
        {"1.9", "100 + 50", true, "150"},
        {"1.10", "(-)500*2", true, "-1000"},  // "(-)" is a minus sign inside expressions too
        {"1.11", "100+(-)30", true, "70"},
        {"1.12", "(-) 1,000/4", true, "-250"},
        {"2.1", "5-3", true, "5-3"},        // no "*", "/" or "+": left alone
        {"2.2", "+5", true, "+5"},          // operator first: left alone
        {"2.3", "*5", true, "*5"},
        {"2.4", "1,000", true, "1,000"},
        {"3.1", "100/0", false, ""},        // a division by zero is refused
        {"3.2", "100/abc", false, ""},
        {"3.3", "5*2/0.00", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        std::string out;
        EXPECT_EQ(eval_field_expression(c.value, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out, c.out);
        }
    }
}

}  // namespace
