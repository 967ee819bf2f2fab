// A date between two steps of one month is valued from the state the kept months left at
// the month before and that month's lines alone: after back-dated inserts, edits and
// deletes, the figures of every valuation method equal those of each item's movements
// valued from the start, and the item steps kept in the file are not read at all.
#include "core/books.h"
#include "core/db.h"
#include "core/kept_figures.h"
#include "core/schema_audit.h"
#include "core/stock.h"
#include "core/stock_kept.h"
#include "core/stock_months.h"
#include "core/stock_states.h"
#include "tests/core/random_stock.h"
#include "tests/kit/stock_rows.h"
#include "util/dates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using kit::RandomStock;
using kit::stock_line;

// Days early, in the middle and late in the months the random vouchers fall in, and their ends.
std::vector<int32_t> days()
{
    std::vector<int32_t> out;
    for (int32_t month : {202603, 202604, 202606, 202609, 202612, 202702, 202703, 202704, 202705, 202709, 202803})
        for (int32_t day : {1, 9, 16, 27, 28}) out.push_back(month * 100 + day);
    for (int32_t month : {202604, 202612, 202702, 202703, 202803}) out.push_back(month_end(month * 100 + 1));
    return out;
}

// from the books' start, after a month without vouchers, and inside a month's steps
const int32_t kFroms[] = {0, 20260710, 20260415};

// The closing values at every day and each item's figures up to it, through the connection.
std::vector<std::string> figures(Books& b)
{
    std::vector<std::string> out;
    const std::vector<int32_t> ds = days();
    const std::vector<int64_t> closing = closing_stock_values(b, ds);
    for (size_t k = 0; k < ds.size(); ++k) out.push_back(std::to_string(ds[k]) + " " + std::to_string(closing[k]));
    for (int32_t from : kFroms) {
        const int32_t f = from == 0 ? b.info.books_from : from;
        for (int32_t d : ds) {
            if (d < f) continue;
            const std::vector<StockValue> v = all_stock_figures(b, f, d);
            for (size_t i = 0; i < v.size(); ++i)
                out.push_back(stock_line(std::to_string(f) + "-" + std::to_string(d) + " " + b.items[i].name, v[i]));
        }
    }
    return out;
}

// The same, each item's movements valued from the start on its own.
std::vector<std::string> full_figures(Books& b)
{
    std::vector<std::string> out;
    const std::vector<int32_t> ds = days();
    for (int32_t d : ds) {
        int64_t sum = 0;
        for (const Item& item : b.items) sum += stock_valuation(b, item.id, b.info.books_from, d).close_value;
        out.push_back(std::to_string(d) + " " + std::to_string(sum));
    }
    for (int32_t from : kFroms) {
        const int32_t f = from == 0 ? b.info.books_from : from;
        for (int32_t d : ds) {
            if (d < f) continue;
            for (const Item& item : b.items) {
                StockValue v = stock_valuation(b, item.id, f, d);
                v.by_place.clear(); // all_stock_figures has none
                out.push_back(stock_line(std::to_string(f) + "-" + std::to_string(d) + " " + item.name, v));
            }
        }
    }
    return out;
}

// The first line that differs, or "" when none does.
std::string first_difference(const std::vector<std::string>& got, const std::vector<std::string>& want)
{
    for (size_t k = 0; k < std::max(got.size(), want.size()); ++k) {
        const std::string g = k < got.size() ? got[k] : "(none)", w = k < want.size() ? want[k] : "(none)";
        if (g != w) return g + " instead of " + w;
    }
    return "";
}

std::vector<std::string> figures_of(const std::string& path)
{
    Books fresh;
    fresh.open(path);
    return figures(fresh);
}

// One random back-dated insert, edit or delete.
void change(RandomStock& r, int n)
{
    kit::Company& co = r.co;
    auto any = [&](const std::string& sql) {
        const int64_t count = co.scalar("SELECT COUNT(*) FROM (" + sql + ")");
        return count == 0 ? int64_t(0)
                          : co.scalar(sql + " ORDER BY id LIMIT 1 OFFSET " + std::to_string(r.pick(0, count - 1)));
    };
    const std::string v = std::to_string(any("SELECT id FROM vouchers WHERE id IN (SELECT voucher FROM inv)"));
    const std::string line = std::to_string(any("SELECT id FROM inv"));
    switch (r.pick(0, 5)) {
    case 0:
    case 1: r.voucher(n); break; // on a random day, mostly before later vouchers
    case 2: co.exec("UPDATE inv SET qty=qty+1.5, amount=amount+700 WHERE id=" + line); break;
    case 3: co.exec("UPDATE vouchers SET date=" + std::to_string(r.date()) + " WHERE id=" + v); break;
    case 4: co.exec("DELETE FROM vouchers WHERE id=" + v); break;
    default:
        co.exec("UPDATE inv SET item=" + std::to_string(r.items[size_t(r.pick(0, int64_t(r.items.size()) - 1))]) +
                " WHERE id=" + line);
        break;
    }
}

TEST(StockMonthTail, MidMonthFiguresEqualEveryItemValuedFromTheStart)
{
    for (unsigned seed : {3u, 31u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomStock r(seed, false, 16); // four items of each valuation method
        ASSERT_EQ(first_difference(figures_of(r.co.db_path()), full_figures(r.b)), "");
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            for (int k = 0; k < 4; ++k) change(r, 1000 + round * 10 + k);
            // The changes' own connection mends its months; a fresh one reads the kept ones.
            const std::vector<std::string> full = full_figures(r.b);
            ASSERT_EQ(first_difference(figures(r.b), full), "");
            ASSERT_EQ(first_difference(figures_of(r.co.db_path()), full), "");
        }
    }
}

// The figures of one period asked again through the connection that changed the books
// (as Home does after a save) take the untouched items' figures as they were: after every
// kind of change, an item valued another way and an item added, they equal each item's
// movements valued from the start.
TEST(StockMonthTail, FiguresAskedAgainAfterOwnChangesEqualEveryItemValuedFromTheStart)
{
    RandomStock r(8, false, 16);
    Books& b = r.b;
    auto full = [&](int32_t to) {
        std::vector<std::string> out;
        for (const Item& item : b.items) {
            StockValue v = stock_valuation(b, item.id, b.info.books_from, to);
            v.by_place.clear();
            out.push_back(stock_line(item.name, v));
        }
        return out;
    };
    auto asked = [&](int32_t to) {
        std::vector<std::string> out;
        const std::vector<StockValue> v = all_stock_figures(b, b.info.books_from, to);
        for (size_t i = 0; i < v.size(); ++i) out.push_back(stock_line(b.items[i].name, v[i]));
        return out;
    };
    for (int32_t to : {20261216, 20270331}) {
        SCOPED_TRACE(to);
        ASSERT_EQ(first_difference(asked(to), full(to)), "");
        for (int round = 0; round < 12; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            if (round == 5) {
                Item it = *b.item_by_id(r.items[3]);
                it.valuation = it.valuation == "FIFO" ? "Avg. Cost" : "FIFO";
                save_item(b, it, nullptr);
            } else if (round == 9) {
                Item it;
                it.name = "Late Item " + std::to_string(to);
                it.valuation = "FIFO";
                std::vector<ItemOpening> open{{.godown = r.godown(), .qty = 7, .amount = 7000}};
                r.items.push_back(save_item(b, it, &open));
            } else {
                change(r, 2000 + round);
            }
            ASSERT_EQ(first_difference(asked(to), full(to)), "");
        }
    }
}

// States kept by an earlier version, in rows of month and item alone, are moved into the
// present rows on opening and serve as before.
TEST(StockMonthTail, StatesOfTheEarlierLayoutAreMoved)
{
    RandomStock r(27, false, 16);
    kit::Company& co = r.co;
    const std::vector<std::string> full = full_figures(r.b);
    ASSERT_EQ(first_difference(figures_of(co.db_path()), full), "");
    const std::string all = "SELECT group_concat(month||' '||item||' '||hex(state)) FROM (SELECT * FROM stock_states "
                            "ORDER BY month, item)";
    const std::string states = co.text(all);
    ASSERT_FALSE(states.empty());
    co.exec("CREATE TABLE old_states(month INTEGER NOT NULL, item INTEGER NOT NULL, state BLOB NOT NULL,"
            " PRIMARY KEY(month,item)) WITHOUT ROWID;"
            "INSERT INTO old_states SELECT month,item,state FROM stock_states; DROP TABLE stock_states;"
            "ALTER TABLE old_states RENAME TO stock_states;"
            "CREATE INDEX ix_stock_states_item ON stock_states(item)");
    co.close();
    Books fresh;
    fresh.open(co.db_path());
    EXPECT_EQ(fresh.db.scalar_int("SELECT COUNT(*) FROM pragma_table_info('stock_states') WHERE name='id'"), 1);
    EXPECT_TRUE(schema_is_own(fresh.db)); // as a new file has it: the next open checks nothing more
    Stmt st(fresh.db, all);
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.column_text(0), states);
    // Valued from the moved states, the item steps kept in the file spoilt.
    sql_exec(fresh.db, "DROP TRIGGER sk_kept_au; UPDATE stock_kept SET steps=X'00'");
    const std::vector<int64_t> closing = closing_stock_values(fresh, {20261216});
    int64_t sum = 0;
    for (const Item& item : fresh.items) sum += stock_valuation(fresh, item.id, fresh.info.books_from, 20261216).close_value;
    EXPECT_EQ(closing.front(), sum);
    EXPECT_EQ(fresh.db.scalar_int("SELECT COUNT(*) FROM stock_kept WHERE steps=X'00'"),
              fresh.db.scalar_int("SELECT COUNT(*) FROM stock_kept"));
}

TEST(StockMonthTail, MidMonthFiguresReadNoItemSteps)
{
    RandomStock r(12, false, 16);
    kit::Company& co = r.co;
    // A count needs its place's book quantity: those items are valued from their steps.
    co.exec("DELETE FROM vouchers WHERE vtype IN (SELECT id FROM vtypes WHERE base='Physical Stock')");
    const std::vector<std::string> full = full_figures(r.b);
    ASSERT_EQ(first_difference(figures_of(co.db_path()), full), ""); // fills the kept steps and months
    ASSERT_EQ(co.scalar("SELECT COUNT(*) FROM stock_marks"), 0);
    // The kept steps spoilt behind the triggers' back: reading any would write it again.
    const std::string trigger = co.text("SELECT sql FROM sqlite_master WHERE name='sk_kept_au'");
    ASSERT_FALSE(trigger.empty());
    co.exec("DROP TRIGGER sk_kept_au; UPDATE stock_kept SET steps=X'00'; " + trigger);
    const int64_t kept = co.scalar("SELECT COUNT(*) FROM stock_kept");
    ASSERT_GT(kept, 8);

    Books fresh;
    fresh.open(co.db_path());
    const int32_t mid = 20261216;
    int64_t sum = 0;
    for (const Item& item : r.b.items) sum += stock_valuation(r.b, item.id, r.b.info.books_from, mid).close_value;
    EXPECT_EQ(closing_stock_values(fresh, {mid, 20270309}).front(), sum);
    const std::vector<StockValue> v = all_stock_figures(fresh, fresh.info.books_from, mid);
    ASSERT_EQ(v.size(), r.b.items.size());
    for (size_t i = 0; i < v.size(); ++i) {
        StockValue full = stock_valuation(r.b, r.b.items[i].id, r.b.info.books_from, mid);
        full.by_place.clear();
        EXPECT_EQ(stock_line("", v[i]), stock_line("", full));
    }
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM stock_kept WHERE steps=X'00'"), kept);
}

// Each month's valuer state is kept beside the months, which hold its hash; the bytes read
// back give the same state, and a blob cut short or of the earlier months version is refused.
TEST(StockMonthTail, KeptStatesRoundTripAndMatchTheirMonths)
{
    RandomStock r(21, false, 8);
    kit::Company& co = r.co;
    ASSERT_FALSE(figures_of(co.db_path()).empty());
    Stmt st(r.b.db, "SELECT c.item,c.months,s.month,s.state FROM stock_closing c JOIN stock_states s ON s.item=c.item");
    int states = 0, with_layers = 0;
    while (st.step()) {
        const std::string blob(st.column_blob(1));
        StockMonths m;
        ASSERT_TRUE(unpack_stock_months(blob, m));
        EXPECT_EQ(pack_stock_months(m), blob);
        const std::string bytes(st.column_blob(3));
        StockValuer::State state;
        ASSERT_TRUE(unpack_valuer_state(bytes, state));
        EXPECT_EQ(pack_valuer_state(state), bytes);
        with_layers += !state.fifo.empty();
        ++states;
        int found = 0;
        for (const StockMonth& month : m.months)
            if (month.month == st.column_int(2)) found += month.state_hash == valuer_state_hash(bytes);
        EXPECT_EQ(found, 1);
        std::string older = blob;
        older[0] = 1;
        EXPECT_FALSE(unpack_stock_months(older, m));
        for (size_t n = 1; n < blob.size(); n += 7) EXPECT_FALSE(unpack_stock_months(blob.substr(0, n), m)) << n;
        for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(unpack_valuer_state(bytes.substr(0, n), state)) << n;
        EXPECT_FALSE(unpack_valuer_state(bytes + '\0', state));
    }
    EXPECT_GT(states, 20);
    EXPECT_GT(with_layers, 5);
}

// A line added inside a month by another connection marks its item; a reader that cannot
// write back what it works out (another connection holds the write lock, or the file is
// read only) values a date inside that month from the item's lines, never from the steps
// kept for the month before the change, though their first and last dates still match.
TEST(StockMonthTail, AReaderThatCannotWriteBackNeverUsesAChangedItemsKeptMonthSteps)
{
    RandomStock r(12, false, 16);
    kit::Company& co = r.co;
    const std::string path = co.db_path();
    ASSERT_FALSE(figures_of(path).empty()); // fills the kept steps, months and month steps
    ASSERT_EQ(co.scalar("SELECT COUNT(*) FROM stock_marks"), 0);
    const int32_t added = 20261215;
    const std::vector<int32_t> inside = {added, 20261216, 20261220};
    // An item whose kept steps of the month lie on both sides of the added line.
    int64_t item = 0;
    {
        Stmt st(r.b.db, "SELECT item,months FROM stock_closing ORDER BY item");
        while (item == 0 && st.step()) {
            StockMonths m;
            ASSERT_TRUE(unpack_stock_months(st.column_blob(1), m));
            for (const StockMonth& month : m.months)
                if (month.month == added / 100 && month.first < added && month.last > inside.back()) item = st.column_int(0);
        }
    }
    ASSERT_NE(item, 0);
    ASSERT_GT(co.scalar("SELECT COUNT(*) FROM stock_month_steps WHERE month=" + std::to_string(added / 100)), 8);
    {
        Books second;
        second.open(path);
        kit::stock_voucher(second, "Purchase", added, {{.item = item, .qty = 20, .amount = 150000, .godown = r.godown()}});
    }
    ASSERT_EQ(co.scalar("SELECT COUNT(*) FROM stock_marks"), 1);

    auto fresh_values = [&](Books& b) {
        std::vector<std::string> out;
        for (int32_t d : inside) {
            int64_t sum = 0;
            for (const Item& it : b.items) sum += stock_valuation(b, it.id, b.info.books_from, d).close_value;
            out.push_back(std::to_string(d) + " " + std::to_string(sum));
            for (const Item& it : b.items) {
                StockValue v = stock_valuation(b, it.id, b.info.books_from, d);
                v.by_place.clear();
                out.push_back(stock_line(std::to_string(d) + " " + it.name, v));
            }
        }
        return out;
    };
    auto read_values = [&](Books& b) {
        std::vector<std::string> out;
        const std::vector<int64_t> closing = closing_stock_values(b, inside);
        for (size_t k = 0; k < inside.size(); ++k) {
            out.push_back(std::to_string(inside[k]) + " " + std::to_string(closing[k]));
            const std::vector<StockValue> v = all_stock_figures(b, b.info.books_from, inside[k]);
            for (size_t i = 0; i < v.size(); ++i)
                out.push_back(stock_line(std::to_string(inside[k]) + " " + b.items[i].name, v[i]));
        }
        return out;
    };
    const std::vector<std::string> want = fresh_values(r.b);

    for (const char* how : {"another connection holds the write lock", "read only"}) {
        SCOPED_TRACE(how);
        Books reader;
        Db holder;
        if (std::string(how) == "read only") {
            reader.open(path);
            OpenOptions options;
            options.read_only = true;
            options.create = false;
            reader.db.open(path, options);
        } else {
            holder.open(path);
            sql_exec(holder, "BEGIN IMMEDIATE");
            reader.open(path);
        }
        EXPECT_EQ(first_difference(read_values(reader), want), "");
        // Asked again through the same connection: nothing wrong was kept in memory either.
        EXPECT_EQ(first_difference(read_values(reader), want), "");
        if (holder.is_open()) sql_exec(holder, "ROLLBACK");
        EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM stock_marks"), 1);
    }
    // Once the file can be written, the reader keeps the item's steps again and still agrees.
    EXPECT_EQ(first_difference(figures_of(path), full_figures(r.b)), "");
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM stock_marks"), 0);
    Books again;
    again.open(path);
    EXPECT_EQ(first_difference(read_values(again), want), "");
}

// A file whose months an earlier version kept gets them worked out and written again.
TEST(StockMonthTail, MonthsOfTheEarlierVersionAreWrittenAgain)
{
    RandomStock r(44, false, 16);
    kit::Company& co = r.co;
    const std::vector<std::string> full = full_figures(r.b);
    ASSERT_EQ(first_difference(figures_of(co.db_path()), full), "");
    const std::string all = "SELECT group_concat(h) FROM (SELECT hex(months) h FROM stock_closing ORDER BY item)";
    const std::string before = co.text(all);
    co.exec("UPDATE stock_closing SET months=CAST(X'01'||substr(months,2) AS BLOB)");
    ASSERT_EQ(co.scalar("SELECT COUNT(*) FROM stock_closing WHERE hex(substr(months,1,1))='01'"),
              co.scalar("SELECT COUNT(*) FROM stock_closing"));
    // Counted as work over every stock line, which big books do behind the wait screen.
    EXPECT_TRUE(stock_months_outdated(r.b.db));
    EXPECT_TRUE(kept_work_exceeds(r.b.db, co.scalar("SELECT COUNT(*) FROM inv") - 1));
    EXPECT_EQ(first_difference(figures_of(co.db_path()), full), "");
    EXPECT_EQ(co.text(all), before);
    EXPECT_FALSE(stock_months_outdated(r.b.db));
}

// The check is kept for the connection until another connection commits: months of an
// earlier version written by another copy are seen at the next check.
TEST(StockMonthTail, AnotherCopysEarlierMonthsAreSeenAtTheNextCheck)
{
    RandomStock r(45, false, 8);
    kit::Company& co = r.co;
    (void)figures_of(co.db_path());
    ASSERT_GT(co.scalar("SELECT COUNT(*) FROM stock_closing"), 0);
    EXPECT_FALSE(stock_months_outdated(r.b.db));
    EXPECT_FALSE(stock_months_outdated(r.b.db));
    {
        Db other;
        other.open(co.db_path());
        sql_exec(other, "UPDATE stock_closing SET months=CAST(X'01'||substr(months,2) AS BLOB) WHERE item=(SELECT "
                        "MIN(item) FROM stock_closing)");
    }
    EXPECT_TRUE(stock_months_outdated(r.b.db));
}

}
