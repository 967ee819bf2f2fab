// The records of the Tally export files, read from the text the writers make for the
// fixture company: what each master and voucher carries, what is left out, the order of
// parents before children.
#include "core/books.h"
#include "core/save_masters.h"
#include "tally/export.h"
#include "tests/kit/company.h"
#include "tests/tally/export_fixture.h"

#include <gtest/gtest.h>

namespace {

// The record that begins with `opening`, up to the line feed that ends it; "" when none.
std::string record(const std::string& xml, const std::string& opening)
{
    // Takes the first match, so an opening must hold enough to tell its record from earlier ones
    // of the same kind; several vouchers share a type, which is why some openings run on to the
    // date. With no match the result is empty, and no expected part can be found in it.
    const size_t at = xml.find(opening);
    if (at == std::string::npos) return {};
    // When no closing tag follows, find gives npos, and npos - at is still no less than the length
    // that is left, so substr stops at the end of the text.
    return xml.substr(at, xml.find("\n</TALLYMESSAGE>", at) - at);
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Fills one company and writes both texts from it in the constructor. The company is kept beside
// the texts because VoucherRangeAndOrder asks its books for other dates. The dates 0 and 0 set no
// bounds here.
struct Exported {
    kit::Company co;
    std::string masters;
    std::string vouchers;
    Exported()
    {
        tfx::fill(co);
        masters = tally_masters_xml(co.books(), "A & B Co.");
        vouchers = tally_vouchers_xml(co.books(), "A & B Co.", 0, 0);
    }
};

// Builds the fixture at the first call and hands the same object to later callers, so the fill and
// the two writes run once per process. A test that changed these books would not see it in the two
// texts, but would change what VoucherRangeAndOrder reads. Tests that need other books make a
// company of their own.
Exported& exported()
{
    static Exported e;
    return e;
}

TEST(TallyExportRecords, Masters)
{
    // A debit is negative in these files, so the opening stock and the debtor's opening stand as
    // -1600.00 and -1500.00. For Widget, 15 Nos worth 1600.00 give the rate 1600 / 15 = 106.6667,
    // while batch B2 has its own, 600 / 5 = 120; the other 10 Nos hold the remaining 1000.00.
    const std::string& m = exported().masters;
    const struct {
        const char* what;
        // The start of the record's tag, with the name escaped as in the file. A closing quote
        // keeps a name from matching a longer one; some of the Ram rows stop before it and take
        // the first ledger that begins so.
        std::string opening;
        // Must stand in the record as one unbroken run, so a row checks the order of the elements
        // and that nothing comes between them, not just their values. The unit, godown and
        // purchase ledger rows run to the closing tag and so also prove that no further element
        // follows.
        std::string part;
    } cases[] = {
        {"rate 18 as 9, 9 and 18", "<STOCKITEM NAME=\"Widget\"",
         "<GSTRATEDUTYHEAD>CGST</GSTRATEDUTYHEAD><GSTRATEVALUATIONTYPE>Based on Value</GSTRATEVALUATIONTYPE><GSTRATE>9</GSTRATE>"
         "</RATEDETAILS.LIST><RATEDETAILS.LIST><GSTRATEDUTYHEAD>SGST/UTGST</GSTRATEDUTYHEAD><GSTRATEVALUATIONTYPE>Based on "
         "Value</GSTRATEVALUATIONTYPE><GSTRATE>9</GSTRATE></RATEDETAILS.LIST><RATEDETAILS.LIST><GSTRATEDUTYHEAD>IGST"
         "</GSTRATEDUTYHEAD><GSTRATEVALUATIONTYPE>Based on Value</GSTRATEVALUATIONTYPE><GSTRATE>18</GSTRATE>"},
        {"rate 5 as 2.5", "<STOCKITEM NAME=\"Bolt\"", "<GSTRATE>2.5</GSTRATE>"},
        {"item name list with alias", "<STOCKITEM NAME=\"Widget\"", "<NAME.LIST><NAME>Widget</NAME><NAME>WG</NAME></NAME.LIST>"},
        {"opening stock total", "<STOCKITEM NAME=\"Widget\"",
         "<OPENINGBALANCE> 15 Nos</OPENINGBALANCE><OPENINGVALUE>-1600.00</OPENINGVALUE><OPENINGRATE>106.6667/Nos</OPENINGRATE>"},
        {"opening batch row", "<STOCKITEM NAME=\"Widget\"",
         "<BATCHALLOCATIONS.LIST><GODOWNNAME>Shelf</GODOWNNAME><BATCHNAME>B2</BATCHNAME><OPENINGBALANCE> 5 Nos"
         "</OPENINGBALANCE><OPENINGVALUE>-600.00</OPENINGVALUE><OPENINGRATE>120/Nos</OPENINGRATE></BATCHALLOCATIONS.LIST>"},
        {"service item", "<STOCKITEM NAME=\"Fitting\"",
         "<GSTAPPLICABLE>&#4; Not Applicable</GSTAPPLICABLE><GSTTYPEOFSUPPLY>Services</GSTTYPEOFSUPPLY>"},
        {"goods item", "<STOCKITEM NAME=\"Bolt\"", "<GSTAPPLICABLE>&#4; Applicable</GSTAPPLICABLE><GSTTYPEOFSUPPLY>Goods"},
        {"escaped name", "<LEDGER NAME=\"Ram &amp; Sons &lt;Jaipur&gt;\"",
         "<NAME.LIST><NAME>Ram &amp; Sons &lt;Jaipur&gt;</NAME><NAME>Ram&apos;s</NAME></NAME.LIST><PARENT>A North</PARENT>"
         "<OPENINGBALANCE>-1500.00</OPENINGBALANCE><ISBILLWISEON>Yes</ISBILLWISEON>"},
        {"credit period", "<LEDGER NAME=\"Ram &amp;", "<BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD>"},
        {"party with GSTIN", "<LEDGER NAME=\"Ram &amp;",
         "<COUNTRYNAME>India</COUNTRYNAME><LEDSTATENAME>Rajasthan</LEDSTATENAME><GSTREGISTRATIONTYPE>Regular"
         "</GSTREGISTRATIONTYPE><PARTYGSTIN>08AABCT1234A1Z0</PARTYGSTIN><ADDRESS.LIST TYPE=\"String\"><ADDRESS>12 &quot;Main"
         "&quot; Road\nJaipur</ADDRESS></ADDRESS.LIST>"},
        {"opening bills", "<LEDGER NAME=\"Ram &amp;",
         "<BILLALLOCATIONS.LIST><NAME>OB-1</NAME><BILLDATE>20260401</BILLDATE><OPENINGBALANCE>-1000.00</OPENINGBALANCE>"
         "</BILLALLOCATIONS.LIST><BILLALLOCATIONS.LIST><NAME>OB-2</NAME>"},
        {"PAN", "<LEDGER NAME=\"Ram &amp;", "<INCOMETAXNUMBER>AABCT1234A</INCOMETAXNUMBER>"},
        {"party without GSTIN", "<LEDGER NAME=\"Shyam Supplies\"",
         "<GSTREGISTRATIONTYPE>Unregistered</GSTREGISTRATIONTYPE><LEDMAILINGDETAILS.LIST>"},
        {"state but no party", "<LEDGER NAME=\"Rent\"",
         "<ISCOSTCENTRESON>Yes</ISCOSTCENTRESON><COUNTRYNAME>India</COUNTRYNAME><LEDSTATENAME>Rajasthan</LEDSTATENAME>"},
        {"sales ledger GST", "<LEDGER NAME=\"Sales GST 18%\"",
         "<GSTAPPLICABLE>&#4; Applicable</GSTAPPLICABLE><GSTTYPEOFSUPPLY>Goods</GSTTYPEOFSUPPLY><GSTDETAILS.LIST>"},
        {"sales ledger HSN", "<LEDGER NAME=\"Sales GST 18%\"",
         "<HSNDETAILS.LIST><APPLICABLEFROM>20260401</APPLICABLEFROM><HSNCODE>8471</HSNCODE></HSNDETAILS.LIST>"},
        {"purchase ledger without GST", "<LEDGER NAME=\"Purchase GST\"",
         "<AFFECTSSTOCK>Yes</AFFECTSSTOCK><ISCOSTCENTRESON>No</ISCOSTCENTRESON><GSTAPPLICABLE>&#4; Applicable</GSTAPPLICABLE>"
         "</LEDGER>"},
        {"cess duty", "<LEDGER NAME=\"Cess on Sales\"",
         "<TAXTYPE>GST</TAXTYPE><GSTDUTYHEAD>Cess</GSTDUTYHEAD><RATEOFTAXCALCULATION>12</RATEOFTAXCALCULATION>"},
        {"round-off ledger", "<LEDGER NAME=\"Round Off\"",
         "<TYPEOFLEDGER>Invoice Rounding</TYPEOFLEDGER><ROUNDINGMETHOD>Normal Rounding</ROUNDINGMETHOD><ROUNDINGLIMIT>1"
         "</ROUNDINGLIMIT>"},
        {"Cash with its opening", "<LEDGER NAME=\"Cash\"", "<OPENINGBALANCE>-2500.00</OPENINGBALANCE>"},
        {"unit", "<UNIT NAME=\"Nos\"",
         "<NAME>Nos</NAME><ORIGINALNAME>Numbers</ORIGINALNAME><ISSIMPLEUNIT>Yes</ISSIMPLEUNIT><DECIMALPLACES>0"
         "</DECIMALPLACES><GSTREPUOM>NOS-NUMBERS</GSTREPUOM></UNIT>"},
        {"voucher type", "<VOUCHERTYPE NAME=\"GST Sales\"",
         "<PARENT>Sales</PARENT><NUMBERINGMETHOD>Manual</NUMBERINGMETHOD><ISACTIVE>Yes</ISACTIVE>"},
        {"cost centre", "<COSTCENTRE NAME=\"Alpha Desk\"",
         "<NAME.LIST><NAME>Alpha Desk</NAME></NAME.LIST><PARENT>Zeta Branch</PARENT><CATEGORY>Primary Cost Category</CATEGORY>"},
        {"group under a reserved one", "<GROUP NAME=\"Z Zones\"", "<PARENT>Sundry Debtors</PARENT><ISSUBLEDGER>No</ISSUBLEDGER>"},
        {"godown", "<GODOWN NAME=\"Shelf\"", "<PARENT>Store</PARENT></GODOWN>"},
    };
    for (const auto& c : cases) {
        const std::string r = record(m, c.opening);
        // A record that was not written comes back empty, so the check fails and the message shows
        // the case with nothing below it. EXPECT lets the loop go on to the remaining cases.
        EXPECT_TRUE(has(r, c.part)) << c.what << "\n" << r;
    }
}

TEST(TallyExportRecords, LeftOutOfTheMasters)
{
    // Main Location, Sundry Debtors, Profit & Loss A/c and Sales are masters Tally has from the
    // start. Records may still name them as parents: Z Zones has the parent Sundry Debtors, though
    // no such group is written.
    const std::string& m = exported().masters;
    for (const char* absent : {"<GODOWN NAME=\"Main Location\"", "<GROUP NAME=\"Sundry Debtors\"",
                               "<LEDGER NAME=\"Profit &amp; Loss A/c\"", "<VOUCHERTYPE NAME=\"Sales\"",
                               "<UNIT NAME=\"Mtr\"", "<UNIT NAME=\"Box\""})
        EXPECT_FALSE(has(m, absent)) << absent;
    // Neither a balance nor a batch row may appear for Bolt, not even as zero, since both would
    // hold this element. The Bolt rows of Masters show that the record itself exists.
    EXPECT_EQ(record(m, "<STOCKITEM NAME=\"Bolt\"").find("OPENINGBALANCE"), std::string::npos);
}

TEST(TallyExportRecords, ParentsComeFirst)
{
    const std::string& m = exported().masters;
    auto at = [&](const std::string& opening) { return m.find(opening); };
    // The fixture names run against the alphabet: C Goods is the parent side, then B Goods, then A
    // Goods, and likewise Z Zones before A North and Zeta Branch before Alpha Desk. An export
    // sorted by name alone would put the children first and fail here.
    EXPECT_LT(at("<STOCKGROUP NAME=\"C Goods\""), at("<STOCKGROUP NAME=\"B Goods\""));
    EXPECT_LT(at("<STOCKGROUP NAME=\"B Goods\""), at("<STOCKGROUP NAME=\"A Goods\""));
    EXPECT_LT(at("<GROUP NAME=\"Z Zones\""), at("<GROUP NAME=\"A North\""));
    EXPECT_LT(at("<COSTCENTRE NAME=\"Zeta Branch\""), at("<COSTCENTRE NAME=\"Alpha Desk\""));
    // A parent pulled ahead of its children could be written again when its own turn comes. The
    // second search starts one character past the first hit and must find nothing.
    for (const char* once : {"<STOCKGROUP NAME=\"C Goods\"", "<GROUP NAME=\"Z Zones\"", "<COSTCENTRE NAME=\"Zeta Branch\""})
        EXPECT_EQ(m.find(once, at(once) + 1), std::string::npos) << once;
    // The kinds come so that what is named stands before what names it: ledgers name groups, and
    // stock items name units and godowns. The space after each tag name matters: without it the
    // search for GODOWN would also hit GODOWNNAME in a stock item's batch rows.
    EXPECT_LT(at("<GROUP "), at("<UNIT "));
    EXPECT_LT(at("<UNIT "), at("<STOCKGROUP "));
    EXPECT_LT(at("<STOCKGROUP "), at("<GODOWN "));
    EXPECT_LT(at("<GODOWN "), at("<COSTCENTRE "));
    EXPECT_LT(at("<COSTCENTRE "), at("<LEDGER "));
    EXPECT_LT(at("<LEDGER "), at("<STOCKITEM "));
    EXPECT_LT(at("<STOCKITEM "), at("<VOUCHERTYPE "));
}

// Parent chains that loop back on themselves (damaged books) still end, each master once.
TEST(TallyExportRecords, ParentLoopsEnd)
{
    kit::Company co;
    const int64_t g1 = co.group("Loop One", "");
    const int64_t g2 = co.group("Loop Two", "Loop One");
    StockGroup s1{0, "S One", 0, true};
    // The save has to put the new id into s1, since s2 takes s1.id as its parent next.
    save_stock_group(co.books(), s1);
    StockGroup s2{0, "S Two", s1.id, true};
    save_stock_group(co.books(), s2);
    // Closes both loops straight in the tables, after both members exist: Loop One now has Loop
    // Two as its parent and the other way round, and the same goes for the two stock groups. No
    // member of a loop is at the top, so a walk up the parents never reaches a group without one.
    co.exec("UPDATE groups SET parent=" + std::to_string(g2) + " WHERE id=" + std::to_string(g1) +
            "; UPDATE stock_groups SET parent=" + std::to_string(s2.id) + " WHERE id=" + std::to_string(s1.id));
    co.item("Thing", "Nos");
    const std::string m = tally_masters_xml(co.books(), "Loops");
    for (const char* once : {"<GROUP NAME=\"Loop One\"", "<GROUP NAME=\"Loop Two\"", "<STOCKGROUP NAME=\"S One\"",
                             "<STOCKGROUP NAME=\"S Two\""}) {
        const size_t at = m.find(once);
        // ASSERT ends the test here because at + 1 would wrap from npos to 0: the next search
        // would then run from the start, find nothing and pass.
        ASSERT_NE(at, std::string::npos) << once;
        EXPECT_EQ(m.find(once, at + 1), std::string::npos) << once;
    }
}

TEST(TallyExportRecords, Vouchers)
{
    // Debits are negative here too and go with ISDEEMEDPOSITIVE Yes. The item invoice traced: 2
    // Nos at 250 make 500.00, less 10 per cent leaves 450.00; 18 per cent tax adds 81.00, so the
    // party entry and its bill stand at -531.00. The Bolt line is 2.5 Kg at 200, which is 500.00.
    const std::string& v = exported().vouchers;
    const struct {
        const char* what;
        std::string opening;
        // One unbroken run, as in Masters, which lets a row prove an absence: the bill due on its
        // date must close right after its amount, with no BILLCREDITPERIOD, while the bill with 30
        // days carries one.
        std::string part;
    } cases[] = {
        {"item invoice", "<VOUCHER VCHTYPE=\"GST Sales\"",
         "ACTION=\"Create\" OBJVIEW=\"Invoice Voucher View\"><DATE>20260405</DATE><EFFECTIVEDATE>20260405</EFFECTIVEDATE>"
         "<VOUCHERTYPENAME>GST Sales</VOUCHERTYPENAME><VOUCHERNUMBER>INV-1</VOUCHERNUMBER><PERSISTEDVIEW>Invoice Voucher "
         "View</PERSISTEDVIEW><VCHENTRYMODE>Item Invoice</VCHENTRYMODE><ISINVOICE>Yes</ISINVOICE><REFERENCE>PO/77</REFERENCE>"
         "<REFERENCEDATE>20260401</REFERENCEDATE><PARTYLEDGERNAME>Ram &amp; Sons &lt;Jaipur&gt;</PARTYLEDGERNAME>"},
        {"party state and GSTIN", "<VOUCHER VCHTYPE=\"GST Sales\"",
         "<STATENAME>Rajasthan</STATENAME><PLACEOFSUPPLY>Rajasthan</PLACEOFSUPPLY><COUNTRYOFRESIDENCE>India"
         "</COUNTRYOFRESIDENCE><PARTYGSTIN>08AABCT1234A1Z0</PARTYGSTIN>"},
        {"item line with discount", "<VOUCHER VCHTYPE=\"GST Sales\"",
         "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Widget</STOCKITEMNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE><RATE>250/Nos"
         "</RATE><AMOUNT>450.00</AMOUNT><ACTUALQTY> 2 Nos</ACTUALQTY><BILLEDQTY> 2 Nos</BILLEDQTY><DISCOUNT>10</DISCOUNT>"
         "<BATCHALLOCATIONS.LIST><GODOWNNAME>Store</GODOWNNAME><BATCHNAME>B1</BATCHNAME><AMOUNT>450.00</AMOUNT>"},
        {"tracking number", "<VOUCHER VCHTYPE=\"GST Sales\"", "<TRACKINGNUMBER>DN-7</TRACKINGNUMBER></BATCHALLOCATIONS.LIST>"},
        {"party entry with credit period", "<VOUCHER VCHTYPE=\"GST Sales\"",
         "<LEDGERENTRIES.LIST><LEDGERNAME>Ram &amp; Sons &lt;Jaipur&gt;</LEDGERNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE>"
         "<ISPARTYLEDGER>Yes</ISPARTYLEDGER><AMOUNT>-531.00</AMOUNT><BILLALLOCATIONS.LIST><NAME>INV-1</NAME><BILLTYPE>New "
         "Ref</BILLTYPE><AMOUNT>-531.00</AMOUNT><BILLCREDITPERIOD>30 Days</BILLCREDITPERIOD></BILLALLOCATIONS.LIST>"},
        {"Rs 500 line", "<VOUCHER VCHTYPE=\"Sales\" ACTION=\"Create\" OBJVIEW=\"Invoice Voucher View\"><DATE>20260406",
         "<STOCKITEMNAME>Bolt</STOCKITEMNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE><RATE>200/Kg</RATE><AMOUNT>500.00"
         "</AMOUNT><ACTUALQTY> 2.5 Kg</ACTUALQTY><BILLEDQTY> 2.5 Kg</BILLEDQTY><BATCHALLOCATIONS.LIST><GODOWNNAME>Main "
         "Location</GODOWNNAME><BATCHNAME>Primary Batch</BATCHNAME>"},
        {"Rs 500 allocation", "<VOUCHER VCHTYPE=\"Sales\" ACTION=\"Create\" OBJVIEW=\"Invoice Voucher View\"><DATE>20260406",
         "<ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Sales GST 18%</LEDGERNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE><AMOUNT>"
         "500.00</AMOUNT></ACCOUNTINGALLOCATIONS.LIST>"},
        {"round limit", "<VOUCHER VCHTYPE=\"Sales\" ACTION=\"Create\" OBJVIEW=\"Invoice Voucher View\"><DATE>20260406",
         "<LEDGERNAME>Round Off</LEDGERNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE><ISPARTYLEDGER>No</ISPARTYLEDGER><AMOUNT>0.01"
         "</AMOUNT><ROUNDTYPE>Normal Rounding</ROUNDTYPE><ROUNDLIMIT> 1</ROUNDLIMIT>"},
        {"accounting invoice", "<VOUCHER VCHTYPE=\"Sales\" ACTION=\"Create\" OBJVIEW=\"Invoice Voucher View\"><DATE>20260407",
         "<VCHENTRYMODE>Accounting Invoice</VCHENTRYMODE><ISINVOICE>Yes</ISINVOICE>"},
        {"on account", "<VOUCHER VCHTYPE=\"Sales\" ACTION=\"Create\" OBJVIEW=\"Invoice Voucher View\"><DATE>20260407",
         "<BILLALLOCATIONS.LIST><NAME></NAME><BILLTYPE>On Account</BILLTYPE><AMOUNT>-200.00</AMOUNT></BILLALLOCATIONS.LIST>"},
        {"purchase line", "<VOUCHER VCHTYPE=\"Purchase\"",
         "<ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE><RATE>100/Nos</RATE><AMOUNT>-600.00</AMOUNT>"},
        {"bill due on its date", "<VOUCHER VCHTYPE=\"Purchase\"",
         "<NAME>SS/9</NAME><BILLTYPE>New Ref</BILLTYPE><AMOUNT>600.00</AMOUNT></BILLALLOCATIONS.LIST>"},
        {"journal", "<VOUCHER VCHTYPE=\"Journal\" ACTION=\"Create\" OBJVIEW=\"Accounting Voucher View\"><DATE>20260412",
         "<ALLLEDGERENTRIES.LIST><LEDGERNAME>Rent</LEDGERNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE><ISPARTYLEDGER>No"
         "</ISPARTYLEDGER><AMOUNT>-300.00</AMOUNT><CATEGORYALLOCATIONS.LIST><CATEGORY>Primary Cost Category</CATEGORY>"
         "<COSTCENTREALLOCATIONS.LIST><NAME>Zeta Branch</NAME><AMOUNT>-200.00</AMOUNT></COSTCENTREALLOCATIONS.LIST>"
         "</CATEGORYALLOCATIONS.LIST><CATEGORYALLOCATIONS.LIST><CATEGORY>Primary Cost Category</CATEGORY>"
         "<COSTCENTREALLOCATIONS.LIST><NAME>Alpha Desk</NAME>"},
        {"stock journal out", "<VOUCHER VCHTYPE=\"Stock Journal\" ACTION=\"Create\" OBJVIEW=\"Consumption Voucher View\"",
         "<INVENTORYENTRIESOUT.LIST><STOCKITEMNAME>Widget</STOCKITEMNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE><RATE>100/Nos"
         "</RATE><AMOUNT>100.00</AMOUNT>"},
        {"stock journal in", "<VOUCHER VCHTYPE=\"Stock Journal\"",
         "<INVENTORYENTRIESIN.LIST><STOCKITEMNAME>Widget</STOCKITEMNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE>"
         "<RATE>100/Nos</RATE><AMOUNT>-100.00</AMOUNT>"},
        {"delivery note", "<VOUCHER VCHTYPE=\"Delivery Note\" ACTION=\"Create\" OBJVIEW=\"Invoice Voucher View\"",
         "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Widget</STOCKITEMNAME><ISDEEMEDPOSITIVE>No</ISDEEMEDPOSITIVE>"},
        {"receipt note", "<VOUCHER VCHTYPE=\"Receipt Note\"",
         "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Bolt</STOCKITEMNAME><ISDEEMEDPOSITIVE>Yes</ISDEEMEDPOSITIVE>"},
        {"order number", "<VOUCHER VCHTYPE=\"Sales Order\"", "<ORDERNO>SO-1</ORDERNO>"},
        {"optional", "<VOUCHER VCHTYPE=\"Journal\" ACTION=\"Create\" OBJVIEW=\"Accounting Voucher View\"><DATE>20260415",
         "<ISOPTIONAL>Yes</ISOPTIONAL><ALLLEDGERENTRIES.LIST>"},
        {"cancelled", "<VOUCHER VCHTYPE=\"Payment\" ACTION=\"Create\" OBJVIEW=\"Accounting Voucher View\"><DATE>20260415",
         "<ISCANCELLED>Yes</ISCANCELLED><ALLLEDGERENTRIES.LIST>"},
    };
    for (const auto& c : cases) {
        const std::string r = record(v, c.opening);
        EXPECT_TRUE(has(r, c.part)) << c.what << "\n" << r;
    }
    // The entry carrying item lines is written only through their allocations.
    EXPECT_FALSE(has(record(v, "<VOUCHER VCHTYPE=\"GST Sales\""), "<LEDGERENTRIES.LIST><LEDGERNAME>Sales GST 18%"));
    // A plain voucher carries none of the three switches.
    const std::string receipt = record(v, "<VOUCHER VCHTYPE=\"Receipt\"");
    // The bare element names are searched, so a switch written with the value No would fail as
    // well as one with Yes.
    for (const char* sw : {"ISOPTIONAL", "ISPOSTDATED", "ISCANCELLED"}) EXPECT_FALSE(has(receipt, sw)) << sw;
}

TEST(TallyExportRecords, VoucherRangeAndOrder)
{
    Books& b = exported().co.books();
    // A range that no voucher falls in must still give the envelope: the report name is there, and
    // REQUESTDATA opens and closes with nothing between.
    const std::string none = tally_vouchers_xml(b, "X", 20250101, 20250131);
    EXPECT_TRUE(has(none, "<REQUESTDATA>\n</REQUESTDATA>\n"));
    EXPECT_TRUE(has(none, "<REPORTNAME>Vouchers</REPORTNAME>"));
    // Both ends of the range count, so the same date twice asks for one whole day.
    const std::string day = tally_vouchers_xml(b, "X", 20260414, 20260414);
    const size_t dn = day.find("VCHTYPE=\"Delivery Note\""), rn = day.find("VCHTYPE=\"Receipt Note\""),
                 so = day.find("VCHTYPE=\"Sales Order\"");
    EXPECT_LT(dn, rn);
    EXPECT_LT(rn, so);
    // An npos on the right would satisfy EXPECT_LT, so this closes the chain: dn < rn < so < npos
    // proves that the three vouchers are present as well as in order.
    EXPECT_NE(so, std::string::npos);
    EXPECT_FALSE(has(day, "<DATE>20260413</DATE>"));
}

TEST(TallyExportRecords, EmptyCompany)
{
    kit::Company co;
    const std::string m = tally_masters_xml(co.books(), "Empty");
    // No reserved group, no unit without items, no godown but Main Location, no base type.
    EXPECT_FALSE(has(m, "<GROUP "));
    EXPECT_FALSE(has(m, "<UNIT "));
    EXPECT_FALSE(has(m, "<GODOWN "));
    for (const std::string& base : voucher_bases()) EXPECT_FALSE(has(m, "<VOUCHERTYPE NAME=\"" + base + "\"")) << base;
    EXPECT_TRUE(has(tally_vouchers_xml(co.books(), "Empty", 0, 0), "<REQUESTDATA>\n</REQUESTDATA>\n"));
}

TEST(TallyExportRecords, FileBase)
{
    // Letters stay, and the space, ampersand and full stop each turn into an underscore: the three
    // characters between A and B give three of them.
    EXPECT_EQ(tally_file_base("A & B Co."), "A___B_Co_");
    // One Devanagari letter, but three bytes in UTF-8: the replacement goes by byte, so it gives
    // three underscores.
    EXPECT_EQ(tally_file_base("\xe0\xa4\xb9"), "___");
}

}
