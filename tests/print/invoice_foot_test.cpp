// The invoice's foot on paper: the bank block printed through a recording lp,
// read back with pdftotext -bbox and rendered with pdftoppm, stays clear of
// the signature rule and of the "for <company>" line on A4 and A5, with 0, 5
// and 20 HSN/SAC codes and the tax summary on and off; nothing of it is cut.
// Also the continuation heading and the quantity total of mixed units.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/books.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "print/company_block.h"
#include "print/invoice_layout.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"
#include "tests/print/recording_page.h"

namespace {

using printkit::Word;

constexpr const char* kIfsc = "HDFC0001234";

// A sale within the state with one item per HSN/SAC code (none: an item without a code).
int64_t sale_with_codes(kit::GstCompany& g, int codes)
{
    std::vector<kit::GstItemLine> lines;
    const double rates[] = {5, 12, 18};
    if (codes == 0)
        lines.push_back({g.item("Plain Item", "", 18), 123456});
    for (int k = 0; k < codes; ++k) {
        const std::string code = std::to_string(8400 + k);
        const Item* known = g.books().item_by_name("Item " + code);
        lines.push_back({known ? known->id : g.item("Item " + code, code, rates[k % 3]), 100000 + 1234 * k});
    }
    return g.post({.party = g.jaipur, .items = lines});
}

bool overlaps(const Word& a, const Word& b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

TEST(InvoiceFoot, BankBlockClearsTheSignatureRuleAndTheCompanyName)
{
    kit::GstCompany g;
    Books& b = g.books();
    b.meta_set("prt.bank_holder", "Tamso Demo Holder");
    b.meta_set("prt.bank_name", "HDFC Bank");
    b.meta_set("prt.bank_acno", "50100123456789");
    b.meta_set("prt.bank_branch", std::string("Andheri East, Mumbai & ") + kIfsc);
    const int64_t sales[] = {sale_with_codes(g, 0), sale_with_codes(g, 5), sale_with_codes(g, 20)};
    const int code_counts[] = {0, 5, 20};
    // The bank block's words, top to bottom.
    const std::vector<std::string> bank_words = {
        "Company's", "Bank", "Details", "A/c", "Holder's", "Name", ":", "Tamso", "Demo", "Holder", "Bank", "Name",
        ":", "HDFC", "Bank", "A/c", "No.", ":", "50100123456789", "Branch", "&", "IFS", "Code", ":", "Andheri",
        "East,", "Mumbai", "&", kIfsc};

    printkit::RecordingLp lp;
    for (const char* paper : {"A4", "A5"})
        for (int c = 0; c < 3; ++c)
            for (const char* summary : {"Yes", "No"}) {
                SCOPED_TRACE(std::string(paper) + ", " + std::to_string(code_counts[c]) + " codes, summary " + summary);
                b.meta_set("prt.hsn_summary", summary);
                const int64_t id = sales[c];
                std::string pdf = lp.print([&b, id](Page& p) { print_saved_voucher(p, b, id); }, paper);
                ASSERT_FALSE(pdf.empty());
                if (const char* keep = std::getenv("TAMSO_KEEP_PRINTS"))
                    kit::write_file(std::string(keep) + "/invoice-" + paper + "-" + std::to_string(code_counts[c]) +
                                        "-" + summary + ".pdf",
                                    pdf);
                kit::TempDir dir;
                std::vector<std::vector<Word>> pages = printkit::pdf_words(dir, pdf);
                ASSERT_FALSE(pages.empty());
                const std::vector<Word>& words = pages.back();
                const double W = std::string(paper) == "A4" ? 595.28 : 419.53;
                const double H = std::string(paper) == "A4" ? 841.89 : 595.28;
                const double xs = (W - 60) * 0.5 + 30, xR = W - 30;

                // The "for <company>" line and the bank block's words, found in the right half.
                auto found = std::find_if(words.begin(), words.end(), [&](const Word& w) {
                    return w.text == "for" && w.x0 > xs;
                });
                ASSERT_NE(found, words.end());
                const Word for_word = *found;
                std::vector<Word> company_line;
                for (const Word& w : words)
                    if (w.x0 > xs && std::fabs(w.y1 - for_word.y1) < 1)
                        company_line.push_back(w);
                ASSERT_GE(company_line.size(), 3u);  // "for GST Traders"

                auto header = std::find_if(words.begin(), words.end(), [&](const Word& w) {
                    return w.text == "Company's" && w.x0 > xs - 1;
                });
                ASSERT_NE(header, words.end());
                std::vector<Word> bank;
                std::vector<bool> used(words.size(), false);
                for (const std::string& t : bank_words) {
                    bool hit = false;
                    for (size_t i = 0; i < words.size() && !hit; ++i)
                        if (!used[i] && words[i].text == t && words[i].x0 > xs - 1 && words[i].y0 >= header->y0 - 0.5 &&
                            words[i].y1 <= H - 40 && !std::count_if(company_line.begin(), company_line.end(),
                                                                    [&](const Word& w) { return w.y0 == words[i].y0 &&
                                                                                                w.x0 == words[i].x0; })) {
                            used[i] = hit = true;
                            bank.push_back(words[i]);
                        }
                    EXPECT_TRUE(hit) << "missing or cut: " << t;
                }

                // The signature rule, found in the pixels: the last rule across the right half above "for".
                printkit::Raster r = printkit::render_page(dir, pdf, int(pages.size()), 100);
                ASSERT_GT(r.w, 0);
                const double k = r.dpi / 72.0;
                int rule = -1;
                for (int row : printkit::rule_rows(r, xs + 3, xR - 3))
                    if (row < for_word.y0 * k)
                        rule = row;
                ASSERT_GE(rule, 0);
                EXPECT_NEAR(rule / k, (H - 40) - 46, 1.5);
                for (const Word& w : bank) {
                    SCOPED_TRACE(w.text);
                    const int top = int(std::floor(w.y0 * k)), bottom = int(std::ceil(w.y1 * k));
                    EXPECT_LT(bottom, rule) << "the text box reaches the signature rule";
                    // No dark rule runs through the word's box.
                    for (int row = top; row <= bottom; ++row)
                        EXPECT_NE(row, rule);
                    for (const Word& cw : company_line)
                        EXPECT_FALSE(overlaps(w, cw)) << "over " << cw.text;
                    EXPECT_LE(w.x1, xR);
                }
            }
}

TEST(InvoiceFoot, ContinuationPagesCarryTheNumberDateAndBuyer)
{
    kit::GstCompany g;
    Books& b = g.books();
    std::vector<kit::GstItemLine> lines;
    for (int k = 0; k < 60; ++k)
        lines.push_back({g.fan, 10000});
    int64_t id = g.post({.party = g.mumbai, .items = lines, .number = "INV-77"});
    printkit::RecordingPage p;
    print_saved_voucher(p, b, id);
    ASSERT_GE(p.pages.size(), 2u);
    const printkit::DrawnText* head = p.find(1, "Invoice No. INV-77   Dated 10-Apr-26   Buyer: Mumbai Mart");
    ASSERT_NE(head, nullptr) << p.all_text();
    const printkit::DrawnText* title = p.find(1, "Tax Invoice (page 2)");
    ASSERT_NE(title, nullptr);
    EXPECT_GT(head->y, title->y);
    // The table's header starts below the heading.
    const printkit::DrawnText* col = p.find(1, "Description of");
    ASSERT_NE(col, nullptr);
    EXPECT_GT(col->y - 7.6, head->y);
}

TEST(InvoiceFoot, QuantityTotalOnlyInOneUnit)
{
    kit::GstCompany g;
    Books& b = g.books();
    Item sugar;
    sugar.name = "Sugar";
    sugar.hsn = "1701";
    sugar.gst_rate = 5;
    sugar.unit = b.unit_by_symbol("Kg")->id;
    const int64_t kg = save_item(b, sugar);
    struct Case {
        const char* id;
        std::vector<kit::GstItemLine> lines;
        std::string total;  // the quantity on the totals row, empty for none
    };
    const std::vector<Case> cases = {
        {"mixed", {{g.fan, 20000, 2}, {kg, 250000, 25}, {g.rice, 10000, 10}}, ""},
        {"one unit", {{g.fan, 20000, 2}, {g.rice, 10000, 10}}, "12 Nos"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        int64_t id = g.post({.party = g.jaipur, .items = c.lines});
        printkit::RecordingPage p;
        print_saved_voucher(p, b, id);
        const printkit::DrawnText* total = nullptr;
        for (const auto& t : p.pages.back().texts)
            if (t.text == "Total" && t.size == 8.4)
                total = &t;
        ASSERT_NE(total, nullptr);
        std::string qty;
        for (const auto& t : p.pages.back().texts)
            if (t.y == total->y && t.bold && t.size == 8.2)
                qty = t.text;
        EXPECT_EQ(qty, c.total);
        EXPECT_EQ(p.all_text().find("37 Nos"), std::string::npos);
    }
}

}

namespace {

TEST(InvoiceFoot, LongTaxSummaryContinuesAndLongWordsWrapOnA5)
{
    // 40 HSN/SAC codes and a line that makes the tax in words of the longest kind for its
    // size (tens of thousands, hundreds, tens and paise all in two words).
    kit::GstCompany g;
    Books& b = g.books();
    b.meta_set("prt.hsn_summary", "Yes");
    b.meta_set("prt.tax_words", "Yes");
    std::vector<kit::GstItemLine> lines;
    const double rates[] = {5, 12, 18};
    for (int k = 0; k < 40; ++k) {
        const std::string code = std::to_string(8400 + k);
        lines.push_back({g.item("Item " + code, code, rates[k % 3]), 100000 + 1234 * k});
    }
    lines.push_back({g.item("Turbine", "8501", 18), 51098300});
    const int64_t id = g.post({.party = g.jaipur, .items = lines, .number = "INV-40"});
    int64_t tax = 0;
    for (const Entry& e : load_voucher(b, id).entries)
        if (e.ledger == g.cgst || e.ledger == g.sgst) tax += std::llabs(e.amount);
    const std::string words = inr_words(tax);
    ASSERT_GT(words.size(), 70u) << words;

    printkit::RecordingLp lp;
    const std::string pdf = lp.print([&b, id](Page& p) { print_saved_voucher(p, b, id); }, "A5");
    ASSERT_FALSE(pdf.empty());
    kit::TempDir dir;
    const std::string path = printkit::save(dir, "invoice.pdf", pdf);
    if (const char* keep = std::getenv("TAMSO_KEEP_PRINTS")) {
        kit::write_file(std::string(keep) + "/invoice-A5-40-codes.pdf", pdf);
        printkit::run({"pdftoppm", "-r", "80", "-png", path, std::string(keep) + "/invoice-A5-40-codes"});
    }
    const std::vector<std::vector<Word>> pages = printkit::pdf_words(dir, pdf);
    ASSERT_GE(pages.size(), 2u);
    const double W = 419.53, H = 595.28, xR = W - 30;

    // Nothing runs past the frame's right edge or off the page's foot.
    for (size_t n = 0; n < pages.size(); ++n)
        for (const Word& w : pages[n]) {
            SCOPED_TRACE("page " + std::to_string(n + 1) + ": " + w.text);
            EXPECT_LE(w.x1, xR + 0.5);
            EXPECT_LE(w.y1, H - 25);
        }

    // Every code is in the summary (a code is also an item's name: count its words).
    for (int k = 0; k < 40; ++k) {
        const std::string code = std::to_string(8400 + k);
        int seen = 0;
        for (const auto& page : pages)
            for (const Word& w : page) seen += w.text == code;
        EXPECT_GE(seen, 2) << code << ": its HSN column and its summary row";
    }
    // The summary's heading stands on the page it continues on as well.
    int headings = 0;
    for (const auto& page : pages)
        for (const Word& w : page) headings += w.text == "HSN/SAC";
    EXPECT_GE(headings, 2);

    // The tax in words, whole and in order, on the last page; no amount is cut short.
    std::string text;
    for (const Word& w : pages.back()) text += w.text + " ";
    EXPECT_NE(text.find("Tax Amount (in words) : " + words + " "), std::string::npos) << words << "\n" << text;
    for (const auto& page : pages)
        for (const Word& w : page)
            if (w.text.find(',') != std::string::npos) {
                EXPECT_EQ(w.text.find(".."), std::string::npos) << w.text;
            }
}

}
