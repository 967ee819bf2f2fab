// Cash Flow's figures kept per date and ledger: after random books and random changes
// (new, altered and deleted vouchers and entries, moved dates, every flag, ledgers and a
// group moved into and out of the cash and bank groups, another working date, changes
// through another connection) each period's report equals the cash worked out voucher by
// voucher here, on this connection and a fresh one, and the kept rows equal a fresh fill.
// On big books the report goes behind the wait screen only while many vouchers are stale.
#include "core/books.h"
#include "reports/figures.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/kept_rounds.h"
#include "tests/kit/vouchers.h"
#include "tests/reports/balance_books.h"
#include "tests/reports/rtable_text.h"
#include "util/money.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using kit::run;

// The report's inflow and outflow rows.
std::vector<std::string> report_rows(Books& b, int32_t from, int32_t to)
{
    const RTable t = run_report(b, kit::period_query("cashflow", from, to));
    std::vector<std::string> out;
    for (const RSection& s : t.sections)
        for (const std::string& r : rtext::cell_rows(s)) out.push_back(s.headers[0] + ": " + r);
    return out;
}

// The same worked out here, voucher by voucher: each posted voucher's cash spread over its
// other entries by their share, each share rounded, summed by the other entry's primary group.
std::vector<std::string> by_vouchers(Books& b, int32_t from, int32_t to)
{
    std::map<int64_t, int64_t> by_group;
    Stmt vs(b.db, "SELECT id FROM vouchers v WHERE v.date BETWEEN ? AND ? AND " + posting_filter(b, "v"));
    vs.bind_int(from).bind_int(to);
    while (vs.step()) {
        std::vector<std::pair<int64_t, int64_t>> others;
        int64_t cash = 0, sum = 0;
        Stmt es(b.db, "SELECT ledger, amount FROM entries WHERE voucher=?");
        es.bind_int(vs.column_int(0));
        while (es.step()) {
            if (is_cash_or_bank(b, es.column_int(0))) {
                cash += es.column_int(1);
            } else {
                others.emplace_back(es.column_int(0), es.column_int(1));
                sum += es.column_int(1);
            }
        }
        if (cash == 0) continue;
        for (const auto& [ledger, amount] : others) {
            const Ledger* l = b.ledger_by_id(ledger);
            const double share = sum == 0 ? 0.0 : double(amount) / double(sum);
            by_group[l && l->grp != 0 ? b.primary_group(l->grp) : 0] += std::llround(double(cash) * share);
        }
    }
    std::vector<std::string> in, out;
    for (const auto& [group, amount] : by_group) {
        if (amount == 0) continue;
        const std::string name = group == 0 ? "Profit & Loss A/c" : b.group_by_id(group)->name;
        (amount > 0 ? in : out).push_back(name + "|" + fmt_amount(std::llabs(amount), true));
    }
    std::vector<std::string> rows;
    for (const std::string& r : in) rows.push_back("Inflow: " + r);
    for (const std::string& r : out) rows.push_back("Outflow: " + r);
    return rows;
}

// Under the parties' regrouping of a report's run, as the report's own.
std::vector<std::string> voucher_by_voucher(Books& b, int32_t from, int32_t to)
{
    std::vector<std::string> rows;
    run_report(b, kit::period_query("cashflow", from, to), [&](Books& on, const RQuery&) {
        rows = by_vouchers(on, from, to);
        return RTable{};
    });
    return rows;
}

std::string kept_rows(Db& db)
{
    Stmt q(db, "SELECT group_concat(date||':'||ledger||':'||cash, ' ') FROM (SELECT * FROM cash_flows "
               "ORDER BY date, ledger)");
    return q.step() ? q.column_text(0) : "";
}

int64_t marks(Db& db) { return db.scalar_int("SELECT COUNT(*) FROM cash_flow_marks"); }

struct Period {
    const char* id;
    int32_t from, to;
};
const Period periods[] = {
    {"a year", 20260401, 20270331}, {"a month", 20260601, 20260630},    {"one busy day", 20260610, 20260610},
    {"february", 20260201, 20260331}, {"every date", 10000101, 99991231},
};

class CashFlowKept : public ::testing::TestWithParam<unsigned> {
protected:
    kit::Company co;
    Books& b = co.books();
    std::mt19937 rng{GetParam()};
    int64_t cash = b.ledger_by_name("Cash")->id;
    int64_t sales = b.ledger_by_name("Sales")->id;
    int64_t bank = co.ledger("State Bank", "Bank Accounts");
    int64_t od = co.ledger("City OD", "Bank OD A/c");
    int64_t ram = kit::party(co, "Ram Stores");
    int64_t shah = kit::party(co, "Shah Traders", 0, "Sundry Creditors");
    int64_t rent = co.ledger("Rent", "Indirect Expenses");
    int64_t deposit = co.ledger("Deposit", "Current Assets");
    int64_t petty_funds = co.group("Petty Funds", "Current Assets");
    int64_t petty = co.ledger("Petty Box", "Petty Funds");
    std::vector<int64_t> ledgers{cash, sales, bank, od, ram, shah, rent, deposit, petty};
    std::vector<int64_t> types{kit::vtype_id(b, "Receipt"), kit::vtype_id(b, "Payment"), kit::vtype_id(b, "Contra"),
                               kit::vtype_id(b, "Journal"), kit::vtype_id(b, "Sales")};

    void SetUp() override { b.today = 20260615; }

    int64_t pick(int64_t n) { return std::uniform_int_distribution<int64_t>(0, n - 1)(rng); }
    int64_t ledger() { return ledgers[size_t(pick(int64_t(ledgers.size())))]; }
    // Dates crowd onto a few days, some after the working date, one on no calendar day.
    int32_t any_date()
    {
        static const int32_t days[] = {20260401, 20260415, 20260610, 20260611, 20260630,
                                       20260701, 20261231, 20270331, 20260231, 20250331};
        return days[pick(int64_t(std::size(days)))];
    }
    int64_t amount() { return 100 * (1 + pick(5000)) * (pick(5) == 0 ? -1 : 1); }

    // A voucher of two to four entries, most on a cash or bank ledger, balanced or not.
    void new_voucher(Db& db)
    {
        run(db, "INSERT INTO vouchers(vtype,number,date,optional,postdated,cancelled) VALUES(?,'X',?,?,?,?)",
            {types[size_t(pick(int64_t(types.size())))], any_date(), pick(8) == 0, pick(6) == 0, pick(8) == 0});
        const int64_t v = db.scalar_int("SELECT MAX(id) FROM vouchers");
        const int64_t a = amount();
        const int64_t money[] = {cash, bank, od, cash};
        run(db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,0,?,?)",
            {v, pick(6) == 0 ? ledger() : money[pick(4)], a});
        int64_t left = -a;
        const int64_t lines = 1 + pick(3);
        for (int64_t k = 0; k < lines; ++k) {
            const int64_t part = k + 1 == lines ? left + (pick(6) == 0 ? 100 : 0) : left / 3 + 100 * pick(7);
            run(db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)", {v, k + 1, ledger(), part});
            left -= part;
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

    // One random change of the books on the connection (the working date on this one).
    void change(Db& db)
    {
        const int64_t v = some(db, "vouchers"), e = some(db, "entries");
        const int64_t bank_accounts = b.group_by_name("Bank Accounts")->id;
        switch (pick(18)) {
        case 0:
        case 1: new_voucher(db); break;
        case 2: run(db, "DELETE FROM vouchers WHERE id=?", {v}); break;
        case 3: run(db, "UPDATE vouchers SET date=? WHERE id=?", {any_date(), v}); break;
        case 4: run(db, "UPDATE vouchers SET optional=1-IFNULL(optional,0) WHERE id=?", {v}); break;
        case 5: run(db, "UPDATE vouchers SET cancelled=1-IFNULL(cancelled,0) WHERE id=?", {v}); break;
        case 6: run(db, "UPDATE vouchers SET postdated=1-IFNULL(postdated,0) WHERE id=?", {v}); break;
        case 7: run(db, "UPDATE vouchers SET posting=1-posting WHERE id=?", {v}); break;
        case 8: run(db, "UPDATE entries SET amount=? WHERE id=?", {amount(), e}); break;
        case 9: run(db, "UPDATE entries SET ledger=? WHERE id=?", {ledger(), e}); break;
        case 10: run(db, "DELETE FROM entries WHERE id=?", {e}); break;
        case 11:
            run(db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,9,?,?)", {v, ledger(), amount()});
            break;
        case 12:
            // A ledger moved into the bank accounts and out again.
            run(db, "UPDATE ledgers SET grp=CASE grp WHEN ? THEN (SELECT id FROM groups WHERE name='Current Assets') "
                    "ELSE ? END WHERE id=?",
                {bank_accounts, bank_accounts, deposit});
            break;
        case 13:
            // A group moved under Cash-in-Hand and back.
            run(db, "UPDATE groups SET parent=CASE parent WHEN (SELECT id FROM groups WHERE name='Cash-in-Hand') THEN "
                    "(SELECT id FROM groups WHERE name='Current Assets') ELSE (SELECT id FROM groups WHERE "
                    "name='Cash-in-Hand') END WHERE id=?",
                {petty_funds});
            break;
        case 14: run(db, "UPDATE vouchers SET date=20260610.5 WHERE id=?", {v}); break;
        case 15: b.today = b.today == 20260615 ? 20261231 : 20260615; break;
        case 16:
            run(db, "UPDATE vouchers SET vtype=? WHERE id=?", {types[size_t(pick(int64_t(types.size())))], v});
            break;
        default:
            // A ledger moved among the parties or left without a group.
            run(db, "UPDATE ledgers SET grp=? WHERE id=?", {pick(2) ? b.group_by_name("Sundry Debtors")->id : 0, rent});
        }
    }

    void expect_right(Books& on, const char* where)
    {
        for (const Period& p : periods) {
            SCOPED_TRACE(std::string(where) + ", " + p.id);
            EXPECT_EQ(report_rows(on, p.from, p.to), voucher_by_voucher(on, p.from, p.to));
        }
    }
};

TEST_P(CashFlowKept, RandomChangesKeepEveryPeriodRight)
{
    for (int k = 0; k < 80; ++k) new_voucher(b.db);
    expect_right(b, "new books");
    EXPECT_EQ(marks(b.db), 0);
    ASSERT_NE(kept_rows(b.db), "");

    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        kit::change_and_check(
            b, co.db_path(), round, 5, 5, [this](int64_t n) { return pick(n); }, [this](Db& db) { change(db); },
            [this](Books& on, const char* where) { expect_right(on, where); });
        // Every date has been read: the kept rows are a fresh fill and no mark is left.
        const std::string kept = kept_rows(b.db);
        EXPECT_EQ(marks(b.db), 0);
        run(b.db, "INSERT INTO cash_flow_marks(date) VALUES(0)");
        EXPECT_EQ(report_rows(b, 10000101, 99991231), voucher_by_voucher(b, 10000101, 99991231));
        EXPECT_EQ(kept_rows(b.db), kept);
        EXPECT_EQ(marks(b.db), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, CashFlowKept, ::testing::Values(1u, 20260610u, 77u, 4242u));

// Vouchers in the year: more than the window's connection works out at once.
constexpr int kVouchers = 12000;

TEST(CashFlowKeptBig, ANothingMarkedCashFlowIsNotBuiltSlowly)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t party = co.ledger("Bulk Party", "Sundry Debtors");
    const int64_t rent = co.ledger("Rent", "Indirect Expenses");
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t receipt = b.vtype_by_name("Receipt")->id;
    run(b.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) INSERT INTO "
              "vouchers(vtype,number,date,party) SELECT ?, 'R'||i, "
              "CAST(strftime('%Y%m%d', '2026-04-01', '+'||(i % 20)||' days') AS INTEGER), ? FROM n",
        {kVouchers, receipt, party});
    run(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 1, ?, 100+id FROM vouchers", {cash});
    run(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) SELECT id, 2, CASE id%3 WHEN 0 THEN ? ELSE ? END, "
              "-100-id FROM vouchers",
        {rent, party});
    const RQuery year = kit::period_query("cashflow", 20260401, 20270331);
    // The window's connection works out few stale vouchers in place.
    b.db.limit_kept_work(5000);

    struct Step {
        const char* id;
        const char* sql; // run first (empty: none)
        bool slow;
    } steps[] = {
        {"1 vouchers made by another program: every date stale", "", true},
        {"2 nothing marked", "", false},
        {"3 one voucher's entry altered", "UPDATE entries SET amount=amount+5 WHERE voucher=77", false},
        {"4 a bulk change", "UPDATE entries SET amount=amount+1 WHERE seq=2", true},
        {"5 nothing marked", "", false},
        {"6 a ledger moved into the bank accounts",
         "UPDATE ledgers SET grp=(SELECT id FROM groups WHERE name='Bank Accounts') WHERE name='Rent'", true},
        {"7 nothing marked", "", false},
        {"8 the ledger moved out again",
         "UPDATE ledgers SET grp=(SELECT id FROM groups WHERE name='Indirect Expenses') WHERE name='Rent'", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.id);
        if (*s.sql != '\0') {
            run(b.db, s.sql);
            b.load_masters();
        }
        EXPECT_EQ(builds_slowly(b, year), s.slow);
        // The window's reader gives the right figures either way; a worker's connection
        // works every stale date out and keeps it.
        const std::vector<std::string> want = voucher_by_voucher(b, year.from, year.to);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(report_rows(b, year.from, year.to), want);
        EXPECT_EQ(builds_slowly(b, year), s.slow);
        if (s.slow) {
            Books worker;
            worker.open(co.db_path());
            worker.today = b.today;
            EXPECT_EQ(report_rows(worker, year.from, year.to), want);
        }
        EXPECT_FALSE(builds_slowly(b, year));
        EXPECT_EQ(marks(b.db), 0);
    }
}

}
