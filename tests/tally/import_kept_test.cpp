// The kept figures after a Tally import, whose batches add their vouchers with the per-row
// upkeep off and bring it up to date once a batch: the kept sums equal a fresh fill, every
// date and item the vouchers touch is marked stale, every voucher is queued to be sent, and
// another connection reading during the import sees sums that agree with the vouchers it
// sees. Alterations, deletions and a voucher failing part-way keep all of that.
#include <gtest/gtest.h>

#include "core/books.h"
#include "core/db.h"
#include "core/month_totals.h"
#include "core/party_days.h"
#include "tally/import.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/tally/tally_xml.h"

#include <string>
#include <vector>

namespace {

const std::string kMasters =
    "<UNIT NAME=\"Nos\" ACTION=\"Create\"><NAME>Nos</NAME><ISSIMPLEUNIT>Yes</ISSIMPLEUNIT></UNIT>"
    "<STOCKITEM NAME=\"Widget\" ACTION=\"Create\"><BASEUNITS>Nos</BASEUNITS></STOCKITEM>";

std::string date_of(int i) { return std::to_string(20260401 + (i % 9) * 100 + i % 28); }

// Purchases of stock from Ram Traders, rent paid in cash, sales to Ram Traders (some
// optional, post-dated or cancelled) over nine months; then an alteration and a deletion of
// earlier ones by GUID, and a voucher the test makes the books refuse part-way.
std::string book(int vouchers)
{
    std::vector<std::string> blocks{kMasters, tx::ledger("Ram Traders", "Sundry Creditors"),
                                    tx::ledger("Purchase GST", "Purchase Accounts"),
                                    tx::ledger("Counter Sales", "Sales Accounts"),
                                    tx::ledger("Rent", "Indirect Expenses")};
    for (int i = 1; i <= vouchers; ++i) {
        const std::string n = std::to_string(i), guid = "kept-" + n;
        const std::string amount = std::to_string(100 + i % 37) + ".00";
        if (i == 600) {
            blocks.push_back("<VOUCHER VCHTYPE=\"Payment\" ACTION=\"Alter\"><GUID>kept-4</GUID><DATE>" + date_of(4) +
                             "</DATE><VOUCHERTYPENAME>Payment</VOUCHERTYPENAME><VOUCHERNUMBER>4</VOUCHERNUMBER>" +
                             tx::entry("Rent", "-777.00") + tx::entry("Cash", "777.00") + "</VOUCHER>");
        } else if (i == 601) {
            blocks.push_back("<VOUCHER VCHTYPE=\"Payment\" ACTION=\"Delete\"><GUID>kept-7</GUID><DATE>" + date_of(7) +
                             "</DATE><VOUCHERTYPENAME>Payment</VOUCHERTYPENAME><VOUCHERNUMBER>7</VOUCHERNUMBER>"
                             "</VOUCHER>");
        } else if (i == 602) {
            blocks.push_back(tx::voucher("Payment", date_of(i), n,
                                         tx::entry("Cash", "123.45") + tx::entry("Rent", "-123.45"), guid));
        } else if (i % 3 == 0) {
            blocks.push_back(tx::voucher(
                "Purchase", date_of(i), n,
                "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME>" + tx::entry("Ram Traders", amount) +
                    "<ALLINVENTORYENTRIES.LIST><STOCKITEMNAME>Widget</STOCKITEMNAME><RATE>" + amount +
                    "/Nos</RATE><ACTUALQTY>1 Nos</ACTUALQTY><BILLEDQTY>1 Nos</BILLEDQTY><AMOUNT>-" + amount +
                    "</AMOUNT><ACCOUNTINGALLOCATIONS.LIST><LEDGERNAME>Purchase GST</LEDGERNAME><AMOUNT>-" + amount +
                    "</AMOUNT></ACCOUNTINGALLOCATIONS.LIST></ALLINVENTORYENTRIES.LIST>",
                guid));
        } else if (i % 3 == 1) {
            blocks.push_back(tx::voucher("Payment", date_of(i), n,
                                         tx::entry("Rent", "-" + amount) + tx::entry("Cash", amount), guid));
        } else {
            const std::string flag = i % 10 == 2   ? "<ISOPTIONAL>Yes</ISOPTIONAL>"
                                     : i % 10 == 5 ? "<ISPOSTDATED>Yes</ISPOSTDATED>"
                                     : i % 10 == 8 ? "<ISCANCELLED>Yes</ISCANCELLED>"
                                                   : "";
            blocks.push_back(tx::voucher("Sales", date_of(i), n,
                                         flag + "<PARTYLEDGERNAME>Ram Traders</PARTYLEDGERNAME>" +
                                             tx::entry("Ram Traders", "-" + amount) +
                                             tx::entry("Counter Sales", amount),
                                         guid));
        }
    }
    return tx::envelope(blocks);
}

std::string dump(kit::Company& co, const std::string& table, const std::string& columns)
{
    return co.text("SELECT group_concat(r, ';') FROM (SELECT " + columns + " AS r FROM " + table + " ORDER BY 1)");
}

std::string kept_sums(kit::Company& co)
{
    return dump(co, "month_totals", "ledger||','||month||','||debit||','||credit||','||lines") + "\n" +
           dump(co, "ledger_days", "ledger||','||date||','||debit||','||credit||','||lines") + "\n" +
           dump(co, "party_days", "vtype||','||date||','||amount");
}

// The kept monthly sums and those of the entries they count, read in one snapshot.
std::pair<int64_t, int64_t> sums_seen(Db& db)
{
    sql_exec(db, "BEGIN");
    const int64_t kept = db.scalar_int("SELECT COALESCE(SUM(debit)*7+SUM(credit)*3+SUM(lines),0) FROM month_totals");
    const int64_t plain = db.scalar_int(
        "SELECT COALESCE(SUM(max(e.amount,0))*7+SUM(max(-e.amount,0))*3+COUNT(*),0) FROM vouchers v JOIN entries e "
        "ON e.voucher=v.id WHERE " + kept_voucher_sql("v."));
    sql_exec(db, "COMMIT");
    return {kept, plain};
}

}

TEST(TallyImportKept, KeptFiguresEqualAFreshFillAndEveryChangeIsMarkedAndQueued)
{
    kit::Company co;
    kit::TempDir dir;
    const std::string path = dir.file("DayBook.xml");
    ASSERT_TRUE(kit::write_file(path, book(1300)));
    co.exec("CREATE TRIGGER refuse_rent AFTER INSERT ON entries WHEN NEW.amount=12345 "
            "BEGIN SELECT RAISE(ABORT,'rent refused'); END");
    co.exec("DELETE FROM day_marks; DELETE FROM party_net_marks; DELETE FROM cash_flow_marks; DELETE FROM dash_marks;"
            "DELETE FROM gst3b_marks; DELETE FROM stock_marks; DELETE FROM sync_outbox");
    Db other;
    other.open(co.db_path());
    std::vector<std::pair<int64_t, int64_t>> seen;
    TallyFileRules rules;
    rules.vouchers = [&](int64_t done, int64_t) {
        if (done % 250 == 0) seen.push_back(sums_seen(other));
        return true;
    };
    const TallyImportResult r = import_tally_file(co.books(), path, {}, rules);
    EXPECT_EQ(r.vouchers, 1298); // the alteration among them
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.skipped, 1); // the deletion
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 1296);
    EXPECT_EQ(co.scalar("SELECT SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN tally_guids g ON "
                        "g.voucher=v.id WHERE g.guid='kept-4' AND e.amount>0"),
              77700);
    EXPECT_EQ(co.scalar("SELECT bulk FROM kept_ctl"), 0);

    // Another connection never saw the sums behind the vouchers, nor ahead of them.
    ASSERT_GE(seen.size(), 5u);
    for (const auto& [kept, plain] : seen) EXPECT_EQ(kept, plain);
    EXPECT_GT(seen.back().second, 0);

    const std::string kept = kept_sums(co);
    rebuild_month_totals(co.books().db);
    rebuild_ledger_days(co.books().db);
    rebuild_party_days(co.books().db);
    EXPECT_EQ(kept_sums(co), kept);
    EXPECT_GT(co.scalar("SELECT COUNT(*) FROM party_days"), 0);

    for (const char* marks : {"day_marks", "party_net_marks", "cash_flow_marks", "dash_marks", "gst3b_marks"})
        EXPECT_EQ(co.scalar(std::string("SELECT COUNT(*) FROM (SELECT DISTINCT date FROM vouchers) v WHERE date NOT "
                                        "IN (SELECT date FROM ") + marks + ")"),
                  0)
            << marks;
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM items i WHERE i.name='Widget' AND i.id IN (SELECT item FROM "
                        "stock_marks)"),
              1);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers v WHERE NOT EXISTS(SELECT 1 FROM sync_outbox o WHERE "
                        "o.kind='voucher' AND o.uid=v.uid)"),
              0);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind='voucher' AND deleted=1"), 1);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind='voucher'"), 1297);
}

// A stop between two vouchers keeps the batch written so far with its kept sums and marks.
TEST(TallyImportKept, AStopLeavesTheKeptFiguresOfTheVouchersSaved)
{
    kit::Company co;
    kit::TempDir dir;
    const std::string path = dir.file("DayBook.xml");
    ASSERT_TRUE(kit::write_file(path, book(500)));
    co.exec("DELETE FROM day_marks; DELETE FROM sync_outbox");
    TallyFileRules rules;
    rules.vouchers = [](int64_t done, int64_t) { return done < 321; };
    const TallyImportResult r = import_tally_file(co.books(), path, {}, rules);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.vouchers, 321);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 321);
    EXPECT_EQ(co.scalar("SELECT bulk FROM kept_ctl"), 0);
    const std::string kept = kept_sums(co);
    EXPECT_NE(kept, "\n\n");
    rebuild_month_totals(co.books().db);
    rebuild_ledger_days(co.books().db);
    rebuild_party_days(co.books().db);
    EXPECT_EQ(kept_sums(co), kept);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM (SELECT DISTINCT date FROM vouchers) v WHERE date NOT IN (SELECT date "
                        "FROM day_marks)"),
              0);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind='voucher'"), 321);
}
