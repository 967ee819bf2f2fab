// The real program, headless, importing small Tally files in shapes real exports carry:
// stock inside a ledger entry, quantities of a compound unit, vouchers and masters the file
// asks to delete or alter (by GUID and in Tally's TAGNAME form), batches without quantities,
// openings that do not add up, dated HSN codes out of order and built-in groups renamed.
// The status counts every voucher of the file (saved, skipped and failed), every voucher
// saved is as the file means it, and every change is named in the list of issues.
#include "tests/tally/tally_program.h"

#include <ostream>
#include <utility>
#include <vector>

namespace {

using left_open::journal;
using tally_program::sqlite;

// The simple unit Nos, joined into the masters of the cases that carry stock. It has to stand in
// the same masters as any item counted in Nos.
const std::string kUnits = "<UNIT NAME=\"Nos\" ACTION=\"Create\"><NAME>Nos</NAME><ISSIMPLEUNIT>Yes</ISSIMPLEUNIT></UNIT>";
// The ledger that purchase() and in_ledger name by its text, so a case using either must join this
// into its masters. Renaming it here means changing the name there and in the expected rows too.
const std::string kPurchaseLedger = tx::ledger("Purchase GST", "Purchase Accounts");

// The extra text goes in as raw XML after BASEUNITS, which is how cases add openings, HSN lists or
// the batch-wise flag. Nothing is escaped, so name and unit must already be valid inside XML.
std::string item(const std::string& name, const std::string& unit, const std::string& extra = "")
{
    return "<STOCKITEM NAME=\"" + name + "\" ACTION=\"Create\"><BASEUNITS>" + unit + "</BASEUNITS>" + extra +
           "</STOCKITEM>";
}

// An empty qty leaves both quantity tags out altogether instead of writing them empty, which is
// the shape the "batch quantities" case needs for its lone batch. The amount goes in as given, so
// callers write the minus sign themselves, unlike with purchase().
std::string batch(const std::string& name, const std::string& qty, const std::string& amount)
{
    return "<BATCHALLOCATIONS.LIST><GODOWNNAME>Main Location</GODOWNNAME><BATCHNAME>" + name + "</BATCHNAME><AMOUNT>" +
           amount + "</AMOUNT>" + (qty.empty() ? "" : "<ACTUALQTY>" + qty + "</ACTUALQTY><BILLEDQTY>" + qty + "</BILLEDQTY>") +
           "</BATCHALLOCATIONS.LIST>";
}

// A purchase from Ram Traders of the item, its stock line allocated to "Purchase GST".
std::string purchase(const std::string& number, const std::string& name, const std::string& qty,
                     const std::string& rate, const std::string& amount, const std::string& batches = "")
{
    // The amount is passed without a sign: the party's entry gets it as it is, the stock line and
    // its allocation get it with a minus, so the voucher balances. In these files a minus is a
    // debit, while the books keep debits positive and in hundredths: an amount of "272.00" is
    // checked as 27200.
    return tx::voucher("Purchase", "20260412", number,
                       "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME>" + tx::entry("Ram Traders", amount) +
                           "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>" + name + "</STOCKITEMNAME><RATE>" + rate +
                           "</RATE><ACTUALQTY>" + qty + "</ACTUALQTY><BILLEDQTY>" + qty + "</BILLEDQTY><AMOUNT>-" +
                           amount + "</AMOUNT>" + batches +
                           "<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Purchase GST</LEDGERNAME><AMOUNT>-" + amount +
                           "</AMOUNT></ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>");
}

// A voucher with the ACTION given and the attributes after VCHTYPE as written.
std::string asked(const std::string& action, const std::string& attributes, const std::string& body)
{
    // The attributes are pasted between VCHTYPE and ACTION, which lets a case name its target by
    // DATE, TAGNAME and TAGVALUE rather than by anything in the body.
    return "<VOUCHER VCHTYPE=\"Journal\" " + attributes + " ACTION=\"" + action + "\">" + body + "</VOUCHER>";
}

// An empty guid or number leaves its tag out. The TAGNAME vouchers pass both empty, so nothing but
// their attributes can tell which voucher is meant. The debit ledger gets the amount with a minus
// and Ram Traders the same amount without, so the journal balances.
std::string journal_body(const std::string& guid, const std::string& number, const std::string& debit,
                         const std::string& amount)
{
    return (guid.empty() ? "" : "<GUID>" + guid + "</GUID>") + "<DATE>20260410</DATE><VOUCHERTYPENAME>Journal"
           "</VOUCHERTYPENAME>" + (number.empty() ? "" : "<VOUCHERNUMBER>" + number + "</VOUCHERNUMBER>") +
           tx::entry(debit, "-" + amount) + tx::entry("Ram Traders", amount);
}

// One run of the program: two files to import, what the import must report and what the books must
// hold afterwards. Fields left alone expect zero counts and empty lists of issues, so a case sets
// just what differs.
struct Case {
    const char* name = "";
    std::string masters{};
    std::string day_book{};
    int saved = 0, skipped = 0, failed = 0; // the day book's vouchers
    // The exact issues of the masters file, in order; left empty, the import must name none. The
    // next field is the same for the day book.
    std::vector<std::string> masters_issues{};
    std::vector<std::string> issues{};
    // Each query's rows are compared as whole text, columns parted by "|" and every row ended by a
    // newline, so an expected text without its last newline fails.
    std::vector<std::pair<std::string, std::string>> books{}; // query, rows it must give
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The left joins keep a stock line that is tied to no ledger entry and show its ledger as empty,
// so a lost link appears as a wrong row and not as a missing one. The id breaks ties, which keeps
// the batches of one voucher in a fixed order.
const std::string kStockLines = "SELECT v.number, it.name, i.qty, i.rate, i.amount, COALESCE(i.batch,''), g.name,"
                                " COALESCE(l.name,'') FROM inv i JOIN vouchers v ON v.id=i.voucher"
                                " JOIN items it ON it.id=i.item JOIN godowns g ON g.id=i.godown"
                                " LEFT JOIN entries e ON e.id=i.entry LEFT JOIN ledgers l ON l.id=e.ledger"
                                " ORDER BY v.number, i.id";

// Each case is built in its own block, so no field can leak from one into the next. The order here
// is just the order of the tests, as each case runs on books of its own.
std::vector<Case> cases()
{
    std::vector<Case> all;
    {
        Case c;
        c.name = "stock inside a ledger entry";
        c.masters = tx::envelope({left_open::kMasters + kPurchaseLedger + kUnits + item("Widget", "Nos") +
                                  "<GODOWN NAME=\"West Wing\" ACTION=\"Create\"><PARENT/></GODOWN>"});
        // Here the Purchase GST entry holds the stock, the reverse of purchase(), where the stock
        // line holds the ledger. The 5 Nos at 80.00 come to the 400.00 of the entry, and the
        // godown stands solely in the batch allocation.
        auto in_ledger = [](const std::string& number, const std::string& name) {
            return tx::voucher(
                "Purchase", "20260412", number,
                "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME>" + tx::entry("Ram Traders", "400.00") +
                    tx::entry("Purchase GST", "-400.00",
                              "<INVENTORYALLOCATIONS.LIST><STOCKITEMNAME>" + name + "</STOCKITEMNAME>"
                              "<RATE>80.00/Nos</RATE><ACTUALQTY> 5 Nos</ACTUALQTY><BILLEDQTY> 5 Nos</BILLEDQTY>"
                              "<AMOUNT>-400.00</AMOUNT><BATCHALLOCATIONS.LIST><GODOWNNAME>West Wing</GODOWNNAME>"
                              "<BATCHNAME>Primary Batch</BATCHNAME><AMOUNT>-400.00</AMOUNT><ACTUALQTY> 5 Nos"
                              "</ACTUALQTY><BILLEDQTY> 5 Nos</BILLEDQTY></BATCHALLOCATIONS.LIST>"
                              "</INVENTORYALLOCATIONS.LIST>"));
        };
        // The two vouchers differ in number and item alone. The masters hold Widget but no Gadget,
        // so 61 is saved and 62 fails for its item.
        c.day_book = tx::envelope({in_ledger("61", "Widget"), in_ledger("62", "Gadget")});
        c.saved = 1;
        c.failed = 1;
        c.issues = {"12-Apr-26 Purchase 62: Stock item 'Gadget' not found"};
        // The godown must come from the batch allocation, and "Primary Batch" must be saved as no
        // batch at all, hence the empty column. The count of 1 shows that the failed voucher left
        // nothing behind.
        c.books = {{kStockLines, "61|Widget|5.0|80.0|40000||West Wing|Purchase GST\n"},
                   {"SELECT COUNT(*) FROM vouchers", "1\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "a compound quantity";
        // Widget is kept in the compound unit and Bolt in plain Nos, so the same kind of quantity
        // can be tried on both. Widget's opening of 2 Box 5 Nos is 2 x 10 + 5 = 25 Nos, and 80.00
        // a Box is 8.00 each, which gives the opening value of 200.00.
        c.masters = tx::envelope(
            {left_open::kMasters + kPurchaseLedger + kUnits +
             "<UNIT NAME=\"Box\" ACTION=\"Create\"><NAME>Box</NAME><ISSIMPLEUNIT>Yes</ISSIMPLEUNIT></UNIT>"
             "<UNIT NAME=\"Box of 10 Nos\" ACTION=\"Create\"><NAME>Box of 10 Nos</NAME><BASEUNITS>Box</BASEUNITS>"
             "<ADDITIONALUNITS>Nos</ADDITIONALUNITS><ISSIMPLEUNIT>No</ISSIMPLEUNIT><CONVERSION> 10</CONVERSION>"
             "</UNIT>" +
             item("Widget", "Box of 10 Nos",
                  "<OPENINGBALANCE> 2 Box 5 Nos</OPENINGBALANCE><OPENINGRATE>80.00/Box</OPENINGRATE>"
                  "<OPENINGVALUE>-200.00</OPENINGVALUE>") +
             item("Bolt", "Nos")});
        // 3 Box 4 Nos at 80.00 a Box is 272.00; a compound quantity of an item in Nos alone.
        c.day_book = tx::envelope({purchase("71", "Widget", " 3 Box 4 Nos", "80.00/Box", "272.00"),
                                   purchase("72", "Bolt", " 2 Box 5 Nos", "8.00/Nos", "200.00")});
        c.saved = 1;
        // Voucher 72 would add up if its Boxes were turned into Nos: 25 at 8.00 is 200.00. It must
        // fail all the same, because Bolt's own unit knows no Box.
        c.failed = 1;
        c.masters_issues = {"Unit Box of 10 Nos: a compound unit, not made (the books keep simple units): its items "
                            "are kept in Nos, a Box is 10 Nos"};
        c.issues = {"12-Apr-26 Purchase 72: Quantity '2 Box 5 Nos' is not in Bolt's unit (Nos)"};
        // Quantity and rate are both saved in Nos: 3 Box 4 Nos becomes 34, and 80.00 a Box becomes
        // 8.00, so 34 x 8.00 still gives 272.00. The last query checks that the compound unit was
        // not made.
        c.books = {{kStockLines, "71|Widget|34.0|8.0|27200||Main Location|Purchase GST\n"},
                   {"SELECT it.name, u.symbol, o.qty, o.rate, o.amount FROM items it JOIN units u ON u.id=it.unit"
                    " JOIN item_openings o ON o.item=it.id",
                    "Widget|Nos|25.0|8.0|20000\n"},
                   {"SELECT COUNT(*) FROM units WHERE symbol LIKE 'Box of%'", "0\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "vouchers to delete or alter";
        // The books hold journals g-1 (100.00) and g-2 (50.00), and Journal 10 of Rent 100.00
        // without a GUID.
        c.masters = tx::envelope({left_open::kMasters + tx::ledger("Rent", "Indirect Expenses"),
                                  asked("Create", "", journal_body("g-1", "1", "Sales GST", "100.00")),
                                  asked("Create", "", journal_body("g-2", "2", "Sales GST", "50.00")),
                                  asked("Create", "", journal_body("", "10", "Rent", "100.00"))});
        // In order: a delete that finds its voucher, one that does not, an alter by GUID, an alter
        // by voucher number that finds its voucher, and one that does not.
        c.day_book = tx::envelope(
            {asked("Delete", "", journal_body("g-1", "1", "Sales GST", "100.00")),
             asked("Delete", "", journal_body("g-9", "9", "Sales GST", "300.00")),
             asked("Alter", "", journal_body("g-2", "2", "Sales GST", "80.00")),
             asked("Alter", "DATE=\"20260410\" TAGNAME=\"Voucher Number\" TAGVALUE=\"10\"",
                   journal_body("", "", "Rent", "175.00")),
             asked("Alter", "DATE=\"20260410\" TAGNAME=\"Voucher Number\" TAGVALUE=\"11\"",
                   journal_body("", "", "Rent", "25.00"))});
        // The two alters that find their voucher count as saved. Both deletes count as skipped,
        // even the one that was carried out, since neither saves a voucher; the alter of Journal
        // 11 is the third.
        c.saved = 2;
        c.skipped = 3;
        // The part before the colon names the voucher of the file, the rest the one in the books
        // with its amount before the change: 50.00 for Journal 2, not the new 80.00. Journal 10
        // has no number in its body, so the number shown comes from TAGVALUE.
        c.issues = {"10-Apr-26 Journal 1: 10-Apr-26 Journal 1 (100.00) deleted from the books, as the file asks",
                    "10-Apr-26 Journal 9: ACTION=\"Delete\", but the books hold no such voucher: nothing deleted",
                    "10-Apr-26 Journal 2: 10-Apr-26 Journal 2 (50.00) altered in the books, as the file asks",
                    "10-Apr-26 Journal 10: 10-Apr-26 Journal 10 (100.00) altered in the books, as the file asks",
                    "10-Apr-26 Journal 11: ACTION=\"Alter\", but the books hold no such voucher: not imported"};
        // Numbers sort as text, so 10 comes before 2. Of three journals one is deleted and two are
        // altered in place, so a count of 2 also shows that an alter adds no second voucher.
        c.books = {{"SELECT v.number, l.name, e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id"
                    " JOIN ledgers l ON l.id=e.ledger WHERE e.amount>0 ORDER BY v.number",
                    "10|Rent|17500\n2|Sales GST|8000\n"},
                   {"SELECT COUNT(*) FROM vouchers", "2\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "masters to delete or alter";
        c.masters = tx::envelope({left_open::kMasters + tx::ledger("Old Party", "Sundry Debtors") +
                                  tx::ledger("Rent", "Indirect Expenses") + left_open::group("Overheads", "") +
                                  kUnits + item("Widget", "Nos") +
                                  "<GODOWN NAME=\"West Wing\" ACTION=\"Create\"><PARENT/></GODOWN>"});
        // The masters to change come in the second file, because the books must already hold them.
        // They are one string of joined literals, followed by a plain journal that gives the file
        // a voucher to count.
        c.day_book = tx::envelope(
            {"<LEDGER NAME=\"Old Party\" ACTION=\"Delete\"><PARENT>Sundry Debtors</PARENT></LEDGER>"
             "<LEDGER NAME=\"Ghost\" ACTION=\"Delete\"><PARENT>Sundry Debtors</PARENT></LEDGER>"
             "<LEDGER NAME=\"Rent\" ACTION=\"Alter\"><PARENT>Direct Expenses</PARENT><OPENINGBALANCE>-250.00"
             "</OPENINGBALANCE></LEDGER>"
             "<LEDGER NAME=\"Phantom\" ACTION=\"Alter\"><PARENT>Sundry Debtors</PARENT></LEDGER>"
             "<GROUP NAME=\"Overheads\" ACTION=\"Alter\"><PARENT>Indirect Expenses</PARENT></GROUP>"
             "<STOCKITEM NAME=\"Widget\" ACTION=\"Alter\"><HSNDETAILS.LIST><HSNCODE>8471</HSNCODE></HSNDETAILS.LIST>"
             "</STOCKITEM><GODOWN NAME=\"West Wing\" ACTION=\"Alter\"><PARENT>Store</PARENT></GODOWN>",
             journal("1")});
        c.saved = 1;
        // The issues stand in the order of the file, and an alter names just the fields it
        // changed. The counts above cover vouchers alone, so refusing to alter the godown adds
        // nothing to failed.
        c.issues = {"Ledger Old Party: deleted as the file asks",
                    "Ledger Ghost: the file asks to delete it, and the books hold no ledger of that name: nothing "
                    "deleted",
                    "Ledger Rent: altered as the file asks (group, opening balance)",
                    "Ledger Phantom: the file asks to alter it, and the books hold no ledger of that name: not made",
                    "Group Overheads: altered as the file asks (parent)",
                    "Item Widget: altered as the file asks (HSN)",
                    "Godown West Wing: the file asks to alter it: not altered, the import alters ledgers, groups and "
                    "items only"};
        // Four names are asked for and one row must come back: Old Party is gone, and neither
        // Ghost nor Phantom was made. Rent's opening of -250.00 is a debit, kept as 25000.
        c.books = {{"SELECT l.name, g.name, l.opening FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name IN"
                    " ('Old Party','Ghost','Rent','Phantom') ORDER BY l.name",
                    "Rent|Direct Expenses|25000\n"},
                   {"SELECT p.name FROM groups g JOIN groups p ON p.id=g.parent WHERE g.name='Overheads'",
                    "Indirect Expenses\n"},
                   {"SELECT hsn FROM items WHERE name='Widget'", "8471\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "batch quantities";
        c.masters = tx::envelope({left_open::kMasters + kPurchaseLedger + kUnits +
                                  item("Widget", "Nos", "<ISBATCHWISEON>Yes</ISBATCHWISEON>")});
        // A lone batch without a quantity holds the entry's 10; batches of 6 and 3 under 10.
        c.day_book = tx::envelope(
            {purchase("81", "Widget", " 10 Nos", "10.00/Nos", "100.00", batch("B1", "", "-100.00")),
             purchase("82", "Widget", " 10 Nos", "10.00/Nos", "100.00",
                      batch("B1", " 6 Nos", "-60.00") + batch("B2", " 3 Nos", "-40.00"))});
        // Both vouchers are saved. In 82 the batch amounts, 60.00 and 40.00, still come to the
        // entry's 100.00; it is the quantities, 6 and 3 against 10, that disagree.
        c.saved = 2;
        // Voucher 81 must raise no issue: a single batch without a quantity leaves no doubt about
        // where the 10 Nos belong.
        c.issues = {"12-Apr-26 Purchase 82: the batches of Widget come to 9 Nos, its entry to 10 Nos: the batches kept"};
        // Batch B2 keeps its own amount of 40.00 beside the entry's rate of 10.00, though 3 x
        // 10.00 is 30.00: the rate is not worked out again from the amount.
        c.books = {{kStockLines, "81|Widget|10.0|10.0|10000|B1|Main Location|Purchase GST\n"
                                 "82|Widget|6.0|10.0|6000|B1|Main Location|Purchase GST\n"
                                 "82|Widget|3.0|10.0|4000|B2|Main Location|Purchase GST\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "openings";
        // Three openings in one file: bills of 3,000.00 and 1,000.00 under a ledger opening of
        // 5,000.00, a batch of 25 Nos under an item opening of 30, and an item whose newer HSN
        // code is written before its older one.
        c.masters = tx::envelope(
            {left_open::kMasters + kUnits +
             tx::ledger("Shah Traders", "Sundry Creditors",
                        "<ISBILLWISEON>Yes</ISBILLWISEON><OPENINGBALANCE>5000.00</OPENINGBALANCE>"
                        "<BILLALLOCATIONS.LIST><NAME>B1</NAME><BILLDATE>20260301</BILLDATE><BILLCREDITPERIOD>30 Days"
                        "</BILLCREDITPERIOD><OPENINGBALANCE>3000.00</OPENINGBALANCE></BILLALLOCATIONS.LIST>"
                        "<BILLALLOCATIONS.LIST><NAME>B2</NAME><BILLDATE>20260315</BILLDATE><OPENINGBALANCE>1000.00"
                        "</OPENINGBALANCE></BILLALLOCATIONS.LIST>") +
             item("Widget", "Nos",
                  "<OPENINGBALANCE> 30 Nos</OPENINGBALANCE><OPENINGVALUE>-300.00</OPENINGVALUE><OPENINGRATE>10.00/Nos"
                  "</OPENINGRATE><BATCHALLOCATIONS.LIST><GODOWNNAME>Main Location</GODOWNNAME><BATCHNAME>Primary Batch"
                  "</BATCHNAME><OPENINGBALANCE> 25 Nos</OPENINGBALANCE><OPENINGVALUE>-250.00</OPENINGVALUE>"
                  "<OPENINGRATE>10.00/Nos</OPENINGRATE></BATCHALLOCATIONS.LIST>") +
             item("Nut", "Nos",
                  "<HSNDETAILS.LIST><APPLICABLEFROM>20221001</APPLICABLEFROM><HSNCODE>7318</HSNCODE></HSNDETAILS.LIST>"
                  "<HSNDETAILS.LIST><APPLICABLEFROM>20170701</APPLICABLEFROM><HSNCODE>7317</HSNCODE>"
                  "</HSNDETAILS.LIST>")});
        c.day_book = tx::envelope({journal("1")});
        c.saved = 1;
        c.masters_issues = {"Ledger Shah Traders: its opening bills come to 4,000.00 Cr of its opening 5,000.00 Cr: a "
                            "bill \"Opening Balance\" of 1,000.00 Cr made for the rest",
                            "Item Widget: opening of 30 Nos, its batch rows come to 25 Nos: the batch rows kept"};
        // B1 falls due 30 days after 1 March, on 31 March; B2 has no credit period and is due on
        // its bill date; the bill made for the rest has 0 for a due date. Credits are negative
        // here. Widget's opening follows its batch rows, 25 Nos and 250.00, and Nut takes the code
        // with the latest date, not the one written last.
        c.books = {{"SELECT b.name, b.due, b.amount FROM bills b JOIN ledgers l ON l.id=b.ledger"
                    " WHERE l.name='Shah Traders' ORDER BY b.id",
                    "B1|20260331|-300000\nB2|20260315|-100000\nOpening Balance|0|-100000\n"},
                   {"SELECT it.name, o.qty, o.amount FROM item_openings o JOIN items it ON it.id=o.item",
                    "Widget|25.0|25000\n"},
                   {"SELECT hsn FROM items WHERE name='Nut'", "7318\n"}};
        all.push_back(c);
    }
    {
        Case c;
        c.name = "renamed built-in groups";
        // The built-in name is given once as an attribute and once as a child element, and both
        // must be understood. The ledgers name their parents as the file calls them, so the import
        // has to lead the new names back to the built-in groups.
        c.masters = tx::envelope(
            {"<GROUP NAME=\"Income from Sales\" RESERVEDNAME=\"Sales Accounts\" ACTION=\"Create\"><NAME.LIST><NAME>"
             "Income from Sales</NAME></NAME.LIST><PARENT/><ISREVENUE>Yes</ISREVENUE></GROUP>"
             "<GROUP NAME=\"Suppliers\" ACTION=\"Create\"><RESERVEDNAME>Sundry Creditors</RESERVEDNAME><PARENT>"
             "Current Liabilities</PARENT></GROUP>" +
             tx::ledger("Counter Sales", "Income from Sales") + tx::ledger("Vendor", "Suppliers")});
        c.day_book = tx::envelope({tx::voucher("Journal", "20260410", "1",
                                               tx::entry("Vendor", "-10.00") + tx::entry("Counter Sales", "10.00"))});
        c.saved = 1;
        c.masters_issues = {
            "Group Income from Sales: Tally's built-in group Sales Accounts under another name, taken as Sales Accounts",
            "Group Suppliers: Tally's built-in group Sundry Creditors under another name, taken as Sundry Creditors"};
        // The ledgers must end up under the built-in names, and the count of 0 shows that no
        // second group was made beside them.
        c.books = {{"SELECT l.name, g.name FROM ledgers l JOIN groups g ON g.id=l.grp"
                    " WHERE l.name IN ('Counter Sales','Vendor') ORDER BY l.name",
                    "Counter Sales|Sales Accounts\nVendor|Sundry Creditors\n"},
                   {"SELECT COUNT(*) FROM groups WHERE name IN ('Income from Sales','Suppliers')", "0\n"}};
        all.push_back(c);
    }
    return all;
}

class ProgramTallyAsked : public testing::TestWithParam<Case> {};

// Every case starts the program on a newly made company, so what one case deletes or alters cannot
// reach another.
TEST_P(ProgramTallyAsked, EveryVoucherIsCountedSavedAsTheFileMeansAndEveryChangeNamed)
{
    const Case& c = GetParam();
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f, "", true); });
    const tally_program::Imported got = tally_program::import_both(p, c.masters, c.day_book);
    // A fatal assertion inside a helper ends that helper but not the test, so without this check
    // the lines below would go on to judge an import that never finished.
    if (HasFatalFailure()) return;
    // A search and not an exact match, so the status may hold other text around the counts. For
    // the vouchers to delete or alter it looks for "Vouchers 2 (skipped 3, failed 0)".
    EXPECT_NE(got.status.find("Vouchers " + std::to_string(c.saved) + " (skipped " + std::to_string(c.skipped) +
                              ", failed " + std::to_string(c.failed) + ")"),
              std::string::npos)
        << got.status;
    // Whole lists are compared, so an extra issue or a changed order fails as surely as a missing
    // one.
    EXPECT_EQ(got.masters, c.masters_issues);
    EXPECT_EQ(got.day_book, c.issues);
    // The query is added to the failure message because one case may run several of them, and the
    // rows alone would not tell which one went wrong.
    for (const auto& [query, rows] : c.books) EXPECT_EQ(sqlite(p.db, query), rows) << query;
}

INSTANTIATE_TEST_SUITE_P(Files, ProgramTallyAsked, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) {
                             // GoogleTest wants parameter names that are unique and free of
                             // spaces, while the case names are plain phrases, so they go through
                             // test_name first. Two cases must not share a name.
                             return tally_program::test_name(info.param.name);
                         });

}
