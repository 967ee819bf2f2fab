// Deleting and cancelling vouchers, the ledger use count, and batch deletion in steps whose
// savepoint stays open until the last step, so a stop part-way leaves every voucher.
#include "core/balances.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <stdexcept>

namespace {

// Runs single deletion, cancellation, the ledger use count and stepwise batch deletion against
// real tables, judging each by the rows left in the tables and by the history. GoogleTest builds a
// new fixture for each test, so every test starts with its own company and vouchers never carry
// over. Tests put vouchers in with sale() or sales_run(), act on them, then compare counts. Since
// a failed or abandoned deletion must not leave a transaction behind, several also ask
// in_transaction().
class Deleting : public ::testing::Test {
protected:
    // Must stay the first member: the initializers below run in declaration order, and each reads
    // the company through co or b.
    kit::Company co;
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t widget = co.item("Widget");
    int64_t centre = kit::cost_centre(co, "Head Office");

    // Leaves rows in every table a deletion has to clear: two entries, one item line, one
    // cost-centre allocation, and the bill that the save adds for the party's line.
    int64_t sale(int64_t amount = 100000) {
        Voucher v = kit::voucher(b, "Sales", 20260410, {kit::line_of(ram, amount), kit::line_of(sales, -amount)}, ram);
        v.entries[1].inv = {kit::stock(widget, 1, 1, amount)};
        v.entries[1].cc_allocs = {{centre, -amount}};
        return save_voucher(b, v);
    }
    int64_t count(const std::string& table) { return co.scalar("SELECT COUNT(*) FROM " + table); }
    // Saves n two-line journals and returns their ids in saving order, so 450 vouchers mean 900
    // entries and ids[3] is the fourth one saved.
    std::vector<int64_t> sales_run(int n) {
        std::vector<int64_t> ids;
        Tx tx(b.db);
        for (int i = 0; i < n; ++i) {
            Voucher v = kit::voucher(b, "Journal", 20260410, {kit::line_of(cash, 100 + i), kit::line_of(sales, -100 - i)});
            ids.push_back(save_voucher(b, v));
        }
        tx.commit();
        return ids;
    }
    // SQLite turns autocommit off while a transaction is open, including one begun by an outermost
    // savepoint, so 0 here means something is still uncommitted.
    bool in_transaction() { return sqlite3_get_autocommit(b.db.handle()) == 0; }
};

TEST_F(Deleting, DeleteTakesEveryRowAndLogsAfterwards) {
    const int64_t id = sale();
    // The number is filled in by the save, so it has to be read back. The receipt below settles
    // the sale's bill under this name.
    const std::string number = load_voucher(b, id).number;
    Voucher settle = kit::voucher(b, "Receipt", 20260411,
                                  {kit::line_of(cash, 100000),
                                   kit::line_of(ram, -100000, {kit::bill("Agst Ref", number, -100000)})},
                                  ram);
    save_voucher(b, settle);
    delete_voucher(b, id);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(id)), 0);
    // Four entries before the deletion, two of the sale and two of the receipt; only the receipt's
    // two may remain.
    EXPECT_EQ(count("entries"), 2);
    EXPECT_EQ(count("bills"), 1); // the receipt's settlement stays
    EXPECT_EQ(count("cc_allocs"), 0);
    EXPECT_EQ(count("inv"), 0);
    // The info is empty, so the text ends at the bar; number, date and party all sit in the name.
    EXPECT_EQ(co.text("SELECT name||'|'||info FROM history WHERE action='Deleted'"),
              "Sales No. " + number + "  10-Apr-26  Ram Stores|");
    // History rows run in order: the deletion's row comes after the rows of the saves.
    EXPECT_EQ(co.scalar("SELECT MAX(id) FROM history"), co.scalar("SELECT id FROM history WHERE action='Deleted'"));
}

TEST_F(Deleting, FailedDeletionLeavesNoHistory) {
    const int64_t id = sale();
    // RAISE(ABORT) undoes only the failing statement and leaves the transaction open, so
    // delete_voucher has to roll back the rest by itself.
    sql_exec(b.db.handle(), "CREATE TEMP TRIGGER keep BEFORE DELETE ON vouchers BEGIN SELECT RAISE(ABORT,'kept'); END");
    EXPECT_THROW(delete_voucher(b, id), std::runtime_error);
    sql_exec(b.db.handle(), "DROP TRIGGER keep");
    EXPECT_EQ(count("vouchers"), 1);
    EXPECT_EQ(kit::history_count(co, "Voucher", "Deleted"), 0);
    EXPECT_FALSE(in_transaction());

    // A voucher that does not exist: nothing changes and nothing is recorded.
    delete_voucher(b, 987654);
    cancel_voucher(b, 987654);
    EXPECT_EQ(kit::history_count(co, "Voucher", "Deleted") + kit::history_count(co, "Voucher", "Cancelled"), 0);
}

TEST_F(Deleting, CancelKeepsTheVoucherOutOfTheBooks) {
    b.today = 20260430;
    const int64_t id = sale();
    cancel_voucher(b, id);
    Voucher v = load_voucher(b, id);
    EXPECT_TRUE(v.cancelled);
    EXPECT_FALSE(v.altered.empty());
    EXPECT_EQ(count("entries"), 2);
    // The entries are still stored, yet the totals pass over them because the voucher is
    // cancelled.
    EXPECT_EQ(ledger_totals(b, ram, 20260401, 20260430).debit, 0);
    EXPECT_EQ(kit::history_count(co, "Voucher", "Cancelled"), 1);
    // Clearing the flag and saving again brings the 100000 back, which works only because
    // cancelling kept the lines.
    v.cancelled = false;
    save_voucher(b, v);
    EXPECT_EQ(ledger_totals(b, ram, 20260401, 20260430).debit, 100000);
}

TEST_F(Deleting, RefusedPermissionChangesNothing) {
    const int64_t id = sale();
    // The check refuses by throwing and allows by returning. Cancelling asks for the same
    // permission as deleting.
    b.perm_check = [](const std::string& p) {
        if (p == "delete_vouchers") throw std::runtime_error("Your role (Clerk) cannot delete vouchers in this company");
    };
    EXPECT_THROW(delete_voucher(b, id), std::runtime_error);
    EXPECT_THROW(cancel_voucher(b, id), std::runtime_error);
    // The refusal comes from the constructor, before any step, and must not leave a savepoint
    // open.
    EXPECT_THROW({ BulkDelete refused(b, std::vector<int64_t>{id}); }, std::runtime_error);
    EXPECT_FALSE(in_transaction());
    b.perm_check = nullptr;
    EXPECT_EQ(count("vouchers"), 1);
    EXPECT_FALSE(load_voucher(b, id).cancelled);
    EXPECT_EQ(kit::history_count(co, "Voucher", "Deleted") + kit::history_count(co, "Voucher", "Cancelled"), 0);
}

TEST_F(Deleting, LedgerUseCount) {
    const int64_t shah = co.ledger("Shah Traders", "Sundry Debtors");
    Voucher as_party = kit::voucher(b, "Sales", 20260410, {kit::line_of(cash, 100), kit::line_of(sales, -100)}, shah);
    save_voucher(b, as_party);
    Voucher twice = kit::voucher(b, "Journal", 20260410,
                                 {kit::line_of(shah, 100), kit::line_of(shah, 50), kit::line_of(cash, -150)});
    save_voucher(b, twice);
    // The sale counts once through its party, though no line names the ledger, and the journal
    // counts once despite two lines. Adding up party and lines would give 3.
    EXPECT_EQ(ledger_use_count(b, shah), 2);
    EXPECT_EQ(ledger_use_count(b, ram), 0);
}

TEST_F(Deleting, BulkDeleteInSteps) {
    const std::vector<int64_t> ids = sales_run(450);
    auto batch = std::make_shared<BulkDelete>(b, ids);
    // A step returns true while vouchers remain: 450 falls to 250, then 50, and the third step
    // takes the last 50, commits and returns false.
    EXPECT_TRUE(batch->step(200));
    // The count runs on the same connection, so it sees deletions that are not yet committed.
    EXPECT_EQ(count("vouchers"), 250);
    EXPECT_TRUE(batch->step(200));
    EXPECT_FALSE(batch->step(200));
    EXPECT_EQ(batch->deleted(), 450u);
    EXPECT_FALSE(batch->open());
    EXPECT_FALSE(in_transaction());
    EXPECT_EQ(count("vouchers"), 0);
    EXPECT_EQ(count("entries"), 0);
    EXPECT_EQ(co.text("SELECT name||'|'||info FROM history WHERE action='Deleted'"),
              "450 vouchers|selected in a register");
    EXPECT_EQ(kit::history_count(co, "Voucher", "Deleted"), 1);
}

TEST_F(Deleting, StoppingPartWayKeepsEveryVoucher) {
    const std::vector<int64_t> ids = sales_run(450);
    {
        BulkDelete batch(b, ids);
        EXPECT_TRUE(batch.step(200));
        EXPECT_EQ(count("vouchers"), 250);
        batch.cancel();
        EXPECT_EQ(count("vouchers"), 450);
        EXPECT_FALSE(batch.step(200)); // stopped: deletes nothing more
        EXPECT_EQ(count("vouchers"), 450);
    }
    {
        BulkDelete dropped(b, ids); // destroyed without finishing
        // 150 vouchers are still to go when the scope ends, so the destructor has to undo the 300
        // deletions.
        EXPECT_TRUE(dropped.step(300));
    }
    EXPECT_EQ(count("vouchers"), 450);
    EXPECT_EQ(count("entries"), 900);
    EXPECT_EQ(kit::history_count(co, "Voucher", "Deleted"), 0);
    EXPECT_FALSE(in_transaction());
}

TEST_F(Deleting, FailingStepKeepsTheBatchOpenUntilCancelled) {
    const std::vector<int64_t> ids = sales_run(5);
    // Only the fourth voucher is refused, so the step fails after three deletions have gone
    // through.
    sql_exec(b.db.handle(), "CREATE TEMP TRIGGER keep BEFORE DELETE ON vouchers WHEN old.id=" + std::to_string(ids[3]) +
                                " BEGIN SELECT RAISE(ABORT,'kept'); END");
    BulkDelete batch(b, ids);
    try {
        batch.step(200);
        FAIL() << "the step should fail";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "step: kept");
    }
    // A failing step does not roll back by itself; the savepoint stays open until the caller
    // cancels the batch.
    EXPECT_TRUE(in_transaction());
    batch.cancel();
    sql_exec(b.db.handle(), "DROP TRIGGER keep");
    // Includes the three vouchers deleted before the failure.
    EXPECT_EQ(count("vouchers"), 5);
}

TEST_F(Deleting, EmptyAndSingleBatches) {
    {
        BulkDelete none(b, {});
        // With no ids the first step already finishes the batch, and it still records a history
        // row, "0 vouchers".
        EXPECT_FALSE(none.step(200));
    }
    const int64_t id = sale();
    {
        BulkDelete one(b, {id});
        EXPECT_FALSE(one.step(200));
    }
    EXPECT_EQ(count("vouchers"), 0);
    // The inner query sorts by id so that the names are joined in the order the batches ran.
    EXPECT_EQ(co.text("SELECT group_concat(name, ',') FROM (SELECT name FROM history WHERE action='Deleted' ORDER BY id)"),
              "0 vouchers,1 vouchers");
}

} // namespace
