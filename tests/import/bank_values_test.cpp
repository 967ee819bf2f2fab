// Statement dates and amounts: the forms banks print, as tables of text and
// the value read (or none).
#include <gtest/gtest.h>

#include "import/bank/values.h"

namespace {

// One text and what parse_statement_date should make of it. A date of 0 doubles as the expected
// refusal, and no_year is then not compared.
struct DateCase {
    const char* text;
    // Written as yyyymmdd. A text without a year takes 2000 in its place, so "05 Apr" is 20000405
    // with no_year set.
    int date;        // 0: no date
    bool no_year;
};

struct AmountCase {
    const char* text;
    bool ok;
    // Negative only for a minus or brackets: "(500.00)" is -50000, while "500.00Dr" stays 50000
    // and tells its direction by side alone.
    int64_t paise;
    // 1 for Cr, -1 for Dr, a minus or brackets, 0 when nothing marks the direction.
    int side;
};

}

TEST(BankValues, Dates)
{
    // The day is held against the month's length only when the year is printed: "31/02/2024" is
    // refused, yet "31 Feb" passes as 20000231 with no_year set.
    const DateCase cases[] = {
        {"05/04/2024", 20240405, false}, {"5-4-24", 20240405, false},     {"05.04.2024", 20240405, false},
        {"2024-04-05", 20240405, false}, {"05-Apr-24", 20240405, false},  {"05-Apr-2024", 20240405, false},
        {"05 April 2024", 20240405, false}, {"05 Apr", 20000405, true},   {"05-Jan", 20000105, true},
        {"31 Feb", 20000231, true},      {"05 Apr 24", 0, false},         {"05 04 2024", 0, false},
        {"31/02/2024", 0, false},        {"05/04/1989", 0, false},        {"05/04/2100", 0, false},
        {"5,Apr,2024", 0, false},        {"29/02/2024", 20240229, false}, {"29/02/2025", 0, false},
        {"123/04/2024", 0, false},       {"05 Dec", 20001205, true},      {"", 0, false},
        {"05/04", 0, false},             {"1/2/3/4", 0, false},           {"05-Xyz-2024", 0, false},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.text);
        bank::StatementDate d;
        const bool ok = bank::parse_statement_date(c.text, d);
        EXPECT_EQ(ok, c.date != 0);
        if (ok) {
            EXPECT_EQ(d.date, c.date);
            EXPECT_EQ(d.no_year, c.no_year);
        }
    }
}

TEST(BankValues, Amounts)
{
    // One or two decimals are required, so "1234.5" is 123450 paise but "1234" and "1234.567" are
    // refused. The rupee sign's literal ends before "500.00" because a hex escape would otherwise
    // take in the digits after it.
    const AmountCase cases[] = {
        {"1,23,456.78", true, 12345678, 0}, {"1234.5", true, 123450, 0},   {"1234", false, 0, 0},
        {"1234.567", false, 0, 0},          {"(500.00)", true, -50000, -1}, {"-500.00", true, -50000, -1},
        {"500.00Cr", true, 50000, 1},       {"500.00 Dr", false, 0, 0},   {"Rs.500.00", true, 50000, 0},
        {"INR500.00", true, 50000, 0},      {"\xE2\x82\xB9" "500.00", true, 50000, 0},
        {"Rs. 500.00", false, 0, 0},        {"(500.00)Dr", true, -50000, -1}, {"1.234,56", false, 0, 0},
        {"0.00", true, 0, 0},               {"500.00Dr", true, 50000, -1}, {"500.00(Cr)", true, 50000, 1},
        {"()", false, 0, 0},                {"-", false, 0, 0},            {"Cr", false, 0, 0},
        {"12,345.00cr.", true, 1234500, 1}, {".50", false, 0, 0},
    };
    for (const AmountCase& c : cases) {
        SCOPED_TRACE(c.text);
        bank::StatementAmount a;
        const bool ok = bank::parse_statement_amount(c.text, a);
        EXPECT_EQ(ok, c.ok);
        if (ok) {
            EXPECT_EQ(a.paise, c.paise);
            EXPECT_EQ(a.side, c.side);
        }
    }
}

TEST(BankValues, BlankAmountsAndWords)
{
    // A bare "0" counts as blank, but "0.00" below does not: it is an amount of zero.
    for (const char* t : {"NA", "Nil", "--", "Cr", "-", "n/a", ".", "0", "DR"}) EXPECT_TRUE(bank::is_blank_amount(t)) << t;
    for (const char* t : {"0.00", "", "Nill", "x"}) EXPECT_FALSE(bank::is_blank_amount(t)) << t;
    EXPECT_EQ(bank::month_from_name("September"), 9);
    EXPECT_EQ(bank::month_from_name("Sept"), 9);
    EXPECT_EQ(bank::month_from_name("SEP"), 9);
    // The first three letters are enough, whatever follows them; two are too few.
    EXPECT_EQ(bank::month_from_name("Decimal"), 12);
    EXPECT_EQ(bank::month_from_name("Ja"), 0);
    std::string s = "500.00CR";
    EXPECT_TRUE(bank::strip_suffix_nocase(s, "cr"));
    EXPECT_EQ(s, "500.00");
    // A text that is nothing but the suffix is not stripped.
    s = "cr";
    EXPECT_FALSE(bank::strip_suffix_nocase(s, "cr"));
    EXPECT_TRUE(bank::letters_at_least("", 0));
    EXPECT_FALSE(bank::letters_at_least("a1b", 3));
    // Empty text has no digits, so it does not pass as a number.
    EXPECT_FALSE(bank::all_digits(""));
}
