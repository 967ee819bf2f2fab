// The real program, headless, importing hand-written Tally files whose vouchers name
// godowns and cost centres: a voucher naming one the books do not have (not in the file,
// or its master left open) is not imported and its issue names the voucher and the
// master; a stock line without a godown, Tally's "Main Location" and masters that the
// same file makes first still import. An item's opening naming such a godown is left out
// with an issue and the item made. sqlite3 reads every voucher and master back.
#include "tests/tally/tally_program.h"

#include <ostream>
#include <utility>
#include <vector>

namespace {

using left_open::File;

// A godown with an empty parent. It serves in the masters and in a day book alike, and its text
// can be handed to left_open::without_end to make a master that never closes.
std::string godown(const std::string& name)
{
    return "<GODOWN NAME=\"" + name + "\" ACTION=\"Create\"><NAME.LIST><NAME>" + name +
           "</NAME></NAME.LIST><PARENT/></GODOWN>";
}

// The category is the one centres() names in the vouchers, so the two have to change together.
std::string cost_centre(const std::string& name)
{
    return "<COSTCENTRE NAME=\"" + name + "\" ACTION=\"Create\"><NAME.LIST><NAME>" + name +
           "</NAME></NAME.LIST><PARENT/><CATEGORY>Primary Cost Category</CATEGORY></COSTCENTRE>";
}

// What every case starts from. Shop and South are the only godown and cost centre made here, so
// any other name a case uses must come from its own files or be missing. Ink is kept in batches,
// so its purchases can name B1, and Rent takes cost centres.
const std::string kMasters =
    "<UNIT NAME=\"Nos\" ACTION=\"Create\"><NAME>Nos</NAME><ISSIMPLEUNIT>Yes</ISSIMPLEUNIT></UNIT>"
    "<STOCKITEM NAME=\"Pen\" ACTION=\"Create\"><NAME.LIST><NAME>Pen</NAME></NAME.LIST><BASEUNITS>Nos</BASEUNITS>"
    "</STOCKITEM>"
    "<STOCKITEM NAME=\"Ink\" ACTION=\"Create\"><NAME.LIST><NAME>Ink</NAME></NAME.LIST><BASEUNITS>Nos</BASEUNITS>"
    "<ISBATCHWISEON>Yes</ISBATCHWISEON></STOCKITEM>" +
    godown("Shop") + cost_centre("South") + tx::ledger("Ram Traders", "Sundry Debtors") +
    tx::ledger("Purchase GST", "Purchase Accounts") + tx::ledger("Sales GST", "Sales Accounts") +
    tx::ledger("Rent", "Indirect Expenses", "<ISCOSTCENTRESON>Yes</ISCOSTCENTRESON>");

// The amount has to carry the same sign and size as the entry or accounting allocation it sits in,
// as with the "-50.00" that rent() gives to both.
std::string centres(const std::string& name, const std::string& amount)
{
    return "<CATEGORYALLOCATIONS.LIST><CATEGORY>Primary Cost Category</CATEGORY><COSTCENTREALLOCATIONS.LIST><NAME>" +
           name + "</NAME><AMOUNT>" + amount + "</AMOUNT></COSTCENTREALLOCATIONS.LIST></CATEGORYALLOCATIONS.LIST>";
}

// The quantity and amount are fixed to those of the stock line in purchase(), so one allocation
// accounts for the whole line.
std::string batch(const std::string& godown_name, const std::string& batch_name = "")
{
    return "<BATCHALLOCATIONS.LIST><GODOWNNAME>" + godown_name + "</GODOWNNAME><BATCHNAME>" + batch_name +
           "</BATCHNAME><ACTUALQTY> 10 Nos</ACTUALQTY><BILLEDQTY> 10 Nos</BILLEDQTY><AMOUNT>-100.00</AMOUNT>"
           "</BATCHALLOCATIONS.LIST>";
}

// A purchase of 10 of the item for 100.00 from Ram Traders; `where` is what the stock
// line holds besides its figures (batch allocations, a godown of its own, or nothing).
std::string purchase(const std::string& number, const std::string& where, const std::string& item = "Pen")
{
    // The party's 100.00 and the allocation's -100.00 cancel out, so a saved purchase reads "0
    // 20000" in kQuery: a sum of zero, and twice 10000 paise in size.
    return tx::voucher("Purchase", "20260412", number,
                       "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME>" + tx::entry("Ram Traders", "100.00") +
                           "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>" + item +
                           "</STOCKITEMNAME><RATE>10.00/Nos</RATE><ACTUALQTY> 10 Nos</ACTUALQTY>"
                           "<BILLEDQTY> 10 Nos</BILLEDQTY><AMOUNT>-100.00</AMOUNT>" +
                           where +
                           "<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Purchase GST</LEDGERNAME><AMOUNT>-100.00</AMOUNT>"
                           "</ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>");
}

// Rent of 50.00 owed to Ram Traders, spent at the centre.
std::string rent(const std::string& number, const std::string& centre)
{
    // The books hold the opposite sign to the XML: the centre's -50.00 is read back as 5000 paise.
    return tx::voucher("Journal", "20260412", number,
                       tx::entry("Rent", "-50.00", centres(centre, "-50.00")) + tx::entry("Ram Traders", "50.00"));
}

// Two pens sold to Ram Traders for 100.00, the sales ledger's share spent at the centre.
std::string sale(const std::string& number, const std::string& centre)
{
    // The stock line names no godown, so a saved sale shows Main Location. The centre sits in the
    // accounting allocation inside the stock line, not in a ledger entry as in rent(), and its
    // 100.00 is read back as -10000.
    return tx::voucher("Sales", "20260412", number,
                       "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME>" + tx::entry("Ram Traders", "-100.00") +
                           "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Pen</STOCKITEMNAME><ACTUALQTY> 2 Nos</ACTUALQTY>"
                           "<AMOUNT>100.00</AMOUNT><ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Sales GST</LEDGERNAME>"
                           "<AMOUNT>100.00</AMOUNT>" +
                           centres(centre, "100.00") + "</ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>");
}

// An item of the masters with its opening allocations: (godown, quantity) pairs.
std::string item(const std::string& name, const std::string& total,
                 const std::vector<std::pair<std::string, std::string>>& openings)
{
    // The caller keeps total equal to the sum of the openings: Paper's 10 is 3 + 4 + 2 + 1.
    std::string text = "<STOCKITEM NAME=\"" + name + "\" ACTION=\"Create\"><NAME.LIST><NAME>" + name +
                       "</NAME></NAME.LIST><BASEUNITS>Nos</BASEUNITS><OPENINGBALANCE> " + total +
                       " Nos</OPENINGBALANCE><OPENINGRATE>10.00/Nos</OPENINGRATE>";
    // The value is made by joining text: "-" + "3" + "0.00" is -30.00, which is 3 at the rate of
    // 10.00. This holds only for whole quantities.
    for (const auto& [godown_name, qty] : openings)
        text += "<BATCHALLOCATIONS.LIST><GODOWNNAME>" + godown_name + "</GODOWNNAME><BATCHNAME>Primary Batch"
                "</BATCHNAME><OPENINGBALANCE> " + qty + " Nos</OPENINGBALANCE><OPENINGRATE>10.00/Nos</OPENINGRATE>"
                "<OPENINGVALUE>-" + qty + "0.00</OPENINGVALUE></BATCHALLOCATIONS.LIST>";
    return text + "</STOCKITEM>";
}

// One pair of files and what the books must hold after it. The vouchers and openings are written
// exactly as sqlite3 prints them, columns parted by | and a line end after each row, so an empty
// string means no rows. The godowns and centres go without the line end, which the test adds.
struct Case {
    const char* name = "";
    File masters{};
    File day_book{};
    std::string vouchers{}; // number|godowns of its stock lines|centre and paise|entries' sum and size
    std::string godowns{};  // the books' godowns by name
    std::string centres{};  // the books' cost centres by name
    std::string openings{}; // the openings of the items Paper and Glue by godown
};

// googletest finds this through the type's namespace and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// One row for each voucher. The subqueries keep its stock lines, allocations and entries from
// multiplying each other, and COALESCE turns "none" into an empty column. A sum of 0 shows that
// the entries balance. Numbers sort as text, so 30 comes before 8. The SQL must hold no double
// quotes, since sqlite() puts it between them on the command line.
const std::string kQuery =
    "SELECT v.number, COALESCE((SELECT GROUP_CONCAT(g.name) FROM inv i JOIN godowns g ON g.id=i.godown"
    " WHERE i.voucher=v.id),''), COALESCE((SELECT GROUP_CONCAT(c.name||' '||a.amount) FROM cc_allocs a"
    " JOIN entries e ON e.id=a.entry JOIN cost_centres c ON c.id=a.cc WHERE e.voucher=v.id),''),"
    " (SELECT SUM(amount)||' '||SUM(ABS(amount)) FROM entries WHERE voucher=v.id) FROM vouchers v ORDER BY v.number";

// The left joins keep an item that has no opening as a row of empty columns, which proves that the
// item itself was made. Ordering by o.id shows openings in the order they were stored, quantities
// in units and amounts in paise.
const std::string kOpenings =
    "SELECT it.name, COALESCE(g.name,''), COALESCE(o.qty,''), COALESCE(o.amount,'') FROM items it"
    " LEFT JOIN item_openings o ON o.item=it.id LEFT JOIN godowns g ON g.id=o.godown"
    " WHERE it.name IN ('Paper','Glue') ORDER BY it.name, o.id";

std::vector<Case> cases()
{
    // How the issues name a purchase: the date 20260412 as 12-Apr-26, then the type. The voucher's
    // number follows.
    const std::string where = "12-Apr-26 Purchase ";
    std::vector<Case> all;
    {
        // Both places a godown can be named are tried: the batch allocation (31, 32) and the stock
        // line itself (33, 34). No godown, Main Location and Any (35 to 37) all end in Main
        // Location. Purchases 38 and 39 do the same check with a batched item.
        Case c;
        c.name = "godowns the books do not have";
        c.masters = {tx::envelope({kMasters})};
        // Nine vouchers of which six are saved; import_files expects the status to count the other
        // three as failed, and they are the three with issues.
        c.day_book = {tx::envelope({purchase("31", batch("West Store")), purchase("32", batch("Shop")),
                                    purchase("33", "<GODOWNNAME>West Store</GODOWNNAME>"),
                                    purchase("34", "<GODOWNNAME>Shop</GODOWNNAME>"), purchase("35", ""),
                                    purchase("36", batch("Main Location")), purchase("37", batch("Any")),
                                    purchase("38", batch("Back Room", "B1"), "Ink"),
                                    purchase("39", batch("Shop", "B1"), "Ink")}),
                      9,
                      6,
                      {where + "31: Godown 'West Store' not found", where + "33: Godown 'West Store' not found",
                       where + "38: Godown 'Back Room' not found"}};
        c.vouchers = "32|Shop||0 20000\n34|Shop||0 20000\n35|Main Location||0 20000\n36|Main Location||0 20000\n"
                     "37|Main Location||0 20000\n39|Shop||0 20000\n";
        c.godowns = "Main Location,Shop";
        c.centres = "South";
        all.push_back(c);
    }
    {
        // West Store does appear in the masters, but its element never ends, so the godown is not
        // made and purchase 31 fails as if the name were unknown. Shop, whole in the same file,
        // still works for 32.
        Case c;
        c.name = "a godown left open in the masters";
        c.masters = {tx::envelope({kMasters, left_open::without_end(godown("West Store"), "GODOWN", "")}), 0, 0,
                     {"Godown West Store is not closed: not imported"}};
        c.day_book = {tx::envelope({purchase("31", batch("West Store")), purchase("32", batch("Shop"))}), 2, 1,
                      {where + "31: Godown 'West Store' not found"}};
        c.vouchers = "32|Shop||0 20000\n";
        c.godowns = "Main Location,Shop";
        c.centres = "South";
        all.push_back(c);
    }
    {
        Case c;
        c.name = "a godown and a cost centre the same file makes first";
        c.masters = {tx::envelope({kMasters})};
        // The new masters stand before the vouchers that use them, in the day book itself. With no
        // issue in either file, import_files expects that no list of issues is written at all.
        c.day_book = {tx::envelope({godown("West Store") + cost_centre("North"), purchase("31", batch("West Store")),
                                    purchase("32", "<GODOWNNAME>West Store</GODOWNNAME>"), rent("1", "North")}),
                      3, 3};
        c.vouchers = "1||North 5000|0 10000\n31|West Store||0 20000\n32|West Store||0 20000\n";
        c.godowns = "Main Location,Shop,West Store";
        c.centres = "North,South";
        all.push_back(c);
    }
    {
        // North is in neither file and East is left open in the masters; both must fail alike. The
        // rents carry the centre in a ledger entry and the sales in a stock line's accounting
        // allocation, so both paths are checked, each with South as the one that succeeds.
        Case c;
        c.name = "cost centres the books do not have";
        c.masters = {tx::envelope({kMasters, left_open::without_end(cost_centre("East"), "COSTCENTRE", "")}), 0, 0,
                     {"Cost centre East is not closed: not imported"}};
        // Purchase 30 names no centre and must be saved among the failing vouchers.
        c.day_book = {tx::envelope({purchase("30", batch("Shop")), rent("1", "North"), rent("2", "South"),
                                    rent("3", "East"), sale("7", "North"), sale("8", "South")}),
                      6, 3,
                      {"12-Apr-26 Journal 1: Cost centre 'North' not found",
                       "12-Apr-26 Journal 3: Cost centre 'East' not found",
                       "12-Apr-26 Sales 7: Cost centre 'North' not found"}};
        c.vouchers = "2||South 5000|0 10000\n30|Shop||0 20000\n8|Main Location|South -10000|0 20000\n";
        c.godowns = "Main Location,Shop";
        c.centres = "South";
        all.push_back(c);
    }
    {
        // Here the voucher is not what fails: an opening in a missing godown is dropped with an
        // issue, while the item and its other openings stay.
        Case c;
        c.name = "an item opening in a godown the books do not have";
        // The items stand before kMasters, so they name Nos and Shop ahead of the masters that
        // make them, and must still find them. The issues are given in the order the list must
        // show, since import_files searches for each one after the last.
        c.masters = {tx::envelope({item("Paper", "10", {{"Shop", "3"}, {"Back Room", "4"}, {"Main Location", "2"},
                                                        {"Not Applicable", "1"}}) +
                                       item("Glue", "5", {{"Nowhere", "5"}}),
                                   kMasters, left_open::without_end(godown("Back Room"), "GODOWN", "")}),
                     0,
                     0,
                     {"Item Paper: godown 'Back Room' not found, opening of 4 Nos not imported",
                      "Item Glue: godown 'Nowhere' not found, opening of 5 Nos not imported",
                      "Godown Back Room is not closed: not imported"}};
        // Buying Paper shows that the item can be used although one of its openings was left out.
        c.day_book = {tx::envelope({purchase("31", batch("Shop"), "Paper")}), 1, 1};
        c.vouchers = "31|Shop||0 20000\n";
        c.godowns = "Main Location,Shop";
        c.centres = "South";
        // Paper's 4 in Back Room is gone. Not Applicable falls to Main Location, yet its 1 stays a
        // row of its own beside the 2 and is not added to it. Glue lost its only opening and is
        // still listed, with empty columns.
        c.openings = "Glue|||\nPaper|Shop|3.0|3000\nPaper|Main Location|2.0|2000\nPaper|Main Location|1.0|1000\n";
        all.push_back(c);
    }
    return all;
}

class ProgramTallyUnknownMasters : public testing::TestWithParam<Case> {};

// The import runs through the program itself, and import_files checks the status and the issues;
// the queries then compare whole outputs, so a voucher or master too many fails as surely as one
// missing.
TEST_P(ProgramTallyUnknownMasters, AVoucherNamingOneIsNotImportedAndSaysWhich)
{
    const Case& c = GetParam();
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f, "", true); });
    // The masters as Tally writes them, the day book as another program might.
    tally_program::import_files(p, tx::utf16le(c.masters.text, true), c.masters, c.day_book.text, c.day_book);
    // An ASSERT inside import_files leaves only that function. Without this check the queries
    // would go on to read books whose import never finished.
    if (HasFatalFailure()) return;
    EXPECT_EQ(tally_program::sqlite(p.db, kQuery), c.vouchers);
    // The inner SELECT sorts the names before GROUP_CONCAT joins them. A godown made up from a
    // voucher's unknown name would show here.
    EXPECT_EQ(tally_program::sqlite(p.db, "SELECT GROUP_CONCAT(name) FROM (SELECT name FROM godowns ORDER BY name)"),
              c.godowns + "\n");
    EXPECT_EQ(
        tally_program::sqlite(p.db, "SELECT GROUP_CONCAT(name) FROM (SELECT name FROM cost_centres ORDER BY name)"),
        c.centres + "\n");
    // Cases without Paper and Glue leave openings empty, and the query then gives no rows.
    EXPECT_EQ(tally_program::sqlite(p.db, kOpenings), c.openings);
}

// googletest wants unique names without spaces, so the cases' names must still differ once
// test_name has cut them to letters and digits.
INSTANTIATE_TEST_SUITE_P(Files, ProgramTallyUnknownMasters, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             return tally_program::test_name(info.param.name);
                         });

}
