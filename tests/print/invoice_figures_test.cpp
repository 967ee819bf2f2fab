// Invoices at lakh and crore amounts on A4 and A5: every figure printed whole,
// read from the layout's own record of what it fitted into each box; the
// heading of a continuation page clear of the frame; a long buyer name kept
// inside its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "print/invoice_layout.h"
#include "print/pdf_file.h"
#include "print/pdf_page.h"
#include "util/money.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"
#include "tests/print/recording_page.h"

namespace {

using printkit::RecordingPage;

// Forty items of as many HSN/SAC codes; their rates include some whose halves
// print with three decimals.
std::vector<int64_t> make_items(kit::GstCompany& g)
{
    static const double rates[] = {18, 12, 5, 28, 0.25, 3, 0.125, 1.5};
    std::vector<int64_t> items;
    for (int i = 0; i < 40; ++i)
        items.push_back(g.item("Item " + std::to_string(i + 1), std::to_string(84000000 + i * 1013), rates[i % 8]));
    return items;
}

// A sale of the first `lines` items whose grand total is exactly `total`
// paise: the goods take `taxable`, IGST (to Mumbai) or CGST and SGST the rest.
int64_t post_sale(kit::GstCompany& g, const std::vector<int64_t>& item_ids, int64_t party, int64_t total,
                  int64_t taxable, int lines)
{
    std::vector<kit::GstItemLine> items;
    for (int i = 0; i < lines; ++i) {
        const int64_t share = taxable / lines + (i == 0 ? taxable % lines : 0);
        items.push_back({item_ids[size_t(i)], share, double(i % 5 + 1)});
    }
    const int64_t tax = total - taxable;
    if (party == g.mumbai)
        return g.post({.party = party, .items = items, .auto_tax = false, .taxes = {{g.igst, tax}}});
    return g.post({.party = party, .items = items, .auto_tax = false,
                   .taxes = {{g.cgst, tax / 2}, {g.sgst, tax - tax / 2}}});
}

std::string describe(const FittedText& f)
{
    return "page " + std::to_string(f.page) + ": \"" + f.text + "\" drawn \"" + f.shown + "\" at " +
           std::to_string(f.drawn_size) + " pt";
}

// Keeps the PDF for a look when TAMSO_KEEP_PRINTS names a folder.
void keep(const std::string& path, const std::string& name)
{
    if (const char* dir = std::getenv("TAMSO_KEEP_PRINTS"))
        printkit::run({"cp", path, std::string(dir) + "/" + name + ".pdf"});
}

TEST(InvoiceFigures, NoFigureIsCutAtLakhAndCroreAmounts)
{
    kit::GstCompany g;
    Books& b = g.books();
    const std::vector<int64_t> items = make_items(g);
    struct Amount {
        const char* id;
        int64_t total, taxable;
    };
    const Amount amounts[] = {
        {"16,01,543.20", 160154320, 135724000},
        {"1,60,15,005.86", 1601500586, 1357203886},
        {"1,02,72,20,361.98", 102722036198, 87052573049},
    };
    struct Sale {
        std::string id;
        int64_t voucher, total;
    };
    std::vector<Sale> sales;
    for (const Amount& a : amounts)
        for (int lines : {1, 40}) {
            const std::string id = std::string(a.id) + " in " + std::to_string(lines) + " lines";
            sales.push_back({id + ", CGST", post_sale(g, items, g.jaipur, a.total, a.taxable, lines), a.total});
            if (a.total == amounts[2].total)
                sales.push_back({id + ", IGST", post_sale(g, items, g.mumbai, a.total, a.taxable, lines), a.total});
        }
    // The crore sales are financed: their finance details print the amounts too.
    for (const Sale& s : sales)
        if (s.total == amounts[2].total)
            b.meta_set("qfs." + std::to_string(s.voucher), "0|1000000|36|0|250000|LN-77");

    kit::TempDir dir;
    int n = 0;
    for (const char* paper : {"A4", "A5"}) {
        b.meta_set("prt.paper", paper);
        for (const Sale& s : sales) {
            SCOPED_TRACE(s.id + " on " + paper);
            // The PDF as the program makes it (pages drawn with the print fonts),
            // and the vector fallback with the Helvetica metrics.
            std::vector<FittedText> raster, vector;
            const std::string pdf = make_pdf([&](Page& p) {
                raster.clear();
                print_saved_voucher(p, b, s.voucher, &raster);
            });
            PdfPage vpage;
            print_saved_voucher(vpage, b, s.voucher, &vector);

            const std::string name = "invoice-" + std::to_string(++n) + "-" + paper;
            const std::string path = printkit::save(dir, name + ".pdf", pdf);
            printkit::Run check = printkit::run({"qpdf", "--check", path});
            EXPECT_EQ(check.status, 0) << check.out;
            keep(path, name);

            for (const std::vector<FittedText>* record : {&raster, &vector}) {
                ASSERT_FALSE(record->empty());
                bool total_whole = false;
                int figures = 0;
                for (const FittedText& f : *record) {
                    if (f.figure) {
                        ++figures;
                        EXPECT_FALSE(f.cut) << describe(f);
                        EXPECT_EQ(f.shown, f.text) << describe(f);
                        EXPECT_GE(f.drawn_size, 6.0) << "readable: " << describe(f);
                    }
                    total_whole = total_whole || (f.figure && !f.cut && f.text == "\xE2\x82\xB9 " +
                                                                                 fmt_amount(s.total, true));
                }
                EXPECT_GT(figures, 0);
                EXPECT_TRUE(total_whole) << "the grand total in the Total row";
            }
        }
    }
}

// The horizontal lines of a drawn page that cross the band of a text drawn there.
int lines_through(const printkit::DrawnPage& page, const printkit::DrawnText& t)
{
    int n = 0;
    for (const printkit::DrawnLine& l : page.lines)
        if (l.y1 == l.y2 && l.y1 > t.y - t.size * 0.75 && l.y1 < t.y + t.size * 0.25)
            ++n;
    return n;
}

TEST(InvoiceFigures, ContinuationHeadingsStandAboveTheFrame)
{
    kit::GstCompany g;
    Books& b = g.books();
    const int64_t sale = post_sale(g, make_items(g), g.jaipur, 1601500586, 1357203886, 40);
    for (const char* paper : {"A4", "A5"}) {
        SCOPED_TRACE(paper);
        b.meta_set("prt.paper", paper);
        RecordingPage p;
        print_saved_voucher(p, b, sale);
        ASSERT_GE(p.pages.size(), 2u);
        for (size_t i = 1; i < p.pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            int headings = 0;
            for (const printkit::DrawnText& t : p.pages[i].texts)
                if (t.text.rfind("Invoice No. ", 0) == 0 || t.text.find(" (page ") != std::string::npos) {
                    ++headings;
                    EXPECT_EQ(lines_through(p.pages[i], t), 0) << t.text;
                }
            EXPECT_EQ(headings, 2);
        }
    }
}

// A buyer's name of ninety characters under the heading of every continuation
// page: on a line of its own under the number and date when one line cannot
// hold both, never cut, and clear of the frame.
TEST(InvoiceFigures, ALongBuyerNameShowsWholeOnContinuationPages)
{
    kit::GstCompany g;
    Books& b = g.books();
    const std::string name = "Patil Brothers Wholesale Grocery and General Merchants Pune Maharashtra Market Yard Branch 1";
    const int64_t buyer = g.party(name, "Rajasthan", "", "Unregistered");
    const int64_t sale = post_sale(g, make_items(g), buyer, 1601500586, 1357203886, 40);
    for (const char* paper : {"A4", "A5"}) {
        SCOPED_TRACE(paper);
        b.meta_set("prt.paper", paper);
        RecordingPage p;
        std::vector<FittedText> record;
        print_saved_voucher(p, b, sale, &record);
        ASSERT_GE(p.pages.size(), 2u);
        int buyer_lines = 0;
        for (const FittedText& f : record) {
            if (f.page < 2) continue;
            const bool of_buyer = f.text.find("Buyer: ") != std::string::npos || name.find(f.text) != std::string::npos;
            if (!of_buyer) continue;
            ++buyer_lines;
            EXPECT_FALSE(f.cut) << describe(f);
        }
        EXPECT_GT(buyer_lines, 0);
        for (size_t i = 1; i < p.pages.size(); ++i)
            for (const printkit::DrawnText& t : p.pages[i].texts) {
                if (t.text.find("Buyer: ") != std::string::npos || name.find(t.text) != std::string::npos) {
                    EXPECT_EQ(lines_through(p.pages[i], t), 0) << t.text;
                }
            }
    }
}

TEST(InvoiceFigures, LongBuyerNameAndStateStayInsideTheirBlock)
{
    kit::GstCompany g;
    Books& b = g.books();
    const std::string name = "Shree Venkateshwara Agro Industries and Cold Storage Pvt";
    ASSERT_EQ(name.size(), 56u);
    const std::string state = "Dadra and Nagar Haveli and Daman and Diu";
    const int64_t buyer = g.party(name, state, kit::make_gstin("26", "AAACS1234K"), "Regular");
    const int64_t sale = g.post({.party = buyer, .items = {{g.fan, 100000}}});
    for (const char* paper : {"A4", "A5"}) {
        SCOPED_TRACE(paper);
        b.meta_set("prt.paper", paper);
        RecordingPage p;
        std::vector<FittedText> record;
        print_saved_voucher(p, b, sale, &record);
        const double split = (p.width - 60) * 0.52 + 30;
        const printkit::DrawnText* heading = p.find(0, "Buyer (Bill to)");
        ASSERT_NE(heading, nullptr);
        // The block ends at the item table's top rule.
        double table_top = p.height;
        for (const printkit::DrawnLine& l : p.pages[0].lines)
            if (l.y1 == l.y2 && l.x1 == 30 && l.x2 == p.width - 30 && l.y1 > heading->y)
                table_top = std::min(table_top, l.y1);
        std::string drawn;
        int state_lines = 0;
        for (const printkit::DrawnText& t : p.pages[0].texts) {
            if (t.x >= split || t.y <= heading->y || t.y >= table_top)
                continue;
            EXPECT_LE(t.x + p.text_width(t.text, t.bold, t.size), split - 4) << t.text;
            if (t.bold && t.size == 9)
                drawn += (drawn.empty() ? "" : " ") + t.text;
            state_lines += t.text.rfind(": Dadra", 0) == 0;
        }
        EXPECT_EQ(drawn, name) << "wrapped whole, nothing cut";
        EXPECT_EQ(state_lines, 1);
    }
}


// Goods of one code, or of none, at two rates: each rate its own row of the
// tax summary, its tax worked out at its own rate.
TEST(InvoiceFigures, TaxSummaryKeepsEachRateOfACodeOnItsOwnRow)
{
    kit::GstCompany g;
    const int64_t drink = g.item("Aerated Lemon Soft Drink PET Bottle 2 Litre Pack", "", 40);
    const int64_t rice = g.item("Basmati Rice Extra Long Grain 5kg Bag", "", 5);
    const int64_t shirt = g.item("Cotton Shirt Premium", "6205", 12);
    const int64_t vest = g.item("Cotton Vest Basic", "6205", 5);
    const int64_t id = g.post({.party = g.mumbai,
                               .items = {{rice, 100000}, {drink, 200000}, {shirt, 300000}, {vest, 400000}}});
    std::vector<FittedText> record;
    PdfPage page;
    print_saved_voucher(page, g.books(), id, &record);
    auto shown = [&](const std::string& text) {
        return std::count_if(record.begin(), record.end(), [&](const FittedText& f) { return f.shown == text; });
    };
    // Each row's IGST at its rate: 5% of 1,000, 40% of 2,000, 12% of 3,000, 5% of 4,000.
    for (const char* igst : {"50.00", "800.00", "360.00", "200.00"})
        EXPECT_EQ(shown(igst), 2) << igst << " in its row's IGST and total tax cells";
    EXPECT_EQ(shown("5%"), 2);
    EXPECT_EQ(shown("40%"), 1);
    EXPECT_EQ(shown("12%"), 1);
    EXPECT_EQ(shown("6205"), 4) << "two rows of the code in the item table and two in the summary";
}
}
