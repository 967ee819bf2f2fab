// The GSTR-1 summary and its section tables through the engine's dispatch, over the GST
// fixture company: the lines and their drill keys, the net liability with notes and
// B2C (Others) cess, and each section's layout, totals and empty form.
#include "reports/drill.h"
#include "reports/run.h"
#include "tests/kit/gst_fixture.h"

#include <gtest/gtest.h>

#include "tests/reports/rtable_text.h"

#include <functional>

namespace {

// Each test posts vouchers to its own fixture company, runs a report through run_report and
// compares rows as text, with cells joined by '|', so a blank cell shows as two bars side by side.
// The queries cover April 2026, and vouchers posted here without a date are shown on 10-Apr-26,
// inside that period. Amounts go in as paise and come out as rupees: 500000 reads 5,000.00. The
// tests move from the summary to the sections: one follows a summary line's drill key into its
// table, and the last asks for tables directly by word.
RQuery query(const std::string& kind, const std::string& word = {})
{
    RQuery q;
    q.kind = kind;
    q.from = 20260401;
    q.to = 20260430;
    // For "gstr1sec" this field carries the section's word, such as "cdnr"; the summary leaves it
    // empty.
    q.vtype = word;
    return q;
}

// Gives the first row whose label begins with the text, or null. The pointer leads into the
// section's own rows, so the table must outlive it.
const RRow* row_starting(const RSection& s, const std::string& start)
{
    for (const RRow& r : s.rows)
        if (!r.cells.empty() && r.cells[0].starts_with(start)) return &r;
    return nullptr;
}

TEST(Gstr1Report, EmptyPeriod)
{
    kit::GstCompany g;
    const RTable t = run_report(g.books(), query("gstr1"));
    EXPECT_EQ(t.title, "GSTR-1");
    EXPECT_EQ(t.company, "GST Traders  GSTIN " + g.books().info.gstin + "   1-Apr-26 to 30-Apr-26");
    EXPECT_EQ(t.corrections, 0);
    ASSERT_EQ(t.sections.size(), 1u);
    const RSection& s = t.sections[0];
    EXPECT_EQ(s.headers, (std::vector<std::string>{"Table / Section", "Entries", "Taxable Value", "IGST", "CGST", "SGST",
                                                   "Cess", "Invoice Value"}));
    EXPECT_EQ(s.align, "lrrrrrrr");
    // A count of zero prints as 0 but a zero amount prints blank. The nil rated line has no count,
    // so its Entries cell is blank as well.
    EXPECT_EQ(rtext::cell_rows(s), (std::vector<std::string>{
                              "4A, 4B, 6B, 6C - B2B, SEZ, DE Invoices|0||||||",
                              "5 - B2C (Large) Invoices|0||||||",
                              "7 - B2C (Others)|0||||||",
                              "8 - Nil rated, exempted and non-GST supplies|||||||",
                              "9B - Credit / Debit Notes (Registered)|0||||||",
                              "9B - Credit / Debit Notes (Unregistered)|0||||||",
                              "12 - HSN-wise summary: B2B|0||||||",
                              "12 - HSN-wise summary: B2C|0||||||",
                              "13 - Documents issued (0 cancelled)|0||||||",
                              "14 - Supplies through e-commerce operators|0||||||",
                          }));
    // These words stand in the order of the lines above, because the loop pairs them by index.
    // That holds only while there is no reverse charge invoice, which would add a line after the
    // first.
    const std::vector<std::string> words = {"b2b", "b2cl", "b2cs", "exemp", "cdnr", "cdnur", "hsnb2b", "hsnb2c", "docs", "eco"};
    for (size_t i = 0; i < words.size(); ++i) {
        EXPECT_EQ(s.rows[i].drill, "gstr1sec~" + words[i]);
        EXPECT_TRUE(s.rows[i].bold);
    }
    ASSERT_TRUE(s.has_total);
    EXPECT_EQ(rtext::cells(s.total), "Total liability (net of notes)|||||||");
}

TEST(Gstr1Report, LiabilityNetOfNotes)
{
    struct Case {
        const char* id;
        std::function<void(kit::GstCompany&)> setup;
        // The notes_row is whichever summary line the case is about: the third case puts the B2C
        // (Others) line here. Its text up to the first bar is also the label used to find the row.
        std::string notes_row, total_row;
    };
    const std::vector<Case> cases = {
        {"2.1 a registered credit note subtracts; its own line is unsigned",
         [](kit::GstCompany& g) {
             g.post({.party = g.jaipur, .items = {{g.fan, 500000}}});
             // CGST is 450.00 on the sale less 90.00 on the note, which leaves 360.00; SGST is the
             // same.
             g.post({.type = "Credit Note", .party = g.jaipur, .items = {{g.fan, 100000}}});
         },
         "9B - Credit / Debit Notes (Registered)|1|1,000.00||90.00|90.00||1,180.00",
         "Total liability (net of notes)||4,000.00||360.00|360.00||"},
        {"2.2 a debit note adds",
         [](kit::GstCompany& g) {
             g.post({.party = g.jaipur, .items = {{g.fan, 500000}}});
             g.post({.type = "Credit Note", .party = g.jaipur, .items = {{g.fan, 100000}}});
             // Taxable value is 5,000.00 - 1,000.00 + 500.00 = 4,500.00, while the 9B line adds
             // both notes without sign, giving 1,500.00.
             g.post({.type = "Debit Note", .party = g.jaipur, .items = {{g.fan, 50000}}});
         },
         "9B - Credit / Debit Notes (Registered)|2|1,500.00||135.00|135.00||1,770.00",
         "Total liability (net of notes)||4,500.00||405.00|405.00||"},
        {"2.3 B2C (Others) cess is owed like B2B cess",
         [](kit::GstCompany& g) {
             g.post({.party = g.walkin, .items = {{g.fan, 100000}}, .taxes = {{g.cess, 10000}}});
             // Cess of 100.00 from the walk-in sale and 50.00 from this one must reach the total
             // as 150.00; counting B2B alone would give 50.00.
             g.post({.party = g.jaipur, .items = {{g.fan, 100000}}, .taxes = {{g.cess, 5000}}});
         },
         "7 - B2C (Others)|1|1,000.00||90.00|90.00|100.00|",
         "Total liability (net of notes)||2,000.00||180.00|180.00|150.00|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new company for each case keeps the vouchers of one out of the totals of the next.
        kit::GstCompany g;
        c.setup(g);
        const RTable t = run_report(g.books(), query("gstr1"));
        const std::string first = c.notes_row.substr(0, c.notes_row.find('|'));
        const RRow* row = row_starting(t.sections.at(0), first);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(rtext::cells(*row), c.notes_row);
        EXPECT_EQ(rtext::cells(t.sections[0].total), c.total_row);
    }
}

TEST(Gstr1Report, ReverseChargeLineAndDrillIntoSections)
{
    kit::GstCompany g;
    // Two B2B invoices with only this one on reverse charge, so the sub-line's count of 1 shows
    // that it doesn't simply repeat the B2B count.
    g.post({.party = g.mumbai, .items = {{g.fan, 100000}}, .rcm = true});
    g.post({.party = g.mumbai, .items = {{g.fan, 100000}}});
    g.post({.type = "Credit Note", .party = g.jaipur, .items = {{g.fan, 100000}}});
    const RQuery q = query("gstr1");
    const RTable t = run_report(g.books(), q);
    const RSection& s = t.sections.at(0);
    ASSERT_GE(s.rows.size(), 2u);
    EXPECT_EQ(rtext::cells(s.rows[1]), "    of which on Reverse Charge (4B)|1");
    EXPECT_EQ(s.rows[1].level, 1);
    EXPECT_FALSE(s.rows[1].bold);
    EXPECT_EQ(s.rows[1].drill, "");

    // Enter on the 9B line.
    const RRow* notes = row_starting(s, "9B - Credit / Debit Notes (Registered)");
    // The reverse charge sub-line has moved the later lines down by one, so the 9B line is looked
    // up by its label and not by a fixed index.
    ASSERT_NE(notes, nullptr);
    // The key names only the report and the section; the period comes from the query passed with
    // it, which the check of sec.from below confirms.
    const RQuery next = parse_drill_key(q, notes->drill);
    EXPECT_EQ(next.kind, "gstr1sec");
    EXPECT_EQ(next.vtype, "cdnr");
    const RTable sec = run_report(g.books(), next);
    EXPECT_EQ(sec.title, "GSTR-1: Credit / Debit Notes - Registered (9B)");
    EXPECT_EQ(sec.from, 20260401);
    ASSERT_EQ(sec.sections.size(), 1u);
    EXPECT_EQ(rtext::cell_rows(sec.sections[0]),
              (std::vector<std::string>{
                  "08AAPFJ1234K1Z5|Jaipur Stores|1|10-Apr-26|C|08-Rajasthan|N|1,180.00|18|1,000.00||90.00|90.00"}));
    EXPECT_TRUE(sec.sections[0].rows[0].drill.starts_with("voucher:"));
    EXPECT_EQ(rtext::cells(sec.sections[0].total), "Total|1 notes||||||||1,000.00||90.00|90.00");
}

TEST(Gstr1Report, Sections)
{
    kit::GstCompany g;
    // Two rates on one invoice give two B2B rows, each showing the whole value of 1,380.00
    // (1,000.00 + 180.00 tax + 200.00 nil rated). The total still counts one invoice, and the
    // 200.00 appears again in the nil rated table.
    const int64_t inv = g.post({.party = g.mumbai, .items = {{g.fan, 100000}, {g.book, 20000}}, .number = "M-1"});
    // An item with an empty HSN code, which the HSN table must list as "(not given)" under the
    // item's own name.
    const int64_t blank = g.item("Loose Goods", "", 5);
    g.post({.party = g.walkin, .items = {{blank, 30000, 3}}, .number = "W-1"});
    // The value in the HSN table includes the cess: 100.00 + 9.00 + 9.00 + 7.00 = 125.00, though
    // that table has no cess cell.
    g.post({.party = g.walkin, .items = {{g.fan, 10000}}, .taxes = {{g.cess, 700}}, .number = "W-2"});
    struct Case {
        const char* word;
        const char* title;
        std::vector<std::string> rows;
        std::string total;
    };
    const std::string voucher = "voucher:" + std::to_string(inv);
    // The last two entries pin the fallback: an unknown word and an empty one both give the
    // documents table. An empty expected total means that the section has no total row, as with
    // "exemp" and "docs".
    const std::vector<Case> cases = {
        {"b2b", "GSTR-1: B2B Invoices (4A, 4B, 6B, 6C)",
         {"27AAPFM5678K1ZE|Mumbai Mart|M-1|10-Apr-26|1,380.00|27-Maharashtra|N||200.00|||",
          "27AAPFM5678K1ZE|Mumbai Mart|M-1|10-Apr-26|1,380.00|27-Maharashtra|N|18|1,000.00|180.00||"},
         "Total|1 invoices|||||||1,200.00|180.00||"},
        {"b2cl", "GSTR-1: B2C (Large) Invoices (5)", {"(nothing in this table)"}, "Total|0||||||"},
        {"cdnur", "GSTR-1: Credit / Debit Notes - Unregistered (9B)", {"(nothing in this table)"}, "Total|0||||||"},
        {"b2cs", "GSTR-1: B2C (Others) (7)",
         {"OE|INTRA|08-Rajasthan|5|300.00||7.50|7.50||", "OE|INTRA|08-Rajasthan|18|100.00||9.00|9.00|7.00|"},
         "Total||||400.00||16.50|16.50|7.00|"},
        {"exemp", "GSTR-1: Nil rated, exempted and non-GST supplies (8)",
         {"Inter-State supplies to registered persons||200.00|", "Intra-State supplies to registered persons|||",
          "Inter-State supplies to unregistered persons|||", "Intra-State supplies to unregistered persons|||"},
         ""},
        {"hsnb2c", "GSTR-1: HSN-wise summary - B2C (12)",
         {"(not given)|Loose Goods|NOS|3|315.00|5|300.00||7.50|7.50",
          "8414|" + std::string() + "|NOS|1|125.00|18|100.00||9.00|9.00"},
         "Total||||440.00||400.00||16.50|16.50"},
        {"eco", "GSTR-1: Supplies through e-commerce operators (14)", {"(nothing in this table)"}, "Total|||||||"},
        {"docs", "GSTR-1: Documents issued (13)", {"Invoices for outward supply|M-1|W-2|3|0|3"}, ""},
        {"anything", "GSTR-1: Documents issued (13)", {"Invoices for outward supply|M-1|W-2|3|0|3"}, ""},
        {"", "GSTR-1: Documents issued (13)", {"Invoices for outward supply|M-1|W-2|3|0|3"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const RTable t = run_report(g.books(), query("gstr1sec", c.word));
        EXPECT_EQ(t.title, c.title);
        ASSERT_EQ(t.sections.size(), 1u);
        // A copy, since the HSN case edits a row before comparing.
        std::vector<std::string> rows = rtext::cell_rows(t.sections[0]);
        // The HSN list's own description of 8414 is whatever the code list says.
        if (std::string(c.word) == "hsnb2c" && rows.size() == 2) {
            const size_t a = rows[1].find('|'), b = rows[1].find('|', a + 1);
            // Cuts the text between the first two bars and keeps both bars, so "8414|some
            // text|NOS" becomes "8414||NOS" and matches the expected row's blank cell.
            rows[1].erase(a + 1, b - a - 1);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(t.sections[0].has_total ? rtext::cells(t.sections[0].total) : "", c.total);
        if (std::string(c.word) == "b2b") {
            // Both rate rows of the invoice must open the same voucher.
            for (const RRow& r : t.sections[0].rows) EXPECT_EQ(r.drill, voucher);
        }
    }
}

}
