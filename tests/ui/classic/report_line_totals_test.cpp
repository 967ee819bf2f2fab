// Selected and hidden lines of a report carry their own totals: the Day Book
// printed from three selected lines totals those three, and hiding a line
// takes it out of the total shown, kept when the report loads again.
#include <gtest/gtest.h>

#include "print/report_layout.h"
#include "tests/print/recording_page.h"
#include "tests/ui/classic/report_host.h"
#include "ui/classic/print/print_report.h"
#include "util/money.h"

namespace {

using test::ReportHost;

// The cells of a section's total row, trimmed of the empty ones.
std::vector<std::string> total_cells(const RSection& s)
{
    std::vector<std::string> out;
    for (const std::string& c : s.total.cells)
        if (!c.empty())
            out.push_back(c);
    return out;
}

const int64_t kAmounts[] = {2500050, 1800000, 1915088, 3222200, 2499000};

TEST(ReportLineTotals, SelectedLinesOfTheDayBookPrintTheirOwnTotal)
{
    ReportHost r;
    for (int i = 0; i < 5; ++i)
        r.pay(20260405 + i, kAmounts[i]);
    ReportScreen* rs = r.open("daybook");
    const std::string whole = fmt_amount(2500050 + 1800000 + 1915088 + 3222200 + 2499000);
    const std::string chosen = fmt_amount(2500050 + 1915088 + 2499000);
    rs->selected = {{0, 0}, {0, 2}, {0, 4}};
    ReportPrint rp = rs->print_record(true);
    ASSERT_EQ(rp.selected.sections.at(0).rows.size(), 3u);
    EXPECT_EQ(total_cells(rp.selected.sections[0]), (std::vector<std::string>{"Total", chosen}));
    EXPECT_EQ(total_cells(rp.table.sections.at(0)), (std::vector<std::string>{"Total", whole}));

    // The printed selection: its total line holds the selection's total.
    printkit::RecordingPage page;
    draw_report(page, r.app.books, rp.selected);
    const printkit::DrawnText* total = page.find(0, "Total");
    ASSERT_NE(total, nullptr);
    std::vector<std::string> line;
    for (const auto& t : page.pages[0].texts)
        if (t.y == total->y && !t.text.empty())
            line.push_back(t.text);
    EXPECT_EQ(line, (std::vector<std::string>{"Total", chosen}));
    EXPECT_EQ(page.all_text().find(whole), std::string::npos);
}

TEST(ReportLineTotals, HiddenLinesLeaveTheTotal)
{
    ReportHost r;
    for (int i = 0; i < 5; ++i)
        r.pay(20260405 + i, kAmounts[i]);
    ReportScreen* rs = r.open("daybook");
    r.keys("{DOWN}^r");
    ASSERT_EQ(rs->table.sections.at(0).rows.size(), 4u);
    const std::string left = fmt_amount(2500050 + 1915088 + 3222200 + 2499000);
    EXPECT_EQ(total_cells(rs->table.sections[0]), (std::vector<std::string>{"Total", left}));
    rs->load();
    ASSERT_EQ(rs->table.sections.at(0).rows.size(), 4u);
    EXPECT_EQ(total_cells(rs->table.sections[0]), (std::vector<std::string>{"Total", left}));
    // Shown again: the whole total.
    r.keys("%u");
    EXPECT_EQ(total_cells(rs->table.sections[0]).at(1), fmt_amount(2500050 + 1800000 + 1915088 + 3222200 + 2499000));
}

}
