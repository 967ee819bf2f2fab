// GSTR-1 by table over the GST fixture company: which table each invoice and note lands
// in, the taxes posted shared by rate, the cess on its own lines, the sums of B2C (others), the
// HSN summaries, the documents issued and the e-commerce operators.
#include "gst/gstr1.h"
#include "tests/kit/gst_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each case posts vouchers into a company, computes the April 2026 return from its books and
// compares the tables with literal figures. Amounts are posted in paise and returned in rupees, so
// a line of 100000 is expected as 1000.00. The text helpers flatten rows into one string, so a
// single comparison covers their order, rate and taxes. Further tests cover the return period
// around a day, the document counts, and the path where vouchers are loaded first and computed
// afterwards.
struct Case {
    const char* id;
    std::function<void(kit::GstCompany&)> setup;
    // Returns void because gtest's ASSERT macros leave the function they stand in with a plain
    // return. A failed ASSERT therefore ends this case's check only, and the loop goes on to the
    // next case.
    std::function<void(const Gstr1Data&)> check;
};

// Gives rate%:taxable/igst/cgst/sgst/cess per item in stored order, joined by spaces, so a change
// in the sequence of rates fails a test as well. An invoice without items gives an empty string.
std::string items_of(const Gstr1Invoice& inv)
{
    std::string s;
    char buf[160];
    for (const Gstr1Item& it : inv.items) {
        // %g prints the rate without trailing zeros, 18 and not 18.000000, while amounts are
        // rounded to two decimals, so a difference far below a paisa does not show. snprintf cuts
        // a text that is too long instead of writing past the buffer.
        std::snprintf(buf, sizeof buf, "%s%g%%:%.2f/%.2f/%.2f/%.2f/%.2f", s.empty() ? "" : " ", it.rate, it.taxable,
                      it.igst, it.cgst, it.sgst, it.cess);
        s += buf;
    }
    return s;
}

// A row without an operator has an empty etin, which is why the expected texts hold a space before
// the colon, as in "18% :500000.00".
std::string b2cs_of(const Gstr1Data& d)
{
    std::string s;
    char buf[200];
    for (const Gstr1B2csRow& r : d.b2cs) {
        std::snprintf(buf, sizeof buf, "%s%s %s %s %g%% %s:%.2f/%.2f/%.2f/%.2f/%.2f", s.empty() ? "" : "; ",
                      r.type.c_str(), r.supply_type.c_str(), r.pos.c_str(), r.rate, r.etin.c_str(), r.taxable, r.igst,
                      r.cgst, r.sgst, r.cess);
        s += buf;
    }
    return s;
}

TEST(Gstr1, Tables)
{
    const std::vector<Case> cases = {
        {"1.1 an empty period", [](kit::GstCompany&) {},
         [](const Gstr1Data& d) {
             // The period asked for is carried into the result even when no voucher falls in it.
             EXPECT_EQ(d.from, 20260401);
             EXPECT_EQ(d.to, 20260430);
             EXPECT_TRUE(d.b2b.empty() && d.b2cl.empty() && d.cdnr.empty() && d.cdnur.empty() && d.b2cs.empty());
             EXPECT_TRUE(d.hsn_b2b.empty() && d.hsn_b2c.empty() && d.docs.empty() && d.eco.empty());
             // Empty braces zero all four sums, so this compares with {0, 0, 0, 0}.
             EXPECT_EQ(d.nil, (std::array<double, 4>{}));
             EXPECT_EQ(d.exempt, (std::array<double, 4>{}));
         }},
        {"1.2 inter-State unregistered: 1,00,000.00 is B2C (Others), 1,00,000.01 B2C (Large)",
         [](kit::GstCompany& g) {
             // With no tax posted the invoice value equals the line amount. Tax counts towards the
             // value (see 1.7), so 18% here would lift both invoices well over the limit and hide
             // the one-paisa difference.
             g.post({.party = g.delhi_consumer, .items = {{g.fan, 10000000}}, .auto_tax = false, .number = "A1"});
             g.post({.party = g.delhi_consumer, .items = {{g.fan, 10000001}}, .auto_tax = false, .number = "A2"});
         },
         [](const Gstr1Data& d) {
             // ASSERT leaves the check before d.b2cl[0] is read; indexing an empty vector would be
             // undefined.
             ASSERT_EQ(d.b2cl.size(), 1u);
             EXPECT_EQ(d.b2cl[0].number, "A2");
             EXPECT_DOUBLE_EQ(d.b2cl[0].value, 100000.01);
             EXPECT_EQ(d.b2cl[0].pos, "07-Delhi");
             // Nothing was posted as tax, so none is filed.
             EXPECT_EQ(b2cs_of(d), "OE INTER 07-Delhi 18% :100000.00/0.00/0.00/0.00/0.00");
         }},
        {"1.3 intra-State unregistered is B2C (Others) at any value",
         [](kit::GstCompany& g) { g.post({.party = g.walkin, .items = {{g.fan, 50000000}}}); },
         [](const Gstr1Data& d) {
             EXPECT_TRUE(d.b2cl.empty());
             // 5,00,000.00 is five times the amount at the limit in 1.2, yet stays here because
             // the buyer is in the company's own State. The 18% splits into 9% each: 45000.00 CGST
             // and 45000.00 SGST.
             EXPECT_EQ(b2cs_of(d), "OE INTRA 08-Rajasthan 18% :500000.00/0.00/45000.00/45000.00/0.00");
         }},
        {"1.4 a 0%-only B2B invoice goes to exempt and hsn_b2b, not b2b",
         [](kit::GstCompany& g) { g.post({.party = g.jaipur, .items = {{g.book, 50000}}}); },
         [](const Gstr1Data& d) {
             EXPECT_TRUE(d.b2b.empty());
             // The second slot holds intra-State supplies to registered parties. The 500.00 is not
             // lost by staying out of b2b: it is reported here and again in the HSN summary.
             EXPECT_EQ(d.exempt, (std::array<double, 4>{0, 500, 0, 0}));
             ASSERT_EQ(d.hsn_b2b.size(), 1u);
             EXPECT_EQ(d.hsn_b2b[0].hsn, "4901");
             EXPECT_DOUBLE_EQ(d.hsn_b2b[0].taxable, 500);
             EXPECT_TRUE(d.hsn_b2c.empty());
         }},
        {"1.5 \"nil\" puts zero-rated lines in nil",
         [](kit::GstCompany& g) {
             // The setting is read when the return is computed, and the comparison is exact: 1.6
             // shows that another capitalisation falls back to exempt.
             g.books().meta_set("gst_zero_as", "nil");
             g.post({.party = g.mumbai, .items = {{g.book, 50000}}});
             g.post({.party = g.delhi_consumer, .items = {{g.book, 20000}}});
         },
         [](const Gstr1Data& d) {
             // Slots run inter-State registered, intra-State registered, inter-State unregistered,
             // intra-State unregistered. The Mumbai sale of 500.00 lands in the first and the
             // Delhi consumer's 200.00 in the third.
             EXPECT_EQ(d.nil, (std::array<double, 4>{500, 0, 200, 0}));
             EXPECT_EQ(d.exempt, (std::array<double, 4>{}));
         }},
        {"1.6 \"Nil\" counts as exempt",
         [](kit::GstCompany& g) {
             g.books().meta_set("gst_zero_as", "Nil");
             g.post({.party = g.walkin, .items = {{g.book, 20000}}});
         },
         [](const Gstr1Data& d) {
             EXPECT_EQ(d.nil, (std::array<double, 4>{}));
             EXPECT_EQ(d.exempt, (std::array<double, 4>{0, 0, 0, 200}));
         }},
        {"1.7 18% and 0% to a registered party: b2b with both rates, 0% first and also exempt",
         [](kit::GstCompany& g) { g.post({.party = g.jaipur, .items = {{g.fan, 100000}, {g.book, 30000}}}); },
         [](const Gstr1Data& d) {
             ASSERT_EQ(d.b2b.size(), 1u);
             EXPECT_EQ(items_of(d.b2b[0]), "0%:300.00/0.00/0.00/0.00/0.00 18%:1000.00/0.00/90.00/90.00/0.00");
             EXPECT_EQ(d.b2b[0].pos, "08-Rajasthan");
             // The invoice value covers the whole voucher, the 0% line and the taxes too: 1000 +
             // 300 + 90 + 90 = 1480.
             EXPECT_DOUBLE_EQ(d.b2b[0].value, 1480);
             EXPECT_EQ(d.exempt, (std::array<double, 4>{0, 300, 0, 0}));
         }},
        {"1.8 taxes are those the books posted, not those the rates give",
         [](kit::GstCompany& g) {
             // 18% of 1000.00 would be 180.00. Posting only 500 paise makes the two sources
             // differ, so the check can tell a tax read from the books from one worked out again
             // from the rate.
             g.post({.party = g.mumbai, .items = {{g.fan, 100000}}, .auto_tax = false, .taxes = {{g.igst, 500}}});
         },
         [](const Gstr1Data& d) {
             ASSERT_EQ(d.b2b.size(), 1u);
             EXPECT_TRUE(d.b2b[0].inter_state);
             EXPECT_EQ(items_of(d.b2b[0]), "18%:1000.00/5.00/0.00/0.00/0.00");
         }},
        {"1.9 cess of no item's own rate stays on the highest rate, not spread over the 5% line",
         [](kit::GstCompany& g) {
             // The cess is added as a ledger amount of 100.00 on top of the automatic GST. Shared
             // by taxable value it would split 30.00 and 70.00 between rice and fan; the whole
             // amount is expected on the 18% line.
             g.post({.party = g.jaipur, .items = {{g.rice, 30000}, {g.fan, 70000}}, .taxes = {{g.cess, 10000}}});
         },
         [](const Gstr1Data& d) {
             ASSERT_EQ(d.b2b.size(), 1u);
             EXPECT_EQ(items_of(d.b2b[0]), "5%:300.00/0.00/7.50/7.50/0.00 18%:700.00/0.00/63.00/63.00/100.00");
             ASSERT_EQ(d.hsn_b2b.size(), 2u);
             EXPECT_NEAR(d.hsn_b2b[0].cess, 0, 1e-9);
             EXPECT_NEAR(d.hsn_b2b[1].cess, 100, 1e-9);
             // An HSN row's value includes its taxes and cess: 700 taxable, 63 + 63 GST and 100
             // cess make 926. The tolerance absorbs floating-point error from sharing the taxes.
             EXPECT_NEAR(d.hsn_b2b[1].value, 700 + 126 + 100, 1e-9);
         }},
        {"1.10 notes to a registered party: a debit note adds, a credit note subtracts in HSN",
         [](kit::GstCompany& g) {
             // The third figure of an item is its quantity; the second is the amount of the whole
             // line, not a price, as 200.00 for 2 shows in the HSN row.
             g.post({.type = "Debit Note", .party = g.jaipur, .items = {{g.rice, 20000, 2}}});
             g.post({.type = "Credit Note", .party = g.jaipur, .items = {{g.fan, 50000, 5}}});
         },
         [](const Gstr1Data& d) {
             ASSERT_EQ(d.cdnr.size(), 2u);
             // Same party and date: by number.
             std::string types = d.cdnr[0].note_type + d.cdnr[1].note_type;
             // The notes are posted without numbers of their own, so the test does not depend on
             // which sorts first and accepts either order.
             EXPECT_TRUE(types == "CD" || types == "DC") << types;
             // In cdnr a note keeps positive amounts and its direction is told by note_type alone.
             // Only summed tables such as HSN carry the sign.
             for (const Gstr1Invoice& n : d.cdnr) EXPECT_GT(n.items.at(0).taxable, 0);
             ASSERT_EQ(d.hsn_b2b.size(), 2u);
             EXPECT_EQ(d.hsn_b2b[0].hsn, "1006");
             EXPECT_DOUBLE_EQ(d.hsn_b2b[0].qty, 2);
             EXPECT_DOUBLE_EQ(d.hsn_b2b[0].taxable, 200);
             EXPECT_EQ(d.hsn_b2b[1].hsn, "8414");
             // The credit note is the only voucher with this code, so quantity, taxable value and
             // tax all go below zero instead of stopping there.
             EXPECT_DOUBLE_EQ(d.hsn_b2b[1].qty, -5);
             EXPECT_DOUBLE_EQ(d.hsn_b2b[1].taxable, -500);
             EXPECT_DOUBLE_EQ(d.hsn_b2b[1].cgst, -45);
             EXPECT_TRUE(d.b2cs.empty());
         }},
        {"1.11 unregistered notes in the same state change B2C (Others); a credit note alone goes negative",
         [](kit::GstCompany& g) {
             g.post({.party = g.walkin, .items = {{g.fan, 100000}}});
             g.post({.type = "Credit Note", .party = g.walkin, .items = {{g.fan, 30000}}});
             g.post({.type = "Debit Note", .party = g.walkin, .items = {{g.fan, 10000}}});
             g.post({.type = "Credit Note", .party = g.walkin, .items = {{g.rice, 20000}}});
         },
         [](const Gstr1Data& d) {
             EXPECT_TRUE(d.cdnur.empty());
             // The 18% row nets 1000 - 300 + 100 = 800.00, with 72.00 for each half of the tax.
             // Nothing was sold at 5%, so the rice note leaves -200.00 and -5.00. Rows of one
             // State run by rising rate.
             EXPECT_EQ(b2cs_of(d), "OE INTRA 08-Rajasthan 5% :-200.00/0.00/-5.00/-5.00/0.00; "
                                   "OE INTRA 08-Rajasthan 18% :800.00/0.00/72.00/72.00/0.00");
         }},
        {"1.12 a B2CS row that cancels out is dropped",
         [](kit::GstCompany& g) {
             g.post({.party = g.walkin, .items = {{g.fan, 100000}}});
             g.post({.type = "Credit Note", .party = g.walkin, .items = {{g.fan, 100000}}});
         },
         [](const Gstr1Data& d) {
             EXPECT_TRUE(d.b2cs.empty());
             ASSERT_EQ(d.hsn_b2c.size(), 1u); // HSN rows are never dropped
             EXPECT_DOUBLE_EQ(d.hsn_b2c[0].taxable, 0);
         }},
        {"1.13 a large inter-State credit note to an unregistered party is cdnur",
         [](kit::GstCompany& g) {
             // The amount is 2,00,000.00, above the limit for large inter-State supplies. Notes in
             // the company's own State are netted into B2C (Others) instead, as 1.11 shows.
             g.post({.type = "Credit Note", .party = g.delhi_consumer, .items = {{g.fan, 20000000}}});
         },
         [](const Gstr1Data& d) {
             ASSERT_EQ(d.cdnur.size(), 1u);
             EXPECT_EQ(d.cdnur[0].note_type, "C");
             EXPECT_TRUE(d.b2cs.empty());
         }},
        {"1.14 abc/ABC order: party names without case, then date, then number",
         [](kit::GstCompany& g) {
             // Byte order would put "ABD" before "abc", since capitals sort before small letters.
             // Without case, abc comes before abd, so only a comparison that ignores case passes.
             const int64_t abd = g.party("ABD Traders", "Rajasthan", kit::make_gstin("08", "AAPFB2222K"), "Regular");
             const int64_t abc = g.party("abc traders", "Rajasthan", kit::make_gstin("08", "AAPFB3333K"), "Regular");
             g.post({.date = 20260405, .party = abd, .items = {{g.fan, 1000}}, .number = "1"});
             g.post({.date = 20260409, .party = abc, .items = {{g.fan, 1000}}, .number = "B"});
             g.post({.date = 20260409, .party = abc, .items = {{g.fan, 1000}}, .number = "A"});
             g.post({.date = 20260402, .party = abc, .items = {{g.fan, 1000}}, .number = "C"});
         },
         [](const Gstr1Data& d) {
             std::string order;
             for (const Gstr1Invoice& inv : d.b2b) order += inv.number;
             // Posting order is 1, B, A, C. The party abc comes first with C on the 2nd, then A
             // and B on the 9th by number. ABD's invoice is last although its date is earlier than
             // two of them.
             EXPECT_EQ(order, "CAB1");
         }},
        {"1.15 operators: summed by GSTIN, 0% lines too, credit notes subtract; named by their ledger",
         [](kit::GstCompany& g) {
             // The operator's ledger only has to exist: its GSTIN is what ties the name "Shop
             // Portal" to the vouchers below, which carry the GSTIN and not the id.
             const int64_t op = g.party("Shop Portal", "Karnataka", kit::make_gstin("29", "AAPFE1234K"), "Regular");
             (void)op;
             const std::string known = kit::make_gstin("29", "AAPFE1234K");
             const std::string unknown = kit::make_gstin("27", "AAPFE9999K");
             g.post({.party = g.walkin, .items = {{g.fan, 100000}, {g.book, 10000}}, .eco = known});
             g.post({.type = "Credit Note", .party = g.walkin, .items = {{g.fan, 20000}}, .eco = known});
             g.post({.party = g.jaipur, .items = {{g.fan, 50000}}, .eco = unknown});
         },
         [](const Gstr1Data& d) {
             ASSERT_EQ(d.eco.size(), 2u);
             EXPECT_EQ(d.eco[0].etin.substr(0, 2), "27");
             // No ledger holds this GSTIN, so the name stays empty but the supply is still
             // reported. It comes first because rows run by GSTIN, 27 before 29.
             EXPECT_EQ(d.eco[0].name, "");
             EXPECT_DOUBLE_EQ(d.eco[0].net_value, 500);
             EXPECT_EQ(d.eco[1].name, "Shop Portal");
             // 1000.00 at 18% and 100.00 at 0%, less the credit note of 200.00, make 900.00. Only
             // the 18% part bears tax: 90.00 - 18.00 = 72.00 CGST.
             EXPECT_DOUBLE_EQ(d.eco[1].net_value, 900);
             EXPECT_DOUBLE_EQ(d.eco[1].cgst, 72);
             ASSERT_EQ(d.b2cs.size(), 1u);
             // A sale through an operator is typed E where the other cases have OE. The 0% line
             // adds no second row here.
             EXPECT_EQ(d.b2cs[0].type, "E");
             ASSERT_EQ(d.b2b.size(), 1u);
             EXPECT_EQ(d.b2b[0].etin.substr(0, 2), "27");
         }},
        {"1.16 only the Regular dates count",
         [](kit::GstCompany& g) {
             // Each entry is a start date and a status that holds until the next entry, so the
             // company is Regular from the 1st to the 14th.
             g.set_reg_history("20260401|Regular;20260415|Composition");
             g.post({.date = 20260414, .party = g.jaipur, .items = {{g.fan, 100000}}});
             g.post({.date = 20260416, .party = g.jaipur, .items = {{g.fan, 700000}}});
         },
         [](const Gstr1Data& d) {
             ASSERT_EQ(d.b2b.size(), 1u);
             EXPECT_EQ(d.b2b[0].date, 20260414);
             // The invoice of the 16th is missing from the document count as well, not just from
             // the tables.
             ASSERT_EQ(d.docs.size(), 1u);
             EXPECT_EQ(d.docs[0].total, 1);
         }},
        {"1.17 HSN units: the item's unit code, NA for ledger lines",
         [](kit::GstCompany& g) {
             // The link from item to unit is changed straight in the database, so the expected KGS
             // must come from the unit's row. The fan keeps its unit and gives NOS.
             g.exec("UPDATE items SET unit=(SELECT id FROM units WHERE symbol='Kg') WHERE name='Rice'");
             // A sales ledger with its own rate and HSN code stands for a supply without a stock
             // item. It is posted under charges and has no unit to report.
             const int64_t service = g.ledger("Consulting", "Sales Accounts", true, 18);
             g.exec("UPDATE ledgers SET hsn='998311' WHERE id=" + std::to_string(service));
             g.post({.party = g.walkin, .items = {{g.rice, 10000, 2.5}, {g.fan, 10000, 1}}});
             g.post({.party = g.walkin, .charges = {{service, 40000}}});
         },
         [](const Gstr1Data& d) {
             ASSERT_EQ(d.hsn_b2c.size(), 3u);
             EXPECT_EQ(d.hsn_b2c[0].hsn, "1006");
             EXPECT_EQ(d.hsn_b2c[0].uqc, "KGS");
             EXPECT_DOUBLE_EQ(d.hsn_b2c[0].qty, 2.5);
             EXPECT_EQ(d.hsn_b2c[1].uqc, "NOS");
             EXPECT_EQ(d.hsn_b2c[2].hsn, "998311");
             EXPECT_EQ(d.hsn_b2c[2].uqc, "NA");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new company per case keeps settings, registration history and vouchers of one case out
        // of the next.
        kit::GstCompany g;
        c.setup(g);
        c.check(gstr1_compute(g.books(), 20260401, 20260430));
    }
}

// "nature from..to total/cancelled" per row.
std::string docs_of(const Gstr1Data& d)
{
    std::string s;
    // The parentheses are needed because + binds tighter than ?:. Rows are joined in stored order,
    // so the text also pins the order of the document types.
    for (const Gstr1DocRow& r : d.docs)
        s += (s.empty() ? "" : "; ") + r.nature + " " + r.from_no + ".." + r.to_no + " " + std::to_string(r.total) + "/" +
             std::to_string(r.cancelled);
    return s;
}

TEST(Gstr1, ReturnPeriodHoldingADay)
{
    // Hides the Case at the top of the file inside this test only; here the fields are a filing
    // frequency, a day and the first and last day expected.
    struct Case {
        const char* id;
        const char* period;
        int32_t day, from, to;
    };
    // 2028 is a leap year, so February must end on the 29th. Quarters follow the financial year
    // from April, which makes January to March 2027 the last one.
    const Case cases[] = {
        {"1.1 month", "Monthly", 20260520, 20260501, 20260531},
        {"1.2 month's last day", "Monthly", 20261231, 20261201, 20261231},
        {"1.3 February", "Monthly", 20280229, 20280201, 20280229},
        {"2.1 first quarter", "Quarterly", 20260520, 20260401, 20260630},
        {"2.2 quarter's first day", "Quarterly", 20261001, 20261001, 20261231},
        {"2.3 last quarter", "Quarterly", 20270215, 20270101, 20270331},
    };
    kit::GstCompany g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Set on the open books only. One company serves all cases since nothing else changes
        // between them.
        g.books().info.gst_period = c.period;
        EXPECT_EQ(gst_return_period(g.books(), c.day), (std::pair<int32_t, int32_t>{c.from, c.to}));
    }
}

TEST(Gstr1, DocumentsIssued)
{
    kit::GstCompany g;
    const int64_t first = g.post({.date = 20260401, .party = g.walkin, .items = {{g.fan, 1000}}, .number = "S-0"});
    g.post({.date = 20260402, .party = g.walkin, .items = {{g.fan, 1000}}, .number = "S-1"});
    g.post({.date = 20260403, .party = g.walkin, .items = {{g.fan, 1000}}, .number = "S-2", .cancelled = true});
    // An optional voucher is neither counted nor reported. S-9 would otherwise show up as the end
    // of the range.
    g.post({.date = 20260404, .party = g.walkin, .items = {{g.fan, 1000}}, .number = "S-9", .optional = true});
    const int64_t last = g.post({.date = 20260405, .party = g.walkin, .items = {{g.fan, 1000}}, .number = "S-3"});
    g.post({.type = "Credit Note", .date = 20260406, .party = g.walkin, .items = {{g.fan, 100}}, .number = "C-1"});
    // The first and the last voucher of the series lost their numbers.
    g.exec("UPDATE vouchers SET number='' WHERE id IN (" + std::to_string(first) + "," + std::to_string(last) + ")");

    const Gstr1Data d = gstr1_compute(g.books(), 20260401, 20260430);
    // The total of 4 covers S-0, S-1, S-2 and S-3, blank numbers and the cancelled one included.
    // The range takes only numbers that exist, hence S-1..S-2, and a cancelled voucher may end it.
    EXPECT_EQ(docs_of(d), "Invoices for outward supply S-1..S-2 4/1; Credit Note C-1..C-1 1/0");
    // The cancelled voucher is counted but not reported.
    EXPECT_EQ(d.b2cs.size(), 1u);
    EXPECT_DOUBLE_EQ(d.b2cs[0].taxable, 29); // three sales of 10.00, a credit note of 1.00
}

TEST(Gstr1, OneReadGivesTheSameReturn)
{
    kit::GstCompany g;
    g.post({.party = g.jaipur, .items = {{g.fan, 100000}}});
    g.post({.party = g.walkin, .items = {{g.fan, 100000}}, .cancelled = true});
    const Gstr1Data a = gstr1_compute(g.books(), 20260401, 20260430);
    // The overload that takes loaded vouchers lets a caller read the books once and use the result
    // again. It must agree with the one that reads them itself.
    const Gstr1Data b = gstr1_compute(g.books(), load_gstr1_vouchers(g.books(), 20260401, 20260430));
    EXPECT_EQ(a.b2b.size(), 1u);
    EXPECT_EQ(b.b2b.size(), 1u);
    ASSERT_EQ(b.docs.size(), 1u);
    // The cancelled sale counts as an issued document, so the total is 2 although only one invoice
    // is reported.
    EXPECT_EQ(a.docs[0].total, 2);
    EXPECT_EQ(b.docs[0].cancelled, 1);
}

}
