// The GSTR-1 portal JSON: the fixture's document against its golden file and against the
// published rules kept as a JSON schema, the empty document, the formats of numbers and
// dates, the grouping, escaping of every string (jq reads it back) and the refusal of a
// place of supply without a state code.
#include "gst/gstr1_json.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// TAMSO_TEST_DATA is a macro set by the build. The trailing slash matters, as file names are
// appended directly.
const std::string kData = std::string(TAMSO_TEST_DATA) + "/gstr1/";

// A month of every kind of supply GSTR-1 reports.
void post_month(kit::GstCompany& g)
{
    // One GSTIN serves twice: as the registration of the party added below and as the e-commerce
    // operator of INV/6.
    const std::string op = kit::make_gstin("29", "AAPFE1234K");
    g.party("Shop Portal", "Karnataka", op, "Regular");
    // Item amounts are in paise, followed by an optional quantity. This fan of 1000.00 at 18%
    // gives the invoice value 1180.00 that the schema test looks for, along with the number INV/1
    // and the date, so changing it breaks that test as well as the golden file.
    g.post({.date = 20260405, .party = g.jaipur, .items = {{g.fan, 100000}}, .number = "INV/1"});
    g.post({.date = 20260407, .party = g.mumbai, .items = {{g.fan, 200000, 2}, {g.rice, 50000, 10}}, .number = "INV/2"});
    g.post({.date = 20260409, .party = g.jaipur, .items = {{g.book, 30000, 3}, {g.rice, 70000, 14}},
            .taxes = {{g.cess, 500}}, .number = "INV/3"});
    g.post({.date = 20260410, .party = g.mumbai, .items = {{g.repair, 25000}}, .number = "INV/4", .rcm = true});
    g.post({.date = 20260412, .party = g.delhi_consumer, .items = {{g.fan, 15000000, 50}}, .number = "INV/5"});
    g.post({.date = 20260414, .party = g.walkin, .items = {{g.fan, 100000}}, .number = "INV/6", .eco = op});
    g.post({.date = 20260415, .party = g.walkin, .items = {{g.rice, 20000, 4}}, .number = "INV/7"});
    // The cancelled voucher holds a number at the end of the INV run, so the month also covers a
    // number that was used without a supply behind it.
    g.post({.date = 20260416, .party = g.walkin, .items = {{g.rice, 20000, 4}}, .number = "INV/8", .cancelled = true});
    g.post({.type = "Credit Note", .date = 20260420, .party = g.jaipur, .items = {{g.fan, 10000}}, .number = "CN/1"});
    g.post({.type = "Debit Note", .date = 20260421, .party = g.mumbai, .items = {{g.rice, 5000, 1}}, .number = "DN/1"});
    g.post({.type = "Credit Note", .date = 20260422, .party = g.delhi_consumer, .items = {{g.fan, 12000000, 40}},
            .number = "CN/2"});
}

std::string fixture_json()
{
    // A new company on each call, so the tests that use this document cannot affect one another.
    kit::GstCompany g;
    post_month(g);
    return gstr1_json(g.books(), gstr1_compute(g.books(), 20260401, 20260430));
}

// jq's exit status for the expression over the document.
int jq(const kit::TempDir& tmp, const std::string& doc, const std::string& expr, std::string* out = nullptr)
{
    const std::string path = tmp.file("doc.json");
    // EXPECT and not ASSERT, because the fatal macros need a function returning void and this one
    // returns the exit status.
    EXPECT_TRUE(kit::write_file(path, doc));
    // With -e, jq exits with 0 only if its last output is neither false nor null, and a document
    // it cannot parse also gives a nonzero status. The expression stands in single quotes for the
    // shell, so it must not contain one itself.
    return kit::run_tool("jq -e '" + expr + "' '" + path + "'", out);
}

TEST(Gstr1Json, FixtureMatchesItsGoldenFile)
{
    const std::string doc = fixture_json();
    // Setting this variable rewrites the golden file from the current output. The comparison below
    // then passes by construction, so the changed file has to be read through before it is kept.
    if (std::getenv("TAMSO_WRITE_GOLDEN")) {
        ASSERT_TRUE(kit::write_file(kData + "fixture.json", doc));
    }
    const std::string golden = kit::read_file(kData + "fixture.json");
    // The golden file has no line break of its own either.
    EXPECT_EQ(doc, golden);
    // These two hold even after the golden file is rewritten, as they do not depend on its
    // content.
    EXPECT_EQ(doc.find('\n'), std::string::npos);
    EXPECT_EQ(doc.find(' '), std::string::npos) << "compact: no blank between tokens (no text in the fixture has one)";
}

TEST(Gstr1Json, FixtureKeepsThePublishedRules)
{
    ASSERT_TRUE(kit::have_tool("/usr/bin/python3 -c 'import jsonschema'")) << "python3-jsonschema is needed";
    kit::TempDir tmp;
    // The command takes the schema as its first argument and the document as its second, while
    // jsonschema.validate wants the document first, hence the swapped indexes. A violation raises
    // an exception, which ends Python with a nonzero status.
    const std::string validate = "/usr/bin/python3 -c 'import json,sys,jsonschema; "
                                 "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))' '" +
                                 kData + "schema.json' '" + tmp.file("doc.json") + "'";
    const std::string doc = fixture_json();
    ASSERT_TRUE(kit::write_file(tmp.file("doc.json"), doc));
    std::string out;
    // This valid run comes first and shows that the command itself works, so that a nonzero status
    // further down points to the altered document.
    EXPECT_EQ(kit::run_tool(validate, &out), 0) << out;

    // The schema does refuse what the portal refuses.
    struct Bad {
        const char* id;
        // The text to look for in the valid document and what replaces it.
        std::string from, to;
    };
    // Each entry spoils one value and leaves the rest valid. The long invoice number is 4
    // characters of "INV/" and 13 digits, 17 in all, one more than the 16 allowed.
    const std::vector<Bad> bad = {
        {"a state name as place of supply", "\"pos\":\"08\"", "\"pos\":\"Rajasthan\""},
        {"a date as yyyy-mm-dd", "\"idt\":\"05-04-2026\"", "\"idt\":\"2026-04-05\""},
        {"an amount as a string", "\"val\":1180.00", "\"val\":\"1180.00\""},
        {"a number of 17 characters", "\"inum\":\"INV/1\"", "\"inum\":\"INV/1234567890123\""},
        {"fp as yyyymm", "\"fp\":\"042026\"", "\"fp\":\"202604\""},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.id);
        // Starts again from the valid document, so that the faults do not add up.
        std::string wrong = doc;
        const size_t at = wrong.find(b.from);
        // If the fixture no longer contains the text, the test stops here and does not go on to
        // check a document that was never altered.
        ASSERT_NE(at, std::string::npos);
        wrong.replace(at, b.from.size(), b.to);
        // Overwrites the same path, which the validate command already names.
        ASSERT_TRUE(kit::write_file(tmp.file("doc.json"), wrong));
        EXPECT_NE(kit::run_tool(validate, &out), 0);
    }
}

TEST(Gstr1Json, EmptyDocument)
{
    kit::GstCompany g;
    // Filled by hand without gstr1_compute, so every section is empty. The expected text shows
    // which parts are written even so: the header, the four nil rows and the two HSN lists.
    // Sections such as b2b are left out altogether.
    const Gstr1Data d{.from = 20260401, .to = 20260430};
    // Begins with the quote that closes the supply type before it. The last amount is written as a
    // bare 0, unlike the two before it.
    const std::string nil_row = "\",\"nil_amt\":0.00,\"expt_amt\":0.00,\"ngsup_amt\":0}";
    EXPECT_EQ(gstr1_json(g.books(), d),
              "{\"gstin\":\"" + g.books().info.gstin +
                  "\",\"fp\":\"042026\",\"version\":\"GST3.2.1\",\"hash\":\"hash\",\"nil\":{\"inv\":["
                  "{\"sply_ty\":\"INTRB2B" + nil_row + ",{\"sply_ty\":\"INTRAB2B" + nil_row +
                  ",{\"sply_ty\":\"INTRB2C" + nil_row + ",{\"sply_ty\":\"INTRAB2C" + nil_row +
                  "]},\"hsn\":{\"hsn_b2b\":[],\"hsn_b2c\":[]}}");
}

TEST(Gstr1Json, Formats)
{
    kit::GstCompany g;
    // All three taxes are filled in although a real supply has either IGST or the other two. This
    // shows that inter_state alone decides which keys are written, whatever the amounts are.
    Gstr1Invoice inter{.number = "1", .pos = "27-Maharashtra", .date = 20240405, .value = 1180, .inter_state = true,
                       .items = {{.rate = 18, .taxable = 1000, .igst = 180, .cgst = 90, .sgst = 90}}};
    Gstr1Invoice intra = inter;
    intra.inter_state = false;
    // 0.125 is exact in binary, so it is a true half and must become 0.13; rounding halves to even
    // would give 0.12. 0.0625 lies nearer to 0.06, and -0.001 rounds to zero but keeps its sign as
    // -0.00. The IGST of 7 must not appear.
    intra.items = {{.rate = 12.5, .taxable = 0.125, .igst = 7, .cgst = 0.0625, .sgst = -0.001},
                   {.rate = 0.25}, {.rate = 0}};
    struct Row {
        const char* id;
        std::string got, expected;
    };
    const std::vector<Row> rows = {
        {"3.1 inter-State: iamt, no camt or samt", gstr1_items_json(inter),
         "[{\"num\":1,\"itm_det\":{\"txval\":1000.00,\"rt\":18,\"iamt\":180.00,\"csamt\":0.00}}]"},
        {"3.2 intra-State: camt and samt, no iamt; rates 12.5, 0.25, 0; halves away from zero",
         gstr1_items_json(intra),
         "[{\"num\":1,\"itm_det\":{\"txval\":0.13,\"rt\":12.5,\"camt\":0.06,\"samt\":-0.00,\"csamt\":0.00}},"
         "{\"num\":2,\"itm_det\":{\"txval\":0.00,\"rt\":0.25,\"camt\":0.00,\"samt\":0.00,\"csamt\":0.00}},"
         "{\"num\":3,\"itm_det\":{\"txval\":0.00,\"rt\":0,\"camt\":0.00,\"samt\":0.00,\"csamt\":0.00}}]"},
        {"3.3 no items", gstr1_items_json(Gstr1Invoice{}), "[]"},
        {"3.4 HSN rows numbered, quantity with two decimals",
         gstr1_hsn_json({{.hsn = "8414", .uqc = "NOS", .qty = 2.5, .rate = 18, .taxable = 10},
                         {.hsn = "1006", .uqc = "KGS", .qty = -1, .rate = 0.125}}),
         "[{\"num\":1,\"hsn_sc\":\"8414\",\"uqc\":\"NOS\",\"qty\":2.50,\"rt\":18,\"txval\":10.00,\"iamt\":0.00,"
         "\"camt\":0.00,\"samt\":0.00,\"csamt\":0.00},{\"num\":2,\"hsn_sc\":\"1006\",\"uqc\":\"KGS\",\"qty\":-1.00,"
         "\"rt\":0.125,\"txval\":0.00,\"iamt\":0.00,\"camt\":0.00,\"samt\":0.00,\"csamt\":0.00}]"},
        {"3.5 fp is the month and year of the period's end",
         [&] {
             // The key with its quotes, the colon and the quoted six digits are 4 + 1 + 8 = 13
             // characters. The period runs from April to June, so 062024 can only come from its
             // end.
             const std::string doc = gstr1_json(g.books(), {.from = 20240401, .to = 20240630});
             return doc.substr(doc.find("\"fp\""), 13);
         }(),
         "\"fp\":\"062024\""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(r.got, r.expected);
    }
}

TEST(Gstr1Json, GroupsInKeyOrder)
{
    kit::GstCompany g;
    kit::TempDir tmp;
    Gstr1Data d{.from = 20260401, .to = 20260430};
    const Gstr1Invoice base{.pos = "08-Rajasthan", .date = 20260401, .items = {{.rate = 5, .taxable = 1}}};
    // Builds an invoice from base with its own GSTIN, number and place. The place has a default
    // because the b2b invoices differ only in the first two.
    auto inv = [&](std::string gstin, std::string number, std::string pos = "08-Rajasthan") {
        Gstr1Invoice i = base;
        i.gstin = std::move(gstin);
        i.number = std::move(number);
        i.pos = std::move(pos);
        return i;
    };
    // The invoices of 27AAA are split by one of 08BBB. They must come out as one group, after
    // 08BBB, with 1 and 3 in the order given.
    d.b2b = {inv("27AAA", "1"), inv("08BBB", "2"), inv("27AAA", "3")};
    d.b2cl = {inv("", "4", "27-Maharashtra"), inv("", "5", "08-Rajasthan")};
    // The sections come out by the text of their nature: Credit Note, Debit Note, Invoices. Their
    // document numbers therefore read 5, 4, 1. The net issue is the total less the cancelled, 10 -
    // 2 = 8 for the debit notes.
    d.docs = {{.nature = "Invoices for outward supply", .from_no = "1", .to_no = "9", .total = 9},
              {.nature = "Debit Note", .from_no = "D1", .to_no = "D9", .total = 10, .cancelled = 2},
              {.nature = "Credit Note", .from_no = "C1", .to_no = "C2", .total = 2}};
    std::string out;
    ASSERT_EQ(jq(tmp, gstr1_json(g.books(), d),
                 "[.b2b[] | .ctin + \":\" + ([.inv[].inum] | join(\",\"))] + [.b2cl[] | .pos + \":\" + .inv[0].inum]"
                 " + [.doc_issue.doc_det[] | \"\\(.doc_num)/\\(.docs[0].totnum)/\\(.docs[0].net_issue)\"] | join(\" \")",
                 &out),
              0)
        << out;
    // The outer quotes and the line break are jq's own, as it prints its result as a JSON string.
    EXPECT_EQ(out, "\"08BBB:2 27AAA:1,3 08:5 27:4 5/2/2 4/10/8 1/9/9\"\n");
}

TEST(Gstr1Json, EveryStringIsEscaped)
{
    kit::GstCompany g;
    kit::TempDir tmp;
    // Eight characters: four letters, a quote, a backslash, a tab and the control character 1. A
    // hex escape takes in every hex digit that follows, so it has to stay at the end.
    const std::string odd = "A\"B\\C\tD\x01";
    g.alter([&](CompanyInfo& c) { c.gstin = "08\"\\\t"; });
    Gstr1Data d{.from = 20260401, .to = 20260430};
    // The place of supply is left valid, since a place without a state code would make gstr1_json
    // throw before any escaping could be checked.
    Gstr1Invoice inv{.gstin = odd, .party = odd, .number = odd, .pos = "08-Rajasthan", .date = 20260401,
                     .items = {{.rate = 5, .taxable = 1}}};
    d.b2b = {inv};
    d.cdnr = {inv};
    d.cdnur = {inv};
    d.b2cs = {{.type = "E", .pos = "08-Rajasthan", .supply_type = "INTRA", .etin = odd, .rate = 5, .taxable = 1}};
    d.hsn_b2b = {{.hsn = odd, .uqc = odd}};
    d.eco = {{.etin = odd}};
    d.docs = {{.nature = "Credit Note", .from_no = odd, .to_no = odd, .total = 1}};
    std::string out;
    const std::string doc = gstr1_json(g.books(), d);
    // Reads the strings back and compares their lengths. A missing escape makes the document
    // unreadable for jq, and a doubled one makes the string longer. The company's GSTIN has 5
    // characters and the nine others 8 each.
    ASSERT_EQ(jq(tmp, doc, "[.gstin, .b2b[0].ctin, .b2b[0].inv[0].inum, .cdnr[0].nt[0].nt_num, .cdnur[0].nt_num,"
                           " .b2cs[0].etin, .hsn.hsn_b2b[0].hsn_sc, .hsn.hsn_b2b[0].uqc, .supeco.clttx[0].etin,"
                           " .doc_issue.doc_det[0].docs[0].from] | map(length) | join(\",\")",
                 &out),
              0)
        << out << doc;
    EXPECT_EQ(out, "\"5,8,8,8,8,8,8,8,8,8\"\n");
}

TEST(Gstr1Json, PlaceOfSupplyWithoutStateCodeIsRefused)
{
    kit::GstCompany g;
    // The GSTIN starts with a real State code, 27, but the State that the ledger names comes
    // first, so the supply is refused and not placed in Maharashtra. The quote in the name shows
    // that the message repeats it as it stands.
    const int64_t atlantis = g.party("Atlantis Traders", "Atlan\"tis", kit::make_gstin("27", "AAPFX1234K"), "Regular");
    g.post({.party = atlantis, .items = {{g.fan, 100000}}, .number = "INV/9"});
    const Gstr1Data d = gstr1_compute(g.books(), 20260401, 20260430);
    // The computation accepts the unknown place and keeps the invoice; the refusal comes only when
    // the JSON is written.
    ASSERT_EQ(d.b2b.size(), 1u);
    // Caught by hand, because EXPECT_THROW checks the type of an exception and not its text. FAIL
    // is reached only if nothing was thrown.
    try {
        gstr1_json(g.books(), d);
        FAIL() << "no refusal";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Voucher No. INV/9 of 10-Apr-26: the place of supply \"Atlan\"tis\" has no GST state "
                               "code (give the party a State of India)");
    }

    // B2C (Others) rows are refused the same way, naming their first voucher.
    kit::GstCompany h;
    // The name has the form of a code and a State, but 99-Nowhere is refused too, so two leading
    // digits are not enough to pass.
    const int64_t nowhere = h.party("Nowhere Buyer", "99-Nowhere", "", "Unregistered");
    // Both sales share place and rate and so belong to one summary row. The message needs a
    // voucher the user can look up, and it names R-1, the earlier one.
    h.post({.date = 20260403, .party = nowhere, .items = {{h.fan, 1000}}, .number = "R-1"});
    h.post({.date = 20260404, .party = nowhere, .items = {{h.fan, 1000}}, .number = "R-2"});
    EXPECT_THROW(
        {
            try {
                gstr1_json(h.books(), gstr1_compute(h.books(), 20260401, 20260430));
            } catch (const std::runtime_error& e) {
                EXPECT_TRUE(std::string(e.what()).starts_with("Voucher No. R-1 of 3-Apr-26: ")) << e.what();
                // Passes the same exception on after its text has been checked, so that
                // EXPECT_THROW around the block still sees it and can check its type.
                throw;
            }
        },
        std::runtime_error);
}

}
