// The bulk switch: vouchers added with it on leave the kept sums, the marks and the change
// capture exactly as the per-row triggers leave them for the same vouchers saved one by one;
// the switch is off outside the writer's transaction; and a file whose triggers an earlier
// version made (without the switch's guard) opens, and has them made anew.
#include "core/books.h"
#include "core/kept_bulk.h"
#include "core/kept_table.h"
#include "core/month_totals.h"
#include "core/party_days.h"
#include "core/schema.h"
#include "core/schema_audit.h"
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Masters {
    int64_t ram, sales, cash, item;
};

// The books in import mode, as a bulk writer has them: numbers given twice, cancelled
// vouchers without lines.
Masters masters_of(kit::Company& co)
{
    co.books().importing = true;
    return {kit::party(co, "Ram Stores", 30), co.ledger("Counter Sales", "Sales Accounts"),
            co.books().ledger_by_name("Cash")->id, co.item("Widget")};
}

// Sales, receipts and journals over a few dates, some optional, post-dated or cancelled, some
// numbered alike, some with stock.
std::vector<Voucher> sample(Books& b, const Masters& m, int n)
{
    std::vector<Voucher> out;
    for (int k = 0; k < n; ++k) {
        const int32_t date = 20260401 + (k % 5) * 7;
        const int64_t amount = 10000 + 137 * k;
        Voucher v;
        if (k % 3 == 0) {
            v = kit::voucher(b, "Sales", date, {kit::line_of(m.ram, amount), kit::line_of(m.sales, -amount)}, m.ram,
                             "S" + std::to_string(k % 4));
            v.entries[1].inv.push_back(kit::stock(m.item, 1 + k % 3, double(amount) / 100 / (1 + k % 3), amount));
        } else if (k % 3 == 1) {
            v = kit::voucher(b, "Receipt", date, {kit::line_of(m.cash, amount), kit::line_of(m.ram, -amount)}, m.ram);
        } else {
            v = kit::voucher(b, "Journal", date, {kit::line_of(m.cash, amount), kit::line_of(m.sales, -amount)});
        }
        v.optional = k % 7 == 3;
        v.postdated = k % 11 == 5;
        v.cancelled = k % 13 == 6;
        if (v.cancelled) v.entries.clear();
        out.push_back(v);
    }
    return out;
}

const char* const kept_tables[] = {"month_totals", "ledger_days", "party_days"};
const char* const mark_tables[] = {"day_marks", "party_net_marks", "cash_flow_marks", "dash_marks", "gst3b_marks"};

std::string dump(kit::Company& co, const std::string& table)
{
    // Every column, in the table's order and key order.
    std::string cols;
    Stmt s(co.books().db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
    s.bind_text(table);
    while (s.step()) cols += (cols.empty() ? "" : "||','||") + std::string("quote(") + s.column_text(0) + ")";
    return co.text("SELECT group_concat(r, ';') FROM (SELECT " + cols + " AS r FROM " + table + " ORDER BY 1)");
}

// What the triggers and the capture left: the kept sums, the marks, the queued kinds.
std::string upkeep(kit::Company& co)
{
    std::string out;
    for (const char* t : kept_tables) out += std::string(t) + ": " + dump(co, t) + "\n";
    for (const char* t : mark_tables) out += std::string(t) + ": " + dump(co, t) + "\n";
    out += "stock_marks: " + dump(co, "stock_marks") + "\n";
    out += "outbox: " + co.text("SELECT group_concat(k, ';') FROM (SELECT kind||'/'||deleted AS k FROM sync_outbox "
                                "ORDER BY id)") + "\n";
    out += "uids missing: " + co.text("SELECT COUNT(*) FROM vouchers WHERE uid IS NULL") + "\n";
    out += "vouchers queued: " + co.text("SELECT COUNT(*) FROM vouchers v JOIN sync_outbox o ON o.kind='voucher' AND "
                                         "o.uid=v.uid") + "\n";
    return out;
}

void clear_marks(kit::Company& co)
{
    std::string sql = "DELETE FROM stock_marks; DELETE FROM sync_outbox;";
    for (const char* t : mark_tables) sql += std::string("DELETE FROM ") + t + ";";
    co.exec(sql);
}

}

TEST(KeptBulk, AddsWhatTheTriggersAddRowByRow)
{
    kit::Company plain, bulk;
    const Masters mp = masters_of(plain), mb = masters_of(bulk);
    ASSERT_EQ(mp.ram, mb.ram);
    ASSERT_EQ(mp.item, mb.item);
    // Books already holding vouchers, then the marks and the queue cleared.
    for (kit::Company* co : {&plain, &bulk}) {
        for (Voucher v : sample(co->books(), mp, 12)) save_voucher(co->books(), v);
        clear_marks(*co);
    }
    for (Voucher v : sample(plain.books(), mp, 40)) save_voucher(plain.books(), v);

    Books& b = bulk.books();
    const std::string before = upkeep(bulk);
    {
        Tx tx(b.db);
        const int64_t first = begin_kept_bulk(b.db);
        EXPECT_EQ(first, b.db.scalar_int("SELECT MAX(id)+1 FROM vouchers"));
        for (Voucher v : sample(b, mb, 40)) save_voucher(b, v);
        // The triggers did nothing meanwhile.
        EXPECT_EQ(upkeep(bulk), before);
        EXPECT_EQ(b.db.scalar_int("SELECT bulk FROM kept_ctl"), 1);
        end_kept_bulk(b.db, first, false);
        EXPECT_EQ(b.db.scalar_int("SELECT bulk FROM kept_ctl"), 0);
        tx.commit();
    }
    EXPECT_EQ(upkeep(bulk), upkeep(plain));
    // And the sums equal a fresh fill.
    const std::string kept = upkeep(bulk);
    rebuild_month_totals(b.db);
    rebuild_ledger_days(b.db);
    rebuild_party_days(b.db);
    EXPECT_EQ(upkeep(bulk), kept);
    EXPECT_GT(b.db.scalar_int("SELECT COUNT(*) FROM party_days"), 0);
}

TEST(KeptBulk, EveryDateMarkedForABigBatchAndNothingLeftOnAfterARollback)
{
    kit::Company co;
    const Masters m = masters_of(co);
    clear_marks(co);
    Books& b = co.books();
    {
        Tx tx(b.db);
        const int64_t first = begin_kept_bulk(b.db);
        for (Voucher v : sample(b, m, 10)) save_voucher(b, v);
        end_kept_bulk(b.db, first, true);
        tx.commit();
    }
    for (const char* t : mark_tables) EXPECT_EQ(dump(co, t), "0") << t;
    EXPECT_EQ(dump(co, "stock_marks"), "0");
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers WHERE uid IS NULL"), 0);
    // A writer stopped with the switch on leaves it off: its transaction is rolled back.
    {
        Tx tx(b.db);
        begin_kept_bulk(b.db);
        for (Voucher v : sample(b, m, 3)) save_voucher(b, v);
    }
    EXPECT_EQ(co.scalar("SELECT bulk FROM kept_ctl"), 0);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM vouchers"), 10);
    // Saves with the switch off keep the per-row upkeep.
    clear_marks(co);
    Voucher v = sample(b, m, 1).front();
    save_voucher(b, v);
    EXPECT_EQ(dump(co, "day_marks"), "20260401");
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind='voucher'"), 1);
}

TEST(KeptBulk, GuardIsAddedAndTakenAwayExactly)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"CREATE TRIGGER IF NOT EXISTS a AFTER INSERT ON t BEGIN SELECT 1; END",
         "CREATE TRIGGER IF NOT EXISTS a AFTER INSERT ON t WHEN (SELECT bulk FROM kept_ctl) IS NOT 1 BEGIN SELECT 1; END"},
        {"CREATE TRIGGER b AFTER UPDATE OF x ON t WHEN OLD.x IS NOT NEW.x OR (CASE x WHEN 2 THEN 1 END) BEGIN "
         "SELECT 1; END",
         "CREATE TRIGGER b AFTER UPDATE OF x ON t WHEN (SELECT bulk FROM kept_ctl) IS NOT 1 AND (OLD.x IS NOT NEW.x "
         "OR (CASE x WHEN 2 THEN 1 END)) BEGIN SELECT 1; END"},
    };
    for (const auto& [plain, guarded] : cases) {
        EXPECT_EQ(bulk_guarded(plain), guarded);
        EXPECT_EQ(bulk_unguarded(guarded), plain);
        EXPECT_EQ(bulk_unguarded(plain), plain);
    }
}

TEST(KeptBulk, TriggersOfAnEarlierVersionAreMadeAnewOnOpening)
{
    kit::Company co;
    const Masters m = masters_of(co);
    for (Voucher v : sample(co.books(), m, 6)) save_voucher(co.books(), v);
    const std::string sums = dump(co, "month_totals") + dump(co, "ledger_days") + dump(co, "party_days");
    const std::string own = co.text("SELECT group_concat(name||':'||sql, ';') FROM (SELECT name, sql FROM sqlite_master "
                                    "WHERE type='trigger' ORDER BY name)");
    // The triggers as an earlier version made them, without the guard.
    std::vector<std::pair<std::string, std::string>> triggers;
    {
        Stmt s(co.books().db, "SELECT name, sql FROM sqlite_master WHERE type='trigger' ORDER BY name");
        while (s.step()) triggers.emplace_back(s.column_text(0), s.column_text(1));
    }
    int earlier = 0;
    for (const auto& [name, sql] : triggers) {
        if (bulk_unguarded(sql) == sql) continue;
        ++earlier;
        co.exec("DROP TRIGGER " + name + "; " + bulk_unguarded(sql));
    }
    EXPECT_GT(earlier, 100);
    co.exec("DROP TABLE kept_ctl");
    co.close();
    {
        Db db;
        db.open(co.db_path());
        const SchemaAudit audit = audit_schema(db);
        EXPECT_TRUE(audit.blocking().empty());
        EXPECT_FALSE(audit.current);
    }
    co.reopen();
    co.books().importing = true;
    EXPECT_EQ(co.text("SELECT group_concat(name||':'||sql, ';') FROM (SELECT name, sql FROM sqlite_master "
                      "WHERE type='trigger' ORDER BY name)"),
              own);
    EXPECT_EQ(dump(co, "month_totals") + dump(co, "ledger_days") + dump(co, "party_days"), sums);
    EXPECT_TRUE(audit_schema(co.books().db).current);
    // Triggers already as this version makes them are left as they are.
    const int64_t version = co.scalar("PRAGMA schema_version");
    ensure_schema(co.books().db);
    EXPECT_EQ(co.scalar("PRAGMA schema_version"), version);
    // The per-row upkeep works again on the new triggers.
    Voucher v = sample(co.books(), m, 1).front();
    save_voucher(co.books(), v);
    const std::string kept = dump(co, "month_totals");
    rebuild_month_totals(co.books().db);
    EXPECT_EQ(dump(co, "month_totals"), kept);
    EXPECT_NE(kept, sums);
}

// A new voucher's uid is 32 hex digits beginning with the time it was saved: vouchers saved
// one after another stand in that order in the uid indexes, and the rest is random.
TEST(KeptBulk, UidsOfVouchersSavedTogetherStandTogether)
{
    kit::Company co;
    const Masters m = masters_of(co);
    for (Voucher v : sample(co.books(), m, 12)) save_voucher(co.books(), v);
    std::vector<std::string> uids;
    {
        Stmt s(co.books().db, "SELECT uid FROM vouchers ORDER BY id");
        while (s.step()) uids.push_back(s.column_text(0));
    }
    ASSERT_EQ(uids.size(), 12u);
    for (size_t k = 0; k < uids.size(); ++k) {
        EXPECT_EQ(uids[k].size(), 32u);
        EXPECT_EQ(uids[k].find_first_not_of("0123456789abcdef"), std::string::npos) << uids[k];
        if (k > 0) {
            EXPECT_LE(uids[k - 1].substr(0, 12), uids[k].substr(0, 12));
        }
    }
    EXPECT_EQ(co.scalar("SELECT COUNT(DISTINCT substr(uid,13)) FROM vouchers"), 12);
}
