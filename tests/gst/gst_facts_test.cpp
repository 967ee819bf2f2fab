// Each GST fact read through its one owner (the place of supply, a line's rate, a party's
// registration on a date), and the readers that follow from it agreeing on every row of
// the table: the return's file refuses on exactly what GST Correction Needed lists (in the
// same words), the returns' screens count those, and the kept sums equal a fresh working-out.
#include "core/gst.h"
#include "core/masters_reload.h"
#include "core/schema.h"
#include "core/voucher_io.h"
#include "gst/checks.h"
#include "gst/gstr1.h"
#include "gst/gstr1_json.h"
#include "gst/gstr3b.h"
#include "gst/gstr3b_kept.h"
#include "quick/expenses.h"
#include "reports/run.h"
#include "tests/kit/gst_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

// Dates are whole numbers written year, month, day. A row's voucher must fall inside this period,
// as the expense of 20260410 does, or the checks and the returns below would have nothing of it to
// show.
constexpr int32_t kFrom = 20260401, kTo = 20260430;

struct Fact {
    std::string pos;            // the voucher's place of supply
    std::set<double> rates;     // its lines' rates
    std::string reg;            // the party's registration on the date
    std::string codes;          // what GST Correction Needed lists, "code code"
    std::string refusal;        // why the GSTR-1 file refuses, "" when it does not
    std::string taxes;          // "IGST/CGST/SGST" posted, paise
    // -1 skips the table 5 and input credit checks at the end of the loop. 0 is a real
    // expectation: the bill must add nothing to table 5.
    int64_t table5 = -1;        // GSTR-3B 5 within the State, when asked
};

// The voucher is kept as a function, not an id, because the loop makes a new company for each row
// and the voucher has to be posted into that one.
struct Row {
    const char* id;
    std::function<int64_t(kit::GstCompany&)> voucher; // makes the voucher, gives its id
    Fact want;
};

// Codes are joined in the order the checks give them, so "badno igst_local" fixes their order as
// well as their presence, and an empty list gives "".
std::string codes_of(const std::vector<GstIssue>& issues)
{
    std::string s;
    for (const GstIssue& i : issues) s += (s.empty() ? "" : " ") + i.code;
    return s;
}

// Flattens the return's sums into one text, so that a single comparison covers the kept, fresh and
// directly computed figures. A sum left out here could differ between them without failing the
// test.
std::string figures_of(const Gstr3bData& d)
{
    auto five = [](const GstTotals& t) {
        return std::to_string(t.taxable) + "/" + std::to_string(t.igst) + "/" + std::to_string(t.cgst) + "/" +
               std::to_string(t.sgst) + "/" + std::to_string(t.cess) + " ";
    };
    auto four = [](const GstTax& t) {
        return std::to_string(t.igst) + "/" + std::to_string(t.cgst) + "/" + std::to_string(t.sgst) + "/" +
               std::to_string(t.cess) + " ";
    };
    std::string s = five(d.outward) + five(d.outward_rcm) + five(d.inward_rcm) + four(d.itc_rcm) + four(d.itc_other) +
                    std::to_string(d.nil_exempt) + " " + std::to_string(d.exempt_in_inter) + "|" +
                    std::to_string(d.exempt_in_intra);
    for (const auto& [place, f] : d.inter_unreg) s += " " + place + ":" + std::to_string(f.first) + "/" + std::to_string(f.second);
    return s;
}

int64_t cash(kit::GstCompany& g) { return g.books().ledger_by_name("Cash")->id; }

TEST(GstFacts, EachFactHasOneOwnerAndEveryReaderAgrees)
{
    // Shared by the file's refusal and the listed problem, which differ in the first letter alone;
    // the loop puts a capital T in its place before comparing.
    const std::string atlantis_words =
        "the place of supply \"Atlantis\" has no GST state code (give the party a State of India)";
    // Amounts are in paise. A fan line of 100000 at 18% bears 18000 of tax: 9000 CGST and 9000
    // SGST when the place is Rajasthan, the company's State, or 18000 IGST when it is another.
    const std::vector<Row> rows = {
        {"a cash sale: the Cash ledger has neither State nor GSTIN, so the company's State",
         [](kit::GstCompany& g) { return g.post({.party = cash(g), .items = {{g.fan, 100000}}, .number = "C-1"}); },
         {"Rajasthan", {18}, "", "", "", "0/9000/9000"}},
        {"a debtor with neither State nor GSTIN: within the State, its State missing listed",
         [](kit::GstCompany& g) {
             // The place and the tax come out as for the cash sale, but a debtor without a State
             // is listed as "nostate". The file still goes out, so a listed voucher need not be a
             // refused one.
             const int64_t p = g.party("Roadside Buyer", "", "", "Unregistered");
             return g.post({.party = p, .items = {{g.fan, 100000}}, .number = "R-1"});
         },
         {"Rajasthan", {18}, "Unregistered", "nostate", "", "0/9000/9000"}},
        {"a party with a GSTIN alone: the GSTIN's State",
         [](kit::GstCompany& g) {
             // The GSTIN begins with 27, which gives Maharashtra and so IGST, although the State
             // is blank. The blank State is still listed.
             const int64_t p = g.party("Coded Buyer", "", kit::make_gstin("27", "AAPFC1234K"), "Regular");
             return g.post({.party = p, .items = {{g.fan, 100000}}, .number = "G-1"});
         },
         {"Maharashtra", {18}, "Regular", "nostate", "", "18000/0/0"}},
        {"a State not of India: refused by the file, listed in the same words",
         [](kit::GstCompany& g) {
             const int64_t p = g.party("Far Buyer", "Atlantis", "", "Unregistered");
             return g.post({.party = p, .items = {{g.fan, 100000}}, .number = "A-1"});
         },
         {"Atlantis", {18}, "Unregistered", "nopos", "Voucher No. A-1 of 10-Apr-26: " + atlantis_words, "18000/0/0"}},
        {"a cash sale numbered as the portal refuses, and with IGST within the State",
         [](kit::GstCompany& g) {
             // Automatic tax is off so that the IGST stays as typed on a supply within Rajasthan.
             // The space in "C 2" spoils the number too: both faults are listed, while the refusal
             // speaks of the number alone.
             return g.post({.party = cash(g), .items = {{g.fan, 100000}}, .auto_tax = false,
                            .taxes = {{g.igst, 18000}}, .number = "C 2"});
         },
         {"Rajasthan", {18}, "", "badno igst_local",
          "The GST portal refuses these invoice / note numbers (at most 16 letters, digits, \"/\" or \"-\", not all "
          "zeros): C 2 of 10-Apr-26. Change them (GST - Correction Needed) and export again",
          "18000/0/0"}},
        {"a Modern expense at 18% with its credit: the line's rate is the one it was saved with",
         [](kit::GstCompany& g) {
             // The amount is before tax: 18% of 250000 is 45000, posted as 22500 CGST and 22500
             // SGST.
             quick::Expense e{.head = "Electricity", .amount = 250000, .gst_rate = 18, .itc = true,
                              .paid_from = cash(g), .date = 20260410};
             return quick::save_expense(g.books(), e);
         },
         {"Rajasthan", {18}, "", "noparty", "", "0/22500/22500", 0}},
        {"a composition supplier's bill: no tax worked out on it, and all of it in table 5",
         [](kit::GstCompany& g) {
             return g.post({.type = "Purchase", .party = g.small_supplier, .items = {{g.fan, 100000}}, .number = "B-1"});
         },
         {"Rajasthan", {18}, "Composition", "", "", "0/0/0", 100000}},
        {"tax typed by hand on a composition supplier's bill is listed",
         [](kit::GstCompany& g) {
             // The typed 9000 + 9000 stays posted, and table 5 still takes the whole 100000. The
             // credit checks at the end of the loop then expect the same 9000 under each head.
             return g.post({.type = "Purchase", .party = g.small_supplier, .items = {{g.fan, 100000}},
                            .auto_tax = false, .taxes = {{g.cgst, 9000}, {g.sgst, 9000}}, .number = "B-2"});
         },
         {"Rajasthan", {18}, "Composition", "comp_bill_tax", "", "0/9000/9000", 100000}},
        {"a regular supplier's bill keeps its tax",
         [](kit::GstCompany& g) {
             return g.post({.type = "Purchase", .party = g.supplier, .items = {{g.rice, 100000}}, .number = "B-3"});
         },
         {"Rajasthan", {5}, "Regular", "", "", "0/2500/2500", 0}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        // A new company for each row keeps the month's issue counts and totals down to this one
        // voucher, which the exact comparisons below depend on.
        kit::GstCompany g;
        Books& b = g.books();
        const int64_t id = r.voucher(g);
        const Voucher v = load_voucher(b, id);
        const std::string base = b.vtype_by_id(v.vtype)->base;

        // The facts, each from its owner, and the return's row reading the same.
        EXPECT_EQ(place_of_supply(b, v.party, v.date), r.want.pos);
        EXPECT_EQ(party_reg_type(b, v.party, v.date), r.want.reg);
        const GstRow row = gst_row(b, v, base);
        EXPECT_EQ(row.pos, r.want.pos);
        EXPECT_EQ(row.inter_state, is_interstate(b, v.party, v.date));
        std::set<double> rates;
        for (const Entry& e : v.entries) {
            const Ledger* l = b.ledger_by_id(e.ledger);
            for (const InvLine& line : e.inv) rates.insert(line_gst_rate(b, v, e, &line));
            // An entry without item lines, such as the expense's, has its rate asked for with a
            // null line. The party's own entry, the tax ledgers and ledgers outside GST are passed
            // over, since they carry no supply.
            if (e.inv.empty() && e.ledger != v.party && l && l->duty_head.empty() && l->gst_applicable)
                rates.insert(line_gst_rate(b, v, e, nullptr));
        }
        EXPECT_EQ(rates, r.want.rates);
        std::set<double> row_rates;
        for (const GstLine& l : row.lines) row_rates.insert(l.rate);
        EXPECT_EQ(row_rates, r.want.rates);
        EXPECT_EQ(std::to_string(row.igst) + "/" + std::to_string(row.cgst) + "/" + std::to_string(row.sgst), r.want.taxes);

        // GST Correction Needed lists what the file refuses on, in the same words.
        const std::vector<GstIssue> issues = gst_voucher_checks(b, kFrom, kTo);
        EXPECT_EQ(codes_of(issues), r.want.codes);
        // Purchases are left out because GSTR-1 covers outward supplies. For a sale, every refusal
        // must be found among the issues with both its code and its wording; a matching code with
        // other words fails.
        if (base == "Sales")
            for (const GstRefusal& why : gstr1_refusals(row)) {
                bool listed = false;
                for (const GstIssue& i : issues) listed = listed || (i.code == why.code && i.problem == why.problem);
                EXPECT_TRUE(listed) << why.code;
            }
        const Gstr1Data d = gstr1_compute(b, kFrom, kTo);
        EXPECT_EQ(gstr1_portal_refusal(d), r.want.refusal);
        if (r.want.refusal.empty()) {
            EXPECT_NO_THROW(gstr1_json(b, d));
        } else {
            EXPECT_THROW(gstr1_json(b, d), std::runtime_error);
            if (r.want.codes == "nopos") {
                // This row expects the one code "nopos", so the first issue is the one to compare.
                EXPECT_EQ("T" + atlantis_words.substr(1), issues.at(0).problem);
            }
        }

        // The returns' screens count them, from kept figures and afresh alike.
        RQuery q;
        q.from = kFrom;
        q.to = kTo;
        for (const char* kind : {"gstr1", "gstr3b"}) {
            q.kind = kind;
            EXPECT_EQ(run_report(b, q).corrections, static_cast<int>(issues.size())) << kind;
        }
        // Worked out without the kept rows, this is the yardstick for both passes below and for
        // gstr3b_compute after them.
        const Gstr3bFigures fresh = gstr3b_figures_afresh(b, kFrom, kTo);
        for (int pass = 0; pass < 2; ++pass) { // working out and keeping, then reading the kept rows
            const Gstr3bFigures kept = gstr3b_figures(b, kFrom, kTo);
            EXPECT_EQ(figures_of(kept.data), figures_of(fresh.data)) << pass;
            EXPECT_EQ(kept.counts.total, static_cast<int64_t>(issues.size())) << pass;
            const Gstr1Figures one = gstr1_figures(b, kFrom, kTo);
            EXPECT_EQ(one.counts.total, static_cast<int64_t>(issues.size())) << pass;
        }
        EXPECT_EQ(figures_of(fresh.data), figures_of(gstr3b_compute(b, kFrom, kTo)));
        // Asked for on the inward rows. The supplies are within the State, so the inter-State half
        // of table 5 must stay 0, and the credit must equal the tax read from the voucher's own
        // row.
        if (r.want.table5 >= 0) {
            EXPECT_EQ(fresh.data.exempt_in_intra, r.want.table5);
            EXPECT_EQ(fresh.data.exempt_in_inter, 0);
            EXPECT_EQ(fresh.data.itc_other.cgst, row.cgst);
            EXPECT_EQ(fresh.data.itc_other.sgst, row.sgst);
        }
    }
}

}

// The rate a Modern expense was saved with comes from its mark, read once for the masters as
// last read: a mark another connection changes counts from the next reading of the masters
// on, a mark this connection writes at once.
TEST(GstFacts, AnExpenseRateIsReadOncePerReadingOfTheMasters)
{
    kit::GstCompany g;
    Books& b = g.books();
    quick::Expense e{.head = "Electricity", .amount = 250000, .gst_rate = 18, .itc = true,
                     .paid_from = cash(g), .date = 20260410};
    const int64_t id = quick::save_expense(b, e);
    const Voucher v = load_voucher(b, id);
    // Points into v.entries, so v has to stay alive and unchanged while the mark is altered around
    // it.
    const Entry* line = nullptr;
    for (const Entry& en : v.entries)
        if (const Ledger* l = b.ledger_by_id(en.ledger); l && l->name == "Electricity") line = &en;
    ASSERT_NE(line, nullptr);
    const std::string key = "qexp." + std::to_string(id);
    const std::string mark = b.meta_get(key, "");
    // The rate stands between the first two bars. Below, substr(4) keeps the mark from the second
    // bar on, so "0|5" put before it changes 18 to 5 and nothing else; this check guards that cut.
    ASSERT_EQ(mark.substr(0, 5), "0|18|");
    EXPECT_EQ(line_gst_rate(b, v, *line, nullptr), 18);

    // A second connection to the same books file writes the mark without the open books knowing,
    // as another user's session would.
    Db other;
    other.open(b.path);
    meta_set(other, key, "0|5" + mark.substr(4));
    other.close();
    EXPECT_EQ(line_gst_rate(b, v, *line, nullptr), 18) << "the masters as read";
    // True reports that a change was found and read in, so the rate turns to 5. The second call
    // returns false because nothing has changed since.
    EXPECT_TRUE(reload_masters_changed_elsewhere(b));
    EXPECT_EQ(line_gst_rate(b, v, *line, nullptr), 5);
    EXPECT_FALSE(reload_masters_changed_elsewhere(b));

    b.meta_set(key, "0|12" + mark.substr(4));
    EXPECT_EQ(line_gst_rate(b, v, *line, nullptr), 12) << "this connection's own mark";
    // An emptied mark gives rate 0; the 12 read just before must not linger.
    b.meta_set(key, "");
    EXPECT_EQ(line_gst_rate(b, v, *line, nullptr), 0);
}
