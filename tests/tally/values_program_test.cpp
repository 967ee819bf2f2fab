// The real program, headless, importing hand-written Tally files whose amounts,
// quantities and openings are written as an accountant types them: blanks between digit
// groups, "Dr" or "Cr" after the amount, brackets for a minus. Each is saved whole, or its
// voucher or master is refused with an issue that names it; sqlite3 reads every figure
// back.
#include "tests/tally/tally_program.h"

#include <algorithm>
#include <vector>

namespace {

using tally_program::sqlite;

// A text and what the books hold from it (paise debit positive, or a quantity), or the
// text's problem when it is refused.
struct Value {
    // Goes between the tags just as it stands, outer blanks included, so a text holding & or <
    // would have to be escaped by hand.
    const char* text;
    // For a journal it cancels the value that a lenient reading of the text would give ("12,00"
    // against -1200.00). A refused row is therefore refused for its text and not because the
    // voucher fails to balance.
    const char* other; // the voucher's other side, or an item's opening value
    // Compared as text with what sqlite3 prints: a real quantity needs its ".0", and two columns
    // are joined by a bar, as in "1000.0|1000000". Being empty is also the flag that sends a row
    // to the issues.
    const char* saved; // "" when refused
    // Only the end of the issue; the test puts the date, type and number, or the master's name, in
    // front.
    const char* problem;
};

// Journals: Ram Traders takes the text, Sales GST the other side.
const std::vector<Value> kAmounts = {
    {"1 000.00", "-1000.00", "-100000", ""},
    {"-1 200.00", "1200.00", "120000", ""},
    {"1 500", "-1500", "-150000", ""},
    {"5000.00 Dr", "5000.00", "500000", ""},
    {"300.00 Cr", "-300.00", "-30000", ""},
    {"(1500.00)", "1500.00", "150000", ""},
    {"(-)250.00", "250.00", "25000", ""},
    {"1,00,000.50", "-100000.50", "-10000050", ""},
    {"-5000.00 Dr", "5000.00", "", "Amount '-5000.00 Dr' is not a number"},
    {"12,00", "-1200.00", "", "Amount '12,00' is not a number"},
    {"100.00 xyz", "-100.00", "", "Amount '100.00 xyz' is not a number"},
    {"1 0.00", "-10.00", "", "Amount '1 0.00' is not a number"},
};

// Purchases of Widget: the quantity of the stock line.
const std::vector<Value> kQuantities = {
    {" 1 500 Nos", "", "1500.0", ""},
    {"1 500", "", "1500.0", ""},
    {"2,000 Nos", "", "2000.0", ""},
    {"-1 000 Nos", "", "1000.0", ""},
    {"10 5 Nos", "", "", "Quantity '10 5 Nos' is not a number"},
    {"1 5000 Nos", "", "", "Quantity '1 5000 Nos' is not a number"},
};

// Ledgers "Open 1" ... : their opening balance.
const std::vector<Value> kLedgerOpenings = {
    {"-1 200.00", "", "120000", ""},
    {"5000.00 Dr", "", "500000", ""},
    {"(1500.00)", "", "150000", ""},
    {"2 500.00 Cr", "", "-250000", ""},
    {"1,00,000.00", "", "-10000000", ""},
    {"1 2 3", "", "", "Amount '1 2 3' is not a number"},
    {"5000.00 Dz", "", "", "Amount '5000.00 Dz' is not a number"},
};

// Items "Bolt 1" ... : their opening quantity and value.
const std::vector<Value> kItemOpenings = {
    {"1 000 Nos", "-10 000.00", "1000.0|1000000", ""},
    {"2 500", "25000.00 Dr", "2500.0|2500000", ""},
    {"1 0 Nos", "-100.00", "", "Quantity '1 0 Nos' is not a number"},
    {"10 Nos", "1 0.00", "", "Amount '1 0.00' is not a number"},
};

std::string purchase(const std::string& number, const std::string& qty)
{
    return tx::voucher("Purchase", "20260412", number,
                       "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME>" + tx::entry("Ram Traders", "100.00") +
                           "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Widget</STOCKITEMNAME><RATE>1 000.00/Nos</RATE>"
                           "<ACTUALQTY>" + qty + "</ACTUALQTY><BILLEDQTY>" + qty + "</BILLEDQTY><AMOUNT>-100.00"
                           "</AMOUNT><ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Purchase GST</LEDGERNAME><AMOUNT>-100.00"
                           "</AMOUNT></ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>");
}

// The quantity comes from text and the value from other. In the rows that are saved the two agree
// with the fixed rate: 1000 Nos at 10.00 make 10 000.00.
std::string item(const std::string& name, const Value& v)
{
    return "<STOCKITEM NAME=\"" + name + "\" ACTION=\"Create\"><BASEUNITS>Nos</BASEUNITS><OPENINGBALANCE>" + v.text +
           "</OPENINGBALANCE><OPENINGRATE>10.00/Nos</OPENINGRATE><OPENINGVALUE>" + v.other +
           "</OPENINGVALUE></STOCKITEM>";
}

// All the tables go through a single import, so a refused row must also leave its neighbours
// unharmed. The loops build the files and the expected results side by side, in table order.
TEST(ProgramTallyValues, EveryValueTextIsReadWholeOrItsVoucherOrMasterNamed)
{
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f, "", true); });

    // The purchases name Purchase GST and Widget, and the items count in Nos, so these masters
    // have to be in the file along with the openings under test.
    std::string masters = left_open::kMasters + tx::ledger("Purchase GST", "Purchase Accounts") +
                          "<UNIT NAME=\"Nos\" ACTION=\"Create\"><NAME>Nos</NAME></UNIT>"
                          "<STOCKITEM NAME=\"Widget\" ACTION=\"Create\"><BASEUNITS>Nos</BASEUNITS></STOCKITEM>";
    std::vector<std::string> masters_issues;
    // One line "name|figure" for each saved row, the shape in which sqlite3 prints its answer.
    std::string ledgers_want, items_want;
    for (size_t i = 0; i < kLedgerOpenings.size(); ++i) {
        const Value& v = kLedgerOpenings[i];
        // The query below sorts these names as text. That matches table order up to nine rows;
        // "Open 10" would sort ahead of "Open 2".
        const std::string name = "Open " + std::to_string(i + 1);
        masters += tx::ledger(name, "Sundry Debtors", std::string("<OPENINGBALANCE>") + v.text + "</OPENINGBALANCE>");
        // A refused row adds no line here, so the comparison also proves that its ledger was not
        // saved.
        if (*v.saved) ledgers_want += name + "|" + v.saved + "\n";
        else masters_issues.push_back("Ledger " + name + ": " + v.problem);
    }
    for (size_t i = 0; i < kItemOpenings.size(); ++i) {
        const Value& v = kItemOpenings[i];
        const std::string name = "Bolt " + std::to_string(i + 1);
        masters += item(name, v);
        if (*v.saved) items_want += name + "|" + v.saved + "\n";
        else masters_issues.push_back("Item " + name + ": " + v.problem);
    }

    std::vector<std::string> vouchers, issues;
    std::string journals_want, purchases_want;
    // Counts journals and purchases together: 8 of 12 and 4 of 6, hence 12 saved and 6 failed in
    // the status.
    int saved = 0;
    for (size_t i = 0; i < kAmounts.size(); ++i) {
        const Value& v = kAmounts[i];
        const std::string number = "J" + std::to_string(i + 1);
        vouchers.push_back(tx::voucher("Journal", "20260410", number,
                                       tx::entry("Ram Traders", v.text) + tx::entry("Sales GST", v.other)));
        if (*v.saved) {
            journals_want += number + "|" + v.saved + "\n";
            ++saved;
        } else {
            // The date is the voucher's 20260410 as the program prints it.
            issues.push_back("10-Apr-26 Journal " + number + ": " + v.problem);
        }
    }
    // The purchases follow the journals in the file, and their issues must come in that order too,
    // since the lists are compared element by element.
    for (size_t i = 0; i < kQuantities.size(); ++i) {
        const Value& v = kQuantities[i];
        const std::string number = "P" + std::to_string(i + 1);
        vouchers.push_back(purchase(number, v.text));
        if (*v.saved) {
            // Rate and amount are the constants of purchase(): "1 000.00/Nos" read as 1000.0, and
            // 100.00 as 10000 paise.
            purchases_want += number + "|" + v.saved + "|1000.0|10000\n";
            ++saved;
        } else {
            issues.push_back("12-Apr-26 Purchase " + number + ": " + v.problem);
        }
    }

    // The masters are converted to UTF-16LE and the day book is passed as built, so one run covers
    // both forms of input.
    const tally_program::Imported got =
        tally_program::import_both(p, tx::utf16le(tx::envelope({masters}), true), tx::envelope(vouchers));
    // A failed ASSERT inside a helper leaves only the helper; without this check the test would go
    // on to query books that were never filled.
    if (HasFatalFailure()) return;
    EXPECT_NE(got.status.find("Vouchers " + std::to_string(saved) + " (skipped 0, failed " +
                              std::to_string(vouchers.size() - saved) + ")"),
              std::string::npos)
        << got.status;
    EXPECT_EQ(got.masters, masters_issues);
    EXPECT_EQ(got.day_book, issues);

    EXPECT_EQ(sqlite(p.db, "SELECT name, opening FROM ledgers WHERE name LIKE 'Open %' ORDER BY name"), ledgers_want);
    EXPECT_EQ(sqlite(p.db, "SELECT it.name, o.qty, o.amount FROM items it JOIN item_openings o ON o.item=it.id"
                           " WHERE it.name LIKE 'Bolt %' ORDER BY it.name"),
              items_want);
    // The join above cannot show an item that was saved without its opening. Counting the items
    // alone proves that a refused one is absent altogether.
    EXPECT_EQ(sqlite(p.db, "SELECT COUNT(*) FROM items WHERE name LIKE 'Bolt %'"),
              std::to_string(std::count_if(kItemOpenings.begin(), kItemOpenings.end(),
                                           [](const Value& v) { return *v.saved != 0; })) +
                  "\n");
    // Sorting by the number after the letter keeps J10 behind J9, as in the table.
    EXPECT_EQ(sqlite(p.db, "SELECT v.number, e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id JOIN ledgers l"
                           " ON l.id=e.ledger WHERE l.name='Ram Traders' AND v.number LIKE 'J%'"
                           " ORDER BY CAST(substr(v.number,2) AS INTEGER)"),
              journals_want);
    // No filter on the voucher number is needed, because the journals carry no stock lines.
    EXPECT_EQ(sqlite(p.db, "SELECT v.number, i.qty, i.rate, i.amount FROM vouchers v JOIN inv i ON i.voucher=v.id"
                           " ORDER BY CAST(substr(v.number,2) AS INTEGER)"),
              purchases_want);
}

}
