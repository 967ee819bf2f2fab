// The GST rows of a period over the fixture company: lines and their spreading, which
// vouchers are read, the registration dates, the place of supply and reverse charge.
#include "gst/gst_rows.h"
#include "tests/kit/gst_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

// "1100.00@18i 400.00@18l": each line's amount, rate and kind (item or ledger).
std::string lines_of(const GstRow& r)
{
    // The amount of a GstLine is printed as rupees with two decimals, while the row totals checked
    // below are whole paise, so 110000 paise shows as 1100.00. The %g drops trailing zeros from
    // the rate, giving 18 and not 18.000000.
    std::string s;
    for (const GstLine& l : r.lines) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f@%g%c", l.amount, l.rate, l.item ? 'i' : 'l');
        // The blank goes in before a line and not after it, so the text has none at the end and a
        // row without lines gives an empty string.
        if (!s.empty()) s += ' ';
        s += buf;
    }
    return s;
}

// One scenario: setup fills a fresh company, gst_rows runs with the given bases, period and
// registration type, and check looks at the result. The cases use designated initializers, which
// C++ accepts only in declaration order, so moving a field here means reordering the cases too.
// The defaults describe a Regular company's sales of April 2026.
struct Case {
    const char* id;
    std::function<void(kit::GstCompany&)> setup;
    std::vector<std::string> bases = {"Sales"};
    int32_t from = 20260401;
    int32_t to = 20260430;
    std::string reg_type = "Regular";
    // Gets the company as well as the rows and the ranges text, so a check can compare with what
    // the masters hold. It must return void, because the ASSERT macros inside it leave by a plain
    // return.
    std::function<void(kit::GstCompany&, const std::vector<GstRow>&, const std::string&)> check;
};

TEST(GstRows, OverTheFixture)
{
    // Amounts given to post are in paise. A voucher posted without a type is a Sales voucher, and
    // one without a date falls within April 2026.
    const std::vector<Case> cases = {
        {.id = "unrated freight follows the items",
         .setup = [](kit::GstCompany& g) {
             // The freight of 40000 is shared in proportion to the items, which stand 1 to 3:
             // 10000 goes to the first and 30000 to the second, giving 1100.00 and 3300.00.
             g.post({.party = g.jaipur, .items = {{g.fan, 100000}, {g.fan, 300000}}, .charges = {{g.freight, 40000}}});
         },
         .check = [](kit::GstCompany& g, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(lines_of(rows[0]), "1100.00@18i 3300.00@18i");
             EXPECT_EQ(rows[0].taxable, 440000);
             EXPECT_EQ(rows[0].cgst, 36000); // the books' own tax leaves an unrated charge out
             EXPECT_EQ(rows[0].sgst, 36000);
             // Taxable 440000 plus 36000 of each tax makes 512000. The taxes are 9% of the items'
             // 400000, so the value follows the posted entries and not 18% of the taxable amount.
             EXPECT_EQ(rows[0].value, 512000);
             EXPECT_EQ(rows[0].party, "Jaipur Stores");
             // The expected GSTIN is looked up in the ledger, so the test does not depend on the
             // number the fixture gives this party.
             EXPECT_EQ(rows[0].gstin, g.books().ledger_by_id(g.jaipur)->gstin);
             EXPECT_EQ(rows[0].reg_type, "Regular");
             EXPECT_FALSE(rows[0].inter_state);
             EXPECT_EQ(rows[0].pos, "Rajasthan");
             EXPECT_EQ(rows[0].vtype, "Sales");
         }},
        {.id = "rated freight is a line of its own",
         .setup = [](kit::GstCompany& g) {
             // The same charge as in the case before, but from a ledger that has a rate of its
             // own. That rate is what keeps the 40000 from being spread over the items.
             const int64_t rated = g.ledger("Freight 18", "Sales Accounts", true, 18);
             g.post({.party = g.jaipur, .items = {{g.fan, 100000}, {g.fan, 300000}}, .charges = {{rated, 40000}}});
         },
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 1u);
             // The items keep their own amounts and the charge follows them, marked l for ledger.
             // The taxable total is still 440000, since spreading moves money between lines
             // without changing the sum.
             EXPECT_EQ(lines_of(rows[0]), "1000.00@18i 3000.00@18i 400.00@18l");
             EXPECT_EQ(rows[0].taxable, 440000);
         }},
        {.id = "optional and cancelled skipped, post-dated kept",
         .setup = [](kit::GstCompany& g) {
             // The four vouchers differ in date and amount, so the check can tell from the rows
             // which ones were kept: 3000 is the post-dated one and 4000 the ordinary one.
             g.post({.date = 20260402, .party = g.jaipur, .items = {{g.rice, 1000}}, .optional = true});
             g.post({.date = 20260403, .party = g.jaipur, .items = {{g.rice, 2000}}, .cancelled = true});
             g.post({.date = 20260404, .party = g.jaipur, .items = {{g.rice, 3000}}, .postdated = true});
             g.post({.date = 20260405, .party = g.jaipur, .items = {{g.rice, 4000}}});
         },
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 2u);
             EXPECT_EQ(rows[0].date, 20260404);
             EXPECT_EQ(rows[0].taxable, 3000);
             EXPECT_EQ(rows[1].date, 20260405);
         }},
        {.id = "Regular to Composition on 15 May: the Regular dates",
         .setup = [](kit::GstCompany& g) {
             // Each entry of the history is a starting date and the type that holds from that day
             // on. The vouchers sit on both sides of the change, on the last Regular day and the
             // first Composition day, to catch a boundary that is off by one.
             g.set_reg_history("20260401|Regular;20260515|Composition");
             g.post({.date = 20260514, .party = g.jaipur, .items = {{g.rice, 1000}}});
             g.post({.date = 20260515, .party = g.jaipur, .items = {{g.rice, 2000}}});
         },
         .to = 20260630,
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string& ranges) {
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(rows[0].date, 20260514);
             // The range starts with the period and closes on the day before the next entry takes
             // over.
             EXPECT_EQ(ranges, "1-Apr-26 to 14-May-26");
         }},
        {.id = "Regular to Composition on 15 May: the Composition dates",
         .setup = [](kit::GstCompany& g) {
             // Same history and vouchers as the case before, read for the other type. Together the
             // two show that a voucher belongs to one side of the change and that the two ranges
             // meet without gap or overlap.
             g.set_reg_history("20260401|Regular;20260515|Composition");
             g.post({.date = 20260514, .party = g.jaipur, .items = {{g.rice, 1000}}});
             g.post({.date = 20260515, .party = g.jaipur, .items = {{g.rice, 2000}}});
         },
         .to = 20260630,
         .reg_type = "Composition",
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string& ranges) {
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(rows[0].date, 20260515);
             // The Composition entry has no successor, so its range is cut off at the end of the
             // period asked for.
             EXPECT_EQ(ranges, "15-May-26 to 30-Jun-26");
         }},
        {.id = "a period wholly Composition read as Regular",
         .setup = [](kit::GstCompany& g) {
             // The type is set on the company itself here, with no dated history, and it then
             // holds for the whole period.
             g.alter([](CompanyInfo& c) { c.gst_reg_type = "Composition"; });
             g.post({.party = g.jaipur, .items = {{g.rice, 1000}}});
         },
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string& ranges) {
             EXPECT_TRUE(rows.empty());
             // With no day of the wanted type the text stays empty, which tells this apart from a
             // Regular period that merely has no vouchers.
             EXPECT_EQ(ranges, "");
         }},
        {.id = "no bases: only the dates",
         .setup = [](kit::GstCompany& g) { g.post({.party = g.jaipur, .items = {{g.rice, 1000}}}); },
         .bases = {},
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string& ranges) {
             EXPECT_TRUE(rows.empty());
             EXPECT_EQ(ranges, "1-Apr-26 to 30-Apr-26");
         }},
        {.id = "reverse-charge purchase",
         .setup = [](kit::GstCompany& g) {
             // On reverse charge the tax of 18% on 1000000, which is 180000, is reported in the
             // rcm fields. The posted tax stays 0, and the value equals the taxable amount because
             // the supplier is not owed the tax.
             g.post({.type = "Purchase", .party = g.pune_supplier, .items = {{g.fan, 1000000}}, .rcm = true});
         },
         .bases = {"Purchase"},
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_TRUE(rows[0].reverse_charge);
             EXPECT_TRUE(rows[0].inter_state);
             EXPECT_EQ(rows[0].igst, 0); // nothing posted
             EXPECT_EQ(rows[0].rcm_igst, 180000);
             EXPECT_EQ(rows[0].rcm_cgst, 0);
             EXPECT_EQ(rows[0].taxable, 1000000);
             EXPECT_EQ(rows[0].value, 1000000);
         }},
        {.id = "dated item rate and the order of bases",
         .setup = [](kit::GstCompany& g) {
             // The item's rate depends on the voucher's date: 12% on both April vouchers and 18%
             // on the one of May. The sale is posted before the note, yet the rows put the note
             // first.
             g.post({.date = 20260420, .party = g.mumbai, .items = {{g.phone, 50000}}});
             g.post({.type = "Credit Note", .date = 20260410, .party = g.mumbai, .items = {{g.phone, 10000}}});
             g.post({.date = 20260505, .party = g.mumbai, .items = {{g.phone, 50000}}});
         },
         .bases = {"Credit Note", "Sales"},
         .to = 20260531,
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 3u);
             EXPECT_TRUE(rows[0].is_note);
             EXPECT_EQ(rows[0].vtype, "Credit Note");
             EXPECT_EQ(lines_of(rows[0]), "100.00@12i"); // a note's amounts are positive too
             // 12% of 10000 is 1200, and below, 18% of 50000 is 9000. The whole tax is IGST
             // because the party is in another State.
             EXPECT_EQ(rows[0].igst, 1200);
             EXPECT_FALSE(rows[1].is_note);
             EXPECT_EQ(lines_of(rows[1]), "500.00@12i");
             EXPECT_EQ(lines_of(rows[2]), "500.00@18i");
             EXPECT_EQ(rows[2].igst, 9000);
             EXPECT_TRUE(rows[2].inter_state);
             EXPECT_EQ(rows[2].pos, "Maharashtra");
         }},
        {.id = "a ship-to state never makes a voucher inter-state or moves the place of supply: the party's does",
         .setup = [](kit::GstCompany& g) {
             // The company is in Rajasthan. Were the ship-to state used, the first voucher would
             // become intra-State and the second inter-State, so each row would flip. The odd
             // blanks and the small letter make the first one match Rajasthan only after
             // normalising.
             g.post({.party = g.mumbai, .items = {{g.rice, 10000}}, .ship_state = "  rajasthan "});
             g.post({.party = g.jaipur, .items = {{g.rice, 10000}}, .ship_state = "Gujarat"});
         },
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 2u);
             EXPECT_TRUE(rows[0].inter_state);
             EXPECT_EQ(rows[0].pos, "Maharashtra");
             EXPECT_FALSE(rows[1].inter_state);
             EXPECT_EQ(rows[1].pos, "Rajasthan");
         }},
        {.id = "a trailing blank on the company's state changes nothing",
         .setup = [](kit::GstCompany& g) {
             // A plain string comparison would find "Rajasthan " different from the Jaipur party's
             // state and charge IGST. The 5% on 10000 must still split into 250 and 250 there, and
             // stay a single 500 of IGST for Mumbai.
             g.alter([](CompanyInfo& c) { c.state = "Rajasthan "; });
             g.post({.party = g.jaipur, .items = {{g.rice, 10000}}});
             g.post({.party = g.mumbai, .items = {{g.rice, 10000}}});
         },
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 2u);
             EXPECT_FALSE(rows[0].inter_state);
             EXPECT_EQ(rows[0].cgst, 250);
             EXPECT_EQ(rows[0].sgst, 250);
             EXPECT_TRUE(rows[1].inter_state);
             EXPECT_EQ(rows[1].igst, 500);
             EXPECT_EQ(rows[1].pos, "Maharashtra");
         }},
        {.id = "a party with a GSTIN but no State is placed by its GSTIN; with neither, within the company's State",
         .setup = [](kit::GstCompany& g) {
             // The first two digits of a GSTIN are the State code, and 27 is Maharashtra. With the
             // State left empty, this prefix is all that places the party.
             const int64_t coded = g.party("Coded Buyer", "", kit::make_gstin("27", "AAPFC1234K"), "Regular");
             const int64_t bare = g.party("Bare Buyer", "", "", "Unregistered");
             g.post({.party = coded, .items = {{g.rice, 10000}}});
             g.post({.party = bare, .items = {{g.rice, 10000}}});
         },
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 2u);
             EXPECT_TRUE(rows[0].inter_state);
             EXPECT_EQ(rows[0].pos, "Maharashtra");
             // A party that gives no clue to its State counts as local, so its supply is
             // intra-State and takes the company's State.
             EXPECT_FALSE(rows[1].inter_state);
             EXPECT_EQ(rows[1].pos, "Rajasthan");
         }},
        {.id = "no party ledger",
         .setup = [](kit::GstCompany& g) {
             const int64_t id = g.post({.party = g.walkin, .items = {{g.rice, 10000}}});
             // The voucher is posted with a party first and the link is then cleared in the
             // database, which leaves a voucher whose party id is 0 and names no ledger.
             g.exec("UPDATE vouchers SET party=0 WHERE id=" + std::to_string(id));
         },
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(rows[0].party, "");
             EXPECT_EQ(rows[0].gstin, "");
             EXPECT_EQ(rows[0].reg_type, "");
             // The value is 0 although the item is 10000, so code that uses these rows cannot
             // assume that the value covers at least the taxable amount. The row itself is still
             // returned, placed in the company's State.
             EXPECT_EQ(rows[0].value, 0);
             EXPECT_EQ(rows[0].pos, "Rajasthan");
             EXPECT_FALSE(rows[0].inter_state);
         }},
        {.id = "a sale without items at 0% is one ledger line",
         .setup = [](kit::GstCompany& g) {
             // The ledger gets no rate. An unrated charge is spread only when there are items to
             // carry it; here there are none, so the amount stays as a ledger line at 0%.
             const int64_t exempt = g.ledger("Exempt Sales", "Sales Accounts");
             g.post({.party = g.jaipur, .charges = {{exempt, 25000}}});
         },
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 1u);
             EXPECT_EQ(lines_of(rows[0]), "250.00@0l");
             EXPECT_EQ(rows[0].taxable, 25000);
         }},
        {.id = "the party's registration on the voucher's date",
         .setup = [](kit::GstCompany& g) {
             // The party's registration changes between these two days. The row takes what held on
             // the voucher's date, so the April row has no GSTIN even though the ledger holds one.
             g.post({.date = 20260430, .party = g.kota_converted, .items = {{g.rice, 1000}}});
             g.post({.date = 20260501, .party = g.kota_converted, .items = {{g.rice, 1000}}});
         },
         .to = 20260531,
         .check = [](kit::GstCompany& g, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 2u);
             EXPECT_EQ(rows[0].reg_type, "Unregistered");
             EXPECT_EQ(rows[0].gstin, "");
             EXPECT_EQ(rows[1].reg_type, "Regular");
             EXPECT_EQ(rows[1].gstin, g.books().ledger_by_id(g.kota_converted)->gstin);
         }},
        {.id = "e-commerce operator: the voucher's, else a ledger's",
         .setup = [](kit::GstCompany& g) {
             g.post({.party = g.jaipur, .items = {{g.rice, 1000}}, .eco = " 08ECOMM0000E1Z1 "});
             // This changes a copy of the ledger, so nothing takes effect until save_ledger. The
             // rows are read after both posts, so the first voucher meets the changed ledger too,
             // and its own operator still wins.
             Ledger l = *g.books().ledger_by_id(g.sales);
             l.eco_gstin = "08LEDGER000E1Z2";
             g.books().save_ledger(l);
             g.post({.party = g.jaipur, .items = {{g.rice, 1000}}});
         },
         .check = [](kit::GstCompany&, const std::vector<GstRow>& rows, const std::string&) {
             ASSERT_EQ(rows.size(), 2u);
             // The blanks around the voucher's operator number are trimmed.
             EXPECT_EQ(rows[0].etin, "08ECOMM0000E1Z1");
             EXPECT_EQ(rows[1].etin, "08LEDGER000E1Z2");
         }},
    };
    for (const Case& c : cases) {
        // Adds the case's id to a failure message, since the checks share this one loop. A failed
        // ASSERT leaves only the check function, and the remaining cases still run.
        SCOPED_TRACE(c.id);
        // A new company for each case, so vouchers, ledgers and registration changes do not carry
        // over to the next.
        kit::GstCompany g;
        c.setup(g);
        // Must start empty for each case, because gst_rows adds to the text it is given.
        std::string ranges;
        const auto rows = gst_rows(g.books(), c.from, c.to, c.bases, c.reg_type, &ranges);
        c.check(g, rows, ranges);
    }
}

TEST(GstRows, RangesTextIsAppended)
{
    kit::GstCompany g;
    // Composition in May splits the Regular time into two ranges, April and June.
    g.set_reg_history("20260401|Regular;20260501|Composition;20260601|Regular");
    std::string ranges = "earlier";
    // With no bases the returned rows are of no interest; the call is made for the text. What was
    // there before is kept, and a comma and a blank join each new range to it.
    gst_rows(g.books(), 20260401, 20260630, {}, "Regular", &ranges);
    EXPECT_EQ(ranges, "earlier, 1-Apr-26 to 30-Apr-26, 1-Jun-26 to 30-Jun-26");
}

TEST(GstRows, OneReadServesEveryBase)
{
    kit::GstCompany g;
    g.post({.party = g.jaipur, .items = {{g.rice, 1000}}});
    g.post({.type = "Purchase", .party = g.supplier, .items = {{g.rice, 2000}}});
    // Loads the vouchers of the period once, without naming a base. The gst_rows overload that
    // takes this result can then pick any bases from it without going back to the books.
    const GstVouchers read = load_gst_vouchers(g.books(), 20260401, 20260430);
    // Read afterwards, nothing new appears: the rows come from the one read.
    g.post({.party = g.jaipur, .items = {{g.rice, 3000}}});
    // Still 2, one sale and one purchase, as the sale of 3000 came after the read. The overload
    // below reads the books afresh and finds 3.
    EXPECT_EQ(gst_rows(g.books(), read, 20260401, 20260430, {"Sales", "Purchase"}, "Regular").size(), 2u);
    EXPECT_EQ(gst_rows(g.books(), 20260401, 20260430, {"Sales", "Purchase"}, "Regular").size(), 3u);
}

TEST(SumGstRows, ReverseChargeNeverAddsCess)
{
    GstRow plain{.taxable = 1000, .igst = 10, .cgst = 20, .sgst = 30, .cess = 40};
    // The ordinary tax fields hold small numbers that differ from the rcm ones, so a sum taking
    // the wrong set would show at once.
    GstRow rcm{.taxable = 5000, .igst = 1, .cgst = 2, .sgst = 3, .cess = 4, .reverse_charge = true,
               .rcm_igst = 100, .rcm_cgst = 200, .rcm_sgst = 300};
    const std::vector<GstRow> rows = {plain, rcm, plain};

    // Starts with a cess that is not zero, to show whether the sum adds to the totals or
    // overwrites them.
    GstTotals t{.cess = 7};
    // The last argument picks the rows: true takes the reverse-charge rows and their rcm amounts,
    // false the others and their ordinary tax. The second argument is the sign with which they are
    // added.
    sum_gst_rows(rows, 1, t, true);
    EXPECT_EQ(t.taxable, 5000);
    EXPECT_EQ(t.igst, 100);
    EXPECT_EQ(t.cgst, 200);
    EXPECT_EQ(t.sgst, 300);
    EXPECT_EQ(t.cess, 7); // left alone, not cleared
    // Takes the two plain rows off the same totals: taxable 5000 - 2 x 1000 = 3000, IGST 100 - 2 x
    // 10 = 80, and cess 7 - 2 x 40 = -73. Cess does count for rows without reverse charge.
    sum_gst_rows(rows, -1, t, false);
    EXPECT_EQ(t.taxable, 3000);
    EXPECT_EQ(t.igst, 80);
    EXPECT_EQ(t.cgst, 160);
    EXPECT_EQ(t.sgst, 240);
    EXPECT_EQ(t.cess, -73);
}

}
