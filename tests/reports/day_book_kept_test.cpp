// The Day Book's totals kept per date: after random books and random changes of every kind
// (saves, altered and deleted vouchers and lines, moved dates, flags, parties, own item
// lines, a type's base, changes through another connection) a page's total and the count
// of what it leaves out equal the whole book's, on this connection and a fresh one, the
// list amounts of each base's documents equal their sum over the vouchers, and the kept
// rows equal a fresh fill. Another connection's write lock or a read-only open still gives
// the right totals at once and leaves the marks; an older file gets the tables and the
// column of list amounts.
#include "core/bills.h"
#include "core/day_totals.h"
#include "core/voucher_io.h"
#include "reports/day_figures.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/kept_rounds.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/stock_rows.h"
#include "tests/kit/vouchers.h"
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

using kit::run;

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

// The list amounts of a base's documents in the period (neither optional nor cancelled),
// summed over the vouchers: of each, its last line on its party, else its first line, else
// 0. The lines are read through the index on voucher and seq, which puts a NULL seq lowest
// and, of lines with equal seq, takes the later one as the last and the earlier as the first.
int64_t listed_by_vouchers(Db& db, const std::string& base, int32_t from, int32_t to)
{
    Stmt st(db, "SELECT IFNULL(SUM(abs(COALESCE((SELECT e.amount FROM entries e INDEXED BY ix_e_vs"
                " WHERE e.voucher=v.id AND e.ledger=v.party ORDER BY e.seq DESC LIMIT 1),"
                " (SELECT amount FROM entries INDEXED BY ix_e_vs WHERE voucher=v.id ORDER BY seq LIMIT 1), 0))), 0)"
                " FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ? AND t.base=?"
                " AND IFNULL(v.optional,0)=0 AND IFNULL(v.cancelled,0)=0");
    st.bind_int(from).bind_int(to).bind_text(base);
    return st.step() ? st.column_int(0) : -1;
}

// The same from the Day Book's figures of the base's types.
int64_t listed_by_days(Books& b, const std::string& base, int32_t from, int32_t to)
{
    std::vector<int64_t> types;
    {
        Stmt st(b.db, "SELECT id FROM vtypes WHERE base=?");
        st.bind_text(base);
        while (st.step()) types.push_back(st.column_int(0));
    }
    int64_t sum = 0;
    for (const DayTotal& d : day_figures(b, from, to))
        if (std::find(types.begin(), types.end(), d.vtype) != types.end() && d.date >= from && d.date <= to)
            sum += d.listed;
    return sum;
}

const char* const listed_bases[] = {"Sales",   "Purchase", "Credit Note", "Debit Note",   "Receipt",
                                    "Payment", "Journal",  "Contra",      "Delivery Note", "Stock Journal"};

std::string kept_rows(Db& db)
{
    Stmt q(db, "SELECT group_concat(date||':'||vtype||':'||debit||':'||credit||':'||vouchers||':'||counted||':'||"
               "listed, ' ') FROM (SELECT * FROM day_totals ORDER BY date, vtype)");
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
        switch (pick(10)) {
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
        case 8:
        case 9: {
            // Several lines on its party, at times with one seq or none, or a party with no line.
            static const char* const types[] = {"Purchase", "Credit Note", "Debit Note", "Sales"};
            const int64_t p = pick(2) ? shah : ram;
            Voucher v = kit::voucher(b, types[pick(std::size(types))], date,
                                     {kit::line_of(p, -a), kit::line_of(rent, a + 700), kit::line_of(p, -300),
                                      kit::line_of(sales, -400)},
                                     p);
            v.optional = pick(8) == 0;
            v.postdated = date > b.today;
            save_voucher(b, v);
            switch (pick(5)) {
            case 0: run(b.db, "UPDATE entries SET seq=? WHERE voucher=? AND ledger=?", {pick(3), v.id, p}); break;
            case 1: run(b.db, "UPDATE entries SET seq=NULL WHERE voucher=? AND ledger=?", {v.id, p}); break;
            case 2: run(b.db, "UPDATE vouchers SET party=? WHERE id=?", {p == ram ? shah : ram, v.id}); break;
            default: break;
            }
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
        switch (pick(18)) {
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
        case 16: run(db, "UPDATE vouchers SET party=NULL WHERE id=?", {v}); break;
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
            for (const char* base : listed_bases)
                EXPECT_EQ(listed_by_days(on, base, p.from, p.to), listed_by_vouchers(on.db, base, p.from, p.to))
                    << base;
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
        kit::change_and_check(
            b, co.db_path(), round, 6, 4, [this](int64_t n) { return pick(n); }, [this](Db& db) { change(db); },
            [this](Books& on, const char* where) { expect_right(on, where); });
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
        run(b.db, "UPDATE day_totals SET debit=debit+7, vouchers=vouchers+1, counted=counted+1, listed=listed+5");
        run(b.db, "INSERT INTO day_totals(date,vtype,debit,credit,vouchers,counted) VALUES(20280101,1,5,5,1,1)");
        run(b.db, "INSERT INTO day_marks(date) SELECT DISTINCT date FROM day_totals");
        for (int64_t d = 0; d < c.empty_days; ++d) run(b.db, "INSERT INTO day_marks(date) VALUES(?)", {20290101 + d});
        expect_right(b, "marked");
        EXPECT_EQ(kept_rows(b.db), kept);
        EXPECT_EQ(marks(b.db), 0);
    }
}

// The worker keeping the dates of a bulk change (every date marked, or more than three
// months of dates, stale rows and dates without vouchers among them) keeps a fresh fill
// and leaves no mark.
TEST_F(DayBookKept, TheWorkersKeepingEqualsAFreshFill)
{
    for (int k = 0; k < 60; ++k) new_voucher();
    expect_right(b, "filled");
    const std::string kept = kept_rows(b.db);
    // Every date; the even dates alone (the odd ones between them stay as kept).
    for (const char* marked : {"1", "date % 2 = 0"}) {
        SCOPED_TRACE(marked);
        const std::string marks_sql = std::string(marked) == "1"
                                          ? "INSERT INTO day_marks(date) VALUES(0)"
                                          : "INSERT INTO day_marks(date) SELECT DISTINCT date FROM day_totals WHERE " +
                                                std::string(marked);
        run(b.db, "UPDATE day_totals SET debit=debit+7, vouchers=vouchers+1, counted=counted+1, listed=listed+5 "
                  "WHERE " + std::string(marked));
        run(b.db, "INSERT INTO day_totals(date,vtype,debit,credit,vouchers,counted) VALUES(20280102,1,5,5,1,1)");
        run(b.db, marks_sql);
        for (int64_t d = 0; d < 100; ++d) run(b.db, "INSERT INTO day_marks(date) VALUES(?)", {20290101 + d});
        keep_day_figures(b);
        EXPECT_EQ(marks(b.db), 0);
        EXPECT_EQ(kept_rows(b.db), kept);
        expect_right(b, "kept by the worker");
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

// A voucher's list amount as its lines lie: its last line on its party by seq (a NULL seq
// lowest, of equal seqs the later line), else its first line (a NULL seq first, of equal
// seqs the earlier line), else nothing; worked out date by date, kept, and in one pass.
TEST_F(DayBookKept, AVouchersListAmountIsItsLastLineOnItsParty)
{
    enum Party { Shah, None, Null };
    struct Line {
        bool null_seq;
        int64_t seq;
        int64_t ledger;
        int64_t amount;
    };
    struct Case {
        const char* id;
        Party party;
        std::vector<Line> lines; // in the order of their ids
        int64_t want;
    };
    const Case cases[] = {
        {"its party's last line by seq, not by id", Shah,
         {{false, 2, shah, -300}, {false, 1, rent, 800}, {false, 0, shah, -500}}, 300},
        {"equal seqs on its party: the later line", Shah,
         {{false, 1, shah, -300}, {false, 1, shah, -450}, {false, 0, rent, 750}}, 450},
        {"a NULL seq on its party is lowest", Shah,
         {{false, 0, shah, -120}, {true, 0, shah, -900}, {false, 1, rent, 1020}}, 120},
        {"every seq NULL: the later line", Shah,
         {{true, 0, shah, -900}, {true, 0, shah, -100}, {true, 0, rent, 1000}}, 100},
        {"a line on its party that is positive", Shah, {{false, 0, shah, 400}, {false, 1, rent, -400}}, 400},
        {"no line on its party: the first line by seq", Shah,
         {{false, 1, rent, 700}, {false, 0, cash, -650}, {false, 2, cash, -50}}, 650},
        {"no line on its party: a NULL seq first, the earlier of two", Shah,
         {{false, 0, rent, 700}, {true, 0, cash, -60}, {true, 0, cash, -640}}, 60},
        {"no line on its party: of equal seqs the earlier", Shah, {{false, 0, rent, 710}, {false, 0, cash, -710}}, 710},
        {"no party: the first line", None, {{false, 1, shah, -250}, {false, 0, rent, 260}}, 260},
        {"a NULL party: the first line", Null, {{false, 1, shah, -250}, {false, 0, rent, 270}}, 270},
        {"no lines", Shah, {}, 0},
    };
    const int64_t purchase = kit::vtype_id(b, "Purchase");
    ASSERT_EQ(day_figures(b, 20260501, 20260531).size(), 0u);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const int64_t v = b.db.scalar_int("SELECT COALESCE(MAX(id),0)+1 FROM vouchers");
        run(b.db, "INSERT INTO vouchers(id,vtype,number,date,party) VALUES(?,?,'L',?,?)",
            {v, purchase, 20260501 + int64_t(k), c.party == Shah ? shah : 0});
        if (c.party == Null) run(b.db, "UPDATE vouchers SET party=NULL WHERE id=?", {v});
        for (size_t n = 0; n < c.lines.size(); ++n) {
            const Line& l = c.lines[n];
            const int64_t id = 1000000 + 10 * int64_t(k) + int64_t(n);
            run(b.db, "INSERT INTO entries(id,voucher,seq,ledger,amount) VALUES(?,?,?,?,?)",
                {id, v, l.seq, l.ledger, l.amount});
            if (l.null_seq) run(b.db, "UPDATE entries SET seq=NULL WHERE id=?", {id});
        }
    }
    ASSERT_EQ(marks(b.db), int64_t(std::size(cases)));
    struct Read {
        const char* id;
        bool every; // every date marked first
    } reads[] = {{"date by date", false}, {"kept", false}, {"in one pass", true}};
    for (const Read& read : reads) {
        if (read.every) run(b.db, "INSERT INTO day_marks(date) VALUES(0)");
        for (size_t k = 0; k < std::size(cases); ++k) {
            SCOPED_TRACE(std::string(read.id) + ": " + cases[k].id);
            const int32_t date = 20260501 + int32_t(k);
            EXPECT_EQ(listed_by_days(b, "Purchase", date, date), cases[k].want);
            EXPECT_EQ(listed_by_vouchers(b.db, "Purchase", date, date), cases[k].want);
        }
        EXPECT_EQ(marks(b.db), 0);
    }
}

// An older file's kept figures have no list amounts: opened read only they are worked out
// from the vouchers; opened, the table gets the column and every date is worked out once.
TEST_F(DayBookKept, AnOlderFileWithoutListAmountsGetsThemOnOpen)
{
    if (!kit::have_tool("sqlite3 -version")) GTEST_SKIP() << "no sqlite3";
    for (int k = 0; k < 60; ++k) new_voucher();
    for (int k = 0; k < 6; ++k) change(b.db);
    b.load_masters();
    expect_right(b, "new books");
    const std::string kept = kept_rows(b.db);
    ASSERT_EQ(marks(b.db), 0);
    ASSERT_GT(b.db.scalar_int("SELECT SUM(listed) FROM day_totals"), 0);
    co.close();

    // The table as older files made it, with their rows.
    const std::string sql = co.data() + "/older.sql";
    {
        std::FILE* f = std::fopen(sql.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("BEGIN;"
                   "CREATE TABLE old_rows AS SELECT date,vtype,debit,credit,vouchers,counted FROM day_totals;"
                   "DROP TABLE day_totals;"
                   "CREATE TABLE day_totals(date INTEGER NOT NULL, vtype INTEGER NOT NULL, debit INTEGER NOT NULL,"
                   " credit INTEGER NOT NULL, vouchers INTEGER NOT NULL, counted INTEGER NOT NULL,"
                   " PRIMARY KEY(date,vtype)) WITHOUT ROWID;"
                   "INSERT INTO day_totals SELECT * FROM old_rows;"
                   "DROP TABLE old_rows;"
                   "COMMIT;\n",
                   f);
        std::fclose(f);
    }
    const std::string file = "'" + co.db_path() + "'";
    std::string out;
    ASSERT_EQ(kit::run_tool("sqlite3 " + file + " < '" + sql + "'", &out), 0) << out;
    const std::string columns =
        "sqlite3 -readonly " + file + " \"SELECT group_concat(name) FROM pragma_table_info('day_totals')\"";
    ASSERT_EQ(kit::run_tool(columns, &out), 0) << out;
    ASSERT_EQ(out, "date,vtype,debit,credit,vouchers,counted\n");

    {
        Books ro;
        OpenOptions read_only;
        read_only.create = false;
        read_only.read_only = true;
        ro.db.open(co.db_path(), read_only);
        ro.load_masters();
        ro.today = 20270331;
        expect_right(ro, "older, read only");
    }
    ASSERT_EQ(kit::run_tool(columns, &out), 0) << out;
    EXPECT_EQ(out, "date,vtype,debit,credit,vouchers,counted\n");

    co.reopen();
    Books& again = co.books();
    again.today = 20270331;
    ASSERT_EQ(kit::run_tool(columns, &out), 0) << out;
    EXPECT_EQ(out, "date,vtype,debit,credit,vouchers,counted,listed\n");
    EXPECT_EQ(again.db.scalar_int("SELECT COUNT(*) FROM day_marks WHERE date=0"), 1);
    expect_right(again, "older, opened");
    EXPECT_EQ(marks(again.db), 0);
    EXPECT_EQ(kept_rows(again.db), kept);
}

}
