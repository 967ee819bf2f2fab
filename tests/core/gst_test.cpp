// GST by date and the tax split of a voucher, against a real company: history texts,
// the inter-state test, the automatic amount of each duty ledger on one table of
// vouchers, registration stretches and the UQC list.
#include "core/gst.h"

#include "core/books.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

// Checks how rates, registration and place of supply lead to the tax amounts of a voucher. A
// history text holds entries parted by semicolons, each a date and fields parted by bars; the
// GstHist tests cover reading, writing and picking a field by date. GstCompany saves parties,
// items and duty ledgers, builds vouchers in memory with sale and charge, and asks tax_on_voucher
// about one duty ledger at a time. Money is in whole paise, so 100000 is 1000.00. The largest test
// compares the results with exact decimals from a Python script.
TEST(GstHist, ParsesEntriesInDateOrderAndSkipsEmptyOnes)
{
    // The leading, doubled and trailing semicolons give no entries, while the bar at the end of
    // the 20250401 entry does give a last, empty field.
    const auto e = parse_gst_hist(";20251001|5|8471;;20250401|18|8471|;");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].date, 20250401);
    EXPECT_EQ(e[0].fields, (std::vector<std::string>{"18", "8471", ""}));
    EXPECT_EQ(e[1].date, 20251001);
    EXPECT_EQ(e[1].fields, (std::vector<std::string>{"5", "8471"}));
    EXPECT_TRUE(parse_gst_hist("").empty());
    EXPECT_EQ(parse_gst_hist(" 2025x|1")[0].date, 2025); // read as atoi reads it
    EXPECT_EQ(parse_gst_hist("|7")[0].date, 0);
}

// A text with n bars gives n + 1 fields, so even an empty text gives one empty field. join_hist
// keeps that number: an entry without fields is written as its bare date, and one whose last field
// is empty ends in a bar.
TEST(GstHist, SplitAndJoin)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(split_bar("a||b"), (V{"a", "", "b"}));
    EXPECT_EQ(split_bar("a|"), (V{"a", ""}));
    EXPECT_EQ(split_bar(""), (V{""}));
    EXPECT_EQ(split_bar("|"), (V{"", ""}));

    // Two ledger entries, the first with an empty GSTIN last, the second with
    // only its rate: written with no blanks, empty fields kept.
    const std::vector<HistEntry> ledger = {{20260401, {"18", "9983", "Regular", ""}}, {20261001, {"12", "", "", ""}}};
    EXPECT_EQ(join_hist(ledger), "20260401|18|9983|Regular|;20261001|12|||");
    EXPECT_EQ(join_hist({}), "");
    EXPECT_EQ(join_hist({{0, {}}}), "0");
    // Entries are written in the order given; reading sorts them, equal dates keeping their order.
    const std::vector<HistEntry> unsorted = {{20261001, {"5"}}, {0, {"12"}}, {20261001, {"18"}}};
    const std::string text = join_hist(unsorted);
    EXPECT_EQ(text, "20261001|5;0|12;20261001|18");
    // Both entries of 20261001 stay, with 5 still before 18: a repeated date is neither merged nor
    // dropped.
    const auto back = parse_gst_hist(text);
    EXPECT_EQ(join_hist(back), "0|12;20261001|5;20261001|18");
    // A text read and written again is the same text.
    for (const char* t : {"0|12|9983;20260401|18|9983", "20260401|18|9983|Regular|;20261001|12|||", "20250401|"})
        EXPECT_EQ(join_hist(parse_gst_hist(t)), t);
}

// The entry in force is the last one dated on or before the day: on 20250915 that is the entry of
// 20250401, on 20251001 already the new one. A day before the first entry takes the earliest. The
// default is for a missing field or a history without entries; a field that is present but empty
// is returned as empty.
TEST(GstHist, FieldOnADate)
{
    const std::string two = "20250401|18|8471;20251001|5|8471";
    struct Case {
        const char* id;
        std::string hist;
        int date;
        int field;
        std::string expect;
    } cases[] = {
        {"before the change", two, 20250915, 0, "18"},
        {"on the change", two, 20251001, 0, "5"},
        {"before every entry: the earliest", two, 20240101, 0, "18"},
        {"other field", two, 20260101, 1, "8471"},
        {"missing field: default", two, 20260101, 2, "dflt"},
        {"empty field counts", "20250401||8471", 20260101, 0, ""},
        {"empty history: default", "", 20260101, 0, "dflt"},
        {"only separators: default", ";;", 20260101, 0, "dflt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(gst_hist_field(c.hist, c.date, c.field, "dflt"), c.expect);
    }
}

// The values on the master count until there is a history, which then takes over: 12 becomes 18 or
// 5 according to the date.
TEST(GstHist, ItemAndLedgerValues)
{
    Item item;
    item.gst_rate = 12;
    item.hsn = "1001";
    EXPECT_EQ(item_gst_rate(item, 20260101), 12);
    item.gst_hist = "20250401|18|8471;20251001|5|8471";
    EXPECT_EQ(item_gst_rate(item, 20250915), 18);
    EXPECT_EQ(item_gst_rate(item, 20251001), 5);
    EXPECT_EQ(item_hsn(item, 20251001), "8471");
    item.gst_app = false;
    EXPECT_EQ(item_gst_rate(item, 20251001), 0);

    Item blank_rate;
    blank_rate.gst_rate = 18;
    blank_rate.gst_hist = "20250401||8471";
    EXPECT_EQ(item_gst_rate(blank_rate, 20260101), 0); // an empty rate field is 0, not the master's

    Ledger party;
    party.reg_type = "Regular";
    party.gstin = "27AAACB2230M1ZT";
    party.gst_rate = 2.5;
    // This entry has a rate and no further fields, so the registration type and GSTIN fall back to
    // the ledger's own. A missing field falls back, while the empty rate field of the item above
    // gave 0.
    party.gst_hist = "20250401|12";
    EXPECT_EQ(ledger_gst_rate(party, 20260101), 12);
    EXPECT_EQ(ledger_reg_type(party, 20260101), "Regular");
    EXPECT_EQ(ledger_gstin(party, 20260101), "27AAACB2230M1ZT");
    party.gst_hist.clear();
    EXPECT_EQ(ledger_gst_rate(party, 20260101), 2.5);
}

struct GstCompany : ::testing::Test {
    kit::Company co;
    Books& b = co.books();
    int64_t sales_type = 0, credit_note_type = 0, purchase_type = 0;
    int64_t sales = 0, home = 0, away = 0, by_gstin_home = 0, by_gstin_away = 0, no_place = 0;
    int64_t freight = 0, packing = 0, round_off = 0;
    int64_t widget = 0, cess_item = 0, hist_item = 0, no_rate_item = 0, five = 0;
    int64_t cgst = 0, sgst = 0, igst = 0, cess = 0, cess_one = 0, cess_qty_only = 0;

    // Takes a copy, so whatever save_ledger changes in its argument does not reach the caller.
    // SetUp relies on this when it saves Packing from the struct already used for Freight Out.
    int64_t save(Ledger l)
    {
        return b.save_ledger(l);
    }
    int64_t party(const char* name, const char* state, const char* gstin = "")
    {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name("Sundry Debtors")->id;
        l.state = state;
        l.gstin = gstin;
        l.reg_type = *gstin ? "Regular" : "";
        return save(l);
    }
    int64_t duty(const char* name, const char* head, double rate = 0, const char* cess_type = "", double unit = 0)
    {
        Ledger l;
        l.name = name;
        l.grp = b.group_by_name("Duties & Taxes")->id;
        l.tax_type = "GST";
        l.duty_head = head;
        l.duty_rate = rate;
        l.cess_type = cess_type;
        l.cess_unit = unit;
        return save(l);
    }
    // co.item makes the row and the tax columns are then set by SQL. hist goes between quotes as
    // it is, so it must not contain a quote itself.
    int64_t item(const char* name, double rate, double cess_rate = 0, double cess_qty = 0, const char* hist = "")
    {
        const int64_t id = co.item(name);
        co.exec("UPDATE items SET gst_rate=" + std::to_string(rate) + ", cess_rate=" + std::to_string(cess_rate) +
                ", cess_qty=" + std::to_string(cess_qty) + ", gst_hist='" + hist + "' WHERE id=" + std::to_string(id));
        return id;
    }

    void SetUp() override
    {
        CompanyInfo info = b.info;
        // The first two digits of a GSTIN are the state code: 08 here and in Gstin Home, 27 in
        // Gstin Away.
        info.gstin = "08AAACB2230M1ZW";
        b.alter_company(info);
        sales_type = b.vtype_by_name("Sales")->id;
        credit_note_type = b.vtype_by_name("Credit Note")->id;
        purchase_type = b.vtype_by_name("Purchase")->id;
        sales = b.ledger_by_name("Sales")->id;
        cgst = b.ledger_by_name("CGST")->id;
        sgst = b.ledger_by_name("SGST")->id;
        igst = b.ledger_by_name("IGST")->id;
        // Three cess ledgers for three ways of charging: Cess has no rate and depends on the item,
        // Cess One brings 1% of value, and Cess per unit brings 3.00 a unit.
        cess = duty("Cess", "Cess", 0, "On Value");
        cess_one = duty("Cess One", "Cess", 1, "On Value");
        cess_qty_only = duty("Cess per unit", "Cess", 0, "On Quantity", 3);
        home = party("Home Party", "rajasthan");
        away = party("Away Party", "Maharashtra");
        by_gstin_home = party("Gstin Home", "", "08AAACH7409R1Z1");
        by_gstin_away = party("Gstin Away", "", "27AAACH7409R1Z1");
        no_place = party("Nowhere", "");
        Ledger f;
        f.name = "Freight Out";
        f.grp = b.group_by_name("Indirect Expenses")->id;
        f.gst_applicable = true;
        freight = save(f);
        // Freight Out was saved without a rate and so follows the goods, while Packing brings 12%
        // of its own.
        f.name = "Packing";
        f.gst_rate = 12;
        packing = save(f);
        round_off = b.ledger_by_name("Round Off") ? b.ledger_by_name("Round Off")->id : 0;
        widget = item("Widget", 18);
        cess_item = item("Aerated Drink", 28, 12, 2);
        hist_item = item("Laptop", 18, 0, 0, "20260401|18|8471;20261001|5|8471");
        no_rate_item = item("Service Kit", 0);
        five = item("Five Per Cent", 5);
    }

    // A sale of one line (rupees) under the Sales ledger, with optional charge lines.
    Voucher sale(int64_t party_id, int64_t item_id, int64_t paise, double qty = 10, int date = 20260601)
    {
        Voucher v;
        v.vtype = sales_type;
        v.date = date;
        v.party = party_id;
        Entry p;
        p.ledger = party_id;
        p.amount = paise;
        Entry s;
        s.ledger = sales;
        s.amount = -paise;
        InvLine line;
        line.item = item_id;
        line.qty = qty;
        line.amount = paise;
        s.inv.push_back(line);
        v.entries = {p, s};
        return v;
    }
    // A negative amount is on the same side as the goods and adds to the invoice; a positive one
    // lowers it. The party's entry takes the difference to keep the sum at zero: a charge of
    // -10000 on a sale of 100000 makes it 110000.
    static void charge(Voucher& v, int64_t ledger, int64_t paise)
    {
        v.entries.push_back({.ledger = ledger, .amount = paise});
        v.entries[0].amount -= paise;
    }
};

// The state name decides when the party has one, and the GSTIN codes decide when it does not. With
// neither, or with an id that no ledger has, the supply counts as within the state.
TEST_F(GstCompany, InterStateByStateThenByGstinCodes)
{
    EXPECT_FALSE(is_interstate(b, home, 20260410)); // state names compared without case
    EXPECT_TRUE(is_interstate(b, away, 20260410));
    EXPECT_FALSE(is_interstate(b, by_gstin_home, 20260410));
    EXPECT_TRUE(is_interstate(b, by_gstin_away, 20260410));
    EXPECT_FALSE(is_interstate(b, no_place, 20260410));
    EXPECT_FALSE(is_interstate(b, 999999, 20260410));
}

TEST_F(GstCompany, StatesComparedTrimmed)
{
    // A blank left after the company's state or a party's made everything inter-state.
    CompanyInfo info = b.info;
    info.state = "Rajasthan ";
    b.alter_company(info);
    const int64_t padded = party("Padded Party", "Rajasthan");
    co.exec("UPDATE ledgers SET state='  RAJASTHAN ' WHERE id=" + std::to_string(padded));
    EXPECT_FALSE(is_interstate(b, home, 20260410));
    EXPECT_FALSE(is_interstate(b, padded, 20260410));
    EXPECT_TRUE(is_interstate(b, away, 20260410));
    const int64_t blank_state = party("Blank State", "", "27AAACH7409R1Z1");
    co.exec("UPDATE ledgers SET state='   ' WHERE id=" + std::to_string(blank_state));
    EXPECT_TRUE(is_interstate(b, blank_state, 20260410)); // no state: the GSTIN codes decide
    Voucher v = sale(padded, widget, 100000);
    v.ship_state = "Maharashtra"; // the consignee's address, not the place of supply
    EXPECT_EQ(tax_on_voucher(b, v, cgst), 9000);
    EXPECT_EQ(tax_on_voucher(b, v, igst), 0);
    EXPECT_TRUE(same_state(" Delhi", "DELHI\n"));
    EXPECT_FALSE(same_state("Delhi", "New Delhi"));
}

TEST_F(GstCompany, TaxSplitTable)
{
    struct Case {
        const char* id;
        std::function<Voucher()> make;
        int64_t igst, cgst, sgst, cess;
    };
    // In case 10 the cess is 12% of 1000.00 plus 2.00 on each of 10 units: 120.00 + 20.00 =
    // 140.00.
    const Case cases[] = {
        {"1 within the state 1000.00 at 18%", [&] { return sale(home, widget, 100000); }, 0, 9000, 9000, 0},
        {"2 to another state", [&] { return sale(away, widget, 100000); }, 18000, 0, 0, 0},
        {"3 by GSTIN state code", [&] { return sale(by_gstin_away, widget, 100000); }, 18000, 0, 0, 0},
        {"4 freight without a rate takes the item rate",
         [&] {
             // The freight joins the goods at 18%: 9% of 1100.00 is 99.00 for each half.
             Voucher v = sale(home, widget, 100000);
             charge(v, freight, -10000);
             return v;
         },
         0, 9900, 9900, 0},
        {"5 packing at its own 12%",
         [&] {
             Voucher v = sale(home, widget, 100000);
             charge(v, packing, -10000);
             return v;
         },
         0, 9600, 9600, 0},
        {"6 a discount on the other side lowers the base",
         [&] {
             Voucher v = sale(home, widget, 100000);
             charge(v, freight, 10000);
             return v;
         },
         0, 8100, 8100, 0},
        {"7 reverse charge",
         [&] {
             Voucher v = sale(away, widget, 100000);
             v.rcm = true;
             return v;
         },
         0, 0, 0, 0},
        {"8 a ship-to in another state leaves the supply within the party's state",
         [&] {
             Voucher v = sale(home, widget, 100000);
             v.ship_state = "Maharashtra";
             return v;
         },
         0, 9000, 9000, 0},
        {"9 a ship-to within the state leaves a party elsewhere inter-state",
         [&] {
             Voucher v = sale(away, widget, 100000);
             v.ship_state = "  RAJASTHAN ";
             return v;
         },
         18000, 0, 0, 0},
        {"10 cess on value and per unit (10 units, 12% and 2.00 a unit)",
         [&] { return sale(away, cess_item, 100000, 10); }, 28000, 0, 0, 14000},
        {"11 item without a rate takes the ledger's rate",
         [&] {
             Voucher v = sale(home, no_rate_item, 100000);
             // The goods are booked under Packing, whose 12% stands in for the item's missing
             // rate: 6% of 1000.00 is 60.00.
             v.entries[1].ledger = packing;
             return v;
         },
         0, 6000, 6000, 0},
        {"12 rate history: 18% before October",
         [&] { return sale(home, hist_item, 100000, 1, 20260930); }, 0, 9000, 9000, 0},
        {"13 rate history: 5% from October",
         [&] { return sale(home, hist_item, 100000, 1, 20261001); }, 0, 2500, 2500, 0},
        {"14 other side outweighs: never negative",
         [&] {
             Voucher v = sale(home, widget, 10000);
             // The base would be 100.00 - 500.00, and a negative base gives no tax rather than a
             // negative one.
             charge(v, freight, 50000);
             return v;
         },
         0, 0, 0, 0},
        {"15 credit note: goods come back on the debit side",
         [&] {
             Voucher v = sale(home, widget, 100000);
             v.vtype = credit_note_type;
             // Both entries change sides with the type while the item line keeps its positive
             // amount, and the tax comes out positive as on the sale.
             v.entries[0].amount = -v.entries[0].amount;
             v.entries[1].amount = -v.entries[1].amount;
             return v;
         },
         0, 9000, 9000, 0},
        {"16 half paise round once per head", [&] { return sale(home, widget, 99999); }, 0, 9000, 9000, 0},
        // Exact half-paisa ties round away from zero (binary fractions once rounded them down).
        {"17 IGST 18% on 5.75 is 1.035", [&] { return sale(away, widget, 575); }, 104, 0, 0, 0},
        {"18 CGST 9% on 11.50 is 1.035", [&] { return sale(home, widget, 1150); }, 0, 104, 104, 0},
        {"19 CGST on 56,934.50 is 5,124.105", [&] { return sale(home, widget, 5693450); }, 0, 512411, 512411, 0},
        {"20 IGST 5% on 2.90 is 0.145", [&] { return sale(away, five, 290); }, 15, 0, 0, 0},
        {"21 freight spread at the item rate: 18% of 0.50 + 0.25 halved is 0.0675",
         [&] {
             Voucher v = sale(home, widget, 50);
             charge(v, freight, -25);
             return v;
         },
         0, 7, 7, 0},
        {"22 a tie through freight: 18% of 10.00 + 1.50, halved, is 1.035",
         [&] {
             Voucher v = sale(home, widget, 1000);
             charge(v, freight, -150);
             return v;
         },
         0, 104, 104, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const Voucher v = c.make();
        EXPECT_EQ(tax_on_voucher(b, v, igst), c.igst);
        EXPECT_EQ(tax_on_voucher(b, v, cgst), c.cgst);
        EXPECT_EQ(tax_on_voucher(b, v, sgst), c.sgst);
        EXPECT_EQ(tax_on_voucher(b, v, cess), c.cess);
        // The vouchers carry no duty entries, so voucher_gst has to work the split out of the
        // goods and charges and agree with the three duty ledgers.
        const VoucherGst g = voucher_gst(b, v);
        EXPECT_EQ(g.igst, c.igst);
        EXPECT_EQ(g.cgst, c.cgst);
        EXPECT_EQ(g.sgst, c.sgst);
    }
}

// A cess rate on the item comes before the ledger's own. A per-unit cess of 3.00 on 10 units is
// 30.00, and 1% of 1000.00 is 10.00. For the item with its own cess, 12% and 2.00 a unit replace
// the ledger's 1%, giving 140.00.
TEST_F(GstCompany, CessLedgerRatesWhenTheItemHasNone)
{
    // The per-unit cess ledger charges 3.00 a unit when the item names no cess of its own;
    // a ledger "On Quantity" takes no value rate.
    EXPECT_EQ(tax_on_voucher(b, sale(home, widget, 100000, 10), cess_qty_only), 3000);
    // The value cess ledger's own 1% applies to an item without a cess rate.
    EXPECT_EQ(tax_on_voucher(b, sale(home, widget, 100000, 10), cess_one), 1000);
    // ...and to a charge with a rate of its own; an item's own cess rate wins.
    Voucher v = sale(home, widget, 100000, 10);
    charge(v, packing, -10000);
    EXPECT_EQ(tax_on_voucher(b, v, cess_one), 1100);
    EXPECT_EQ(tax_on_voucher(b, sale(home, cess_item, 100000, 10), cess_one), 14000);
}

TEST_F(GstCompany, NoTaxForMissingOrNonDutyLedgers)
{
    const Voucher v = sale(home, widget, 100000);
    EXPECT_EQ(tax_on_voucher(b, v, 987654), 0);
    EXPECT_EQ(tax_on_voucher(b, v, freight), 0);
}

// The voucher's date picks the registration, so a sale on the last day of September is taxed and
// one on the first of October is not.
TEST_F(GstCompany, CompositionCompanyChargesNoTaxOnSales)
{
    CompanyInfo info = b.info;
    info.gst_reg_hist = "20260401|Regular;20261001|Composition";
    b.alter_company(info);
    EXPECT_EQ(company_reg_type(b, 20260930), "Regular");
    EXPECT_EQ(company_reg_type(b, 20261001), "Composition");
    EXPECT_EQ(tax_on_voucher(b, sale(home, widget, 100000, 10, 20260930), cgst), 9000);
    EXPECT_EQ(tax_on_voucher(b, sale(home, widget, 100000, 10, 20261001), cgst), 0);
    EXPECT_EQ(tax_on_voucher(b, sale(away, widget, 100000, 10, 20261001), igst), 0);
    Voucher purchase = sale(home, widget, 100000, 10, 20261001);
    purchase.vtype = purchase_type;
    EXPECT_EQ(tax_on_voucher(b, purchase, cgst), 9000); // purchases keep their tax
}

// Stretches include both end days, and one ends on the day before the next entry: the change on
// 20251001 closes Regular on 20250930. A type the history does not name and a range that runs
// backwards both give no stretch.
TEST_F(GstCompany, RegistrationStretches)
{
    CompanyInfo info = b.info;
    info.gst_reg_type = "";
    info.gst_reg_hist = "20250401|Regular;20251001|Composition";
    b.alter_company(info);
    using Stretches = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(reg_type_months(b, 20250401, 20260331, "Regular"), (Stretches{{20250401, 20250930}}));
    EXPECT_EQ(reg_type_months(b, 20250401, 20260331, "Composition"), (Stretches{{20251001, 20260331}}));
    EXPECT_EQ(reg_type_months(b, 20250401, 20260331, "Casual"), Stretches{});
    EXPECT_EQ(reg_type_months(b, 20260331, 20250401, "Regular"), Stretches{});

    // The entry of 20250701 repeats Regular and must not split the stretch, while Composition in
    // between keeps the last Regular stretch apart.
    info.gst_reg_hist = "20250401|Regular;20250701|Regular;20251001|Composition;20260101|Regular";
    b.alter_company(info);
    EXPECT_EQ(reg_type_months(b, 20250401, 20260331, "Regular"),
              (Stretches{{20250401, 20250930}, {20260101, 20260331}}));

    info.gst_reg_hist = "";
    b.alter_company(info);
    EXPECT_EQ(company_reg_type(b, 20260101), "Regular"); // empty type counts as Regular
    EXPECT_EQ(reg_type_months(b, 20250401, 20260331, "Regular"), (Stretches{{20250401, 20260331}}));
}

// Every amount from 0.01 to 2,000.00 at each rate, IGST between states and CGST and SGST
// within, against Python's exact decimal arithmetic rounding halves away from zero.
TEST_F(GstCompany, EveryAmountAgreesWithExactDecimals)
{
    // Kept as text so that the script reads the same decimals exactly; the item gets its number
    // from atof.
    const char* const rates[] = {"0.25", "3", "5", "12", "18", "28"};
    kit::TempDir dir;
    const std::string figures = dir.file("tax.txt");
    const std::string check = dir.file("check.py");
    // CGST and SGST are each rounded from half the rate and not split from the rounded IGST: on
    // 0.50 at 18% the IGST is 0.09, while the halves are 0.045 and round to 0.05 each. Up to five
    // mismatches are printed after the count, and any of them spoils the expected answer.
    ASSERT_TRUE(kit::write_file(check, R"(import sys
from decimal import Decimal, ROUND_HALF_UP
bad = []
count = 0
for line in open(sys.argv[1]):
    rate, paise, igst, cgst, sgst = line.split()
    count += 1
    amount = Decimal(paise) / 100
    full = (amount * Decimal(rate) / 100).quantize(Decimal('0.01'), ROUND_HALF_UP)
    half = (amount * Decimal(rate) / 200).quantize(Decimal('0.01'), ROUND_HALF_UP)
    want = (int(full * 100), int(half * 100), int(half * 100))
    got = (int(igst), int(cgst), int(sgst))
    if got != want and len(bad) < 5:
        bad.append(f'{rate}% of {amount}: {got} instead of {want}')
print(f'{count} figures;', *bad, sep='\n')
)"));
    {
        std::string out;
        out.reserve(32 << 20);
        char line[96];
        for (const char* rate : rates) {
            const int64_t id = item((std::string("Rate ") + rate).c_str(), std::atof(rate));
            Voucher away_sale = sale(away, id, 1);
            Voucher home_sale = sale(home, id, 1);
            for (int64_t paise = 1; paise <= 200000; ++paise) {
                for (Voucher* v : {&away_sale, &home_sale}) {
                    // The two vouchers are built once per rate and changed in place. The party
                    // entry, the goods entry and the item line must move together, or the entries
                    // would disagree with the goods.
                    v->entries[0].amount = paise;
                    v->entries[1].amount = -paise;
                    v->entries[1].inv[0].amount = paise;
                }
                std::snprintf(line, sizeof line, "%s %lld %lld %lld %lld\n", rate, static_cast<long long>(paise),
                              static_cast<long long>(tax_on_voucher(b, away_sale, igst)),
                              static_cast<long long>(tax_on_voucher(b, home_sale, cgst)),
                              static_cast<long long>(tax_on_voucher(b, home_sale, sgst)));
                out += line;
            }
        }
        ASSERT_TRUE(kit::write_file(figures, out));
    }
    FILE* p = popen(("python3 '" + check + "' '" + figures + "' 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string answer;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) answer += buf;
    const int status = pclose(p);
    // A non-zero exit without a traceback is taken as Python not being there and skips the test; a
    // script that crashed goes on and fails on the comparison.
    if (status != 0 && answer.find("Traceback") == std::string::npos) GTEST_SKIP() << "python3 is not available";
    // 6 rates times 200000 amounts make 1200000 lines. The count is part of the answer, so missing
    // lines fail the test as well as wrong figures.
    EXPECT_EQ(answer, "1200000 figures;\n");
}

// Not Applicable leads the 45 codes with an empty second part, outside the alphabetical order. The
// address check shows that a second call gives back the same list and not a new copy.
TEST(Uqc, ChoicesBeginWithNotApplicableThenSortedCodes)
{
    const auto& c = uqc_choices();
    ASSERT_EQ(c.size(), 46u);
    EXPECT_EQ(c[0], std::make_pair(std::string("Not Applicable"), std::string()));
    EXPECT_EQ(c[1], std::make_pair(std::string("BAG"), std::string("Bags")));
    EXPECT_EQ(c[2], std::make_pair(std::string("BAL"), std::string("Bale")));
    EXPECT_EQ(c[3], std::make_pair(std::string("BDL"), std::string("Bundles")));
    EXPECT_EQ(c.back().first, "YDS");
    EXPECT_EQ(&c, &uqc_choices()); // built once
}

}
