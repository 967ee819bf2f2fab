// The planner's figures of the partial indexes: books analyzed while an index was empty (as
// big books are when no voucher is post-dated) get its real size on opening, so the few
// vouchers left out of the kept totals are read through their own index at any size of the
// books, not by a pass over every voucher.
#include "core/index_stats.h"

#include "core/balances.h"
#include "core/books.h"
#include "core/db.h"
#include "core/month_totals.h"
#include "tests/kit/company.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The plan's lines, joined.
std::string plan_of(Db& db, const std::string& sql)
{
    Stmt st(db, "EXPLAIN QUERY PLAN " + sql);
    std::string out;
    while (st.step()) out += st.column_text(3) + "\n";
    return out;
}

// The figures of books of two million vouchers, as ANALYZE wrote them: none for the empty
// partial indexes.
const char* const big_books_stats =
    "DELETE FROM sqlite_stat1 WHERE tbl IN ('vouchers','entries');"
    "INSERT INTO sqlite_stat1(tbl,idx,stat) VALUES('vouchers','ix_v_pd','2000000 3328 10'),"
    "('vouchers','ix_v_td','2000000 400000 1096'),('vouchers','ix_v_tn','2000000 400000 1'),"
    "('vouchers','ux_vouchers_uid','2000000 1'),('vouchers','ix_v_dated','2000000 5480 1 1 1 1'),"
    "('entries','ix_e_lv','4000000 6212 1'),('entries','ix_e_vl','4000000 2 1'),('entries','ix_e_vs','4000000 2 1')";

TEST(IndexStats, LeftOutVouchersAreReadThroughTheirIndexInBigAnalyzedBooks)
{
    kit::Company co;
    Books& b = co.books();
    const std::string sales = std::to_string(b.vtype_by_name("Sales")->id);
    const std::string cash = std::to_string(b.ledger_by_name("Cash")->id);
    co.exec("INSERT INTO vouchers(vtype,number,date,posting) VALUES(" + sales + ",'1',20260410,1),(" + sales +
            ",'2',20260411,1);INSERT INTO entries(voucher,seq,ledger,amount) SELECT id,0," + cash +
            ",100 FROM vouchers; ANALYZE");
    ASSERT_EQ(co.scalar("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx='ix_v_left_out'"), 0)
        << "ANALYZE leaves an empty index without figures";
    co.exec(big_books_stats);
    co.reopen();

    Db& db = co.books().db;
    EXPECT_EQ(co.scalar("SELECT stat FROM sqlite_stat1 WHERE idx='ix_v_left_out'"), 1);
    EXPECT_FALSE(partial_index_stats_missing(db));
    // The read of the posted vouchers the kept nets leave out, with each one's lines.
    const std::string left_out =
        "SELECT v.id, e.ledger, SUM(e.amount) FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id WHERE " +
        left_out_voucher_sql("v.") + " AND v.date<=99991231 AND " + posting_filter(co.books(), "v") +
        " GROUP BY v.id, e.ledger";
    EXPECT_NE(plan_of(db, left_out).find("USING INDEX ix_v_left_out"), std::string::npos) << plan_of(db, left_out);

    // A post-dated voucher counts: the index's figure is its size, and a second opening
    // writes nothing more.
    co.exec("DELETE FROM sqlite_stat1 WHERE idx='ix_v_left_out'; INSERT INTO vouchers(vtype,number,date,posting,"
            "postdated) VALUES(" + sales + ",'3',20260501,1,1),(" + sales + ",'4',20260502,1,1),(" + sales +
            ",'5',20260503,1,1)");
    co.reopen();
    EXPECT_EQ(co.scalar("SELECT stat FROM sqlite_stat1 WHERE idx='ix_v_left_out'"), 3);
    co.reopen();
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sqlite_stat1 WHERE idx='ix_v_left_out'"), 1);
}

}
