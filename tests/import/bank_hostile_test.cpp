// Hostile statement pages made in the test: 100,000 one-glyph lines, a line of
// 10,000 dates, a narration of 1 MB (words, and digits alone). Each is read in
// a child process: within 2 s (3 s of processor time when sanitized) under
// 300 MB resident, with rows or the note that there were none.
#include <gtest/gtest.h>

#include <limits>

#include "import/bank/reading.h"
#include "import/pdf/limits.h"
#include "tests/import/bank_pages.h"
#include "tests/import/child_measure.h"
#include "tests/kit/program.h"

namespace {

using banktest::FixLine;

struct Hostile {
    const char* id;
    std::function<std::vector<pdf::PageText>()> make;
    std::size_t rows;
};

std::vector<pdf::PageText> one_glyph_lines()
{
    pdf::PageText p;
    p.width = 595;
    const char* glyphs[] = {"a", "1", "-", "@", "/", "Z", "9", "."};
    for (int i = 0; i < 100000; ++i) {
        const double y = 10 + 3.0 * i;
        if (i % 100 == 50) {
            for (const auto& [x, t] : std::vector<std::pair<double, std::string>>{
                     {36, "05/04/2024"}, {96, "UPI"}, {460, "10.00"}, {525, "110.00"}})
                p.pieces.push_back({x, x + 4.0 * static_cast<double>(t.size()), y, 8, t});
            continue;
        }
        const double x = 36 + (i * 37) % 500;
        p.pieces.push_back({x, x + 4, y, 8, glyphs[i % 8]});
    }
    return {p};
}

std::vector<pdf::PageText> line_of_dates()
{
    FixLine line{100, {}};
    for (int i = 0; i < 10000; ++i) line.cells.push_back({36 + 48.0 * i, "05/04/2024"});
    line.cells.push_back({36 + 48.0 * 10000, "10.00"});
    FixLine second = line;
    second.y = 120;
    second.cells[0].second = "06 Apr";
    return {banktest::page({line, second}, 0)};
}

std::vector<pdf::PageText> long_narration(const std::string& unit)
{
    std::string text;
    while (text.size() < (1u << 20)) text += unit;
    // Drawn squeezed into its column, as a file may draw it.
    pdf::PageText p = banktest::page({{100, {{36, "05/04/2024"}, {460, "10.00"}, {525, "110.00"}}},
                                      {113, {{36, "06/04/2024"}, {390, "5.00"}, {525, "105.00"}}}});
    for (double y : {100.0, 113.0}) p.pieces.push_back({96, 330, y, 8, text});
    return {p};
}

}

TEST(BankHostile, GlyphsAtNoRealPositionAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    pdf::PageText p = banktest::page({{100, {{36, "05/04/2024"}, {96, "ONE"}, {460, "10.00"}, {525, "110.00"}}},
                                      {113, {{36, "06/04/2024"}, {96, "TWO"}, {390, "5.00"}, {525, "105.00"}}}});
    for (double v : {nan, inf, -inf}) {
        p.pieces.push_back({v, 10, 105, 8, "X"});
        p.pieces.push_back({96, 100, v, 8, "Y"});
        p.pieces.push_back({96, v, 108, 8, "Z"});
        p.pieces.push_back({96, 100, 109, v, "W"});
    }
    const bank::Statement st = bank::parse_statement({p}, 20261214);
    ASSERT_EQ(st.rows.size(), 2u);
    EXPECT_EQ(st.rows[0].narration, "ONE");
    EXPECT_EQ(st.rows[1].amount, -500);
}

TEST(BankHostile, PagesReadInBoundedTimeAndMemory)
{
    const Hostile cases[] = {
        {"100,000 one-glyph lines", one_glyph_lines, 1000},
        {"a line of 10,000 dates", line_of_dates, 2},
        {"a narration of 1 MB of words", [] { return long_narration("UPI/1234567890 AT 1234 BRANCH "); }, 2},
        {"a narration of 1 MB of digits", [] { return long_narration("7"); }, 2},
        {"a narration of 1 MB of blanks and digits", [] { return long_narration("1234567890  "); }, 2},
    };
    // On a loaded machine the limits grow with the load, as the program tests' waits do.
    const double load = kit::wait_factor() / (sanitized ? 4.0 : 1.0);
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.id);
        const childtest::Reading r = childtest::run_in_child_fastest([&] {
            std::vector<pdf::PageText> pages = c.make();
            return std::function<std::string()>([pages] {
                const bank::Statement st = bank::parse_statement(pages, 20261214);
                return "rows " + std::to_string(st.rows.size());
            });
        }, sanitized ? 6.0 : 2.0);
        EXPECT_TRUE(r.ended);
        EXPECT_EQ(r.result, "rows " + std::to_string(c.rows));
        if (sanitized) {
            EXPECT_LT(r.cpu_s, 6.0 * load);
        } else {
            EXPECT_LT(r.wall_s, 2.0 * load);
        }
        EXPECT_LT(r.rss_mb, 300);
        std::printf("  %-45s %6.3f s wall %6.3f s cpu %5ld MB\n", c.id, r.wall_s, r.cpu_s, r.rss_mb);
    }
}

// A narration or reference longer than a Classic form's field is cut there,
// with a note on its row.
TEST(BankHostile, LongTextsAreCutToTheFormsLength)
{
    const bank::Statement st = bank::parse_statement(long_narration("SHREE GANESH "), 20261214);
    ASSERT_EQ(st.rows.size(), 2u);
    for (const bank::Row& row : st.rows) EXPECT_EQ(row.narration.size(), bank::form_text_length);
    // The first row's note says its direction is not known; the second's, the cut.
    EXPECT_EQ(st.rows[1].note, "text cut to 4096 characters");
    const bank::Statement digits = bank::parse_statement(long_narration("7"), 20261214);
    ASSERT_EQ(digits.rows.size(), 2u);
    for (const bank::Row& row : digits.rows) {
        EXPECT_LE(row.narration.size(), bank::form_text_length);
        EXPECT_LE(row.reference.size(), bank::form_text_length);
    }
    EXPECT_EQ(digits.rows[1].note, "text cut to 4096 characters");
}

// A statement of more entries than the reader takes is refused as too large
// while its pages are read, before its rows are put together: the page that
// brings the entry past the bound, and no page before it. Each page prints the
// period with the opening balance above its heading row, a line the reader
// lets go and never counts as an entry.
TEST(BankHostile, MoreEntriesThanTheBoundAreRefused)
{
    std::vector<pdf::PageText> pages = banktest::statement_pages(kit::bank_rows(int(bank::max_rows) + 1, 3), 200);
    ASSERT_EQ(pages.size(), bank::max_rows / 200 + 1);   // the last holds one entry
    for (pdf::PageText& p : pages)
        for (const auto& [x, t] : std::vector<std::pair<double, std::string>>{
                 {36, "From"}, {60, "01/01/2026"}, {110, "To"}, {124, "30/06/2042"}, {174, "Opening"},
                 {206, "Balance"}, {238, ":"}, {246, "50,000.00"}})
            p.pieces.push_back({x, x + 4.0 * static_cast<double>(t.size()), 80, 8, t});
    bank::PageReader reader;
    for (std::size_t i = 0; i + 1 < pages.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1));
        ASSERT_NO_THROW(reader.add(pages[i]));
    }
    try {
        reader.add(pages.back());
        ADD_FAILURE() << "the entry past the bound was read: " << reader.finish(20261214).rows.size() << " rows";
    } catch (const pdf::TooLarge& e) {
        EXPECT_STREQ(e.what(), "This PDF is too large to read");
    }
}
