// The stock steps kept in the company file must never change a figure: after any series of
// changes (through this connection or another), a fresh connection values stock exactly as
// a full read of the lines does, and leaves the kept steps and the closing figures kept per
// item by month equal to a fresh fill. Kept blobs that cannot be trusted are worked out
// again; a reader that may not write still gives the right figures and leaves the marks
// for the next one.
#include "core/stock_kept.h"

#include "core/books.h"
#include "core/db.h"
#include "core/stock.h"
#include "core/stock_months.h"
#include "tests/core/random_stock.h"
#include "tests/kit/program.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <string_view>
#include <utility>

namespace {

using kit::RandomStock;
using kit::stock_line;

const std::vector<int32_t> kDates{20260331, 20260401, 20260930, 20261015, 20270331, 20270531, 20270515, 20280331, 20290331};
const std::pair<int32_t, int32_t> kPeriods[] = {
    {20260401, 20270331}, {20260615, 20270531}, {20270401, 20280331}, {20260501, 20270515}, {20261001, 20290331}};

// Every figure the stock reports take from the kept steps and months, one line each: the
// closing values of all items at each date, each item's period figures without places
// (from the months where they serve) and with them (from the steps).
std::vector<std::string> figures(Books& b)
{
    std::vector<std::string> out;
    const std::vector<int64_t> closing = closing_stock_values(b, kDates);
    for (size_t k = 0; k < kDates.size(); ++k) out.push_back(std::to_string(kDates[k]) + " " + std::to_string(closing[k]));
    for (const auto& [from, to] : kPeriods) {
        const std::vector<StockValue> plain = all_stock_figures(b, from, to);
        for (size_t i = 0; i < plain.size(); ++i)
            out.push_back(stock_line("plain " + std::to_string(from) + " " + b.items[i].name, plain[i]));
    }
    for (const auto& [from, to] : kPeriods) {
        const std::vector<StockValue> all = all_stock_valuations(b, from, to);
        for (size_t i = 0; i < all.size(); ++i) out.push_back(stock_line(std::to_string(from) + " " + b.items[i].name, all[i]));
    }
    return out;
}

// The same figures from scratch: each item valued alone from its rows.
std::vector<std::string> scratch_figures(Books& b)
{
    std::vector<std::string> out;
    for (int32_t d : kDates) {
        int64_t sum = 0;
        for (const Item& item : b.items) sum += stock_valuation(b, item.id, b.info.books_from, d).close_value;
        out.push_back(std::to_string(d) + " " + std::to_string(sum));
    }
    for (bool places : {false, true})
        for (const auto& [from, to] : kPeriods)
            for (const Item& item : b.items) {
                StockValue v = stock_valuation(b, item.id, from, to);
                if (!places) v.by_place.clear();
                out.push_back(stock_line((places ? "" : "plain ") + std::to_string(from) + " " + item.name, v));
            }
    return out;
}

std::vector<std::string> figures_of(const std::string& path)
{
    Books fresh;
    fresh.open(path);
    return figures(fresh);
}

// The kept rows as item and hex of the blob: the steps, then the months.
std::vector<std::string> kept_rows(kit::Company& co)
{
    std::vector<std::string> out;
    Stmt st(co.books().db, "SELECT item,hex(steps) FROM stock_kept ORDER BY item");
    while (st.step()) out.push_back(std::to_string(st.column_int(0)) + " " + st.column_text(1));
    Stmt months(co.books().db, "SELECT item,hex(months) FROM stock_closing ORDER BY item");
    while (months.step()) out.push_back("months " + std::to_string(months.column_int(0)) + " " + months.column_text(1));
    return out;
}

int64_t marks(kit::Company& co) { return co.scalar("SELECT COUNT(*) FROM stock_marks"); }

// The figures and kept rows of a fill from nothing: kept steps emptied, everything marked.
struct Fill {
    std::vector<std::string> figures, kept;
};
Fill fresh_fill(kit::Company& co)
{
    co.exec("DELETE FROM stock_kept; INSERT OR IGNORE INTO stock_marks(item) VALUES(0)");
    Fill f;
    f.figures = figures_of(co.db_path());
    f.kept = kept_rows(co);
    EXPECT_EQ(marks(co), 0);
    return f;
}

struct Changes {
    RandomStock& r;
    kit::Company& co;
    int n = 1000;
    int* other_inserts = nullptr; // counts the vouchers the other connection wrote

    // One of the ids the query selects, chosen by the seed; 0 when there is none.
    int64_t any(const std::string& sql)
    {
        const int64_t count = co.scalar("SELECT COUNT(*) FROM (" + sql + ")");
        if (count == 0) return 0;
        return co.scalar(sql + " ORDER BY id LIMIT 1 OFFSET " + std::to_string(r.pick(0, count - 1)));
    }
    std::string id(int64_t v) { return std::to_string(v); }

    // One random change; returns what it was.
    std::string apply(Books& through)
    {
        auto exec = [&](const std::string& sql) {
            sql_exec(through.db, sql);
            co.exec("");
        };
        const int64_t v = any("SELECT id FROM vouchers WHERE id IN (SELECT voucher FROM inv)");
        const int64_t line = any("SELECT id FROM inv");
        switch (r.pick(0, 11)) {
        case 0:
            if (&through == &r.b) {
                r.voucher(n++);
                return "new voucher";
            }
            // The other connection writes a voucher of its own: a copy of one, on a random
            // date (often before later vouchers), with its stock lines.
            exec("INSERT INTO vouchers(vtype,number,date,party,posting,optional,cancelled) SELECT vtype,'copy '||id," +
                 id(r.date()) + ",party,posting,optional,cancelled FROM vouchers WHERE id=" + id(v) +
                 "; INSERT INTO inv(voucher,seq,item,godown,batch,qty,rate,amount,role,order_no,tracking_no) "
                 "SELECT (SELECT MAX(id) FROM vouchers),seq,item,godown,batch,qty,rate,amount,role,order_no,"
                 "tracking_no FROM inv WHERE voucher=" + id(v));
            if (other_inserts) ++*other_inserts;
            return "new voucher through the other connection";
        case 1: exec("UPDATE inv SET qty=qty+1.5, amount=amount+700 WHERE id=" + id(line)); return "line altered";
        case 2: exec("DELETE FROM vouchers WHERE id=" + id(v)); return "voucher deleted";
        case 3: exec("UPDATE vouchers SET date=" + id(r.date()) + " WHERE id=" + id(v)); return "date moved";
        case 4: exec("UPDATE vouchers SET cancelled=1-cancelled WHERE id=" + id(v)); return "cancelled";
        case 5: exec("UPDATE vouchers SET optional=1-optional WHERE id=" + id(v)); return "optional";
        case 6:
            exec("UPDATE vouchers SET vtype=" +
                 id(any("SELECT id FROM vtypes WHERE base IN ('Purchase','Sales','Physical Stock','Stock Journal',"
                        "'Debit Note')")) +
                 " WHERE id=" + id(v));
            return "type changed";
        case 7:
            exec("INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(" + id(r.items[r.pick(0, 5)]) +
                 "," + id(r.godown()) + ",'" + r.batch() + "',7,0,4200)");
            return "opening added";
        case 8: {
            const int64_t o = any("SELECT id FROM item_openings");
            if (r.pick(0, 1) == 0) exec("UPDATE item_openings SET qty=qty+2, item=" + id(r.items[3]) + " WHERE id=" + id(o));
            else exec("DELETE FROM item_openings WHERE id=" + id(o));
            return "opening changed";
        }
        case 9: exec("UPDATE inv SET tracking_no='T/set' WHERE id=" + id(line)); return "tracking number set";
        case 10: exec("UPDATE inv SET item=" + id(r.items[r.pick(0, 9)]) + " WHERE id=" + id(line)); return "line moved";
        default:
            exec("UPDATE inv SET batch='B9', godown=" + id(r.godown()) + " WHERE id=" + id(line));
            return "batch changed";
        }
    }
};

// A seed's run, and whether its changes include vouchers the other connection writes.
struct StockSeed {
    unsigned seed;
    bool other_inserts;
};

// Each seed is a test of its own, so the runs go side by side.
class StockKeptSeeded : public testing::TestWithParam<StockSeed> {};

TEST_P(StockKeptSeeded, FreshConnectionAfterRandomChangesEqualsFreshFill)
{
    int other_inserts = 0;
    {
        const unsigned seed = GetParam().seed;
        SCOPED_TRACE("seed " + std::to_string(seed));
        RandomStock r(seed, seed == 17u, 40);
        kit::Company& co = r.co;
        Books& b = r.b;
        Books second;
        second.open(co.db_path());
        Changes changes{r, co, 1000, &other_inserts};
        int by_item = 0; // rounds read item by item, not all lines again
        for (int round = 0; round < 24; ++round) {
            std::string what;
            for (int k = static_cast<int>(r.pick(1, 3)); k > 0; --k)
                what += changes.apply(round % 3 == 2 ? second : b) + "; ";
            SCOPED_TRACE("round " + std::to_string(round) + ": " + what);
            const int64_t marked = marks(co);
            if (marked * 8 <= int64_t(b.items.size()) && co.scalar("SELECT COUNT(*) FROM stock_marks WHERE item=0") == 0)
                ++by_item;
            const std::vector<std::string> kept = figures_of(co.db_path());
            const std::vector<std::string> own = figures(b); // this connection's cache, mended or read again
            const std::vector<std::string> other = figures(second); // the other connection's
            const std::vector<std::string> rows = kept_rows(co);
            EXPECT_EQ(marks(co), 0);
            const std::vector<std::string> scratch = scratch_figures(b);
            const Fill fill = fresh_fill(co);
            ASSERT_EQ(kept, scratch);
            ASSERT_EQ(own, scratch);
            ASSERT_EQ(other, scratch);
            ASSERT_EQ(fill.figures, scratch);
            ASSERT_EQ(rows, fill.kept);
            ASSERT_FALSE(rows.empty());
        }
        EXPECT_GE(by_item, 12);
        // A voucher type's base changed: the items of its vouchers are worked out again; a new
        // type marks nothing.
        co.exec("INSERT INTO vtypes(name,base) VALUES('Fresh Type','Sales')");
        EXPECT_EQ(marks(co), 0);
        const int64_t sold = co.scalar("SELECT COUNT(DISTINCT i.item) FROM inv i JOIN vouchers v ON v.id=i.voucher"
                                       " JOIN vtypes t ON t.id=v.vtype WHERE t.base='Sales'");
        co.exec("UPDATE vtypes SET base='Purchase' WHERE base='Sales'");
        EXPECT_GT(sold, 0);
        EXPECT_EQ(marks(co), sold);
        const std::vector<std::string> kept = figures_of(co.db_path());
        EXPECT_EQ(kept, fresh_fill(co).figures);
    }
    if (GetParam().other_inserts) {
        EXPECT_GE(other_inserts, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeSeeds, StockKeptSeeded,
                         testing::Values(StockSeed{4u, false}, StockSeed{17u, true}, StockSeed{2026u, true}),
                         [](const testing::TestParamInfo<StockSeed>& i) { return "Seed" + std::to_string(i.param.seed); });

void put_blob(kit::Company& co, int64_t item, const std::string& blob)
{
    Stmt st(co.books().db, "UPDATE stock_kept SET steps=? WHERE item=?");
    st.bind_blob(blob.data(), blob.size()).bind_int(item).run();
}

// Every item marked, kept a few lines at a time (many parts, a part of one item too) or all
// in one part: the kept steps, months and states are those of a fill from nothing, an item
// kept but no longer in the books loses its rows, and no mark is left.
TEST(StockKeptSteps, KeptInPartsEqualsAFillFromNothing)
{
    for (int64_t part_lines : {int64_t(1), int64_t(7), int64_t(1000000)}) {
        SCOPED_TRACE("part of " + std::to_string(part_lines) + " lines");
        RandomStock r(31u, true, 20);
        kit::Company& co = r.co;
        const Fill fill = fresh_fill(co);
        const std::string states = co.text("SELECT group_concat(month||':'||item||':'||hex(state)) FROM (SELECT * "
                                           "FROM stock_states ORDER BY month, item)");
        co.exec("INSERT INTO stock_kept(item,steps) VALUES(99999999, x'00'); DELETE FROM stock_closing WHERE item IN "
                "(SELECT item FROM stock_closing LIMIT 3); INSERT OR IGNORE INTO stock_marks(item) VALUES(0)");
        ASSERT_TRUE(keep_stock_in_parts(r.b, part_lines));
        EXPECT_EQ(marks(co), 0);
        EXPECT_EQ(kept_rows(co), fill.kept);
        EXPECT_EQ(co.text("SELECT group_concat(month||':'||item||':'||hex(state)) FROM (SELECT * FROM stock_states "
                          "ORDER BY month, item)"),
                  states);
        EXPECT_EQ(figures_of(co.db_path()), fill.figures);
    }
}

TEST(StockKeptSteps, UntrustedBlobsAreWorkedOutAgainAndRewritten)
{
    RandomStock r(8, false, 12);
    kit::Company& co = r.co;
    const Fill fill = fresh_fill(co);
    ASSERT_GE(fill.kept.size(), 8u);
    const std::vector<int64_t> items = [&] {
        std::vector<int64_t> v;
        Stmt st(co.books().db, "SELECT item FROM stock_kept ORDER BY item");
        while (st.step()) v.push_back(st.column_int(0));
        return v;
    }();
    co.exec("UPDATE stock_kept SET steps=substr(steps,1,length(steps)-3) WHERE item=" + std::to_string(items[0]));
    // the version before customers' returns were marked
    co.exec("UPDATE stock_kept SET steps=X'01'||substr(steps,2) WHERE item=" + std::to_string(items[1]));
    // version, no batches, one step: date 0, opening, batch 5 of none.
    put_blob(co, items[2], std::string("\x02\x00\x01\x00\x01\x05\x00\x00\x00\x00\x00", 11));
    // an unknown kind bit
    put_blob(co, items[3], std::string("\x02\x00\x01\x00\x10\x00\x00\x00\x00\x00\x00", 11));
    put_blob(co, items[4], std::string());
    put_blob(co, items[5], std::string("\x02\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12));
    // a batch name running past the end
    put_blob(co, items[6], std::string("\x02\x01\x40" "B1", 5));
    co.exec("DELETE FROM stock_marks");
    ASSERT_NE(kept_rows(co), fill.kept);

    EXPECT_EQ(figures_of(co.db_path()), fill.figures);
    EXPECT_EQ(kept_rows(co), fill.kept);
    EXPECT_EQ(marks(co), 0);
}

TEST(StockKeptSteps, BlobRoundTripAndEveryShortenedBlobRefused)
{
    const std::vector<std::string> names{"", "B1", "Lot 7", "unused"};
    const std::vector<StockStep> steps{
        {.date = INT32_MIN, .kind = StockStep::kOpening, .batch = 2, .godown = -5, .qty = INT64_MIN, .amount = 1},
        {.date = 0, .kind = StockStep::kOpening, .batch = 0, .godown = 1, .qty = 2500, .amount = 90000},
        {.date = 20260410, .kind = 0, .batch = 1, .godown = INT64_MAX, .voucher = INT64_MAX, .qty = -3000,
         .counted = 3000, .amount = INT64_MAX},
        {.date = 20260410, .kind = StockStep::kPhysical, .batch = 2, .voucher = INT64_MIN, .qty = 0, .counted = 1},
        {.date = INT32_MAX, .kind = uint8_t(StockStep::kReturnOut | StockStep::kPhysical), .voucher = 3, .amount = INT64_MIN},
    };
    const std::string blob = pack_stock_steps(steps.data(), steps.data() + steps.size(), names);
    std::vector<StockStep> out{StockStep{.item = 99}};
    std::vector<std::string_view> read_names;
    ASSERT_TRUE(unpack_stock_steps(blob, 42, out, read_names));
    ASSERT_EQ(out.size(), steps.size() + 1);
    EXPECT_EQ(read_names.size(), 3u); // the empty batch and the two the steps name
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        const StockStep& a = steps[k];
        const StockStep& s = out[k + 1];
        EXPECT_EQ(s.item, 42);
        EXPECT_EQ(read_names.at(size_t(s.batch)), names[size_t(a.batch)]);
        EXPECT_EQ(std::tuple(s.date, s.kind, s.godown, s.voucher, s.qty, s.counted, s.amount),
                  std::tuple(a.date, a.kind, a.godown, a.voucher, a.qty, a.counted, a.amount));
    }
    for (size_t n = 0; n < blob.size(); ++n) {
        SCOPED_TRACE(n);
        std::vector<StockStep> cut{StockStep{}};
        EXPECT_FALSE(unpack_stock_steps(std::string_view(blob).substr(0, n), 1, cut, read_names));
        EXPECT_EQ(cut.size(), 1u);
    }
    EXPECT_FALSE(unpack_stock_steps(blob + '\0', 1, out, read_names)); // a byte left over
}

// Places summed from the blob are those of its unpacked steps up to the first dated past the
// day, with few places (sought in a row) and many (sought by key).
TEST(StockKeptSteps, PlacesSummedFromTheBlobAreThoseOfItsSteps)
{
    for (const int places : {3, 40}) {
        SCOPED_TRACE(places);
        std::vector<std::string> names{""};
        for (int k = 1; k < places; ++k) names.push_back("B" + std::to_string(k));
        std::vector<StockStep> steps{{.date = 0, .kind = StockStep::kOpening, .batch = 0, .godown = 1, .qty = 5000}};
        for (int k = 0; k < 300; ++k)
            steps.push_back({.date = 20260401 + k / 10, .batch = (k * 7) % places, .godown = 1 + k % 2,
                             .voucher = k + 1, .qty = (k % 3 == 0 ? -1 : 1) * (k + 1) * 250});
        const std::string blob = pack_stock_steps(steps.data(), steps.data() + steps.size(), names);
        for (const int32_t to : {-1, 0, 20260401, 20260415, 20260430}) {
            SCOPED_TRACE(to);
            std::vector<StockStep> all;
            std::vector<std::string_view> all_names;
            ASSERT_TRUE(unpack_stock_steps(blob, 1, all, all_names));
            std::map<std::pair<int64_t, std::string_view>, int64_t> want;
            for (const StockStep& st : all) {
                if (st.date > to) break;
                want[{st.godown, all_names[size_t(st.batch)]}] += st.qty;
            }
            std::vector<KeptPlace> got;
            std::vector<std::string_view> got_names;
            size_t count = 0;
            ASSERT_TRUE(sum_kept_places(blob, to, got, got_names, count));
            EXPECT_EQ(count, steps.size());
            std::map<std::pair<int64_t, std::string_view>, int64_t> summed;
            for (const KeptPlace& k : got)
                EXPECT_TRUE(summed.emplace(std::pair{k.godown, got_names.at(size_t(k.batch))}, k.qty).second);
            EXPECT_EQ(summed, want);
        }
        std::vector<KeptPlace> cut{KeptPlace{}};
        std::vector<std::string_view> cut_names;
        size_t count = 0;
        for (size_t n = 0; n < blob.size(); n += 7) {
            EXPECT_FALSE(sum_kept_places(std::string_view(blob).substr(0, n), 20260430, cut, cut_names, count));
            EXPECT_TRUE(cut.empty());
        }
    }
}

TEST(StockKeptSteps, ReaderThatMayNotWriteLeavesMarksAndWaitsForNothing)
{
    RandomStock r(12, false, 24);
    kit::Company& co = r.co;
    fresh_fill(co);
    const std::vector<std::string> kept_before = kept_rows(co);
    r.voucher(5000);
    co.exec("UPDATE vouchers SET cancelled=1 WHERE id=(SELECT MIN(voucher) FROM inv)");
    const int64_t marked = marks(co);
    ASSERT_GT(marked, 0);

    // Another connection holds the write lock.
    Books fresh;
    fresh.open(co.db_path());
    Db other;
    other.open(co.db_path());
    sql_exec(other, "BEGIN IMMEDIATE");
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> locked = figures(fresh);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kit::scaled_ms(1500)));
    sql_exec(other, "ROLLBACK");
    other.close();
    EXPECT_EQ(marks(co), marked);
    EXPECT_EQ(kept_rows(co), kept_before);

    // A read-only connection.
    Books read_only;
    read_only.open(co.db_path());
    OpenOptions options;
    options.read_only = true;
    options.create = false;
    read_only.db.open(co.db_path(), options);
    EXPECT_EQ(figures(read_only), locked);
    EXPECT_EQ(marks(co), marked);
    EXPECT_EQ(kept_rows(co), kept_before);

    EXPECT_EQ(fresh_fill(co).figures, locked);
}

TEST(StockKeptSteps, OlderFileGetsTheTablesAndFillsOnFirstRead)
{
    RandomStock r(21, false, 12);
    kit::Company& co = r.co;
    const std::vector<std::string> want = figures(r.b);
    const std::string path = co.db_path();
    co.close();
    {
        Db raw;
        raw.open(path);
        std::vector<std::string> triggers;
        Stmt st(raw, "SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE 'sk\\_%' ESCAPE '\\'");
        while (st.step()) triggers.push_back(st.column_text(0));
        EXPECT_EQ(triggers.size(), 17u);
        for (const std::string& t : triggers) sql_exec(raw, "DROP TRIGGER " + t);
        sql_exec(raw, "DROP TABLE stock_kept; DROP TABLE stock_marks; DROP TABLE stock_closing");
    }
    co.reopen();
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM stock_marks WHERE item=0"), 1);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM stock_kept"), 0);
    EXPECT_EQ(figures_of(path), want);
    EXPECT_EQ(marks(co), 0);
    EXPECT_GT(co.scalar("SELECT COUNT(*) FROM stock_kept"), 0);
}

}

namespace {

TEST(StockKeptMonths, AnItemValuedAnotherWayIsWorkedOutAgain)
{
    RandomStock r(33, false, 8);
    kit::Company& co = r.co;
    fresh_fill(co);
    Books& b = r.b;
    const std::vector<std::string> before = figures(b);
    for (int64_t id : r.items) {
        Item it = *b.item_by_id(id);
        it.valuation = it.valuation == "FIFO" ? "Avg. Cost" : "FIFO";
        it.std_rate += 1;
        save_item(b, it, nullptr);
    }
    const std::vector<std::string> scratch = scratch_figures(b);
    EXPECT_NE(before, scratch);
    EXPECT_EQ(figures(b), scratch);
    EXPECT_EQ(figures_of(co.db_path()), scratch);
    EXPECT_EQ(figures_of(co.db_path()), scratch); // the months kept by the reader before
}

TEST(StockKeptMonths, AFileKeptByTheVersionBeforeReturnsWereMarkedIsWorkedOutAgain)
{
    RandomStock r(41, false, 16);
    kit::Company& co = r.co;
    const Fill fill = fresh_fill(co);
    // Steps as the earlier version kept them, without months: their blobs are refused.
    co.exec("UPDATE stock_kept SET steps=X'01'||substr(steps,2); DELETE FROM stock_closing");
    EXPECT_EQ(figures_of(co.db_path()), fill.figures);
    EXPECT_EQ(kept_rows(co), fill.kept);
}

TEST(StockKeptMonths, MonthsRoundTripAndDamagedOnesAreRefused)
{
    StockMonths m;
    m.basis = {1, -3250000, 20270331};
    m.months = {{.month = 0, .first = 0, .last = 0, .in_qty = 5000, .in_value = 900, .openings = 900,
                 .close_qty = 5000, .close_value = 900},
                {.month = 202604, .first = 20260402, .last = 20260430, .in_qty = 1, .in_value = -7, .out_qty = 3,
                 .out_value = INT64_MAX, .close_qty = INT64_MIN, .close_value = -1, .state_hash = UINT64_MAX}};
    const std::string blob = pack_stock_months(m);
    StockMonths back;
    ASSERT_TRUE(unpack_stock_months(blob, back));
    EXPECT_EQ(back, m);
    for (size_t n = 0; n < blob.size(); ++n) EXPECT_FALSE(unpack_stock_months(blob.substr(0, n), back)) << n;
    EXPECT_FALSE(unpack_stock_months(blob + '\0', back));
    std::string other = blob;
    other[0] = 1; // the version before the states' hashes
    EXPECT_FALSE(unpack_stock_months(other, back));
    StockMonths disordered = m;
    std::swap(disordered.months[0], disordered.months[1]);
    EXPECT_FALSE(unpack_stock_months(pack_stock_months(disordered), back));
    StockMonths outside = m;
    outside.months[1].last = 20260501; // a date outside its month
    EXPECT_FALSE(unpack_stock_months(pack_stock_months(outside), back));
}

}
