// The Day Book's totals kept per date: after random books and random changes of every kind
// (saves, altered and deleted vouchers and lines, moved dates, flags, parties, own item
// lines, a type's base, changes through another connection) a page's total and the count
// of what it leaves out equal the whole book's, on this connection and a fresh one, and the
// kept rows equal a fresh fill. Another connection's write lock or a read-only open still
// gives the right totals at once and leaves the marks; an older file gets the tables.
#include "core/bills.h"
#include "core/day_totals.h"
#include "core/voucher_io.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/stock_rows.h"
#include "tests/kit/vouchers.h"
#include "tests/kit/program.h"
#include "tests/reports/rtable_text.h"
#include "util/dates.h"
#include "util/money.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace {

// A statement with its values bound in order.
void run(Db& db, const char* sql, std::initializer_list<int64_t> values = {})
{
    Stmt st(db, sql);
    for (int64_t v : values) st.bind_int(v);
    st.run();
}

struct Figures {
    std::string total;
    int64_t vouchers = 0;
    bool operator==(const Figures&) const = default;
};

void PrintTo(const Figures& f, std::ostream* os) { *os << f.total << " over " << f.vouchers; }

RQuery day_book(int32_t from, int32_t to)
{
    RQuery q;
    q.kind = "daybook";
    q.from = from;
    q.to = to;
    return q;
}

// The whole book: every voucher listed, the total summed over the lines.
Figures whole(Books& b, int32_t from, int32_t to)
{
    const RTable t = run_report(b, day_book(from, to));
    Figures f{rtext::row(t.sections[0].total), 0};
    for (const RRow& r : t.sections[0].rows) f.vouchers += r.level == 0 ? 1 : 0;
    return f;
}

// A register's month rows (month, debit, credit, count) as the vouchers list them one by one.
std::vector<std::string> listed_register(Books& b, const std::string& name, int32_t from, int32_t to)
{
    const VoucherType* vt = b.vtype_by_name(name);
    const std::string base = !vt ? name : vt->name == vt->base ? vt->base : std::string();
    const int64_t vtype = vt && vt->name != vt->base ? vt->id : 0;
    std::vector<std::array<int64_t, 3>> months;
    int64_t debit = 0, credit = 0;
    for (int32_t m = from; m <= to;) {
        const int32_t last = month_end(m);
        std::array<int64_t, 3> sums{};
        for (const VoucherRow& v : list_vouchers(b, m, std::min(last, to), base, 0, vtype)) {
            if (v.optional || v.cancelled) continue;
            sums[0] += v.debit;
            sums[1] += v.credit;
            ++sums[2];
        }
        debit += sums[0];
        credit += sums[1];
        months.push_back(sums);
        m = add_days(last, 1);
    }
    const bool one_side = (debit == 0) != (credit == 0);
    std::vector<std::string> out;
    for (const auto& [d, c, n] : months) {
        std::string row = one_side ? fmt_amount(debit == 0 ? c : d, true)
                                   : fmt_amount(d, true) + " | " + fmt_amount(c, true);
        out.push_back(row + " | " + (n != 0 ? std::to_string(n) : std::string()));
    }
    return out;
}

// The same rows of the register report.
std::vector<std::string> register_rows(Books& b, const std::string& name, int32_t from, int32_t to)
{
    RQuery q;
    q.kind = "register";
    q.vtype = name;
    q.from = from;
    q.to = to;
    const RTable t = run_report(b, q);
    std::vector<std::string> out;
    for (const RRow& r : t.sections[0].rows) {
        std::string row;
        for (size_t k = 1; k < r.cells.size(); ++k)
            row += (k > 1 ? " | " : "") + r.cells[k];
        out.push_back(row);
    }
    return out;
}

// A page of one voucher: the total and the count of the rest from the kept figures.
Figures paged(Books& b, int32_t from, int32_t to)
{
    RQuery q = day_book(from, to);
    q.page = 1;
    const RTable t = run_report(b, q);
    Figures f{rtext::row(t.sections[0].total), t.unlisted};
    for (const RRow& r : t.sections[0].rows) f.vouchers += r.level == 0 ? 1 : 0;
    return f;
}

std::string kept_rows(Db& db)
{
    Stmt q(db, "SELECT group_concat(date||':'||vtype||':'||debit||':'||credit||':'||vouchers||':'||counted, ' ') "
               "FROM (SELECT * FROM day_totals ORDER BY date, vtype)");
    return q.step() ? q.column_text(0) : "";
}

int64_t marks(Db& db) { return db.scalar_int("SELECT COUNT(*) FROM day_marks"); }

struct Period {
    const char* id;
    int32_t from, to;
};
const Period periods[] = {
    {"a year", 20260401, 20270331},
    {"a month", 20260601, 20260630},
    {"one busy day", 20260610, 20260610},
    {"no vouchers", 20300101, 20300131},
    {"every date", 10000101, 99991231},
};

class DayBookKept : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
    std::mt19937 rng{20260610};
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t shah = kit::party(co, "Shah Traders", 0, "Sundry Creditors");
    int64_t rent = co.ledger("Rent", "Indirect Expenses");
    int64_t pen = co.item("Pen", "Nos");
    int64_t counter = kit::numbered_type(co, "Counter", "Sales", "C-", 0);
    std::vector<int64_t> ledgers{cash, sales, ram, shah, rent};

    void SetUp() override { b.today = 20270331; }

    int64_t pick(int64_t n) { return std::uniform_int_distribution<int64_t>(0, n - 1)(rng); }
    // Dates crowd onto a few days so that one day holds several vouchers.
    int32_t any_date(bool saved = true)
    {
        static const int32_t days[] = {20260401, 20260415, 20260610, 20260611, 20260630, 20260701,
                                       20261015, 20261231, 20270101, 20270331, 20270415, 20250331};
        return days[pick(int64_t(std::size(days)) - (saved ? 1 : 0))];
    }
    int64_t amount() { return 100 * (1 + pick(5000)) * (pick(5) == 0 ? -1 : 1); }

    int64_t new_voucher()
    {
        const int32_t date = any_date();
        const int64_t a = amount() < 0 ? 1000 : 100 * (1 + pick(5000));
        switch (pick(8)) {
        case 0:
        case 1: {
            const bool counter_sells = b.db.scalar_int("SELECT base='Sales' FROM vtypes WHERE id=?", counter) != 0;
            Voucher v = kit::voucher(b, pick(2) && counter_sells ? "Counter" : "Sales", date,
                                     {kit::line_of(ram, a), kit::line_of(sales, -a)}, ram);
            v.entries[1].inv = {kit::stock(pen, double(a) / 500, 5, a)};
            v.optional = pick(6) == 0;
            v.postdated = date > b.today;
            save_voucher(b, v);
            return v.id;
        }
        case 2: {
            Voucher v = kit::voucher(b, "Receipt", date, {kit::line_of(cash, a), kit::line_of(ram, -a)}, ram);
            v.postdated = date > b.today;
            save_voucher(b, v);
            return v.id;
        }
        case 3: {
            Voucher v = kit::voucher(b, "Payment", date, {kit::line_of(rent, a), kit::line_of(cash, -a)});
            v.optional = pick(6) == 0;
            v.postdated = date > b.today;
            save_voucher(b, v);
            return v.id;
        }
        case 4: {
            Voucher v = kit::voucher(b, "Journal", date,
                                     {kit::line_of(cash, -a), kit::line_of(rent, a - 300), kit::line_of(sales, 300)});
            v.postdated = date > b.today;
            save_voucher(b, v);
            return v.id;
        }
        default: {
            static const char* const types[] = {"Delivery Note", "Receipt Note", "Stock Journal", "Sales Order",
                                                "Purchase Order", "Physical Stock"};
            return kit::stock_voucher(b, types[pick(std::size(types))], date,
                                      {{.item = pen, .qty = 2, .amount = a, .role = 1},
                                       {.item = pen, .qty = 1, .amount = a / 3, .role = 2}},
                                      {.optional = pick(8) == 0, .cancelled = pick(8) == 0});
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
        switch (pick(17)) {
        case 0:
        case 1: new_voucher(); break;
        case 2: run(db, "DELETE FROM vouchers WHERE id=?", {v}); break;
        case 3: run(db, "UPDATE vouchers SET date=? WHERE id=?", {any_date(false), v}); break;
        case 4: run(db, "UPDATE vouchers SET optional=1-IFNULL(optional,0) WHERE id=?", {v}); break;
        case 5: run(db, "UPDATE vouchers SET cancelled=1-IFNULL(cancelled,0) WHERE id=?", {v}); break;
        case 6: run(db, "UPDATE vouchers SET party=? WHERE id=?", {pick(3) ? l : 0, v}); break;
        case 7: run(db, "UPDATE entries SET amount=? WHERE id=?", {amount(), e}); break;
        case 8: run(db, "UPDATE entries SET seq=NULL WHERE id=?", {e}); break;
        case 9: run(db, "UPDATE entries SET seq=?, ledger=? WHERE id=?", {pick(4), l, e}); break;
        case 10: run(db, "DELETE FROM entries WHERE id=?", {e}); break;
        case 11:
            run(db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)", {v, pick(3), l, amount()});
            break;
        case 12: run(db, "UPDATE inv SET amount=? WHERE id=?", {amount(), i}); break;
        case 13: run(db, "UPDATE inv SET entry=NULL WHERE id=?", {i}); break;
        case 14:
            run(db, "INSERT INTO inv(voucher,seq,item,qty,amount) VALUES(?,9,?,1,?)", {v, pen, amount()});
            break;
        case 15:
            run(db, "UPDATE vouchers SET vtype=(SELECT id FROM vtypes ORDER BY id LIMIT 1 OFFSET ?) WHERE id=?",
                {pick(db.scalar_int("SELECT COUNT(*) FROM vtypes")), v});
            break;
        default:
            // The type's base decides the side of all its vouchers.
            run(db, "UPDATE vtypes SET base=CASE base WHEN 'Sales' THEN 'Delivery Note' ELSE 'Sales' END WHERE id=?",
                {counter});
            break;
        }
    }

    void expect_right(Books& on, const char* where)
    {
        for (const Period& p : periods) {
            SCOPED_TRACE(std::string(where) + ", " + p.id);
            const Figures want = whole(on, p.from, p.to);
            EXPECT_EQ(paged(on, p.from, p.to), want);
        }
        // The month-wise registers add up the same figures by type.
        for (const char* name : {"Sales", "Counter", "Receipt", "Payment", "Journal"}) {
            SCOPED_TRACE(std::string(where) + ", register " + name);
            EXPECT_EQ(register_rows(on, name, 20260401, 20270331), listed_register(on, name, 20260401, 20270331));
        }
    }
};

TEST_F(DayBookKept, RandomChangesKeepEveryPeriodRight)
{
    for (int k = 0; k < 120; ++k) new_voucher();
    // Some vouchers whose first line by seq has none.
    for (int k = 0; k < 6; ++k) run(b.db, "UPDATE entries SET seq=NULL WHERE id=?", {some(b.db, "entries")});
    ASSERT_GT(whole(b, 20260610, 20260610).vouchers, 3);
    expect_right(b, "new books");
    EXPECT_EQ(marks(b.db), 0);

    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const int count = 1 + int(pick(6));
        for (int k = 0; k < count; ++k) {
            if (pick(5) == 0) {
                Db other;
                other.open(co.db_path());
                change(other);
            } else {
                change(b.db);
            }
        }
        b.load_masters();
        expect_right(b, "this connection");
        if (round % 4 == 0) {
            Books fresh;
            fresh.open(co.db_path());
            fresh.today = b.today;
            expect_right(fresh, "a fresh connection");
        }
        // Every date has been read: the kept rows are a fresh fill and no mark is left.
        const std::string kept = kept_rows(b.db);
        EXPECT_EQ(marks(b.db), 0);
        run(b.db, "INSERT INTO day_marks(date) VALUES(0)");
        const Figures again = paged(b, 10000101, 99991231);
        EXPECT_EQ(again, whole(b, 10000101, 99991231));
        EXPECT_EQ(kept_rows(b.db), kept);
        EXPECT_EQ(marks(b.db), 0);
    }
}

// A marked date is worked out afresh whatever its kept row says, date by date for a few
// marks and in one pass over the books for many.
TEST_F(DayBookKept, MarkedDatesAreWorkedOutAfresh)
{
    for (int k = 0; k < 60; ++k) new_voucher();
    expect_right(b, "filled");
    const std::string kept = kept_rows(b.db);
    struct Case {
        const char* id;
        int64_t empty_days; // marked dates without vouchers
    } cases[] = {{"1 a few marks", 3}, {"2 more than three months", 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        run(b.db, "UPDATE day_totals SET debit=debit+7, vouchers=vouchers+1, counted=counted+1");
        run(b.db, "INSERT INTO day_totals(date,vtype,debit,credit,vouchers,counted) VALUES(20280101,1,5,5,1,1)");
        run(b.db, "INSERT INTO day_marks(date) SELECT DISTINCT date FROM day_totals");
        for (int64_t d = 0; d < c.empty_days; ++d) run(b.db, "INSERT INTO day_marks(date) VALUES(?)", {20290101 + d});
        expect_right(b, "marked");
        EXPECT_EQ(kept_rows(b.db), kept);
        EXPECT_EQ(marks(b.db), 0);
    }
}

// A voucher dated by a number that is not whole is counted as the whole book counts it,
// and never kept.
TEST_F(DayBookKept, AVoucherOffTheWholeDatesIsNeverKept)
{
    for (int k = 0; k < 20; ++k) new_voucher();
    const int64_t v = new_voucher();
    run(b.db, "UPDATE vouchers SET date=20260610.5 WHERE id=?", {v});
    const int64_t w = new_voucher();
    run(b.db, "UPDATE vouchers SET date='2026-06-10' WHERE id=?", {w});
    expect_right(b, "odd dates");
    EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM day_totals WHERE typeof(date)<>'integer'"), 0);
    EXPECT_EQ(marks(b.db), 0);
    run(b.db, "UPDATE entries SET amount=amount*3 WHERE voucher=?", {v});
    run(b.db, "UPDATE inv SET amount=amount*3 WHERE voucher=?", {v});
    EXPECT_EQ(marks(b.db), 0);
    expect_right(b, "an odd date's lines changed");
}

TEST_F(DayBookKept, ALockedOrReadOnlyFileTotalsAtOnceAndKeepsItsMarks)
{
    for (int k = 0; k < 60; ++k) new_voucher();
    expect_right(b, "filled");
    for (int k = 0; k < 8; ++k) change(b.db);
    b.load_masters();
    const int64_t marked = marks(b.db);
    ASSERT_GT(marked, 0);
    const std::string kept = kept_rows(b.db);

    {
        // Another connection holds the write lock: a plain read, nothing written, no wait.
        Books fresh;
        fresh.open(co.db_path());
        fresh.today = b.today;
        Db other;
        other.open(co.db_path());
        sql_exec(other, "BEGIN IMMEDIATE");
        const auto start = std::chrono::steady_clock::now();
        expect_right(fresh, "locked");
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kit::scaled_ms(2000)));
        sql_exec(other, "ROLLBACK");
        EXPECT_EQ(marks(b.db), marked);
        EXPECT_EQ(kept_rows(b.db), kept);
    }
    {
        // A read-only connection, with every date marked.
        run(b.db, "INSERT INTO day_marks(date) VALUES(0)");
        Books ro;
        ro.open(co.db_path());
        ro.today = b.today;
        OpenOptions read_only;
        read_only.create = false;
        read_only.read_only = true;
        ro.db.open(co.db_path(), read_only);
        expect_right(ro, "read only");
        EXPECT_EQ(marks(b.db), marked + 1);
        EXPECT_EQ(kept_rows(b.db), kept);
    }
    // The lock free again: the marks are worked off.
    Books fresh;
    fresh.open(co.db_path());
    expect_right(fresh, "free again");
    EXPECT_EQ(marks(b.db), 0);
}

TEST_F(DayBookKept, AnOlderFileGetsTheTablesAndFillsOnFirstRead)
{
    for (int k = 0; k < 40; ++k) new_voucher();
    const Figures year = whole(b, 20260401, 20270331);
    ASSERT_GT(year.vouchers, 1);
    co.close();
    std::string drop = "DROP TABLE day_totals; DROP TABLE day_marks;";
    for (const char* t : {"vouchers", "entries", "inv", "vtypes"})
        for (const char* k : {"_ai", "_ad", "_au"}) drop += std::string("DROP TRIGGER dt_") + t + k + ";";
    kit::raw_sql(co.db_path(), drop);
    co.reopen();
    Books& again = co.books();
    again.today = 20270331;
    EXPECT_EQ(marks(again.db), 1);
    EXPECT_EQ(again.db.scalar_int("SELECT COUNT(*) FROM day_totals"), 0);
    EXPECT_EQ(paged(again, 20260401, 20270331), year);
    EXPECT_EQ(marks(again.db), 0);
    EXPECT_GT(again.db.scalar_int("SELECT COUNT(*) FROM day_totals"), 1);

    // A lost trigger: the kept rows may have missed changes, so every date is marked.
    co.close();
    kit::raw_sql(co.db_path(), "DROP TRIGGER dt_entries_au");
    co.reopen();
    EXPECT_EQ(co.books().db.scalar_int("SELECT COUNT(*) FROM day_marks WHERE date=0"), 1);
}

}
