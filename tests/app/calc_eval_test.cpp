// The calculator's evaluator and result text: business percentages, precedence,
// the error messages, the size limit and the nesting limit.
#include <gtest/gtest.h>

#include <cmath>

#include "app/calc_eval.h"

namespace {

// Feeds expressions as text to calc_eval and compares the returned flag, the value and the message
// with a table, then checks how calc_result_text writes numbers. Each table row is evaluated on
// its own with fresh output variables, so no row depends on an earlier one. A NaN as expected
// value means that only the message and the flag count.
constexpr double no_value = NAN;  // the case expects an error

TEST(CalcEval, Table)
{
    // A std::string, so that the rows can append the offending character with +. For "12₹" the
    // message must quote the whole multi-byte sign, not its first byte.
    const std::string unexpected = "Unexpected '";
    // 1,000 lakh crore is 10^15, and that very number is already refused, with either sign. The
    // row of 400 nines is beyond the range of a double and must end in the same message.
    const std::string too_large = "Too large - the calculator works up to 1,000 lakh crore";
    struct Case {
        const char* id;
        std::string text;
        double value;
        std::string error;
    };
    // A percentage after + or - is taken of the running total: 1200*3+18% is 3600 + 648 = 4248,
    // and 1000+10%+10% goes 1100, then 1210. Elsewhere it is a plain hundredth, so 200*10% is 20.
    // Signs count towards the nesting limit like brackets: 64 of them pass, and being even in
    // number they leave 5 positive.
    const Case cases[] = {
        // Business percentages.
        {"1.1", "1200*3+18%", 4248, ""},
        {"1.2", "100-10%", 90, ""},
        {"1.3", "50%", 0.5, ""},
        {"1.4", "200*10%", 20, ""},
        {"1.5", "18%*1200", 216, ""},
        {"1.6", "1000+10%+10%", 1210, ""},
        {"1.7", "1000 + 18 %", 1180, ""},
        {"1.8", "(100+100)*50%", 100, ""},
        {"1.9", "-5%", -0.05, ""},
        // Precedence, brackets, signs, grouping commas.
        {"2.1", "(1+2)*4", 12, ""},
        {"2.2", "2+3*4", 14, ""},
        {"2.3", "10-2-3", 5, ""},
        {"2.4", "64/4/2", 8, ""},
        {"2.5", "2x3X4", 24, ""},
        {"2.6", "2*-3", -6, ""},
        {"2.7", "-(2+3)*+2", -10, ""},
        {"2.8", "1,00,000/4", 25000, ""},
        {"2.9", "  12.5 * 2\t", 25, ""},
        {"2.10", "1.2.3", 1.2, ""},
        {"2.11", ".5+1", 1.5, ""},
        {"2.12", "99999999999999.99", 99999999999999.99, ""},
        {"2.13", "-99999999999999", -99999999999999, ""},
        // Errors.
        {"3.1", "5/0", no_value, "Cannot divide by zero"},
        {"3.2", "5/(2-2)*3", no_value, "Cannot divide by zero"},
        {"3.3", "2+", no_value, "Incomplete calculation"},
        {"3.4", "(2+3", no_value, "Missing )"},
        {"3.5", "2 3", no_value, unexpected + "3'"},
        {"3.6", "12a", no_value, unexpected + "a'"},
        {"3.7", "12₹", no_value, unexpected + "₹'"},
        {"3.8", "2)", no_value, unexpected + ")'"},
        {"3.9", "5%%", no_value, unexpected + "%'"},
        {"3.10", "*5", no_value, unexpected + "*'"},
        {"3.11", "", no_value, "Type a calculation, e.g. 1200*3+18%"},
        {"3.12", " \t\r\n", no_value, "Type a calculation, e.g. 1200*3+18%"},
        {"3.13", "1000000000000000", no_value, too_large},
        {"3.14", "-1000000000000000", no_value, too_large},
        {"3.15", std::string(400, '9'), no_value, too_large},
        {"3.16", "1e5", no_value, unexpected + "e'"},
        // Nesting is bounded.
        {"4.1", std::string(64, '(') + "7" + std::string(64, ')'), 7, ""},
        {"4.2", std::string(65, '(') + "7" + std::string(65, ')'), no_value, calc_too_deep},
        {"4.3", std::string(100000, '('), no_value, calc_too_deep},
        {"4.4", std::string(100000, '-') + "5", no_value, calc_too_deep},
        {"4.5", std::string(64, '-') + "5", 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        double value = -1;
        // Starts non-empty, so a successful call has to clear the message to match the empty one
        // in the table.
        std::string error = "stale";
        bool ok = calc_eval(c.text, value, error);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(ok, c.error.empty());
        if (!std::isnan(c.value)) {
            // The tolerance grows with the expected value but never falls below 1e-9: for 4248 it
            // is about 0.0000042.
            EXPECT_NEAR(value, c.value, 1e-9 * std::max(1.0, std::fabs(c.value)));
        }
    }
}

TEST(CalcEval, ResultText)
{
    // At most two decimals, without trailing zeros: 1234.567 gives 1234.57 and 100.004 gives 100.
    // What rounds to zero must lose its minus sign too, as -0.001 does.
    const std::pair<double, const char*> cases[] = {
        {4248, "4248"},       {12.5, "12.5"},   {0.5, "0.5"},     {1234.567, "1234.57"}, {-2.25, "-2.25"},
        {-0.001, "0"},        {-0.0, "0"},      {0, "0"},         {100.004, "100"},      {-7, "-7"},
        {12345678.9, "12345678.9"}, {25000, "25000"}, {0.1 + 0.2, "0.3"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(calc_result_text(value), text) << value;
}

}
