// The all-or-nothing saver of prepared vouchers: slices inside one savepoint, the summary
// history row, the links of generated sales, and a failure part-way that leaves the file
// byte for byte as it was.
#include "core/sales_saver.h"

#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

namespace {

// Runs the batch saver against a real company file. list() builds n balanced sales, a SalesSaver
// is made over them, and step(k) is called until it returns false. The transaction stays open
// between steps; the last step closes it and leaves one history row for the batch. The tests then
// read the tables with plain SQL or through generated_receipts(). Member order matters in the
// fixture: b is bound to co, and cash and sales are looked up through b.
struct SalesSaverTest : ::testing::Test {
    kit::Company co{[] {
        CompanyInfo c = kit::company_info();
        c.fy_from = c.books_from = 20250401;
        return c;
    }()};
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;

    // n cash sales of 100.00 spread from 1-Apr-25 to 30-Apr-25; the one at bad has no ledger.
    std::vector<PlannedSale> list(int n, int bad = -1, int64_t receipt = 0)
    {
        std::vector<PlannedSale> out;
        for (int i = 0; i < n; ++i) {
            PlannedSale p;
            // The day is spread by whole-number division: with n = 37, i = 36 gives 36 * 29 / 36 =
            // 29, so the last sale falls on 20250430. A list of one takes the first day directly,
            // as n - 1 would divide by zero. Amounts are in paise and the two lines cancel out.
            p.voucher = kit::voucher(b, "Sales", n == 1 ? 20250401 : 20250401 + i * 29 / (n - 1),
                                     {kit::line_of(i == bad ? 999999 : cash, 10000), kit::line_of(sales, -10000)});
            p.voucher.narration = "Sale (generated)";
            p.receipt = receipt;
            out.push_back(std::move(p));
        }
        return out;
    }
    int64_t sales_count() { return co.scalar("SELECT COUNT(*) FROM vouchers"); }
};

TEST_F(SalesSaverTest, OneStepSavesAHundred)
{
    const auto l = list(100);
    SalesSaver saver(b, l);
    // The count asked for equals the length of the list, so the call that saves the last sale also
    // finishes the batch; no extra empty step is needed.
    EXPECT_FALSE(saver.step(100));
    EXPECT_EQ(saver.next, 100);
    EXPECT_TRUE(saver.finished());
    EXPECT_FALSE(b.db.in_transaction());
    EXPECT_EQ(sales_count(), 100);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM gen_links WHERE receipt=0"), 100);
    EXPECT_EQ(kit::history_count(co, "Voucher", "Generated"), 1);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history WHERE kind='Voucher' AND action<>'Generated'"), 0);
}

TEST_F(SalesSaverTest, HistoryNamesTheBatch)
{
    struct Case {
        const char* id;
        int n;
        std::string title;
        const char* name;
        const char* info;
    };
    const std::vector<Case> cases = {
        {"1.1", 37, "Generate Sales", "37 Sales vouchers", "1-Apr-25 to 30-Apr-25  (Generate Sales)"},
        {"1.2", 112, "Bank Statement HDFC", "112 entries", "1-Apr-25 to 30-Apr-25  (Bank Statement HDFC)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        co.exec("DELETE FROM history");
        const auto l = list(c.n);
        SalesSaver saver(b, l);
        // Under the title Generate Sales the batch is counted as vouchers and linked. The bank
        // title is counted as entries and adds no links, so the total after both cases is 37 and
        // not 149.
        saver.title = c.title;
        // 37 sales take two calls (30, 7) and 112 take four (30, 30, 30, 22), so the body runs
        // once and then three times.
        while (saver.step(30)) {
            EXPECT_TRUE(b.db.in_transaction()); // the sync stays away between steps
        }
        EXPECT_EQ(co.text("SELECT name FROM history WHERE action='Generated'"), c.name);
        EXPECT_EQ(co.text("SELECT info FROM history WHERE action='Generated'"), c.info);
    }
    // Only the generated sales are linked.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM gen_links"), 37);
}

TEST_F(SalesSaverTest, AFailurePartWayKeepsNothing)
{
    const auto dump = [&] {
        std::string out;
        EXPECT_EQ(kit::run_tool("sqlite3 -readonly '" + co.db_path() + "' .dump", &out), 0);
        return out;
    };
    const std::string before = dump();
    const auto l = list(300, 149);
    {
        SalesSaver saver(b, l);
        EXPECT_TRUE(saver.step(100));
        // The second slice saves entries 100 to 148 and throws at 149, so next stops on the entry
        // that failed. quiet is checked while the saver is still alive: the throw must already
        // have put it back, without help from the destructor.
        EXPECT_ANY_THROW(saver.step(100));
        EXPECT_EQ(saver.next, 149);
        EXPECT_FALSE(b.quiet);
    }
    // The dump comes from another process, which cannot see uncommitted rows and would look
    // unchanged even with the transaction left open. This check is what proves that it was closed.
    EXPECT_FALSE(b.db.in_transaction());
    EXPECT_EQ(dump(), before);
}

TEST_F(SalesSaverTest, EmptyListAndZeroSteps)
{
    const std::vector<PlannedSale> none;
    SalesSaver empty(b, none);
    EXPECT_FALSE(empty.step(100));
    EXPECT_EQ(kit::history_count(co, "Voucher", "Generated"), 0);
    const auto l = list(2);
    SalesSaver saver(b, l);
    // A count of zero or less saves nothing, yet returns true because two sales are still waiting.
    EXPECT_TRUE(saver.step(0));
    EXPECT_TRUE(saver.step(-3));
    EXPECT_EQ(saver.next, 0);
}

TEST_F(SalesSaverTest, SoldReceiptsWhileTheirSaleExists)
{
    const int64_t receipt = kit::raw_voucher(co, kit::vtype_id(b, "Receipt"), "R1", 20250402);
    const auto l = list(1, -1, receipt);
    SalesSaver saver(b, l);
    EXPECT_FALSE(saver.step(100));
    EXPECT_EQ(generated_receipts(b), std::set<int64_t>{receipt});
    // Entries go first, while gen_links still names the sale. Deleting the voucher can take the
    // link with it, and the subquery would then find nothing.
    co.exec("DELETE FROM entries WHERE voucher IN (SELECT sale FROM gen_links);"
            "DELETE FROM vouchers WHERE id IN (SELECT sale FROM gen_links)");
    EXPECT_TRUE(generated_receipts(b).empty());
}

// A deleted sale takes its link with it: the next voucher, which takes the freed id, is
// no generated sale and the receipt is offered again.
TEST_F(SalesSaverTest, ADeletedSaleTakesItsLink)
{
    const int64_t receipt = kit::raw_voucher(co, kit::vtype_id(b, "Receipt"), "R1", 20250402);
    const auto l = list(1, -1, receipt);
    SalesSaver saver(b, l);
    EXPECT_FALSE(saver.step(100));
    const int64_t sale = co.scalar("SELECT sale FROM gen_links");
    delete_voucher(b, sale);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM gen_links"), 0);
    Voucher typed = kit::voucher(b, "Sales", 20250403, {kit::line_of(cash, 5000), kit::line_of(sales, -5000)});
    // The deleted sale had the newest id, so the next voucher gets it again. Without this reuse
    // the two checks below could not show that a typed voucher is free of the old link.
    EXPECT_EQ(save_voucher(b, typed), sale);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM gen_links"), 0);
    EXPECT_TRUE(generated_receipts(b).empty());
}

// A file from before: links of deleted sales, one of them now naming a typed voucher that
// took the id, are cleaned on open; the link of a sale that exists stays, in its order.
TEST_F(SalesSaverTest, StaleLinksOfAnOlderFileAreCleanedOnOpen)
{
    const int64_t r1 = kit::raw_voucher(co, kit::vtype_id(b, "Receipt"), "R1", 20250402);
    const int64_t r2 = kit::raw_voucher(co, kit::vtype_id(b, "Receipt"), "R2", 20250403);
    const auto l = list(1, -1, r1);
    SalesSaver saver(b, l);
    EXPECT_FALSE(saver.step(100));
    const int64_t sale = co.scalar("SELECT sale FROM gen_links");
    Voucher typed = kit::voucher(b, "Sales", 20250404, {kit::line_of(cash, 5000), kit::line_of(sales, -5000)});
    const int64_t typed_id = save_voucher(b, typed);
    // The old layout has no foreign key. Of its three links one names a typed voucher that exists,
    // so looking for a missing voucher id is not enough to find the stale ones.
    co.exec("DROP TABLE gen_links; CREATE TABLE gen_links(sale INTEGER, receipt INTEGER);"
            "CREATE INDEX ix_gl_sale ON gen_links(sale); CREATE INDEX ix_gl_receipt ON gen_links(receipt);"
            "INSERT INTO gen_links(sale,receipt) VALUES(" + std::to_string(typed_id) + "," + std::to_string(r2) +
            "),(" + std::to_string(sale) + "," + std::to_string(r1) + "),(999999," + std::to_string(r2) + ")");
    co.reopen();
    EXPECT_EQ(co.text("SELECT group_concat(sale||':'||receipt) FROM gen_links"),
              std::to_string(sale) + ":" + std::to_string(r1));
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM pragma_foreign_key_list('gen_links') WHERE on_delete='CASCADE'"), 1);
    // The books are asked for again after the reopen, as b was bound before it.
    EXPECT_EQ(generated_receipts(co.books()), std::set<int64_t>{r1});
    delete_voucher(co.books(), sale);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM gen_links"), 0);
}

}
