// A report that reads every voucher of a long period is built on a worker behind the wait
// screen: the window's screen gets the very table a build on the window's thread gives,
// once; a change to the books builds it again; a short period is built at once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "app/report_job.h"
#include "core/db.h"
#include "core/party_nets.h"
#include "core/voucher_io.h"
#include "reports/day_figures.h"
#include "reports/run.h"
#include "tests/app/shell_kit.h"
#include "tests/kit/vouchers.h"

using namespace shellkit;

namespace {

// More vouchers in the year than a screen builds such a report from at once.
constexpr int kVouchers = 60000;

void add_receipts(kit::Company& co)
{
    Books& b = co.books();
    const std::string party = std::to_string(co.ledger("Bulk Party", "Sundry Debtors"));
    const std::string cash = std::to_string(b.ledger_by_name("Cash")->id);
    const std::string receipt = std::to_string(b.vtype_by_name("Receipt")->id);
    sql_exec(b.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(kVouchers) +
                       ") INSERT INTO vouchers(vtype,number,date,party) SELECT " + receipt + ", 'R'||i, "
                       "CAST(strftime('%Y%m%d', '2026-04-01', '+'||(i % 14)||' days') AS INTEGER), " + party +
                       " FROM n");
    sql_exec(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, " + cash + ", 100+id FROM vouchers "
                   "WHERE number LIKE 'R%'; INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 2, " + party +
                   ", -100-id FROM vouchers WHERE number LIKE 'R%'");
    ASSERT_TRUE(refresh_party_nets(b.db));
    keep_day_figures(b);
}

// The report over the whole year of the receipts.
RQuery year_query(const char* kind)
{
    RQuery q;
    q.kind = kind;
    q.from = 20260401;
    q.to = 20270331;
    return q;
}

// Cash Flow keeps its figures: a change made away from it (a bulk change, an import) leaves
// every date to be worked out again.
void stale_cash_flow(App& app) { sql_exec(app.books.db, "INSERT OR IGNORE INTO cash_flow_marks(date) VALUES(0)"); }

std::vector<std::vector<std::string>> cells(const RTable& t)
{
    std::vector<std::vector<std::string>> out;
    for (const RSection& s : t.sections) {
        for (const RRow& r : s.rows) out.push_back(r.cells);
        out.push_back(s.total.cells);
    }
    for (const std::string& n : t.notes) out.push_back({n});
    return out;
}

}

TEST(ReportJob, ASlowReportIsBuiltOnAWorkerBehindTheWaitScreen)
{
    CompanyApp c;
    App& app = c.app();
    add_receipts(c.company());
    c.open();
    ASSERT_TRUE(pump(app, [&app] { return done_waiting(app); }, std::chrono::seconds(60)));
    RQuery q = year_query("cashflow");
    ASSERT_TRUE(builds_slowly(app.books, q));
    const RTable direct = run_report(app.books, q);
    ASSERT_EQ(direct.sections.size(), 2u);
    ASSERT_FALSE(direct.sections[0].rows.empty());
    stale_cash_flow(app); // as before the build on the window's thread kept its figures

    ReportJob job;
    RTable t;
    int ends = 0;
    EXPECT_FALSE(job.table(app, q, t, [&ends] { ++ends; }));
    EXPECT_TRUE(app.waiting());
    EXPECT_FALSE(job.table(app, q, t, [&ends] { ++ends; })); // one worker at a time
    ASSERT_TRUE(pump(app, [&] { return done_waiting(app) && ends > 0; }, std::chrono::seconds(60)));
    EXPECT_EQ(ends, 1);
    ASSERT_TRUE(job.table(app, q, t, nullptr));
    EXPECT_EQ(t.title, direct.title);
    EXPECT_EQ(cells(t), cells(direct));
    ASSERT_TRUE(job.table(app, q, t, nullptr)); // taken again while the books stay
    EXPECT_EQ(ends, 1);

    // Another request, or a change to the books, builds it again.
    RQuery other = q;
    other.to = 20260413;
    stale_cash_flow(app);
    EXPECT_FALSE(job.table(app, other, t, [&ends] { ++ends; }));
    ASSERT_TRUE(pump(app, [&] { return done_waiting(app) && ends > 1; }, std::chrono::seconds(60)));
    const int64_t cash = app.books.ledger_by_name("Cash")->id;
    const int64_t party = app.books.ledger_by_name("Bulk Party")->id;
    Voucher v = kit::voucher(app.books, "Receipt", 20260405, {kit::line_of(cash, 5000), kit::line_of(party, -5000)}, party);
    save_voucher(app.books, v);
    stale_cash_flow(app);
    EXPECT_FALSE(job.table(app, q, t, [&ends] { ++ends; }));
    ASSERT_TRUE(pump(app, [&] { return done_waiting(app) && ends > 2; }, std::chrono::seconds(60)));
    ASSERT_TRUE(job.table(app, q, t, nullptr));
    EXPECT_EQ(cells(t), cells(run_report(app.books, q)));
    EXPECT_NE(cells(t), cells(direct));

    // A short period is built at once.
    q.from = q.to = 20260601;
    EXPECT_TRUE(job.table(app, q, t, nullptr));
    EXPECT_FALSE(app.waiting());
}

// CMP-08 adds up figures kept per date: a change of the registration history marks every
// date, so the next build waits behind the screen while it works them out; then it is built
// at once, however many vouchers the period holds.
TEST(ReportJob, CompositionReturnWaitsOnlyWhileItsKeptFiguresAreStale)
{
    CompanyApp c;
    App& app = c.app();
    add_receipts(c.company());
    c.open();
    ASSERT_TRUE(pump(app, [&app] { return done_waiting(app); }, std::chrono::seconds(60)));
    const RQuery q = year_query("cmp08");
    for (const char* history : {"20260401|Regular;20260501|Composition", "20260401|Composition;20260501|Regular"}) {
        CompanyInfo info = app.books.info;
        info.gst_reg_type = "Regular";
        info.gst_reg_hist = history;
        app.books.alter_company(info);
        EXPECT_TRUE(builds_slowly(app.books, q)) << history;
        ReportJob job;
        RTable t;
        bool ended = false;
        EXPECT_FALSE(job.table(app, q, t, [&ended] { ended = true; }));
        EXPECT_TRUE(app.waiting());
        ASSERT_TRUE(pump(app, [&] { return done_waiting(app) && ended; }, std::chrono::seconds(60)));
        ASSERT_TRUE(job.table(app, q, t, nullptr));
        EXPECT_EQ(cells(t), cells(run_report(app.books, q)));
        EXPECT_FALSE(builds_slowly(app.books, q)) << history;
    }
}

// The Exception Reports read every item's kept stock steps and list whole the dates holding a
// flagged voucher: built at once on many vouchers while the steps are kept and the flagged
// dates hold few vouchers; else as any report of a long period, behind the wait screen.
TEST(ReportJob, ExceptionReportsWaitOnlyForStaleStockOrManyFlaggedDates)
{
    kit::Company co;
    add_receipts(co);
    {
        Books& b = co.books();
        const int64_t item = co.item("Widget");
        const std::string party = std::to_string(b.ledger_by_name("Bulk Party")->id);
        const std::string sales = std::to_string(b.ledger_by_name("Sales")->id);
        co.exec("INSERT INTO vouchers(vtype,number,date,party) VALUES(" + std::to_string(b.vtype_by_name("Sales")->id) +
                ",'S1',20260405," + party + ")");
        const std::string sale = std::to_string(co.scalar("SELECT id FROM vouchers WHERE number='S1'"));
        co.exec("INSERT INTO entries(voucher,seq,ledger,amount) VALUES(" + sale + ",1," + party + ",5000),(" + sale +
                ",2," + sales + ",-5000)");
        co.exec("INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,amount,tracking_no) SELECT " + sale +
                ", id, 1, " + std::to_string(item) + ", " + std::to_string(b.godowns.front().id) +
                ", '', 5, 10, 5000, '' FROM entries WHERE voucher=" + sale + " AND seq=2");
    }
    const RQuery q = year_query("exceptions");
    EXPECT_TRUE(builds_slowly(co.books(), q)); // the item's steps not kept yet
    const auto table = cells(run_report(co.books(), q)); // keeps them
    co.reopen();
    EXPECT_FALSE(builds_slowly(co.books(), q));
    EXPECT_EQ(cells(run_report(co.books(), q)), table);

    struct Change {
        const char* what;
        const char* sql;
        bool slow;
        bool marks = false; // the items' marks left as the change leaves them, else cleared
    };
    // Receipts R1..R60000 fall on fourteen dates, R14 on the first.
    for (const Change& c : {Change{"a stale item", "INSERT INTO stock_marks(item) SELECT id FROM items", true, true},
                            Change{"steps kept again", "DELETE FROM stock_marks", false},
                            Change{"one flagged date", "UPDATE vouchers SET optional=1 WHERE number='R14'", false},
                            Change{"three flagged dates", "UPDATE vouchers SET optional=1 WHERE number IN ('R15','R16')",
                                   true},
                            Change{"none flagged", "UPDATE vouchers SET optional=0", false},
                            Change{"a re-order level", "UPDATE items SET reorder=10", true}}) {
        co.exec(c.sql);
        if (!c.marks) co.exec("DELETE FROM stock_marks");
        EXPECT_EQ(builds_slowly(co.books(), q), c.slow) << c.what;
    }
}
