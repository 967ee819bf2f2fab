// Voucher numbers: next number with its cache, renumbering, titles.
// The cache entry of a type holds the highest serial seen with the connection's change count
// and the books' newest voucher id at that moment; it answers only while both still match.
// A new voucher moves every true entry on; any other write, here or by another connection, (or
// a rolled-back save) makes the next request read the type's kept highest.
// The kept highest (`number_tops`, one row a type) holds the highest serial among the
// type's vouchers up to an id (`seen`), the id of a voucher holding it (`top`) and the prefix
// and suffix it was read with. Triggers keep `seen` at most the books' newest id, so a new
// voucher always comes after it (with the bulk switch on, vouchers are only added after it,
// or deleted by a writer that does what the delete trigger does); the vouchers after it are
// read by id. A row is believed only while its voucher still holds its serial under the same
// prefix and suffix; else the type is read whole again.
// Serials are parsed here alone (`number_part`); the triggers only forget.
#include "core/numbering.h"

#include "core/books.h"
#include "core/kept_figures.h"
#include "core/kept_table.h"
#include "core/schema.h"
#include "util/dates.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>

int64_t number_part(const std::string& number, const std::string& prefix, const std::string& suffix) {
    std::string_view rest = number;
    if (!prefix.empty() && rest.substr(0, prefix.size()) == prefix) rest.remove_prefix(prefix.size());
    if (!suffix.empty() && rest.size() >= suffix.size() &&
        rest.substr(rest.size() - suffix.size()) == suffix) {
        rest.remove_suffix(suffix.size());
        if (rest.empty()) return -1;
    }
    if (rest.empty()) return -1;
    for (char c : rest)
        if (c < '0' || c > '9') return -1;
    int64_t value = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    if (ec != std::errc() || end != rest.data() + rest.size()) return -1; // too large to follow
    return value;
}

std::string format_voucher_number(const std::string& prefix, int64_t n, int width,
                                  const std::string& suffix) {
    width = std::clamp(width, 0, 9);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(n));
    return prefix + digits + suffix;
}

bool automatic_numbering(const std::string& numbering)
{
    return numbering == "Automatic" || numbering == "Automatic (Manual Override)" || numbering == "Multi-user Auto";
}

int64_t number_changes(Books& b) {
    return b.db.row_writes("vouchers") + b.db.row_writes("vtypes") + b.db.scalar_int("PRAGMA data_version");
}

namespace {

const char* const number_tops_sql =
    "CREATE TABLE IF NOT EXISTS number_tops(vtype INTEGER PRIMARY KEY, prefix TEXT NOT NULL,"
    " suffix TEXT NOT NULL, highest INTEGER NOT NULL, top INTEGER NOT NULL, seen INTEGER NOT NULL)";

const char* const newest_voucher_sql = "(SELECT COALESCE(MAX(id),0) FROM vouchers)";

// After vouchers are deleted: the rows whose voucher went (`top` followed by `top_is`) are
// forgotten, and a `seen` from the lowest id gone on (`lowest`) past the newest id left
// follows it down, as the newest id taken back is given again.
std::string gone_tops_sql(std::string_view top_is, std::string_view lowest)
{
    const std::string newest = newest_voucher_sql;
    return "DELETE FROM number_tops WHERE top" + std::string(top_is) + "; UPDATE number_tops SET seen=" + newest +
           " WHERE seen>=" + std::string(lowest) + " AND seen>" + newest + "; ";
}

std::vector<KeptTrigger> number_tops_triggers()
{
    return {
        // A voucher given an id already passed (written with its id) is read again.
        row_trigger("nt_vouchers_ai", "INSERT", "vouchers", "UPDATE number_tops SET seen=NEW.id-1 WHERE seen>=NEW.id; "),
        row_trigger("nt_vouchers_ad", "DELETE", "vouchers", gone_tops_sql("=OLD.id", "OLD.id")),
        update_trigger("nt_vouchers_au", "vouchers", {"id", "vtype", "number"},
                       "DELETE FROM number_tops WHERE vtype IN (OLD.vtype,NEW.vtype) OR OLD.id IS NOT NEW.id; "),
    };
}

void forget_number_tops(Db& db) { sql_exec(db, "DELETE FROM number_tops"); }

// The highest serial among a type's vouchers up to `seen`, and a voucher holding it.
struct Top {
    int64_t highest = -1; // no serial
    int64_t top = 0;
    int64_t seen = 0;
    bool operator==(const Top&) const = default;
};

// Takes in the rows of (id, number) a statement reads.
void follow(Stmt& q, const std::string& prefix, const std::string& suffix, Top& t)
{
    while (q.step()) {
        const int64_t n = number_part(q.column_text(1), prefix, suffix);
        if (n > t.highest) {
            t.highest = n;
            t.top = q.column_int(0);
        }
    }
}

// The row kept for the type when its voucher still holds its serial under this prefix and
// suffix and no voucher it counted has gone; none when the books keep no such table.
std::optional<Top> kept_top(Db& db, int64_t vtype, const std::string& prefix, const std::string& suffix,
                            int64_t newest, bool& table)
{
    const char* const sql = "SELECT prefix, suffix, highest, top, seen FROM number_tops WHERE vtype=?";
    std::optional<Stmt> q;
    try {
        q.emplace(db, sql);
    } catch (const std::runtime_error&) {
        // A file opened read only before it was brought up to date.
        if (schema_object_exists(db, "table", "number_tops")) throw;
        table = false;
        return std::nullopt;
    }
    table = true;
    q->bind_int(vtype);
    if (!q->step() || q->column_text(0) != prefix || q->column_text(1) != suffix) return std::nullopt;
    Top t{q->column_int(2), q->column_int(3), q->column_int(4)};
    if (t.seen > newest || t.seen < 0) return std::nullopt;
    if (t.top == 0) return t.highest == -1 ? std::optional<Top>(t) : std::nullopt;
    Stmt held(db, "SELECT vtype, COALESCE(number,'') FROM vouchers WHERE id=?");
    held.bind_int(t.top);
    if (!held.step() || held.column_int(0) != vtype || number_part(held.column_text(1), prefix, suffix) != t.highest)
        return std::nullopt;
    return t;
}

// Past this many later vouchers (of any type) the type's own are read whole instead, through
// the type's index, and the row then reaches the newest voucher.
constexpr int64_t kFollowIds = 50000;

// The highest serial of the type (-1 when none) and the books' newest voucher id, from the
// kept row and the vouchers after it when it holds, else from every voucher of the type. A
// row learnt is written back when the connection may write and no transaction is open.
std::pair<int64_t, int64_t> highest_serial(Db& db, int64_t vtype, const std::string& prefix, const std::string& suffix)
{
    KeptTx snapshot(db, !db.read_only());
    const int64_t newest = db.scalar_int(std::string("SELECT ") + newest_voucher_sql);
    bool table = false;
    const std::optional<Top> kept = kept_top(db, vtype, prefix, suffix, newest, table);
    Top t;
    if (kept && newest - kept->seen <= kFollowIds) {
        t = *kept;
        // By id alone: an index the planner might take would be read whole.
        Stmt q(db, "SELECT id, number FROM vouchers NOT INDEXED WHERE id>? AND +vtype=?");
        q.bind_int(t.seen).bind_int(vtype);
        follow(q, prefix, suffix, t);
    } else {
        Stmt q(db, "SELECT id, number FROM vouchers WHERE vtype=?");
        q.bind_int(vtype);
        follow(q, prefix, suffix, t);
    }
    t.seen = newest;
    if (table && (!kept || !(*kept == t)))
        snapshot.write([&] {
            Stmt(db, "INSERT OR REPLACE INTO number_tops(vtype,prefix,suffix,highest,top,seen) VALUES(?,?,?,?,?,?)")
                .bind_int(vtype)
                .bind_text(prefix)
                .bind_text(suffix)
                .bind_int(t.highest)
                .bind_int(t.top)
                .bind_int(t.seen)
                .run();
        });
    return {t.highest, newest};
}

} // namespace

void install_number_tops(Db& db)
{
    install_kept_table(db, "number_tops", number_tops_sql, number_tops_triggers(), forget_number_tops);
}

void forget_number_tops_of(Db& db, std::string_view ids)
{
    const std::string from(ids);
    sql_exec(db, gone_tops_sql(" IN (SELECT id FROM " + from + ")", "(SELECT MIN(id) FROM " + from + ")"));
}

std::string next_voucher_number(Books& b, int64_t vtype_id) {
    const VoucherType* type = b.vtype_by_id(vtype_id);
    if (!type || type->numbering == "None") return "";
    const std::string prefix = type->prefix, suffix = type->suffix;
    const int width = type->width;
    const int64_t base = static_cast<int64_t>(type->start) - 1;

    const int64_t changes = number_changes(b);
    int64_t highest = base;
    auto cached = b.number_cache.find(vtype_id);
    // Nothing written since the entry was made, here or elsewhere, unless rolled back here:
    // a rolled-back new voucher takes the newest id with it.
    if (cached != b.number_cache.end() && cached->second.changes == changes &&
        b.db.scalar_int(std::string("SELECT ") + newest_voucher_sql) == cached->second.max_id) {
        highest = std::max(base, cached->second.highest);
    } else {
        const auto [serial, newest] = highest_serial(b.db, vtype_id, prefix, suffix);
        highest = std::max(base, serial);
        // Made inside a transaction, the entry holds only once that transaction's new voucher
        // moves it on (note_saved_number): a rollback could take back what it read.
        b.number_cache[vtype_id] = NumberState{highest, changes, b.db.in_transaction() ? -1 : newest};
    }
    if (highest == INT64_MAX) --highest; // a serial that cannot be followed is followed by itself
    return format_voucher_number(prefix, highest + 1, width, suffix);
}

void note_saved_number(Books& b, int64_t vtype_id, const std::string& number, int64_t changes_before,
                       int64_t new_id) {
    const int64_t changes_now = number_changes(b);
    const VoucherType* type = b.vtype_by_id(vtype_id);
    for (auto& [id, state] : b.number_cache) {
        // Only entries that were true just before this save; anything else changed since.
        if (state.changes != changes_before) continue;
        if (id == vtype_id) {
            if (!type) continue;
            state.highest = std::max(number_part(number, type->prefix, type->suffix), state.highest);
        }
        // A new voucher of one type leaves every other type's numbers as they were, so their
        // entries stay true: entering sales and receipts in turn needs no rescans. The new
        // voucher is the books' newest.
        state.max_id = new_id;
        state.changes = changes_now;
    }
}

namespace {

struct Renumbered {
    int64_t id;
    std::string old_number;
    std::string new_number;
    int64_t party;
};

// Rows to rename, collected before anything is written, so that a number given to one
// voucher can never pull in the rows of another whose old number it equals.
struct RenameSet {
    std::map<int64_t, std::string> bills;    // bill id -> new name
    std::map<int64_t, std::string> order;    // inv id -> new order number
    std::map<int64_t, std::string> tracking; // inv id -> new tracking number
};

void collect_ids(Books& b, const std::string& sql, const Renumbered& r, bool bind_party,
                 std::map<int64_t, std::string>& into) {
    Stmt q(b.db, sql);
    q.bind_text(r.old_number).bind_int(r.id);
    if (bind_party) q.bind_int(r.party);
    while (q.step()) into.emplace(q.column_int(0), r.new_number);
}

void collect_renames(Books& b, const Renumbered& r, const std::string& base, RenameSet& set) {
    // The bills this voucher raised under its number (a settlement it made is not its own),
    // and the settlements made against them in the same ledgers.
    collect_ids(b, "SELECT id FROM bills WHERE name=?1 AND voucher=?2 AND kind<>'Agst Ref'", r, false,
                set.bills);
    collect_ids(b,
                "SELECT id FROM bills WHERE name=?1 AND kind='Agst Ref' AND ledger IN "
                "(SELECT ledger FROM bills WHERE voucher=?2 AND name=?1 AND kind<>'Agst Ref')",
                r, false, set.bills);
    // An order's own lines carry its number as order number, a note's as tracking number;
    // the notes and invoices of the same party that fulfil them carry it as well.
    if (base == "Sales Order" || base == "Purchase Order") {
        collect_ids(b, "SELECT id FROM inv WHERE order_no=?1 AND voucher=?2", r, false, set.order);
        collect_ids(b,
                    "SELECT i.id FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON "
                    "t.id=v.vtype WHERE i.order_no=?1 AND i.voucher<>?2 AND v.party=?3 AND t.base "
                    "NOT IN ('Sales Order','Purchase Order')",
                    r, true, set.order);
    } else if (base == "Delivery Note" || base == "Receipt Note") {
        collect_ids(b, "SELECT id FROM inv WHERE tracking_no=?1 AND voucher=?2", r, false, set.tracking);
        collect_ids(b,
                    "SELECT i.id FROM inv i JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON "
                    "t.id=v.vtype WHERE i.tracking_no=?1 AND i.voucher<>?2 AND v.party=?3 AND t.base "
                    "IN ('Sales','Purchase','Credit Note','Debit Note')",
                    r, true, set.tracking);
    }
}

// A renamed bill must not take the name of a bill of its ledger that stays as it is, or the
// two would be settled as one.
void check_bill_names(Books& b, const std::map<int64_t, std::string>& bills) {
    std::set<std::pair<int64_t, std::string>> checked; // (ledger, new name)
    Stmt ledger_of(b.db, "SELECT ledger FROM bills WHERE id=?");
    for (const auto& [id, name] : bills) {
        ledger_of.bind_int(id);
        const int64_t ledger = ledger_of.step() ? ledger_of.column_int(0) : 0;
        ledger_of.reset();
        if (!checked.emplace(ledger, name).second) continue;
        Stmt same(b.db, "SELECT id FROM bills WHERE ledger=? AND name=?");
        same.bind_int(ledger).bind_text(name);
        while (same.step())
            if (!bills.count(same.column_int(0)))
                throw std::runtime_error("Cannot renumber: " + b.ledger_name(ledger) + " already has a bill named '" +
                                         name + "'");
    }
}

void apply_renames(Books& b, const std::map<int64_t, std::string>& rows, const char* sql) {
    Stmt q(b.db, sql);
    for (const auto& [id, name] : rows) {
        q.bind_text(name).bind_int(id);
        q.run();
    }
}

} // namespace

int renumber_vouchers(Books& b, int64_t vtype_id, const std::string& old_prefix,
                      const std::string& old_suffix, int old_width) {
    (void)old_width; // serials are read whatever their padding
    b.check_perm("alter_vouchers");
    const VoucherType* type = b.vtype_by_id(vtype_id);
    if (!type) return 0;
    const std::string name = type->name, base = type->base;
    const std::string prefix = type->prefix, suffix = type->suffix;
    const int width = type->width;

    // The whole mapping first: every voucher's final number, changed or not.
    std::vector<Renumbered> changed;
    std::map<std::string, std::pair<std::string, bool>> final_numbers; // final -> {old, changed}
    {
        Stmt q(b.db, "SELECT id, COALESCE(number,''), party FROM vouchers WHERE vtype=? ORDER BY date, id");
        q.bind_int(vtype_id);
        while (q.step()) {
            Renumbered r{q.column_int(0), q.column_text(1), "", q.column_int(2)};
            const int64_t n = number_part(r.old_number, old_prefix, old_suffix);
            r.new_number = n >= 0 ? format_voucher_number(prefix, n, width, suffix) : r.old_number;
            const bool changes = r.new_number != r.old_number;
            const std::string& final_number = r.new_number;
            if (!final_number.empty()) {
                auto [at, fresh] = final_numbers.emplace(final_number, std::make_pair(r.old_number, changes));
                if (!fresh && (changes || at->second.second))
                    throw std::runtime_error("Cannot renumber: vouchers '" + at->second.first + "' and '" +
                                             r.old_number + "' would both be numbered '" + final_number +
                                             "'");
            }
            if (changes) changed.push_back(std::move(r));
        }
    }

    RenameSet renames;
    for (const Renumbered& r : changed) collect_renames(b, r, base, renames);
    check_bill_names(b, renames.bills);

    Tx tx(b.db);
    {
        Stmt q(b.db, "UPDATE vouchers SET number=? WHERE id=?");
        for (const Renumbered& r : changed) {
            q.bind_text(r.new_number).bind_int(r.id);
            q.run();
        }
    }
    apply_renames(b, renames.bills, "UPDATE bills SET name=? WHERE id=?");
    apply_renames(b, renames.order, "UPDATE inv SET order_no=? WHERE id=?");
    apply_renames(b, renames.tracking, "UPDATE inv SET tracking_no=? WHERE id=?");
    const int count = static_cast<int>(changed.size());
    b.log_history("Voucher Type", "Renumbered", name,
                  std::to_string(count) + " voucher(s) to prefix '" + prefix + "' suffix '" + suffix + "'");
    tx.commit();
    return count;
}

std::string voucher_title(Books& b, int64_t voucher_id) {
    Stmt q(b.db, "SELECT t.name, COALESCE(v.number,''), v.date, v.party FROM vouchers v "
                 "JOIN vtypes t ON t.id=v.vtype WHERE v.id=?");
    q.bind_int(voucher_id);
    if (!q.step()) return "";
    std::string title = q.column_text(0) + " No. " + q.column_text(1) + "  " +
                        fmt_date(static_cast<int32_t>(q.column_int(2)));
    const int64_t party = q.column_int(3);
    if (party != 0) title += "  " + b.ledger_name(party);
    return title;
}
