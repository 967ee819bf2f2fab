// Modern sales printed through the print road and read back with pdftotext:
// each row of the HSN/SAC tax summary (one code at one rate) carries exactly
// the tax of the item rows behind it as the sale form shows them, before and
// after saving, and the summary's totals are the taxes the sale posted. Fine
// rates (0.125 %, 3 %), one code at two rates, 5 %, 18 % and 28 % with cess
// on value and per unit, within the state and to another state, with and
// without a bill discount.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "core/gst.h"
#include "core/voucher_io.h"
#include "print/invoice_layout.h"
#include "print/tax_summary.h"
#include "quick/doc_save.h"
#include "quick/doc_voucher.h"
#include "quick/documents.h"
#include "quick/ledgers.h"
#include "quick/masters.h"
#include "tests/kit/modern_company.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"
#include "util/money.h"

namespace {

using printkit::Word;

// "1,23,456.78" or "-0.05" in paise; false for anything else.
bool read_amount(const std::string& text, int64_t& paise)
{
    std::string digits;
    bool negative = false, point = false;
    int decimals = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-' && i == 0) negative = true;
        else if (c == ',') continue;
        else if (c == '.' && !point) point = true;
        else if (c >= '0' && c <= '9') {
            digits += c;
            decimals += point;
        } else
            return false;
    }
    if (digits.empty() || decimals != 2) return false;
    paise = std::stoll(digits) * (negative ? -1 : 1);
    return true;
}

// The words of a page as lines, top to bottom, each line's words left to right.
std::vector<std::vector<std::string>> text_lines(const std::vector<Word>& words)
{
    std::map<long, std::map<double, std::string>> by_row;
    for (const Word& w : words) {
        long key = std::lround(w.y1 * 2);
        // A word of a line whose baseline pdftotext reads a hair off.
        for (long k : {key - 1, key + 1})
            if (by_row.count(k)) key = k;
        by_row[key][w.x0] = w.text;
    }
    std::vector<std::vector<std::string>> out;
    for (const auto& [y, row] : by_row) {
        out.emplace_back();
        for (const auto& [x, text] : row) out.back().push_back(text);
    }
    return out;
}

// One row of the printed summary: the code and rate (the half rate within the state),
// the taxable value and the tax of each head, the total last.
struct SummaryRow {
    std::string code, rate;
    int64_t taxable = 0;
    std::vector<int64_t> heads;
    int64_t total = 0;
};

struct Summary {
    std::vector<SummaryRow> rows;
    std::vector<std::string> other;  // "Cess 123.45"
    std::vector<std::string> totals; // the words of the totals row
};

Summary read_summary(const std::vector<std::vector<std::string>>& lines)
{
    Summary s;
    bool in = false;
    for (const std::vector<std::string>& l : lines) {
        if (!in) {
            in = !l.empty() && l.front() == "Taxable";
            continue;
        }
        if (l.empty() || l.front() == "Value" || l.front() == "Rate" || l.front() == "HSN/SAC" || l.front() == "Amount")
            continue;
        if (l.front() == "Total") {
            s.totals = l;
            break;
        }
        if (l.size() == 2) {
            s.other.push_back(l[0] + " " + l[1]);
            continue;
        }
        SummaryRow r;
        r.code = l[0];
        bool ok = (l.size() == 5 || l.size() == 7) && read_amount(l[1], r.taxable) && read_amount(l.back(), r.total);
        r.rate = l.size() > 2 ? l[2] : "";
        for (size_t i = 3; ok && i + 1 < l.size(); i += 2) {
            int64_t head = 0;
            ok = read_amount(l[i], head) && (i + 2 >= l.size() || l[i + 1] == r.rate);
            r.heads.push_back(head);
        }
        if (!ok) {
            std::string all;
            for (const std::string& w : l) all += w + " ";
            ADD_FAILURE() << "not a row of the summary: " << all;
            continue;
        }
        s.rows.push_back(r);
    }
    EXPECT_TRUE(in) << "no tax summary";
    return s;
}

class InvoiceTaxRows : public ::testing::Test {
protected:
    InvoiceTaxRows()
    {
        Books& b = m.books();
        auto item = [&](const std::string& name, const std::string& hsn, double rate, double cess = 0,
                        double cess_qty = 0) {
            quick::Item it;
            it.name = name;
            it.hsn = hsn;
            it.gst_rate = rate;
            it.cess_rate = cess;
            it.cess_qty = cess_qty;
            return quick::save_item(b, it);
        };
        diamond = item("Rough Diamond Uncut", "7102", 0.125);
        polished = item("Polished Diamond", "7102", 3);
        jewellery = item("Gold Jewellery", "7113", 3);
        rice = item("Basmati Rice 5kg Bag", "1006", 5);
        fan = item("Ceiling Fan 1200mm", "8414", 18);
        drink = item("Cola 600ml Bottle", "2202", 28, 12);
        coal = item("Steam Coal Grade B", "2701", 5, 0, 400);
        quick::Party mumbai;
        mumbai.name = "Mumbai Gems";
        mumbai.state = "Maharashtra";
        mumbai.reg_type = "Unregistered";
        far_party = quick::save_party(b, mumbai);
    }

    kit::ModernCompany m;
    int64_t diamond = 0, polished = 0, jewellery = 0, rice = 0, fan = 0, drink = 0, coal = 0;
    int64_t far_party = 0;
};

TEST_F(InvoiceTaxRows, EachSummaryRowIsTheTaxOfItsItemRows)
{
    Books& b = m.books();
    using Rows = std::vector<quick::Line>;
    const Rows fine = {{.item = diamond, .qty = 1.37, .rate = 2845123.45},
                       {.item = polished, .qty = 3, .rate = 1234.57},
                       {.item = diamond, .qty = 2.5, .rate = 1011111.11},
                       {.item = jewellery, .qty = 1, .rate = 45678.91},
                       {.item = polished, .qty = 7, .rate = 333.33},
                       {.item = diamond, .qty = 1, .rate = 999.99},
                       {.item = jewellery, .qty = 2, .rate = 1111.13}};
    const Rows common = {{.item = rice, .qty = 3, .rate = 412.37},
                         {.item = fan, .qty = 2, .rate = 2345.67},
                         {.item = drink, .qty = 24, .rate = 33.33},
                         {.item = rice, .qty = 1, .rate = 99.99},
                         {.item = coal, .qty = 1.5, .rate = 4567.89},
                         {.item = fan, .qty = 1, .rate = 1999.01},
                         {.item = drink, .qty = 7, .rate = 41.17},
                         {.item = rice, .qty = 11, .rate = 45.45}};
    Rows all = fine;
    all.insert(all.end(), common.begin(), common.end());
    struct Case {
        const char* id;
        Rows rows;
        bool far;
        int64_t discount;
    };
    const Case cases[] = {
        {"fine rates within the state", fine, false, 0},
        {"fine rates to another state", fine, true, 0},
        {"5, 18 and 28 % with cess within the state", common, false, 0},
        {"5, 18 and 28 % with cess to another state", common, true, 0},
        {"every rate with a bill discount within the state", all, false, 123456},
        {"every rate with a bill discount to another state", all, true, 98765},
    };

    printkit::RecordingLp lp;
    kit::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        quick::Doc d;
        d.kind = quick::Kind::Sale;
        d.party = c.far ? far_party : m.p_one;
        d.date = 20260410;
        d.rows = c.rows;
        d.bill_discount = c.discount;
        const quick::DocTotals screen = quick::doc_totals(b, d);
        ASSERT_EQ(screen.interstate, c.far);
        const int64_t id = quick::save_doc(b, d);
        // The sale opened again shows the same row taxes.
        const quick::DocTotals saved = quick::doc_totals(b, quick::load_doc(b, id));
        EXPECT_EQ(saved.row_taxes, screen.row_taxes);
        EXPECT_EQ(saved.row_cess, screen.row_cess);

        // What each code at each rate should carry: its rows' amounts and their GST.
        std::map<std::string, std::pair<int64_t, int64_t>> expected;  // "code rate%": taxable, tax
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const Item* item = b.item_by_id(c.rows[i].item);
            ASSERT_NE(item, nullptr);
            const double rate = item_gst_rate(*item, d.date);
            const std::string key = item_hsn(*item, d.date) + " " + fmt_rate(c.far ? rate : rate * 0.5) + "%";
            expected[key].first += screen.row_amounts[i];
            expected[key].second += screen.row_taxes[i] - screen.row_cess[i];
        }

        const std::string pdf = lp.print([&](Page& p) { print_saved_voucher(p, b, id); }, "A4");
        ASSERT_FALSE(pdf.empty());
        // Kept with its pages as PNG for a look when TAMSO_KEEP_PRINTS names a folder.
        if (const char* keep = std::getenv("TAMSO_KEEP_PRINTS")) {
            const std::string path = std::string(keep) + "/tax-rows-" + std::to_string(&c - cases + 1) + ".pdf";
            kit::write_file(path, pdf);
            printkit::run({"pdftoppm", "-r", "80", "-png", path, path.substr(0, path.size() - 4)});
        }
        const std::vector<std::vector<Word>> pages = printkit::pdf_words(dir, pdf);
        ASSERT_FALSE(pages.empty());
        const Summary s = read_summary(text_lines(pages.back()));

        std::map<std::string, std::pair<int64_t, int64_t>> printed;
        for (const SummaryRow& r : s.rows) {
            const std::string key = r.code + " " + r.rate;
            printed[key] = {r.taxable, r.total};
            int64_t heads = 0;
            for (int64_t h : r.heads) heads += h;
            EXPECT_EQ(heads, r.total) << key;
            ASSERT_EQ(r.heads.size(), c.far ? 1u : 2u) << key;
            if (!c.far) {
                EXPECT_LE(r.heads[1] - r.heads[0], 1) << key << ": CGST and SGST a paisa apart at most";
                EXPECT_GE(r.heads[1] - r.heads[0], -1) << key;
            }
        }
        if (c.discount == 0) {
            EXPECT_EQ(printed, expected);
        } else {
            // The taxable value of a row is the rows' less its share of the discount.
            ASSERT_EQ(printed.size(), expected.size());
            for (const auto& [key, want] : expected) {
                SCOPED_TRACE(key);
                ASSERT_EQ(printed.count(key), 1u);
                EXPECT_EQ(printed[key].second, want.second);
                EXPECT_LT(printed[key].first, want.first);
            }
        }

        // The totals row and the cess: the taxes the sale posted.
        const Voucher v = load_voucher(b, id);
        std::map<int64_t, int64_t> posted;
        for (const Entry& e : v.entries) posted[e.ledger] -= e.amount;
        const int64_t cess_ledger = quick::trade_ledger(b).cess;
        int64_t gst = 0;
        std::vector<std::string> want_totals = {"Total"};
        int64_t taxable = 0;
        for (const auto& [key, p] : printed) taxable += p.first;
        want_totals.push_back(fmt_amount(taxable, true));
        if (c.far) {
            want_totals.push_back(fmt_amount(posted[m.igst], true));
            gst = posted[m.igst];
        } else {
            want_totals.push_back(fmt_amount(posted[m.cgst], true));
            want_totals.push_back(fmt_amount(posted[m.sgst], true));
            gst = posted[m.cgst] + posted[m.sgst];
        }
        want_totals.push_back(fmt_amount(gst + posted[cess_ledger], true));
        EXPECT_EQ(s.totals, want_totals);
        EXPECT_EQ(gst, c.far ? screen.igst : screen.cgst + screen.sgst);
        if (screen.cess != 0) {
            ASSERT_NE(cess_ledger, 0);
            EXPECT_EQ(posted[cess_ledger], screen.cess);
            EXPECT_EQ(s.other, std::vector<std::string>{b.ledger_by_id(cess_ledger)->duty_head + " " +
                                                         fmt_amount(screen.cess, true)});
        }
        int64_t rows_gst = 0;
        for (size_t i = 0; i < c.rows.size(); ++i) rows_gst += screen.row_taxes[i] - screen.row_cess[i];
        EXPECT_EQ(rows_gst, gst);
    }
}

}
