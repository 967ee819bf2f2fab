// The kept stock steps: tables, the triggers that mark what a change touches, and the blob
// of one item's steps. Every trigger only adds a mark; working the steps out again is left
// to the next reader. A blob is read with suspicion: any doubt makes the item marked.
//
// Blob, version 2 (integers as little-endian base-128 groups, signed ones zigzagged):
//   version byte; batch count, then each batch name as length and bytes (the empty batch
//   is index 0 and not written); step count, then per step: date (from the previous step's),
//   kind byte, batch index, godown, voucher (from the previous step's), qty, counted, amount.
// Months blob, version 3: version byte, method byte, standard rate, first year end, month
// count, then per month its ten figures, the hash of the valuer state kept for it
// (core/stock_states.h; 0 for none) and the hash of its steps.
#include "core/stock_kept.h"

#include "core/kept_table.h"
#include "core/schema.h"
#include "core/varint.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>

namespace {

// Version 2 marks the customers' returns; steps of version 1 are worked out again.
constexpr uint8_t kVersion = 2;
constexpr uint8_t kKinds = StockStep::kOpening | StockStep::kPhysical | StockStep::kReturnOut | StockStep::kReturnIn;
constexpr size_t kLeastStep = 8; // bytes of the smallest step

const char* const tables_sql = "CREATE TABLE IF NOT EXISTS stock_kept(item INTEGER PRIMARY KEY, steps BLOB NOT NULL);"
                               "CREATE TABLE IF NOT EXISTS stock_marks(item INTEGER PRIMARY KEY);"
                               "CREATE TABLE IF NOT EXISTS stock_closing(item INTEGER PRIMARY KEY, months BLOB NOT NULL);";

// Version 2 added the hash of each month's valuer state, version 3 that of its steps; months
// of an earlier version are worked out again.
constexpr uint8_t kMonthsVersion = 3;
constexpr size_t kLeastMonth = 12; // bytes of the smallest month

struct Trigger {
    const char* name;
    const char* sql;
};

// The columns of the lines and the vouchers that the steps are made of.
const Trigger triggers[] = {
    {"sk_inv_ai", "CREATE TRIGGER IF NOT EXISTS sk_inv_ai AFTER INSERT ON inv BEGIN "
                  "INSERT OR IGNORE INTO stock_marks(item) VALUES(NEW.item); END"},
    {"sk_inv_ad", "CREATE TRIGGER IF NOT EXISTS sk_inv_ad AFTER DELETE ON inv BEGIN "
                  "INSERT OR IGNORE INTO stock_marks(item) VALUES(OLD.item); END"},
    {"sk_inv_au", "CREATE TRIGGER IF NOT EXISTS sk_inv_au AFTER UPDATE OF id,item,voucher,seq,godown,batch,qty,"
                  "amount,role,tracking_no ON inv BEGIN "
                  "INSERT OR IGNORE INTO stock_marks(item) VALUES(OLD.item),(NEW.item); END"},
    {"sk_openings_ai", "CREATE TRIGGER IF NOT EXISTS sk_openings_ai AFTER INSERT ON item_openings BEGIN "
                       "INSERT OR IGNORE INTO stock_marks(item) VALUES(NEW.item); END"},
    {"sk_openings_ad", "CREATE TRIGGER IF NOT EXISTS sk_openings_ad AFTER DELETE ON item_openings BEGIN "
                       "INSERT OR IGNORE INTO stock_marks(item) VALUES(OLD.item); END"},
    {"sk_openings_au", "CREATE TRIGGER IF NOT EXISTS sk_openings_au AFTER UPDATE OF id,item,godown,batch,qty,"
                       "amount ON item_openings BEGIN "
                       "INSERT OR IGNORE INTO stock_marks(item) VALUES(OLD.item),(NEW.item); END"},
    {"sk_vouchers_ai", "CREATE TRIGGER IF NOT EXISTS sk_vouchers_ai AFTER INSERT ON vouchers BEGIN "
                       "INSERT OR IGNORE INTO stock_marks(item) SELECT item FROM inv WHERE voucher=NEW.id; END"},
    // Before the row goes: the cascade takes the lines away afterwards.
    {"sk_vouchers_bd", "CREATE TRIGGER IF NOT EXISTS sk_vouchers_bd BEFORE DELETE ON vouchers BEGIN "
                       "INSERT OR IGNORE INTO stock_marks(item) SELECT item FROM inv WHERE voucher=OLD.id; END"},
    // A voucher saved again with the same values marks nothing.
    {"sk_vouchers_au",
     "CREATE TRIGGER IF NOT EXISTS sk_vouchers_au AFTER UPDATE OF id,date,vtype,optional,cancelled ON vouchers "
     "WHEN OLD.id IS NOT NEW.id OR OLD.date IS NOT NEW.date OR OLD.vtype IS NOT NEW.vtype OR "
     "OLD.optional IS NOT NEW.optional OR OLD.cancelled IS NOT NEW.cancelled BEGIN "
     "INSERT OR IGNORE INTO stock_marks(item) SELECT item FROM inv WHERE voucher=OLD.id OR voucher=NEW.id; END"},
    // Item ids can be used again by a later item.
    {"sk_items_ai", "CREATE TRIGGER IF NOT EXISTS sk_items_ai AFTER INSERT ON items BEGIN "
                    "INSERT OR IGNORE INTO stock_marks(item) VALUES(NEW.id); END"},
    {"sk_items_ad", "CREATE TRIGGER IF NOT EXISTS sk_items_ad AFTER DELETE ON items BEGIN "
                    "INSERT OR IGNORE INTO stock_marks(item) VALUES(OLD.id); END"},
    // A voucher type decides how its vouchers' lines move stock: their items are stale. A
    // new or deleted type has no vouchers while the foreign keys hold; should any be found,
    // their items are stale too.
    {"sk_vtypes_ai", "CREATE TRIGGER IF NOT EXISTS sk_vtypes_ai AFTER INSERT ON vtypes BEGIN "
                     "INSERT OR IGNORE INTO stock_marks(item) SELECT i.item FROM vouchers v JOIN inv i ON "
                     "i.voucher=v.id WHERE v.vtype=NEW.id; END"},
    {"sk_vtypes_ad", "CREATE TRIGGER IF NOT EXISTS sk_vtypes_ad AFTER DELETE ON vtypes BEGIN "
                     "INSERT OR IGNORE INTO stock_marks(item) SELECT i.item FROM vouchers v JOIN inv i ON "
                     "i.voucher=v.id WHERE v.vtype=OLD.id; END"},
    {"sk_vtypes_au", "CREATE TRIGGER IF NOT EXISTS sk_vtypes_au AFTER UPDATE OF id,base ON vtypes "
                     "WHEN OLD.id IS NOT NEW.id OR OLD.base IS NOT NEW.base BEGIN "
                     "INSERT OR IGNORE INTO stock_marks(item) SELECT i.item FROM vouchers v JOIN inv i ON "
                     "i.voucher=v.id WHERE v.vtype=OLD.id OR v.vtype=NEW.id; END"},
    // Kept months hold only while the steps they were worked out from do: steps written
    // again (by any version of the program) drop the item's months until they are written too.
    {"sk_kept_ai", "CREATE TRIGGER IF NOT EXISTS sk_kept_ai AFTER INSERT ON stock_kept BEGIN "
                   "DELETE FROM stock_closing WHERE item=NEW.item; END"},
    {"sk_kept_ad", "CREATE TRIGGER IF NOT EXISTS sk_kept_ad AFTER DELETE ON stock_kept BEGIN "
                   "DELETE FROM stock_closing WHERE item=OLD.item; END"},
    {"sk_kept_au", "CREATE TRIGGER IF NOT EXISTS sk_kept_au AFTER UPDATE ON stock_kept BEGIN "
                   "DELETE FROM stock_closing WHERE item=OLD.item OR item=NEW.item; END"},
};

using varint::put;
using varint::Reader;
using varint::zigzag;

}

void install_stock_kept(Db& db)
{
    Tx tx(db);
    bool complete = schema_object_exists(db, "table", "stock_kept") && schema_object_exists(db, "table", "stock_marks") &&
                    schema_object_exists(db, "table", "stock_closing");
    sql_exec(db, tables_sql);
    for (const Trigger& t : triggers)
        if (!keep_guarded_trigger(db, t.name, t.sql)) complete = false;
    if (!complete) sql_exec(db, "INSERT OR IGNORE INTO stock_marks(item) VALUES(0)");
    tx.commit();
}

bool stock_months_outdated(Db& db)
{
    // Every row is read: the answer is kept for the connection until another one commits
    // (this program writes months of its own version only), so the checks after a save do
    // not read the whole table again, from the disk when it is cold.
    struct Known {
        int64_t serial = 0, version = -1;
        bool outdated = false;
    };
    thread_local Known known;
    const int64_t serial = db.open_serial(), version = db.scalar_int("PRAGMA data_version");
    if (serial != 0 && known.serial == serial && known.version == version) return known.outdated;
    Stmt st(db, "SELECT EXISTS(SELECT 1 FROM stock_closing WHERE substr(months,1,1)<>?)");
    st.bind_blob(&kMonthsVersion, 1);
    const bool outdated = st.step() && st.column_int(0) != 0;
    known = {serial, version, outdated};
    return outdated;
}

std::string pack_stock_steps(const StockStep* first, const StockStep* last, const std::vector<std::string>& names)
{
    // The item's own batches, numbered from 1 in the order its steps name them.
    std::vector<int32_t> local;
    std::vector<const std::string*> used;
    for (const StockStep* s = first; s != last; ++s) {
        const auto b = size_t(s->batch);
        if (b == 0) continue;
        if (local.size() <= b) local.resize(b + 1, 0);
        if (local[b] == 0) {
            used.push_back(&names[b]);
            local[b] = static_cast<int32_t>(used.size());
        }
    }
    std::string out;
    out.reserve(16 + size_t(last - first) * 20);
    out += static_cast<char>(kVersion);
    put(out, used.size());
    for (const std::string* n : used) {
        put(out, n->size());
        out += *n;
    }
    put(out, uint64_t(last - first));
    int64_t date = 0, voucher = 0;
    for (const StockStep* s = first; s != last; ++s) {
        put(out, zigzag(int64_t(s->date) - date));
        out += static_cast<char>(s->kind);
        put(out, s->batch == 0 ? 0 : uint64_t(local[size_t(s->batch)]));
        put(out, zigzag(s->godown));
        put(out, zigzag(static_cast<int64_t>(static_cast<uint64_t>(s->voucher) - static_cast<uint64_t>(voucher))));
        put(out, zigzag(s->qty));
        put(out, zigzag(s->counted));
        put(out, zigzag(s->amount));
        date = s->date;
        voucher = s->voucher;
    }
    return out;
}

namespace {

// Reads the steps kept in blob one at a time into `each` (item left 0, batch fields indexing
// names), after telling `counted` how many there are; false when the blob is not one this
// program wrote (see unpack_stock_steps).
template <class Counted, class Each>
bool read_kept_steps(std::string_view blob, std::vector<std::string_view>& names, Counted&& counted, Each&& each)
{
    names.assign(1, std::string_view());
    Reader r(blob);
    uint8_t version;
    if (!r.byte(version) || version != kVersion) return false;
    uint64_t count;
    if (!r.number(count) || count > r.left()) return false;
    for (uint64_t k = 0; k < count; ++k) {
        uint64_t length;
        std::string_view name;
        if (!r.number(length) || !r.bytes(size_t(std::min<uint64_t>(length, SIZE_MAX)), name) || name.empty())
            return false;
        names.push_back(name);
    }
    if (!r.number(count) || count > r.left() / kLeastStep) return false;
    counted(size_t(count));
    int64_t date = 0;
    uint64_t voucher = 0;
    for (uint64_t k = 0; k < count; ++k) {
        StockStep s;
        int64_t date_step, voucher_step;
        uint64_t batch;
        if (!r.signed_number(date_step) || !r.byte(s.kind) || !r.number(batch) || !r.signed_number(s.godown) ||
            !r.signed_number(voucher_step) || !r.signed_number(s.qty) || !r.signed_number(s.counted) ||
            !r.signed_number(s.amount))
            return false;
        if (date_step < -int64_t(UINT32_MAX) || date_step > int64_t(UINT32_MAX)) return false;
        date += date_step;
        if (date < INT32_MIN || date > INT32_MAX) return false;
        if ((s.kind & ~kKinds) != 0 || batch >= names.size()) return false;
        voucher += static_cast<uint64_t>(voucher_step);
        s.date = static_cast<int32_t>(date);
        s.voucher = static_cast<int64_t>(voucher);
        s.batch = static_cast<int32_t>(batch);
        each(s);
    }
    return r.left() == 0;
}

}

bool unpack_stock_steps(std::string_view blob, int64_t item, std::vector<StockStep>& out,
                        std::vector<std::string_view>& names)
{
    const size_t out_size = out.size();
    const bool read = read_kept_steps(
        blob, names, [&](size_t count) { out.reserve(out_size + count); },
        [&](StockStep& s) {
            s.item = item;
            out.push_back(s);
        });
    if (read) return true;
    out.resize(out_size);
    names.clear();
    return false;
}

bool sum_kept_places(std::string_view blob, int32_t to, std::vector<KeptPlace>& out,
                     std::vector<std::string_view>& names, size_t& steps)
{
    out.clear();
    bool past = false; // a step dated after `to`: the rest are too
    // Most items keep to a place or a few, sought in a row; many places are sought by key.
    constexpr size_t kFew = 16;
    std::map<std::pair<int64_t, int32_t>, size_t> many;
    size_t last = 0; // the place of the step before
    const bool read = read_kept_steps(blob, names, [&](size_t count) { steps = count; }, [&](const StockStep& s) {
        past = past || s.date > to;
        if (past) return;
        if (last >= out.size() || out[last].godown != s.godown || out[last].batch != s.batch) {
            if (out.size() <= kFew) {
                last = 0;
                while (last < out.size() && (out[last].godown != s.godown || out[last].batch != s.batch)) ++last;
            } else {
                if (many.empty())
                    for (size_t k = 0; k < out.size(); ++k) many.emplace(std::pair{out[k].godown, out[k].batch}, k);
                last = many.emplace(std::pair{s.godown, s.batch}, out.size()).first->second;
            }
            if (last == out.size()) out.push_back({s.godown, s.batch, 0});
        }
        out[last].qty += s.qty;
    });
    if (read) return true;
    out.clear();
    names.clear();
    return false;
}

std::string pack_stock_months(const StockMonths& m)
{
    std::string out;
    out.reserve(16 + m.months.size() * 24);
    out += static_cast<char>(kMonthsVersion);
    out += static_cast<char>(m.basis.method);
    put(out, zigzag(m.basis.std_rate));
    put(out, zigzag(m.basis.year_end));
    put(out, m.months.size());
    for (const StockMonth& r : m.months) {
        for (int64_t v : {int64_t(r.month), int64_t(r.first), int64_t(r.last), r.in_qty, r.in_value, r.out_qty,
                          r.out_value, r.openings, r.close_qty, r.close_value})
            put(out, zigzag(v));
        put(out, r.state_hash);
        put(out, r.steps_hash);
    }
    return out;
}

bool unpack_stock_months(std::string_view blob, StockMonths& out)
{
    out = {};
    Reader r(blob);
    uint8_t version;
    int64_t year_end;
    uint64_t count;
    if (!r.byte(version) || version != kMonthsVersion || !r.byte(out.basis.method) ||
        !r.signed_number(out.basis.std_rate) || !r.signed_number(year_end) || !r.number(count) ||
        count > r.left() / kLeastMonth || year_end < INT32_MIN || year_end > INT32_MAX)
        return false;
    out.basis.year_end = static_cast<int32_t>(year_end);
    out.months.resize(size_t(count));
    int32_t previous = -1;
    for (StockMonth& m : out.months) {
        int64_t month, first, last;
        if (!r.signed_number(month) || !r.signed_number(first) || !r.signed_number(last) ||
            !r.signed_number(m.in_qty) || !r.signed_number(m.in_value) || !r.signed_number(m.out_qty) ||
            !r.signed_number(m.out_value) || !r.signed_number(m.openings) || !r.signed_number(m.close_qty) ||
            !r.signed_number(m.close_value) || !r.number(m.state_hash) ||
            !r.number(m.steps_hash))
            return false;
        // Months in order, each date inside its month.
        if (month <= previous || month > INT32_MAX / 100 || first > last || first / 100 != month ||
            last / 100 != month)
            return false;
        m.month = static_cast<int32_t>(month);
        m.first = static_cast<int32_t>(first);
        m.last = static_cast<int32_t>(last);
        previous = m.month;
    }
    if (r.left() != 0) {
        out = {};
        return false;
    }
    return true;
}
