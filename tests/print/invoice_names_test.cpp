// Long item names (40-60 characters, ending in their pack sizes) on printed
// invoices: on A4 and A5, a tax invoice in one and three copies, with and
// without its optional columns, with a discount column, with batches and
// descriptions, as a purchase, a sale return and a bill of services (on Letter
// the first two), printed through the print road (lp, the print fonts) and,
// the usual invoice, through the vector fallback, and read back
// with pdftotext -bbox. Each name reads whole down its description cell, no
// word stands over another, and the totals read as the books have them. A bill
// of many long rows breaks between rows (each row once, on one page), and a row
// taller than a page goes on on the next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/books.h"
#include "core/voucher_io.h"
#include "print/invoice_layout.h"
#include "print/pdf_file.h"
#include "print/pdf_page.h"
#include "util/money.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"

namespace {

using printkit::Word;

const std::vector<std::string> kNames = {
    "Basmati Rice Extra Long Grain Premium Aged 2 Years 5kg Bag",
    "Basmati Rice Extra Long Grain Premium Aged 2 Years 1kg Bag",
    "Rough Diamond Uncut Industrial Grade Assorted 100g Bar",
    "Toor Dal Premium Unpolished Farm Fresh Sortex Clean 1kg Pack",
    "Steam Coal Grade B Washed Low Ash Imported Indonesia 50kg Bag",
    "Ceiling Fan High Speed 1200mm Anti Dust Coated Brown 1 Piece",
};
const char* const kHsn[] = {"1006", "1006", "7102", "0713", "2701", "8414"};
const double kRates[] = {5, 5, 0.125, 0, 5, 18};
const std::string kService = "Annual Maintenance Contract for Industrial Boilers with Spares 12 Months";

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

// What one page's item table reads: the description column's words line by
// line, top to bottom (a name's lines joined by blanks), and the serial numbers.
struct TableText {
    std::string description;
    std::vector<int> serials;
    bool has_table = false;
};

TableText table_text(const std::vector<Word>& words, const std::string& rupee_sign)
{
    TableText t;
    // The header: "Sl", then "Description of" and the head after it on that line.
    auto sl = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Sl"; });
    auto desc = std::find_if(words.begin(), words.end(), [](const Word& w) { return w.text == "Description"; });
    if (sl == words.end() || desc == words.end())
        return t;
    const Word* next = nullptr;
    double head_bottom = desc->y1;
    for (const Word& w : words) {
        if (std::fabs(w.y0 - desc->y0) < 1.5 && w.x0 > desc->x1 && w.text != "of" &&
            (!next || w.x0 < next->x0))
            next = &w;
        if (w.x0 >= sl->x1 && w.x1 <= (next ? next->x0 : 1e9) && w.y0 < desc->y1 + 12)
            head_bottom = std::max(head_bottom, w.y1);  // the subhead under it
    }
    if (!next)
        return t;
    t.has_table = true;
    auto rupee = std::find_if(words.begin(), words.end(), [&](const Word& w) { return w.text == rupee_sign; });
    const double end = rupee == words.end() ? 1e9 : rupee->y0 - 1;
    std::vector<Word> cells;
    for (const Word& w : words) {
        if (w.y0 <= head_bottom + 1 || w.y1 > end)
            continue;
        if (w.x0 > sl->x1 && w.x1 < next->x0)
            cells.push_back(w);
        else if (w.x1 <= sl->x1 + 4 && w.text.find_first_not_of("0123456789") == std::string::npos)
            t.serials.push_back(std::atoi(w.text.c_str()));
    }
    std::stable_sort(cells.begin(), cells.end(), [](const Word& a, const Word& b) {
        if (std::fabs(a.y1 - b.y1) > 1.5)
            return a.y1 < b.y1;
        return a.x0 < b.x0;
    });
    for (const Word& w : cells)
        t.description += (t.description.empty() ? "" : " ") + w.text;
    return t;
}

// The item lines of an invoice built by the kit.
std::vector<InvLine>& goods(Voucher& v)
{
    for (Entry& e : v.entries)
        if (!e.inv.empty())
            return e.inv;
    throw std::runtime_error("no item lines");
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class InvoiceNames : public ::testing::Test {
public:
    InvoiceNames()
    {
        for (size_t i = 0; i < kNames.size(); ++i)
            items.push_back(g.item(kNames[i], kHsn[i], kRates[i]));
        service = g.ledger(kService, "Sales Accounts", true, 18);
        Books& b = g.books();
        b.meta_set("prt.bank_name", "State Bank of India");
        b.meta_set("prt.bank_acno", "31234567890");
    }

    // An invoice of `lines` lines over the long-named items in turn.
    Voucher invoice(const std::string& type, int64_t party, int lines, const std::string& number)
    {
        std::vector<kit::GstItemLine> l;
        for (int i = 0; i < lines; ++i)
            l.push_back({items[size_t(i) % items.size()], 100000 + 2500 * i, double(1 + i % 4)});
        return g.build({.type = type, .party = party, .items = l, .number = number});
    }

    int64_t party_total(const Voucher& v)
    {
        for (const Entry& e : v.entries)
            if (e.ledger == v.party)
                return std::llabs(e.amount);
        return 0;
    }

    int64_t tax_total(const Voucher& v)
    {
        int64_t t = 0;
        for (const Entry& e : v.entries)
            if (e.ledger == g.cgst || e.ledger == g.sgst || e.ledger == g.igst)
                t += std::llabs(e.amount);
        return t;
    }

    kit::GstCompany g;
    std::vector<int64_t> items;
    int64_t service = 0;
};

// Prints an invoice of each layout (the first `count` of them) on the paper
// and reads it back.
void names_whole_on(InvoiceNames& t, const char* paper_name, size_t count)
{
    kit::GstCompany& g = t.g;
    Books& b = g.books();
    const Paper& paper = *std::find_if(std::begin(kPapers), std::end(kPapers),
                                       [&](const Paper& p) { return std::string(p.name) == paper_name; });
    struct Layout {
        const char* id;
        std::string type;
        std::map<std::string, std::string> settings;  // print settings beyond the defaults
        bool discount = false;
        bool services = false;
        bool batch_and_description = false;
    };
    const Layout layouts[] = {
        {"1 tax invoice", "Sales", {}},
        {"2 three copies", "Sales", {{"copies", "3"}}},
        {"3 without HSN and rates", "Sales", {{"col_hsn", "No"}, {"incl_rate", "No"}, {"col_rate", "No"}}},
        {"4 with a discount column", "Sales", {}, true},
        {"5 purchase", "Purchase", {}},
        {"6 sale return", "Credit Note", {}},
        {"7 services", "Sales", {}, false, true},
        {"8 batches and descriptions", "Sales", {}, false, false, true},
    };
    const std::string descr = "Sealed carton of twenty with the maker's seal and batch label intact";
    const std::string batch = "B-2026-04-LOT-42";

    printkit::RecordingLp lp;
    kit::TempDir dir;
    int numbered = 0;
    {
        for (const Layout& layout : layouts) {
            if (size_t(&layout - layouts) >= count)
                break;
            const std::string id = std::string(paper.name) + ", " + layout.id;
            SCOPED_TRACE(id);
            for (const char* key : {"copies", "col_hsn", "incl_rate", "col_rate"})
                b.meta_set(std::string("prt.") + key, "");
            for (const auto& [key, value] : layout.settings)
                b.meta_set("prt." + key, value);
            b.meta_set("prt.paper", paper.name);

            const int64_t party = layout.type == "Purchase" ? g.supplier : g.jaipur;
            Voucher v;
            if (layout.services) {
                v = g.build({.party = party, .charges = {{t.service, 1250000}}, .number = "S-" + std::to_string(++numbered)});
            } else {
                v = t.invoice(layout.type, party, int(kNames.size()), "INV-" + std::to_string(++numbered));
                for (InvLine& l : goods(v)) {
                    if (layout.discount)
                        l.disc = 2.5;
                    if (layout.batch_and_description) {
                        l.batch = batch;
                        l.descr = descr;
                    }
                }
            }
            const int64_t voucher = save_voucher(b, v);
            const Voucher saved = load_voucher(b, voucher);
            const int copies = layout.settings.count("copies") ? 3 : 1;
            std::vector<std::string> names = layout.services ? std::vector<std::string>{kService} : kNames;

            const std::string printed = lp.print([&](Page& p) { print_saved_voucher(p, b, voucher); }, paper.name);
            ASSERT_FALSE(printed.empty());
            // The vector fallback (Helvetica metrics) of the usual invoice too.
            std::string vector;
            if (&layout == &layouts[0]) {
                PdfPage vector_page;
                print_saved_voucher(vector_page, b, voucher);
                write_vector_pdf(vector, vector_page);
            }

            for (const auto& [road, pdf] : {std::pair<std::string, const std::string&>{"printed", printed},
                                            {"vector", vector}}) {
                if (pdf.empty())
                    continue;
                SCOPED_TRACE(road);
                const std::string rupee_sign = road == "vector" ? "Rs." : "\xE2\x82\xB9";
                std::string name = id + "-" + road;
                std::replace(name.begin(), name.end(), ' ', '-');
                std::replace(name.begin(), name.end(), ',', '_');
                keep(pdf, "names-" + name);
                const std::vector<std::vector<Word>> pages = printkit::pdf_words(dir, pdf);
                ASSERT_GE(int(pages.size()), copies);
                std::string all, tables;
                std::map<int, int> serials;
                for (size_t n = 0; n < pages.size(); ++n) {
                    SCOPED_TRACE("page " + std::to_string(n + 1));
                    for (const Word& w : pages[n])
                        all += w.text + " ";
                    for (const std::string& o : printkit::overlapping_words(pages[n]))
                        ADD_FAILURE() << o;
                    const TableText t = table_text(pages[n], rupee_sign);
                    tables += t.description + "\n";
                    for (int s : t.serials)
                        ++serials[s];
                }
                // Every name whole, once in each copy; nothing cut anywhere.
                for (const std::string& n : names)
                    EXPECT_EQ(occurrences(tables, n), size_t(copies)) << n << "\n" << tables;
                if (layout.batch_and_description) {
                    EXPECT_EQ(occurrences(tables, "Batch : " + batch), names.size() * size_t(copies)) << tables;
                    EXPECT_EQ(occurrences(tables, descr), names.size() * size_t(copies)) << tables;
                }
                EXPECT_EQ(all.find(".."), std::string::npos) << all;
                for (size_t s = 1; s <= names.size(); ++s)
                    EXPECT_EQ(serials[int(s)], copies) << "row " << s;
                // The totals as the books have them: the bill once a copy, the tax in the summary.
                EXPECT_EQ(occurrences(all, rupee_sign + " " + fmt_amount(t.party_total(saved), true) + " "),
                          size_t(copies))
                    << all;
                ASSERT_GT(t.tax_total(saved), 0);
                EXPECT_GE(occurrences(all, " " + fmt_amount(t.tax_total(saved), true) + " "), size_t(copies)) << all;
            }
        }
    }
}

TEST_F(InvoiceNames, LongNamesReadWholeOnA4InEveryLayout) { names_whole_on(*this, "A4", 8); }
TEST_F(InvoiceNames, LongNamesReadWholeOnA5InEveryLayout) { names_whole_on(*this, "A5", 8); }
// Letter paper is wider than A4: the usual invoice and its copies will do there.
TEST_F(InvoiceNames, LongNamesReadWholeOnLetter) { names_whole_on(*this, "Letter", 2); }

TEST_F(InvoiceNames, ManyLongRowsBreakBetweenRowsAndATallRowGoesOn)
{
    Books& b = g.books();
    struct Case {
        const char* id;
        const char* paper;
        int lines;
        int tall_parts;  // description parts of the first line: a row taller than a page
    };
    const Case cases[] = {{"1 A4, 40 rows", "A4", 40, 0},
                          {"2 A5, 30 rows", "A5", 30, 0},
                          {"3 Letter, 36 rows", "Letter", 36, 0},
                          {"4 A5, a row taller than a page", "A5", 4, 70}};
    printkit::RecordingLp lp;
    kit::TempDir dir;
    const std::string rupee_sign = "\xE2\x82\xB9";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Paper& paper = *std::find_if(std::begin(kPapers), std::end(kPapers),
                                           [&](const Paper& p) { return std::string(p.name) == c.paper; });
        b.meta_set("prt.paper", c.paper);
        Voucher v = invoice("Sales", g.jaipur, c.lines, std::string("M-") + c.id[0]);
        std::vector<std::string> parts;
        for (int i = 1; i <= c.tall_parts; ++i)
            parts.push_back("Part " + std::to_string(i) + " of the kit, checked");
        std::string descr;
        for (const std::string& p : parts)
            descr += (descr.empty() ? "" : "; ") + p;
        goods(v).front().descr = descr;
        const int64_t voucher = save_voucher(b, v);
        const Voucher saved = load_voucher(b, voucher);

        const std::string pdf = lp.print([&](Page& p) { print_saved_voucher(p, b, voucher); }, c.paper);
        ASSERT_FALSE(pdf.empty());
        std::string name = c.id;
        std::replace(name.begin(), name.end(), ' ', '-');
        std::replace(name.begin(), name.end(), ',', '_');
        keep(pdf, "rows-" + name);
        const std::vector<std::vector<Word>> pages = printkit::pdf_words(dir, pdf);
        EXPECT_GT(pages.size(), 1u);
        std::string all, tables;
        std::map<int, int> serials;
        std::map<int, size_t> serial_page;
        for (size_t n = 0; n < pages.size(); ++n) {
            SCOPED_TRACE("page " + std::to_string(n + 1));
            for (const Word& w : pages[n])
                all += w.text + " ";
            for (const std::string& o : printkit::overlapping_words(pages[n]))
                ADD_FAILURE() << o;
            const TableText t = table_text(pages[n], rupee_sign);
            EXPECT_TRUE(t.has_table);
            EXPECT_FALSE(t.serials.empty() && t.description.empty()) << "a page of the table without a row";
            tables += t.description + "\n";  // a page's rows; a row split over pages would not read whole
            for (int s : t.serials) {
                ++serials[s];
                serial_page[s] = n;
            }
            // Nothing below the page's foot.
            for (const Word& w : pages[n])
                EXPECT_LE(w.y1, paper.h - 20) << w.text;
        }
        for (int s = 1; s <= c.lines; ++s) {
            EXPECT_EQ(serials[s], 1) << "row " << s;
            if (s > 1) {
                EXPECT_GE(serial_page[s], serial_page[s - 1]) << "row " << s;
            }
        }
        // Each name whole, as many times as it has rows.
        for (size_t i = 0; i < kNames.size(); ++i) {
            size_t rows = 0;
            for (int r = 0; r < c.lines; ++r)
                rows += size_t(r) % kNames.size() == i;
            EXPECT_EQ(occurrences(tables, kNames[i]), rows) << kNames[i] << "\n" << tables;
        }
        // The tall row's parts, each once, in order, however many pages it takes.
        size_t at = 0;
        for (const std::string& p : parts) {
            const size_t found = tables.find(p, at);
            EXPECT_NE(found, std::string::npos) << p;
            if (found != std::string::npos)
                at = found + p.size();
            EXPECT_EQ(occurrences(tables, p), 1u) << p;
        }
        EXPECT_EQ(all.find(".."), std::string::npos) << all;
        // The totals row once, with the bill's total; the tax summary with the books' tax.
        EXPECT_EQ(occurrences(all, rupee_sign + " " + fmt_amount(party_total(saved), true) + " "), 1u) << all;
        EXPECT_NE(all.find(" " + fmt_amount(tax_total(saved), true) + " "), std::string::npos) << all;
    }
}

}
