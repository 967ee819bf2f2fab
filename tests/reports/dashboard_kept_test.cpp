// The Dashboard's sums kept per day: after random books and random changes of every kind
// (saves, deleted vouchers and lines, moved dates, flags, parties, item lines and their
// entries, a type's base, changes through another connection) the Dashboard of every
// period is the very table a pass over the vouchers gives, and the kept rows equal a fresh
// fill. Kept quantities show what a sum of the stored quantities shows, or are summed
// afresh. On big books a Dashboard with nothing marked is built at once.
#include "core/dash_days.h"
#include "core/voucher_io.h"
#include "reports/dash_sums.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/kept_rounds.h"
#include "tests/kit/vouchers.h"
#include "tests/reports/balance_books.h"
#include "tests/reports/rtable_text.h"
#include "util/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

using kit::run;

struct Period {
    const char* id;
    int32_t from, to;
};
const Period periods[] = {
    {"a year", 20260401, 20270331},  {"a month", 20260601, 20260630},      {"parts of months", 20260610, 20260715},
    {"one busy day", 20260610, 20260610}, {"every date", 10000101, 99991231},
};

// The kept rows, days and months.
std::string kept_rows(Db& db)
{
    std::string out;
    for (const char* sql : {"SELECT date,kind,id,amount,qty,qty_abs,lines,inexact,rounded FROM dash_days ORDER BY 1,2,3",
                            "SELECT month,kind,id,amount,qty,qty_abs,lines,inexact,rounded FROM dash_months "
                            "ORDER BY 1,2,3"}) {
        Stmt st(db, sql);
        while (st.step()) {
            for (int k = 0; k < 9; ++k) out += std::to_string(st.column_int(k)) + (k < 8 ? ":" : " ");
        }
        out += "\n";
    }
    return out;
}

int64_t marks(Db& db) { return db.scalar_int("SELECT COUNT(*) FROM dash_marks"); }

class DashboardKept : public ::testing::TestWithParam<unsigned> {
protected:
    kit::Company co;
    Books& b = co.books();
    std::mt19937 rng{GetParam()};
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t shah = kit::party(co, "Shah Traders", 0, "Sundry Creditors");
    int64_t rent = co.ledger("Rent", "Indirect Expenses");
    int64_t pen = co.item("Pen", "Nos");
    int64_t rice = co.item("Rice", "Kg");
    int64_t oil = co.item("Oil", "Kg");
    int64_t counter = kit::numbered_type(co, "Counter", "Sales", "C-", 0);
    std::vector<int64_t> ledgers{cash, sales, ram, shah, rent};
    std::vector<int64_t> items{pen, rice, oil};

    void SetUp() override { b.today = 20270331; }

    int64_t pick(int64_t n) { return std::uniform_int_distribution<int64_t>(0, n - 1)(rng); }
    // Dates crowd onto a few days so that one day holds several vouchers; a moved voucher may
    // land before the books begin.
    int32_t any_date(bool saved = true)
    {
        static const int32_t days[] = {20260401, 20260415, 20260610, 20260611, 20260630, 20260701,
                                       20260715, 20261015, 20270101, 20270331, 20260331};
        return days[pick(int64_t(std::size(days)) - (saved ? 1 : 0))];
    }
    int64_t amount() { return 100 * (1 + pick(5000)); }
    // Whole numbers mostly; halves, kilograms to the gram, tenths, and now and then a
    // quantity no ten-thousandth is.
    double quantity()
    {
        switch (pick(8)) {
        case 0: return 0.5 * double(1 + pick(9));
        case 1: return 0.001 * double(1 + pick(20000));
        case 2: return 0.1 * double(1 + pick(30));
        case 3: return pick(4) == 0 ? 1.0 / 3.0 : 0.2;
        case 4: return 123456.789;
        default: return double(1 + pick(20));
        }
    }

    int64_t new_voucher()
    {
        const int32_t date = any_date();
        const int64_t a = amount();
        const int64_t party = pick(4) == 0 ? shah : ram;
        switch (pick(8)) {
        case 0:
        case 1:
        case 2: {
            // A sale with item lines on its sales line, at times on two lines.
            const bool counter_sells = b.db.scalar_int("SELECT base='Sales' FROM vtypes WHERE id=?", counter) != 0;
            const bool two = pick(3) == 0;
            Voucher v = kit::voucher(b, pick(3) == 0 && counter_sells ? "Counter" : "Sales", date,
                                     {kit::line_of(party, a + (two ? 700 : 0)), kit::line_of(sales, -a)}, party);
            if (two) v.entries.push_back(kit::line_of(sales, -700));
            const int n = 1 + int(pick(3));
            int64_t left = a;
            for (int k = 0; k < n; ++k) {
                const int64_t part = k + 1 == n ? left : left / 2;
                left -= part;
                v.entries[1].inv.push_back(kit::stock(items[size_t(pick(3))], quantity(), 1, part));
            }
            if (two) v.entries[2].inv.push_back(kit::stock(items[size_t(pick(3))], quantity(), 1, 700));
            v.optional = pick(8) == 0;
            v.postdated = date > b.today;
            save_voucher(b, v);
            return v.id;
        }
        case 3: {
            // A sale without item lines: its party's posted amount counts.
            Voucher v = kit::voucher(b, "Sales", date, {kit::line_of(party, a), kit::line_of(sales, -a)}, party);
            save_voucher(b, v);
            return v.id;
        }
        case 4:
        case 5: {
            Voucher v = kit::voucher(b, "Receipt", date, {kit::line_of(cash, a), kit::line_of(party, -a)}, party);
            v.optional = pick(8) == 0;
            save_voucher(b, v);
            return v.id;
        }
        default: {
            Voucher v = kit::voucher(b, "Payment", date, {kit::line_of(rent, a), kit::line_of(cash, -a)});
            save_voucher(b, v);
            return v.id;
        }
        }
    }

    int64_t some(Db& db, const char* table)
    {
        const int64_t n = db.scalar_int(std::string("SELECT COUNT(*) FROM ") + table);
        if (n == 0) return 0;
        Stmt st(db, std::string("SELECT id FROM ") + table + " ORDER BY id LIMIT 1 OFFSET ?");
        st.bind_int(pick(n));
        return st.step() ? st.column_int(0) : 0;
    }

    // One random change of the books on the connection.
    void change(Db& db)
    {
        const int64_t v = some(db, "vouchers"), e = some(db, "entries"), i = some(db, "inv");
        const int64_t l = ledgers[size_t(pick(int64_t(ledgers.size())))];
        const int64_t item = items[size_t(pick(3))];
        switch (pick(22)) {
        case 0:
        case 1: new_voucher(); break;
        case 2: run(db, "DELETE FROM vouchers WHERE id=?", {v}); break;
        case 3: run(db, "UPDATE vouchers SET date=? WHERE id=?", {any_date(false), v}); break;
        case 4: run(db, "UPDATE vouchers SET date=20260610.5 WHERE id=?", {v}); break;
        case 5: run(db, "UPDATE vouchers SET optional=1-IFNULL(optional,0) WHERE id=?", {v}); break;
        case 6: run(db, "UPDATE vouchers SET cancelled=1-IFNULL(cancelled,0) WHERE id=?", {v}); break;
        case 7: run(db, "UPDATE vouchers SET party=? WHERE id=?", {pick(3) ? l : 0, v}); break;
        case 8: run(db, "UPDATE entries SET amount=? WHERE id=?", {amount() * (pick(4) == 0 ? -1 : 1), e}); break;
        case 9: run(db, "UPDATE entries SET seq=? WHERE id=?", {pick(4), e}); break;
        case 10: run(db, "UPDATE entries SET ledger=? WHERE id=?", {l, e}); break;
        case 11: run(db, "DELETE FROM entries WHERE id=?", {e}); break;
        case 12: run(db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)", {v, pick(3), l, amount()}); break;
        case 13: run(db, "UPDATE inv SET amount=? WHERE id=?", {amount(), i}); break;
        case 14: {
            Stmt st(db, "UPDATE inv SET qty=? WHERE id=?");
            st.bind_double(quantity()).bind_int(i).run();
            break;
        }
        case 15: run(db, "UPDATE inv SET entry=NULL WHERE id=?", {i}); break;
        case 16:
            run(db, "UPDATE inv SET entry=(SELECT id FROM entries WHERE voucher=inv.voucher ORDER BY id DESC LIMIT 1) "
                    "WHERE id=?",
                {i});
            break;
        case 17: run(db, "UPDATE inv SET item=?, seq=? WHERE id=?", {item, pick(3), i}); break;
        case 18:
            run(db, "INSERT INTO inv(voucher,entry,seq,item,qty,amount) SELECT voucher,id,9,?,2.5,? FROM entries "
                    "WHERE id=?",
                {item, amount(), e});
            break;
        case 19:
            run(db, "UPDATE vouchers SET vtype=(SELECT id FROM vtypes ORDER BY id LIMIT 1 OFFSET ?) WHERE id=?",
                {pick(db.scalar_int("SELECT COUNT(*) FROM vtypes")), v});
            break;
        case 20: run(db, "UPDATE vouchers SET party=NULL WHERE id=?", {v}); break;
        default:
            // The type's base decides whether its vouchers are sales or receipts.
            run(db, "UPDATE vtypes SET base=CASE base WHEN 'Sales' THEN 'Receipt' ELSE 'Sales' END WHERE id=?",
                {counter});
            break;
        }
    }

    // The table a pass over the vouchers gives: a copy of the file with every date marked,
    // read where nothing can be kept.
    std::string afresh(const Period& p)
    {
        const std::string copy = co.data() + "/afresh.db";
        std::filesystem::remove(copy);
        Stmt(b.db, "VACUUM INTO ?").bind_text(copy).run();
        kit::raw_sql(copy, "PRAGMA journal_mode=WAL; INSERT OR IGNORE INTO dash_marks(date) VALUES(0);");
        Books other;
        OpenOptions read_only;
        read_only.create = false;
        read_only.read_only = true;
        other.db.open(copy, read_only);
        other.load_masters();
        other.info = b.info;
        other.today = b.today;
        return rtext::table(run_report(other, kit::period_query("dashboard", p.from, p.to)));
    }

    void expect_right(Books& on, const char* where)
    {
        for (const Period& p : periods) {
            SCOPED_TRACE(std::string(where) + ", " + p.id);
            EXPECT_EQ(rtext::table(run_report(on, kit::period_query("dashboard", p.from, p.to))), afresh(p));
        }
    }
};

TEST_P(DashboardKept, RandomChangesKeepEveryPeriodAsAPassGivesIt)
{
    for (int k = 0; k < 80; ++k) new_voucher();
    for (int k = 0; k < 4; ++k) run(b.db, "UPDATE entries SET seq=NULL WHERE id=?", {some(b.db, "entries")});
    expect_right(b, "new books");
    EXPECT_EQ(marks(b.db), 0);

    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        kit::change_and_check(
            b, co.db_path(), round, 6, 4, [this](int64_t n) { return pick(n); }, [this](Db& db) { change(db); },
            [this](Books& on, const char* where) { expect_right(on, where); });
        // Every date has been read: the kept rows are a fresh fill and no mark is left.
        EXPECT_EQ(marks(b.db), 0);
        const std::string kept = kept_rows(b.db);
        run(b.db, "INSERT INTO dash_marks(date) VALUES(0)");
        (void)run_report(b, kit::period_query("dashboard", 20260401, 20270331));
        EXPECT_EQ(kept_rows(b.db), kept);
        EXPECT_EQ(marks(b.db), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(FourSeeds, DashboardKept, testing::Values(1u, 2u, 3u, 20260610u));

// Unmarked days and months are read as kept, whatever the vouchers say; a marked day is
// worked out afresh (and taken out of its month's kept sums), a few date by date and every
// date month by month.
TEST(DashboardKeptRows, UnmarkedAreReadAsKeptAndMarkedAfresh)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t ram = kit::party(co, "Ram Stores");
    const int64_t sales = b.ledger_by_name("Sales")->id;
    const int64_t pen = co.item("Pen", "Nos");
    for (const int32_t date : {20260410, 20260520, 20260521}) {
        Voucher v = kit::voucher(b, "Sales", date, {kit::line_of(ram, 50000), kit::line_of(sales, -50000)}, ram);
        v.entries[1].inv = {kit::stock(pen, 5, 100, 50000)};
        save_voucher(b, v);
    }
    const std::string year = rtext::table(run_report(b, kit::period_query("dashboard", 20260401, 20270331)));
    const std::string may = rtext::table(run_report(b, kit::period_query("dashboard", 20260515, 20260531)));
    ASSERT_NE(year.find("|1,500.00|15 Nos||"), std::string::npos) << year;
    ASSERT_EQ(marks(b.db), 0);

    // Kept rows changed behind the triggers' backs show: the vouchers are not read.
    run(b.db, "UPDATE dash_months SET amount=amount*2, qty=qty*2, qty_abs=qty_abs*2 WHERE kind=1");
    run(b.db, "UPDATE dash_days SET amount=amount*2, qty=qty*2, qty_abs=qty_abs*2 WHERE kind=1");
    EXPECT_NE(rtext::table(run_report(b, kit::period_query("dashboard", 20260401, 20270331))).find("|3,000.00|30 Nos||"),
              std::string::npos);
    EXPECT_NE(rtext::table(run_report(b, kit::period_query("dashboard", 20260515, 20260531))).find("|2,000.00|20 Nos||"),
              std::string::npos);

    struct Case {
        const char* id;
        const char* mark;
    } cases[] = {{"1 the marked days", "INSERT INTO dash_marks(date) SELECT DISTINCT date FROM dash_days"},
                 {"2 every date", "INSERT INTO dash_marks(date) VALUES(0)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        run(b.db, "UPDATE dash_months SET amount=amount*3 WHERE kind=1");
        run(b.db, "UPDATE dash_days SET amount=amount*3 WHERE kind=1");
        run(b.db, c.mark);
        EXPECT_EQ(rtext::table(run_report(b, kit::period_query("dashboard", 20260515, 20260531))), may);
        EXPECT_EQ(rtext::table(run_report(b, kit::period_query("dashboard", 20260401, 20270331))), year);
        EXPECT_EQ(marks(b.db), 0);
    }
}

// A file without the tables, or with a trigger lost, has every date marked when opened.
TEST(DashboardKeptRows, AMissingTableOrTriggerMarksEveryDate)
{
    kit::Company co;
    ASSERT_EQ(marks(co.books().db), 1); // a new file: nothing is kept yet
    (void)run_report(co.books(), kit::period_query("dashboard", 20260401, 20270331));
    ASSERT_EQ(marks(co.books().db), 0);
    for (const char* drop : {"DROP TRIGGER ds_inv_au", "DROP TABLE dash_months", "DROP TRIGGER ds_vtypes_au"}) {
        SCOPED_TRACE(drop);
        co.close();
        kit::raw_sql(co.db_path(), drop);
        co.reopen();
        EXPECT_EQ(co.books().db.scalar_int("SELECT COUNT(*) FROM dash_marks WHERE date=0"), 1);
        (void)run_report(co.books(), kit::period_query("dashboard", 20260401, 20270331));
        EXPECT_EQ(marks(co.books().db), 0);
    }
}

// A kept quantity stands for the sum of the stored quantities, line by line in doubles,
// only when fmt_qty shows both alike; else it is summed afresh.
TEST(DashboardKeptRows, AKeptQuantityShowsWhatTheSumOfTheLinesShows)
{
    struct Case {
        const char* id;
        std::vector<double> lines;
        int repeat;
        bool kept; // the kept figure stands
    };
    const Case cases[] = {
        {"whole numbers", {1, 2, 3, 1356}, 50, true},
        {"halves and quarters", {0.5, 2.25, 7.75}, 100, true},
        {"tenths that add up to a whole number", {0.1, 0.2, 0.7}, 10, true},
        {"grams", {0.125, 1.001, 2.347}, 300, true},
        {"a third is no ten-thousandth", {1.0 / 3.0, 1}, 3, false},
        {"a hundred-thousandth", {0.00001, 1}, 1, false},
        {"rounding that may reach the whole-number test", {1000.1, 999.9}, 5000, false},
        {"a sum of zero from lines that are not", {0.1, -0.1}, 1, false},
        {"nothing but zeros", {0, 0}, 4, true},
        {"beyond the whole ten-thousandths kept", {1e13}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        DashRow row;
        double sum = 0;
        for (int r = 0; r < c.repeat; ++r)
            for (double q : c.lines) {
                add_dash_quantity(row, q);
                sum += q;
            }
        const std::optional<double> kept = kept_quantity(row);
        EXPECT_EQ(kept.has_value(), c.kept);
        if (kept) {
            EXPECT_EQ(fmt_qty(*kept, "Kg"), fmt_qty(sum, "Kg"));
        }
    }

    // Random lines of up to four decimals: whenever the kept figure stands, it shows alike.
    std::mt19937 rng(7);
    int stood = 0;
    for (int trial = 0; trial < 2000; ++trial) {
        DashRow row;
        double sum = 0;
        const int n = 1 + int(rng() % 60);
        const int decimals = int(rng() % 5);
        for (int k = 0; k < n; ++k) {
            const double q = double(rng() % 2000000) / std::pow(10.0, decimals);
            add_dash_quantity(row, q);
            sum += q;
        }
        if (const std::optional<double> kept = kept_quantity(row)) {
            ++stood;
            EXPECT_EQ(fmt_qty(*kept), fmt_qty(sum)) << trial;
        }
    }
    EXPECT_GT(stood, 1800);
}

// The Dashboard shows the quantity of a line-by-line sum where the kept one cannot prove it.
TEST(DashboardKeptRows, AQuantityTheKeptSumCannotProveIsSummedAfresh)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t ram = kit::party(co, "Ram Stores");
    const int64_t sales = b.ledger_by_name("Sales")->id;
    const int64_t oil = co.item("Oil", "Kg");
    double sum = 0;
    for (const double q : {1.0 / 3.0, 1.0 / 3.0, 2.0, 0.1}) {
        Voucher v = kit::voucher(b, "Sales", 20260410, {kit::line_of(ram, 1000), kit::line_of(sales, -1000)}, ram);
        v.entries[1].inv = {kit::stock(oil, q, 1, 1000)};
        save_voucher(b, v);
        sum += q;
    }
    for (int read = 0; read < 2; ++read) {
        const std::string t = rtext::table(run_report(b, kit::period_query("dashboard", 20260401, 20270331)));
        EXPECT_NE(t.find("|40.00|" + fmt_qty(sum, "Kg") + "||"), std::string::npos) << t;
    }
    EXPECT_EQ(fmt_qty(sum, "Kg"), "2.767 Kg");
}

// On books of tens of thousands of sales a Dashboard whose kept sums are current is built at
// once; a bulk change sends it behind the wait screen, where it keeps them again.
TEST(DashboardKeptRows, BigBooksWithNothingMarkedAreNotBuiltSlowly)
{
    kit::Company co;
    Books& b = co.books();
    const std::string party = std::to_string(kit::party(co, "Bulk Party"));
    const std::string sales = std::to_string(b.ledger_by_name("Sales")->id);
    const std::string pen = std::to_string(co.item("Pen", "Nos"));
    const std::string type = std::to_string(b.vtype_by_name("Sales")->id);
    sql_exec(b.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<30000) "
                   "INSERT INTO vouchers(vtype,number,date,party) SELECT " +
                       type + ", 'S'||i, CAST(strftime('%Y%m%d', '2026-04-01', '+'||(i % 300)||' days') AS INTEGER), " +
                       party + " FROM n");
    sql_exec(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, " + party +
                       ", 100+id FROM vouchers WHERE number LIKE 'S%';"
                       "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 2, " +
                       sales + ", -100-id FROM vouchers WHERE number LIKE 'S%';"
                               "INSERT INTO inv(voucher,entry,seq,item,qty,amount) SELECT voucher, id, 1, " +
                       pen + ", 1+voucher%3, -amount FROM entries WHERE seq=2");
    const RQuery q = kit::period_query("dashboard", 20260401, 20270331);
    EXPECT_TRUE(builds_slowly(b, q)); // every date of the bulk insert marked
    const std::string built = rtext::table(run_report(b, q));
    EXPECT_NE(built.find("Bulk Party"), std::string::npos);
    EXPECT_FALSE(builds_slowly(b, q));
    EXPECT_EQ(marks(b.db), 0);

    // One sale more marks its day only.
    Voucher v = kit::voucher(b, "Sales", 20260610, {kit::line_of(std::stoll(party), 500), kit::line_of(std::stoll(sales), -500)},
                             std::stoll(party));
    save_voucher(b, v);
    EXPECT_FALSE(builds_slowly(b, q));
    EXPECT_NE(rtext::table(run_report(b, q)), built);

    sql_exec(b.db, "UPDATE inv SET amount=amount+1");
    EXPECT_TRUE(builds_slowly(b, q));
    (void)run_report(b, q);
    EXPECT_FALSE(builds_slowly(b, q));
}

}
