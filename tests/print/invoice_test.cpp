// The printed invoice: copies, titles and parties read back from real PDF
// files, the tax summary's figures, the item table on narrow paper, and the
// raster PDF checked by qpdf.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "core/voucher_io.h"
#include "print/invoice_layout.h"
#include "print/item_table.h"
#include "print/pdf_file.h"
#include "print/pdf_page.h"
#include "print/tax_summary.h"
#include "util/money.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"
#include "tests/print/recording_page.h"

namespace {

using printkit::RecordingPage;

// The text of the vector PDF of the voucher's print, one string per page,
// blanks and line breaks collapsed to single blanks.
std::vector<std::string> vector_pdf_pages(Books& books, int64_t id)
{
    // Runs the vector road end to end: the voucher is drawn onto a PdfPage, written out as a PDF
    // and handed to pdftotext, so callers check text that a PDF reader can really extract.
    PdfPage page;
    print_saved_voucher(page, books, id);
    std::string pdf;
    write_vector_pdf(pdf, page);
    kit::TempDir dir;
    std::string path = printkit::save(dir, "invoice.pdf", pdf);
    printkit::Run r = printkit::run({"pdftotext", "-layout", path, "-"});
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> pages;
    std::stringstream in(r.out);
    std::string chunk;
    // pdftotext ends each page with a form feed, so every chunk read here is one page of the file.
    while (std::getline(in, chunk, '\f')) {
        std::string flat;
        for (char c : chunk) {
            char d = c == '\n' || c == '\t' ? ' ' : c;
            // A blank at the start or after another blank is dropped, so callers can search for
            // phrases such as "Tax Invoice" however wide -layout spread the words.
            if (d == ' ' && (flat.empty() || flat.back() == ' '))
                continue;
            flat += d;
        }
        // A chunk without text adds no entry. The size of the result therefore counts the pages
        // that carry text, which is what the copies test compares.
        if (!flat.empty())
            pages.push_back(flat);
    }
    return pages;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Invoice, CopiesTitlesAndBuyerReadBackFromThePdf)
{
    kit::GstCompany g;
    Books& b = g.books();
    int64_t sale = g.post({.party = g.mumbai, .items = {{g.fan, 100000}}});

    struct Case {
        const char* copies;
        size_t pages;
    };
    // The expected pages pin the range of the setting: "5" is held to three copies, while "0" and
    // the unreadable "x" still print one.
    for (Case c : {Case{"3", 3}, Case{"5", 3}, Case{"2", 2}, Case{"0", 1}, Case{"x", 1}}) {
        b.meta_set("prt.copies", c.copies);
        std::vector<std::string> pages = vector_pdf_pages(b, sale);
        ASSERT_EQ(pages.size(), c.pages) << c.copies;
        const char* labels[] = {"(ORIGINAL FOR RECIPIENT)", "(DUPLICATE FOR TRANSPORTER)", "(TRIPLICATE FOR SUPPLIER)"};
        for (size_t i = 0; i < pages.size(); ++i) {
            EXPECT_TRUE(has(pages[i], labels[i])) << pages[i];
            EXPECT_TRUE(has(pages[i], "Tax Invoice")) << pages[i];
        }
    }
    // The loop leaves "x" in the setting, so it is put back to a plain single copy before the
    // buyer's details are read.
    b.meta_set("prt.copies", "1");
    std::string page = vector_pdf_pages(b, sale).at(0);
    EXPECT_TRUE(has(page, "Buyer (Bill to)")) << page;
    EXPECT_TRUE(has(page, "Mumbai Mart")) << page;
    EXPECT_TRUE(has(page, "State Name : Maharashtra, Code : 27")) << page;
    EXPECT_TRUE(has(page, "INR One Thousand One Hundred Eighty Only")) << page;
    EXPECT_TRUE(has(page, "Authorised Signatory")) << page;

    // A cancelled voucher still prints, with the mark added to its title.
    int64_t cancelled = g.post({.party = g.jaipur, .items = {{g.rice, 10000}}, .cancelled = true});
    page = vector_pdf_pages(b, cancelled).at(0);
    EXPECT_TRUE(has(page, "Tax Invoice (Cancelled)")) << page;
    b.meta_set("prt.copy_label", "No");
    EXPECT_FALSE(has(vector_pdf_pages(b, cancelled).at(0), "ORIGINAL")) << "no copy name";
}

// The texts on the baseline of the tax summary's bold "Total".
std::vector<std::string> summary_totals(const RecordingPage& p)
{
    // The summary is looked for on the last page. If no bold 7.6 "Total" is there, y stays -1 and
    // the result is normally empty; if there are several, the last one drawn wins. The cells come
    // back in the order they were drawn, not sorted by x.
    const auto& texts = p.pages.back().texts;
    double y = -1;
    for (const auto& t : texts)
        if (t.text == "Total" && t.bold && t.size == 7.6)
            y = t.y;
    std::vector<std::string> out;
    for (const auto& t : texts)
        if (t.y == y)
            out.push_back(t.text);
    return out;
}

TEST(Invoice, TaxSummarySplitsHalvesAndTotalsEachHeadByItself)
{
    kit::GstCompany g;
    Books& b = g.books();
    // A tax of 0.05 splits into CGST 0.02 and SGST 0.03.
    int64_t small = g.post({.party = g.jaipur, .items = {{g.rice, 100}}, .auto_tax = false,
                            .taxes = {{g.cgst, 2}, {g.sgst, 3}}});
    RecordingPage p;
    print_saved_voucher(p, b, small);
    // The summary row is found by its HSN code in the 7.6 type, and its other cells by sharing
    // exactly the same y. The assertion has to come before row->y is read.
    auto row = std::find_if(p.pages[0].texts.begin(), p.pages[0].texts.end(),
                            [](const printkit::DrawnText& t) { return t.text == "1006" && t.size == 7.6; });
    ASSERT_NE(row, p.pages[0].texts.end());
    std::vector<std::string> cells;
    for (const auto& t : p.pages[0].texts)
        if (t.y == row->y)
            cells.push_back(t.text);
    // The 5 % rate is shown as two halves of 2.5 %, and the total of 0.05 is the sum of the posted
    // 0.02 and 0.03.
    EXPECT_EQ(cells, (std::vector<std::string>{"1006", "1.00", "2.5%", "0.02", "2.5%", "0.03", "0.05"}));

    // CGST, SGST and a cess: each head's own total, the cess on its own line, the sum as total.
    int64_t cess = g.post({.party = g.jaipur, .items = {{g.fan, 10000}}, .auto_tax = false,
                           .taxes = {{g.cgst, 900}, {g.sgst, 900}, {g.cess, 100}}});
    RecordingPage q;
    print_saved_voucher(q, b, cess);
    // The two 9.00 columns make only 18.00; the cess of 1.00 has no column in this row but is
    // counted in the last figure, 19.00.
    EXPECT_EQ(summary_totals(q), (std::vector<std::string>{"Total", "100.00", "9.00", "9.00", "19.00"}));
    EXPECT_NE(q.find(0, "Cess"), nullptr);
    EXPECT_NE(q.find(0, "INR Nineteen Only"), nullptr);

    // IGST beside CGST: the IGST column holds the IGST alone; the total is the sum.
    int64_t mixed = g.post({.party = g.mumbai, .items = {{g.fan, 10000}}, .auto_tax = false,
                            .taxes = {{g.igst, 1800}, {g.cgst, 50}}});
    RecordingPage r;
    print_saved_voucher(r, b, mixed);
    // The CGST of 0.50 gets no column once there is IGST, so it shows up only in the total: 18.00
    // + 0.50 = 18.50.
    EXPECT_EQ(summary_totals(r), (std::vector<std::string>{"Total", "100.00", "18.00", "18.50"}));
}

// The cells of the tax summary's rows and of its totals row, as amounts in paise
// (rates and codes left out): rows by their y, cells in x order.
struct SummaryFigures {
    std::vector<std::vector<int64_t>> rows;
    std::vector<int64_t> totals;
};

// Reads the summary back from the drawn texts by position: its heading and its bold "Total" bound
// the area, and texts sharing a y form a row. The font size of 7.6 is part of the match, so
// changing the summary's type size means changing it here too.
SummaryFigures summary_figures(const RecordingPage& p)
{
    const auto& texts = p.pages.back().texts;
    double head = -1, total = -1;
    for (const auto& t : texts) {
        if (t.text == "HSN/SAC" && t.size == 7.6)
            head = t.y;
        if (t.text == "Total" && t.bold && t.size == 7.6)
            total = t.y;
    }
    std::map<double, std::vector<std::pair<double, std::string>>> by_y;
    // y grows down the page. The 10 units under the heading's "HSN/SAC" keep the rest of the
    // heading out of the rows, and the totals row itself is included.
    for (const auto& t : texts)
        if (t.size == 7.6 && t.y > head + 10 && t.y <= total)
            by_y[t.y].push_back({t.x, t.text});
    SummaryFigures f;
    // The totals row is told apart by its y. A new entry in rows is made only for the other lines,
    // so rows.size() is the number of summary rows.
    for (auto& [y, cells] : by_y) {
        // Pairs compare by x first, which puts the cells in column order whatever order they were
        // drawn in.
        std::sort(cells.begin(), cells.end());
        std::vector<int64_t> amounts;
        // Cell 0 is the HSN code or the word "Total". Rates are recognised by their per cent sign,
        // so a row within the state leaves four amounts: taxable value, CGST, SGST and total tax.
        for (size_t i = 1; i < cells.size(); ++i)
            if (cells[i].second.find('%') == std::string::npos)
                amounts.push_back(parse_amount(cells[i].second));
        (y == total ? f.totals : f.rows.emplace_back()) = amounts;
    }
    return f;
}

TEST(Invoice, TaxSummaryRowsAddUpToThePostedTax)
{
    kit::GstCompany g;
    Books& b = g.books();
    // Adds a third rate, so that the summary has three rows to reconcile. The amounts leave
    // fractions at each rate: the rice lines sum to 20135 paise, and 2.5 % of that is 503.375.
    const int64_t chair = g.item("Chair", "9401", 12);
    // Seven lines over three codes at 5, 12 and 18 per cent, in odd paise.
    int64_t id = g.post({.party = g.jaipur,
                         .items = {{g.rice, 12345}, {chair, 33333}, {g.fan, 99999}, {g.rice, 6789}, {chair, 1234},
                                   {g.fan, 4567}, {g.rice, 1001}}});
    Voucher v = load_voucher(b, id);
    // The sale carries its output taxes as negative entries, so subtracting them gives the
    // positive figures that the summary prints.
    int64_t cgst = 0, sgst = 0;
    for (const Entry& e : v.entries) {
        if (e.ledger == g.cgst)
            cgst -= e.amount;
        if (e.ledger == g.sgst)
            sgst -= e.amount;
    }
    // Without this, a sale that posted no tax could satisfy the comparisons below with zeros.
    ASSERT_NE(cgst, 0);
    RecordingPage p;
    print_saved_voucher(p, b, id);
    SummaryFigures f = summary_figures(p);
    ASSERT_EQ(f.rows.size(), 3u);
    // Taxable value, CGST, SGST, total tax.
    ASSERT_EQ(f.totals.size(), 4u);
    EXPECT_EQ(f.totals[1], cgst);
    EXPECT_EQ(f.totals[2], sgst);
    EXPECT_EQ(f.totals[3], cgst + sgst);
    // Adds up each column over the rows, the taxable value included. The printed totals must equal
    // these sums to the paisa, with no rounding difference allowed.
    std::vector<int64_t> sums(4, 0);
    for (const auto& row : f.rows) {
        ASSERT_EQ(row.size(), 4u);
        for (size_t c = 0; c < 4; ++c)
            sums[c] += row[c];
        EXPECT_EQ(row[1] + row[2], row[3]) << "a row's total tax is its CGST and SGST";
    }
    EXPECT_EQ(sums, f.totals);
}

TEST(Invoice, ApportionGivesWholePaiseThatAddUp)
{
    struct Case {
        const char* id;
        int64_t total;
        std::vector<int64_t> weights, shares;
    };
    // In 1.3 the exact shares are about 410.26 and 3496.74; rounded down they leave one paisa,
    // which goes to the larger fraction and gives 3497. Equal fractions favour the earlier weight,
    // hence 34, 33, 33. In 1.4 both shares are -2.5, and rounding down with the spare paisa given
    // to the first makes -2 and -3. Zero weights share evenly, and an empty list stays empty.
    const std::vector<Case> cases = {
        {"1.1 exact", 300, {1, 1, 1}, {100, 100, 100}},
        {"1.2 remainder to the largest fraction", 100, {1, 1, 1}, {34, 33, 33}},
        {"1.3 proportional", 3907, {3907, 33300}, {410, 3497}},
        {"1.4 negative total", -5, {1, 1}, {-2, -3}},
        {"1.5 no weights", 10, {0, 0}, {5, 5}},
        {"1.6 none", 10, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(apportion(c.total, c.weights), c.shares);
    }
}

TEST(Invoice, FinanceDetailsAndReferrerOfASale)
{
    kit::GstCompany g;
    Books& b = g.books();
    int64_t sale = g.post({.party = g.mumbai, .items = {{g.fan, 100000}}});  // 1,180.00 with IGST
    int64_t financer = g.ledger("Bajaj Finance", "Sundry Creditors");
    const std::string id = std::to_string(sale);
    // The record is split at its bars, but the last field may hold one itself: the loan number
    // must come out as "LN-9|x", without its leading blank.
    b.meta_set("qfs." + id, std::to_string(financer) + "|0|6|0|50000| LN-9|x ");
    b.meta_set("qref." + id, "  Mohan  ");
    RecordingPage p;
    print_saved_voucher(p, b, sale);
    ASSERT_EQ(p.pages.size(), 1u);
    EXPECT_NE(p.find(0, "Finance Details"), nullptr);
    EXPECT_NE(p.find(0, "Loan / DO No. : LN-9|x"), nullptr);
    EXPECT_NE(p.find(0, "Bajaj Finance"), nullptr);
    EXPECT_NE(p.find(0, "6 x 197.00"), nullptr) << "1,180.00 over six, rounded up to a rupee";
    EXPECT_NE(p.find(0, "File / Processing Charge :"), nullptr);
    EXPECT_NE(p.find(0, "Mohan"), nullptr);
    // Nothing of it on a purchase.
    int64_t bill = g.post({.type = "Purchase", .party = g.supplier, .items = {{g.fan, 10000}}});
    // The purchase gets a finance record as well, so the missing block below is due to the voucher
    // type and not to missing data.
    b.meta_set("qfs." + std::to_string(bill), "1|0|6|0|0|");
    RecordingPage q;
    print_saved_voucher(q, b, bill);
    EXPECT_EQ(q.find(0, "Finance Details"), nullptr);
    EXPECT_NE(q.find(0, "Purchase Invoice"), nullptr);
    EXPECT_NE(q.find(0, "Supplier (Bill from)"), nullptr);
}

TEST(Invoice, NarrowPaperKeepsAReadableDescriptionAndNoOverlap)
{
    kit::GstCompany g;
    Books& b = g.books();
    Voucher v = g.build({.party = g.jaipur, .items = {{g.fan, 10000}}});
    struct Case {
        double width;
        bool discount;
        std::vector<std::string> heads;
    };
    // The widths are A4 and A5 in points. On A5 the HSN/SAC column and one of the two Rate columns
    // give way, while the discount column stays whenever a discount is present.
    const Case cases[] = {
        {595.28, true, {"Sl", "Description of", "HSN/SAC", "Quantity", "Rate", "Rate", "per", "Disc. %", "Amount"}},
        {419.53, false, {"Sl", "Description of", "Quantity", "Rate", "per", "Amount"}},
        {419.53, true, {"Sl", "Description of", "Quantity", "Rate", "per", "Disc. %", "Amount"}},
    };
    for (const Case& c : cases) {
        RecordingPage page(c.width, 841.89);
        InvoiceState st(page, b, v);
        // invoice_columns is called on its own here, so the test sets the state it works from: 30
        // points of margin on each side, which leaves a content width of 359.53 on A5.
        st.xR = c.width - 30;
        st.CW = c.width - 60;
        st.has_items = true;
        st.any_discount = c.discount;
        invoice_columns(st);
        std::vector<std::string> heads;
        for (const auto& col : st.columns)
            heads.push_back(col.head);
        EXPECT_EQ(heads, c.heads) << c.width;
        // x holds the edges of the columns, one more than there are columns. The checks below
        // index into it, so a wrong size has to stop the test here.
        ASSERT_EQ(st.x.size(), st.columns.size() + 1);
        for (size_t i = 0; i + 1 < st.x.size(); ++i)
            EXPECT_LT(st.x[i], st.x[i + 1]) << "column " << i;
        EXPECT_DOUBLE_EQ(st.x.back(), st.xR);
        // Edges 1 and 2 enclose the description, which must keep at least 30 % of the content
        // width, about 107.9 points on A5. The small tolerance absorbs floating-point error.
        EXPECT_GE(st.x[2] - st.x[1], 0.3 * st.CW - 1e-9);
    }
}

TEST(Invoice, RasterPdfPassesQpdfAndRenders)
{
    kit::GstCompany g;
    Books& b = g.books();
    b.meta_set("prt.bank_name", "State Bank of India");
    b.meta_set("prt.bank_acno", "000111222333");
    int64_t sale = g.post({.party = g.mumbai, .items = {{g.fan, 100000}, {g.rice, 25000}},
                           .charges = {{g.freight, 5000}}});
    std::string pdf = make_pdf([&](Page& p) { print_saved_voucher(p, b, sale); });
    // rfind with position 0 can match only at the very start, so this tests that the file begins
    // with the PDF header.
    ASSERT_EQ(pdf.rfind("%PDF-1.4", 0), 0u);
    // DCTDecode is the PDF filter for JPEG data, so finding it shows that the page was stored as
    // an image rather than as vector text.
    EXPECT_NE(pdf.find("/DCTDecode"), std::string::npos) << "the raster road";
    kit::TempDir dir;
    std::string path = printkit::save(dir, "invoice.pdf", pdf);
    // qpdf exits with a non-zero status for warnings as well as errors, so 0 means that it found
    // neither.
    printkit::Run check = printkit::run({"qpdf", "--check", path});
    EXPECT_EQ(check.status, 0) << check.out;
    // Only the exit status is checked: the pages must render, but no pixels are compared.
    printkit::Run png = printkit::run({"pdftoppm", "-r", "40", "-png", path, dir.file("page")});
    EXPECT_EQ(png.status, 0);
    // The copies are for looking at only; the results of these commands are ignored, so a folder
    // that cannot be written to does not fail the test.
    if (const char* keep = std::getenv("TAMSO_KEEP_PRINTS")) {
        printkit::run({"cp", path, std::string(keep) + "/invoice.pdf"});
        printkit::run({"pdftoppm", "-r", "60", "-png", path, std::string(keep) + "/invoice"});
    }
}

}
