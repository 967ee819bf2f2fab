// Voucher numbers: next number with its cache, renumbering, titles.
// The cache entry of a type holds the highest serial seen with the connection's change count
// and the type's highest voucher id at that moment; it answers only while both still match.
// A new voucher moves every true entry on; any other write (or a rolled-back save) makes the
// next request rescan once.
#include "core/numbering.h"

#include "core/books.h"
#include "util/dates.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <map>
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

int64_t number_changes(Books& b) { return b.db.row_writes("vouchers") + b.db.row_writes("vtypes"); }

std::string next_voucher_number(Books& b, int64_t vtype_id) {
    const VoucherType* type = b.vtype_by_id(vtype_id);
    if (!type || type->numbering == "None") return "";
    const std::string prefix = type->prefix, suffix = type->suffix;
    const int width = type->width;
    const int64_t base = static_cast<int64_t>(type->start) - 1;

    const int64_t changes = number_changes(b);
    int64_t highest = base;
    auto cached = b.number_cache.find(vtype_id);
    const bool fresh = cached != b.number_cache.end() && cached->second.changes == changes;
    int64_t max_id = -1;
    if (fresh && cached->second.max_id > 0) {
        // The type's newest voucher is still the one cached when that row is still of the
        // type and no later row is: rowid lookups, not a walk over the type's vouchers. No
        // index: the planner would otherwise seek the later ids in the date index once per
        // day booked.
        Stmt q(b.db, "SELECT (SELECT vtype FROM vouchers WHERE id=?1)=?2 AND "
                     "NOT EXISTS(SELECT 1 FROM vouchers NOT INDEXED WHERE id>?1 AND +vtype=?2)");
        q.bind_int(cached->second.max_id).bind_int(vtype_id);
        if (q.step() && q.column_int(0) == 1) max_id = cached->second.max_id;
    }
    // A type that had no voucher still has none when the type index holds none. (The
    // highest id of a type is never asked of the table alone: walking its rows back from the
    // newest until one of the type passes every row of a type never used.)
    if (fresh && cached->second.max_id == 0 &&
        b.db.scalar_int("SELECT EXISTS(SELECT 1 FROM vouchers WHERE vtype=?)", vtype_id) == 0)
        max_id = 0;
    if (max_id >= 0 && fresh && cached->second.max_id == max_id) {
        highest = std::max(base, cached->second.highest);
    } else {
        // The numbers and the highest id in one pass over the type's rows of the number index.
        max_id = 0;
        Stmt q(b.db, "SELECT number, id FROM vouchers WHERE vtype=?");
        q.bind_int(vtype_id);
        while (q.step()) {
            highest = std::max(highest, number_part(q.column_text(0), prefix, suffix));
            max_id = std::max(max_id, q.column_int(1));
        }
        b.number_cache[vtype_id] = NumberState{highest, changes, max_id};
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
            state.max_id = new_id;
        }
        // A new voucher of one type leaves every other type's numbers as they were, so their
        // entries stay true: entering sales and receipts in turn needs no rescans.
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
