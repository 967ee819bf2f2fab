// The report print: fitted text, word wrap, and whole reports on a
// recording page with fixed text widths.
#include <gtest/gtest.h>

#include "print/print_outputs.h"
#include "print/report_layout.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"
#include "tests/kit/company.h"
#include "tests/print/recording_page.h"

namespace {

using printkit::RecordingPage;

RSection section(int rows, bool total = true)
{
    RSection s({"Particulars", "Amount"}, {3, 1}, "lr");
    for (int i = 0; i < rows; ++i)
        s.rows.push_back(RRow({"  Line " + std::to_string(i + 1), "1.00"}, i % 2));
    if (total)
        s.set_total({"Total", "9.00"});
    return s;
}

TEST(ReportLayout, FittedTextShortensByWholeCharactersAndAligns)
{
    RecordingPage p;
    // Each byte is half the size wide: at 10 points, 5 points a byte.
    struct Case {
        std::string text;
        double width;
        char align;
        std::string shown;
        double x;
    };
    const Case cases[] = {
        {"abcd", 22, 'l', "abcd", 101},   // 20 <= 20
        {"abcd", 22, 'r', "abcd", 101},   // 100 + 22 - 20 - 1
        {"abcd", 32, 'c', "abcd", 106},
        {"abcdef", 22, 'l', "ab..", 101},
        {"abcdef", 8, 'l', "..", 101},     // narrower than the dots
        {"ab\xC3\xA9\xC3\xA9xyz", 37, 'l', "ab\xC3\xA9..", 101},  // never half a character
    };
    for (const Case& c : cases) {
        p.begin_page();
        draw_fitted_text(p, 100, 50, c.width, c.text, false, 10, c.align);
        ASSERT_EQ(p.current.texts.size(), 1u);
        EXPECT_EQ(p.current.texts[0].text, c.shown) << c.text;
        EXPECT_DOUBLE_EQ(p.current.texts[0].x, c.x) << c.text;
        p.end_page();
    }
}

TEST(ReportLayout, WrapLinesSplitsAtBlanksOnly)
{
    RecordingPage p;
    EXPECT_EQ(wrap_lines(p, "ab  cd", 100, false, 10), (std::vector<std::string>{"ab cd"}));
    EXPECT_EQ(wrap_lines(p, "abcdefghijklmnop", 20, false, 10), (std::vector<std::string>{"abcdefghijklmnop"}));
    EXPECT_EQ(wrap_lines(p, "aa bb cc", 25, false, 10), (std::vector<std::string>{"aa bb", "cc"}));
    EXPECT_TRUE(wrap_lines(p, "    ", 25, false, 10).empty());
}

TEST(ReportLayout, EmptyReportIsOnePageWithHeadAndFooter)
{
    kit::Company co;
    RecordingPage p;
    RTable t;
    t.title = "Day Book";
    t.company = "Test Traders  1-Apr-26 to 15-Apr-26";
    draw_report(p, co.books(), t);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_NE(p.find(0, "Test Traders"), nullptr);
    EXPECT_NE(p.find(0, "Day Book"), nullptr);
    EXPECT_NE(p.find(0, "Page 1"), nullptr);

    co.books().meta_set("prt.rpt_company", "No");
    co.books().meta_set("prt.rpt_pageno", "No");
    co.books().meta_set("prt.rpt_printed", "No");
    RecordingPage q;
    draw_report(q, co.books(), t);
    ASSERT_NE(q.find(0, "Day Book"), nullptr);
    EXPECT_DOUBLE_EQ(q.find(0, "Day Book")->y, 46);
    EXPECT_EQ(q.find(0, "Page 1"), nullptr);
    EXPECT_EQ(q.pages[0].lines.size(), 1u) << "the footer is the rule alone";
}

TEST(ReportLayout, LongSectionsBreakWithHeadersRepeatedAndTotalsBetweenRules)
{
    kit::Company co;
    RecordingPage p;
    RTable t;
    t.title = "Trial Balance";
    RSection headless({}, {1}, "l");
    headless.title = "Never printed";
    headless.rows.push_back(RRow({"hidden"}));
    t.sections.push_back(headless);
    t.sections.push_back(section(120));
    t.notes = {"Note one"};
    draw_report(p, co.books(), t);
    ASSERT_GE(p.pages.size(), 3u);
    EXPECT_EQ(p.count("Never printed"), 0u);
    EXPECT_EQ(p.count("hidden"), 0u);
    EXPECT_EQ(p.count("Particulars"), p.pages.size()) << "the header band on every page";
    EXPECT_EQ(p.count("Test Traders"), 1u) << "the company header only on the first page";
    for (size_t i = 0; i < p.pages.size(); ++i)
        EXPECT_NE(p.find(i, "Page " + std::to_string(i + 1)), nullptr);
    EXPECT_EQ(p.count("Line 120"), 1u);
    // Level indents the first cell; its blanks do not.
    const auto* l1 = p.find(0, "Line 1");
    const auto* l2 = p.find(0, "Line 2");
    ASSERT_TRUE(l1 && l2);
    EXPECT_DOUBLE_EQ(l2->x - l1->x, 6);
    const auto* total = p.find(p.pages.size() - 1, "Total");
    ASSERT_NE(total, nullptr);
    EXPECT_TRUE(total->bold);
    EXPECT_NE(p.find(p.pages.size() - 1, "Note one"), nullptr);
}

TEST(ReportLayout, NarrowColumnsSetTheirTextSmallerBeforeCuttingIt)
{
    kit::Company co;
    // The recording page's text is half the size wide a byte: "Credit Amount" is 13 bytes.
    struct Case {
        int32_t particulars;  // the other column's weight against 1
        bool whole;           // the heading is drawn whole
        double size;          // at this size
    };
    const Case cases[] = {
        {1, true, 8.5},    // room enough
        {9, true, 7.0},    // fits when set smaller
        {30, false, 6.5},  // too narrow even at the smallest size: cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.particulars);
        RecordingPage p;
        RTable t;
        t.title = "Day Book";
        RSection s({"Particulars", "Credit Amount"}, {c.particulars, 1}, "lr");
        s.rows.push_back(RRow({"Ram Stores", "1.00"}));
        s.rows.push_back(RRow({"Shyam Stores", "9,99,999.50"}));  // 11 bytes
        t.sections.push_back(s);
        draw_report(p, co.books(), t);
        ASSERT_FALSE(p.pages.empty());
        const printkit::DrawnText* head = nullptr;
        for (const printkit::DrawnText& d : p.pages[0].texts)
            if (d.bold && d.text.rfind("C", 0) == 0) head = &d;
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->text == "Credit Amount", c.whole) << head->text;
        EXPECT_DOUBLE_EQ(head->size, c.size);
        if (!c.whole) continue;
        // An amount: the same, by its own width; a short one keeps the usual size.
        const printkit::DrawnText* big = nullptr;
        const printkit::DrawnText* small = nullptr;
        for (const printkit::DrawnText& d : p.pages[0].texts) {
            if (d.text.rfind("9,", 0) == 0) big = &d;
            if (d.text == "1.00") small = &d;
        }
        ASSERT_TRUE(big && small);
        EXPECT_EQ(big->text, "9,99,999.50");
        EXPECT_DOUBLE_EQ(small->size, 8.5);
    }
}

TEST(ReportLayout, TwoSidedStatementsPrintSideBySide)
{
    kit::Company co;
    RecordingPage p;
    RTable t;
    t.title = "Trading and Profit & Loss A/c";
    RSection left = section(3), right = section(1);
    right.rows[0].cells[0] = "Right side";
    t.sections = {left, right};
    draw_report(p, co.books(), t);
    ASSERT_EQ(p.pages.size(), 1u);
    const auto* a = p.find(0, "Line 1");
    const auto* b = p.find(0, "Right side");
    ASSERT_TRUE(a && b);
    EXPECT_DOUBLE_EQ(a->y, b->y);
    EXPECT_GT(b->x, p.width / 2);
    EXPECT_EQ(p.count("Total"), 2u);
    // A Balance Sheet with a third section prints one section under the other.
    RecordingPage q;
    t.title = "Balance Sheet";
    t.sections.push_back(section(1));
    draw_report(q, co.books(), t);
    EXPECT_LT(q.find(0, "Line 1")->y, q.find(0, "Right side")->y);

    // The statement as a PDF file, landscape: sound for qpdf, one page as wide as it is long.
    co.books().meta_set("prt.rpt_orient", "Landscape");
    t.sections.pop_back();
    kit::TempDir dir;
    std::string path = printkit::save(dir, "report.pdf", pdf_report_for_test(co.books(), t));
    printkit::Run check = printkit::run({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(printkit::run({"pdfinfo", path}).out.find("841.89 x 595.28"), std::string::npos);
    if (const char* keep = std::getenv("TAMSO_KEEP_PRINTS"))
        printkit::run({"pdftoppm", "-r", "50", "-png", path, std::string(keep) + "/report"});
}

}
