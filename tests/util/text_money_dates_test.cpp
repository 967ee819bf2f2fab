// Tables of cases for the text, money and date helpers, and a check under a decimal-comma
// locale, since none of them may depend on the user's locale.
#include "util/dates.h"
#include "util/money.h"
#include "util/paise_sums.h"
#include "util/text.h"

#include "tests/kit/tempdir.h"
#include "tests/kit/errors.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

using kit::error_of;

// Switches the process to a locale whose decimal separator is a comma: an installed one, or
// one compiled into a temporary folder with localedef when the machine has none.
class LocaleGuard {
public:
    // With a null name setlocale only reports the current locale. Its result may be overwritten by
    // later setlocale calls, so it is copied into m_old before use_decimal_comma changes anything.
    LocaleGuard() : m_old(setlocale(LC_ALL, nullptr)) {}
    // Runs on an early return from a test as well, so later tests get the former locale back.
    // Members are destroyed after this body, so the locale is switched back while m_dir still
    // exists.
    ~LocaleGuard()
    {
        setlocale(LC_ALL, m_old.c_str());
        unsetenv("LOCPATH");
    }
    // Returns true once a comma locale is in force and false when none can be had, which the
    // caller treats as a reason to skip. A failed setlocale returns null and leaves the current
    // locale as it was, so the names can simply be tried in turn.
    bool use_decimal_comma()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (setlocale(LC_ALL, name)) return true;
        // localedef writes the compiled locale into a folder named like the locale itself, the
        // name that setlocale looks up further down.
        std::string cmd = "localedef -i de_DE -f UTF-8 '" + m_dir.file("de_DE.UTF-8") + "' >/dev/null 2>&1";
        // A missing localedef also ends here, because the shell then returns a non-zero status.
        if (std::system(cmd.c_str()) != 0) return false;
        // glibc searches the folder in LOCPATH for compiled locales, so the variable must be set
        // before the next setlocale call.
        setenv("LOCPATH", m_dir.path().c_str(), 1);
        return setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }

private:
    std::string m_old;
    kit::TempDir m_dir;
};

// NaN compares unequal even to itself, so it serves as an input and not as an expected value.
const double nan_value = std::numeric_limits<double>::quiet_NaN();

}

TEST(Text, TrimLowerNameKey)
{
    struct Case {
        // The fields are std::string so that the row with a zero byte keeps its three bytes.
        std::string in, trimmed, lowered, key;
    };
    // name_key folds ASCII letters and drops blanks and punctuation, so " Sundry Debtors " and
    // "SUNDRY-DEBTORS" share the key sundrydebtors. Digits stay, which turns "GST @ 18%" into
    // gst18. lower changes letters alone and keeps the outer blanks, which are left to trim.
    const Case cases[] = {
        {"\tx \r\n", "x", "\tx \r\n", "x"},
        {"    ", "", "    ", ""},
        {"", "", "", ""},
        {" Sundry Debtors ", "Sundry Debtors", " sundry debtors ", "sundrydebtors"},
        {"SUNDRY-DEBTORS", "SUNDRY-DEBTORS", "sundry-debtors", "sundrydebtors"},
        {"A.B. and Co.", "A.B. and Co.", "a.b. and co.", "abandco"},
        {"GST @ 18%", "GST @ 18%", "gst @ 18%", "gst18"},
        // Non-ASCII bytes pass unchanged, never folded: Devanagari "बिक्री" and "É".
        {"\xE0\xA4\xAC\xE0\xA4\xBF\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA5\x80 A/c",
         "\xE0\xA4\xAC\xE0\xA4\xBF\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA5\x80 A/c",
         "\xE0\xA4\xAC\xE0\xA4\xBF\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA5\x80 a/c",
         "\xE0\xA4\xAC\xE0\xA4\xBF\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB0\xE0\xA5\x80" "ac"},
        {"\xC3\x89TAT", "\xC3\x89TAT", "\xC3\x89tat", "\xC3\x89tat"},
        {std::string("a\0b", 3), std::string("a\0b", 3), std::string("a\0b", 3), "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(trim(c.in), c.trimmed);
        EXPECT_EQ(lower(c.in), c.lowered);
        EXPECT_EQ(name_key(c.in), c.key);
    }
}

TEST(Text, NocaseMatching)
{
    struct Case {
        const char *s, *part;
        bool starts, contains;
    };
    // An empty part matches any text, even an empty one, and a part longer than the text does not
    // match. The last row holds the capital and small forms of one accented letter, which differ
    // in their second byte; as folding stops at ASCII, they do not match.
    const Case cases[] = {
        {"Sundry Debtors", "sundry", true, true}, {"Sundry Debtors", "DEBT", false, true},
        {"Sundry Debtors", "", true, true},       {"", "", true, true},
        {"", "a", false, false},                  {"ab", "abc", false, false},
        {"Cash", "cash", true, true},             {"\xC3\x89tat", "\xC3\xA9", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.s) + " / " + c.part);
        EXPECT_EQ(starts_with_nocase(c.s, c.part), c.starts);
        EXPECT_EQ(contains_nocase(c.s, c.part), c.contains);
    }
}

TEST(Text, CleanPhones)
{
    struct Case {
        const char* in;
        const char* out;  // or the error text
    };
    // Blanks, hyphens and brackets are dropped from each number, then a leading 91 or 0 if ten
    // digits remain after it: "+91 98290-12345" becomes 919829012345 and then 9829012345.
    // 929829012345 also has twelve digits but another prefix, so it is refused. Commas, semicolons
    // and slashes separate numbers, empty entries vanish and repeated numbers stay.
    const Case cases[] = {
        {"", ""},
        {"+91 98290-12345, 0 98290 12345", "9829012345, 9829012345"},
        {"9829012345/9829012346;(0141) 2345678", "9829012345, 9829012346, 1412345678"},
        {"9829012345,,9829012345", "9829012345, 9829012345"},
        {"919829012345", "9829012345"},
        {"9829012345 ext", "Phone / mobile can have only digits"},
        {"98290.12345", "Phone / mobile can have only digits"},
        {"98290\t12345", "Phone / mobile can have only digits"},
        {"12345", "Phone / mobile should have 10 digits (12345)"},
        {"929829012345", "Phone / mobile should have 10 digits (929829012345)"},
        {"9829012345, 123", "Phone / mobile should have 10 digits (123)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string got;
        // If clean_phones throws, got stays empty and err holds the message; the next line
        // compares whichever applies, so one column serves both outcomes.
        std::string err = error_of([&] { got = clean_phones(c.in); });
        EXPECT_EQ(err == "" ? got : err, c.out);
    }
}

TEST(Text, CleanEmails)
{
    struct Case {
        const char* in;
        const char* out;  // or the error text
    };
    const Case cases[] = {
        {"", ""},
        {"  Ravi.Kumar@Example.COM ", "ravi.kumar@example.com"},
        {"a@b.co; x@y.in,, ", "a@b.co, x@y.in"},
        {"a@b.c", "a@b.c"},
        {"a@b.com.", "E-mail should be like name@example.com (a@b.com.)"},
        {"@b.com", "E-mail should be like name@example.com (@b.com)"},
        {"a@.com", "E-mail should be like name@example.com (a@.com)"},
        {"a@@b.com", "E-mail should be like name@example.com (a@@b.com)"},
        {"a@b@c.com", "E-mail should be like name@example.com (a@b@c.com)"},
        {"a b@c.com", "E-mail should be like name@example.com (a b@c.com)"},
        {"a@bcom", "E-mail should be like name@example.com (a@bcom)"},
        {"ab.c", "E-mail should be like name@example.com (ab.c)"},
        {"a@b.", "E-mail should be like name@example.com (a@b.)"},
        {"ok@x.in, bad", "E-mail should be like name@example.com (bad)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string got;
        std::string err = error_of([&] { got = clean_emails(c.in); });
        EXPECT_EQ(err == "" ? got : err, c.out);
    }
    std::string list = "a@b.co";
    // clean_email adds to the list it is given. A blank entry adds nothing, not even a separator,
    // and the next one is trimmed, lowered and joined with a comma.
    clean_email(list, " ");
    clean_email(list, " C@D.IN ");
    EXPECT_EQ(list, "a@b.co, c@d.in");
}

TEST(Money, FmtAmountAndInt)
{
    struct Case {
        Paise p;
        const char *shown, *blank;
    };
    // The last three rupee digits form one group and those before them go in pairs: 123456789
    // paise are 1234567 rupees and 89 paise, shown as 12,34,567.89. The smallest int64 has no
    // positive counterpart in its type, so formatting cannot simply negate it. The LL keeps the
    // product of 12345678900 out of int, which is too narrow for it on common platforms.
    const Case cases[] = {
        {0, "0.00", ""},
        {5, "0.05", "0.05"},
        {-5, "(-)0.05", "(-)0.05"},
        {100, "1.00", "1.00"},
        {99999, "999.99", "999.99"},
        {100000, "1,000.00", "1,000.00"},
        {-123450, "(-)1,234.50", "(-)1,234.50"},
        {1000000, "10,000.00", "10,000.00"},
        {10000000, "1,00,000.00", "1,00,000.00"},
        {100000000, "10,00,000.00", "10,00,000.00"},
        {123456789, "12,34,567.89", "12,34,567.89"},
        {123456789 * 100LL, "12,34,56,789.00", "12,34,56,789.00"},
        {max_paise, "90,00,00,00,00,00,00,000.00", "90,00,00,00,00,00,00,000.00"},
        {std::numeric_limits<int64_t>::min(), "(-)92,23,37,20,36,85,47,758.08", "(-)92,23,37,20,36,85,47,758.08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        EXPECT_EQ(fmt_amount(c.p), c.shown);
        // The second argument turns a zero into an empty text and changes no other row.
        EXPECT_EQ(fmt_amount(c.p, true), c.blank);
    }

    struct IntCase {
        int64_t n;
        const char* shown;
    };
    // Whole numbers use the same grouping but a plain minus sign instead of the bracketed one.
    const IntCase ints[] = {
        {0, "0"},          {999, "999"},         {1000, "1,000"},
        {-1000, "-1,000"}, {100000, "1,00,000"}, {1234567, "12,34,567"},
        {123456789, "12,34,56,789"}, {std::numeric_limits<int64_t>::min(), "-92,23,37,20,36,85,47,75,808"},
    };
    for (const IntCase& c : ints) EXPECT_EQ(fmt_int(c.n), c.shown) << c.n;
}

TEST(Money, ToPaiseRoundsHalfAwayFromZero)
{
    struct Case {
        double rupees;
        Paise paise;
        const char* rupees_text;
    };
    // The product with 100 is what gets rounded: 0.125 gives 12.5 and so 13, and -0.125 gives -13.
    // Amounts beyond the range, infinity included, stop at max_paise, since converting them
    // straight to an integer would be undefined behaviour. fmt_rupees shows zero as an empty text,
    // also when the value merely rounds to it, as -0.004 does.
    const Case cases[] = {
        {0.125, 13, "0.13"},
        {-0.125, -13, "(-)0.13"},
        {0.005, 1, "0.01"},  // 0.005 * 100 is exactly 0.5 in double arithmetic
        {1.015, 101, "1.01"},  // 101.49999999999999
        {2.675, 268, "2.68"},  // stored just below 2.675, yet the product rounds to 267.5
        {12.5, 1250, "12.50"},
        {-0.004, 0, ""},
        {0.0, 0, ""},
        {1e20, max_paise, "90,00,00,00,00,00,00,000.00"},
        {-1e20, -max_paise, "(-)90,00,00,00,00,00,00,000.00"},
        {std::numeric_limits<double>::infinity(), max_paise, "90,00,00,00,00,00,00,000.00"},
        {nan_value, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rupees);
        EXPECT_EQ(to_paise(c.rupees), c.paise);
        EXPECT_EQ(fmt_rupees(c.rupees), c.rupees_text);
    }
}

TEST(Money, SumsNeverWrapRound)
{
    // The largest int64 lies beyond max_paise, so the rows with big also cover operands that are
    // outside the limit themselves.
    constexpr Paise big = std::numeric_limits<Paise>::max();
    struct Case {
        Paise a, b, sum;
    };
    // The limit applies to the exact sum and not to the operands: the smallest int64 plus big is
    // -1, where limiting each one first would give 0. big + big does not fit in int64, so the
    // overflow has to be handled before the limit can be applied.
    const Case cases[] = {
        {2, 3, 5},
        {-2, 3, 1},
        {amount_limit, amount_limit, 2 * amount_limit},
        {max_paise, 1, max_paise},
        {max_paise, max_paise, max_paise},
        {-max_paise, -1, -max_paise},
        {-max_paise, max_paise, 0},
        {big, big, max_paise},
        {big, -big, 0},
        {-big - 1, -1, -max_paise},
        {-big - 1, big, -1},
        {0, big, max_paise},
    };
    for (const Case& c : cases) {
        // Both orders are checked, because the result must not depend on which operand is the
        // large one.
        EXPECT_EQ(paise_plus(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(paise_plus(c.b, c.a), c.sum) << c.b << " + " << c.a;
    }
}

TEST(Money, FmtQty)
{
    struct Case {
        double q;
        const char* unit;
        const char* shown;
    };
    // At most three decimals are shown, without trailing zeros. An exact zero, negative zero
    // included, gives an empty text even with a unit, while a tiny value that rounds to zero shows
    // 0 without a sign: -0.0004 Kg becomes 0 Kg. 1e19 is above the int64 range, so the digits
    // cannot come from a cast to that type.
    const Case cases[] = {
        {0.0, "", ""},
        {0.0, "Kg", ""},
        {-0.0, "Kg", ""},
        {2.5, "Kg", "2.5 Kg"},
        {3.0, "", "3"},
        {1.23456, "", "1.235"},
        {-4, "", "(-)4"},
        {-4.25, "Nos", "(-)4.25 Nos"},
        {1.2000000001, "", "1.2"},
        {0.9999999999, "Nos", "1 Nos"},
        {1.0004, "", "1"},
        {0.1, "", "0.1"},
        {0.0005, "", "0.001"},
        {-0.0000000001, "", "0"},
        {-0.0004, "Kg", "0 Kg"},
        {1234567.5, "", "1234567.5"},
        {1e15, "", "1000000000000000"},
        {1e19, "", "10000000000000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q);
        EXPECT_EQ(fmt_qty(c.q, c.unit), c.shown);
    }
}

// A GST rate in a report's cell shows 0% for goods taxed at nil, never a bare "%".
TEST(Money, PercentCells)
{
    // Zero keeps its digit here, unlike in fmt_qty, which leaves it empty.
    const std::pair<double, const char*> cases[] = {{0, "0%"}, {0.125, "0.125%"}, {5, "5%"}, {12.5, "12.5%"}, {28, "28%"}};
    for (const auto& [rate, shown] : cases) EXPECT_EQ(fmt_percent(rate), shown);
}

TEST(Money, ParseAmount)
{
    struct Case {
        const char* text;
        Paise paise;
        bool ok;
    };
    // Commas and spaces are skipped, so "1,5" is 15 rupees or 1500 paise, and "( - ) 5" is -500; a
    // tab is refused. 9000000000000000 rupees are exactly max_paise and pass. A larger amount is
    // an error here, whereas to_paise would cut it down to the limit.
    const Case cases[] = {
        {"1,23,456.78", 12345678, true},
        {"(-)1,000", -100000, true},
        {"( - ) 5", -500, true},
        {"-2.5", -250, true},
        {"+2.5", 250, true},
        {"0.125", 13, true},
        {"-0.125", -13, true},
        {"1e3", 0, false},                    // exponents are not plain decimals,
        {"1e30", 0, false},
        {"-1e30", 0, false},
        {"1e400", 0, false},
        {"1e-400", 0, false},
        {"nan", 0, false},
        {"inf", 0, false},
        {"0x10", 0, false},
        {"-inf", 0, false},
        {"1e", 0, false},
        {".", 0, false},
        {"\t5", 0, false},
        {"100000000000000000", 0, false},
        {"9000000000000000", 900000000000000000, true},
        {".5", 50, true},
        {"5.", 500, true},
        {"12abc", 0, false},
        {"", 0, false},
        {" ", 0, false},
        {",", 0, false},
        {"Rs 5", 0, false},
        {"(-)", 0, false},
        {"5(-)", 0, false},
        {"1.5.2", 0, false},
        {"1,5", 1500, true},  // commas are grouping, never a decimal mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // ok starts as the opposite of the expected result, so a parser that forgot to set it
        // would fail the row.
        bool ok = !c.ok;
        EXPECT_EQ(parse_amount(c.text, &ok), c.paise);
        EXPECT_EQ(ok, c.ok);
    }
    // The literal is split because \01 would be read as one octal escape. The length of 3 takes in
    // the zero byte and the 1 after it, so the parser must refuse the text and not stop at the
    // zero.
    EXPECT_EQ(parse_amount(std::string_view("5\0" "1", 3)), 0);
    // The ok pointer may be left out.
    EXPECT_EQ(parse_amount("7"), 700);
}

TEST(Money, LocaleDoesNotMatter)
{
    LocaleGuard guard;
    // The skip returns from the test, and the guard's destructor still runs.
    if (!guard.use_decimal_comma()) GTEST_SKIP() << "no decimal-comma locale installed";
    bool ok = false;
    EXPECT_EQ(parse_amount("1,234.50", &ok), 123450);
    EXPECT_TRUE(ok);
    EXPECT_EQ(fmt_qty(2.5, "Kg"), "2.5 Kg");
    EXPECT_EQ(fmt_amount(123456789), "12,34,567.89");
    EXPECT_EQ(fmt_date(20260401), "1-Apr-26");
    char buf[16];
    // snprintf follows the locale, so 2,5 proves that the switch took effect; without this the
    // checks above could pass under a point locale and show nothing.
    std::snprintf(buf, sizeof buf, "%.1f", 2.5);
    EXPECT_STREQ(buf, "2,5") << "the locale really is in force";
}

TEST(Dates, ValidityAndFormat)
{
    struct Case {
        Date d;
        bool valid;
        const char* shown;
    };
    // A date is the number YYYYMMDD, valid from 19010101 to 29991231; 2000 is a leap year and 2100
    // is not. fmt_date does not validate: it formats impossible days such as 0-Apr-26, and falls
    // back to the bare number when the month is outside 1 to 12 or the value is negative. Zero
    // gives an empty text.
    const Case cases[] = {
        {20240229, true, "29-Feb-24"},
        {20230229, false, "29-Feb-23"},
        {21000229, false, "29-Feb-00"},
        {20000229, true, "29-Feb-00"},
        {20261301, false, "20261301"},
        {20260001, false, "20260001"},
        {20260400, false, "0-Apr-26"},
        {20260431, false, "31-Apr-26"},
        {20260401, true, "1-Apr-26"},
        {19991231, true, "31-Dec-99"},
        {19001231, false, "31-Dec-00"},
        {19010101, true, "1-Jan-01"},
        {29991231, true, "31-Dec-99"},
        {30000101, false, "1-Jan-00"},
        {99991231, false, "31-Dec-99"},
        {0, false, ""},
        {-20260401, false, "-20260401"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.d);
        EXPECT_EQ(is_valid_date(c.d), c.valid);
        EXPECT_EQ(fmt_date(c.d), c.shown);
    }
    EXPECT_EQ(month_abbr(9), "Sep");
    EXPECT_EQ(month_abbr(0), "");
}

TEST(Dates, DayArithmetic)
{
    EXPECT_EQ(days_from_date(19700101), 0);
    EXPECT_EQ(date_from_days(0), 19700101);
    EXPECT_EQ(date_from_days(-1), 19691231);
    // February 29 lies between these two dates in 2000, giving 2 days, but not in 2100, giving 1.
    EXPECT_EQ(days_from_date(20000301) - days_from_date(20000228), 2);
    EXPECT_EQ(days_from_date(21000301) - days_from_date(21000228), 1);
    // Steps of 97 days sample the whole valid range on changing days of the month. The loop ends
    // because add_days carries on into the year 3000, past the last valid date. The asserts stop
    // at the first failure, since each next date is computed from the current one.
    for (Date d = 19010101; d < 30000000; d = add_days(d, 97)) {
        ASSERT_TRUE(is_valid_date(d)) << d;
        ASSERT_EQ(date_from_days(days_from_date(d)), d);
    }

    struct Case {
        Date d;
        int n;
        Date later;
    };
    // Adding 366 days to 20240101 lands on 20250101 because 2024 has a leap day. The row from 1900
    // shows that the arithmetic also works before the first valid date.
    const Case cases[] = {
        {20240228, 2, 20240301},  {20230228, 1, 20230301},  {20250101, -1, 20241231},
        {20240301, -1, 20240229}, {20260401, 365, 20270401}, {20240101, 366, 20250101},
        {20240115, 0, 20240115},  {19000228, 1, 19000301},   {20001231, 1, 20010101},
    };
    for (const Case& c : cases) EXPECT_EQ(add_days(c.d, c.n), c.later) << c.d << " + " << c.n;

    // Case is reused here with n left at 0 and unused. month_end ignores the day, so even 20260900
    // gives 20260930, but a month outside 1 to 12 gives 0.
    const Case ends[] = {
        {20240210, 0, 20240229}, {20230210, 0, 20230228}, {21000201, 0, 21000228}, {20000215, 0, 20000229},
        {20241215, 0, 20241231}, {20260401, 0, 20260430}, {20260131, 0, 20260131}, {20260900, 0, 20260930},
        {20261301, 0, 0},        {0, 0, 0},
    };
    for (const Case& c : ends) EXPECT_EQ(month_end(c.d), c.later) << c.d;
}

TEST(Dates, ParseTypedDate)
{
    struct Case {
        const char* text;
        Date def;
        Date date;
    };
    // The day comes first and def fills in a missing month or year: with 20250415, "5" is 20250405
    // and "5-6" is 20250605. With def 0 there is no year to take, so "5-6" fails. Month names need
    // three letters, as "ju" could be June or July, and extra letters are ignored. One- and
    // two-digit years count from 2000, so 99 is 2099. A day the month lacks gives 0 instead of
    // rolling over.
    const Case cases[] = {
        {"5", 20250415, 20250405},
        {"5-6", 20250415, 20250605},
        {"5 jun", 20250415, 20250605},
        {"5-June", 20250415, 20250605},
        {"5.Sep.24", 20250415, 20240905},
        {"29/2/24", 20250415, 20240229},
        {"29-2-2025", 20250415, 0},
        {"1-1-99", 20250415, 20990101},
        {"1-1-0", 20250415, 20000101},
        {"1-13-2024", 20250415, 0},
        {"5-ju-24", 20250415, 0},
        {"5-xyz-24", 20250415, 0},
        {"1-2-3-4", 20250415, 0},
        {"", 20250415, 0},
        {" - / ", 20250415, 0},
        {"101-1-2024", 20250415, 0},
        {"  5 -- 6  ", 20250415, 20250605},
        {"05-06-2025", 20250415, 20250605},
        {"5-6", 0, 0},
        {"abc", 20250415, 0},
        {"31", 20250215, 0},
        {"31-12-1900", 20250415, 0},
        {"1-1-3000", 20250415, 0},
        {"99999999999999999999-1-2024", 20250415, 0},
        {"1-DEC-2026", 20250415, 20261201},
        {"1-Decembre-26", 20250415, 20261201},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + std::to_string(c.def));
        EXPECT_EQ(parse_typed_date(c.text, c.def), c.date);
    }
}

// The expectations are Python's urllib.parse.quote(s, safe='-._~') of each text.
TEST(Text, UrlEncodeKeepsOnlyTheUnreservedCharacters)
{
    struct Case {
        // A string_view carries its own length, which lets the last row include a zero byte.
        std::string_view text, encoded;
    };
    // Encoding works byte by byte with upper-case hex, so a three-byte character becomes three
    // escapes. A space is %20, not a plus sign, and a real plus becomes %2B. Bytes from 0x80 up
    // are negative where char is signed, so they must be treated as unsigned to give two hex
    // digits.
    const Case cases[] = {
        {"A b-c.d_e~f/\xE2\x82\xB9", "A%20b-c.d_e~f%2F%E2%82%B9"},
        {"", ""},
        {"Line1\nLine2 & more", "Line1%0ALine2%20%26%20more"},
        {"+91 90000-00001", "%2B91%2090000-00001"},
        {"*Sita Stores*", "%2ASita%20Stores%2A"},
        {"a=b?c#d%e", "a%3Db%3Fc%23d%25e"},
        {"\xC3\x80Zz09", "%C3%80Zz09"},
        {std::string_view("\t\r\x7f\0", 4), "%09%0D%7F%00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(url_encode(c.text), c.encoded) << c.text;
}
