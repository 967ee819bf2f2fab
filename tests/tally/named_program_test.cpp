// The real program, headless, importing hand-written Tally files that the books could
// take differently from what they say: a comment, CDATA section or processing
// instruction never closed between blocks, names in single quotes, stock with no godown,
// vouchers sharing a GUID, vouchers and masters the import changes. Every voucher and
// master is either saved as the file gives it or named in the list of issues, and the
// status counts every voucher; sqlite3 reads the books back.
#include "tests/tally/tally_program.h"

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

namespace {

using left_open::journal;
using tally_program::sqlite;

// The line of text on which what first stands.
std::string line_of(const std::string& text, const std::string& what)
{
    // The search result is used unchecked, so what has to occur in text; only its first occurrence
    // counts.
    const size_t at = text.find(what);
    // Lines count from 1: text with two newlines before the match gives "3". The expected issues
    // take their line numbers from here, so they stay right when the masters or the envelope grow.
    return std::to_string(1 + std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// text with what put before the nth "<TALLYMESSAGE" (from 1).
std::string before_block(std::string text, int n, const std::string& what)
{
    // text is taken by value, so the insertion works on a copy. For n = 2 the loop steps once,
    // from the first message to the second. n has to lie between 1 and the number of messages,
    // since a position that was not found cannot be inserted at.
    size_t at = text.find("<TALLYMESSAGE");
    while (--n > 0) at = text.find("<TALLYMESSAGE", at + 1);
    return text.insert(at, what + "\r\n    ");
}

// What purchase() relies on: the ledger its stock is allocated to, the unit of its quantities and
// its default item. A case that uses purchase() puts this in its masters.
const std::string kStock =
    tx::ledger("Purchase GST", "Purchase Accounts") + "<UNIT NAME=\"Nos\" ACTION=\"Create\"><NAME>Nos</NAME></UNIT>"
    "<STOCKITEM NAME=\"Widget\" ACTION=\"Create\"><BASEUNITS>Nos</BASEUNITS></STOCKITEM>";

// Without a parent the PARENT element is still written, but empty. Names go in as they are, so one
// with & or < would break the XML.
std::string godown(const std::string& name, const std::string& parent = "")
{
    return "<GODOWN NAME=\"" + name + "\" ACTION=\"Create\"><PARENT>" + parent + "</PARENT></GODOWN>";
}

// The amount is text with its sign and has to carry the sign of the entry it sits in, as "-20.00"
// does inside an entry of "-50.00". An empty name gives an allocation that names no cost centre.
std::string centres(const std::string& name, const std::string& amount)
{
    return "<CATEGORYALLOCATIONS.LIST><CATEGORY>Primary Cost Category</CATEGORY><COSTCENTREALLOCATIONS.LIST><NAME>" +
           name + "</NAME><AMOUNT>" + amount + "</AMOUNT></COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST>";
}

// A purchase from Ram Traders of 10 of the item for 100.00 and `more` to the purchase
// ledger beside it; `where` is the godown of its stock line (none, or a godown's name).
std::string purchase(const std::string& number, const std::string& where, const std::string& item = "Widget",
                     int more = 0)
{
    // The party is credited with stock and extra together: more = 20 gives "120.00", against
    // -20.00 of the extra entry and -100.00 of the stock line, so the voucher adds up to zero.
    const std::string total = std::to_string(100 + more) + ".00";
    // "none" leaves the element out, while "" writes it empty. These are two different inputs, and
    // the godown case tries both.
    const std::string stock_godown = where == "none" ? "" : "<GODOWNNAME>" + where + "</GODOWNNAME>";
    // The date is fixed, which is why issues about these vouchers begin with 12-Apr-26. With more
    // set, Purchase GST appears twice, once as an entry of its own and once as the allocation of
    // the stock line.
    return tx::voucher("Purchase", "20260412", number,
                       "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME>" + tx::entry("Ram Traders", total) +
                           (more ? tx::entry("Purchase GST", "-" + std::to_string(more) + ".00") : "") +
                           "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>" + item +
                           "</STOCKITEMNAME><RATE>10.00/Nos</RATE><ACTUALQTY> 10 Nos</ACTUALQTY>"
                           "<BILLEDQTY> 10 Nos</BILLEDQTY><AMOUNT>-100.00</AMOUNT>" + stock_godown +
                           "<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Purchase GST</LEDGERNAME><AMOUNT>-100.00</AMOUNT>"
                           "</ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>");
}

// A journal of the amount from Ram Traders, with a GUID, on the day of April.
std::string guid_journal(const std::string& number, int day, const std::string& amount, const std::string& guid)
{
    // The day is padded to two digits to keep the date at eight: day 5 gives 20260405. Ram Traders
    // gets the negative amount, which is the debit side in these files.
    return tx::voucher("Journal", "202604" + std::string(day < 10 ? "0" : "") + std::to_string(day), number,
                       tx::entry("Ram Traders", "-" + amount) + tx::entry("Sales GST", amount), guid);
}

// One run of the program: masters is imported first, then day_book into the same books. The counts
// cover the day book alone, and both issue lists are compared whole and in order, so an empty list
// means that no issue may appear.
struct Case {
    const char* name = "";
    std::string masters{};
    std::string day_book{};
    int saved = 0, skipped = 0, failed = 0; // the day book's vouchers
    std::vector<std::string> masters_issues{};
    std::vector<std::string> issues{};
    // Rows are written as sqlite gives them, with columns joined by | and a newline after each
    // row. Amounts in the books are whole hundredths with debits positive, so -100.00 in a file
    // reads back as 10000.
    std::vector<std::pair<std::string, std::string>> books{}; // query, rows it must give
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// A failure then shows the case's name in place of a dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// number sorts as text, which matches the numeric order here because the journals that use this
// query have one-digit numbers.
const std::string kJournals = "SELECT number||'|'||date FROM vouchers ORDER BY number";

std::vector<Case> cases()
{
    std::vector<Case> all;
    {
        Case c;
        c.name = "a comment and a processing instruction never closed between blocks";
        // The instruction lacks its closing ?> and stands before the second block, so kMasters is
        // read and the ledger Late is swallowed.
        c.masters = before_block(tx::envelope({left_open::kMasters, tx::ledger("Late", "Sundry Debtors")}), 2,
                                 "<?xml-stylesheet type=\"text/xsl\" href=\"tally.xsl\"");
        // Journal 1 stands before the comment and journals 2 to 4 after it, which gives one saved
        // and three failed: swallowed vouchers count as failed.
        c.day_book = before_block(tx::envelope({journal("1"), journal("2"), journal("3"), journal("4")}), 2,
                                  "<!-- not closed");
        c.saved = 1;
        c.failed = 3;
        // The instruction is named by its first 40 bytes.
        c.masters_issues = {"Processing instruction <?xml-stylesheet type=\"text/xsl\" href=\"t... at line " +
                            line_of(c.masters, "<?xml-") + " is never closed: what follows it was not imported "
                            "(0 voucher(s))"};
        // The opening text is quoted up to the end of its line, here shorter than the 40-byte
        // limit. The count in brackets is the same three vouchers that the status reports as
        // failed.
        c.issues = {"Comment <!-- not closed at line " + line_of(c.day_book, "<!--") +
                    " is never closed: what follows it was not imported (3 voucher(s))"};
        // The second query shows that the swallowed ledger did not slip into the books beside the
        // reported issue.
        c.books = {{kJournals, "1|20260410\n"}, {"SELECT COUNT(*) FROM ledgers WHERE name='Late'", "0\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "a CDATA section never closed between blocks";
        c.masters = tx::envelope({left_open::kMasters});
        // With the section before the third block, journals 1 and 2 are saved and only the third
        // is lost.
        c.day_book = before_block(tx::envelope({journal("1"), journal("2"), journal("3")}), 3, "<![CDATA[ 3 more");
        c.saved = 2;
        c.failed = 1;
        c.issues = {"CDATA section <![CDATA[ 3 more at line " + line_of(c.day_book, "<![CDATA[") +
                    " is never closed: what follows it was not imported (1 voucher(s))"};
        c.books = {{kJournals, "1|20260410\n2|20260410\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "names in single quotes";
        c.masters = tx::envelope({left_open::kMasters + kStock +
                                  "<LEDGER NAME='Quote Ledger' ACTION='Create'><PARENT>Sundry Creditors</PARENT>"
                                  "</LEDGER><GODOWN NAME='Quote Store' ACTION='Create'><PARENT/></GODOWN>"});
        // Both vouchers depend on a single-quoted name: the journal on the ledger, the purchase on
        // the godown. Had either name been missed, a lookup would fail or the stock would land in
        // another godown.
        c.day_book = tx::envelope({journal("1", "Quote Ledger"), purchase("2", "Quote Store")});
        c.saved = 2;
        // Debits are positive in the books, so amount>0 picks the debit entry of each voucher: the
        // quoted ledger for the journal and Purchase GST for the purchase.
        c.books = {{"SELECT v.number, l.name FROM vouchers v JOIN entries e ON e.voucher=v.id JOIN ledgers l"
                    " ON l.id=e.ledger WHERE e.amount>0 ORDER BY v.number",
                    "1|Quote Ledger\n2|Purchase GST\n"},
                   {"SELECT g.name FROM inv i JOIN godowns g ON g.id=i.godown", "Quote Store\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "stock with no godown";
        // "Annex" sorts before "Main Location".
        c.masters = tx::envelope({left_open::kMasters + kStock + godown("Annex") +
                                  "<STOCKITEM NAME=\"Bolt\" ACTION=\"Create\"><BASEUNITS>Nos</BASEUNITS>"
                                  "<OPENINGBALANCE>5 Nos</OPENINGBALANCE><OPENINGVALUE>-50.00</OPENINGVALUE>"
                                  "</STOCKITEM>"});
        // Vouchers 31 to 34 name no godown in four ways: no element, Any, Not Applicable and an
        // empty element. 35 and 36 name real ones, so that a default applied too widely would show
        // up at 35.
        c.day_book = tx::envelope({purchase("31", "none"), purchase("32", "Any"), purchase("33", "Not Applicable"),
                                   purchase("34", ""), purchase("35", "Annex"), purchase("36", "Main Location")});
        c.saved = 6;
        // Choosing the first godown by name would give Annex for 31 to 34. The second query checks
        // the same default for an opening balance, and Bolt is the one item here that has an
        // opening.
        c.books = {{"SELECT v.number, g.name FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN godowns g"
                    " ON g.id=i.godown ORDER BY v.number",
                    "31|Main Location\n32|Main Location\n33|Main Location\n34|Main Location\n35|Annex\n"
                    "36|Main Location\n"},
                   {"SELECT g.name FROM item_openings o JOIN godowns g ON g.id=o.godown", "Main Location\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "vouchers under a GUID already in the books";
        // The first file brings two journals; the second brings one of them changed, one
        // the same, and two journals sharing one GUID.
        c.masters = tx::envelope({left_open::kMasters, guid_journal("7", 10, "10.00", "g-7"),
                                  guid_journal("8", 10, "20.00", "g-8")});
        // Journal 1 is saved first, so journal 2 then meets g-1 in the books although both come
        // from this file. Journal 7 returns with 15.00 instead of 10.00, and journal 8 returns
        // unchanged.
        c.day_book = tx::envelope({guid_journal("1", 5, "100.00", "g-1"), guid_journal("2", 6, "222.00", "g-1"),
                                   guid_journal("7", 10, "15.00", "g-7"), guid_journal("8", 10, "20.00", "g-8")});
        c.saved = 1;
        // Skipped covers both kinds of match: journals 2 and 7, which differ from what the books
        // hold, and journal 8, which is identical.
        c.skipped = 3;
        // A differing voucher gets a line of its own with both amounts; an identical one is only
        // counted, hence 1 in the last line while the status says 3.
        c.issues = {"6-Apr-26 Journal 2: its GUID is that of 5-Apr-26 Journal 1 (100.00) in the books, which differs "
                    "from it (222.00): not imported",
                    "10-Apr-26 Journal 7: its GUID is that of 10-Apr-26 Journal 7 (10.00) in the books, which differs "
                    "from it (15.00): not imported",
                    "1 voucher(s) already imported, skipped"};
        // Journal 7 keeps its first amount, 1000 and not 1500, and journal 2 is absent: a matching
        // GUID never overwrites a saved voucher here.
        c.books = {{"SELECT v.number, v.date, e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id"
                    " WHERE e.amount>0 ORDER BY v.number",
                    "1|20260405|10000\n7|20260410|1000\n8|20260410|2000\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "vouchers the import changes";
        c.masters = tx::envelope({left_open::kMasters + kStock +
                                  tx::ledger("Rent", "Indirect Expenses", "<ISCOSTCENTRESON>Yes</ISCOSTCENTRESON>") +
                                  "<COSTCENTRE NAME=\"South\" ACTION=\"Create\"><PARENT/></COSTCENTRE>"});
        // No ledger of this name is in the masters, so the party cannot be resolved; the entries
        // of the vouchers that use it name real ledgers.
        const std::string party = "<PARTYLEDGERNAME>Nobody</PARTYLEDGERNAME>";
        c.day_book = tx::envelope(
            {purchase("41", "none", "Widget", 20),
             tx::voucher("Journal", "20260410", "42",
                         party + tx::entry("Ram Traders", "-10.00") + tx::entry("Sales GST", "10.00")),
             tx::voucher("Journal", "20260410", "43",
                         tx::entry("Rent", "-50.00", centres("", "-30.00") + centres("South", "-20.00")) +
                             tx::entry("Ram Traders", "50.00")),
             tx::voucher("Journal", "20260410", "44",
                         party + tx::entry("Rent", "-50.00", centres("", "-50.00")) + tx::entry("Ram Traders", "50.00"))});
        // All four are saved and none fails: a change to a voucher is reported as an issue but
        // does not count against it.
        c.saved = 4;
        // Purchase GST stands at 20.00 as an entry and 100.00 as an allocation, 120.00 in all, and
        // the stock line is raised to match. Two changes to one voucher, as in 44, share one line,
        // joined by a semicolon.
        c.issues = {"12-Apr-26 Purchase 41: the stock line of Widget changed from 100.00 to 120.00 to match Purchase GST "
                    "at 120.00",
                    "10-Apr-26 Journal 42: party 'Nobody' not found, saved without a party",
                    "10-Apr-26 Journal 43: a cost-centre allocation of 30.00 to Rent names no cost centre, left out",
                    "10-Apr-26 Journal 44: party 'Nobody' not found, saved without a party; a cost-centre allocation of "
                    "50.00 to Rent names no cost centre, left out"};
        // The quantity stays at 10 while the amount becomes 12000. Of journal 43's 50.00 only the
        // 20.00 for South is kept, giving 2000; journal 44 keeps both entries but no allocation. A
        // missing party reads as 0 through COALESCE.
        c.books = {{"SELECT v.number, i.qty, i.amount FROM inv i JOIN vouchers v ON v.id=i.voucher", "41|10.0|12000\n"},
                   {"SELECT v.number, COALESCE(v.party,0), (SELECT COUNT(*) FROM entries e WHERE e.voucher=v.id),"
                    " (SELECT COALESCE(SUM(a.amount),0) FROM cc_allocs a JOIN entries e ON e.id=a.entry"
                    " WHERE e.voucher=v.id) FROM vouchers v WHERE v.number LIKE '4_' AND v.number<>'41'"
                    " ORDER BY v.number",
                    "42|0|2|0\n43|0|2|2000\n44|0|2|0\n"},
                   {"SELECT c.name, a.amount FROM cc_allocs a JOIN cost_centres c ON c.id=a.cc", "South|2000\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "masters the import changes";
        // Apart from the first, each block holds one master that the import has to alter: an
        // unknown unit, an unknown stock group, two parents, and unknown parents for a godown and
        // a cost centre.
        c.masters = tx::envelope(
            {left_open::kMasters + kStock + tx::ledger("Rent", "Indirect Expenses", "<ISCOSTCENTRESON>Yes</ISCOSTCENTRESON>"),
             "<STOCKITEM NAME=\"Crate\" ACTION=\"Create\"><BASEUNITS>Crates</BASEUNITS></STOCKITEM>",
             "<STOCKITEM NAME=\"Hammer\" ACTION=\"Create\"><PARENT>Hardware</PARENT><BASEUNITS>Nos</BASEUNITS>"
             "</STOCKITEM>",
             "<LEDGER NAME=\"Two Parents\" ACTION=\"Create\"><PARENT>Sundry Debtors</PARENT><PARENT>Sundry Creditors"
             "</PARENT></LEDGER>",
             godown("Shelf B", "Store"),
             "<COSTCENTRE NAME=\"North\" ACTION=\"Create\"><PARENT>Zone</PARENT></COSTCENTRE>"});
        // Each voucher uses altered masters, so saving all four shows that those masters are in
        // the books and can still be found by name.
        c.day_book = tx::envelope(
            {purchase("51", "Shelf B"), purchase("52", "none", "Crate"), purchase("53", "none", "Hammer"),
             tx::voucher("Journal", "20260410", "54",
                         tx::entry("Rent", "-50.00", centres("North", "-50.00")) + tx::entry("Two Parents", "50.00"))});
        c.saved = 4;
        // The lists are compared in order, so this follows the sequence in which the import
        // reports the masters.
        c.masters_issues = {"Item Crate: unit 'Crates' not found, saved without a unit",
                            "Item Hammer: stock group 'Hardware' not found, put under Primary",
                            "Ledger Two Parents: 2 groups given ('Sundry Debtors', 'Sundry Creditors'), the first taken",
                            "Godown Shelf B: parent 'Store' not found, put at the top level",
                            "Cost centre North: parent 'Zone' not found, put at the top level"};
        // The LEFT JOIN keeps Crate in the result although it has no unit; an inner join would
        // drop the row. Group 0 stands for Primary, and parent 0 for the top level.
        c.books = {{"SELECT it.name, COALESCE(u.symbol,''), it.grp FROM items it LEFT JOIN units u ON u.id=it.unit"
                    " WHERE it.name IN ('Crate','Hammer') ORDER BY it.name",
                    "Crate||0\nHammer|Nos|0\n"},
                   {"SELECT g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='Two Parents'",
                    "Sundry Debtors\n"},
                   {"SELECT name, COALESCE(parent,0) FROM godowns WHERE name='Shelf B'", "Shelf B|0\n"},
                   {"SELECT name, COALESCE(parent,0) FROM cost_centres WHERE name='North'", "North|0\n"},
                   {"SELECT v.number, g.name FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN godowns g"
                    " ON g.id=i.godown ORDER BY v.number",
                    "51|Shelf B\n52|Main Location\n53|Main Location\n"}};
        all.push_back(c);
    }
    return all;
}

class ProgramTallyNamed : public testing::TestWithParam<Case> {};

TEST_P(ProgramTallyNamed, EveryVoucherAndMasterIsSavedAsTheFileSaysOrNamed)
{
    const Case& c = GetParam();
    // The program is local to the test, so each case starts with its own books and no GUID or
    // master carries over from another.
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f, "", true); });
    const tally_program::Imported got = tally_program::import_both(p, c.masters, c.day_book);
    // A fatal assertion inside import_both returns only from that function. Without this check the
    // comparisons below would run on an incomplete result.
    if (HasFatalFailure()) return;
    // The status is searched, not compared whole, as it may hold other text. Skipped and failed
    // are expected even when they are 0.
    EXPECT_NE(got.status.find("Vouchers " + std::to_string(c.saved) + " (skipped " + std::to_string(c.skipped) +
                              ", failed " + std::to_string(c.failed) + ")"),
              std::string::npos)
        << got.status;
    EXPECT_EQ(got.masters, c.masters_issues);
    EXPECT_EQ(got.day_book, c.issues);
    for (const auto& [query, rows] : c.books) EXPECT_EQ(sqlite(p.db, query), rows) << query;
}

// googletest calls cases() while it registers the tests, before any test body runs, so nothing in
// it may depend on a running program.
INSTANTIATE_TEST_SUITE_P(Files, ProgramTallyNamed, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             // Case names are sentences with spaces, which googletest does not
                             // accept in test names, so they are converted first. The results have
                             // to stay distinct.
                             return tally_program::test_name(info.param.name);
                         });

}
