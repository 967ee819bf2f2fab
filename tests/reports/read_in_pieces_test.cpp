// The reports that read a long period's vouchers a few days at a time (GSTR-1, GSTR-3B and
// their corrections digest, CMP-08, the Dashboard's top lists, the Exception Reports' vouchers)
// give exactly the figures of one read of every voucher, over a varied year of a GST
// company whose registration changes twice.
#include "core/bills.h"
#include "core/voucher_io.h"
#include "gst/checks.h"
#include "gst/cmp08.h"
#include "gst/gstr1.h"
#include "gst/gstr3b.h"
#include "reports/dashboard_lines.h"
#include "reports/figures.h"
#include "reports/gst_reports.h"
#include "reports/run.h"
#include "tests/kit/gst_fixture.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A year of invoices, purchases and notes of every kind the returns tell apart, several on
// some days and none on others; Composition from 15-Aug-26 to 31-Dec-26.
void busy_year(kit::GstCompany& g)
{
    // Each entry is a start date and the registration that runs from it until the next entry's
    // date. The second Regular stretch is needed so that a long period has Regular dates on both
    // sides of a Composition gap.
    g.set_reg_history("20260401|Regular;20260815|Composition;20270101|Regular");
    g.books().meta_set("gst_comp_rate", "1");
    const int64_t customers[] = {g.jaipur, g.mumbai, g.walkin, g.delhi_consumer, g.kota_converted};
    const int64_t suppliers[] = {g.supplier, g.pune_supplier, g.small_supplier, g.unreg_supplier};
    const int64_t goods[] = {g.rice, g.fan, g.phone, g.book, g.repair};
    const std::vector<std::pair<int64_t, int64_t>> igst{{g.igst, 900}};
    for (int i = 0; i < 260; ++i) {
        // Integer division spreads five sales over seven days and leaves gaps: i = 0 to 4 fall 0,
        // 1, 2, 4 and 5 days after 1-Apr-26, and i = 5 falls on day 7. The last, i = 259, falls on
        // day 362, which is 29-Mar-27, so even the notes dated a day or two later stay inside the
        // year.
        const int32_t date = add_days(20260401, i * 7 / 5);
        kit::GstInvoice sale{.date = date, .party = customers[i % 5],
                             .items = {{goods[i % 5], 10000 + 37 * i, 1.0 + i % 3}, {goods[(i + 2) % 5], 5000 + i}}};
        // The flags come at different steps so that they meet in varied mixes. At i = 0 all of
        // them apply to one sale, at i = 52 freight meets reverse charge, and at i = 221 reverse
        // charge meets the typed IGST.
        if (i % 4 == 0) sale.charges = {{g.freight, 700 + i}};
        if (i % 13 == 0) sale.rcm = true;
        // The comma keeps both assignments under the one if. The tax is typed as IGST whatever the
        // customer's state, which gives the return's list of IGST within the state something to be
        // tested on.
        if (i % 17 == 0) sale.auto_tax = false, sale.taxes = igst;
        if (i % 19 == 0) sale.eco = kit::make_gstin("27", "AABCE1234F");
        if (i % 23 == 0) sale.optional = true;
        if (i % 29 == 0) sale.cancelled = true;
        if (i % 31 == 0) sale.postdated = true;
        g.post(sale);
        if (i % 3 == 0)
            g.post({.type = "Purchase", .date = date, .party = suppliers[i % 4],
                    .items = {{goods[(i + 1) % 5], 20000 + 11 * i}}, .rcm = i % 9 == 0});
        // The note goes to the next customer in the list, not the one just invoiced, and is dated
        // a day later, so it can land in a different piece from the sale.
        if (i % 7 == 0)
            g.post({.type = "Credit Note", .date = add_days(date, 1), .party = customers[(i + 1) % 5],
                    .items = {{goods[i % 5], 3000 + i}}});
        if (i % 11 == 0)
            g.post({.type = "Debit Note", .date = add_days(date, 2), .party = suppliers[(i + 2) % 4],
                    .items = {{goods[(i + 3) % 5], 2500 + i}}});
        // This Debit Note is on a customer, where the one above is on a supplier. The same voucher
        // type therefore has to be told apart by its party.
        if (i % 16 == 0)
            g.post({.type = "Debit Note", .date = date, .party = customers[(i + 3) % 5],
                    .items = {{goods[(i + 4) % 5], 1500 + i}}});
    }
    // An item whose HSN the portal refuses, bought the day before it is first sold.
    g.exec("UPDATE items SET hsn='12' WHERE id=" + std::to_string(g.book));
    g.post({.type = "Purchase", .date = 20260401, .party = g.supplier, .items = {{g.book, 40000}}});
    // Numbers used twice, missing or refused by the portal, and blank to the eye.
    g.exec("UPDATE vouchers SET number='7' WHERE id % 10 = 0");
    // These updates come after all the posting and in this order, the later one winning: a voucher
    // with id 370 first gets the number 7 and then loses it here.
    g.exec("UPDATE vouchers SET number=NULL WHERE id % 37 = 0");
    g.exec("UPDATE vouchers SET number=' ' || char(9) WHERE id % 41 = 0");
    g.exec("UPDATE vouchers SET number='00' WHERE id % 43 = 0");
}

// Made once for the tests of this file.
kit::GstCompany& company()
{
    static kit::GstCompany g;
    // The comma expression fills the company as part of setting up a static, so it runs on the
    // first call and not again. Every test that calls this shares the same books, so a test that
    // posted into them would change the figures the others compare. The GSTR-1 test builds a
    // second company for its extra vouchers for that reason.
    static const bool made = (busy_year(g), true);
    (void)made;
    return g;
}

// Dates are yyyymmdd numbers and both ends are included, as the one-day period shows. The id is
// what SCOPED_TRACE prints when a check fails.
struct Period {
    const char* id;
    int32_t from, to;
};

// Each period must hold at least one sale, because the dashboard test asserts it. The single day
// does: i = 50 gives 50 * 7 / 5 = 70 days after 1-Apr-26, which is 10-Jun-26. A new short period
// has to be checked against the gaps in the same way.
const Period kPeriods[] = {
    {"a day", 20260610, 20260610},
    {"a month", 20260501, 20260531},
    {"a quarter across the change to Composition", 20260701, 20260930},
    {"a Composition quarter", 20261001, 20261231},
    {"the year", 20260401, 20270331},
    {"two years, the first and a half of the next", 20260401, 20270930},
};

std::string totals_text(const GstTotals& t)
{
    return std::to_string(t.taxable) + "/" + std::to_string(t.igst) + "/" + std::to_string(t.cgst) + "/" +
           std::to_string(t.sgst) + "/" + std::to_string(t.cess);
}

std::string tax_text(const GstTax& t)
{
    return std::to_string(t.igst) + "/" + std::to_string(t.cgst) + "/" + std::to_string(t.sgst) + "/" +
           std::to_string(t.cess);
}

// Putting the whole return into one text lets a single comparison cover every figure, and a
// failure prints both sides in full. A field added to Gstr3bData is not compared until it is added
// here.
std::string gstr3b_text(const Gstr3bData& d)
{
    std::ostringstream s;
    s << d.from << ".." << d.to << " out " << totals_text(d.outward) << " nil " << d.nil_exempt << " in_rcm "
      << totals_text(d.inward_rcm) << " out_rcm " << totals_text(d.outward_rcm) << " itc " << tax_text(d.itc_rcm)
      << " " << tax_text(d.itc_other) << " exempt " << d.exempt_in_inter << "/" << d.exempt_in_intra;
    for (const auto& [place, f] : d.inter_unreg) s << " [" << place << " " << f.first << "/" << f.second << "]";
    return s.str();
}

// Each cell is followed by a bar and the drill target comes last, so cells a and b with drill x
// give "a|b| -> x". The exceptions test writes its expected rows by hand in this form, so the two
// must change together.
std::vector<std::string> cell_rows(const std::vector<RRow>& rows)
{
    std::vector<std::string> out;
    for (const RRow& r : rows) {
        std::string line;
        for (const std::string& c : r.cells) line += c + "|";
        out.push_back(line + " -> " + r.drill);
    }
    return out;
}

RQuery query(const std::string& kind, int32_t from, int32_t to)
{
    RQuery q;
    q.kind = kind;
    q.from = from;
    q.to = to;
    return q;
}

}

TEST(ReadInPieces, Gstr3bAndItsDigestAreThoseOfOneRead)
{
    Books& b = company().books();
    bool outward = false;
    int32_t corrections = 0;
    for (const Period& p : kPeriods) {
        SCOPED_TRACE(p.id);
        // The one read that the rest of the loop is measured against. The calls that take dates do
        // their own reading, while those that take these vouchers work on the full list at once.
        const GstVouchers whole = load_gst_vouchers(b, p.from, p.to);
        const Gstr3bData once = gstr3b_compute(b, whole);
        EXPECT_EQ(gstr3b_text(gstr3b_compute(b, p.from, p.to)), gstr3b_text(once));

        RTable by_pieces, by_one;
        gst_problem_summary(b, p.from, p.to, by_pieces);
        gst_problem_summary(gst_voucher_checks(b, whole), by_one);
        EXPECT_EQ(by_pieces.corrections, by_one.corrections);
        EXPECT_EQ(by_pieces.subtitle, by_one.subtitle);
        // The report reads the period once for the figures and the checks together.
        const RTable report = run_report(b, query("gstr3b", p.from, p.to));
        EXPECT_EQ(report.corrections, by_one.corrections);
        EXPECT_EQ(report.subtitle, by_one.subtitle);
        // Kept across the periods for the checks after the loop. Without them the test would also
        // pass if both ways gave nothing but zeros.
        outward = outward || once.outward.taxable != 0;
        corrections = std::max(corrections, by_one.corrections);
    }
    EXPECT_TRUE(outward);
    EXPECT_GT(corrections, 10);
    RTable year;
    gst_problem_summary(gst_voucher_checks(b, load_gst_vouchers(b, 20260401, 20270331)), year);
    // The item with HSN 12 is on vouchers all through the year, yet it is one thing to correct.
    // Adding up the counts of the pieces would count it again in each piece that uses it.
    EXPECT_NE(year.subtitle.find("HSN/SAC missing or wrong 1"), std::string::npos) << year.subtitle;
}

TEST(ReadInPieces, Cmp08QuartersAreThoseOfOneRead)
{
    Books& b = company().books();
    int64_t counted = 0;
    for (const Period& p : kPeriods) {
        SCOPED_TRACE(p.id);
        const Cmp08Data d = cmp08_compute(b, p.from, p.to);
        const GstVouchers whole = load_gst_vouchers(b, p.from, p.to, {"Sales", "Credit Note"});
        int64_t invoices = 0, turnover = 0;
        for (const Cmp08Quarter& q : d.quarters) {
            std::string ranges;
            // The quarter is cut out of the full list here, keeping the rows under Composition.
            // The call also fills the text of ranges that is compared below.
            const auto sales = gst_rows(b, whole, q.from, q.to, {"Sales"}, "Composition", &ranges);
            auto notes = gst_rows(b, whole, q.from, q.to, {"Credit Note"}, "Composition");
            // Inward notes are not the company's own sales, so they must go before both the count
            // and the value are taken.
            std::erase_if(notes, [](const GstRow& r) { return r.inward_note; });
            int64_t value = 0;
            for (const GstRow& r : sales) value += r.value;
            for (const GstRow& r : notes) value -= r.value;
            EXPECT_EQ(q.ranges, ranges) << q.start;
            // Notes add to the count but reduce the turnover: three sales of 100 and one note of
            // 50 make 4 invoices and a turnover of 250.
            EXPECT_EQ(q.invoices, int64_t(sales.size() + notes.size())) << q.start;
            EXPECT_EQ(q.turnover, value) << q.start;
            invoices += q.invoices;
            turnover += q.turnover;
        }
        EXPECT_EQ(d.invoices, invoices);
        EXPECT_EQ(d.turnover, turnover);
        counted += d.invoices;
    }
    // The periods overlap, so one invoice can be counted several times. This only shows that the
    // comparisons had figures to work on.
    EXPECT_GT(counted, 50);
}

// The top customers and items, from one read of the period's sales.
TEST(ReadInPieces, DashboardTopListsAreThoseOfOneRead)
{
    Books& b = company().books();
    for (const Period& p : kPeriods) {
        SCOPED_TRACE(p.id);
        std::map<int64_t, int64_t> by_party, by_item;
        std::map<int64_t, double> quantities;
        for (const Voucher& v : load_vouchers(b, p.from, p.to, {"Sales"}, Unposted::Skip, Allocations::Skip)) {
            int64_t value = 0;
            for (const Entry& e : v.entries)
                for (const InvLine& line : e.inv) {
                    quantities[line.item] += line.qty;
                    by_item[line.item] += line.amount;
                    value += line.amount;
                }
            // A sale without item lines, or whose lines add up to nothing, takes the amount of its
            // party's entry instead. Such a sale counts for the customer but adds nothing to the
            // items.
            if (value == 0)
                for (const Entry& e : v.entries)
                    if (e.ledger == v.party) value = e.amount;
            by_party[v.party] += value;
        }
        ASSERT_FALSE(by_party.empty());
        RSection expected;
        // The expected rows are laid out by the report's own dash_top_rows, from sums made here,
        // so it is the sums that are tested and not the layout. The period's total sales come from
        // dashboard_figures and are not worked out separately.
        DashTopContext top{expected, quantities, b, dashboard_figures(b, p.from, p.to).sales};
        dash_top_rows(top, "TOP CUSTOMERS (sales value, share)", {by_party.begin(), by_party.end()}, false);
        dash_top_rows(top, "TOP ITEMS (taxable value, quantity, share)", {by_item.begin(), by_item.end()}, true);

        const RTable t = run_report(b, query("dashboard", p.from, p.to));
        ASSERT_EQ(t.sections.size(), 1u);
        const std::vector<RRow>& rows = t.sections[0].rows;
        // The top lists are the last rows of the only section, so just the tail is compared. This
        // assertion must come first, or the subtraction below could step back past the beginning
        // of the rows.
        ASSERT_GE(rows.size(), expected.rows.size());
        EXPECT_EQ(cell_rows({rows.end() - std::ptrdiff_t(expected.rows.size()), rows.end()}), cell_rows(expected.rows));
    }
}

// Optional, post-dated, cancelled and unnumbered vouchers, from one list of every voucher.
TEST(ReadInPieces, ExceptionVouchersAreThoseOfOneList)
{
    Books& b = company().books();
    const std::vector<std::string> kinds = {"Optional Voucher", "Post-dated Voucher", "Cancelled Voucher",
                                            "Voucher No. blank"};
    for (const int32_t as_at : {20260610, 20270331, 20270930}) {
        SCOPED_TRACE(as_at);
        // Adding 10000 to a yyyymmdd date moves it on one year, and a day less is the year's last
        // day: 20260401 becomes 20270401, then 20270331.
        const int32_t fy_end = add_days(fy_start(b, b.info.fy_from) + 10000, -1);
        std::vector<std::string> expected;
        // The list runs to the later of the two dates, so a report as at 10-Jun-26 is still
        // expected to show vouchers up to the end of the financial year.
        for (const VoucherRow& v : list_vouchers(b, b.info.books_from, std::max(as_at, fy_end), "", 0, 0)) {
            const std::string head = fmt_date(v.date) + "  " + v.type_name;
            const std::string value = fmt_amount(v.debit + v.credit, true);
            const std::string drill = " -> voucher:" + std::to_string(v.id);
            // The tests are separate ifs, not a chain, because a voucher that is both optional and
            // post-dated is listed once under each. Their order matters, as the rows are compared
            // in sequence.
            if (v.optional) expected.push_back("Optional Voucher|" + head + " " + v.number + "  " + v.party_name + "|" + value + "|" + drill);
            if (v.postdated) expected.push_back("Post-dated Voucher|" + head + " " + v.number + "  " + v.party_name + "|" + value + "|" + drill);
            // A cancelled voucher shows neither party nor value, hence the empty cell between the
            // two bars.
            if (v.cancelled) expected.push_back("Cancelled Voucher|" + head + " " + v.number + "||" + drill);
            // The number is trimmed first because some are a space and a tab. A cancelled voucher
            // without a number is left to its own row above.
            if (trim(v.number).empty() && !v.cancelled)
                expected.push_back("Voucher No. blank|" + head + "  " + v.party_name + "|" + value + "|" + drill);
        }
        ASSERT_GT(expected.size(), 20u);

        const RTable t = run_report(b, query("exceptions", 20260401, as_at));
        std::vector<RRow> listed;
        // The report has rows of other kinds too. They are dropped by their first cell, and the
        // order of those kept is unchanged.
        for (const RRow& r : t.sections.at(0).rows)
            if (std::find(kinds.begin(), kinds.end(), r.cells.at(0)) != kinds.end()) listed.push_back(r);
        EXPECT_EQ(cell_rows(listed), expected);
    }
}

namespace {

// Seventeen significant digits tell any two different doubles apart: 0.1 + 0.2 prints as
// 0.30000000000000004 and 0.3 as 0.29999999999999999. Sums of doubles depend on the order of
// adding, so the pieces must add in the same order as the one read to give equal text.
std::string num(double x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// Every figure of a return, to the last bit of each sum.
std::string gstr1_text(const Gstr1Data& d)
{
    std::ostringstream s;
    s << d.from << ".." << d.to << "\n";
    auto invoices = [&](const char* name, const std::vector<Gstr1Invoice>& list) {
        for (const Gstr1Invoice& i : list) {
            s << name << " " << i.voucher_id << " " << i.gstin << " " << i.party << " " << i.number << " " << i.pos << " "
              << i.note_type << " " << i.etin << " " << i.date << " " << num(i.value) << " " << i.reverse_charge
              << i.inter_state;
            for (const Gstr1Item& it : i.items)
                s << " [" << num(it.rate) << " " << num(it.taxable) << " " << num(it.igst) << " " << num(it.cgst) << " "
                  << num(it.sgst) << " " << num(it.cess) << "]";
            s << "\n";
        }
    };
    invoices("b2b", d.b2b);
    invoices("b2cl", d.b2cl);
    invoices("cdnr", d.cdnr);
    invoices("cdnur", d.cdnur);
    for (const Gstr1B2csRow& r : d.b2cs)
        s << "b2cs " << r.type << " " << r.pos << " " << r.supply_type << " " << r.etin << " " << num(r.rate) << " "
          << num(r.taxable) << " " << num(r.igst) << " " << num(r.cgst) << " " << num(r.sgst) << " " << num(r.cess)
          << " " << r.first_number << " " << r.first_date << "\n";
    // The rows of every table are written in the order they are held, so a return with the right
    // figures in another order also fails.
    for (const auto* hsn : {&d.hsn_b2b, &d.hsn_b2c})
        for (const Gstr1HsnRow& h : *hsn)
            s << "hsn " << h.hsn << " " << h.description << " " << h.uqc << " " << num(h.qty) << " " << num(h.value)
              << " " << num(h.rate) << " " << num(h.taxable) << " " << num(h.igst) << " " << num(h.cgst) << " "
              << num(h.sgst) << " " << num(h.cess) << "\n";
    for (const Gstr1DocRow& r : d.docs)
        s << "doc " << r.nature << " " << r.from_no << " " << r.to_no << " " << r.total << " " << r.cancelled << "\n";
    for (const Gstr1EcoRow& e : d.eco)
        s << "eco " << e.etin << " " << e.name << " " << num(e.net_value) << " " << num(e.igst) << " " << num(e.cgst)
          << " " << num(e.sgst) << " " << num(e.cess) << "\n";
    for (size_t k = 0; k < 4; ++k) s << "zero " << num(d.nil[k]) << " " << num(d.exempt[k]) << "\n";
    for (const auto& [number, date] : d.bad_numbers) s << "bad " << number << " " << date << "\n";
    for (const auto& [what, date] : d.igst_within_state) s << "igst " << what << " " << date << "\n";
    return s.str();
}

}

// GSTR-1 read a few days at a time gives the return of one read, to the last bit of every
// sum, and the report its digest: over the busy year, and over notes against B2C (large)
// invoices in either stretch of Regular dates, before them or after, or of a day outside.
TEST(ReadInPieces, Gstr1IsThatOfOneRead)
{
    kit::GstCompany notes;
    notes.set_reg_history("20260401|Regular;20260815|Composition;20270101|Regular");
    const int64_t large_before = notes.post({.date = 20260405, .party = notes.delhi_consumer, .items = {{notes.fan, 15000000}}});
    const int64_t large_first = notes.post({.date = 20260510, .party = notes.delhi_consumer, .items = {{notes.fan, 12000000}}});
    const int64_t large_later = notes.post({.date = 20270210, .party = notes.delhi_consumer, .items = {{notes.phone, 11000000}}});
    // The next two are counterparts to the large invoices: one is for a small amount, and the
    // other has the amount of large_first but belongs to another customer than the notes that will
    // cite it.
    const int64_t small = notes.post({.date = 20260511, .party = notes.delhi_consumer, .items = {{notes.fan, 100000}}});
    const int64_t to_walkin = notes.post({.date = 20260512, .party = notes.walkin, .items = {{notes.fan, 12000000}}});
    const struct {
        int32_t date;
        int64_t original;
        bool dated;
    } against[] = {{20260601, large_first, true},  {20260602, large_later, true}, {20270301, large_first, false},
                   {20270302, large_before, true}, {20260603, small, true},       {20260604, to_walkin, true},
                   {20270303, large_later, false}};
    for (const auto& a : against) {
        const int64_t note =
            notes.post({.type = "Credit Note", .date = a.date, .party = notes.delhi_consumer, .items = {{notes.fan, 50000}}});
        // The original's number is known only once it is posted, so the reference is copied from
        // its row afterwards. An undated reference gets 0 as its date, leaving only the number to
        // match on.
        notes.exec("UPDATE vouchers SET ref_no=(SELECT number FROM vouchers WHERE id=" + std::to_string(a.original) +
                   "), ref_date=" + (a.dated ? "(SELECT date FROM vouchers WHERE id=" + std::to_string(a.original) + ")"
                                             : std::string("0")) +
                   " WHERE id=" + std::to_string(note));
    }

    size_t notes_large = 0;
    for (kit::GstCompany* g : {&company(), &notes}) {
        Books& b = g->books();
        for (const Period& p : kPeriods) {
            SCOPED_TRACE(p.id);
            const GstVouchers whole = load_gstr1_vouchers(b, p.from, p.to);
            const Gstr1Data once = gstr1_compute(b, whole);
            EXPECT_EQ(gstr1_text(gstr1_compute(b, p.from, p.to)), gstr1_text(once));
            // Only the company made for the notes is counted, so the busy year cannot satisfy the
            // last check in its place.
            if (g == &notes) notes_large = std::max(notes_large, once.cdnur.size());

            const RTable t = run_report(b, query("gstr1", p.from, p.to));
            RTable by_one;
            gst_problem_summary(gst_voucher_checks(b, whole), by_one);
            EXPECT_EQ(t.corrections, by_one.corrections);
            EXPECT_EQ(t.subtitle, by_one.subtitle);
        }
    }
    // Five of the seven notes cite large invoices of their own customer. Requiring at least four
    // in one period shows that these references really were followed.
    EXPECT_GE(notes_large, 4u);
}
