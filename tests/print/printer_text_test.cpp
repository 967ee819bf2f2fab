// Text on the printer's pages, as a recording lp receives it: every glyph
// advances by the font's own width (no hinting rounds an advance to a whole
// point, which spaced letters unevenly: "R oad", "C lock"), and the invoice's
// bank block and the ledger's amounts read back whole on A4 and A5.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "core/voucher_io.h"
#include "print/invoice_layout.h"
#include "print/ledger_print.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "tests/print/print_kit.h"

namespace {

// One text-showing operator of a content stream: its text and, for a TJ
// array, where a glyph position adjustment stands (before text[at]) and how
// large it is, in thousandths of the font size.
struct Shown {
    std::string text;
    std::vector<std::pair<size_t, double>> adjustments;
};

// A literal string starting at text[at] == '(' read into out; returns the index after it.
size_t read_literal(const std::string& text, size_t at, std::string& out)
{
    int depth = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '\\' && at + 1 < text.size()) {
            out += text[++at];
            continue;
        }
        if (c == '(' && depth++ == 0)
            continue;
        if (c == ')' && --depth == 0)
            return at + 1;
        out += c;
    }
    return at;
}

// The Tj and TJ operators of the PDF's content streams (qpdf writes them uncompressed).
std::vector<Shown> shown_texts(const kit::TempDir& dir, const std::string& pdf)
{
    const std::string in = printkit::save(dir, "job.pdf", pdf), out = dir.file("job.qdf.pdf");
    EXPECT_EQ(printkit::run({"qpdf", "--qdf", "--object-streams=disable", in, out}).status, 0);
    const std::string text = kit::read_file(out);
    std::vector<Shown> shown;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '(' && (at == 0 || text[at - 1] == '\n')) {
            Shown s;
            size_t end = read_literal(text, at, s.text);
            if (text.compare(end, 2, "Tj") == 0)
                shown.push_back(s);
            at = end;
        } else if (text[at] == '[' && (at == 0 || text[at - 1] == '\n')) {
            Shown s;
            std::string number;
            size_t end = at + 1;
            auto flush = [&] {
                if (!number.empty())
                    s.adjustments.push_back({s.text.size(), std::atof(number.c_str())});
                number.clear();
            };
            while (end < text.size() && text[end] != ']') {
                const char c = text[end];
                if (c == '(') {
                    flush();
                    end = read_literal(text, end, s.text);
                    continue;
                }
                if ((c >= '0' && c <= '9') || c == '-' || c == '.')
                    number += c;
                else
                    flush();
                ++end;
            }
            flush();
            if (text.compare(end + 1, 2, "TJ") == 0)
                shown.push_back(s);
            at = end;
        }
    }
    return shown;
}

// The adjustments standing between two letters of `word`, wherever the word is shown.
std::vector<double> inside(const std::vector<Shown>& shown, const std::string& word, int* found)
{
    std::vector<double> out;
    for (const Shown& s : shown)
        for (size_t at = s.text.find(word); at != std::string::npos; at = s.text.find(word, at + 1)) {
            ++*found;
            for (const auto& [pos, value] : s.adjustments)
                if (pos > at && pos < at + word.size())
                    out.push_back(value);
        }
    return out;
}

TEST(PrinterText, GlyphsAdvanceByTheFontsOwnWidths)
{
    kit::GstCompany g;
    Books& b = g.books();
    b.meta_set("prt.bank_name", "HDFC Bank");
    b.meta_set("prt.bank_acno", "50100123456789");
    b.meta_set("prt.bank_branch", "Andheri East, Mumbai & HDFC0001234");
    g.alter([](CompanyInfo& c) { c.address = "12 Clock Tower Road"; });
    const int64_t sale = g.post({.party = g.jaipur, .items = {{g.fan, 129150000}}});
    const int64_t ledger = g.jaipur;
    Voucher big = kit::voucher(b, "Journal", 20260411, {kit::line_of(g.jaipur, -99999999999), kit::line_of(g.sales, 99999999999)});
    save_voucher(b, big);

    printkit::RecordingLp lp;
    for (const char* paper : {"A4", "A5"}) {
        SCOPED_TRACE(paper);
        b.meta_set("prt.paper", paper);
        kit::TempDir dir;
        const std::string invoice = lp.print([&](Page& p) { print_saved_voucher(p, b, sale); }, paper);
        const std::string account =
            lp.print([&](Page& p) { ledger_layout(p, b, ledger, 20260401, 20260430); }, paper);
        ASSERT_FALSE(invoice.empty());
        ASSERT_FALSE(account.empty());

        // Whole words, as pdftotext reads them.
        // Line breaks read as blanks: a value may wrap onto a second line, whole.
        std::string invoice_text = printkit::run({"pdftotext", printkit::save(dir, "invoice.pdf", invoice), "-"}).out;
        std::replace(invoice_text.begin(), invoice_text.end(), '\n', ' ');
        const std::string account_text =
            printkit::run({"pdftotext", printkit::save(dir, "account.pdf", account), "-"}).out;
        EXPECT_NE(invoice_text.find("Branch & IFS Code"), std::string::npos) << invoice_text;
        EXPECT_NE(invoice_text.find("Andheri East, Mumbai & HDFC0001234"), std::string::npos) << invoice_text;
        EXPECT_NE(invoice_text.find("Clock Tower Road"), std::string::npos) << invoice_text;
        EXPECT_NE(account_text.find("12,91,500.00"), std::string::npos) << account_text;
        EXPECT_NE(account_text.find("99,99,99,999.99"), std::string::npos) << account_text;

        // Each word's letters advance by the font's own widths: nothing adjusts a
        // glyph's position inside a word (hinting in points did, at almost every letter).
        const char* const words[] = {"Clock", "Road", "Branch", "Code", "HDFC0001234", "Andheri", "Mumbai",
                                     "Details", "Ledger", "Balance", "Closing", "12,91,500.00", "99,99,99,999.99",
                                     "Invoice"};
        std::map<std::string, int> found;
        for (const std::string* pdf : {&invoice, &account}) {
            const std::vector<Shown> shown = shown_texts(dir, *pdf);
            EXPECT_GT(shown.size(), 20u);
            for (const char* word : words) {
                std::vector<double> adjusted = inside(shown, word, &found[word]);
                EXPECT_TRUE(adjusted.empty()) << word << ": " << adjusted.size() << " glyphs moved, the first by "
                                              << adjusted.front() << "/1000 em";
            }
        }
        for (const char* word : words)
            EXPECT_GT(found[word], 0) << word;
    }
}

}
