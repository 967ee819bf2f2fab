// A batch deletion, step by step with the bulk switch on, leaves the books exactly as the
// per-row triggers leave them when the same vouchers are deleted one by one: every table (the
// kept sums, the marks, the queue of changes, the kept highest numbers, the history) alike;
// the sums those of a fresh fill; the next number past the highest left; the switch off
// between steps; and a stopped batch leaves nothing changed.
#include "core/books.h"
#include "core/kept_table.h"
#include "core/month_totals.h"
#include "core/numbering.h"
#include "core/party_days.h"
#include "core/save_masters.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Every table of the books, row by row in key order (the history without its time stamps).
std::map<std::string, std::string> tables_of(Db& db)
{
    std::vector<std::string> names;
    {
        Stmt s(db, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_stat%' ORDER BY name");
        while (s.step()) names.push_back(s.column_text(0));
    }
    std::map<std::string, std::string> out;
    for (const std::string& t : names) {
        std::string cols;
        Stmt c(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
        c.bind_text(t);
        while (c.step())
            if (!(t == "history" && c.column_text(0) == "ts"))
                cols += (cols.empty() ? "" : "||','||") + std::string("quote(") + c.column_text(0) + ")";
        Stmt rows(db, "SELECT COALESCE(group_concat(r, ';'), '') FROM (SELECT " + cols + " AS r FROM " + t +
                          " ORDER BY 1)");
        out[t] = rows.step() ? rows.column_text(0) : "";
    }
    return out;
}

void expect_same_tables(Db& got, Db& expected)
{
    const auto a = tables_of(got), b = tables_of(expected);
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [table, rows] : b) EXPECT_EQ(a.at(table), rows) << table;
}

const char* const mark_tables[] = {"day_marks", "party_net_marks", "cash_flow_marks", "dash_marks", "gst3b_marks",
                                   "stock_marks"};

// Books holding every kind of voucher over three months, their marks and queue cleared and
// the kept highest numbers read; and the vouchers to delete, in the Day Book's order.
struct Fixture {
    kit::GstCompany g;
    int64_t shop = 0, counter = 0;
    std::vector<int64_t> picked;
    std::vector<int64_t> kept_ids; // some vouchers left in place
    int32_t duplicate_date = 0;    // of the voucher left with the number of one deleted

    Fixture()
    {
        Books& b = g.books();
        g.exec("INSERT INTO vtypes(name,base,numbering,prefix,suffix,width,start,prevent_dup) "
               "VALUES('Shop Sales','Sales','Automatic','SH/','',4,1,1),"
               "('Counter Receipts','Receipt','Automatic','CR/','/26',3,1,1)");
        shop = kit::vtype_id(b, "Shop Sales");
        counter = kit::vtype_id(b, "Counter Receipts");
        const int64_t cash = b.ledger_by_name("Cash")->id;
        g.exec("UPDATE ledgers SET billwise=1 WHERE id IN (" + std::to_string(g.jaipur) + "," +
               std::to_string(g.supplier) + ")");
        CostCentre cc;
        cc.name = "Head Office";
        const int64_t centre = save_cost_centre(b, cc);
        Godown gd;
        gd.name = "Back Store";
        const int64_t store = save_godown(b, gd);

        auto save = [&](Voucher v) { return save_voucher(b, v); };
        std::vector<std::pair<int32_t, int64_t>> del, keep; // (date, id)
        auto add = [&](bool deleted, int32_t date, int64_t id) { (deleted ? del : keep).emplace_back(date, id); };

        // GST invoices of the numbered type over three months, the highest deleted.
        for (int k = 0; k < 6; ++k) {
            const int32_t date = 20260405 + (k % 3) * 100 + k;
            std::vector<kit::GstItemLine> items = {{g.fan, 100000 + 1000 * k, 2}, {g.rice, 5000 + k}};
            if (k == 0) items.push_back({g.repair, 2500});
            add(k % 2 == 1 || k == 5, date,
                g.post({.type = "Shop Sales", .date = date, .party = k % 2 ? g.mumbai : g.jaipur, .items = items}));
        }
        // A purchase, an optional, a post-dated and a cancelled invoice.
        add(true, 20260412, g.post({.type = "Purchase", .date = 20260412, .party = g.supplier, .items = {{g.phone, 80000}}}));
        add(true, 20260413, g.post({.date = 20260413, .party = g.walkin, .items = {{g.book, 3000}}, .optional = true}));
        add(true, 20260620, g.post({.date = 20260620, .party = g.jaipur, .items = {{g.fan, 9000}}, .postdated = true}));
        add(true, 20260414, g.post({.date = 20260414, .party = g.jaipur, .items = {{g.fan, 7000}}, .cancelled = true}));
        add(false, 20260415, g.post({.date = 20260415, .party = g.walkin, .items = {{g.book, 4000}}, .optional = true}));

        // A bill raised, settled in part by a receipt of the numbered type; another receipt kept.
        Voucher bill_sale = kit::voucher(b, "Sales", 20260416,
                                         {kit::line_of(g.jaipur, 50000, {kit::bill("New Ref", "B-1", 50000, 20260516)}),
                                          kit::line_of(g.sales, -50000)},
                                         g.jaipur);
        bill_sale.entries[1].cc_allocs = {{centre, -50000}};
        const int64_t bill_id = save(bill_sale);
        add(true, 20260416, bill_id);
        add(true, 20260510,
            save(kit::voucher(b, "Counter Receipts", 20260510,
                              {kit::line_of(cash, 20000), kit::line_of(g.jaipur, -20000, {kit::bill("Agst Ref", "B-1", -20000)})},
                              g.jaipur)));
        add(false, 20260511,
            save(kit::voucher(b, "Counter Receipts", 20260511,
                              {kit::line_of(cash, 10000), kit::line_of(g.jaipur, -10000, {kit::bill("Agst Ref", "B-1", -10000)})},
                              g.jaipur)));

        // An order and the note that delivers it, in the godown; a stock journal kept.
        Voucher order = kit::voucher(b, "Sales Order", 20260420, {}, g.jaipur);
        order.inv = {kit::stock(g.fan, 10, 100, 100000)};
        const int64_t order_id = save(order);
        add(true, 20260420, order_id);
        Voucher note = kit::voucher(b, "Delivery Note", 20260421, {}, g.jaipur);
        InvLine delivered = kit::stock(g.fan, 4, 100, 40000);
        delivered.order_no = load_voucher(b, order_id).number;
        delivered.godown = store;
        note.inv = {delivered};
        add(false, 20260421, save(note));

        // Two journals numbered alike: the one deleted marks the other's date for the returns.
        b.importing = true;
        add(true, 20260425,
            save(kit::voucher(b, "Journal", 20260425, {kit::line_of(cash, 700), kit::line_of(g.sales, -700)}, 0, "J-7")));
        duplicate_date = 20260530;
        add(false, duplicate_date,
            save(kit::voucher(b, "Journal", duplicate_date, {kit::line_of(cash, 800), kit::line_of(g.sales, -800)}, 0, "J-7")));
        b.importing = false;

        // A payment with cost centres, kept; a receipt to cash deleted.
        Voucher pay = kit::voucher(b, "Payment", 20260502, {kit::line_of(g.freight, 1500), kit::line_of(cash, -1500)});
        pay.entries[0].cc_allocs = {{centre, 1500}};
        add(false, 20260502, save(pay));
        add(true, 20260601, save(kit::voucher(b, "Receipt", 20260601, {kit::line_of(cash, 2500), kit::line_of(g.walkin, -2500)}, g.walkin)));

        // An item line of a kept invoice tied to a ledger line of a deleted one: it leaves
        // with that ledger line.
        const int64_t kept_sale = keep.front().second;
        g.exec("UPDATE inv SET entry=(SELECT MIN(id) FROM entries WHERE voucher=" + std::to_string(bill_id) +
               ") WHERE voucher=" + std::to_string(kept_sale) + " AND item=" + std::to_string(g.repair));

        std::sort(del.begin(), del.end());
        for (const auto& [date, id] : del) picked.push_back(id);
        for (const auto& [date, id] : keep) kept_ids.push_back(id);
        // The kept highest numbers read, the marks and the queue cleared.
        b.number_cache.clear();
        for (int64_t type : {shop, counter, kit::vtype_id(b, "Sales")}) next_voucher_number(b, type);
        if (b.db.scalar_int("SELECT COUNT(*) FROM number_tops") != 3) throw std::runtime_error("no kept numbers");
        std::string clear = "DELETE FROM sync_outbox;";
        for (const char* t : mark_tables) clear += std::string("DELETE FROM ") + t + ";";
        g.exec(clear);
    }
};

// The vouchers deleted one by one with the per-row triggers, and the batch's history row.
void delete_one_by_one(Books& b, const std::vector<int64_t>& ids)
{
    Tx tx(b.db);
    Stmt q(b.db, "DELETE FROM vouchers WHERE id=?");
    for (int64_t id : ids) {
        q.reset();
        q.bind_int(id).run();
    }
    b.log_history("Voucher", "Deleted", std::to_string(ids.size()) + " vouchers", "selected in a register");
    tx.commit();
}

}

TEST(KeptBulk, TakesAwayWhatTheTriggersTakeAwayRowByRow)
{
    Fixture f;
    // Two copies of the books, opened alike.
    kit::TempDir dir;
    for (const char* name : {"bulk.db", "one-by-one.db"})
        sql_exec(f.g.books().db, "VACUUM INTO '" + dir.file(name) + "'");
    Books b, one;
    b.open(dir.file("bulk.db"));
    one.open(dir.file("one-by-one.db"));
    expect_same_tables(b.db, one.db);
    // An id twice and one not in the books change nothing.
    std::vector<int64_t> ids = f.picked;
    ids.insert(ids.begin() + 3, ids[1]);
    ids.push_back(987654);
    delete_one_by_one(one, ids);
    {
        BulkDelete bulk(b, ids);
        int steps = 0;
        while (bulk.step(4)) {
            ++steps;
            // Between the steps the triggers are on again.
            EXPECT_EQ(b.db.scalar_int("SELECT bulk FROM kept_ctl"), 0);
        }
        EXPECT_EQ(steps, int(ids.size() + 3) / 4 - 1);
        EXPECT_FALSE(bulk.open());
    }
    expect_same_tables(b.db, one.db);

    // What the deletion left to work out and send.
    for (const char* t : {"day_marks", "party_net_marks", "cash_flow_marks", "dash_marks", "gst3b_marks"})
        EXPECT_GT(b.db.scalar_int(std::string("SELECT COUNT(*) FROM ") + t), 2) << t;
    EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM gst3b_marks WHERE date=" + std::to_string(f.duplicate_date)), 1);
    EXPECT_GE(b.db.scalar_int("SELECT COUNT(*) FROM stock_marks"), 4);
    EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM stock_marks WHERE item=" + std::to_string(f.g.repair)), 1);
    EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM sync_outbox WHERE kind='voucher' AND deleted=1"),
              int64_t(f.picked.size()));
    EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM history WHERE name='" + std::to_string(ids.size()) +
                              " vouchers' AND info='selected in a register'"),
              1);
    for (int64_t id : f.kept_ids)
        EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM vouchers WHERE id=" + std::to_string(id)), 1) << id;
    EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM vouchers"), int64_t(f.kept_ids.size()));

    // The next numbers follow the highest left, as a fresh reading of the vouchers gives.
    EXPECT_EQ(next_voucher_number(b, f.shop), "SH/0006");
    EXPECT_EQ(next_voucher_number(b, f.counter), "CR/003/26");
    for (int64_t type : {f.shop, f.counter}) next_voucher_number(one, type);
    expect_same_tables(b.db, one.db);
    for (int64_t type : {f.shop, f.counter}) {
        const std::string kept = next_voucher_number(b, type);
        sql_exec(b.db, "DELETE FROM number_tops");
        b.number_cache.clear();
        EXPECT_EQ(next_voucher_number(b, type), kept);
        EXPECT_EQ(next_voucher_number(one, type), kept);
    }

    // The kept sums are those of a fresh fill, but for the rows the triggers leave at nil.
    struct Sums {
        const char* table;
        const char* row;
        const char* nil;
    };
    const Sums kept_sums[] = {
        {"month_totals", "ledger||','||month||','||debit||','||credit||','||lines", "debit=0 AND credit=0 AND lines=0"},
        {"ledger_days", "ledger||','||date||','||debit||','||credit||','||lines", "debit=0 AND credit=0 AND lines=0"},
        {"party_days", "vtype||','||date||','||amount", "amount=0"},
    };
    auto sums = [&] {
        std::string out;
        for (const Sums& k : kept_sums) {
            Stmt st(b.db, std::string("SELECT COALESCE(group_concat(r, ';'), '') FROM (SELECT ") + k.row + " AS r FROM " +
                              k.table + " WHERE NOT (" + k.nil + ") ORDER BY 1)");
            out += std::string(k.table) + ": " + (st.step() ? st.column_text(0) : "") + "\n";
        }
        return out;
    };
    const std::string kept = sums();
    EXPECT_NE(b.db.scalar_int("SELECT COUNT(*) FROM month_totals WHERE debit=0 AND credit=0 AND lines=0"), 0);
    rebuild_month_totals(b.db);
    rebuild_ledger_days(b.db);
    rebuild_party_days(b.db);
    EXPECT_EQ(kept, sums());
    EXPECT_NE(b.db.scalar_int("SELECT COUNT(*) FROM party_days"), 0);
}

// Stopped after its first steps, or failing in one, a batch leaves every table as it was and
// the switch off.
TEST(KeptBulk, AStoppedBulkDeletionLeavesTheBooksAsTheyWere)
{
    Fixture f;
    Books& b = f.g.books();
    const auto before = tables_of(b.db);
    {
        BulkDelete bulk(b, f.picked);
        EXPECT_TRUE(bulk.step(3));
        EXPECT_TRUE(bulk.step(3));
        EXPECT_LT(b.db.scalar_int("SELECT COUNT(*) FROM vouchers"), int64_t(f.picked.size() + f.kept_ids.size()));
        bulk.cancel();
        EXPECT_FALSE(bulk.step(3));
    }
    EXPECT_EQ(tables_of(b.db), before);
    {
        BulkDelete bulk(b, f.picked);
        EXPECT_TRUE(bulk.step(3));
        sql_exec(b.db, "CREATE TEMP TRIGGER refuse BEFORE DELETE ON vouchers BEGIN SELECT RAISE(ABORT,'kept'); END");
        EXPECT_THROW(bulk.step(3), std::runtime_error);
        sql_exec(b.db, "DROP TRIGGER refuse");
        EXPECT_EQ(b.db.scalar_int("SELECT bulk FROM kept_ctl"), 0);
    }
    EXPECT_EQ(tables_of(b.db), before);
}

// A big batch pays for its upkeep set by set, not voucher by voucher: less than half the work
// of the same vouchers deleted one by one through the triggers, for the same books.
TEST(KeptBulk, ABigBatchPaysNoUpkeepPerVoucher)
{
    kit::Company co;
    kit::bulk_mill_journals(co, 3000);
    kit::TempDir dir;
    for (const char* name : {"bulk.db", "one-by-one.db"})
        sql_exec(co.books().db, "VACUUM INTO '" + dir.file(name) + "'");
    Books b, one;
    b.open(dir.file("bulk.db"));
    one.open(dir.file("one-by-one.db"));
    std::vector<int64_t> ids;
    {
        Stmt st(b.db, "SELECT id FROM vouchers ORDER BY date, id");
        while (st.step()) ids.push_back(st.column_int(0));
    }
    ASSERT_EQ(ids.size(), 3000u);
    const int64_t one_before = one.db.vm_steps();
    delete_one_by_one(one, ids);
    const int64_t by_rows = one.db.vm_steps() - one_before;
    const int64_t bulk_before = b.db.vm_steps();
    {
        BulkDelete bulk(b, ids);
        while (bulk.step(2000)) {
        }
    }
    const int64_t by_sets = b.db.vm_steps() - bulk_before;
    EXPECT_LT(by_sets * 2, by_rows) << by_sets << " steps against " << by_rows;
    expect_same_tables(b.db, one.db);
}
