// Tally XML files written by hand in Tally's envelope, each as UTF-16LE with and without
// the mark and as UTF-8, imported into a real company file and read back with SQLite.
#include "core/books.h"
#include "core/save_masters.h"
#include "tally/import.h"
#include "tests/kit/books_reader.h"
#include "tests/kit/company.h"
#include "tests/kit/same_masters.h"
#include "tests/kit/tempdir.h"
#include "tests/tally/tally_xml.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The masters every voucher fixture needs.
std::string masters()
{
    // Ram Traders is bill-wise, so its lines in vouchers leave rows in bills. The GST duty head on
    // Output IGST is what the tax_type and duty_head check later reads back. Cash is left out
    // because a new company already has it.
    return tx::ledger("Ram Traders", "Sundry Debtors", "<ISBILLWISEON>Yes</ISBILLWISEON>") +
           tx::ledger("Sales GST", "Sales Accounts") +
           tx::ledger("Output IGST", "Duties & Taxes", "<GSTDUTYHEAD>Integrated Tax</GSTDUTYHEAD>");
}

// What one file import gave: the counts and issues it returned, and the progress texts in the
// order they were reported.
struct Imported {
    TallyImportResult result;
    std::vector<std::string> progress;
};

// Writes the bytes as they are, so the encoding under test reaches the importer unchanged, then
// imports through the file entry point. A failed write is only recorded by EXPECT_TRUE, so the
// import still runs and fails in its turn.
Imported import_file(kit::Company& co, const std::string& bytes)
{
    // Must stay in scope until the import returns, since the file is read from this directory.
    kit::TempDir dir;
    const std::string path = dir.file("Day Book.xml");
    EXPECT_TRUE(kit::write_file(path, bytes));
    Imported out;
    out.result = import_tally_file(co.books(), path, [&](const std::string& s) { out.progress.push_back(s); });
    return out;
}

// The books an import leaves, without ids that depend on the order of saving.
std::string books_dump(const std::string& db_path)
{
    // Opens the company file by its path, so the dump shows what was written to the file and not
    // the masters held in memory.
    kit::BooksReader db(db_path);
    // Rows are sorted by names and numbers where they have them. The LEFT JOIN keeps a ledger
    // whose group row is missing, so such a loss shows in the dump. Bills are the exception: they
    // are ordered by id, so the order they were saved in counts.
    return db.rows("SELECT l.name, g.name, l.opening, l.billwise, l.gstin, l.address FROM ledgers l"
                   " LEFT JOIN groups g ON g.id=l.grp ORDER BY l.name") +
           db.rows("SELECT v.number, v.date, l.name, e.amount FROM entries e JOIN vouchers v ON v.id=e.voucher"
                   " JOIN ledgers l ON l.id=e.ledger ORDER BY v.number, e.seq") +
           db.rows("SELECT kind, name, due, amount FROM bills ORDER BY id") +
           db.rows("SELECT name, parent, nature FROM groups ORDER BY name");
}

// Imports the text as a file in each of Tally's encodings into a fresh company; every
// encoding must give the same result and books, which check then reads.
void each_encoding(const std::string& text,
                   const std::function<void(kit::Company&, const TallyImportResult&)>& check)
{
    // Both stay empty until the first encoding has run; its dump and summary are then what the
    // later ones are compared with.
    std::string first_dump, first_summary;
    for (const tx::Encoding& enc : tx::encodings()) {
        SCOPED_TRACE(enc.name);
        // A new company for each encoding. In a shared one the second pass would find the masters
        // and vouchers already there and skip them.
        kit::Company co;
        const Imported im = import_file(co, enc.bytes(text));
        // Runs before the comparison, so a wrong result is reported under the traced encoding's
        // name even when all encodings agree on it.
        check(co, im.result);
        const std::string dump = books_dump(co.db_path());
        const std::string summary = tally_import_summary(im.result);
        // An empty dump stands for the first pass. That works because a company always has groups
        // and ledgers of its own, so a real dump has text in it.
        if (first_dump.empty()) {
            first_dump = dump;
            first_summary = summary;
        }
        EXPECT_EQ(dump, first_dump);
        EXPECT_EQ(summary, first_summary);
    }
}

// A balanced sale and a part-allocated receipt from the same party. Amounts carry Tally's sign,
// where a debit is negative: -11800.00 + 10000.00 + 1800.00 = 0.
std::string sales_and_receipt()
{
    const std::string sale = tx::voucher(
        "Sales", "20260410", "S-1",
        "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME>" + tx::entry("Ram Traders", "-11800.00") +
            tx::entry("Sales GST", "10000.00") + tx::entry("Output IGST", "1800.00"),
        "guid-sale-1");
    // Only 3000.00 of the 5000.00 is set against S-1. The 2000.00 left over has no allocation in
    // the text, so the import has to place it itself.
    const std::string receipt = tx::voucher(
        "Receipt", "20260412", "R-1",
        tx::entry("Cash", "-5000.00") +
            tx::entry("Ram Traders", "5000.00",
                      "<BILLALLOCATIONS.LIST><NAME>S-1</NAME><BILLTYPE>Agst Ref</BILLTYPE><AMOUNT>3000.00</AMOUNT>"
                      "</BILLALLOCATIONS.LIST>"),
        "guid-receipt-1");
    return tx::envelope({masters(), sale, receipt});
}

TEST(TallyImport, SalesAndReceiptInEveryEncoding)
{
    // The check runs once for each encoding, each time against a company holding only this import.
    each_encoding(sales_and_receipt(), [](kit::Company& co, const TallyImportResult& r) {
        EXPECT_EQ(tally_import_summary(r),
                  "Groups 0, Ledgers 3, Units 0, Stock groups 0, Godowns 0, Items 0, Voucher types 0, "
                  "Cost centres 0, Vouchers 2 (skipped 0, failed 0)");
        // GoogleTest evaluates the streamed part only when the expectation fails, so front() is
        // not called on an empty list.
        EXPECT_TRUE(r.issues.empty()) << r.issues.front();
        kit::BooksReader db(co.db_path());
        // The books keep paise with a debit positive, the reverse of Tally's sign: -11800.00 in
        // the text becomes 1180000, and 10000.00 becomes -1000000. Ordering by seq also checks
        // that the lines keep their order in the voucher.
        EXPECT_EQ(db.rows("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger JOIN vouchers v"
                          " ON v.id=e.voucher WHERE v.number='S-1' ORDER BY e.seq"),
                  "Ram Traders|1180000;Sales GST|-1000000;Output IGST|-180000");
        // The party's credit of 5000.00 is -500000 in paise, split as -300000 against the bill and
        // -200000 On Account, so the bills add up to the entry.
        EXPECT_EQ(db.rows("SELECT b.kind, b.amount FROM bills b JOIN vouchers v ON v.id=b.voucher"
                          " WHERE v.number='R-1' ORDER BY b.id"),
                  "Agst Ref|-300000;On Account|-200000");
        EXPECT_EQ(db.text("SELECT tax_type || '/' || duty_head FROM ledgers WHERE name='Output IGST'"), "GST/IGST");
        // The books' current date equals the later of the two voucher dates, both as stored in the
        // file and in the open Books; the two must not drift apart.
        EXPECT_EQ(db.meta("today"), "20260412");
        EXPECT_EQ(co.books().today, 20260412);
    });
}

TEST(TallyImport, FileProgressAndOpenError)
{
    kit::Company co;
    const Imported im = import_file(co, sales_and_receipt());
    // An ASSERT, because front() and back() below are undefined on an empty vector.
    ASSERT_FALSE(im.progress.empty());
    // rfind with position 0 can match only at the start, so this is a test for the prefix; the
    // rest of the text depends on the file.
    EXPECT_EQ(im.progress.front().rfind("Reading ", 0), 0u);
    EXPECT_EQ(im.progress.back(), "Import finished");
    try {
        import_tally_file(co.books(), "/nonexistent/x.xml", {});
        // Reached only if nothing was thrown. FAIL returns from the test and does not throw, so
        // the catch below cannot swallow it.
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open /nonexistent/x.xml");
    }
}

// Imports from text in memory, so no "Reading" line comes first as it does for a file.
TEST(TallyImport, ProgressTexts)
{
    kit::Company co;
    std::vector<std::string> vouchers{masters()};
    // Each journal has its own number, and 1200 is not a multiple of 500, so the list must end its
    // voucher counts at 1000.
    for (int i = 1; i <= 1200; ++i)
        vouchers.push_back(tx::voucher("Journal", "20260410", "J-" + std::to_string(i),
                                       tx::entry("Cash", "-1.00") + tx::entry("Sales GST", "1.00")));
    std::vector<std::string> seen;
    const TallyImportResult r =
        import_tally_text(co.books(), tx::envelope(vouchers), [&](const std::string& s) { seen.push_back(s); });
    EXPECT_EQ(r.vouchers, 1200);
    // The whole sequence is compared. The stages for units and stock items are reported although
    // this text has none, and there is no "1200 / 1200" line before the finish.
    const std::vector<std::string> want = {"Parsing XML...",         "Masters: units, stock groups, godowns...",
                                           "Masters: ledgers...",    "Masters: stock items...",
                                           "Vouchers: 500 / 1200",   "Vouchers: 1000 / 1200",
                                           "Import finished"};
    EXPECT_EQ(seen, want);
}

TEST(TallyImport, ReceiptBillsAndLedgerOpeningBills)
{
    // An opening of 5000.00 Dr with bills of 3000.00, 1000.00 and 0. B1 has a date, B2 has none,
    // and B0 is there to show that a zero bill is dropped.
    const std::string text = tx::envelope({tx::ledger(
        "Shyam Stores", "Sundry Debtors",
        "<ISBILLWISEON>Yes</ISBILLWISEON><OPENINGBALANCE>-5000.00</OPENINGBALANCE>"
        "<BILLALLOCATIONS.LIST><NAME>B1</NAME><BILLDATE>20260301</BILLDATE><OPENINGBALANCE>-3000.00</OPENINGBALANCE>"
        "</BILLALLOCATIONS.LIST><BILLALLOCATIONS.LIST><NAME>B2</NAME><OPENINGBALANCE>-1000.00</OPENINGBALANCE>"
        "</BILLALLOCATIONS.LIST><BILLALLOCATIONS.LIST><NAME>B0</NAME><OPENINGBALANCE>0</OPENINGBALANCE>"
        "</BILLALLOCATIONS.LIST>")});
    each_encoding(text, [](kit::Company& co, const TallyImportResult& r) {
        EXPECT_EQ(r.ledgers, 1);
        kit::BooksReader db(co.db_path());
        EXPECT_EQ(db.text("SELECT opening FROM ledgers WHERE name='Shyam Stores'"), "500000");
        // The bills must add up to the opening: 500000 - 300000 - 100000 leaves 100000, which
        // becomes the bill "Opening Balance". B1 takes its bill date as due date; a bill without
        // one gets 0. Opening bills are those with no voucher.
        EXPECT_EQ(db.rows("SELECT name, due, amount FROM bills WHERE voucher IS NULL ORDER BY id"),
                  "B1|20260301|300000;B2|0|100000;Opening Balance|0|100000");
    });
}

TEST(TallyImport, LedgerIssues)
{
    // A and B name each other as parent, so neither can ever be placed. Child comes before Parent
    // in the text and must still find it, and "Not Applicable" counts as having no parent.
    const std::string text = tx::envelope(
        {tx::ledger("Bad GSTIN", "Sundry Debtors", "<PARTYGSTIN>08AAAAA0000A1Z6</PARTYGSTIN>") +
             tx::ledger("Lost", "Nowhere Group") +
             "<GROUP NAME=\"A\"><PARENT>B</PARENT></GROUP>"
             "<GROUP NAME=\"B\"><PARENT>A</PARENT></GROUP>"
             "<GROUP NAME=\"Child\"><PARENT>Parent</PARENT><ISREVENUE>Yes</ISREVENUE></GROUP>"
             "<GROUP NAME=\"Parent\"><PARENT>Not Applicable</PARENT><ISREVENUE>Yes</ISREVENUE></GROUP>"});
    each_encoding(text, [](kit::Company& co, const TallyImportResult& r) {
        // In the order of the file, though the groups are imported before the ledgers.
        const std::vector<std::string> want = {
            "Ledger Bad GSTIN: GSTIN 08AAAAA0000A1Z6 fails check digit, kept blank",
            "Ledger Lost: group 'Nowhere Group' not found, put under Suspense A/c",
            "Group A: parent 'B' not found", "Group B: parent 'A' not found"};
        EXPECT_EQ(r.issues, want);
        // Child and Parent only; the two groups in the loop are not made.
        EXPECT_EQ(r.groups, 2);
        // Both ledgers are saved in spite of their issues: one with its GSTIN blank, the other
        // under Suspense A/c.
        EXPECT_EQ(r.ledgers, 2);
        kit::BooksReader db(co.db_path());
        EXPECT_EQ(db.text("SELECT gstin FROM ledgers WHERE name='Bad GSTIN'"), "");
        EXPECT_EQ(db.text("SELECT g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='Lost'"),
                  "Suspense A/c");
        EXPECT_EQ(db.text("SELECT nature FROM groups WHERE name='Child'"), "I");
    });
}

TEST(TallyImport, SuspenseAndMainLocationMadeAgain)
{
    kit::Company co;
    // The order matters: ledgers are moved out of Suspense A/c before the group goes, and item
    // openings are deleted before the godowns they point to, so no row is left pointing at a
    // deleted one.
    co.exec("UPDATE ledgers SET grp=(SELECT id FROM groups WHERE name='Sundry Debtors')"
            " WHERE grp=(SELECT id FROM groups WHERE name='Suspense A/c');"
            "DELETE FROM groups WHERE name='Suspense A/c'; DELETE FROM item_openings; DELETE FROM godowns");
    // Lost needs the suspense group and the Pen's opening stock names no godown, so the import
    // needs both of the deleted records again.
    const std::string text = tx::envelope(
        {tx::ledger("Lost", "Nowhere") + "<UNIT NAME=\"Nos\"/>"
                                         "<STOCKITEM NAME=\"Pen\"><BASEUNITS>Nos</BASEUNITS>"
                                         "<OPENINGBALANCE>10 Nos</OPENINGBALANCE><OPENINGRATE>5/Nos</OPENINGRATE>"
                                         "<OPENINGVALUE>-50.00</OPENINGVALUE></STOCKITEM>"});
    const TallyImportResult r = import_tally_text(co.books(), text, {});
    EXPECT_EQ(r.ledgers, 1);
    EXPECT_EQ(r.items, 1);
    kit::BooksReader db(co.db_path());
    // The group made again is a top-level one, with parent 0, and has nature L.
    EXPECT_EQ(db.text("SELECT g.name || ':' || g.parent || ':' || g.nature FROM ledgers l JOIN groups g"
                      " ON g.id=l.grp WHERE l.name='Lost'"),
              "Suspense A/c:0:L");
    // 10 Nos at 5 is 50.00, kept as 5000 paise. The negative value in the text is a debit, so it
    // is stored positive.
    EXPECT_EQ(db.rows("SELECT g.name, o.qty, o.amount FROM item_openings o JOIN godowns g ON g.id=o.godown"),
              "Main Location|10.0|5000");
}

TEST(TallyImport, BooksBeginningMovesBack)
{
    struct Row {
        const char* id;
        const char* earliest;
        // The beginning moves to the 1 April on or before the earliest voucher. 10 May 2023 gives
        // 20230401; 20 January 2024 also gives 20230401, as it falls before April; 1 April 2024 is
        // already the beginning, so nothing moves.
        const char* want;
    } rows[] = {{"6.1", "20230510", "20230401"}, {"6.2", "20240120", "20230401"}, {"6.3", "20240401", "20240401"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        CompanyInfo info = kit::company_info();
        // Set before the company is made, so that each row starts from books beginning on 1 April
        // 2024.
        info.fy_from = info.books_from = 20240401;
        kit::Company co(info);
        // The second voucher always lies inside the original year, so only the first can move the
        // beginning.
        const std::string text = tx::envelope(
            {masters(), tx::voucher("Journal", row.earliest, "1", tx::entry("Cash", "-1.00") + tx::entry("Sales GST", "1.00")),
             tx::voucher("Journal", "20240610", "2", tx::entry("Cash", "-1.00") + tx::entry("Sales GST", "1.00"))});
        const TallyImportResult r = import_tally_text(co.books(), text, {});
        EXPECT_EQ(r.vouchers, 2);
        EXPECT_EQ(std::to_string(co.books().info.books_from), row.want);
        EXPECT_EQ(std::to_string(co.books().info.fy_from), row.want);
    }
}

TEST(TallyImport, FailingVouchersKeepThreeHundredIssues)
{
    // The masters are good and only the second line of each voucher names an unknown ledger, so
    // every failure comes from the vouchers.
    std::vector<std::string> blocks{masters()};
    for (int i = 1; i <= 350; ++i)
        blocks.push_back(tx::voucher("Journal", "20260410", std::to_string(i),
                                     tx::entry("Cash", "-1.00") + tx::entry("No Such Ledger", "1.00")));
    each_encoding(tx::envelope(blocks), [](kit::Company& co, const TallyImportResult& r) {
        // The count goes on past the 300 issues that are kept, so failed is the true number and
        // the size of the list is not.
        EXPECT_EQ(r.failed, 350);
        EXPECT_EQ(r.vouchers, 0);
        // Guards front() below. Inside a lambda ASSERT leaves only the lambda, so each_encoding
        // still goes on to its comparisons.
        ASSERT_EQ(r.issues.size(), 300u);
        EXPECT_EQ(r.issues.front(), "10-Apr-26 Journal 1: Ledger 'No Such Ledger' not found");
        // The Cash line is valid by itself, yet no voucher row may be left behind by a failed one.
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 0);
    });
}

TEST(TallyImport, RefusedStockGroupRollsBackEverything)
{
    kit::Company co;
    const int64_t before = co.scalar("SELECT COUNT(*) FROM ledgers");
    // The group goes in first; the stock group's save after it is refused.
    Books& books = co.books();
    // The hook lets masters through until New Group is in memory and throws from then on. The
    // refusal therefore comes when there is already a saved row to undo.
    books.perm_check = [&](const std::string& perm) {
        if (perm == "manage_masters" && books.group_by_name("New Group"))
            throw std::runtime_error("You do not have permission");
    };
    const std::string text = tx::envelope({"<GROUP NAME=\"New Group\"><PARENT/></GROUP>",
                                           "<STOCKGROUP NAME=\"Pens\"><PARENT/></STOCKGROUP>", masters()});
    try {
        import_tally_text(co.books(), text, {});
        FAIL() << "the refusal should reach the caller";
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "You do not have permission");
    }
    co.books().perm_check = nullptr;
    // The flag must be cleared on the way out by exception too, or the open books would go on as
    // if an import were running.
    EXPECT_FALSE(co.books().importing);
    // This group had been saved before the refusal, so a count of 0 shows that the row was rolled
    // back and not merely never written.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM groups WHERE name='New Group'"), 0);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM stock_groups WHERE name='Pens'"), 0);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers"), before);
}

TEST(TallyImport, ExistingLedgerOpening)
{
    kit::Company co;
    co.ledger("Ram Traders", "Sundry Debtors");
    // Written straight to the file: an opening of 123 paise with one bill for the same amount, so
    // a later change of either can be told from these figures.
    co.exec("UPDATE ledgers SET opening=123, billwise=1 WHERE name='Ram Traders';"
            "INSERT INTO bills(ledger,kind,name,date,due,amount) SELECT id,'New Ref','Old',20260401,0,123"
            " FROM ledgers WHERE name='Ram Traders'");
    // One reader serves the whole test; each query after an import reads what that import
    // committed.
    kit::BooksReader db(co.db_path());

    // A day book carrying ledger masters changes no opening, with or without the element.
    const std::string day_book = tx::envelope(
        {tx::ledger("Ram Traders", "Sundry Debtors", "<OPENINGBALANCE>-900.00</OPENINGBALANCE>") +
             tx::ledger("Cash", "Cash-in-Hand"),
         tx::voucher("Journal", "20260410", "1", tx::entry("Cash", "-1.00") + tx::entry("Ram Traders", "1.00"))});
    // The text has a voucher in it, and that is why its OPENINGBALANCE of -900.00 is ignored here,
    // while the masters-only text further down does change the opening.
    TallyImportResult r = import_tally_text(co.books(), day_book, {});
    EXPECT_EQ(r.vouchers, 1);
    EXPECT_EQ(db.text("SELECT opening FROM ledgers WHERE name='Ram Traders'"), "123");
    EXPECT_EQ(db.text("SELECT opening FROM ledgers WHERE name='Cash'"), "0");

    // A masters text without OPENINGBALANCE leaves it; with one, the bills follow.
    r = import_tally_text(co.books(), tx::envelope({tx::ledger("Ram Traders", "Sundry Debtors")}), {});
    EXPECT_EQ(db.text("SELECT opening FROM ledgers WHERE name='Ram Traders'"), "123");
    r = import_tally_text(
        co.books(),
        tx::envelope({tx::ledger("Ram Traders", "Sundry Debtors",
                                 "<OPENINGBALANCE>-5000.00</OPENINGBALANCE><BILLALLOCATIONS.LIST><NAME>B1</NAME>"
                                 "<OPENINGBALANCE>-3000.00</OPENINGBALANCE></BILLALLOCATIONS.LIST>")}),
        {});
    // The bill made for the rest of the balance is named.
    EXPECT_EQ(r.issues, std::vector<std::string>{"Ledger Ram Traders: its opening bills come to 3,000.00 Dr of its "
                                                  "opening 5,000.00 Dr: a bill \"Opening Balance\" of 2,000.00 Dr "
                                                  "made for the rest"});
    // The ledger was there already, so changing its opening does not count as importing a ledger.
    EXPECT_EQ(r.ledgers, 0);
    EXPECT_EQ(db.text("SELECT opening FROM ledgers WHERE name='Ram Traders'"), "500000");
    // The earlier bill "Old" is gone: the opening bills are replaced as a set and not added to.
    // 300000 + 200000 equals the new opening of 500000.
    EXPECT_EQ(db.rows("SELECT b.name, b.amount FROM bills b JOIN ledgers l ON l.id=b.ledger"
                      " WHERE l.name='Ram Traders' AND b.voucher IS NULL ORDER BY b.id"),
              "B1|300000;Opening Balance|200000");

    // A refused save is reported and changes nothing.
    co.books().perm_check = [](const std::string& p) {
        if (p == "manage_masters") throw std::runtime_error("Not allowed");
    };
    // Here the refusal becomes an issue and the import returns normally, unlike the refused stock
    // group, whose exception reaches the caller and undoes everything.
    r = import_tally_text(co.books(),
                          tx::envelope({tx::ledger("Ram Traders", "Sundry Debtors",
                                                   "<OPENINGBALANCE>-1.00</OPENINGBALANCE>")}),
                          {});
    co.books().perm_check = nullptr;
    EXPECT_EQ(r.issues, std::vector<std::string>{"Ledger Ram Traders: opening not changed: Not allowed"});
    EXPECT_EQ(db.text("SELECT opening FROM ledgers WHERE name='Ram Traders'"), "500000");
}

// The same text goes in twice; the second time every voucher must be recognised and no row may
// change.
TEST(TallyImport, SecondImportAddsNothing)
{
    // With GUIDs, and without them (type, number, date and total).
    for (bool guids : {true, false}) {
        SCOPED_TRACE(guids ? "GUID" : "no GUID");
        kit::Company co;
        std::vector<std::string> blocks{masters()};
        // Each voucher has its own number and total, J1 for 1.00 up to J12 for 12.00, so without
        // GUIDs no two look alike.
        for (int i = 1; i <= 12; ++i)
            blocks.push_back(tx::voucher("Journal", "20260410", "J" + std::to_string(i),
                                         tx::entry("Cash", "-" + std::to_string(i) + ".00") +
                                             tx::entry("Sales GST", std::to_string(i) + ".00"),
                                         guids ? "g-" + std::to_string(i) : ""));
        // The last is cancelled: it is stored without entries and still matched.
        blocks.back().insert(blocks.back().find("<DATE>"), "<ISCANCELLED>Yes</ISCANCELLED>");
        const std::string text = tx::envelope(blocks);
        TallyImportResult r = import_tally_text(co.books(), text, {});
        EXPECT_EQ(r.vouchers, 12);
        kit::BooksReader db(co.db_path());
        // Takes every column, ids included, so a voucher deleted and saved again with the same
        // content would show as a difference.
        const std::string before = db.rows("SELECT * FROM vouchers ORDER BY id") + db.rows("SELECT * FROM entries");
        r = import_tally_text(co.books(), text, {});
        EXPECT_EQ(r.vouchers, 0);
        EXPECT_EQ(r.skipped, 12);
        EXPECT_EQ(r.ledgers, 0);
        // The skipped vouchers share one issue with their count, instead of one issue each.
        EXPECT_EQ(r.issues, std::vector<std::string>{"12 voucher(s) already imported, skipped"});
        EXPECT_EQ(db.rows("SELECT * FROM vouchers ORDER BY id") + db.rows("SELECT * FROM entries"), before);
    }
}

TEST(TallyImport, SameNumberWithAnotherTotalIsNew)
{
    kit::Company co;
    // Builds the same journal, with no GUID and the same type, number and date; only the amount
    // differs. A total of 6.00 against 5.00 is enough to make the second a new voucher.
    auto text = [](const char* amount) {
        return tx::envelope({masters(), tx::voucher("Journal", "20260410", "J1",
                                                    tx::entry("Cash", std::string("-") + amount) +
                                                        tx::entry("Sales GST", amount))});
    };
    EXPECT_EQ(import_tally_text(co.books(), text("5.00"), {}).vouchers, 1);
    EXPECT_EQ(import_tally_text(co.books(), text("6.00"), {}).vouchers, 1);
}

}

namespace {

// Every master kind, new ones named to sort among the company's own, in other letter
// cases, children before their parents, with one refusal per account kind.
std::string mixed_masters()
{
    // Names starting with "_" and "[" fall between the capital and small letters in ASCII, so
    // sorting by bytes and sorting without regard to case place them differently. A record put
    // back at the wrong place in a list would show. Orphan and Odd name unknown parents and are
    // the two refused.
    return tx::envelope({
        "<GROUP NAME=\"zeta debtors\"><PARENT>Alpha Debtors</PARENT></GROUP>",
        "<GROUP NAME=\"Alpha Debtors\"><PARENT>Sundry Debtors</PARENT></GROUP>",
        "<GROUP NAME=\"Orphan\"><PARENT>No Such Group</PARENT></GROUP>",
        "<GROUP NAME=\"_Misc\"><PARENT/><ISREVENUE>Yes</ISREVENUE></GROUP>",
        "<UNIT NAME=\"crate\"><ORIGINALNAME>Crates</ORIGINALNAME><DECIMALPLACES>0</DECIMALPLACES></UNIT>",
        "<UNIT NAME=\"Kgs\"><DECIMALPLACES>3</DECIMALPLACES></UNIT>",
        "<STOCKGROUP NAME=\"pens\"><PARENT>Stationery</PARENT></STOCKGROUP>",
        "<STOCKGROUP NAME=\"Stationery\"><PARENT/></STOCKGROUP>",
        "<STOCKGROUP NAME=\"[Loose]\"><PARENT/></STOCKGROUP>",
        "<GODOWN NAME=\"Shelf B\"><PARENT>Store</PARENT></GODOWN>",
        "<GODOWN NAME=\"Store\"><PARENT/></GODOWN>",
        "<GODOWN NAME=\"annex\"><PARENT/></GODOWN>",
        "<COSTCENTRE NAME=\"Sales Team\"><PARENT>branch</PARENT><DESIGNATION>Head</DESIGNATION></COSTCENTRE>",
        "<COSTCENTRE NAME=\"branch\"><PARENT/></COSTCENTRE>",
        "<VOUCHERTYPE NAME=\"export sales\"><PARENT>Sales</PARENT><ABBR>Exp</ABBR></VOUCHERTYPE>",
        "<VOUCHERTYPE NAME=\"A Receipt\"><PARENT>Receipt</PARENT></VOUCHERTYPE>",
        "<VOUCHERTYPE NAME=\"Odd\"><PARENT>Nothing Known</PARENT></VOUCHERTYPE>",
        tx::ledger("Mehta & Co.", "zeta debtors") + tx::ledger("aarav", "Alpha Debtors") + masters(),
        "<STOCKITEM NAME=\"Blue Pen\"><PARENT>pens</PARENT><BASEUNITS>crate</BASEUNITS></STOCKITEM>",
        "<STOCKITEM NAME=\"rice\"><PARENT/><BASEUNITS>Kgs</BASEUNITS></STOCKITEM>",
        tx::voucher("Journal", "20260410", "1", tx::entry("Ram Traders", "-1.00") + tx::entry("Sales GST", "1.00")),
    });
}

}

// The savers used by the import reload just the records they wrote; the masters in memory
// stay those a full load reads, after an import and after one rolled back.
TEST(TallyImport, MastersInMemoryMatchAFullLoad)
{
    kit::Company co;
    Books& books = co.books();
    // A second Books on the same file, which reads its masters from there in full. It is the
    // measure for the lists that the import keeps up to date piece by piece.
    Books fresh;
    fresh.open(co.db_path());

    const TallyImportResult r = import_tally_text(books, mixed_masters(), {});
    // Of the four groups Orphan is refused, which leaves zeta debtors, Alpha Debtors and _Misc. Of
    // the three voucher types Odd is refused.
    EXPECT_EQ(r.groups, 3);
    EXPECT_EQ(r.units, 2);
    EXPECT_EQ(r.vtypes, 2);
    EXPECT_EQ(r.vouchers, 1);
    // Looked up in another letter case than the text used, so the name lookup must ignore case for
    // records the import has just added.
    ASSERT_NE(books.stock_group_by_name("PENS"), nullptr);
    ASSERT_NE(books.cost_centre_by_name("sales team"), nullptr);
    // Has to come after the import and before the comparison, as fresh still holds the masters
    // from before it.
    fresh.load_masters();
    kit::expect_same_masters(books, fresh, {"Orphan", "Odd"}, "after the import");

    // A refusal part-way rolls back every row; the lists follow the rows.
    books.perm_check = [&](const std::string& perm) {
        // Throws only once Late Group is in memory, so both the row and the list entry exist when
        // the refusal comes.
        if (perm == "manage_masters" && books.group_by_name("Late Group"))
            throw std::runtime_error("You do not have permission");
    };
    EXPECT_THROW(import_tally_text(books,
                                   tx::envelope({"<GROUP NAME=\"Late Group\"><PARENT/></GROUP>",
                                                 "<UNIT NAME=\"Ltr\"/>", "<STOCKGROUP NAME=\"Paper\"><PARENT/></STOCKGROUP>"}),
                                   {}),
                 std::runtime_error);
    books.perm_check = nullptr;
    // Rolling back the database does not by itself change the lists in memory; the import must
    // also take the group out of them, or later lookups would return a record with no row.
    EXPECT_EQ(books.group_by_name("Late Group"), nullptr);
    // Loaded again so that the comparison is with the file as the rollback left it.
    fresh.load_masters();
    kit::expect_same_masters(books, fresh, {"Late Group", "Ltr", "Paper"}, "after the rollback");
}
