// The figures each item row of the document form shows: its own GST, its own cess and
// its amount with them, the same while typing and in the saved view, within the state
// and across it; and the rates written as the invoice writes them.
#include <gtest/gtest.h>

#include "core/books.h"
#include "print/invoice_layout.h"
#include "quick/open_bills.h"
#include "quick/masters.h"
#include "tests/print/recording_page.h"
#include "tests/ui/modern/doc_host.h"

namespace {

using quick::Kind;
using test::DocHost;

// Rates left out stay 0, so a plain item needs only its GST. The cess has two independent parts, a
// percentage of value and an amount in rupees per unit, and an item may carry both. The returned
// id is of use only to a caller that needs it, as the tests here pick items by name.
int64_t item(Books& b, const std::string& name, double gst, double cess = 0, double cess_qty = 0)
{
    quick::Item it;
    it.name = name;
    it.gst_rate = gst;
    it.cess_rate = cess;
    it.cess_qty = cess_qty;
    return quick::save_item(b, it);
}

// A debtor in another state, which makes the sale interstate. The group lookup is dereferenced at
// once, so the books must already hold Sundry Debtors.
int64_t gujarat_party(Books& b)
{
    Ledger g;
    g.name = "Surat Traders";
    g.grp = b.group_by_name("Sundry Debtors")->id;
    g.state = "Gujarat";
    return b.save_ledger(g);
}

// The first fields are what gets typed, the rest what the form must show. An untouched field is an
// empty string and not null, because the typing loop reads its first character and the comparison
// builds strings from it.
struct Row {
    const char* item;
    const char* qty;
    const char* price;
    const char* disc_pct = "";
    const char* disc_amt = "";
    // What the row shows.
    const char* tax = "";
    const char* cess_rate = "";
    const char* cess = "";
    const char* amount = "";
};

// The bill is the payable total after round-off, so it can differ from the sum of the row amounts.
struct Case {
    const char* id;
    bool interstate;
    std::vector<Row> rows;
    const char* bill;
};

// Joins the figures into one string so that a mismatch prints the whole row at once. The GST rate
// is left out here and is compared in RatesReadAsOnTheInvoice.
std::string shown(const mui::RowFigures& f)
{
    return f.tax + " | " + f.cess_rate + " " + f.cess + " | " + f.amount;
}

// Must keep the separators of shown() exactly, since the two strings are compared whole. The first
// operand is made a std::string because two character pointers cannot be added.
std::string wanted(const Row& r) { return std::string(r.tax) + " | " + r.cess_rate + " " + r.cess + " | " + r.amount; }

TEST(DocRowFigures, EachRowShowsItsOwnTaxAndCessOnlyItsOwn)
{
    // A 5 % row beside a 28 % + 12 % cess row: 70.00 and 529.20 + 226.80, the cess on its own row.
    const std::vector<Row> plain = {{"Tea", "1", "1400", "", "", "70.00", "", "", "1,470.00"},
                                    {"Cool Drink", "1", "1890", "", "", "529.20", "12%", "226.80", "2,646.00"},
                                    {"Widget", "2", "100", "", "", "36.00", "", "", "236.00"}};
    // 3 x 333.33 less 5 % less 10.00 is 939.99.
    const std::vector<Row> discounted = {{"Cool Drink", "3", "333.33", "5", "10", "263.20", "12%", "112.80", "1,315.99"},
                                         {"Tea", "2", "250", "10", "", "22.50", "", "", "472.50"}};
    // Each expected row is the same within the state and across it, because a row shows its whole
    // GST, whether that is charged as CGST and SGST or as IGST.
    const Case cases[] = {
        {"within the state", false, plain, "4,352.00"},
        {"across states", true, plain, "4,352.00"},
        {"discounts, within the state", false, discounted, "1,788.00"},
        {"discounts, across states", true, discounted, "1,788.00"},
        // A cess on value and by quantity (5 % of 200.00 and 4 x 2.50) beside another cess rate and a 0 % row.
        {"two cess rows",
         false,
         {{"Cigar", "4", "50", "", "", "56.00", "5%+2.50/u", "20.00", "276.00"},
          {"Cool Drink", "1", "1000", "", "", "280.00", "12%", "120.00", "1,400.00"},
          {"Plain", "1", "500", "", "", "0.00", "", "", "500.00"}},
         "2,176.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Fresh books for each case, so the list read after saving can be expected to hold exactly
        // one sale.
        DocHost h(1024, 768);
        Books& b = h.app().books;
        b.meta_set("mcfg.sale.disc_pct", "Yes");
        b.meta_set("mcfg.sale.disc_amt", "Yes");
        // Widget and Plain are not made here, so they have to come with the host's books, at the
        // 18 % and 0 % the expected rows assume.
        item(b, "Tea", 5);
        item(b, "Cool Drink", 28, 12);
        item(b, "Cigar", 28, 5, 2.5);
        mui::DocForm* d = h.open(Kind::Sale);
        h.pick_party(c.interstate ? gujarat_party(b) : h.m.p_one);
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const Row& r = c.rows[i];
            const int n = static_cast<int>(i);
            // The item is picked before the other fields are typed, so the typed quantity and
            // price replace whatever the pick filled in.
            d->form.focus_key(mui::row_key("i", n));
            h.type(r.item);
            h.press(VK_RETURN);
            h.fill(mui::row_key("q", n), r.qty);
            h.fill(mui::row_key("p", n), r.price);
            // The first character is the terminator when the string is empty, so a row without a
            // discount leaves the field untouched.
            if (*r.disc_pct) h.fill(mui::row_key("d", n), r.disc_pct);
            if (*r.disc_amt) h.fill(mui::row_key("a", n), r.disc_amt);
        }
        h.paint();
        EXPECT_EQ(d->totals.interstate, c.interstate);
        // The rows add up to the bill before its round-off, and the cess stays on the rows that bear it.
        int64_t rows_sum = 0, cess_sum = 0;
        // Cess is not added to the row sum: it must already be within these figures for the sum to
        // meet the bill. at() throws if the form holds fewer rows than were typed.
        for (size_t i = 0; i < c.rows.size(); ++i) {
            rows_sum += d->totals.row_amounts.at(i) + d->totals.row_taxes.at(i);
            cess_sum += d->totals.row_cess.at(i);
            EXPECT_EQ(shown(d->row_figures(i)), wanted(c.rows[i])) << "typing, row " << i;
        }
        // Round-off is signed. The discounted rows add up to 1,315.99 + 472.50 = 1,788.49 and the
        // bill is 1,788.00, so it is -0.49 and taking it away gives 1,788.49 again.
        EXPECT_EQ(rows_sum, d->totals.bill - d->totals.round_off);
        EXPECT_EQ(cess_sum, d->totals.cess);
        EXPECT_EQ(fmt_amount(d->totals.bill), c.bill);

        // Saved and opened again, read-only: the same figures.
        h.press('S', false, true);
        // The form's date is not typed, so the host's own date has to fall in this range for the
        // sale to be listed.
        const std::vector<quick::Txn> saved = quick::txn_list(b, 20250401, 20260331, "Sales", 0);
        ASSERT_EQ(saved.size(), 1u);
        // From here d is the form showing the saved voucher; the pointer to the form that was
        // typed in is not used after the save.
        d = h.open(Kind::Sale, saved.at(0).voucher);
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(d->form.view_mode);
        for (size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(shown(d->row_figures(i)), wanted(c.rows[i])) << "saved, row " << i;
        EXPECT_EQ(fmt_amount(d->totals.bill), c.bill);
    }
}

TEST(DocRowFigures, RatesReadAsOnTheInvoice)
{
    // A zero GST rate still reads "0%", while a cess of zero reads as nothing. Percentages drop
    // trailing zeros. A per-unit cess drops the paise only when it is whole: 400 reads "400/u",
    // but the 2.5 of the Cigar row above reads "2.50/u".
    const struct {
        double gst, cess, cess_qty;
        const char* rate;
        const char* cess_rate;
    } cases[] = {
        {0.125, 0, 0, "0.125%", ""},
        {0.0625, 0, 0, "0.0625%", ""},
        {9, 0, 0, "9%", ""},
        {2.5, 0, 0, "2.5%", ""},
        {28, 0, 0, "28%", ""},
        {0, 0, 0, "0%", ""},
        {28, 0.125, 0, "28%", "0.125%"},
        {28, 12, 400, "28%", "12%+400/u"},
        {28, 0, 4.17, "28%", "4.17/u"},
    };
    DocHost h;
    Books& b = h.app().books;
    int n = 0;
    for (const auto& c : cases) item(b, "Rate item " + std::to_string(n++), c.gst, c.cess, c.cess_qty);
    mui::DocForm* d = h.open(Kind::Sale);
    h.pick_party(h.m.p_one);
    // Counting starts again so that row n picks the item named with the same n.
    n = 0;
    for (const auto& c : cases) {
        const std::string name = "Rate item " + std::to_string(n);
        d->form.focus_key(mui::row_key("i", n));
        h.type(name);
        h.press(VK_RETURN);
        // The quantity is not typed, since the rates checked here do not depend on it.
        h.fill(mui::row_key("p", n), "100");
        const mui::RowFigures f = d->row_figures(static_cast<size_t>(n));
        EXPECT_EQ(f.rate, c.rate) << c.gst;
        EXPECT_EQ(f.cess_rate, c.cess_rate) << c.gst;
        ++n;
    }
}

// Guards against a fine rate being rounded before it is applied: 0.125 % taken as 0.13 % would
// make 53.35 of 41,040.00 instead of 51.30.
TEST(DocRowFigures, AFineRateRowShowsTheTaxThePrintedSummaryShows)
{
    // One item per HSN code, so each row of the form is a row of the invoice's tax summary.
    const struct {
        const char* name;
        const char* hsn;
        double gst;
        const char* qty;
        const char* price;
    } rows[] = {
        {"Tea", "0902", 5, "1", "1400"},
        {"Rough Diamond", "7102", 0.125, "1", "41040"},
        {"Steel Bottle", "7323", 18, "3", "333.33"},
        {"Gold Coin", "7108", 3, "1", "5000"},
    };
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "across states" : "within the state");
        DocHost h(1366, 768);
        Books& b = h.app().books;
        // The printed side is read from this summary; without it the search below would have no
        // summary row to find.
        b.meta_set("prt.hsn_summary", "Yes");
        for (const auto& r : rows) {
            quick::Item it;
            it.name = r.name;
            it.hsn = r.hsn;
            it.gst_rate = r.gst;
            quick::save_item(b, it);
        }
        mui::DocForm* d = h.open(Kind::Sale);
        h.pick_party(across ? gujarat_party(b) : h.m.p_one);
        int n = 0;
        for (const auto& r : rows) {
            d->form.focus_key(mui::row_key("i", n));
            h.type(r.name);
            h.press(VK_RETURN);
            h.fill(mui::row_key("q", n), r.qty);
            h.fill(mui::row_key("p", n), r.price);
            ++n;
        }
        h.paint();
        std::vector<std::string> screen;
        // Read before the save, while the typing form is still the one on screen.
        for (size_t i = 0; i < std::size(rows); ++i) screen.push_back(d->row_figures(i).tax);
        // 0.125 % of 41,040.00 is 51.30; 5 % of 1,400.00 is 70.00.
        EXPECT_EQ(screen.at(0), "70.00");
        EXPECT_EQ(screen.at(1), "51.30");

        h.press('S', false, true);
        const std::vector<quick::Txn> saved = quick::txn_list(b, 20250401, 20260331, "Sales", 0);
        ASSERT_EQ(saved.size(), 1u);
        // Keeps every drawn text with its position, so the printed page can be searched. The
        // pointers taken below point into it and hold only while nothing more is drawn on it.
        printkit::RecordingPage page;
        print_saved_voucher(page, b, saved.at(0).voucher);
        // The summary's row of each code: its last cell is the row's tax.
        std::vector<std::string> printed;
        for (const auto& r : rows) {
            const printkit::DrawnText* code = nullptr;
            for (const printkit::DrawnPage& pg : page.pages)
                for (const printkit::DrawnText& t : pg.texts)
                    if (t.text == r.hsn) code = &t; // the summary comes after the item table
            ASSERT_NE(code, nullptr) << r.hsn;
            // The row has no structure on the page, so it is found by position: texts on the
            // code's own page within 0.5 of its height, of which the one furthest right is the
            // last cell. The page matters because the same heights recur on other pages.
            const printkit::DrawnText* last = nullptr;
            for (const printkit::DrawnPage& pg : page.pages)
                for (const printkit::DrawnText& t : pg.texts)
                    if (&pg.texts.front() <= code && code <= &pg.texts.back() && std::abs(t.y - code->y) < 0.5 &&
                        (!last || t.x > last->x))
                        last = &t;
            ASSERT_NE(last, nullptr);
            printed.push_back(last->text);
        }
        // Both lists follow the order of the rows, so whole-list equality compares each code with
        // its own row and also catches a missing one.
        EXPECT_EQ(screen, printed);
    }
}

}
