// The GSTR-1 tables document's table: the summary whole (its B2B line too)
// without its notes, then the nine detail tables in the return's order,
// titled without "GSTR-1: ", each run for the same period.
#include <gtest/gtest.h>

#include "print/gstr1_tables.h"
#include "print/pdf_file.h"
#include "print/pdf_page.h"
#include "print/report_layout.h"
#include "tests/kit/company.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/tempdir.h"
#include "tests/print/print_kit.h"

namespace {

TEST(Gstr1Tables, SummaryThenNineTables)
{
    kit::Company co;
    // "eco" has a title here but is not among the expected words below: a request for it would not
    // throw in the runner's at(), it would fail the count of ten queries.
    const std::map<std::string, std::string> titles = {
        {"b2b", "B2B Invoices (4A, 4B, 6B, 6C)"}, {"b2cl", "B2C (Large) Invoices (5)"},
        {"b2cs", "B2C (Others) (7)"}, {"cdnr", "Credit / Debit Notes - Registered (9B)"},
        {"cdnur", "Credit / Debit Notes - Unregistered (9B)"},
        {"exemp", "Nil rated, exempted and non-GST supplies (8)"}, {"hsnb2b", "HSN-wise summary - B2B (12)"},
        {"hsnb2c", "HSN-wise summary - B2C (12)"}, {"docs", "Documents issued (13)"}, {"eco", "E-commerce (14)"}};
    std::vector<RQuery> asked;
    // Queries are kept in the order they arrive, so asked[0] is the summary and asked[i + 1]
    // belongs to the i-th detail table.
    auto run = [&](Books&, const RQuery& q) {
        asked.push_back(q);
        RTable t;
        RSection s({"Section", "Value"}, {3, 1}, "lr");
        if (q.kind == "gstr1") {
            t.title = "GSTR-1";
            t.notes = {"1-May-26 to 30-Jun-26 belong to CMP-08"};
            s.rows.push_back(RRow({"4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices", "1,000.00"}));
            // A row with a blank value, so the count of two rows below also shows that empty lines
            // of the summary are kept.
            s.rows.push_back(RRow({"5 - B2C (Large) Invoices", ""}));
        } else {
            t.title = "GSTR-1: " + titles.at(q.vtype);
            t.notes = {"a note of the section"};
            // Differs from the table's title on purpose: the finished section must carry the
            // table's title less its "GSTR-1: " prefix, not this one.
            s.title = "own title";
            s.rows.push_back(RRow({"(nothing in this table)"}));
        }
        t.sections.push_back(s);
        return t;
    };
    RTable t = gstr1_tables_table(co.books(), 20260401, 20260630, run);

    // ASSERT rather than EXPECT, because the loop below indexes up to asked[9] and would read past
    // the end of a shorter list.
    ASSERT_EQ(asked.size(), 10u);
    for (const RQuery& q : asked) {
        EXPECT_EQ(q.from, 20260401);
        EXPECT_EQ(q.to, 20260630);
    }
    EXPECT_EQ(t.title, "GSTR-1");
    EXPECT_TRUE(t.notes.empty());
    ASSERT_EQ(t.sections.size(), 10u);
    EXPECT_EQ(t.sections[0].title, "");
    ASSERT_EQ(t.sections[0].rows.size(), 2u);
    EXPECT_EQ(t.sections[0].rows[0].cells[0], "4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices");
    const std::vector<std::string> words = {"b2b", "b2cl", "b2cs", "cdnr", "cdnur", "exemp", "hsnb2b", "hsnb2c", "docs"};
    for (size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(words[i]);
        EXPECT_EQ(asked[i + 1].kind, "gstr1sec");
        EXPECT_EQ(asked[i + 1].vtype, words[i]);
        EXPECT_EQ(t.sections[i + 1].title, titles.at(words[i]));
        EXPECT_EQ(t.sections[i + 1].rows.size(), 1u);
    }
}

// A receiver's GSTIN prints whole on a portrait page: cut short it names nobody.
TEST(Gstr1Tables, GstinsPrintWholeOnAPortraitPage)
{
    kit::GstCompany g;
    g.post({.date = 20260410, .party = g.mumbai, .items = {{g.fan, 100000}}});
    const std::string gstin = g.books().ledger_by_id(g.mumbai)->gstin;
    // find() of an empty string succeeds at position 0, so a party without a GSTIN would pass the
    // search below unnoticed.
    ASSERT_EQ(gstin.size(), 15u);
    // With no runner given, the sections come from the reports over the posted sale.
    const RTable t = gstr1_tables_table(g.books(), 20260401, 20260630);

    PdfPage page;
    draw_report(page, g.books(), t);
    std::string pdf;
    write_vector_pdf(pdf, page);
    kit::TempDir dir;
    // The final "-" sends the words to standard output, where text.out picks them up. A GSTIN
    // broken over two lines would fail the search as surely as a cut one.
    printkit::Run text = printkit::run({"pdftotext", "-raw", printkit::save(dir, "gstr1.pdf", pdf), "-"});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find(gstin), std::string::npos) << text.out.substr(0, 3000);
}


// The document runs across the long side of the paper, so amounts in crores
// print whole beside the GSTINs (on a portrait page the B2B total was cut).
TEST(Gstr1Tables, AmountsInCroresPrintWholeAcrossThePage)
{
    kit::GstCompany g;
    // Amounts are in paise: 9004900000 is 9,00,49,000.00, and 18% of it is the 1,62,08,820.00
    // looked for below.
    g.post({.date = 20260410, .party = g.mumbai, .items = {{g.fan, 9004900000}}});
    const std::string gstin = g.books().ledger_by_id(g.mumbai)->gstin;
    const RTable t = gstr1_tables_table(g.books(), 20260401, 20260630);

    PdfPage page;
    draw_gstr1_tables(page, g.books(), t);
    // Checked after drawing, since the page is handed over with no size set here.
    EXPECT_GT(page.width, page.height);
    std::string pdf;
    write_vector_pdf(pdf, page);
    kit::TempDir dir;
    printkit::Run text = printkit::run({"pdftotext", "-raw", printkit::save(dir, "gstr1.pdf", pdf), "-"});
    ASSERT_EQ(text.status, 0);
    EXPECT_NE(text.out.find(gstin), std::string::npos) << text.out.substr(0, 3000);
    EXPECT_NE(text.out.find("9,00,49,000.00"), std::string::npos) << text.out.substr(0, 3000);
    // The search above is met by one whole print of the figure; this one catches another cell
    // where the same figure was shortened to "..".
    EXPECT_EQ(text.out.find("9,00,49,0.."), std::string::npos);
    EXPECT_NE(text.out.find("1,62,08,820.00"), std::string::npos) << text.out.substr(0, 3000);
}

}

