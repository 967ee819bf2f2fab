// The vouchers of a Tally import are written in short batches after the masters: another
// connection sees the batches already written while the import goes on, a stop keeps the
// vouchers read before it (each whole) and says so, and importing the file again takes
// only the rest.
#include <gtest/gtest.h>

#include "core/books.h"
#include "core/db.h"
#include "tally/import.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/tally/tally_xml.h"

#include <string>
#include <vector>

namespace {

// Rent paid in cash, one voucher a number, each with its own GUID.
std::string rent_book(int vouchers)
{
    std::vector<std::string> blocks{tx::ledger("Rent", "Indirect Expenses")};
    for (int i = 1; i <= vouchers; ++i)
        blocks.push_back(tx::voucher("Payment", "20260410", std::to_string(i),
                                     tx::entry("Rent", "-100.00") + tx::entry("Cash", "100.00"),
                                     "batch-guid-" + std::to_string(i)));
    return tx::envelope(blocks);
}

}

TEST(TallyImportBatches, OtherConnectionsSeeEarlierBatchesWhileTheImportGoesOn)
{
    kit::Company co;
    kit::TempDir dir;
    const std::string path = dir.file("DayBook.xml");
    ASSERT_TRUE(kit::write_file(path, rent_book(1100)));
    Db other;
    other.open(co.db_path());
    int64_t seen = -1;
    TallyFileRules rules;
    rules.vouchers = [&](int64_t done, int64_t total) {
        EXPECT_EQ(total, 1100);
        if (done == 1050) seen = other.scalar_int("SELECT COUNT(*) FROM vouchers");
        return true;
    };
    const TallyImportResult r = import_tally_file(co.books(), path, {}, rules);
    EXPECT_EQ(r.vouchers, 1100);
    EXPECT_FALSE(r.stopped);
    // A batch holds at most 1,000 vouchers: of the first 1,050 at most 999 wait unwritten.
    EXPECT_GE(seen, 51);
    EXPECT_LE(seen, 1050);
    EXPECT_EQ(other.scalar_int("SELECT COUNT(*) FROM vouchers"), 1100);
    EXPECT_EQ(other.scalar_int("SELECT COUNT(*) FROM entries"), 2200);
}

TEST(TallyImportBatches, AStopKeepsWholeVouchersAndASecondImportTakesTheRest)
{
    kit::Company co;
    kit::TempDir dir;
    const std::string path = dir.file("DayBook.xml");
    ASSERT_TRUE(kit::write_file(path, rent_book(30)));
    TallyFileRules rules;
    rules.vouchers = [](int64_t done, int64_t) { return done < 12; };
    const TallyImportResult r = import_tally_file(co.books(), path, {}, rules);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.vouchers, 12);
    EXPECT_EQ(r.skipped + r.failed, 0);
    ASSERT_FALSE(r.issues.empty());
    EXPECT_EQ(r.issues.back(), "Stopped after 12 of 30 vouchers: the rest were not imported (importing the file "
                               "again skips those already in)");
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 12);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM entries"), 24);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers v WHERE (SELECT SUM(amount) FROM entries e WHERE "
                        "e.voucher=v.id)<>0 OR (SELECT COUNT(*) FROM entries e WHERE e.voucher=v.id)<>2"),
              0);

    const TallyImportResult again = import_tally_file(co.books(), path, {});
    EXPECT_FALSE(again.stopped);
    EXPECT_EQ(again.vouchers, 18);
    EXPECT_EQ(again.skipped, 12);
    EXPECT_EQ(again.vouchers + again.skipped + again.failed, 30);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 30);
}

// A voucher whose save fails part-way, after some of its rows were written, leaves none of
// them: it is counted failed and named, and the vouchers before and after it in the same
// batch are saved whole, with or without a GUID.
TEST(TallyImportBatches, AVoucherFailingPartWayIsLeftOutWholeAndItsNeighboursSaved)
{
    for (const bool guids : {false, true}) {
        SCOPED_TRACE(guids ? "with GUIDs" : "without GUIDs");
        kit::Company co;
        kit::TempDir dir;
        std::vector<std::string> blocks{tx::ledger("Rent", "Indirect Expenses")};
        for (int i = 1; i <= 5; ++i) {
            const std::string amount = i == 3 ? "123.45" : "100.00";
            blocks.push_back(tx::voucher("Payment", "20260410", std::to_string(i),
                                         tx::entry("Cash", amount) + tx::entry("Rent", "-" + amount),
                                         guids ? "part-way-" + std::to_string(i) : ""));
        }
        const std::string path = dir.file("DayBook.xml");
        ASSERT_TRUE(kit::write_file(path, tx::envelope(blocks)));
        // The voucher's first entry is written, its second refused.
        co.exec("CREATE TRIGGER refuse_rent AFTER INSERT ON entries WHEN NEW.amount=12345 "
                "BEGIN SELECT RAISE(ABORT,'rent refused'); END");
        const TallyImportResult r = import_tally_file(co.books(), path, {});
        EXPECT_EQ(r.vouchers, 4);
        EXPECT_EQ(r.failed, 1);
        EXPECT_EQ(r.skipped, 0);
        ASSERT_EQ(r.issues.size(), 1u);
        EXPECT_EQ(r.issues[0].rfind("10-Apr-26 Payment 3: ", 0), 0u) << r.issues[0];
        EXPECT_NE(r.issues[0].find("rent refused"), std::string::npos) << r.issues[0];
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 4);
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers WHERE number='3'"), 0);
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM entries"), 8);
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM entries WHERE voucher NOT IN (SELECT id FROM vouchers)"), 0);
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM tally_guids"), guids ? 4 : 0);
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM tally_guids WHERE voucher NOT IN (SELECT id FROM vouchers)"), 0);
    }
}
