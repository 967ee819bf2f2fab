// The statement reader on pages written in points: heading lines, dates and
// serial cells, lines above and below a date line, the learnt spacing and
// columns, directions, the balance check, opening rows and the head.
#include <gtest/gtest.h>

#include "tests/import/bank_pages.h"

namespace {

using banktest::FixLine;
using banktest::page;
using V = std::vector<std::string>;

// A fixed day keeps the results the same whenever the tests run. It matters for dates printed
// without a year: 02 Jan alone becomes 20260102.
constexpr int today = 20261214;

// A transaction line: date, narration, then withdrawal, deposit and balance
// columns (an empty text leaves the cell out).
FixLine txn(double y, const std::string& date, const std::string& narration, const std::string& out,
            const std::string& in, const std::string& balance)
{
    // The x positions are the same throughout, so the reader can learn from the settled rows that
    // 390 is money out and 460 money in.
    FixLine l{y, {{36, date}, {96, narration}}};
    if (!out.empty()) l.cells.push_back({390, out});
    if (!in.empty()) l.cells.push_back({460, in});
    if (!balance.empty()) l.cells.push_back({525, balance});
    return l;
}

struct Case {
    const char* id;
    std::vector<FixLine> lines;
    // Date, signed amount and balance in hundredths, then narration, reference and note between
    // bars; a balance that is not printed shows as a dash.
    V rows;
    // Notes on the statement as a whole, apart from the note within each row.
    V notes;
    // In points, the width of an A4 page. 45% of 595 is 267.75, so a date at x 36 starts a
    // transaction and one at 300 does not. A width of 0 switches that test off.
    double width = 595;
};

}

// Years are filled in from the neighbouring rows. 02 Jan after 31/12/2024 is in 2025. With no year
// printed at all, 28 Dec to 03 Jan runs from 2026 into 2027, and the same rows printed newest
// first give the same result, turned round.
TEST(BankPages, Rows)
{
    // The balance check goes from one printed balance to the next. After 10,000.00 a deposit of
    // 500.00 stands beside 10,400.00, where just 400.00 would fit, so that row gets a note. The
    // row after it starts from the printed 10,400.00, and 100.00 more makes 10,500.00, so one odd
    // balance does not mark all the rows below it.
    const Case cases[] = {
        {"heading lines are never part of a transaction",
         {{80, {{36, "Date"}, {96, "Narration"}, {390, "Withdrawal"}, {460, "Deposit"}, {525, "Balance"}}},
          txn(100, "01/04/2024", "OPENING CASH", "", "100.00", "1,100.00"),
          {110, {{36, "Txn"}, {96, "Chq.No."}, {525, "(Balance)"}}},
          txn(120, "02/04/2024", "RENT PAID", "50.00", "", "1,050.00")},
         {"20240401 10000 110000|OPENING CASH||money in or out could not be read - check it", "20240402 -5000 105000|RENT PAID||"},
         {}},
        {"a serial cell is passed over",
         {{100, {{20, "1"}, {36, "05/04/2024"}, {96, "UPI/123/ABC"}, {460, "500.00"}, {525, "10,500.00"}}},
          {110, {{20, "2"}, {36, "06/04/2024"}, {96, "NEFT/456/XYZ"}, {390, "200.00"}, {525, "10,300.00"}}}},
         {"20240405 50000 1050000|UPI/123/ABC||money in or out could not be read - check it", "20240406 -20000 1030000|NEFT/456/XYZ||"},
         {}},
        {"a date right of 45% of the width is no transaction",
         {txn(100, "05/04/2024", "CASH DEPOSIT", "", "500.00", "10,500.00"),
          {140, {{36, "On"}, {300, "05/04/2024"}, {525, "10,500.00"}}}},
         {"20240405 50000 1050000|CASH DEPOSIT||money in or out could not be read - check it"},
         {}},
        {"without a page width the position is not tested",
         {txn(100, "05/04/2024", "CASH DEPOSIT", "", "500.00", "10,500.00"),
          {140, {{36, "On"}, {300, "05/04/2024"}, {525, "10,500.00"}}}},
         {"20240405 50000 1050000|CASH DEPOSIT||money in or out could not be read - check it",
          "20240405 1050000 -|On||money in or out could not be read - check it"},
         {},
         0},
        {"a date over its year",
         {{100, {{36, "05 Jan"}, {96, "CHQ DEPOSIT"}, {460, "700.00"}, {525, "1,700.00"}}},
          {110, {{38, "2024"}, {96, "FROM RAVI"}}}},
         {"20240105 70000 170000|CHQ DEPOSIT FROM RAVI||money in or out could not be read - check it"},
         {}},
        {"a last decimal wrapped below its amount",
         {{100, {{36, "05/01/2024"}, {96, "CHQ DEPOSIT"}, {460, "1,234.5"}}}, {110, {{470, "6"}}}},
         {"20240105 123456 -|CHQ DEPOSIT||money in or out could not be read - check it"},
         {}},
        {"a long token wrapped in the middle is joined without a blank",
         {txn(100, "05/01/2024", "UPI/40123456", "", "10.00", "110.00"), {110, {{96, "7890/PAYMENT"}}}},
         {"20240105 1000 11000|UPI/401234567890/PAYMENT||money in or out could not be read - check it"},
         {}},
        {"a UPI id broken after its at sign",
         {{100, {{36, "05/01/2024"}, {96, "UPI/ravi@"}, {134, "okicici"}, {460, "10.00"}, {525, "110.00"}}}},
         {"20240105 1000 11000|UPI/ravi@okicici||money in or out could not be read - check it"},
         {}},
        {"newest first comes back oldest first",
         {txn(100, "03/04/2024", "THIRD", "", "30.00", "160.00"), txn(112, "02/04/2024", "SECOND", "20.00", "", "130.00"),
          txn(124, "01/04/2024", "FIRST", "", "50.00", "150.00")},
         {"20240401 5000 15000|FIRST||", "20240402 -2000 13000|SECOND||", "20240403 3000 16000|THIRD||"},
         {}},
        {"a date without a year follows the one before",
         {txn(100, "31/12/2024", "YEAR END", "", "10.00", "110.00"), txn(112, "02 Jan", "NEW YEAR", "5.00", "", "105.00"),
          txn(124, "03/01/2025", "NEXT", "", "1.00", "106.00")},
         {"20241231 1000 11000|YEAR END||", "20250102 -500 10500|NEW YEAR||", "20250103 100 10600|NEXT||"},
         {}},
        {"oldest first over the new year without years",
         {txn(100, "28 Dec", "ONE", "", "10.00", "110.00"), txn(112, "30 Dec", "TWO", "", "10.00", "120.00"),
          txn(124, "02 Jan", "THREE", "5.00", "", "115.00"), txn(136, "03 Jan", "FOUR", "", "5.00", "120.00")},
         {"20261228 1000 11000|ONE||", "20261230 1000 12000|TWO||", "20270102 -500 11500|THREE||",
          "20270103 500 12000|FOUR||"},
         {}},
        {"newest first over the new year without years",
         {txn(100, "03 Jan", "FOUR", "", "5.00", "120.00"), txn(112, "02 Jan", "THREE", "5.00", "", "115.00"),
          txn(124, "30 Dec", "TWO", "", "10.00", "120.00"), txn(136, "28 Dec", "ONE", "", "10.00", "110.00")},
         {"20261228 1000 11000|ONE||", "20261230 1000 12000|TWO||", "20270102 -500 11500|THREE||",
          "20270103 500 12000|FOUR||"},
         {}},
        {"a first row without a year takes this year",
         {txn(100, "02 Jan", "NEW YEAR", "5.00", "", "")},
         {"20260102 500 -|NEW YEAR||money in or out could not be read - check it"},
         {}},
        {"a balance that does not follow",
         {txn(100, "01/04/2024", "FIRST", "", "10,000.00", "10,000.00"), txn(112, "02/04/2024", "SECOND", "", "500.00", "10,400.00"),
          txn(124, "03/04/2024", "THIRD", "", "100.00", "10,500.00")},
         {"20240401 1000000 1000000|FIRST||money in or out could not be read - check it", "20240402 50000 1040000|SECOND||the balance does not follow from the amount (400.00 expected)",
          "20240403 10000 1050000|THIRD||"},
         {"1 row(s) where the balance does not follow - check them"}},
        {"an opening balance row gives the opening and no row",
         {txn(100, "01/04/2024", "Opening Balance", "", "", "12,000.00"), txn(112, "02/04/2024", "RENT", "2,000.00", "", "10,000.00")},
         {"20240402 -200000 1000000|RENT||"},
         {}},
        {"no balance and no marks",
         {txn(100, "01/04/2024", "ONE", "10.00", "", ""), txn(112, "02/04/2024", "TWO", "", "20.00", "")},
         {"20240401 1000 -|ONE||money in or out could not be read - check it",
          "20240402 2000 -|TWO||money in or out could not be read - check it"},
         {}},
        {"Cr and Dr marks give the direction",
         {{100, {{36, "01/04/2024"}, {96, "ONE"}, {460, "10.00"}, {486, "Dr"}}},
          {112, {{36, "02/04/2024"}, {96, "TWO"}, {460, "20.00"}, {486, "Cr"}}}},
         {"20240401 -1000 -|ONE||", "20240402 2000 -|TWO||"},
         {}},
        {"a day that does not exist in its year is left out",
         {txn(100, "28/02/2025", "ONE", "", "10.00", "110.00"), txn(112, "29 Feb", "TWO", "", "10.00", "120.00"),
          txn(124, "01/03/2025", "THREE", "5.00", "", "115.00")},
         {"20250228 1000 11000|ONE||", "20250301 -500 11500|THREE||"},
         {"1 row(s) with a date that does not exist - check them"}},
        {"a reference between the narration and the amounts",
         {{100, {{36, "01/04/2024"}, {96, "CHQ PAID"}, {300, "000123456789"}, {390, "10.00"}, {525, "90.00"}}},
          {112, {{36, "02/04/2024"}, {96, "SALARY"}, {460, "20.00"}, {525, "110.00"}}}},
         {"20240401 1000 9000|CHQ PAID|000123456789|money in or out could not be read - check it", "20240402 2000 11000|SALARY||"},
         {}},
        {"a row's last line with the next row drawn over it is its own",
         {txn(100, "01/04/2024", "ATM CASH MG ROAD", "10.00", "", "90.00"), {109, {{96, "BANGALORE"}}},
          txn(115, "02/04/2024", "CASH DEPOSIT BY", "", "20.00", "110.00"), {124, {{96, "SELF"}}},
          txn(136, "03/04/2024", "RENT", "5.00", "", "105.00")},
         {"20240401 -1000 9000|ATM CASH MG ROAD BANGALORE||", "20240402 2000 11000|CASH DEPOSIT BY SELF||",
          "20240403 -500 10500|RENT||"},
         {}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, since all of them share the two checks below.
        SCOPED_TRACE(c.id);
        bank::Statement st = bank::parse_statement({page(c.lines, c.width)}, today);
        // Comparing the whole list also catches a row too many, such as a heading or an opening
        // balance taken for a transaction.
        EXPECT_EQ(banktest::rows_text(st), c.rows);
        // A day like 29 Feb 2025 leaves no row behind, so this count in the notes is the one trace
        // of it.
        EXPECT_EQ(st.notes, c.notes);
    }
}

// The opening comes either from a printed opening row or, where there is none, is worked back from
// the first transaction. Both ways are tried here.
TEST(BankPages, OpeningAndClosing)
{
    for (const char* mark : {"", "Dr"}) {
        SCOPED_TRACE(mark);
        FixLine open{100, {{36, "01/04/2024"}, {96, "Opening Balance"}, {525, "12,000.00"}}};
        // The mark is a cell of its own to the right of the balance; Dr turns the opening
        // negative, which is an overdrawn account.
        if (*mark) open.cells.push_back({566, mark});
        // The transaction prints no balance, so the closing cannot be read and has to be worked
        // out.
        bank::Statement st = bank::parse_statement({page({open, txn(112, "02/04/2024", "RENT", "", "2,000.00", "")})}, today);
        EXPECT_TRUE(st.opening_found);
        EXPECT_EQ(st.opening, *mark ? -1200000 : 1200000);
        // rows[0] is read on the next line, so a wrong count must end the test here.
        ASSERT_EQ(st.rows.size(), 1u);
        // Uses the row's own signed amount, so the check holds whichever direction the reader gave
        // it.
        EXPECT_EQ(st.closing, st.opening + st.rows[0].amount);
    }
    bank::Statement st = bank::parse_statement(
        {page({txn(100, "01/04/2024", "ONE", "", "500.00", "10,500.00"), txn(112, "02/04/2024", "TWO", "200.00", "", "10,300.00")})},
        today);
    // Worked back from the first row: 10,500.00 after a deposit of 500.00 means 10,000.00 before
    // it. The closing is the last printed balance.
    EXPECT_EQ(st.opening, 1000000);
    EXPECT_EQ(st.closing, 1030000);
    EXPECT_EQ(st.from, 20240401);
    EXPECT_EQ(st.to, 20240402);
    // The second row alone has a printed balance before it: 10,500.00 - 200.00 = 10,300.00.
    EXPECT_EQ(st.balance_settled, 1u);
}

TEST(BankPages, Head)
{
    struct HeadCase {
        std::vector<std::string> head;
        const char* bank;
        const char* account;
        const char* ifsc;
    };
    // A masked account number is kept as printed, crosses and all. In the second head the branch
    // number 0042 must not be taken for the account, and with no bank named the bank stays empty.
    const HeadCase cases[] = {
        {{"STATE BANK", "IFSC: SBIN0001234", "A/C No.: XXXXXX1234"}, "State Bank of India", "XXXXXX1234", "SBIN0001234"},
        {{"Account 123456789012 Branch 0042"}, "", "123456789012", ""},
        {{"HDFC BANK", "Account Number: 50100012345678", "IFSC HDFC0000123"}, "HDFC Bank", "50100012345678", "HDFC0000123"},
        {{"Nothing here"}, "", "", ""},
    };
    for (const HeadCase& c : cases) {
        SCOPED_TRACE(c.head[0]);
        std::vector<FixLine> lines;
        double y = 20;
        // y goes up before it is used, so three head lines stand at 32, 44 and 56, above the
        // transaction at 100.
        for (const std::string& h : c.head) lines.push_back({y += 12, {{36, h}}});
        // The first transaction ends the head.
        lines.push_back(txn(100, "01/04/2024", "ONE", "", "500.00", "10,500.00"));
        // Below the first transaction: never part of the head.
        lines.push_back({200, {{36, "IFSC ICIC0009999 A/C No. 99999999"}}});
        bank::Statement st = bank::parse_statement({page(lines)}, today);
        EXPECT_EQ(st.bank, c.bank);
        EXPECT_EQ(st.account, c.account);
        EXPECT_EQ(st.ifsc, c.ifsc);
    }
}

// The values the reader learns from the spacing and columns of a page.
TEST(BankPages, LearntValues)
{
    struct LearntCase {
        const char* id;
        std::vector<FixLine> lines;
        // In the order line gap, lines above, lines below, narration x and amount x.
        bank::Learnt want;
        V rows;
    };
    // Each undated line goes to one of its neighbours by distance. In the first case the gap of 25
    // before DELTA is the break, so BETA and GAMMA stay with ALPHA. In the second, ABOVE is 18
    // below ALPHA but 10 over BETA and goes to BETA. The gaps 10, 11, 10 after BETA show no clear
    // break, so the two lines are shared, one below BETA and one above GAMMA. A single transaction
    // gives no pair to learn from and leaves a gap of 12 and no lines.
    const LearntCase cases[] = {
        {"gaps 10, 10, 25: a clear split, both lines below",
         {txn(100, "01/04/2024", "ALPHA", "", "10.00", "110.00"), {110, {{96, "BETA"}}}, {120, {{96, "GAMMA"}}},
          txn(145, "02/04/2024", "DELTA", "", "10.00", "120.00")},
         {10, 0, 2, 96, 460},
         {"20240401 1000 11000|ALPHA BETA GAMMA||", "20240402 1000 12000|DELTA||"}},
        {"gaps 10, 11, 10 shared by M",
         {txn(100, "01/04/2024", "ALPHA", "", "10.00", "110.00"), {118, {{96, "ABOVE"}}},
          txn(128, "02/04/2024", "BETA", "", "10.00", "120.00"), {138, {{96, "BELOW"}}}, {149, {{96, "UPPER"}}},
          txn(159, "03/04/2024", "GAMMA", "", "10.00", "130.00")},
         {10, 1, 1, 96, 460},
         {"20240401 1000 11000|ALPHA||", "20240402 1000 12000|ABOVE BETA BELOW||", "20240403 1000 13000|UPPER GAMMA||"}},
        {"one transaction: nothing learnt from pairs",
         {txn(100, "01/04/2024", "ALPHA", "10.00", "", "")},
         {12, 0, 0, 96, 390},
         {"20240401 1000 -|ALPHA||"}},
    };
    for (const LearntCase& c : cases) {
        SCOPED_TRACE(c.id);
        bank::Learnt got;
        // The optional third argument hands out the learnt values, which the statement itself does
        // not show.
        bank::Statement st = bank::parse_statement({page(c.lines)}, today, &got);
        EXPECT_EQ(got.line_gap, c.want.line_gap);
        EXPECT_EQ(got.lines_above, c.want.lines_above);
        EXPECT_EQ(got.lines_below, c.want.lines_below);
        EXPECT_EQ(got.narration_x, c.want.narration_x);
        EXPECT_EQ(got.amount_x, c.want.amount_x);
        std::vector<std::string> rows = banktest::rows_text(st);
        // The direction note is cut off, as these cases are about the layout. Without one, find
        // gives npos and substr keeps the whole text.
        for (std::string& r : rows) r = r.substr(0, r.find("money in or out"));
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(BankPages, NothingToRead)
{
    // A file without pages and a page without any date must end the same way: no rows, no opening
    // and one note, and no exception.
    for (const auto& pages : {std::vector<pdf::PageText>{}, std::vector<pdf::PageText>{page({{100, {{36, "Hello"}}}})}}) {
        bank::Statement st = bank::parse_statement(pages, today);
        EXPECT_TRUE(st.rows.empty());
        EXPECT_EQ(st.notes, V{"No transactions were found in this PDF"});
        EXPECT_FALSE(st.opening_found);
    }
}
