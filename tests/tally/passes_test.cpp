// The import passes one by one: units, voucher types, stock groups, godowns, cost
// centres, stock items, inventory lines and the voucher rules, read back with SQLite.
#include "core/books.h"
#include "tally/import.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/company.h"
#include "tests/tally/tally_xml.h"

#include <gtest/gtest.h>

namespace {

// Calls the importer directly on the company's open books, with a default third argument. Each
// string becomes part of one envelope, so a test decides by its list which masters share a block
// and in what order they come.
TallyImportResult run(kit::Company& co, const std::vector<std::string>& blocks)
{
    return import_tally_text(co.books(), tx::envelope(blocks), {});
}

TEST(TallyPasses, UnitsAndVoucherTypes)
{
    kit::Company co;
    // The types try a flag in two spellings, a numbering method in lower case, a parent that is no
    // known type, and a type named like its own parent.
    const TallyImportResult r = run(
        co, {"<UNIT NAME=\"Box6\"><ORIGINALNAME>Boxes of six</ORIGINALNAME><DECIMALPLACES>6</DECIMALPLACES></UNIT>"
             "<UNIT NAME=\"Pc\"/>"
             "<VOUCHERTYPE NAME=\"GST Sale\"><PARENT>Sales</PARENT><NUMBERINGMETHOD>Automatic (Manual Override)"
             "</NUMBERINGMETHOD><ISACTIVE>no</ISACTIVE><PREVENTDUPLICATES>Yes</PREVENTDUPLICATES></VOUCHERTYPE>"
             "<VOUCHERTYPE NAME=\"Cash Rcpt\"><PARENT>Receipt</PARENT><NUMBERINGMETHOD>manual</NUMBERINGMETHOD>"
             "<ISACTIVE>No</ISACTIVE></VOUCHERTYPE>"
             "<VOUCHERTYPE NAME=\"Odd\"><PARENT>Odder</PARENT></VOUCHERTYPE>"
             "<VOUCHERTYPE NAME=\"Sales\"><PARENT>Sales</PARENT></VOUCHERTYPE>"});
    EXPECT_EQ(r.units, 2);
    // GST Sale and Cash Rcpt are counted. Odd is skipped with an issue, while Sales adds neither
    // to the count nor to the issues.
    EXPECT_EQ(r.vtypes, 2);
    EXPECT_EQ(r.issues, std::vector<std::string>{"Voucher type Odd: unsupported type, skipped"});
    kit::BooksReader db(co.db_path());
    // Six decimal places are cut to 4. Pc has neither a formal name nor decimals, and gets an
    // empty text and 0.
    EXPECT_EQ(db.rows("SELECT symbol, formal, decimals FROM units WHERE symbol IN ('Box6','Pc') ORDER BY symbol"),
              "Box6|Boxes of six|4;Pc||0");
    // The flag is matched by its exact spelling: "No" makes Cash Rcpt inactive, while "no" leaves
    // GST Sale active. Likewise "manual" in lower case ends as Automatic. single_entry follows the
    // base type, 1 for Receipt and 0 for Sales.
    EXPECT_EQ(db.rows("SELECT name, base, numbering, active, prevent_dup, single_entry FROM vtypes"
                      " WHERE name IN ('GST Sale','Cash Rcpt') ORDER BY name"),
              "Cash Rcpt|Receipt|Automatic|0|0|1;GST Sale|Sales|Automatic (Manual Override)|1|1|0");
}

TEST(TallyPasses, TreesInParentOrder)
{
    kit::Company co;
    // Children come before their parents on purpose: Ball Pens stands a block ahead of Pens, and
    // Meena ahead of Staff. An import in file order would not find those parents.
    const TallyImportResult r = run(
        co, {"<STOCKGROUP NAME=\"Ball Pens\"><PARENT>Pens</PARENT><ISADDABLE>No</ISADDABLE></STOCKGROUP>",
             "<STOCKGROUP NAME=\"Pens\"><PARENT>Not Applicable</PARENT><ISADDABLE>NO</ISADDABLE></STOCKGROUP>"
             "<GODOWN NAME=\"Back Room\"><PARENT>any</PARENT></GODOWN>"
             "<COSTCENTRE NAME=\"X\"><PARENT>Y</PARENT></COSTCENTRE><COSTCENTRE NAME=\"Y\"><PARENT>X</PARENT></COSTCENTRE>"
             "<COSTCENTRE NAME=\"Ravi\"><DATEOFJOIN>20240105</DATEOFJOIN></COSTCENTRE>"
             "<COSTCENTRE NAME=\"Meena\"><DESIGNATION>Clerk</DESIGNATION><PARENT>Staff</PARENT></COSTCENTRE>"
             "<COSTCENTRE NAME=\"Staff\"/><COSTCENTRE><PARENT>Staff</PARENT></COSTCENTRE>"});
    EXPECT_EQ(r.stock_groups, 2);
    EXPECT_EQ(r.godowns, 1);
    // Two centres naming each other: the first is put at the top level, with an issue.
    EXPECT_EQ(r.cost_centres, 5);
    // X names Y and Y names X, so neither could be placed first. Putting X at the top breaks the
    // loop and Y can then go under it, which is why one issue is enough. The centre without a name
    // is not counted and brings no issue.
    EXPECT_EQ(r.issues, std::vector<std::string>{"Cost centre X: parent 'Y' lies under it, put at the top level"});
    kit::BooksReader db(co.db_path());
    // Ordering by id shows the order of saving: Pens got its row before Ball Pens, the reverse of
    // the file. "NO" leaves Pens addable, and only the exact "No" clears the flag.
    EXPECT_EQ(db.rows("SELECT s.name, COALESCE(p.name,''), s.addable FROM stock_groups s LEFT JOIN stock_groups p"
                      " ON p.id=s.parent ORDER BY s.id"),
              "Pens||1;Ball Pens|Pens|0");
    // A joining date or a designation alone marks a centre as an employee: Ravi has just the first
    // and Meena just the second. Staff and X have neither and stay 0.
    EXPECT_EQ(db.rows("SELECT c.name, COALESCE(p.name,''), c.employee, c.joining, c.designation FROM cost_centres c"
                      " LEFT JOIN cost_centres p ON p.id=c.parent WHERE c.name IN ('Ravi','Meena','Staff','X')"
                      " ORDER BY c.name"),
              "Meena|Staff|1|0|Clerk;Ravi||1|20240105|;Staff||0|0|;X||0|0|");
    // "any" in lower case is read as no parent, so the godown goes to the top level without an
    // issue.
    EXPECT_EQ(db.text("SELECT parent FROM godowns WHERE name='Back Room'"), "0");
}

TEST(TallyPasses, StockItems)
{
    kit::Company co;
    // This name sorts before Main Location, so an opening without a real godown would land here if
    // the import took the first by name.
    co.godown("Aaa Store");
    // The newer details come first in the text, so taking the last block would give 1111 and 12.
    // The expected 4820 and 18 show that the choice goes by APPLICABLEFROM.
    const std::string gst =
        "<GSTDETAILS.LIST><APPLICABLEFROM>20221001</APPLICABLEFROM><HSNCODE>4820</HSNCODE><STATEWISEDETAILS.LIST>"
        "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>Integrated Tax</GSTRATEDUTYHEAD><GSTRATE>18</GSTRATE></RATEDETAILS.LIST>"
        "</STATEWISEDETAILS.LIST></GSTDETAILS.LIST>"
        "<GSTDETAILS.LIST><APPLICABLEFROM>20170401</APPLICABLEFROM><HSNCODE>1111</HSNCODE><STATEWISEDETAILS.LIST>"
        "<RATEDETAILS.LIST><GSTRATEDUTYHEAD>Integrated Tax</GSTRATEDUTYHEAD><GSTRATE>12</GSTRATE></RATEDETAILS.LIST>"
        "</STATEWISEDETAILS.LIST></GSTDETAILS.LIST>";
    // A4 Paper has four allocations: one in a real godown, an empty one and a filled one in an
    // unknown godown, and one under Any. Only the filled one in Nowhere should cost an opening.
    const TallyImportResult r = run(
        co, {"<STOCKGROUP NAME=\"Paper\"/><UNIT NAME=\"Rim\"/>"
             "<STOCKITEM NAME=\"A4 Paper\"><PARENT>Paper</PARENT><BASEUNITS>Rim</BASEUNITS>"
             "<COSTINGMETHOD>At FIFO cost</COSTINGMETHOD><ISBATCHWISEON>Yes</ISBATCHWISEON>" +
                 gst +
                 "<BATCHALLOCATIONS.LIST><GODOWNNAME>Main Location</GODOWNNAME><OPENINGBALANCE>4 Rim</OPENINGBALANCE>"
                 "<OPENINGRATE>250/Rim</OPENINGRATE><OPENINGVALUE>-1000.00</OPENINGVALUE></BATCHALLOCATIONS.LIST>"
                 "<BATCHALLOCATIONS.LIST><GODOWNNAME>Nowhere</GODOWNNAME><BATCHNAME>B7</BATCHNAME>"
                 "<OPENINGBALANCE>0 Rim</OPENINGBALANCE></BATCHALLOCATIONS.LIST>"
                 "<BATCHALLOCATIONS.LIST><GODOWNNAME>Nowhere</GODOWNNAME><BATCHNAME>B8</BATCHNAME>"
                 "<OPENINGBALANCE>2 Rim</OPENINGBALANCE><OPENINGVALUE>500.00</OPENINGVALUE></BATCHALLOCATIONS.LIST>"
                 "<BATCHALLOCATIONS.LIST><GODOWNNAME>Any</GODOWNNAME><BATCHNAME>B9</BATCHNAME>"
                 "<OPENINGBALANCE>1 Rim</OPENINGBALANCE><OPENINGVALUE>250.00</OPENINGVALUE></BATCHALLOCATIONS.LIST>"
                 "</STOCKITEM>"
                 "<STOCKITEM NAME=\"Stapler\"><BASEUNITS>Nos</BASEUNITS><COSTINGMETHOD>Std. Cost</COSTINGMETHOD>"
                 "<HSNDETAILS.LIST><HSNCODE>8472</HSNCODE></HSNDETAILS.LIST></STOCKITEM>"
                 // Its one allocation names a godown the books lack: its own opening is not
                 // put into another godown in its place.
                 "<STOCKITEM NAME=\"Glue\"><OPENINGBALANCE> 5 Nos</OPENINGBALANCE><OPENINGVALUE>-50.00</OPENINGVALUE>"
                 "<BATCHALLOCATIONS.LIST><GODOWNNAME>Nowhere</GODOWNNAME><OPENINGBALANCE> 5 Nos</OPENINGBALANCE>"
                 "<OPENINGVALUE>-50.00</OPENINGVALUE></BATCHALLOCATIONS.LIST></STOCKITEM>"});
    // Glue is counted although its opening is lost: an opening that cannot be placed does not stop
    // the item from being saved.
    EXPECT_EQ(r.items, 3);
    // Batch B7 names the same unknown godown as B8 but holds 0 Rim, so nothing is lost and no
    // issue is raised for it.
    EXPECT_EQ(r.issues, (std::vector<std::string>{
                            "Item A4 Paper: godown 'Nowhere' not found, opening of 2 Rim in batch B8 not imported",
                            "Item Glue: godown 'Nowhere' not found, opening of 5 Nos not imported"}));
    kit::BooksReader db(co.db_path());
    // "At FIFO cost" is stored as FIFO, while "Std. Cost" is kept as it is. Stapler takes its code
    // from HSNDETAILS and, having no rate, gets 0.0.
    EXPECT_EQ(db.rows("SELECT i.name, COALESCE(g.name,''), i.valuation, i.hsn, i.gst_rate, i.batches FROM items i"
                      " LEFT JOIN stock_groups g ON g.id=i.grp WHERE i.name IN ('A4 Paper','Stapler') ORDER BY i.name"),
              "A4 Paper|Paper|FIFO|4820|18.0|1;Stapler||Std. Cost|8472|0.0|0");
    // The sign of the value is dropped: -1000.00 gives 100000 and 250.00 gives 25000. B9 has no
    // rate and keeps 0.0, not the 250 its value would yield. An allocation without a batch name
    // goes to Primary Batch.
    EXPECT_EQ(db.rows("SELECT g.name, o.batch, o.qty, o.rate, o.amount FROM item_openings o JOIN godowns g"
                      " ON g.id=o.godown ORDER BY o.id"),
              "Main Location|Primary Batch|4.0|250.0|100000;Main Location|B9|1.0|0.0|25000");
    EXPECT_EQ(db.text("SELECT COUNT(*) FROM items WHERE name='Glue'"), "1");
}

// Pen is not kept by batch and Ink is, so the two items show how the same sort of stock line is
// stored with and without batches.
std::string stock_masters()
{
    return tx::ledger("Ram Traders", "Sundry Debtors") + tx::ledger("Sales GST", "Sales Accounts") +
           "<UNIT NAME=\"Pcs\"/><STOCKITEM NAME=\"Pen\"><BASEUNITS>Pcs</BASEUNITS></STOCKITEM>"
           "<STOCKITEM NAME=\"Ink\"><BASEUNITS>Pcs</BASEUNITS><ISBATCHWISEON>Yes</ISBATCHWISEON></STOCKITEM>";
}

// The rate is fixed at 10.00, so quantity and amount have to be passed in agreement: "10 Pcs" goes
// with "100.00". inner holds the batch and ledger allocations and comes last in the line.
std::string inventory(const std::string& item, const std::string& qty, const std::string& amount,
                      const std::string& inner)
{
    return "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>" + item + "</STOCKITEMNAME><RATE>10.00/Pcs</RATE>"
           "<ACTUALQTY>" + qty + "</ACTUALQTY><AMOUNT>" + amount + "</AMOUNT>" + inner + "</ALLINVENTORYENTRIES.LIST>";
}

TEST(TallyPasses, InventoryLinesOfASale)
{
    kit::Company co;
    const std::string alloc =
        "<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Sales GST</LEDGERNAME><AMOUNT>100.00</AMOUNT>"
        "</ACCOUNTINGALLOCATIONS.LIST>";
    // The first batch has negative figures, and the second has an empty actual quantity with 6 Pcs
    // billed. Read without signs and with the billed quantity as fallback, they give 4 + 6 = 10
    // Pcs and 40.00 + 60.00 = 100.00, the totals of the line.
    const std::string batches =
        "<BATCHALLOCATIONS.LIST><BATCHNAME>Primary Batch</BATCHNAME><ACTUALQTY>-4 Pcs</ACTUALQTY>"
        "<AMOUNT>-40.00</AMOUNT></BATCHALLOCATIONS.LIST><BATCHALLOCATIONS.LIST><ACTUALQTY></ACTUALQTY>"
        "<BILLEDQTY>6 Pcs</BILLEDQTY><AMOUNT>60.00</AMOUNT></BATCHALLOCATIONS.LIST>";
    // S1 is a full sale of two stock lines, each allocating 100.00 to Sales GST against the
    // party's 200.00. D1 is a delivery note whose party entry does not match its stock. S2 and S3
    // name a ledger and an item that do not exist.
    const TallyImportResult r = run(
        co, {stock_masters(),
             tx::voucher("Sales", "20260410", "S1",
                         "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME>" + tx::entry("Ram Traders", "-200.00") +
                             inventory("Pen", "10 Pcs", "100.00", batches + alloc) +
                             inventory("Ink", "10 Pcs", "100.00", alloc)),
             tx::voucher("Delivery Note", "20260411", "D1",
                         tx::entry("Ram Traders", "-1.00") + inventory("Pen", "3 Pcs", "30.00", alloc)),
             tx::voucher("Sales", "20260412", "S2",
                         tx::entry("Ram Traders", "-10.00") +
                             inventory("Pen", "1 Pcs", "10.00",
                                       "<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Gone</LEDGERNAME><AMOUNT>10.00</AMOUNT>"
                                       "</ACCOUNTINGALLOCATIONS.LIST>")),
             tx::voucher("Sales", "20260413", "S3",
                         tx::entry("Ram Traders", "-10.00") + inventory("Missing", "1 Pcs", "10.00", alloc))});
    EXPECT_EQ(r.vouchers, 2);
    // An unknown ledger or item fails the whole voucher; the rest of the import goes on, since S3
    // is still reported after S2.
    EXPECT_EQ(r.failed, 2);
    const std::vector<std::string> issues = {"12-Apr-26 Sales S2: Ledger 'Gone' not found",
                                             "13-Apr-26 Sales S3: Stock item 'Missing' not found"};
    EXPECT_EQ(r.issues, issues);
    kit::BooksReader db(co.db_path());
    // The two allocations of 100.00 to the same ledger become one entry of -20000. File signs are
    // reversed on the way in, so the party's -200.00 is a debit of 20000.
    EXPECT_EQ(db.rows("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger JOIN vouchers v"
                      " ON v.id=e.voucher WHERE v.number='S1' ORDER BY e.seq"),
              "Ram Traders|20000;Sales GST|-20000");
    // D1 sorts before S1. Pen's line is split into one row per batch, its batch name left empty,
    // while Ink without a batch gets Primary Batch. The last column is 1 for D1, whose stock row
    // has no entry to point to.
    EXPECT_EQ(db.rows("SELECT it.name, i.batch, i.qty, i.amount, i.entry IS NULL FROM inv i JOIN items it"
                      " ON it.id=i.item JOIN vouchers v ON v.id=i.voucher ORDER BY v.number, i.seq"),
              "Pen||3.0|3000|1;Pen||4.0|4000|0;Pen||6.0|6000|0;Ink|Primary Batch|10.0|10000|0");
    // The delivery note had a party entry and an allocation in the file, yet neither is stored, so
    // the mismatch between them does not fail it.
    EXPECT_EQ(db.text("SELECT COUNT(*) FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE v.number='D1'"), "0");
}

TEST(TallyPasses, VoucherRules)
{
    kit::Company co;
    // The blocks go through the outcomes in turn: skipped for J0's two predecessors, failed for J0
    // and J1, saved for the rest. C1 gives its type only in the VCHTYPE attribute.
    const TallyImportResult r = run(
        co, {stock_masters(),
             "<VOUCHER><ISDELETED>Yes</ISDELETED><VOUCHERTYPENAME>Nope</VOUCHERTYPENAME></VOUCHER>",
             tx::voucher("Nope", "20260410", "N1", ""),
             tx::voucher("Journal", "20260231", "J0", tx::entry("Cash", "-1.00") + tx::entry("Sales GST", "1.00")),
             tx::voucher("Journal", "20260410", "J1", tx::entry("Cash", "-1.00") + tx::entry("Sales GST", "2.00")),
             tx::voucher("Journal", "20260410", "J2",
                         tx::entry("Cash", "-5.00") + tx::entry("Sales GST", "3.00") +
                             tx::entry("Sales GST", "2.00")),
             "<VOUCHER VCHTYPE=\"Sales\"><DATE>20260315</DATE><VOUCHERNUMBER>C1</VOUCHERNUMBER>"
             "<ISCANCELLED>Yes</ISCANCELLED>" +
                 tx::entry("Ram Traders", "-1.00") + tx::entry("Sales GST", "1.00") + "</VOUCHER>",
             tx::voucher("Receipt", "20260315", "R1",
                         tx::entry("Cash", "-50.00") +
                             tx::entry("Ram Traders", "50.00",
                                       "<BILLALLOCATIONS.LIST><NAME>X</NAME><AMOUNT>50.00</AMOUNT>"
                                       "<BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD></BILLALLOCATIONS.LIST>")),
             tx::voucher("Stock Journal", "20260410", "SJ1", inventory("Pen", "2 Pcs", "20.00", ""))});
    // The deleted voucher and N1. The deleted one also has an unknown type but brings no issue, so
    // deletion is checked before the type.
    EXPECT_EQ(r.skipped, 2);
    EXPECT_EQ(r.failed, 2);
    // J2, the cancelled C1, R1 and SJ1. The stock journal has no ledger entry at all and is still
    // saved.
    EXPECT_EQ(r.vouchers, 4);
    // 31 February is no valid date, so J0 is named by its line in the text instead of by a date.
    // That 21 depends on the lines before it: adding or moving a block ahead of J0 changes the
    // number.
    const std::vector<std::string> issues = {"10-Apr-26 Nope N1: Voucher type 'Nope' not supported, voucher skipped",
                                             "Journal J0 at line 21: Invalid voucher date",
                                             "10-Apr-26 Journal J1: Debit and Credit totals do not match "
                                             "(difference 1.00)"};
    EXPECT_EQ(r.issues.size(), 3u);
    // A failed EXPECT does not end the test, so this guard keeps the indexing within the list when
    // the count is wrong.
    if (r.issues.size() == 3) {
        EXPECT_EQ(r.issues[0], issues[0]);
        EXPECT_EQ(r.issues[1], issues[1]);
        // The first 60 characters end just after the opening bracket, so the kind of error is
        // compared but not the wording or the figure of the difference.
        EXPECT_EQ(r.issues[2].substr(0, 60), issues[2].substr(0, 60));
    }
    kit::BooksReader db(co.db_path());
    // The two Sales GST lines of 3.00 and 2.00 are merged into one entry of -500.
    EXPECT_EQ(db.rows("SELECT e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE v.number='J2'"
                      " ORDER BY e.seq"),
              "500;-500");
    // C1 came with two entries that balance, but a cancelled voucher keeps only its own row.
    EXPECT_EQ(db.rows("SELECT cancelled, (SELECT COUNT(*) FROM entries WHERE voucher=v.id) FROM vouchers v"
                      " WHERE number='C1'"),
              "1|0");
    // The due date is counted from the voucher date: 15 March plus 30 days is 16 days to 31 March
    // and 14 more, so 14 April.
    EXPECT_EQ(db.text("SELECT b.due FROM bills b JOIN vouchers v ON v.id=b.voucher WHERE v.number='R1'"), "20260414");
    EXPECT_EQ(db.text("SELECT i.role FROM inv i JOIN vouchers v ON v.id=i.voucher WHERE v.number='SJ1'"), "2");
}

}
