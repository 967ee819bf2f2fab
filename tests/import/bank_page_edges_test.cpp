// The statement reader where a page's rows meet what the page prints around
// them: a heading of two lines repeated on every page, a total line after the
// last row, a row that goes on at the top of the next page without repeated
// headings, and amounts that are no reference.
#include <gtest/gtest.h>

#include "tests/import/bank_pages.h"

namespace {

using banktest::FixLine;
using banktest::page;
using V = std::vector<std::string>;

// Date, narration, value date, then withdrawal, deposit and balance.
FixLine txn(double y, const std::string& date, const std::string& narration, const std::string& out,
            const std::string& in, const std::string& balance)
{
    // Cells pair an x position with a text, in points, and y grows down the page. The value date
    // is the date again at x 300, so each row has a second date in the column where the heading
    // says Date. Empty amounts add no cell, and the x position tells a withdrawal from a deposit.
    FixLine l{y, {{36, date}, {96, narration}, {300, date}}};
    if (!out.empty()) l.cells.push_back({390, out});
    if (!in.empty()) l.cells.push_back({460, in});
    l.cells.push_back({525, balance});
    return l;
}

// The heading's two lines: "Value" over "Date" in the value date's column.
std::vector<FixLine> heading(double y)
{
    // The lower line, 9 points down, holds nothing but a Date cell. Alone at the top of a second
    // page it looks much like the wrapped end of a row.
    return {{y, {{36, "Date"}, {96, "Narration"}, {300, "Value"}, {390, "Withdrawal"}, {460, "Deposit"},
                 {525, "Balance"}}},
            {y + 9, {{300, "Date"}}}};
}

// A heading of one line centred between "Value" and "Date".
std::vector<FixLine> centred_heading(double y)
{
    // Here the line above the main heading, too, is a lone cell, so one stray line stands on
    // either side of it.
    return {{y, {{300, "Value"}}},
            {y + 5, {{36, "Date"}, {96, "Narration"}, {390, "Withdrawal"}, {460, "Deposit"}, {525, "Balance"}}},
            {y + 10, {{300, "Date"}}}};
}

// The left list is taken by value and returned, so neither operand changes. It lets a case write a
// page as its heading followed by its rows.
std::vector<FixLine> operator+(std::vector<FixLine> a, const std::vector<FixLine>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* id;
    // One inner list for each page, in reading order.
    std::vector<std::vector<FixLine>> pages;
    // Each text is date, signed amount and balance in hundredths, then narration, reference and
    // note between bars. Empty parts keep their bars, so a stray word in the wrong part makes the
    // case fail.
    V rows;
};

}

// The cases turn on which row owns an undated line. PATIL at y 120 belongs to the row at 110.
// TRADING/UTIB/sgtco@axl, at the top of a page without headings, belongs to the row at y 800 of
// the page before. A total line belongs to none, although its cells stand in the narration and
// amount columns.
TEST(BankPageEdges, Rows)
{
    // The first row's direction, without a balance before it or rows of both kinds settled.
    const std::string unsure = "money in or out could not be read - check it";
    // A row's direction is settled by the balance before it: 1,500.00 to 1,400.00 is money out.
    // The first row has no such balance and needs both columns known from later rows. In the first
    // case 100.00 out and 12.00 in settle both, so it has no note; in the total line case only a
    // deposit is settled, so it keeps one.
    const Case cases[] = {
        {"the heading's second line on the next page is not the last row's",
         {heading(80) + std::vector<FixLine>{txn(110, "01/04/2026", "NEFT/SBIN0001/NARESH", "", "500.00", "1,500.00"),
                                             {120, {{96, "PATIL"}}},
                                             txn(140, "02/04/2026", "CLG/MOHAMMED IRFAN/PUNB", "100.00", "", "1,400.00")},
          heading(80) + std::vector<FixLine>{txn(110, "03/04/2026", "ATM CASH", "200.00", "", "1,200.00"),
                                             txn(130, "04/04/2026", "CREDIT INTEREST", "", "12.00", "1,212.00")}},
         {"20260401 50000 150000|NEFT/SBIN0001/NARESH PATIL||", "20260402 -10000 140000|CLG/MOHAMMED IRFAN/PUNB||",
          "20260403 -20000 120000|ATM CASH||", "20260404 1200 121200|CREDIT INTEREST||"}},
        {"the lines of a heading centred between two on the next page are not the last row's",
         {centred_heading(80) + std::vector<FixLine>{txn(110, "01/04/2026", "NEFT/SBIN0001/NARESH", "", "500.00", "1,500.00"),
                                                     {120, {{96, "PATIL"}}},
                                                     txn(140, "02/04/2026", "CLG/MOHAMMED IRFAN/PUNB", "100.00", "", "1,400.00")},
          centred_heading(80) + std::vector<FixLine>{txn(110, "03/04/2026", "ATM CASH", "200.00", "", "1,200.00"),
                                                     txn(130, "04/04/2026", "CREDIT INTEREST", "", "12.00", "1,212.00")}},
         {"20260401 50000 150000|NEFT/SBIN0001/NARESH PATIL||", "20260402 -10000 140000|CLG/MOHAMMED IRFAN/PUNB||",
          "20260403 -20000 120000|ATM CASH||", "20260404 1200 121200|CREDIT INTEREST||"}},
        {"a total line after the last row is neither narration nor reference",
         {heading(80) + std::vector<FixLine>{txn(110, "01/04/2026", "NEFT/SBIN0001/NARESH", "", "500.00", "1,500.00"),
                                             {120, {{96, "PATIL/"}}},
                                             {130, {{96, "SBIN0000960"}}},
                                             txn(140, "02/04/2026", "UPI/CR/4012/ANNAPURNA", "", "100.00", "1,600.00"),
                                             {150, {{96, "KIRANA"}}},
                                             {160, {{96, "TRANSACTION"}, {150, "TOTAL"}, {390, "0.00"},
                                                    {450, "6,00,000.00"}}}}},
         {"20260401 50000 150000|NEFT/SBIN0001/NARESH PATIL/SBIN0000960||" + unsure, "20260402 10000 160000|UPI/CR/4012/ANNAPURNA KIRANA||"}},
        {"a line that calls itself a total between rows is no row's",
         {heading(80) + std::vector<FixLine>{txn(110, "01/04/2026", "CASH DEPOSIT", "", "500.00", "1,500.00"),
                                             {122, {{96, "Day"}, {115, "Total"}, {390, "0.00"}, {460, "500.00"}}},
                                             txn(134, "02/04/2026", "CHQ PAID", "100.00", "", "1,400.00")}},
         {"20260401 50000 150000|CASH DEPOSIT||" + unsure, "20260402 -10000 140000|CHQ PAID||"}},
        {"a row goes on at the top of a page without headings",
         {heading(80) + std::vector<FixLine>{txn(110, "01/04/2026", "UPI/DR/5120/SHREE", "100.00", "", "900.00"),
                                             {120, {{96, "GANESH"}}},
                                             txn(800, "02/04/2026", "UPI/DR/5121/SHREE GANESH", "100.00", "", "800.00")},
          {{40, {{96, "TRADING/UTIB/sgtco@axl"}}},
           txn(60, "03/04/2026", "ATM CASH", "200.00", "", "600.00"),
           txn(80, "04/04/2026", "CREDIT INTEREST", "", "12.00", "612.00")}},
         {"20260401 -10000 90000|UPI/DR/5120/SHREE GANESH||",
          "20260402 -10000 80000|UPI/DR/5121/SHREE GANESH TRADING/UTIB/sgtco@axl||", "20260403 -20000 60000|ATM CASH||",
          "20260404 1200 61200|CREDIT INTEREST||"}},
        {"no control character is kept and white space is one blank",
         {heading(80) + std::vector<FixLine>{txn(110, "01/04/2026", "UPI/CR/4012/NARESH\tPATIL\x01/ok", "", "5.00", "15.00"),
                                             txn(120, "02/04/2026", "CASH\xC2\xA0\xE2\x80\x89" "DEPOSIT", "", "5.00", "20.00")}},
         {"20260401 500 1500|UPI/CR/4012/NARESH PATIL/ok||" + unsure, "20260402 500 2000|CASH DEPOSIT||"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::vector<pdf::PageText> pages;
        // All pages go into one call, because what passes from one page to the next is what is
        // being tested.
        for (const auto& lines : c.pages) pages.push_back(page(lines));
        // The second argument is today's date; it has no bearing on these cases, as each date
        // prints its year.
        EXPECT_EQ(banktest::rows_text(bank::parse_statement(pages, 20261214)), c.rows);
    }
}
