// Kept valuer states: the table, a state's bytes and their hash.
//
// State bytes (integers as core/varint.h writes them, signed ones zigzagged): year end,
// total, layer count and each layer's left, qty and amount, owed, pool qty and value,
// average and last rates (paise, qty), a flags byte (average known, last known, several),
// the last issue's qty and rate, and with several its exact cost as numerator and
// denominator, each as its high (signed) and low halves.
#include "core/stock_states.h"

#include "core/schema.h"
#include "core/stock_kept.h"
#include "core/varint.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

namespace {

using varint::put;
using varint::zigzag;

// The high half keeps the sign and the low half is plain bits: -1 is written as high -1 and low
// 2^64 - 1, and read_wide gets it back as -2^64 + (2^64 - 1).
void put_wide(std::string& out, Wide v)
{
    put(out, zigzag(static_cast<int64_t>(v >> 64)));
    put(out, static_cast<uint64_t>(v));
}

bool read_wide(varint::Reader& r, Wide& v)
{
    int64_t high;
    uint64_t low;
    if (!r.signed_number(high) || !r.number(low)) return false;
    v = static_cast<Wide>(high) * (static_cast<Wide>(1) << 64) + static_cast<Wide>(low);
    return true;
}

}

// A state's row id: its month, then its item. A month's states lie together, in rows of the
// table itself, which hold a state of up to about a page where an index's row spills
// whatever passes a quarter of one onto a page of its own.
namespace {

// The key holds the month above the low 32 bits and the item within them: item 7 in 202404 is
// 202404 * 2^32 + 7. The 4294967296 in install_stock_states is this same number, and the two must
// change together.
constexpr int64_t kItemSpan = int64_t(1) << 32;

// An item outside this range would take a key belonging to another month, so write keeps no rows
// for it and read finds none.
bool keyable(int64_t item) { return item >= 0 && item < kItemSpan; }

int64_t state_key(int32_t month, int64_t item) { return int64_t(month) * kItemSpan + item; }

}

void install_stock_states(Db& db)
{
    const char* const create = "CREATE TABLE IF NOT EXISTS stock_states(id INTEGER PRIMARY KEY, month INTEGER NOT NULL,"
                               " item INTEGER NOT NULL, state BLOB NOT NULL)";
    // The states of a file that kept them by month and item alone move to rows by key, in a
    // table made as a new file makes it.
    if (schema_object_exists(db, "table", "stock_states") && !column_exists(db, "stock_states", "id")) {
        // Rename, copy and drop belong to one transaction, so that the table is not left renamed
        // with its rows uncopied. Items that have no valid key are not carried over; ORDER BY 1
        // inserts the rows in key order.
        Tx tx(db);
        sql_exec(db, "ALTER TABLE stock_states RENAME TO stock_states_earlier");
        sql_exec(db, create);
        sql_exec(db, "INSERT INTO stock_states(id,month,item,state) SELECT month*4294967296+item,month,item,state "
                     "FROM stock_states_earlier WHERE item BETWEEN 0 AND 4294967295 ORDER BY 1;"
                     "DROP TABLE stock_states_earlier");
        tx.commit();
    }
    sql_exec(db, create);
    // StateWriter::drop deletes by item alone, which the key cannot serve because the month leads
    // it. Created after the move, so that it lies on the new table.
    sql_exec(db, "CREATE INDEX IF NOT EXISTS ix_stock_states_item ON stock_states(item)");
    // Must be asked before the CREATE below, after which the table exists in any case.
    const bool had_steps = schema_object_exists(db, "table", "stock_month_steps");
    sql_exec(db, "CREATE TABLE IF NOT EXISTS stock_month_steps(id INTEGER PRIMARY KEY, month INTEGER NOT NULL,"
                 " item INTEGER NOT NULL, steps BLOB NOT NULL);"
                 "CREATE INDEX IF NOT EXISTS ix_stock_month_steps_item ON stock_month_steps(item)");
    // The triggers sit on stock_closing, so they can be made only once that table exists.
    if (!schema_object_exists(db, "table", "stock_closing")) return;
    for (const char* event : {"INSERT", "UPDATE", "DELETE"}) {
        const std::string row = std::string(event) == "DELETE" ? "OLD" : "NEW";
        std::string name = "sm_closing_a";
        name += static_cast<char>(std::tolower(event[0]));
        // An update that changes a row's item clears the month steps of both the old and the new
        // item.
        const std::string also = std::string(event) == "UPDATE" ? " OR item=OLD.item" : "";
        // Because these triggers fire on every write of a closing row, an item's month steps must
        // be written after its row in stock_closing, or they are deleted again. The states have no
        // such trigger and rely on their hash.
        if (!schema_object_exists(db, "trigger", name))
            sql_exec(db, "CREATE TRIGGER " + name + " AFTER " + event + " ON stock_closing BEGIN DELETE FROM "
                         "stock_month_steps WHERE item=" + row + ".item" + also + "; END");
    }
    // The mark is set only when there are closing rows to complete; a file without them has no
    // months that lack their steps.
    if (!had_steps && schema_object_exists(db, "table", "stock_marks"))
        sql_exec(db, "INSERT OR IGNORE INTO stock_marks(item) SELECT 0 WHERE EXISTS (SELECT 1 FROM stock_closing)");
}

// unpack_valuer_state reads the fields in exactly this order, and the hash kept in the months is
// taken over these bytes, so a change of layout makes the states already kept unusable.
std::string pack_valuer_state(const StockValuer::State& s)
{
    std::string out;
    out.reserve(48 + s.fifo.size() * 12);
    put(out, zigzag(s.year_end));
    put(out, zigzag(s.total));
    put(out, s.fifo.size());
    for (const StockValuer::Layer& l : s.fifo)
        for (int64_t v : {l.left, l.qty, l.amount}) put(out, zigzag(v));
    for (int64_t v : {s.owed, s.pool_qty, s.pool_value, s.avg.paise, s.avg.qty, s.last.paise, s.last.qty})
        put(out, zigzag(v));
    // For example, a known average with several rates and no last rate gives 1 + 4 = 5.
    out += static_cast<char>(int(s.avg_known) | int(s.last_known) << 1 | int(s.out_several) << 2);
    for (int64_t v : {s.out_qty, s.out_rate.paise, s.out_rate.qty}) put(out, zigzag(v));
    if (s.out_several) {
        put_wide(out, s.out_num);
        put_wide(out, s.out_den);
    }
    return out;
}

// `s` is cleared first and filled as the bytes are read, so after false it may hold part of a
// state and must not be used.
bool unpack_valuer_state(std::string_view bytes, StockValuer::State& s)
{
    s = {};
    varint::Reader r(bytes);
    int64_t year_end;
    uint64_t layers;
    // Each layer takes at least three bytes, one per number, so a count above a third of what is
    // left cannot be true: 30 bytes allow at most 10 layers. Checked before the resize, it keeps a
    // damaged count from asking for huge memory.
    if (!r.signed_number(year_end) || year_end < INT32_MIN || year_end > INT32_MAX || !r.signed_number(s.total) ||
        !r.number(layers) || layers > r.left() / 3)
        return false;
    s.year_end = static_cast<int32_t>(year_end);
    s.fifo.resize(size_t(layers));
    for (StockValuer::Layer& l : s.fifo)
        if (!r.signed_number(l.left) || !r.signed_number(l.qty) || !r.signed_number(l.amount)) return false;
    uint8_t flags;
    if (!r.signed_number(s.owed) || !r.signed_number(s.pool_qty) || !r.signed_number(s.pool_value) ||
        !r.signed_number(s.avg.paise) || !r.signed_number(s.avg.qty) || !r.signed_number(s.last.paise) ||
        !r.signed_number(s.last.qty) || !r.byte(flags) || flags > 7 || !r.signed_number(s.out_qty) ||
        !r.signed_number(s.out_rate.paise) || !r.signed_number(s.out_rate.qty))
        return false;
    s.avg_known = flags & 1;
    s.last_known = flags & 2;
    s.out_several = flags & 4;
    if (s.out_several && (!read_wide(r, s.out_num) || !read_wide(r, s.out_den) || s.out_den <= 0)) return false;
    // Bytes left over mean another layout, and a rate with quantity 0 would have no value, so both
    // are refused.
    return r.left() == 0 && s.avg.qty != 0 && s.last.qty != 0 && s.out_rate.qty != 0;
}

uint64_t valuer_state_hash(std::string_view packed)
{
    // FNV-1a, 64 bits.
    uint64_t h = 14695981039346656037ull;
    for (char c : packed) {
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    // 0 in StockMonth::state_hash means that no state is kept, so a real hash may not be 0.
    return h == 0 ? 1 : h;
}

// The tables are installed inside the initialiser of m_db, the first member declared, because the
// statements after it are prepared against those tables. Moving the call into the body or
// reordering the members would prepare them too early.
StateWriter::StateWriter(Db& db)
    : m_db((install_stock_states(db), db)),
      m_put(db, "INSERT OR REPLACE INTO stock_states(id,month,item,state) VALUES(?,?,?,?)"),
      m_drop(db, "DELETE FROM stock_states WHERE item=?"),
      m_put_steps(db, "INSERT OR REPLACE INTO stock_month_steps(id,month,item,steps) VALUES(?,?,?,?)"),
      m_drop_steps(db, "DELETE FROM stock_month_steps WHERE item=?")
{
}

void StateWriter::write(int64_t item, const StockMonths& months, const std::vector<std::string>& states,
                        const StockStep* first, const StockStep* last, const std::vector<std::string>& batches)
{
    // Dropping first also removes rows of months the item no longer has, which the replacing
    // inserts would not reach.
    drop(item);
    if (!keyable(item)) return;
    for (size_t k = 0; k < months.months.size() && k < states.size(); ++k) {
        const int32_t month = months.months[k].month;
        if (states[k].empty()) continue;
        m_put.bind_int(state_key(month, item)).bind_int(month).bind_int(item);
        m_put.bind_blob(states[k].data(), states[k].size()).run();
    }
    // Steps are cut into months by date / 100, just as stock_months cuts them, so each row matches
    // that month's steps_hash. They must come in date order: a month met twice would replace its
    // first row with the second. Months without a state still get their steps.
    for (const StockStep* s = first; s != last;) {
        const int32_t month = s->date / 100;
        const StockStep* end = s;
        while (end != last && end->date / 100 == month) ++end;
        const std::string blob = pack_stock_steps(s, end, batches);
        m_put_steps.bind_int(state_key(month, item)).bind_int(month).bind_int(item);
        m_put_steps.bind_blob(blob.data(), blob.size()).run();
        s = end;
    }
}

void StateWriter::drop(int64_t item)
{
    m_drop.bind_int(item).run();
    m_drop_steps.bind_int(item).run();
}

void StateWriter::drop_all() { sql_exec(m_db, "DELETE FROM stock_states; DELETE FROM stock_month_steps"); }

// Without the table no rows are loaded, and steps() then answers false for every item.
MonthSteps::MonthSteps(Db& db, int32_t month)
{
    if (!schema_object_exists(db, "table", "stock_month_steps")) return;
    Stmt st(db, "SELECT item,steps FROM stock_month_steps WHERE id BETWEEN ?1 AND ?2 AND month=?3");
    // The range runs from item 0 to item 2^32 - 1 of the month, one stretch of neighbouring rows.
    st.bind_int(state_key(month, 0)).bind_int(state_key(month, kItemSpan - 1)).bind_int(month);
    while (st.step()) m_rows.emplace(st.column_int(0), std::string(st.column_blob(1)));
}

bool MonthSteps::steps(int64_t item, const StockMonth& month, int32_t to, const StockStep*& first,
                       const StockStep*& last)
{
    first = last = nullptr;
    auto at = m_rows.find(item);
    // Cleared because unpack_stock_steps appends. The names view into the blob held in m_rows,
    // which therefore has to stay in place.
    m_steps.clear();
    if (month.steps_hash == 0 || at == m_rows.end() || !unpack_stock_steps(at->second, item, m_steps, m_names) ||
        m_steps.empty())
        return false;
    // The month's own steps, every one as the figures in hand were worked out from: kept
    // steps of an item changed since (its figures worked out afresh, not yet written back)
    // are never used.
    if (stock_steps_hash(m_steps.data(), m_steps.data() + m_steps.size(), m_names) != month.steps_hash) return false;
    // The hash above covers the whole month, so the cut at `to` comes only after it. When `to`
    // lies before the first step the result is true with an empty range.
    size_t n = 0;
    while (n < m_steps.size() && m_steps[n].date <= to) ++n;
    first = m_steps.data();
    last = first + n;
    return true;
}

StateReader::StateReader(Db& db) : m_db(db)
{
    if (schema_object_exists(db, "table", "stock_states"))
        m_get.emplace(db, "SELECT state FROM stock_states WHERE id=?1 AND month=?2 AND item=?3");
}

// The first 31 requests for a month each look up one row by key; the 32nd loads the whole month,
// and from then on answers come from memory.
bool StateReader::read(int64_t item, const StockMonth& month, StockValuer::State& out)
{
    if (!m_get || month.state_hash == 0 || !keyable(item)) return false;
    auto usable = [&](std::string_view bytes) {
        // The hash is compared before unpacking, so bytes of an older state never reach `out`.
        // This also covers a month held in memory whose rows have since been replaced.
        return valuer_state_hash(bytes) == month.state_hash && unpack_valuer_state(bytes, out);
    };
    // A month asked for often is read whole, in one pass over its rows.
    Month& m = m_months[month.month];
    if (++m.asked == kWholeMonth) {
        Stmt st(m_db, "SELECT item,state FROM stock_states WHERE id BETWEEN ?1 AND ?2 AND month=?3");
        st.bind_int(state_key(month.month, 0)).bind_int(state_key(month.month, kItemSpan - 1)).bind_int(month.month);
        while (st.step()) m.states.emplace(st.column_int(0), std::string(st.column_blob(1)));
    }
    if (m.asked >= kWholeMonth) {
        auto at = m.states.find(item);
        return at != m.states.end() && usable(at->second);
    }
    m_get->bind_int(state_key(month.month, item)).bind_int(month.month).bind_int(item);
    const bool ok = m_get->step() && usable(m_get->column_blob(0));
    // The blob's bytes last only until the reset, so they are checked and unpacked before it; the
    // reset readies the statement for the next item.
    m_get->reset();
    return ok;
}

KeptCounts::KeptCounts(Db& db) : m_db(db)
{
    m_kept = schema_object_exists(db, "table", "stock_marks") && schema_object_exists(db, "table", "stock_closing") &&
             schema_object_exists(db, "table", "stock_month_steps");
    if (!m_kept) return;
    // Sorted for the binary search in moved, which also looks for the mark 0 at the front. The
    // marks are read once, so an object made before a change does not know of the marks that
    // change sets.
    Stmt st(db, "SELECT item FROM stock_marks ORDER BY item");
    while (st.step()) m_marked.push_back(st.column_int(0));
}

// True with `qtys` empty means the month's steps are current and hold no step of that count; false
// means the caller has to find out from the lines.
bool KeptCounts::moved(int64_t item, int64_t voucher, int32_t date, std::vector<int64_t>& qtys)
{
    qtys.clear();
    if (!m_kept || (!m_marked.empty() && m_marked.front() == 0) ||
        std::binary_search(m_marked.begin(), m_marked.end(), item))
        return false;
    StockMonths months;
    {
        Stmt st(m_db, "SELECT months FROM stock_closing WHERE item=?");
        st.bind_int(item);
        if (!st.step() || !unpack_stock_months(st.column_blob(0), months)) return false;
    }
    const auto month = std::find_if(months.months.begin(), months.months.end(),
                                    [&](const StockMonth& m) { return m.month == date / 100; });
    if (month == months.months.end()) return false;
    // Kept per month, so that a count of many items reads the month's rows only once.
    std::unique_ptr<MonthSteps>& steps = m_months[month->month];
    if (!steps) steps = std::make_unique<MonthSteps>(m_db, month->month);
    const StockStep* first = nullptr;
    const StockStep* last = nullptr;
    // INT32_MAX asks for the whole month; the voucher and the kind pick out the count's own steps
    // below.
    if (!steps->steps(item, *month, INT32_MAX, first, last)) return false;
    for (const StockStep* s = first; s != last; ++s)
        if (s->voucher == voucher && (s->kind & StockStep::kPhysical)) qtys.push_back(s->qty);
    return true;
}
