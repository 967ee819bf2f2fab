// Outbox rows become documents: each record's row as a JSON object in column order, its
// child rows nested inside, every reference to another row written as that row's uid.
// A service-job history line travels inside its job's document, so an outbox row of a
// line sends its job. A voucher also carries the local links that hang on it (its Tally
// GUID, the tag of an automatic journal, the receipt a generated sale was made from).
#include "cloud/sync.h"

#include "core/capture.h"
#include "core/db.h"
#include "core/schema.h"

#include <charconv>
#include <mutex>

namespace docsync {

namespace {

using Refs = std::map<std::string, std::string, std::less<>>;
using Names = std::set<std::string, std::less<>>;

// Maps a table's columns to the table whose row ids they hold; rows_json writes these columns as
// uids, since a row id means something only in its own database. A column that is not listed goes
// out as its plain value, so a new reference column has to be added here or its local id would
// travel. The empty target of budget_lines.ref means that the row's kind decides between groups
// and ledgers.
const std::map<std::string, Refs, std::less<>>& all_references()
{
    static const std::map<std::string, Refs, std::less<>> refs = {
        {"groups", {{"parent", "groups"}}},
        {"ledgers", {{"grp", "groups"}}},
        {"stock_groups", {{"parent", "stock_groups"}}},
        {"godowns", {{"parent", "godowns"}}},
        {"cost_centres", {{"parent", "cost_centres"}}},
        {"items", {{"grp", "stock_groups"}, {"unit", "units"}}},
        {"vouchers", {{"vtype", "vtypes"}, {"party", "ledgers"}}},
        {"entries", {{"ledger", "ledgers"}}},
        {"bills", {{"ledger", "ledgers"}}},
        {"cc_allocs", {{"cc", "cost_centres"}}},
        {"inv", {{"item", "items"}, {"godown", "godowns"}}},
        {"item_openings", {{"godown", "godowns"}}},
        {"budget_lines", {{"ref", ""}, {"cc", "cost_centres"}}},
        {"svc_jobs", {{"party", "ledgers"}, {"item", "items"}}},
    };
    return refs;
}

// Fifteen significant digits hide binary rounding, so 0.1 + 0.2 is written as 0.3. to_chars
// ignores the locale and keeps the decimal point JSON needs, and the buffer holds the longest
// result with sign and exponent.
std::string number_text(double v)
{
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    return std::string(buf, r.ptr);
}

// The type stored in the row decides, not the column's declared one: one column may give a number
// in one row and a string in the next. Types without a case of their own go out as text.
Json value_json(const Stmt& s, int col)
{
    switch (s.column_type(col)) {
    case Stmt::Type::Integer: return Json::make_number(std::to_string(s.column_int(col)));
    case Stmt::Type::Real: return Json::make_number(number_text(s.column_double(col)));
    case Stmt::Type::Null: return Json{};
    default: return Json::make_string(s.column_text(col));
    }
}

// The single-row link tables of a voucher, by the member that carries them.
struct VoucherLink {
    const char* member;
    // Takes the voucher's id as its one parameter and yields the member's value in its first
    // column.
    const char* select;
};
const VoucherLink voucher_links[] = {
    {"tally_guid", "SELECT guid FROM tally_guids WHERE voucher=?"},
    {"auto_kind", "SELECT kind FROM auto_journals WHERE voucher=?"},
};

void add_voucher_links(Db& db, UidMap& map, int64_t id, Json& data)
{
    for (const VoucherLink& l : voucher_links) {
        Stmt s(db, l.select);
        s.bind_int(id);
        // Without a link row the member is left out altogether, not sent empty.
        if (s.step()) data.set(l.member, Json::make_string(s.column_text(0)));
    }
    // Only the oldest link of the sale is sent.
    Stmt g(db, "SELECT COALESCE(receipt,0) FROM gen_links WHERE sale=? ORDER BY rowid LIMIT 1");
    g.bind_int(id);
    // A link without a receipt has id 0, for which uid_of gives an empty string. The member is
    // still set, so a generated sale without a receipt differs from a sale that was not generated.
    if (g.step()) data.set("gen_receipt", Json::make_string(map.uid_of("vouchers", g.column_int(0))));
}

// Nests bills and cost-centre splits in their entry and puts the stock lines beside the entries.
// Links to the parent are left out, because the nesting already expresses them and they are local
// row ids.
void add_voucher_children(Db& db, UidMap& map, int64_t id, Json& data)
{
    std::vector<int64_t> entry_ids;
    Json entries = rows_json(db, map, "entries", "voucher=? ORDER BY seq,id", id, {"voucher"}, &entry_ids);
    std::map<int64_t, int64_t> position;
    for (size_t i = 0; i < entry_ids.size(); ++i) {
        // Stock lines name their entry by its place in the array. With entry ids 41 and 42, a
        // stock line that points to 42 gets 1.
        position.emplace(entry_ids[i], static_cast<int64_t>(i));
        Json& e = entries.items[i];
        e.set("bills", rows_json(db, map, "bills", "entry=? ORDER BY id", entry_ids[i], {"voucher", "entry"}));
        e.set("ccs", rows_json(db, map, "cc_allocs", "entry=? ORDER BY id", entry_ids[i], {"entry"}));
    }
    data.set("entries", std::move(entries));
    Json inv = rows_json(db, map, "inv", "voucher=? ORDER BY seq,id", id, {"voucher", "entry"});
    // Repeats the filter and order of the rows_json call above, so that the k-th row here belongs
    // to the k-th item there. Change one and the other must follow, or lines are tied to the wrong
    // entries.
    Stmt s(db, "SELECT COALESCE(entry,0) FROM inv WHERE voucher=? ORDER BY seq,id");
    s.bind_int(id);
    for (size_t k = 0; k < inv.items.size() && s.step(); ++k) {
        auto it = position.find(s.column_int(0));
        // A line with no entry, or with one outside this voucher, gets -1, since 0 is a valid
        // place.
        inv.items[k].set("entry", Json::make_number(std::to_string(it == position.end() ? -1 : it->second)));
    }
    s.reset();
    data.set("inv", std::move(inv));
    add_voucher_links(db, map, id, data);
}

// The parent job's uid of a history line, empty when either is gone.
std::string job_of_line(Db& db, const std::string& uid)
{
    // The inner join gives no row once the job is gone, and a job without a uid gives an empty
    // text; read_outbox drops the line in both cases.
    Stmt s(db, "SELECT COALESCE(j.uid,'') FROM svc_log l JOIN svc_jobs j ON j.id=l.job WHERE l.uid=?");
    s.bind_text(uid);
    std::string out = s.step() ? s.column_text(0) : std::string();
    s.reset();
    return out;
}

}

// A table without references gets a shared empty map, so callers can search the result without a
// check. Both maps are static, and the returned reference stays valid.
const Refs& reference_columns(std::string_view table)
{
    static const Refs none;
    const auto& all = all_references();
    auto it = all.find(table);
    return it == all.end() ? none : it->second;
}

// Settles the target of a reference from the document's side: a fixed target stands, an empty one
// is chosen by the row's "kind". Anything but the string "group", a missing kind included, means
// ledgers, the same choice rows_json makes from the database row.
std::string ref_table(const std::string& target, const Json& row)
{
    if (!target.empty()) return target;
    const Json& k = row.get("kind");
    return k.kind == Json::Kind::String && k.text == "group" ? "groups" : "ledgers";
}

// Decides which rows of meta enter the company document; a key that fits neither the list nor the
// switch pattern stays on this PC.
bool meta_key_travels(std::string_view key)
{
    static const std::set<std::string_view> company = {
        "name",     "mailing", "address",      "state",      "country",   "pin",         "phone",
        "email",    "gstin",   "pan",          "fy_from",    "books_from", "gst_reg_type", "gst_period",
        "gst_from", "tan",     "cin",          "gst_reg_hist", "gst_comp_rate", "proprietor", "city",
        "branch",   "business_id",
    };
    if (company.count(key)) return true;
    // Feature switches are "f_" and a word.
    if (key.size() > 2 && key.substr(0, 2) == "f_") {
        // Only lower-case letters and underscores may follow: "f_stock" travels, "f_stock2" and a
        // bare "f_" do not.
        for (char c : key.substr(2))
            if (!((c >= 'a' && c <= 'z') || c == '_')) return false;
        return true;
    }
    return false;
}

// Pairs each table that has no document of its own with the reason. Some of them still reach the
// server inside another record: the three voucher link tables become members set by
// add_voucher_links.
const std::vector<LocalTable>& local_tables()
{
    static const std::vector<LocalTable> t = {
        {"history", "each copy's own audit trail of what was done on that PC"},
        {"month_totals", "totals rebuilt from the vouchers of each copy"},
        {"ledger_days", "day totals rebuilt from the vouchers of each copy"},
        {"party_days", "party lines rebuilt from the vouchers of each copy"},
        {"day_totals", "Day Book totals worked out from the vouchers of each copy"},
        {"day_marks", "the dates whose Day Book totals each copy works out again"},
        {"stock_kept", "stock steps worked out from the books of each copy"},
        {"stock_marks", "items whose kept stock steps each copy works out again"},
        {"stock_closing", "stock month figures worked out from the kept steps of each copy"},
        {"stock_states", "stock valuation at each month end worked out from the kept steps of each copy"},
        {"stock_month_steps", "each month's stock steps kept beside the month-end valuation of each copy"},
        {"party_nets", "party nets per date worked out from the vouchers of each copy"},
        {"party_net_marks", "the dates whose party nets each copy works out again"},
        {"cash_flows", "Cash Flow figures per date worked out from the vouchers of each copy"},
        {"cash_flow_marks", "the dates whose Cash Flow figures each copy works out again"},
        {"cash_flow_key", "the cash and bank ledgers each copy's Cash Flow figures were worked out for"},
        {"dash_days", "the Dashboard's sums per day worked out from the vouchers of each copy"},
        {"dash_months", "the Dashboard's sums per month worked out from the kept days of each copy"},
        {"dash_marks", "the dates whose Dashboard sums each copy works out again"},
        {"gst3b_days", "GSTR-3B and CMP-08 figures per date worked out from the vouchers of each copy"},
        {"gst3b_marks", "the dates whose GSTR-3B figures each copy works out again"},
        {"number_tops", "the highest voucher number of each type worked out from the vouchers of each copy"},
        {"sync_ctl", "the change capture switch of this copy"},
        {"kept_ctl", "the bulk switch of a writer of this copy, on only inside its own transaction"},
        {"sync_outbox", "this copy's changes waiting to be sent"},
        {"sync_refused", "changes the server refused, kept aside on this PC"},
        {"app_users", "local logins of this PC"},
        {"app_roles", "roles of the local logins of this PC"},
        {"stock_cats", "kept by name on each item (items.category); the list is a local pick list"},
        {"tally_guids", "travels as the voucher's \"tally_guid\""},
        {"auto_journals", "travels as the voucher's \"auto_kind\""},
        {"gen_links", "travels as the generated sale's \"gen_receipt\""},
        {"sqlite_sequence", "SQLite's own counters"},
        {"sqlite_stat1", "SQLite's own statistics"},
    };
    return t;
}

// Rows of these tables travel only inside a parent's document. bills has two parents: a voucher's
// entry, or the ledger itself for opening bills that have no voucher.
const std::vector<std::string_view>& child_tables()
{
    static const std::vector<std::string_view> t = {"entries", "bills",        "cc_allocs", "inv",
                                                    "item_openings", "budget_lines", "svc_log"};
    return t;
}

// Gives 0 for an empty or unknown uid. The table name becomes part of the SQL text, so it must be
// one of the program's own names, never outside data.
int64_t UidMap::id_of(std::string_view table, std::string_view uid)
{
    if (uid.empty()) return 0;
    auto t = id_by_uid.find(table);
    if (t == id_by_uid.end()) t = id_by_uid.emplace(std::string(table), std::map<std::string, int64_t, std::less<>>()).first;
    auto& cache = t->second;
    auto it = cache.find(uid);
    if (it != cache.end()) return it->second;
    Stmt s(db, "SELECT id FROM " + std::string(table) + " WHERE uid=?");
    s.bind_text(uid);
    int64_t id = s.step() ? s.column_int(0) : 0;
    s.reset();
    // A miss is not cached, so a row added later under this uid is found by the next call on the
    // same map.
    if (id != 0) cache.emplace(std::string(uid), id);
    return id;
}

// Gives an empty string for id 0, for a row that does not exist and for a row without a uid.
std::string UidMap::uid_of(std::string_view table, int64_t id)
{
    if (id == 0) return {};
    auto t = uid_by_id.find(table);
    if (t == uid_by_id.end()) t = uid_by_id.emplace(std::string(table), std::map<int64_t, std::string>()).first;
    auto& cache = t->second;
    auto it = cache.find(id);
    if (it != cache.end()) return it->second;
    Stmt s(db, "SELECT COALESCE(uid,'') FROM " + std::string(table) + " WHERE id=?");
    s.bind_int(id);
    std::string uid = s.step() ? s.column_text(0) : std::string();
    s.reset();
    // Unlike id_of, an empty result is cached too; remember replaces it when the row gets its uid.
    cache.emplace(id, uid);
    return uid;
}

// Records a pair in both directions without a query. It assigns where the lookups emplace, so it
// also overrides what an earlier lookup cached.
void UidMap::remember(std::string_view table, const std::string& uid, int64_t id)
{
    auto u = uid_by_id.find(table);
    if (u == uid_by_id.end()) u = uid_by_id.emplace(std::string(table), std::map<int64_t, std::string>()).first;
    u->second[id] = uid;
    auto i = id_by_uid.find(table);
    if (i == id_by_uid.end()) i = id_by_uid.emplace(std::string(table), std::map<std::string, int64_t, std::less<>>()).first;
    i->second[uid] = id;
}

// Turns the matching rows into an array of objects, in the order the where text asks for. That
// text must hold exactly one "?", to which key is bound, and like the table name it goes into the
// SQL as written. leave_out names the columns the caller expresses by nesting or sets itself.
Json rows_json(Db& db, UidMap& map, std::string_view table, std::string_view where, int64_t key,
               const Names& leave_out, std::vector<int64_t>* ids)
{
    const Refs& refs = reference_columns(table);
    Stmt s(db, "SELECT * FROM " + std::string(table) + " WHERE " + std::string(where));
    s.bind_int(key);
    Json out = Json::make_array();
    std::vector<std::string> names;
    int kind_col = -1;
    const int n = s.column_count();
    for (int c = 0; c < n; ++c) {
        names.push_back(s.column_name(c));
        // Found ahead of the rows because "ref" may come before "kind" in the column order, and
        // its target must be known by then.
        if (names.back() == "kind") kind_col = c;
    }
    while (s.step()) {
        // A budget line's `ref` names a group or a ledger by the line's kind.
        const bool group_row = kind_col >= 0 && s.column_view(kind_col) == "group";
        Json obj = Json::make_object();
        for (int c = 0; c < n; ++c) {
            const std::string& name = names[c];
            if (name == "id") {
                // The row id stays out of the document, being local to this database. Callers that
                // need it for child rows get it through ids, in step with the returned items.
                if (ids) ids->push_back(s.column_int(c));
                continue;
            }
            // The uid names the whole record and is passed beside the document, so it is not
            // repeated inside.
            if (name == "uid" || leave_out.count(name)) continue;
            auto r = refs.find(name);
            if (r != refs.end())
                obj.set(name, Json::make_string(map.uid_of(
                                  r->second.empty() ? (group_row ? "groups" : "ledgers") : std::string_view(r->second),
                                  s.column_int(c))));
            else
                obj.set(name, value_json(s, c));
        }
        out.items.push_back(std::move(obj));
    }
    s.reset();
    return out;
}

// Builds the full document of one record from its present row, not from what was changed. When it
// returns false, for an unknown kind or a row that is gone, data is left as it was.
bool sync_record(Db& db, UidMap& map, const std::string& kind, const std::string& uid, Json& data)
{
    // Company details have no row of their own: the uid is not looked at, and all travelling keys
    // of meta form one object.
    if (kind == "meta") {
        data = Json::make_object();
        Stmt s(db, "SELECT COALESCE(k,''),COALESCE(v,'') FROM meta ORDER BY k");
        while (s.step()) {
            std::string k = s.column_text(0);
            if (meta_key_travels(k)) data.set(k, Json::make_string(s.column_text(1)));
        }
        s.reset();
        return true;
    }
    const Kind* k = find_kind(kind);
    // A history line has no document of its own; read_outbox turns it into its job first.
    if (!k || kind == "joblog") return false;
    const std::string table(k->table);
    const int64_t id = map.id_of(table, uid);
    if (id == 0) return false;
    Json rows = rows_json(db, map, table, "id=?", id, {});
    // The id may come from the map's cache, so the row itself can still be missing.
    if (rows.items.empty()) return false;
    data = std::move(rows.items.front());
    // Each kind adds its child rows under its own member name. A ledger takes only bills without a
    // voucher; the others travel with their voucher's entries.
    if (kind == "ledger")
        data.set("opening_bills",
                 rows_json(db, map, "bills", "ledger=? AND voucher IS NULL ORDER BY id", id, {"ledger", "voucher", "entry"}));
    else if (kind == "item")
        data.set("openings", rows_json(db, map, "item_openings", "item=? ORDER BY id", id, {"item"}));
    else if (kind == "budget")
        data.set("lines", rows_json(db, map, "budget_lines", "budget=? ORDER BY id", id, {"budget"}));
    else if (kind == "voucher")
        add_voucher_children(db, map, id, data);
    else if (kind == "job")
        data.set("log", rows_json(db, map, "svc_log", "job=? ORDER BY rowid", id, {"job"}));
    return true;
}

// Uses a map of its own, so nothing cached by earlier calls is seen. For many records, one map
// shared through sync_record saves repeated lookups.
bool record_json(Db& db, const std::string& kind, const std::string& uid, Json& data)
{
    UidMap map(db);
    return sync_record(db, map, kind, uid, data);
}

// Reads up to limit outbox rows, oldest first, and deletes none of them. The limit counts rows,
// not documents, so the result can be shorter, or even empty, while max_id shows that rows were
// read.
std::vector<Doc> read_outbox(Db& db, int limit, int64_t& max_id)
{
    max_id = 0;
    UidMap map(db);
    std::vector<Doc> out;
    std::set<std::pair<std::string, std::string>> seen;
    Stmt s(db, "SELECT id,COALESCE(kind,''),COALESCE(uid,''),deleted FROM sync_outbox ORDER BY id LIMIT ?");
    s.bind_int(limit);
    while (s.step()) {
        // Set before any row can be skipped, so max_id also covers rows that yield no document. It
        // stays 0 only when the outbox is empty or the limit is 0.
        max_id = s.column_int(0);
        Doc d;
        d.kind = s.column_text(1);
        d.uid = s.column_text(2);
        d.deleted = s.column_int(3) != 0;
        if (d.kind == "joblog") {
            // A history line goes as its job, whole; a removed line went with its job.
            if (d.deleted) continue;
            // The line takes on its job's identity before the duplicate check, so three changed
            // lines of one job give one job document.
            d.kind = "job";
            d.uid = job_of_line(db, d.uid);
            if (d.uid.empty()) continue;
        }
        if (!seen.insert({d.kind, d.uid}).second) continue;
        // A removed record has no row left to read; kind, uid and the deleted flag say all there
        // is, and the data is an empty object.
        if (d.deleted) d.data = Json::make_object();
        else if (!sync_record(db, map, d.kind, d.uid, d.data)) continue;
        out.push_back(std::move(d));
    }
    s.reset();
    return out;
}

// Reads the leading digits of the stored text: "120" gives 120, "12x" gives 12, and an empty or
// non-numeric value gives 0. The loop stops adding digits before rev * 10 could overflow.
int64_t stored_rev(Db& db)
{
    const std::string v = meta_get(db, "sync_rev", "0");
    int64_t rev = 0;
    size_t i = 0;
    while (i < v.size() && v[i] >= '0' && v[i] <= '9' && rev < INT64_MAX / 10 - 10) rev = rev * 10 + (v[i++] - '0');
    return rev;
}

}
