// A voucher saved, cancelled or deleted alone keeps the parties' nets, the Day Book's totals,
// the Dashboard's sums per day and month and the Cash Flow's rows of its dates by difference:
// after every kind of save (new, altered, moved to another date, to another party or type,
// cancelled, made optional, its lines cancelling out, a quantity of no whole ten-thousandth,
// the last of its date moved away or deleted) no date is left marked and the kept rows equal a fresh fill. GSTR-3B's rows stay
// marked on the dates a save touches, and those of every other date equal a fresh fill. A
// date already marked, and a batch's saves, stay marked for the readers.
#include "core/party_nets.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "gst/gstr3b_kept.h"
#include "reports/dash_sums.h"
#include "reports/day_figures.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/kept_rounds.h"
#include "tests/kit/vouchers.h"
#include "tests/reports/balance_books.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {


// Reads only the first column of the first row, so each caller folds its whole table into one
// value with group_concat. A query that gives no row yields an empty string.
std::string rows_of(Db& db, const char* sql)
{
    Stmt q(db, sql);
    return q.step() ? q.column_text(0) : "";
}

std::string kept_nets(Db& db)
{
    // The inner ORDER BY puts the rows in one fixed order, so two snapshots of equal rows are
    // equal as text whatever order the rows were written in. In SQLite a NULL in any joined column
    // makes the whole row NULL, and group_concat then skips it.
    return rows_of(db, "SELECT group_concat(r, ' ') FROM (SELECT ledger||','||date||','||vtype||','||debit||','||"
                       "credit||','||own_debit||','||own_credit AS r FROM party_nets ORDER BY ledger, date, vtype)");
}

std::string kept_days(Db& db)
{
    // A column missing from this list is not compared by any test here, so a new figure in
    // day_totals has to be added to the text.
    return rows_of(db, "SELECT group_concat(r, ' ') FROM (SELECT date||':'||vtype||':'||debit||':'||credit||':'||"
                       "vouchers||':'||counted||':'||listed AS r FROM day_totals ORDER BY date, vtype)");
}

std::string kept_dash(Db& db)
{
    // The 'd' and 'm' prefixes keep a day's row from being taken for a month's, and the one ORDER
    // BY sorts both halves of the union together.
    return rows_of(db, "SELECT group_concat(r, ' ') FROM (SELECT 'd'||date||':'||kind||':'||id||':'||amount||':'||qty||"
                       "':'||qty_abs||':'||lines||':'||inexact||':'||rounded AS r FROM dash_days UNION ALL SELECT "
                       "'m'||month||':'||kind||':'||id||':'||amount||':'||qty||':'||qty_abs||':'||lines||':'||inexact||"
                       "':'||rounded FROM dash_months ORDER BY r)");
}

std::string kept_cash(Db& db)
{
    // The ledgers the rows were worked out for are part of the snapshot, so a changed set shows
    // even where the rows agree. The joining word also means the text is not empty when there are
    // no rows.
    return rows_of(db, "SELECT group_concat(r, ' ') FROM (SELECT date||':'||ledger||':'||cash AS r FROM cash_flows "
                       "ORDER BY date, ledger)") +
           " for " + rows_of(db, "SELECT ledgers FROM cash_flow_key");
}

// GSTR-3B's kept rows of the dates not marked before the fill.
std::string kept_gst3b(Db& db, const std::string& marked)
{
    // Commas around both the list and the date make only whole dates match: with 20260610,20260611
    // marked, the pattern %,20260611,% is found and that date's rows are left out. The blob goes
    // through hex so that it can be joined and compared as text.
    Stmt q(db, "SELECT group_concat(r, ' ') FROM (SELECT date||':'||key||':'||a||':'||b||':'||c||':'||d||':'||e||':'||"
               "hex(bytes) AS r FROM gst3b_days WHERE ','||?||',' NOT LIKE '%,'||date||',%' ORDER BY date, key)");
    q.bind_text(marked);
    return q.step() ? q.column_text(0) : "";
}

// The dates left marked of the figures a single save keeps.
int64_t marks(Db& db)
{
    // One date marked in all four tables counts as 4. The GSTR-3B marks are left out because a
    // save is expected to leave those behind.
    return db.scalar_int("SELECT (SELECT COUNT(*) FROM party_net_marks) + (SELECT COUNT(*) FROM day_marks) + "
                         "(SELECT COUNT(*) FROM dash_marks) + (SELECT COUNT(*) FROM cash_flow_marks)");
}

class KeptBySave : public ::testing::Test {
protected:
    kit::Company co;
    // Fields are initialised in the order they are declared, so the company must come first, then
    // this reference, then the ids looked up through it.
    Books& b = co.books();
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t shah = kit::party(co, "Shah Traders");
    int64_t rent = co.ledger("Rent", "Indirect Expenses");
    int64_t pen = co.item("Pen", "Nos");

    // A fixed day keeps the results free of the clock; the post-dated case relies on its voucher
    // falling after it.
    void SetUp() override { b.today = 20270331; }

    Voucher sale(int32_t date, int64_t party, int64_t amount)
    {
        // The party's line is entry 0 and the sales line, which carries the stock, is entry 1. The
        // cases below alter vouchers by these positions.
        Voucher v = kit::voucher(b, "Sales", date, {kit::line_of(party, amount), kit::line_of(sales, -amount)}, party);
        // The cast keeps the fraction: 12300 gives a quantity of 24.6, where whole-number division
        // would give 24.
        v.entries[1].inv = {kit::stock(pen, double(amount) / 500, 5, amount)};
        return v;
    }

    // Every date worked out afresh: the rows a fresh fill keeps.
    void fill()
    {
        // Date 0 stands for every date. The marks must go in before the calls below, which work
        // the figures out again because of them.
        sql_exec(b.db, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0); INSERT OR IGNORE INTO day_marks(date) "
                  "VALUES(0); INSERT OR IGNORE INTO dash_marks(date) VALUES(0); INSERT OR IGNORE INTO "
                  "cash_flow_marks(date) VALUES(0); INSERT OR IGNORE INTO gst3b_marks(date) VALUES(0)");
        ASSERT_TRUE(refresh_party_nets(b.db));
        // The Dashboard, Cash Flow and GSTR-3B rows are filled in the course of reading those
        // figures, so the calls matter and their results are dropped.
        keep_day_figures(b);
        (void)dash_sums(b, 20260401, 20270331, true);
        (void)run_report(b, kit::period_query("cashflow", 20260401, 20270331));
        (void)gstr3b_figures(b, 20260401, 20270331);
        // A mark still standing would mean the rows are not fresh, and the comparison would prove
        // nothing.
        ASSERT_EQ(marks(b.db), 0);
        ASSERT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM gst3b_marks"), 0);
    }

    void expect_fresh(const std::string& what)
    {
        // Read before the fill, which clears these marks.
        const std::string marked = rows_of(b.db, "SELECT group_concat(date) FROM gst3b_marks");
        // All snapshots are taken before the fill; taken later, they would compare the fill with
        // itself.
        const std::string nets = kept_nets(b.db), days = kept_days(b.db), dash = kept_dash(b.db),
                          cash = kept_cash(b.db), gst3b = kept_gst3b(b.db, marked);
        fill();
        EXPECT_EQ(kept_nets(b.db), nets) << what;
        EXPECT_EQ(kept_days(b.db), days) << what;
        EXPECT_EQ(kept_dash(b.db), dash) << what;
        EXPECT_EQ(kept_cash(b.db), cash) << what;
        // The same list of dates is left out on both sides, though the fill has since brought
        // those dates up to date too.
        EXPECT_EQ(kept_gst3b(b.db, marked), gst3b) << what;
    }
};

TEST_F(KeptBySave, EveryKindOfSaveKeepsItsDatesEqualToAFreshFill)
{
    Voucher a = sale(20260610, ram, 50000);
    save_voucher(b, a);
    Voucher r = kit::voucher(b, "Receipt", 20260610, {kit::line_of(cash, 20000), kit::line_of(ram, -20000)}, ram);
    save_voucher(b, r);
    Voucher j = kit::voucher(b, "Journal", 20260611,
                             {kit::line_of(cash, -7000), kit::line_of(rent, 6700), kit::line_of(sales, 300)});
    save_voucher(b, j);
    fill();
    // Empty snapshots would equal each other and pass every case, so the books must first give
    // some rows.
    ASSERT_NE(kept_dash(b.db), "");
    ASSERT_NE(kept_cash(b.db).find(':'), std::string::npos);
    ASSERT_NE(kept_gst3b(b.db, ""), "");

    // Declared outside the table because the lambdas capture by reference and later cases alter
    // what earlier ones saved. The cases form a chain, and their order matters.
    Voucher n, t;
    const struct Case {
        const char* what;
        std::function<void()> save;
    } cases[] = {
        {"a new sale on a busy date", [&] { n = sale(20260610, shah, 12300); save_voucher(b, n); }},
        {"its amount altered", [&] { n.entries[0].amount = 45600; n.entries[1].amount = -45600;
                                      // The stock amount follows the sales line while the quantity
                                      // stays at 24.6, so amounts change alone.
                                      n.entries[1].inv[0].amount = 45600; save_voucher(b, n); }},
        {"moved to a date of no other voucher", [&] { n.date = 20260701; save_voucher(b, n); }},
        {"moved back, the other date left empty", [&] { n.date = 20260611; save_voucher(b, n); }},
        {"to another party", [&] { n.party = ram; n.entries[0].ledger = ram; save_voucher(b, n); }},
        {"cancelled", [&] { n.cancelled = true; save_voucher(b, n); }},
        {"restored, optional", [&] { n.cancelled = false; n.optional = true; save_voucher(b, n); }},
        {"regular again", [&] { n.optional = false; save_voucher(b, n); }},
        {"a sale of a quantity of no whole ten-thousandth",
         [&] { t = sale(20260610, shah, 1000); t.entries[1].inv[0].qty = 1.0 / 3.0; save_voucher(b, t); }},
        {"its quantity altered", [&] { t.entries[1].inv[0].qty = 2.5; save_voucher(b, t); }},
        {"a receipt whose party lines cancel out",
         [&] { Voucher z = kit::voucher(b, "Receipt", 20260610, {kit::line_of(ram, 500), kit::line_of(ram, -500),
                                                                 kit::line_of(cash, 900), kit::line_of(rent, -900)},
                                        ram);
               // The party's 500 and -500 come to nothing, while 900 of cash against rent balances
               // by itself.
               save_voucher(b, z); }},
        {"the receipt altered to another type and date",
         [&] { r.vtype = b.vtype_by_name("Payment")->id; r.date = 20270101;
               // The signs turn round with the type, so the save must take the receipt out of
               // 20260610 and add a payment on 20270101.
               r.entries = {kit::line_of(ram, 20000), kit::line_of(cash, -20000)}; save_voucher(b, r); }},
        {"the journal's lines altered", [&] { j.entries[1].amount = 7000; j.entries.pop_back(); save_voucher(b, j); }},
        {"a voucher of a later day", [&] { Voucher p = sale(20270415, shah, 800); p.postdated = true;
                                            save_voucher(b, p); }},
        {"the first sale cancelled where it stands", [&] { cancel_voucher(b, a.id); }},
        {"the new sale deleted", [&] { delete_voucher(b, n.id); }},
        {"the journal, last of its date, deleted", [&] { delete_voucher(b, j.id); }},
    };
    for (const Case& c : cases) {
        c.save();
        // Checked before the comparison, whose fill would clear any mark left. That fill also
        // gives the next case a clean start.
        EXPECT_EQ(marks(b.db), 0) << c.what << ": the save kept its dates";
        expect_fresh(c.what);
    }
}

TEST_F(KeptBySave, AMarkedDateAndABatchStayMarked)
{
    Voucher first = sale(20260610, ram, 50000);
    save_voucher(b, first);
    fill();
    const std::string nets = kept_nets(b.db), days = kept_days(b.db), dash = kept_dash(b.db), flows = kept_cash(b.db);
    // Marks 20260610 by hand in each of the four tables, as if its rows were already out of date.
    sql_exec(b.db, "INSERT INTO party_net_marks(date) VALUES(20260610); INSERT INTO day_marks(date) VALUES(20260610);"
              "INSERT INTO dash_marks(date) VALUES(20260610); INSERT INTO cash_flow_marks(date) VALUES(20260610)");
    Voucher a = sale(20260610, shah, 700);
    save_voucher(b, a);
    EXPECT_EQ(marks(b.db), 4);
    // The sale of 700 must not show yet: a difference added to rows already out of date would not
    // make them right, so the date waits for a full refill.
    EXPECT_EQ(kept_nets(b.db), nets);
    EXPECT_EQ(kept_days(b.db), days);
    EXPECT_EQ(kept_dash(b.db), dash);
    EXPECT_EQ(kept_cash(b.db), flows);
    fill();

    // Taken anew because the fill has now brought in the sale of 700.
    const std::string filled = kept_nets(b.db), filled_dash = kept_dash(b.db), filled_cash = kept_cash(b.db);
    b.quiet = true;
    Voucher batch = sale(20260610, shah, 900);
    save_voucher(b, batch);
    // The batch's sale has no cash line, so this receipt brings the cash ledger into it.
    Voucher paid = kit::voucher(b, "Receipt", 20260610, {kit::line_of(cash, 900), kit::line_of(shah, -900)}, shah);
    save_voucher(b, paid);
    b.quiet = false;
    // Two saves on one date still leave one mark in each table.
    EXPECT_EQ(marks(b.db), 4);
    EXPECT_EQ(kept_nets(b.db), filled);
    EXPECT_EQ(kept_dash(b.db), filled_dash);
    EXPECT_EQ(kept_cash(b.db), filled_cash);
}

}
