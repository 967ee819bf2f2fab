// Invoices on A4, A5 and Letter, with bank details on and off, of 3 and 40
// lines and with a 16-character number of wide letters, printed through the
// print road (lp, the print fonts) and read back with pdftotext -bbox: the
// expected number of pages, no continued table without rows and no empty
// stretch above a totals row that begins a page, no word drawn over another,
// every figure whole (the layout's own record and the words read back), and
// the files sound by qpdf. Also the rates of the tax summary as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/voucher_io.h"
#include "print/invoice_layout.h"
#include "print/pdf_file.h"
#include "print/pdf_page.h"
#include "print/tax_summary.h"
#include "util/money.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"
#include "tests/print/recording_page.h"

namespace {

using printkit::Word;

// A company whose name is too long for the signature box of A5 paper.
CompanyInfo hardware_company()
{
    CompanyInfo info = kit::gst_company_info();
    info.name = "Aravali Hardware and Sanitary Traders Pvt Ltd";
    info.address = "Shop 14, Tonk Road, Near Gandhi Circle";
    info.city = "Jaipur";
    info.pin = "302015";
    info.phone = "0141-2745566";
    info.email = "accounts@aravalihardware.in";
    return info;
}

struct Paper {
    const char* name;
    double w, h;
};
constexpr Paper kPapers[] = {{"A4", 595.28, 841.89}, {"A5", 419.53, 595.28}, {"Letter", 612, 792}};

// Keeps the PDF and its pages as PNG for a look when TAMSO_KEEP_PRINTS names a folder.
void keep(const std::string& pdf, const std::string& name)
{
    if (const char* keep_dir = std::getenv("TAMSO_KEEP_PRINTS")) {
        const std::string path = std::string(keep_dir) + "/" + name + ".pdf";
        kit::write_file(path, pdf);
        printkit::run({"pdftoppm", "-r", "80", "-png", path, std::string(keep_dir) + "/" + name});
    }
}

class InvoicePages : public ::testing::Test {
protected:
    InvoicePages() : g(hardware_company())
    {
        Books& b = g.books();
        Ledger buyer = *b.ledger_by_id(g.jaipur);
        buyer.address = "Plot 22, Sitapura Industrial Area, Tonk Road, Jaipur 302022";
        buyer.phone = "9829012345";
        b.save_ledger(buyer);
        b.meta_set("prt.bank_name", "State Bank of India");
        b.meta_set("prt.bank_acno", "31234567890");
        b.meta_set("prt.bank_branch", "Tonk Road, SBIN0031234");
        diamond = g.item("Rough Diamond", "7102", 0.125);
    }

    // A sale within the state of `lines` lines over fan, rice and diamond,
    // shipped to a consignee of its own when `ship_to`.
    int64_t sale(int lines, const std::string& number, bool ship_to)
    {
        const int64_t items[] = {g.fan, g.rice, diamond};
        const int64_t amounts[] = {245000, 120000, 3500000};
        const double qty[] = {2, 40, 1};
        std::vector<kit::GstItemLine> l;
        for (int i = 0; i < lines; ++i)
            l.push_back({items[i % 3], amounts[i % 3], qty[i % 3]});
        Voucher v = g.build({.party = g.jaipur, .items = l, .number = number});
        if (ship_to) {
            v.ship_name = "Jaipur Stores Godown";
            v.ship_addr = "Khasra 118, Ring Road, Near Agra Road Toll, Jaipur 302031";
            v.ship_state = "Rajasthan";
            v.ship_gstin = kit::make_gstin("08", "AAPFJ1234K");
        }
        return save_voucher(g.books(), v);
    }

    kit::GstCompany g;
    int64_t diamond = 0;
};

TEST_F(InvoicePages, PageCountsOverlapsAndWholeFiguresOnEveryPaper)
{
    Books& b = g.books();
    const std::string wide = "WWWWWWWWWWWWWWWW";
    ASSERT_EQ(wide.size(), 16u);
    struct Kind {
        const char* id;
        int lines;
        std::string number;
        bool ship_to;
    };
    const Kind kinds[] = {{"3 lines", 3, "INV/26-27/0007", false},
                          {"40 lines", 40, "INV/26-27/0008", false},
                          {"wide number", 3, wide, false},
                          {"3 lines to a consignee", 3, "INV/26-27/0009", true}};
    std::vector<int64_t> ids;
    for (const Kind& k : kinds)
        ids.push_back(sale(k.lines, k.number, k.ship_to));

    // Expected pages: paper, bank details, then each kind in order.
    struct Expect {
        const char* paper;
        bool bank;
        int pages[4];
    };
    const Expect expected[] = {
        {"A4", true, {1, 2, 1, 1}},     {"A4", false, {1, 2, 1, 1}},     {"A5", true, {1, 2, 1, 1}},
        {"A5", false, {1, 2, 1, 1}},    {"Letter", true, {1, 2, 1, 1}},  {"Letter", false, {1, 2, 1, 1}},
    };

    printkit::RecordingLp lp;
    kit::TempDir dir;
    for (const Expect& e : expected) {
        const Paper& paper = *std::find_if(std::begin(kPapers), std::end(kPapers),
                                           [&](const Paper& p) { return std::string(p.name) == e.paper; });
        b.meta_set("prt.paper", paper.name);
        b.meta_set("prt.bank_show", e.bank ? "Yes" : "No");
        for (size_t k = 0; k < std::size(kinds); ++k) {
            const std::string id = std::string(paper.name) + (e.bank ? ", bank" : ", no bank") + ", " + kinds[k].id;
            SCOPED_TRACE(id);
            const int64_t voucher = ids[k];
            std::vector<FittedText> record;
            const std::string printed = lp.print(
                [&](Page& p) {
                    record.clear();
                    print_saved_voucher(p, b, voucher, &record);
                },
                paper.name);
            ASSERT_FALSE(printed.empty());
            // The vector fallback, with the Helvetica metrics.
            PdfPage vector_page;
            print_saved_voucher(vector_page, b, voucher);
            std::string vector;
            write_vector_pdf(vector, vector_page);
            // The raster PDF the program saves (with the default bank details): sound, of as many pages.
            std::string raster;
            if (e.bank) {
                raster = make_pdf([&](Page& p) { print_saved_voucher(p, b, voucher); });
                const printkit::Run info = printkit::run({"pdfinfo", printkit::save(dir, "raster.pdf", raster)});
                EXPECT_NE(info.out.find("Pages:           " + std::to_string(e.pages[k]) + "\n"), std::string::npos)
                    << info.out;
            }

            // Every figure drawn whole, at a readable size.
            for (const FittedText& f : record)
                if (f.figure) {
                    EXPECT_FALSE(f.cut) << f.text;
                    EXPECT_EQ(f.shown, f.text);
                    EXPECT_GE(f.drawn_size, 6.0) << f.text;
                }

            std::string name = id;
            std::replace(name.begin(), name.end(), ' ', '-');
            std::replace(name.begin(), name.end(), ',', '_');
            for (const auto& [road, pdf] : {std::pair<std::string, const std::string&>{"printed", printed},
                                            {"vector", vector}, {"raster", raster}}) {
                if (pdf.empty())
                    continue;
                SCOPED_TRACE(road);
                // The rupee sign; the vector fallback's Helvetica has none and writes "Rs.".
                const std::string rupee_sign = road == "vector" ? "Rs." : "\xE2\x82\xB9";
                const std::string path = printkit::save(dir, road + ".pdf", pdf);
                const printkit::Run check = printkit::run({"qpdf", "--check", path});
                EXPECT_EQ(check.status, 0) << check.out;
                if (road == "raster")
                    continue;  // pictures only: nothing to read back
                keep(pdf, "invoice-" + name + "-" + road);

                const std::vector<std::vector<Word>> pages = printkit::pdf_words(dir, pdf);
                EXPECT_EQ(int(pages.size()), e.pages[k]);
                ASSERT_FALSE(pages.empty());
                for (size_t n = 0; n < pages.size(); ++n) {
                    SCOPED_TRACE("page " + std::to_string(n + 1));
                    const std::vector<Word>& words = pages[n];
                    // No word over another, none off the paper.
                    for (const Word& w : words) {
                        EXPECT_LE(w.x1, paper.w - 30 + 0.5) << w.text;
                        EXPECT_LE(w.y1, paper.h - 20) << w.text;
                    }
                    for (const std::string& o : printkit::overlapping_words(words))
                        ADD_FAILURE() << o;
                    // The item table on this page: its header, then at least one row above
                    // the totals row or the foot of the page.
                    auto head = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Quantity"; });
                    ASSERT_NE(head, words.end());
                    auto rupee = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == rupee_sign; });
                    const double table_end = rupee == words.end() ? paper.h : rupee->y0;
                    int row_words = 0;
                    for (const Word& w : words)
                        row_words += w.y0 > head->y1 + 8 && w.y1 < table_end;
                    EXPECT_GE(row_words, 1) << "a table with no row";
                }

                // The totals, the number and the signature name read back whole.
                std::string first, last;
                for (const Word& w : pages.front())
                    first += w.text + " ";
                for (const Word& w : pages.back())
                    last += w.text + " ";
                int64_t total = 0;
                for (const Entry& en : load_voucher(b, voucher).entries)
                    if (en.ledger == g.jaipur)
                        total = en.amount;
                bool total_read = false;
                for (size_t i = 0; i + 1 < pages.back().size(); ++i)
                    total_read = total_read || (pages.back()[i].text == rupee_sign &&
                                                pages.back()[i + 1].text == fmt_amount(total, true));
                EXPECT_TRUE(total_read) << last;
                std::string number;
                for (const Word& w : pages.front())
                    if (w.text.find_first_not_of("W") == std::string::npos || w.text.rfind("INV/", 0) == 0)
                        number += w.text;
                EXPECT_EQ(number, kinds[k].number) << first;
                EXPECT_NE(last.find("for Aravali Hardware and Sanitary Traders Pvt Ltd"), std::string::npos) << last;
                EXPECT_EQ(last.find(".."), std::string::npos) << last;
                EXPECT_NE(last.find(" 0.0625% "), std::string::npos) << "the half rate of 0.125%: " << last;
            }
        }
    }
}

// Every length from 1 to 45 lines on each paper, drawn on a recording page:
// each continuation page's table holds an item row, and its totals row
// follows its last row closely.
TEST_F(InvoicePages, EveryContinuedTableHoldsAnItemAndEndsUnderItsRows)
{
    Books& b = g.books();
    std::vector<int64_t> ids;
    for (int n = 1; n <= 45; ++n)
        ids.push_back(sale(n, "INV-" + std::to_string(n), n % 2 == 0));
    for (const Paper& paper : kPapers) {
        b.meta_set("prt.paper", paper.name);
        int last_pages = 1;
        for (int n = 1; n <= 45; ++n) {
            SCOPED_TRACE(std::string(paper.name) + ", " + std::to_string(n) + " lines");
            printkit::RecordingPage p(paper.w, paper.h);
            print_saved_voucher(p, b, ids[size_t(n - 1)]);
            ASSERT_FALSE(p.pages.empty());
            EXPECT_GE(int(p.pages.size()), last_pages - 1) << "a longer invoice on far fewer pages";
            last_pages = int(p.pages.size());
            for (size_t k = 0; k < p.pages.size(); ++k) {
                SCOPED_TRACE("page " + std::to_string(k + 1));
                double last_row = 0;
                int items = 0;
                const printkit::DrawnText* total = nullptr;
                for (const printkit::DrawnText& t : p.pages[k].texts) {
                    const bool serial = t.size == 8.2 && !t.bold && t.x < 30 + 20 &&
                                        t.text.find_first_not_of("0123456789") == std::string::npos;
                    const bool tax_row = t.italic && (t.text == "CGST" || t.text == "SGST");
                    items += serial;
                    if (serial || tax_row)
                        last_row = std::max(last_row, t.y);
                    if (t.text == "Total" && t.size == 8.4)
                        total = &t;
                }
                EXPECT_GE(items, 1) << "a table without an item";
                if (k > 0 && total) {
                    EXPECT_LE(total->y - last_row, 11.4 + 4 + 11 + 1) << "an empty stretch above the totals";
                }
            }
        }
    }
}

TEST(InvoiceRates, PrintedAsTheyAreToFourDecimals)
{
    struct Case {
        double rate;
        const char* text;
    };
    const Case cases[] = {{18, "18"}, {9, "9"}, {2.5, "2.5"}, {1.5, "1.5"}, {0.75, "0.75"}, {0.125, "0.125"},
                          {0.0625, "0.0625"}, {0.05, "0.05"}, {14, "14"}, {0, ""}, {0.25 * 0.5, "0.125"}};
    for (const Case& c : cases)
        EXPECT_EQ(fmt_rate(c.rate), c.text) << c.rate;
}

}
