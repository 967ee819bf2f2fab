// The kept monthly totals against the plain grouped sums over the entries: thousands of
// random saves, alterations, deletions, cancellations, flag changes, direct row changes and
// rolled-back batches, with the balances of random periods compared after every few, and
// the table itself (and the kept day totals) compared with a fresh fill. Also: the table is rebuilt when it or a
// trigger is missing, and it is never recorded for sync; voucher lists of one ledger and
// their pages agree with the plain query. Balances kept by the ledgers a connection's
// writes touched, and those another connection reads, agree with the plain sums too.
#include "core/balances.h"
#include "core/bills.h"
#include "core/capture.h"
#include "core/month_totals.h"
#include "core/touched_ledgers.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

CompanyInfo three_years() {
    CompanyInfo info = kit::company_info("Busy Traders");
    info.books_from = 20240401;
    info.fy_from = 20240401;
    return info;
}

// The balances exactly as the plain grouped query over every entry gives them.
LedgerTotals plain_ledger_totals(Books& b, int64_t ledger_id, int32_t from, int32_t to) {
    LedgerTotals t;
    const Ledger* ledger = b.ledger_by_id(ledger_id);
    const char nature = ledger ? b.ledger_nature(ledger_id) : 0;
    const bool yearly = nature == 'I' || nature == 'E';
    if (ledger) t.opening = (yearly && b.info.books_from < fy_start(b, from)) ? 0 : ledger->opening;
    Stmt q(b.db, "SELECT SUM(CASE WHEN v.date<? AND v.date>=? THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date>=? AND e.amount>0 THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date>=? AND e.amount<0 THEN -e.amount ELSE 0 END) "
                 "FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=? AND v.date<=? AND " +
                     posting_filter(b, "v"));
    q.bind_int(from).bind_int(yearly ? fy_start(b, from) : 0).bind_int(from).bind_int(from);
    q.bind_int(ledger_id).bind_int(to);
    if (q.step()) {
        t.opening += q.column_int(0);
        t.debit = q.column_int(1);
        t.credit = q.column_int(2);
    }
    return t;
}

std::map<int64_t, LedgerTotals> plain_all_ledger_totals(Books& b, int32_t from, int32_t to) {
    std::map<int64_t, LedgerTotals> totals;
    std::map<int64_t, bool> yearly;
    for (const Ledger& l : b.ledgers) {
        const char nature = b.ledger_nature(l.id);
        yearly[l.id] = nature == 'I' || nature == 'E';
        totals[l.id].opening = (yearly[l.id] && b.info.books_from < fy_start(b, from)) ? 0 : l.opening;
    }
    Stmt q(b.db, "SELECT e.ledger, SUM(CASE WHEN v.date<? THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date<? AND v.date>=? THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date>=? AND e.amount>0 THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date>=? AND e.amount<0 THEN -e.amount ELSE 0 END) "
                 "FROM entries e JOIN vouchers v ON v.id=e.voucher WHERE v.date<=? AND " +
                     posting_filter(b, "v") + " GROUP BY e.ledger");
    q.bind_int(from).bind_int(from).bind_int(fy_start(b, from)).bind_int(from).bind_int(from).bind_int(to);
    while (q.step()) {
        const int64_t id = q.column_int(0);
        LedgerTotals& t = totals[id];
        t.opening += yearly[id] ? q.column_int(2) : q.column_int(1);
        t.debit += q.column_int(3);
        t.credit += q.column_int(4);
    }
    return totals;
}

// The one text the query gives, empty for none.
std::string text_of(Books& b, const std::string& sql) {
    Stmt q(b.db, sql);
    return q.step() ? q.column_text(0) : "";
}

// A voucher counted in the kept figures, by the plain calendar test (SQLite's date
// functions carry an impossible day such as 31-Feb over into March).
const char* const kept_plainly =
    "v.posting=1 AND v.optional=0 AND v.cancelled=0 AND v.postdated=0 AND typeof(v.date)='integer' AND v.date "
    "BETWEEN 10000101 AND 99991231 AND CAST(strftime('%Y%m%d', printf('%04d-%02d-%02d', v.date/10000, "
    "v.date/100%100, v.date%100), '+0 days') AS INTEGER)=v.date ";

// The kept table (the monthly totals, or with `days` the day totals), and what a fresh fill
// from the entries would hold.
std::string kept_rows(Books& b, bool days = false) {
    const std::string period = days ? "date" : "month";
    const std::string table = days ? "ledger_days" : "month_totals";
    return text_of(b, "SELECT group_concat(ledger||':'||" + period + "||':'||debit||':'||credit||':'||lines, ' ') FROM "
                      "(SELECT * FROM " + table + " WHERE lines<>0 ORDER BY ledger, " + period + ")");
}
std::string fresh_rows(Books& b, bool days = false) {
    const std::string period = days ? "v.date" : "(v.date/100)";
    return text_of(b, "SELECT group_concat(r, ' ') FROM (SELECT e.ledger||':'||" + period + "||':'||"
                      "SUM(max(e.amount,0))||':'||SUM(max(-e.amount,0))||':'||COUNT(*) AS r FROM vouchers v JOIN "
                      "entries e ON e.voucher=v.id WHERE " + std::string(kept_plainly) +
                          "GROUP BY e.ledger, " + period + " ORDER BY e.ledger, " + period + ")");
}
std::string kept_day_rows(Books& b) { return kept_rows(b, true); }
std::string fresh_day_rows(Books& b) { return fresh_rows(b, true); }

// The kept party lines per type and date, and a fresh fill from the entries.
std::string kept_party_rows(Books& b) {
    return text_of(b, "SELECT group_concat(vtype||':'||date||':'||amount, ' ') FROM "
                      "(SELECT * FROM party_days WHERE amount<>0 ORDER BY vtype, date)");
}
std::string fresh_party_rows(Books& b) {
    return text_of(b, "SELECT group_concat(r, ' ') FROM (SELECT v.vtype||':'||v.date||':'||SUM(abs(e.amount)) AS r "
                      "FROM vouchers v JOIN entries e ON e.voucher=v.id AND e.ledger=v.party WHERE " +
                          std::string(kept_plainly) +
                          "GROUP BY v.vtype, v.date HAVING SUM(abs(e.amount))<>0 ORDER BY v.vtype, v.date)");
}

// Each ledger's net over the posted entries dated on or before the date, by the plain query.
std::map<int64_t, int64_t> plain_nets_through(Books& b, int32_t date) {
    std::map<int64_t, int64_t> nets;
    Stmt q(b.db, "SELECT e.ledger, SUM(e.amount) FROM entries e JOIN vouchers v ON v.id=e.voucher "
                 "WHERE v.date<=? AND " + posting_filter(b, "v") + " GROUP BY e.ledger");
    q.bind_int(date);
    while (q.step()) nets[q.column_int(0)] = q.column_int(1);
    return nets;
}

std::string text(const LedgerTotals& t) {
    return std::to_string(t.opening) + "/" + std::to_string(t.debit) + "/" + std::to_string(t.credit);
}

std::string text(const std::map<int64_t, LedgerTotals>& m) {
    std::string s;
    for (const auto& [id, t] : m) s += std::to_string(id) + "=" + text(t) + " ";
    return s;
}

class MonthTotals : public ::testing::Test {
protected:
    kit::Company co{three_years()};
    // The open company; a new object after every reopen.
    Books& B() { return co.books(); }
    std::mt19937 rng{20260415};
    std::mt19937 dates_rng{20261231};
    std::vector<int64_t> ledgers;
    std::vector<int64_t> vouchers;

    void SetUp() override {
        ledgers = {B().ledger_by_name("Cash")->id,
                   B().ledger_by_name("Sales")->id,
                   co.ledger("HDFC Bank", "Bank Accounts", 1234500),
                   co.ledger("Rent", "Indirect Expenses"),
                   co.ledger("Commission", "Indirect Incomes", -50000),
                   co.ledger("Ram Stores", "Sundry Debtors", 77700),
                   co.ledger("Shah Traders", "Sundry Creditors"),
                   co.ledger("Capital", "Capital Account", -10000000)};
        co.exec("UPDATE ledgers SET opening=-900000 WHERE id=" + std::to_string(ledgers[1]));
    }

    int64_t pick(int64_t n) { return std::uniform_int_distribution<int64_t>(0, n - 1)(rng); }
    bool chance(int per_cent) { return pick(100) < per_cent; }

    // Dates over three years, often on a month's edges.
    int32_t any_date() {
        const int32_t months[] = {202403, 202404, 202405, 202412, 202502, 202503, 202504, 202509,
                                  202602, 202603, 202604, 202605, 202606, 202612, 202701, 202703};
        const int64_t m = months[pick(std::size(months))];
        const int last = days_in_month(m);
        const int day = chance(25) ? 1 : chance(30) ? last : static_cast<int>(1 + pick(last));
        return static_cast<int32_t>(m * 100 + day);
    }
    // A day that is no calendar day, as an import or a peer might write one.
    int32_t odd_date() {
        const int32_t odd[] = {20260231, 20250400, 20261305, 20270229, 20260132};
        return odd[pick(std::size(odd))];
    }
    int32_t any_bound() {
        switch (pick(10)) {
        case 0: return 0;
        case 1: return 99991231;
        case 2: return odd_date();
        default: return any_date();
        }
    }

    Voucher random_voucher() {
        static const char* const types[] = {"Journal", "Payment", "Receipt", "Journal", "Memorandum", "Sales",
                                            "Credit Note", "Purchase"};
        std::vector<Entry> lines;
        int64_t sum = 0;
        const int n = 1 + static_cast<int>(pick(3));
        for (int i = 0; i < n; ++i) {
            const int64_t amount = (chance(50) ? 1 : -1) * (1 + pick(chance(10) ? 100000000 : 50000));
            lines.push_back(kit::line_of(ledgers[pick(ledgers.size())], amount));
            sum += amount;
        }
        lines.push_back(kit::line_of(ledgers[pick(ledgers.size())], -sum));
        if (chance(5)) lines.push_back(kit::line_of(ledgers[pick(ledgers.size())], 0));
        Voucher v = kit::voucher(B(), types[pick(std::size(types))], any_date(), lines);
        v.optional = chance(8);
        v.postdated = chance(12);
        // Often one of the lines' ledgers is the party, now and then another one.
        if (chance(60)) v.party = chance(85) ? lines[pick(lines.size())].ledger : ledgers[pick(ledgers.size())];
        return v;
    }

    int64_t any_voucher() { return vouchers.empty() ? 0 : vouchers[pick(vouchers.size())]; }

    void sql(const std::string& text, std::initializer_list<int64_t> args) {
        Stmt q(B().db, text);
        for (int64_t a : args) q.bind_int(a);
        q.run();
    }

    int failures = 0;

    // One random change to the books, through the savers or straight to the rows. A change
    // the books refuse (a validation, a constraint) changes nothing and is counted.
    void change() {
        try {
            one_change();
        } catch (const std::runtime_error&) {
            ++failures;
        }
    }
    int last_kind = -1;
    void one_change() {
        const int64_t id = any_voucher();
        last_kind = static_cast<int>(pick(16));
        switch (last_kind) {
        case 0:
        case 1:
        case 2: { // a new voucher
            Voucher v = random_voucher();
            vouchers.push_back(save_voucher(B(), v));
            break;
        }
        case 3:
        case 4: { // an alteration: new date, lines and flags
            if (!id) break;
            Voucher v = load_voucher(B(), id);
            Voucher r = random_voucher();
            if (chance(70)) v.date = r.date;
            if (chance(60)) v.entries = r.entries;
            v.optional = r.optional;
            v.postdated = r.postdated;
            save_voucher(B(), v);
            break;
        }
        case 5: // deleted through the books
            if (id) {
                delete_voucher(B(), id);
                vouchers.erase(std::find(vouchers.begin(), vouchers.end(), id));
            }
            break;
        case 6:
            if (id) cancel_voucher(B(), id);
            break;
        case 7: // flags as an import or a peer writes them, NULL included
            if (id) {
                static const char* const flags[] = {"optional", "postdated", "cancelled", "posting"};
                const std::string flag = flags[pick(4)];
                if (chance(10)) sql("UPDATE vouchers SET " + flag + "=NULL WHERE id=?", {id});
                else sql("UPDATE vouchers SET " + flag + "=? WHERE id=?", {pick(2), id});
            }
            break;
        case 8:
            if (!id) break;
            if (chance(60)) sql("UPDATE vouchers SET date=? WHERE id=?", {chance(30) ? odd_date() : any_date(), id});
            else if (chance(50)) sql("UPDATE vouchers SET party=? WHERE id=?", {ledgers[pick(ledgers.size())], id});
            else if (chance(50)) // through a second connection, as another copy of the program writes
                kit::raw_sql(co.db_path(), "UPDATE vouchers SET party=" + std::to_string(ledgers[pick(ledgers.size())]) +
                                               ", date=" + std::to_string(any_date()) + " WHERE id=" + std::to_string(id));
            else sql("UPDATE vouchers SET vtype=? WHERE id=?", {kit::vtype_id(B(), chance(50) ? "Sales" : "Journal"), id});
            break;
        case 9: // one line changed, moved or removed
            if (id) {
                const int64_t line = B().db.scalar_int("SELECT MIN(id) FROM entries WHERE voucher=?", id);
                if (!line) break;
                switch (pick(4)) {
                case 0: sql("UPDATE entries SET amount=amount+? WHERE id=?", {pick(20001) - 10000, line}); break;
                case 1: sql("UPDATE entries SET ledger=? WHERE id=?", {ledgers[pick(ledgers.size())], line}); break;
                case 2: sql("UPDATE entries SET voucher=? WHERE id=?", {any_voucher(), line}); break; // never 0 here
                default: sql("DELETE FROM entries WHERE id=?", {line});
                }
            }
            break;
        case 10:
            if (id) sql("INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,9,?,?)",
                        {id, ledgers[pick(ledgers.size())], pick(100001) - 50000});
            break;
        case 11: { // a batch deletion given up: everything comes back
            if (vouchers.size() < 3) break;
            BulkDelete batch(B(), {vouchers[0], vouchers[1], vouchers[2]});
            batch.step(2);
            batch.cancel();
            break;
        }
        case 12: { // writes undone by a savepoint
            Tx tx(B().db);
            Voucher v = random_voucher();
            v.optional = false;
            save_voucher(B(), v);
            if (id) sql("UPDATE vouchers SET date=? WHERE id=?", {any_date(), id});
            break;
        }
        case 13: // a voucher row re-keyed, as a merge might
            if (id && chance(20)) {
                const int64_t fresh = B().db.scalar_int("SELECT MAX(id)+1000 FROM vouchers");
                sql("PRAGMA foreign_keys=OFF", {});
                sql("UPDATE vouchers SET id=? WHERE id=?", {fresh, id});
                sql("UPDATE entries SET voucher=? WHERE voucher=?", {fresh, id});
                sql("PRAGMA foreign_keys=ON", {});
                std::replace(vouchers.begin(), vouchers.end(), id, fresh);
            }
            break;
        default: // the working date moves, so post-dated vouchers come and go
            B().today = any_date();
        }
    }

    void compare(const std::string& where) {
        ASSERT_EQ(kept_rows(B()), fresh_rows(B())) << where;
        ASSERT_EQ(kept_day_rows(B()), fresh_day_rows(B())) << where;
        ASSERT_EQ(kept_party_rows(B()), fresh_party_rows(B())) << where;
        for (int i = 0; i < 4; ++i) {
            int32_t from = any_bound(), to = any_bound();
            if (chance(80) && from > to) std::swap(from, to);
            SCOPED_TRACE(where + " period " + std::to_string(from) + " to " + std::to_string(to) + " today " +
                         std::to_string(B().today));
            ASSERT_EQ(text(all_ledger_totals(B(), from, to)), text(plain_all_ledger_totals(B(), from, to)));
            const int64_t ledger = ledgers[pick(ledgers.size())];
            ASSERT_EQ(text(ledger_totals(B(), ledger, from, to)), text(plain_ledger_totals(B(), ledger, from, to)));
        }
        // Several dates at once, repeats and any order included, drawn from their own
        // generator so the changes above stay the same.
        std::swap(rng, dates_rng);
        std::vector<int32_t> dates;
        for (int i = 0, n = static_cast<int>(pick(6)); i < n; ++i) dates.push_back(any_bound());
        if (!dates.empty() && chance(30)) dates.push_back(dates.front());
        std::swap(rng, dates_rng);
        const auto nets = ledger_nets_through(B(), dates);
        ASSERT_EQ(nets.size(), dates.size());
        for (size_t k = 0; k < dates.size(); ++k) {
            SCOPED_TRACE(where + " nets through " + std::to_string(dates[k]) + " today " + std::to_string(B().today));
            const std::map<int64_t, int64_t> sorted(nets[k].begin(), nets[k].end());
            ASSERT_EQ(sorted, plain_nets_through(B(), dates[k]));
        }
    }
};

TEST_F(MonthTotals, AgreeWithThePlainSumsOverRandomChanges) {
    // A ledger that the masters in memory do not know, met only in the entries.
    sql("INSERT INTO ledgers(id,name,grp) VALUES(9001,'Ghost',1)", {});
    ledgers.push_back(9001);
    ASSERT_EQ(B().ledger_by_id(9001), nullptr);

    B().today = 20260415;
    for (int i = 0; i < 400; ++i) change();
    compare("after the first 400 changes");
    for (int round = 0; round < 120; ++round) {
        for (int i = 0; i < 25; ++i) change();
        compare("round " + std::to_string(round));
        if (HasFatalFailure()) return;
    }
    EXPECT_GT(vouchers.size(), 150u);
    EXPECT_LT(failures, 1000);
    EXPECT_GT(B().db.scalar_int("SELECT COUNT(*) FROM month_totals WHERE lines<>0"), 50);
    EXPECT_GT(B().db.scalar_int("SELECT COUNT(*) FROM ledger_days WHERE lines<>0"), 100);
    EXPECT_GT(B().db.scalar_int("SELECT COUNT(*) FROM party_days WHERE amount<>0"), 30);
}

// Balances kept the way a pick list keeps them: read whole once, then only the ledgers
// this connection's writes touched; read whole again when the working date moved or
// another connection wrote.
struct KeptBalances {
    KeptBalances(Books& books, int32_t from_day, int32_t to_day) : b(books), from(from_day), to(to_day) {}
    Books& b;
    int32_t from, to;
    std::map<int64_t, LedgerTotals> totals;
    int32_t today = 0;
    int64_t version = -1;
    int whole = 0, partial = 0;

    void refresh() {
        const int64_t now = b.db.scalar_int("PRAGMA data_version");
        if (today != b.today || version != now) {
            watch_ledgers(b.db);
            totals = all_ledger_totals(b, from, to);
            today = b.today;
            version = now;
            ++whole;
            return;
        }
        const TouchedLedgers t = take_touched_ledgers(b.db);
        if (t.all) {
            totals = all_ledger_totals(b, from, to);
            ++whole;
            return;
        }
        const auto some = some_ledger_totals(b, t.ids, from, to);
        for (int64_t id : t.ids) {
            auto at = some.find(id);
            if (at == some.end()) totals.erase(id);
            else totals[id] = at->second;
        }
        ++partial;
    }
};

TEST_F(MonthTotals, KeptBalancesAndASecondConnectionAgreeWithThePlainSums) {
    sql("INSERT INTO ledgers(id,name,grp) VALUES(9001,'Ghost',1)", {});
    ledgers.push_back(9001);
    B().today = 20260415;
    for (int i = 0; i < 100; ++i) change();
    Books other;
    other.open(co.db_path());
    KeptBalances kept{B(), 20250401, 20260415};
    kept.refresh();
    for (int round = 0; round < 80; ++round) {
        const int n = static_cast<int>(pick(6));
        for (int i = 0; i < n; ++i) change();
        if (chance(15)) { // the other connection writes a voucher of its own on a random day
            Stmt q(other.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,7,?,?)");
            if (const int64_t id = any_voucher()) q.bind_int(id).bind_int(ledgers[pick(ledgers.size())]).bind_int(4321).run();
        }
        if (chance(5)) co.exec("UPDATE groups SET nature=nature WHERE id=(SELECT MIN(id) FROM groups)");
        SCOPED_TRACE("round " + std::to_string(round) + " today " + std::to_string(B().today));
        kept.refresh();
        ASSERT_EQ(text(kept.totals), text(plain_all_ledger_totals(B(), kept.from, kept.to)));
        // Any few ledgers on their own, for any period.
        int32_t from = any_bound(), to = any_bound();
        if (from > to) std::swap(from, to);
        std::vector<int64_t> some;
        for (int i = 0, k = 1 + static_cast<int>(pick(3)); i < k; ++i) some.push_back(ledgers[pick(ledgers.size())]);
        const auto whole = plain_all_ledger_totals(B(), from, to);
        std::map<int64_t, LedgerTotals> want;
        for (int64_t id : some)
            if (whole.count(id)) want[id] = whole.at(id);
        ASSERT_EQ(text(some_ledger_totals(B(), some, from, to)), text(want));
        // The other connection (which knows the ghost ledger from its masters) reads the
        // same figures.
        other.today = B().today;
        ASSERT_EQ(text(all_ledger_totals(other, from, to)), text(plain_all_ledger_totals(other, from, to)));
        ASSERT_EQ(kept_rows(other), fresh_rows(other));
        ASSERT_EQ(kept_day_rows(other), fresh_day_rows(other));
    }
    EXPECT_GT(kept.partial, 30);
    EXPECT_GT(kept.whole, 3);
}

TEST_F(MonthTotals, KnownFigures) {
    B().today = 20260415;
    const int64_t cash = ledgers[0], rent = ledgers[3];
    auto pay = [&](int64_t amount, int32_t date) {
        Voucher v = kit::voucher(B(), "Payment", date, {kit::line_of(rent, amount), kit::line_of(cash, -amount)});
        return save_voucher(B(), v);
    };
    pay(100000, 20260331);
    const int64_t april = pay(20000, 20260410);
    pay(3000, 20260430);
    Voucher later = kit::voucher(B(), "Payment", 20260420, {kit::line_of(rent, 400), kit::line_of(cash, -400)});
    later.postdated = true;
    save_voucher(B(), later);

    EXPECT_EQ(kept_rows(B()), std::to_string(cash) + ":202603:0:100000:1 " + std::to_string(cash) +
                                ":202604:0:23000:2 " + std::to_string(rent) + ":202603:100000:0:1 " +
                                std::to_string(rent) + ":202604:23000:0:2");
    // Rent restarts in April; the post-dated voucher counts once its day has come.
    EXPECT_EQ(ledger_totals(B(), rent, 20260401, 20260430), (LedgerTotals{0, 23000, 0}));
    EXPECT_EQ(ledger_totals(B(), rent, 20260411, 20260430), (LedgerTotals{20000, 3000, 0}));
    B().today = 20260420;
    EXPECT_EQ(ledger_totals(B(), rent, 20260411, 20260430), (LedgerTotals{20000, 3400, 0}));
    EXPECT_EQ(all_ledger_totals(B(), 20260401, 20260415)[cash], (LedgerTotals{-100000, 0, 20000}));

    // Moving a voucher to another month moves its lines; cancelling takes them out.
    Voucher v = load_voucher(B(), april);
    v.date = 20260505;
    save_voucher(B(), v);
    EXPECT_EQ(ledger_totals(B(), rent, 20260501, 20260531), (LedgerTotals{3400, 20000, 0}));
    cancel_voucher(B(), april);
    EXPECT_EQ(ledger_totals(B(), rent, 20260501, 20260531), (LedgerTotals{3400, 0, 0}));
    EXPECT_EQ(kept_rows(B()), fresh_rows(B()));
    EXPECT_EQ(kept_day_rows(B()), fresh_day_rows(B()));
    delete_voucher(B(), april);
    EXPECT_EQ(kept_rows(B()), fresh_rows(B()));
    EXPECT_EQ(kept_day_rows(B()), fresh_day_rows(B()));
}

TEST_F(MonthTotals, RebuiltWhenMissingAndNeverRecordedForSync) {
    B().today = 20270331;
    for (int i = 0; i < 60; ++i) change();
    const std::string kept = kept_rows(B());
    ASSERT_EQ(kept, fresh_rows(B()));
    ASSERT_FALSE(kept.empty());
    const std::string kept_days = kept_day_rows(B());
    ASSERT_EQ(kept_days, fresh_day_rows(B()));

    // A file from before the totals, or one that lost the table: filled again on open.
    co.exec("DROP TABLE month_totals");
    co.exec("DROP TABLE ledger_days");
    co.exec("DROP TABLE party_days");
    co.reopen();
    EXPECT_EQ(kept_rows(B()), kept);
    EXPECT_EQ(kept_day_rows(B()), kept_days);
    EXPECT_EQ(kept_party_rows(B()), fresh_party_rows(B()));
    ASSERT_FALSE(kept_party_rows(B()).empty());

    // A lost trigger: the totals may have gone stale meanwhile, so they are filled afresh.
    co.exec("DROP TRIGGER mt_entries_ai");
    co.exec("DROP TRIGGER ld_entries_ai");
    co.exec("DROP TRIGGER pd_entries_ai");
    Voucher v = random_voucher();
    v.optional = v.postdated = false;
    v.vtype = kit::vtype_id(B(), "Journal");
    v.party = v.entries.front().ledger;
    v.entries.front().amount += 1;
    v.entries.back().amount -= 1;
    save_voucher(B(), v);
    EXPECT_NE(kept_rows(B()), fresh_rows(B()));
    EXPECT_NE(kept_day_rows(B()), fresh_day_rows(B()));
    EXPECT_NE(kept_party_rows(B()), fresh_party_rows(B()));
    co.reopen();
    EXPECT_EQ(kept_rows(B()), fresh_rows(B()));
    EXPECT_EQ(kept_day_rows(B()), fresh_day_rows(B()));
    EXPECT_EQ(kept_party_rows(B()), fresh_party_rows(B()));

    // Only the voucher is queued for sync; the totals have no capture of their own.
    docsync::clear_outbox(B().db);
    for (int i = 0; i < 20; ++i) change();
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sync_outbox WHERE kind<>'voucher'"), 0);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM sqlite_master WHERE type='trigger' AND tbl_name IN "
                        "('month_totals','ledger_days','party_days')"), 0);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM pragma_table_info('month_totals') WHERE name='uid'"), 0);
}

TEST_F(MonthTotals, LedgerListsAndPagesAgreeWithThePlainQuery) {
    B().today = 20270331;
    for (int i = 0; i < 1500; ++i) change();
    // Parties named on vouchers that carry no line of theirs still list the voucher.
    for (int i = 0; i < 30; ++i)
        if (const int64_t id = any_voucher()) sql("UPDATE vouchers SET party=? WHERE id=?", {ledgers[5], id});

    auto ids = [](const std::vector<VoucherRow>& rows) {
        std::vector<int64_t> out;
        for (const VoucherRow& r : rows) out.push_back(r.id);
        return out;
    };
    for (int round = 0; round < 40; ++round) {
        int32_t from = any_date(), to = any_date();
        if (from > to) std::swap(from, to);
        const int64_t ledger = ledgers[pick(ledgers.size())];
        SCOPED_TRACE(std::to_string(ledger) + " " + std::to_string(from) + " to " + std::to_string(to));
        std::vector<int64_t> want;
        {
            Stmt q(B().db, "SELECT v.id FROM vouchers v WHERE v.date BETWEEN ? AND ? AND (v.party=? OR EXISTS("
                         "SELECT 1 FROM entries x WHERE x.voucher=v.id AND x.ledger=?)) ORDER BY v.date, v.id");
            q.bind_int(from).bind_int(to).bind_int(ledger).bind_int(ledger);
            while (q.step()) want.push_back(q.column_int(0));
        }
        const std::vector<VoucherRow> all = list_vouchers(B(), from, to, "", ledger, 0);
        ASSERT_EQ(ids(all), want);
        // Every row as the unfiltered list shows it.
        const std::vector<VoucherRow> every = list_vouchers(B(), from, to, "", 0, 0);
        for (const VoucherRow& r : all) {
            auto at = std::find_if(every.begin(), every.end(), [&](const VoucherRow& e) { return e.id == r.id; });
            ASSERT_NE(at, every.end());
            EXPECT_EQ(at->party_name, r.party_name);
            EXPECT_EQ(at->debit, r.debit);
            EXPECT_EQ(at->credit, r.credit);
        }
        // Pages by offset and pages continued after the last row give the same rows.
        const size_t size = 1 + static_cast<size_t>(pick(7));
        const std::string base = chance(30) ? "Journal" : "";
        const int64_t filter_ledger = chance(50) ? ledger : 0;
        const std::vector<VoucherRow> whole = list_vouchers(B(), from, to, base, filter_ledger, 0);
        std::vector<VoucherRow> by_offset, by_key;
        for (size_t off = 0;; off += size) {
            auto page = list_vouchers(B(), from, to, base, filter_ledger, 0, VoucherPage{size, off});
            ASSERT_LE(page.size(), size);
            by_offset.insert(by_offset.end(), page.begin(), page.end());
            if (page.size() < size) break;
        }
        VoucherPage next{size};
        for (;;) {
            auto page = list_vouchers(B(), from, to, base, filter_ledger, 0, next);
            by_key.insert(by_key.end(), page.begin(), page.end());
            if (page.size() < size) break;
            next = VoucherPage::after(page.back(), size);
        }
        EXPECT_EQ(ids(by_offset), ids(whole));
        EXPECT_EQ(ids(by_key), ids(whole));
    }
}

} // namespace
