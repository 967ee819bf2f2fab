// FORM GSTR-3B as pages: the real tools read the file made from a GST
// company's quarter (qpdf for structure, pdftotext for the words), and a
// recording page checks positions, blank cells, the payment table and how a
// table too long for its page goes on with its head repeated.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "gst/gstr3b.h"
#include "print/gstr3b_pdf.h"
#include "print/pdf_file.h"
#include "tests/kit/gst_fixture.h"
#include "tests/print/print_kit.h"

namespace {

struct Drawn {
    int page;
    double x, y;
    std::string text;
    bool bold;
    double size;
};

// Text 0.5 x size per byte wide; records every text and the lowest line of each page.
class RecordingPage : public Page {
public:
    std::vector<Drawn> texts;
    std::vector<double> lowest_line;
    int begun = 0, ended = 0;

    void begin_page() override
    {
        ++begun;
        lowest_line.push_back(0);
    }
    void end_page() override { ++ended; }
    void text(double x, double y, const std::string& t, bool bold, double size, bool) override
    {
        texts.push_back({begun, x, y, t, bold, size});
    }
    void line(double, double y1, double, double y2, double) override
    {
        lowest_line.back() = std::max({lowest_line.back(), y1, y2});
    }
    void fill_rect(double, double, double, double, int) override {}
    double text_width(const std::string& t, bool, double size) override { return 0.5 * size * double(t.size()); }
    void image(double, double, double, double, const std::string&) override {}

    const Drawn* find(const std::string& t) const
    {
        for (const Drawn& d : texts)
            if (d.text == t) return &d;
        return nullptr;
    }
    int count(const std::string& t) const
    {
        return int(std::count_if(texts.begin(), texts.end(), [&](const Drawn& d) { return d.text == t; }));
    }
};

TEST(Gstr3bPdf, AmountOrBlank)
{
    EXPECT_EQ(amount_or_blank(0), "");
    EXPECT_EQ(amount_or_blank(12345678), "1,23,456.78");
    EXPECT_EQ(amount_or_blank(-50), "(-)0.50");
}

TEST(Gstr3bPdf, QuarterReadByTheRealTools)
{
    kit::GstCompany g;
    g.post({.date = 20260410, .party = g.mumbai, .items = {{g.fan, 100000}}});
    g.post({.date = 20260520, .party = g.delhi_consumer, .items = {{g.fan, 5000000}}});
    g.post({.type = "Purchase", .date = 20260612, .party = g.supplier, .items = {{g.fan, 40000}}});
    Gstr3bData d = gstr3b_compute(g.books(), 20260401, 20260630);

    kit::TempDir dir;
    const std::string raster = make_pdf([&](Page& p) { gstr3b_pdf(p, g.books(), d); });
    printkit::Run check = printkit::run({"qpdf", "--check", printkit::save(dir, "gstr3b.pdf", raster)});
    EXPECT_EQ(check.status, 0) << check.out;

    // The words, through the vector back-end of the same drawing.
    PdfPage vector;
    gstr3b_pdf(vector, g.books(), d);
    std::string pdf;
    write_vector_pdf(pdf, vector);
    printkit::Run check2 = printkit::run({"qpdf", "--check", printkit::save(dir, "vector.pdf", pdf)});
    EXPECT_EQ(check2.status, 0) << check2.out;
    printkit::Run text = printkit::run({"pdftotext", "-raw", printkit::save(dir, "vector.pdf", pdf), "-"});
    ASSERT_EQ(text.status, 0);
    // Runs of blanks as one blank: pdftotext decides the spacing between words.
    std::string words;
    for (char c : text.out)
        if (!(c == ' ' && !words.empty() && words.back() == ' ')) words += c;
    for (const char* want : {"FORM GSTR-3B", "[See rule 61(5)]", "June", "2026",
                             "3.1 Details of Outward Supplies and inward supplies liable to reverse charge",
                             "3.2 Of the supplies shown in 3.1 (a) above", "4. Eligible ITC",
                             "5. Values of exempt, nil-rated and non-GST inward supplies",
                             "5.1 Interest & late fee payable", "6. Payment of tax", "7. TDS/TCS Credit",
                             "07-Delhi", "Verification (by Authorised signatory)", "Instructions:",
                             "Made by Tamso ERP from the books of GST Traders (1-Apr-26 to 30-Jun-26)"}) {
        SCOPED_TRACE(want);
        EXPECT_NE(words.find(want), std::string::npos) << words;
    }
    // A zero amount is an empty cell, never "0.00".
    std::istringstream tokens(words);
    for (std::string t; tokens >> t;) EXPECT_NE(t, "0.00");
}

TEST(Gstr3bPdf, HeaderPositionsAndBlankCells)
{
    kit::GstCompany g;
    Gstr3bData d;
    d.from = 20260401;
    d.to = 20260630;
    d.outward.taxable = 100000;
    d.outward.igst = 100000;  // payable 1,000.00 against credit 1,500.00
    d.itc_other.igst = 150000;
    d.outward.cgst = 100000;  // payable 1,000.00 against credit 400.00
    d.itc_other.cgst = 40000;
    RecordingPage p;
    gstr3b_pdf(p, g.books(), d);
    ASSERT_EQ(p.begun, p.ended);

    const Drawn* title = p.find("FORM GSTR-3B");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->y, 46);
    EXPECT_TRUE(title->bold);
    EXPECT_EQ(p.find("[See rule 61(5)]")->y, 58);
    EXPECT_EQ(p.find("Year")->y, 74);
    EXPECT_EQ(p.find("2026")->y, 74);
    EXPECT_EQ(p.find("Month")->y, 86);
    EXPECT_EQ(p.find("June")->y, 86);
    EXPECT_EQ(p.find("1.   GSTIN")->y, 104);
    EXPECT_EQ(p.find(g.books().info.gstin)->x, 180);
    EXPECT_EQ(p.find("2.   Legal name of the registered person")->y, 117);

    // Three rows of 3.2 with no places of supply, every amount blank.
    EXPECT_EQ(p.count("Supplies made to Unregistered Persons"), 1);
    EXPECT_TRUE(p.find("Supplies made to UIN holders"));
    // Table 6: payable 1,000.00 against credit 1,500.00 is all through credit;
    // against 400.00 of its own credit, central tax takes the IGST credit left over.
    const Drawn* igst_row = nullptr;
    for (const Drawn& t : p.texts)
        if (t.text == "Integrated Tax" && !t.bold) igst_row = &t;
    ASSERT_TRUE(igst_row);
    std::vector<std::string> row;
    for (const Drawn& t : p.texts)
        if (t.page == igst_row->page && t.y == igst_row->y) row.push_back(t.text);
    const std::vector<std::string> want_igst = {"Integrated Tax", "1,000.00", "1,000.00"};
    EXPECT_EQ(row, want_igst);
    row.clear();
    const Drawn* cgst_row = nullptr;
    for (const Drawn& t : p.texts)
        if (t.text == "Central Tax" && !t.bold) cgst_row = &t;
    for (const Drawn& t : p.texts)
        if (t.page == cgst_row->page && t.y == cgst_row->y) row.push_back(t.text);
    const std::vector<std::string> want_cgst = {"Central Tax", "1,000.00", "900.00", "100.00"};
    EXPECT_EQ(row, want_cgst);
    EXPECT_EQ(p.count("0.00"), 0);
    for (const Drawn& t : p.texts) {
        const bool cut = t.text.size() >= 2 && t.text.compare(t.text.size() - 2, 2, "..") == 0;
        EXPECT_FALSE(cut) << t.text;  // every wrapped line fits its cell whole
    }

    const Drawn* footer = p.find("Made by Tamso ERP from the books of GST Traders  (1-Apr-26 to 30-Jun-26)");
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->page, p.begun);
    EXPECT_NEAR(footer->y, p.height - 28, 1e-9);
}

TEST(Gstr3bPdf, LongTableGoesOnWithItsHeadRepeated)
{
    kit::GstCompany g;
    Gstr3bData d;
    d.from = 20260401;
    d.to = 20260430;
    for (int i = 0; i < 90; ++i) d.inter_unreg["Place " + std::to_string(100 + i)] = {100000 + i, 18000};
    d.inter_unreg["Rajasthan"] = {500000, 90000};
    RecordingPage p;
    gstr3b_pdf(p, g.books(), d);
    ASSERT_GE(p.begun, 3);
    EXPECT_EQ(p.begun, p.ended);
    // No rule and no text below the bottom margin but the footer.
    for (double y : p.lowest_line) EXPECT_LE(y, p.height - 40);
    for (const Drawn& t : p.texts) {
        if (t.text.rfind("Made by", 0) == 0) continue;
        EXPECT_LE(t.y, p.height - 40) << t.text;
    }
    // Every page of table 3.2 opens with its head.
    const int heads = p.count("Place of Supply (State/UT)");
    EXPECT_GE(heads, 2);
    EXPECT_TRUE(p.find("08-Rajasthan"));
    EXPECT_TRUE(p.find("Place 189"));
    EXPECT_EQ(p.count("Supplies made to Unregistered Persons"), 91);
}

}
