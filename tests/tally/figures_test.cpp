// Tally files that used to import to wrong figures or with no word about what was left
// out: a top-level group's nature through a round trip, opening bills of a company made
// from files, vouchers carrying neither GUID nor number imported again, a renamed
// built-in type, amounts that are not numbers, overlong texts, cut files, text that is not
// valid UTF-16 and blocks past the bounds of one block.
#include "core/books.h"
#include "core/save_masters.h"
#include "core/text_limits.h"
#include "core/voucher_io.h"
#include "reports/run.h"
#include "tally/export.h"
#include "tally/import.h"
#include "tally/xml_reader.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "tests/tally/export_fixture.h"
#include "tests/tally/tally_xml.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Three ledgers. Tests that count ledgers build on this: a file of kMasters and one more ledger
// that is taken must report 4.
const std::string kMasters = tx::ledger("Ram Traders", "Sundry Debtors") + tx::ledger("Sales GST", "Sales Accounts") +
                             tx::ledger("Cash Box", "Cash-in-Hand");

// Goes through a real file, so the bytes are read from disk. The folder lasts until the import has
// returned. Called again with the same company, it imports on top of what is there, which the
// tests on repeated files and on the books' beginning use.
TallyImportResult import_bytes(kit::Company& co, const std::string& bytes)
{
    kit::TempDir dir;
    const std::string path = dir.file("Day Book.xml");
    EXPECT_TRUE(kit::write_file(path, bytes));
    return import_tally_file(co.books(), path, {});
}

bool has_issue(const TallyImportResult& r, const std::string& part)
{
    return std::any_of(r.issues.begin(), r.issues.end(),
                       [&](const std::string& i) { return i.find(part) != std::string::npos; });
}

std::string issues_of(const TallyImportResult& r)
{
    std::string out;
    // Cut to 200 bytes each because this text goes into failure messages, and some tests feed
    // texts of megabytes.
    for (const std::string& i : r.issues) out += i.substr(0, 200) + "\n";
    return out;
}

// Every line of a report's sections, without what Enter opens.
std::string report_text(Books& b, const std::string& kind)
{
    RQuery q;
    q.kind = kind;
    q.from = 20260401;
    q.to = 20270331;
    const RTable t = run_report(b, q);
    std::string out;
    for (const RSection& s : t.sections) {
        out += "[" + s.title + "]\n";
        // Ends each cell with a bar, so a figure that moves to another column changes the text
        // even when its digits stay the same.
        auto row = [&](const RRow& r) {
            for (const std::string& c : r.cells) out += c + "|";
            out += "\n";
        };
        for (const RRow& r : s.rows) row(r);
        row(s.total);
        for (const RRow& r : s.closing) row(r);
    }
    return out;
}

TEST(TallyFigures, RoundTripKeepsEveryGroupsNatureAndTheStatements)
{
    kit::Company source(kit::company_info("A & B Co."));
    tfx::fill(source);
    Books& b = source.books();
    // This group and the three after it stand at the top, one for each of the natures I, E, L and
    // A. With no parent to take a nature from, the files have to carry it themselves.
    source.group("Commission Income", "", 'I');
    // Built field by field because gross has to be set along with the nature; the query on natures
    // below compares both.
    Group site;
    site.name = "Site Costs";
    site.nature = 'E';
    site.gross = true;
    save_group(b, site);
    source.group("Loans Taken", "", 'L');
    source.group("Deposits Given", "", 'A');
    const int64_t agent = source.ledger("Agent Commission", "Commission Income");
    const int64_t wages = source.ledger("Site Wages", "Site Costs");
    const int64_t cash = b.ledger_by_name("Cash")->id;
    // A positive amount is a debit, and the lines of a voucher sum to zero. The receipt brings
    // 250000 of income and the payment 40000 of cost, so the two groups add 210000 to the result
    // that the statements show.
    Voucher receipt = kit::voucher(b, "Receipt", 20260420, {kit::line_of(cash, 250000), kit::line_of(agent, -250000)});
    save_voucher(b, receipt);
    Voucher payment = kit::voucher(b, "Payment", 20260421, {kit::line_of(wages, 40000), kit::line_of(cash, -40000)});
    save_voucher(b, payment);
    // The two openings cancel out, -5000000 against 5000000, so they leave the sum of the opening
    // balances as it was.
    source.ledger("Bank Loan", "Loans Taken", -5000000);
    source.ledger("Rent Deposit", "Deposits Given", 5000000);

    kit::TempDir dir;
    write_tally_files(b, "A & B Co.", dir.path());
    kit::Company copy(kit::company_info("A & B Co."));
    // Masters go in first, since the vouchers name ledgers that this file brings.
    for (const char* file : {"/A___B_Co_-Masters.xml", "/A___B_Co_-Vouchers.xml"}) {
        const TallyImportResult r = import_tally_file(copy.books(), dir.path() + file, {});
        EXPECT_EQ(r.failed, 0) << file << "\n" << issues_of(r);
    }
    // Sorted by name, so that the lists of the two companies can be compared whatever ids the
    // groups were given.
    const std::string natures = "SELECT name, nature, gross, COALESCE((SELECT p.name FROM groups p WHERE p.id=g.parent),'')"
                                " FROM groups g ORDER BY name";
    EXPECT_EQ(copy.text("SELECT group_concat(name||':'||nature||gross, ',') FROM (" + natures + ")"),
              source.text("SELECT group_concat(name||':'||nature||gross, ',') FROM (" + natures + ")"));
    // Fixed values beside the comparison, so that two companies agreeing on a wrong nature do not
    // pass. In the next check E1 is the nature E followed by gross as 1.
    EXPECT_EQ(copy.text("SELECT nature FROM groups WHERE name='Commission Income'"), "I");
    EXPECT_EQ(copy.text("SELECT nature||gross FROM groups WHERE name='Site Costs'"), "E1");
    for (const char* kind : {"bs", "pl"}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(report_text(copy.books(), kind), report_text(b, kind));
    }
}

// Opening bills due after the books begin and before, a purchase under reverse charge and an
// item's cess (on the value and on the quantity) come back from the Tally files as the
// books hold them.
TEST(TallyFigures, RoundTripKeepsDueDatesReverseChargeAndCess)
{
    kit::Company source(kit::company_info("A & B Co."));
    Books& b = source.books();
    const int64_t shah = kit::party(source, "Shah Traders", 0, "Sundry Creditors");
    // A copy of the stored ledger is changed and saved together with its bills, whose amounts add
    // up to the opening: -300000 and -200000 make -500000, a credit, as fits a creditor.
    Ledger party = *b.ledger_by_id(shah);
    party.opening = -500000;
    const std::vector<BillAlloc> bills = {kit::bill("New Ref", "B1", -300000, 20260516),
                                          kit::bill("New Ref", "B2", -200000, 20260310)};
    b.save_ledger(party, &bills);
    const int64_t purchases = source.ledger("Purchase GST", "Purchase Accounts");
    Item cigar = *b.item_by_id(source.item("Cigar"));
    cigar.gst_rate = 28;
    // Both kinds of cess at once, 21 per cent on the value and 4.17 on the quantity, so that one
    // cannot come back in place of the other unnoticed.
    cigar.cess_rate = 21;
    cigar.cess_qty = 4.17;
    save_item(b, cigar);
    Voucher p = kit::voucher(b, "Purchase", 20260415, {kit::line_of(purchases, 100000), kit::line_of(shah, -100000)},
                             shah, "P-1");
    // Set on P-1 and left off P-2, so an import that gave the flag to both or to neither would
    // fail.
    p.rcm = true;
    save_voucher(b, p);
    Voucher q = kit::voucher(b, "Purchase", 20260416, {kit::line_of(purchases, 50000), kit::line_of(shah, -50000)},
                             shah, "P-2");
    save_voucher(b, q);

    kit::TempDir dir;
    write_tally_files(b, "A & B Co.", dir.path());
    kit::Company copy(kit::company_info("A & B Co."));
    for (const char* file : {"/A___B_Co_-Masters.xml", "/A___B_Co_-Vouchers.xml"}) {
        const TallyImportResult r = import_tally_file(copy.books(), dir.path() + file, {});
        EXPECT_EQ(r.failed, 0) << file << "\n" << issues_of(r);
    }
    // Each query runs on both companies and the texts must agree. Opening bills are the rows of
    // bills with no voucher, and the party and item are found by name, not by id.
    for (const char* sql :
         {"SELECT group_concat(b.name||':'||b.due||':'||b.amount, ',') FROM bills b JOIN ledgers l ON l.id=b.ledger"
          " WHERE l.name='Shah Traders' AND b.voucher IS NULL",
          "SELECT group_concat(number||':'||rcm, ',') FROM (SELECT number, rcm FROM vouchers ORDER BY number)",
          "SELECT gst_rate||':'||cess_rate||':'||cess_qty FROM items WHERE name='Cigar'"}) {
        SCOPED_TRACE(sql);
        EXPECT_EQ(copy.text(sql), source.text(sql));
    }
    EXPECT_EQ(copy.text("SELECT group_concat(number||':'||rcm, ',') FROM (SELECT number, rcm FROM vouchers"
                        " ORDER BY number)"),
              "P-1:1,P-2:0");
    EXPECT_EQ(copy.text("SELECT group_concat(b.due, ',') FROM bills b WHERE b.voucher IS NULL"), "20260516,20260310");
    // SQLite writes the real number 21 as 21.0 when it joins it to text.
    EXPECT_EQ(copy.text("SELECT cess_rate||':'||cess_qty FROM items WHERE name='Cigar'"), "21.0:4.17");
}

// A masters file with opening bills, then a day book of an earlier year, into a new
// company: the bills carry the books beginning the day book moved the company to.
TEST(TallyFigures, OpeningBillsFollowTheBooksBeginning)
{
    kit::Company co;
    // The bill is dated 15 March 2024 in the file, yet after the first import it stands at
    // 20260401, where the new company's books begin. The voucher of 10 June 2024 then moves that
    // beginning back to 20240401, the start of its financial year, and the one bill has to move
    // along without being doubled.
    const std::string party =
        "<LEDGER NAME=\"Ram Traders\" ACTION=\"Create\"><PARENT>Sundry Debtors</PARENT>"
        "<ISBILLWISEON>Yes</ISBILLWISEON><OPENINGBALANCE>-1000.00</OPENINGBALANCE>"
        "<BILLALLOCATIONS.LIST><NAME>INV-9</NAME><BILLDATE>20240315</BILLDATE>"
        "<OPENINGBALANCE>-1000.00</OPENINGBALANCE></BILLALLOCATIONS.LIST></LEDGER>";
    TallyImportResult r = import_bytes(co, tx::envelope({party, tx::ledger("Sales GST", "Sales Accounts")}));
    ASSERT_EQ(r.ledgers, 2) << issues_of(r);
    EXPECT_EQ(co.scalar("SELECT date FROM bills WHERE voucher IS NULL"), 20260401);
    r = import_bytes(co, tx::envelope({tx::voucher("Sales", "20240610", "S-1",
                                                   tx::entry("Ram Traders", "-50.00") + tx::entry("Sales GST", "50.00"))}));
    ASSERT_EQ(r.vouchers, 1) << issues_of(r);
    EXPECT_EQ(co.scalar("SELECT v FROM meta WHERE k='books_from'"), 20240401);
    EXPECT_EQ(co.scalar("SELECT date FROM bills WHERE voucher IS NULL"), 20240401);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM bills WHERE voucher IS NULL"), 1);
}

std::string unnumbered(const std::string& type, const std::string& date, const std::string& body)
{
    // Carries neither a GUID nor a VOUCHERNUMBER, so an import can know such a voucher again only
    // by its contents.
    return "<VOUCHER VCHTYPE=\"" + type + "\" ACTION=\"Create\"><DATE>" + date + "</DATE><VOUCHERTYPENAME>" + type +
           "</VOUCHERTYPENAME>" + body + "</VOUCHER>";
}

TEST(TallyFigures, VouchersWithoutGuidOrNumberAreImportedOnce)
{
    kit::Company co;
    const std::string pay = unnumbered("Payment", "20260412", tx::entry("Ram Traders", "-70.00") + tx::entry("Cash Box", "70.00"));
    // The two receipts share date, party and amounts and differ in the narration alone; the two
    // payments do not differ at all. With the sale that makes 5 vouchers, and none may be taken
    // for a repeat of another within the one file.
    const std::vector<std::string> blocks = {
        kMasters,
        unnumbered("Receipt", "20260410",
                   "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME><NARRATION>first</NARRATION>" +
                       tx::entry("Cash Box", "-100.00") + tx::entry("Ram Traders", "100.00")),
        unnumbered("Receipt", "20260410",
                   "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME><NARRATION>second</NARRATION>" +
                       tx::entry("Cash Box", "-100.00") + tx::entry("Ram Traders", "100.00")),
        pay, pay, // the same twice: both are vouchers of the file
        unnumbered("Sales", "20260411", tx::entry("Ram Traders", "-30.00") + tx::entry("Sales GST", "30.00")),
    };
    const std::string file = tx::envelope(blocks);
    const TallyImportResult first = import_bytes(co, file);
    EXPECT_EQ(first.vouchers, 5) << issues_of(first);
    // The same file again, and now all 5 are skipped. Twins are kept within a file but recognised
    // against the books, so the match by contents must not count a voucher that the same run has
    // just saved.
    const TallyImportResult second = import_bytes(co, file);
    EXPECT_EQ(second.vouchers, 0) << issues_of(second);
    EXPECT_EQ(second.skipped, 5);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 5);
    // A voucher that differs in one amount is not the same one.
    const TallyImportResult third = import_bytes(
        co, tx::envelope({unnumbered("Payment", "20260412",
                                     tx::entry("Ram Traders", "-71.00") + tx::entry("Cash Box", "71.00"))}));
    EXPECT_EQ(third.vouchers, 1);
}

TEST(TallyFigures, RenamedBuiltInTypeKeepsItsVouchers)
{
    // RESERVEDNAME can stand as an attribute of the type or as an element inside it; both forms
    // must lead to the same base.
    for (const bool as_attribute : {true, false}) {
        SCOPED_TRACE(as_attribute ? "attribute" : "child");
        kit::Company co;
        const std::string reserved = as_attribute ? "" : "<RESERVEDNAME>Sales</RESERVEDNAME>";
        // The type names itself as its parent, so following PARENT leads nowhere, and RESERVEDNAME
        // is what says that it is a Sales type.
        const std::string type = std::string("<VOUCHERTYPE NAME=\"Tax Invoice\"") +
                                 (as_attribute ? " RESERVEDNAME=\"Sales\"" : "") +
                                 " ACTION=\"Create\"><NAME.LIST><NAME>Tax Invoice</NAME></NAME.LIST>"
                                 "<PARENT>Tax Invoice</PARENT>" +
                                 reserved + "</VOUCHERTYPE>";
        // Reaches its base in two steps: the parent is Tax Invoice, whose reserved name is Sales.
        // This block has no RESERVEDNAME of its own.
        const std::string child = "<VOUCHERTYPE NAME=\"Counter Bill\" ACTION=\"Create\"><PARENT>Tax Invoice</PARENT></VOUCHERTYPE>";
        const TallyImportResult r = import_bytes(
            co, tx::envelope({kMasters, type, child,
                              tx::voucher("Tax Invoice", "20260410", "T-1",
                                          tx::entry("Ram Traders", "-50.00") + tx::entry("Sales GST", "50.00")),
                              tx::voucher("Counter Bill", "20260410", "C-1",
                                          tx::entry("Ram Traders", "-20.00") + tx::entry("Sales GST", "20.00"))}));
        EXPECT_EQ(r.vtypes, 2) << issues_of(r);
        EXPECT_EQ(r.vouchers, 2) << issues_of(r);
        EXPECT_EQ(co.text("SELECT group_concat(base, ',') FROM (SELECT base FROM vtypes WHERE name IN"
                          " ('Tax Invoice','Counter Bill') ORDER BY name)"),
                  "Sales,Sales");
    }
}

TEST(TallyFigures, AmountsThatAreNotNumbersRefuseTheirVoucher)
{
    // The two sides are opposite in sign, so a refusal comes from reading an amount and not from a
    // voucher out of balance. Taken forms include the Indian grouping 1,00,070.00, a minus in
    // brackets, and Dr or Cr behind the number, where 70 Dr stands for -70.00. In the last two
    // cases the debit is good, and one bad credit is enough to refuse the whole voucher.
    const struct {
        const char* debit;
        const char* credit;
        bool taken;
    } cases[] = {{"-1e20", "1e20", false},          {"-NaN", "NaN", false},     {"-inf", "inf", false},
                 {"-1E+20", "1E+20", false},        {"-70.00", "70.00", true},  {"-1,00,070.00", "1,00,070.00", true},
                 {"(-)70.00", "70.00", true},       {"70 Dr", "70 Cr", true},
                 {"-70.00", "70.00 xyz", false},    {"-70.00", "7 0.00", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.credit);
        kit::Company co;
        const TallyImportResult r = import_bytes(
            co, tx::envelope({kMasters, tx::voucher("Payment", "20260412", "P-1",
                                                    tx::entry("Ram Traders", c.debit) + tx::entry("Cash Box", c.credit))}));
        // A refused voucher counts once as failed, not once per line, even where both of its
        // amounts are bad.
        EXPECT_EQ(r.vouchers, c.taken ? 1 : 0) << issues_of(r);
        EXPECT_EQ(r.failed, c.taken ? 0 : 1);
        if (!c.taken) {
            EXPECT_TRUE(has_issue(r, "is not a number")) << issues_of(r);
        }
        // Counts vouchers that have no entries: a refusal must not leave the head of a voucher
        // behind in the books.
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers v WHERE NOT EXISTS"
                            " (SELECT 1 FROM entries e WHERE e.voucher=v.id)"),
                  0);
    }
    // A voucher whose every line comes to nothing is not saved either.
    kit::Company co;
    const TallyImportResult r = import_bytes(
        co, tx::envelope({kMasters, tx::voucher("Payment", "20260412", "P-1",
                                                tx::entry("Ram Traders", "0") + tx::entry("Cash Box", "0.00"))}));
    // 0 and 0.00 are good numbers, but such lines are dropped, so nothing remains to save and the
    // issue speaks of lines, not of a bad number.
    EXPECT_EQ(r.vouchers, 0);
    EXPECT_TRUE(has_issue(r, "The voucher has no lines")) << issues_of(r);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 0);
}

TEST(TallyFigures, OverlongTextsAreCutWithANote)
{
    kit::Company co;
    // 10 << 20 is 10485760 characters. The field is cut to 4096 but the voucher is still taken, so
    // a block of this length has to lie within kMaxBlockBytes.
    const std::string narration(10 << 20, 'n');
    const std::string address = "<ADDRESS.LIST><ADDRESS>" + std::string(5000, 'a') + "</ADDRESS></ADDRESS.LIST>";
    const TallyImportResult r = import_bytes(
        co, tx::envelope({kMasters + tx::ledger("Long Address", "Sundry Debtors", address),
                          tx::voucher("Payment", "20260412", "P-1",
                                      "<NARRATION>" + narration + "</NARRATION>" + tx::entry("Ram Traders", "-70.00") +
                                          tx::entry("Cash Box", "70.00"))}));
    EXPECT_EQ(r.vouchers, 1) << issues_of(r);
    EXPECT_EQ(co.scalar("SELECT length(narration) FROM vouchers"), int64_t(kFieldTextLimit));
    EXPECT_EQ(co.scalar("SELECT length(address) FROM ledgers WHERE name='Long Address'"), int64_t(kFieldTextLimit));
    // The note must say where the cut was made: the voucher by its number, the ledger by its kind
    // and name, then the field and the limit.
    EXPECT_TRUE(has_issue(r, "P-1: NARRATION cut to 4096 characters")) << issues_of(r);
    EXPECT_TRUE(has_issue(r, "LEDGER Long Address: ADDRESS cut to 4096 characters")) << issues_of(r);
}

// What a file leaves out is named: a cut last block, a DOCTYPE, text that is not UTF-16
// and characters that are not characters (stored as U+FFFD, never as themselves).
TEST(TallyFigures, WhatIsLeftOutIsNamed)
{
    const std::string whole = tx::envelope({kMasters, tx::ledger("Second", "Sundry Debtors")});
    // Keeps 30 characters of the block: 21 up to the quote that closes the name, one space, and 8
    // for ACTION with its equals sign and opening quote. The file thus stops inside an attribute,
    // and kCutOff quotes just that much.
    const std::string cut = whole.substr(0, whole.find("<LEDGER NAME=\"Second\"") + 30);
    const std::string kCutOff = "Block <LEDGER NAME=\"Second\" ACTION=\" is cut off by the end of the file: not imported";
    const std::string doctype = "<!DOCTYPE x [<!ENTITY e \"v\">]>" + whole;
    auto utf16 = [](const std::string& s) { return tx::utf16le(s, true); };
    // "Bad" followed by a lone low surrogate, U+FFFF and a lone high surrogate.
    std::string bad = utf16(tx::envelope({tx::ledger("Bad@", "Sundry Debtors")}));
    // The length 2 is given because the zero byte would otherwise end the literal; the pair is the
    // character @ in UTF-16 little-endian. The search gives the first one, so the bad units go in
    // at one place.
    const size_t at = bad.find(std::string("@\0", 2));
    // Read low byte first, the six bytes are DC00, FFFF and D800. A pair needs the high surrogate
    // directly before the low one, which is not so here, so each of the three units counts for
    // itself in the note.
    bad.replace(at, 2, std::string("\x00\xDC\xFF\xFF\x00\xD8", 6));
    const struct {
        const char* what;
        std::string bytes;
        std::string issue;
        // Ledgers that must come in: the 3 of kMasters where Second is cut off, 4 where the file
        // is whole behind its DOCTYPE, and 1 where the file holds a single ledger with bad
        // characters, which is kept and not refused.
        int ledgers;
    } cases[] = {
        {"cut, UTF-16", utf16(cut), kCutOff, 3},
        {"cut, UTF-8", cut, kCutOff, 3},
        {"DOCTYPE", doctype, "The file declares a DOCTYPE: its declarations were not used", 4},
        {"not UTF-16", bad, "3 character(s) that are not valid text were replaced by U+FFFD", 1},
        {"U+FFFF in UTF-8 (the name is written twice)", tx::envelope({tx::ledger("Odd\xEF\xBF\xBFName", "Sundry Debtors")}),
         "2 character(s) that are not valid text were replaced by U+FFFD", 1},
        {"a reference to U+FFFF", tx::envelope({tx::ledger("Ref&#xFFFF;Name", "Sundry Debtors")}), "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Company co;
        const TallyImportResult r = import_bytes(co, c.bytes);
        EXPECT_EQ(r.ledgers, c.ledgers) << issues_of(r);
        // An empty issue asks for no note, as with the reference to U+FFFF; the count and the
        // stored names are still checked.
        if (!c.issue.empty()) {
            EXPECT_TRUE(has_issue(r, c.issue)) << issues_of(r);
        }
        // Looks for U+FFFF and U+FFFE themselves in the stored names, so a character that slipped
        // through unreplaced is found even in the case that asks for no note.
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE instr(name, char(65535))>0"
                            " OR instr(name, char(65534))>0"),
                  0);
    }
    kit::Company co;
    import_bytes(co, bad);
    // Each bad unit becomes one U+FFFD, which is EF BF BD in UTF-8: three in a row after Bad, not
    // one for the whole run.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE name='Bad\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD'"), 1);
}

// A block past the bounds of one block is refused, named, and the rest imports, from a
// file read in pieces and from a text in memory.
TEST(TallyFigures, BlockPastItsBoundIsRefused)
{
    std::string tiny = "<LEDGER NAME=\"Huge\"><PARENT>Sundry Debtors</PARENT>";
    // Runs kMaxBlockNodes + 1 times, so the empty elements alone go past the bound, whether or not
    // LEDGER and PARENT are counted with them.
    for (size_t i = 0; i <= kMaxBlockNodes; ++i) tiny += "<a/>";
    tiny += "</LEDGER>";
    // The text alone is 10 bytes over the bound, within just two elements, so the size and not the
    // number of elements has to refuse it.
    const std::string big = "<LEDGER NAME=\"Big\"><NOTE>" + std::string(kMaxBlockBytes + 10, 'x') + "</NOTE></LEDGER>";
    // Passes the bound by more than 1 MiB with no end tag, so the reader has to give the block up
    // without seeing its end and still find After in the envelope that follows.
    const std::string unclosed = "<TALLYMESSAGE><LEDGER NAME=\"Open\">" + std::string(kMaxBlockBytes + (1 << 20), 'y');
    const struct {
        const char* what;
        std::string text;
        std::string label;
        int ledgers;
    } cases[] = {
        {"many elements", tx::envelope({kMasters, tiny, tx::ledger("After", "Sundry Debtors")}),
         "Block <LEDGER NAME=\"Huge\"> is too large", 4},
        {"many bytes", tx::envelope({kMasters, big, tx::ledger("After", "Sundry Debtors")}),
         "Block <LEDGER NAME=\"Big\"> is too large", 4},
        {"never closed", tx::envelope({kMasters}) + unclosed + "</TALLYMESSAGE>" +
                             tx::envelope({tx::ledger("After", "Sundry Debtors")}),
         "Block <LEDGER NAME=\"Open\"> is too large", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kit::Company co;
        const TallyImportResult r = import_bytes(co, c.text);
        // Each case must give 4: the three of kMasters and After, which stands behind the refused
        // block and shows that reading went on.
        EXPECT_EQ(r.ledgers, c.ledgers) << issues_of(r);
        EXPECT_TRUE(has_issue(r, c.label)) << issues_of(r);
        // Nothing of a refused block may stay in the books, not even a ledger with just its name.
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers WHERE name IN ('Huge','Big','Open')"), 0);
    }
}

}
