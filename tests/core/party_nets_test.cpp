// Every party's nets worked out again while another copy saves: the working-out reads
// without the write lock and writes in short parts, so the other copy's save waits a small
// part of the working-out, and the kept nets end equal to a full working-out of the books.
#include "core/party_nets.h"

#include "core/books.h"
#include "core/db.h"
#include "core/month_totals.h"
#include "tests/kit/company.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int64_t ms_between(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(b - a).count();
}

// The kept nets as text, and the same worked out from the vouchers in one query.
std::string kept_nets(Db& db)
{
    Stmt st(db, "SELECT group_concat(r, ';') FROM (SELECT ledger||','||date||','||vtype||','||debit||','||credit||"
                "','||own_debit||','||own_credit AS r FROM party_nets ORDER BY ledger, date, vtype)");
    return st.step() ? st.column_text(0) : "";
}

std::string full_nets(Db& db)
{
    Stmt st(db, "SELECT group_concat(r, ';') FROM (SELECT ledger||','||date||','||vtype||','||SUM(max(net,0))||','||"
                "SUM(max(-net,0))||','||SUM(CASE WHEN own THEN max(net,0) ELSE 0 END)||','||SUM(CASE WHEN own THEN "
                "max(-net,0) ELSE 0 END) AS r FROM (SELECT e.ledger AS ledger, v.date AS date, v.vtype AS vtype, "
                "e.ledger IS v.party AS own, SUM(e.amount) AS net FROM vouchers v JOIN entries e ON e.voucher=v.id "
                "WHERE " + kept_voucher_sql("v.") + " GROUP BY v.id, e.ledger) GROUP BY ledger, date, vtype "
                "HAVING SUM(abs(net))<>0 ORDER BY ledger, date, vtype)");
    return st.step() ? st.column_text(0) : "";
}

TEST(PartyNets, AnotherCopysSaveWaitsASmallPartOfTheWholeWorkingOut)
{
    kit::Company co;
    Books& b = co.books();
    const std::string cash = std::to_string(b.ledger_by_name("Cash")->id);
    const std::string sales = std::to_string(b.ledger_by_name("Sales")->id);
    const std::string sale = std::to_string(b.vtype_by_name("Sales")->id);
    const std::string receipt = std::to_string(b.vtype_by_name("Receipt")->id);
    for (int k = 0; k < 40; ++k) co.ledger("Bulk " + std::to_string(k), "Sundry Debtors");
    // Sales to the parties and their receipts over most of a year.
    constexpr int kVouchers = 60000;
    co.exec("BEGIN; CREATE TEMP TABLE bulk(k INTEGER PRIMARY KEY, id INTEGER);"
            "INSERT INTO bulk(k,id) SELECT CAST(substr(name,6) AS INTEGER), id FROM ledgers WHERE name LIKE 'Bulk %';"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(kVouchers) +
            ") INSERT INTO vouchers(vtype,number,date,party) SELECT CASE WHEN i % 3 = 0 THEN " + receipt + " ELSE " +
            sale + " END, 'B'||i, CAST(strftime('%Y%m%d', '2026-04-01', '+'||(i % 300)||' days') AS INTEGER), "
            "(SELECT id FROM bulk WHERE k = i % 40) FROM n;"
            "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, CASE WHEN vtype=" + receipt + " THEN " +
            cash + " ELSE party END, 1000 + id % 977 FROM vouchers WHERE number LIKE 'B%';"
            "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 2, CASE WHEN vtype=" + receipt +
            " THEN party ELSE " + sales + " END, -(1000 + id % 977) FROM vouchers WHERE number LIKE 'B%'; COMMIT");
    const std::string path = co.db_path();
    co.close();

    Db worker;
    worker.open(path);
    // The whole working-out on a quiet file, for its length; a date marked apart, without
    // vouchers, is worked out with every other.
    sql_exec(worker, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0),(20300101)");
    Clock::time_point start = Clock::now();
    ASSERT_TRUE(refresh_party_nets(worker));
    const int64_t whole_ms = ms_between(start, Clock::now());
    ASSERT_FALSE(party_nets_marked(worker));
    ASSERT_EQ(kept_nets(worker), full_nets(worker));

    // Again, another copy saving a voucher a fifth of the way in.
    sql_exec(worker, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)");
    std::atomic<bool> began{false};
    bool worked_out = false;
    Clock::time_point ended;
    std::thread work([&] {
        began = true;
        worked_out = refresh_party_nets(worker);
        ended = Clock::now();
    });
    while (!began) std::this_thread::yield();
    start = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(whole_ms / 5));
    Db other;
    other.open(path);
    const Clock::time_point save = Clock::now();
    bool saved = false;
    try {
        Tx tx(other);
        sql_exec(other, "INSERT INTO vouchers(vtype,number,date,party) VALUES(" + receipt + ",'late',20270315," +
                            cash + "); INSERT INTO entries(voucher,seq,ledger,amount) VALUES(last_insert_rowid(),1," +
                            cash + ",777)");
        tx.commit();
        saved = true;
    } catch (const DbBusy&) {
    }
    const int64_t waited_ms = ms_between(save, Clock::now());
    work.join();
    EXPECT_TRUE(saved);
    // The save landed inside the working-out, and waited a small part of it.
    EXPECT_GT(ended, save);
    EXPECT_LT(waited_ms, whole_ms / 3) << "whole " << whole_ms << " ms";
    EXPECT_LT(waited_ms, 3000);

    // Whatever was left stale is worked out by the next reader; the nets then hold the save.
    if (!worked_out || party_nets_marked(worker)) {
        EXPECT_TRUE(refresh_party_nets(worker));
    }
    EXPECT_FALSE(party_nets_marked(worker));
    EXPECT_EQ(kept_nets(worker), full_nets(worker));
    EXPECT_NE(kept_nets(worker).find(cash + ",20270315," + receipt + ",777,"), std::string::npos);
}

// The nets summed line by line equal the books' own sums, also where a voucher's lines on a
// ledger cancel out and a voucher has no party or an odd one; a date with an amount that is
// not a whole number is summed by the books as before and kept in whole paise.
TEST(PartyNets, EveryKindOfDateEqualsTheGroupedSums)
{
    kit::Company co;
    Books& b = co.books();
    const std::string cash = std::to_string(b.ledger_by_name("Cash")->id);
    const std::string sales = std::to_string(b.ledger_by_name("Sales")->id);
    const std::string sale = std::to_string(b.vtype_by_name("Sales")->id);
    const std::string journal = std::to_string(b.vtype_by_name("Journal")->id);
    const std::string party = std::to_string(co.ledger("Party", "Sundry Debtors"));
    co.exec("INSERT INTO vouchers(id,vtype,number,date,party) VALUES"
            "(1," + sale + ",'1',20260501," + party + "),(2," + sale + ",'2',20260501," + party + "),"
            "(3," + journal + ",'3',20260501,NULL),(4," + journal + ",'4',20260502,'x'),"
            "(5," + sale + ",'5',20260503," + party + "),(6," + sale + ",'6',20260503,0);"
            "INSERT INTO entries(voucher,seq,ledger,amount) VALUES"
            "(1,1," + party + ",500),(1,2," + sales + ",-500),"
            "(2,1," + party + ",300),(2,2," + party + ",-300),(2,3," + sales + ",200),(2,4," + cash + ",-200),"
            "(3,1," + party + ",-70),(3,2," + cash + ",70),"
            "(4,1," + party + ",40),(4,2," + cash + ",-40),"
            "(5,1," + party + ",12.5),(5,2," + sales + ",-12.5),"
            "(6,1," + cash + ",90),(6,2," + sales + ",-90)");
    sql_exec(b.db, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)");
    ASSERT_TRUE(refresh_party_nets(b.db));
    EXPECT_FALSE(party_nets_marked(b.db));
    EXPECT_NE(kept_nets(b.db).find(party + ",20260501," + sale + ",500,0,500,0"), std::string::npos)
        << kept_nets(b.db);
    EXPECT_NE(kept_nets(b.db).find(sales + ",20260503," + sale + ",0,102,0,0"), std::string::npos);
    EXPECT_NE(kept_nets(b.db).find(party + ",20260503," + sale + ",12,0,12,0"), std::string::npos);
    sql_exec(b.db, "DELETE FROM vouchers WHERE id=5; INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)");
    ASSERT_TRUE(refresh_party_nets(b.db));
    EXPECT_EQ(kept_nets(b.db), full_nets(b.db));
}

// Worked out in parts of any size, over vouchers whose ids follow their dates, vouchers
// saved out of date order (ids far apart), lines written again after later vouchers and a
// date with an amount that is not a whole number, every date marked or some of them: the
// kept nets equal the grouped sums at every part's edge.
TEST(PartyNets, PartsOfAnySizeEqualTheGroupedSums)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t cash = b.ledger_by_name("Cash")->id, sales = b.ledger_by_name("Sales")->id;
    const int64_t sale = b.vtype_by_name("Sales")->id, receipt = b.vtype_by_name("Receipt")->id;
    const int64_t a = co.ledger("Party A", "Sundry Debtors"), c = co.ledger("Party C", "Sundry Debtors");
    auto voucher = [&](int64_t id, int64_t date, int64_t party, int64_t amount) {
        Stmt v(b.db, "INSERT INTO vouchers(id,vtype,number,date,party) VALUES(?,?,?,?,?)");
        v.bind_int(id).bind_int(amount > 0 ? sale : receipt).bind_text(std::to_string(id)).bind_int(date);
        v.bind_int(party).run();
        Stmt e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,1,?,?),(?,2,?,?)");
        e.bind_int(id).bind_int(party).bind_int(amount).bind_int(id).bind_int(amount > 0 ? sales : cash);
        e.bind_int(-amount).run();
    };
    for (int64_t k = 1; k <= 40; ++k)
        voucher(k, 20260401 + k / 4, k % 3 ? a : c, (k % 5 ? 100 : -60) * k);
    // Saved later, dated among the others; one far away in ids.
    voucher(41, 20260402, a, 777);
    voucher(5000, 20260405, c, 999);
    // A voucher's lines written again after the later ones.
    sql_exec(b.db, "DELETE FROM entries WHERE voucher=7; INSERT INTO entries(voucher,seq,ledger,amount) VALUES"
                   "(7,1," + std::to_string(a) + ",650),(7,2," + std::to_string(sales) + ",-650)");
    for (const char* marked : {"0", "even"})
        for (int64_t part : {int64_t(1), int64_t(3), int64_t(7), int64_t(100000)}) {
            SCOPED_TRACE(std::string(marked) + " marked, parts of " + std::to_string(part));
            if (std::string(marked) == "0") {
                sql_exec(b.db, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)");
            } else {
                sql_exec(b.db, "UPDATE party_nets SET debit=debit+1 WHERE date % 2 = 0; INSERT OR IGNORE INTO "
                               "party_net_marks(date) SELECT DISTINCT date FROM vouchers WHERE date % 2 = 0");
            }
            ASSERT_TRUE(refresh_party_nets(b.db, part));
            EXPECT_FALSE(party_nets_marked(b.db));
            EXPECT_EQ(kept_nets(b.db), full_nets(b.db));
        }
    // An amount that is not a whole number on one date: that date summed as the books sum it.
    sql_exec(b.db, "UPDATE entries SET amount=amount+0.5 WHERE voucher=9 AND seq=1; UPDATE entries SET "
                   "amount=amount-0.5 WHERE voucher=9 AND seq=2");
    std::string whole;
    for (int64_t part : {int64_t(100000), int64_t(7), int64_t(1)}) {
        SCOPED_TRACE("parts of " + std::to_string(part));
        sql_exec(b.db, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)");
        ASSERT_TRUE(refresh_party_nets(b.db, part));
        if (whole.empty()) whole = kept_nets(b.db);
        EXPECT_EQ(kept_nets(b.db), whole);
    }
    EXPECT_NE(whole.find(std::to_string(sales) + ",20260403," + std::to_string(sale) + ",0,2800,0,0"),
              std::string::npos)
        << whole;
}

}
