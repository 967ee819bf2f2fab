// Pulled documents become rows of the local company: one savepoint "docsync" around the
// whole list with change capture off, one savepoint "one" around each document, so that a
// failing document is rolled back alone and listed while the others stay. Parents come
// before the rows that refer to them (kinds in a fixed order, masters in passes); child
// rows are deleted and written again, so a document applied twice equals one applied once.
// Column names come only from the table's own column list and values are bound, so no
// member name or value of a document reaches the SQL text.
#include "cloud/sync.h"

#include "core/books.h"
#include "core/capture.h"
#include "core/db.h"
#include "core/schema.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <functional>
#include <stdexcept>
#include <thread>

namespace docsync {

namespace {

using Names = std::set<std::string, std::less<>>;

const char* const apply_order[] = {"meta",   "group", "vtype", "unit",   "sgroup",  "godown",
                                   "cc",     "ledger", "item", "budget", "voucher", "job"};

const std::vector<std::string>& columns_of(UidMap& map, std::string_view table)
{
    auto it = map.columns.find(table);
    if (it == map.columns.end()) it = map.columns.emplace(std::string(table), table_columns(map.db, table)).first;
    return it->second;
}

// A scalar member as text: strings and numbers as written, true/false as words.
std::string scalar_text(const Json& v)
{
    switch (v.kind) {
    case Json::Kind::String:
    case Json::Kind::Number: return v.text;
    case Json::Kind::Bool: return v.b ? "true" : "false";
    default: return {};
    }
}

int64_t index_of(const Json& v)
{
    if (v.kind == Json::Kind::Bool) return v.b ? 1 : 0;
    if (v.kind != Json::Kind::Number && v.kind != Json::Kind::String) return 0;
    const std::string& t = v.text;
    if (v.kind == Json::Kind::Number && t.find_first_of(".eE") != std::string::npos) {
        double d = 0;
        std::from_chars(t.data(), t.data() + t.size(), d);
        if (!(d > -1e15 && d < 1e15)) return 0;
        return static_cast<int64_t>(d);
    }
    int64_t n = 0;
    std::from_chars(t.data(), t.data() + t.size(), n);
    return n;
}

void quote_to(std::string& out, std::string_view name)
{
    out += '"';
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void bind_member(Stmt& s, UidMap& map, const std::map<std::string, std::string, std::less<>>& refs,
                 const std::string& key, const Json& row, const Json& v)
{
    auto r = refs.find(key);
    if (r != refs.end()) {
        s.bind_int(map.id_of(ref_table(r->second, row), scalar_text(v)));
        return;
    }
    switch (v.kind) {
    case Json::Kind::Null: s.bind_null(); break;
    case Json::Kind::Bool: s.bind_int(v.b ? 1 : 0); break;
    case Json::Kind::Number:
        if (v.text.find_first_of(".eE") == std::string::npos) {
            int64_t n = 0;
            auto res = std::from_chars(v.text.data(), v.text.data() + v.text.size(), n);
            if (res.ec == std::errc() && res.ptr == v.text.data() + v.text.size()) {
                s.bind_int(n);
                break;
            }
        }
        {
            double d = 0;
            std::from_chars(v.text.data(), v.text.data() + v.text.size(), d);
            s.bind_double(d);
        }
        break;
    default: s.bind_text(v.text); break;
    }
}

// The members of a row that become columns: known columns, not id or uid, not left out,
// scalar, first of their name.
using Taken = std::vector<std::string_view>;

std::vector<const std::pair<std::string, Json>*> chosen_members(UidMap& map, std::string_view table,
                                                                const Json& row, const Names& leave_out,
                                                                Taken& taken)
{
    const std::vector<std::string>& cols = columns_of(map, table);
    std::vector<const std::pair<std::string, Json>*> out;
    out.reserve(row.members.size());
    for (const auto& m : row.members) {
        const std::string& k = m.first;
        if (k == "id" || k == "uid") continue;
        if (m.second.kind == Json::Kind::Array || m.second.kind == Json::Kind::Object) continue;
        if (std::find(taken.begin(), taken.end(), k) != taken.end()) continue;
        if (!leave_out.empty() && leave_out.count(k)) continue;
        if (std::find(cols.begin(), cols.end(), k) == cols.end()) continue;
        taken.push_back(k);
        out.push_back(&m);
    }
    return out;
}

void delete_where(Db& db, const char* sql, int64_t id)
{
    Stmt s(db, sql);
    s.bind_int(id).run();
}

void insert_children(Db& db, UidMap& map, const Json& data, const char* member, std::string_view table,
                     const char* parent_col, int64_t id, const Names& leave_out)
{
    for (const Json& row : data.get(member).items) insert_row(db, map, table, row, {{parent_col, id}}, leave_out, "");
}

void write_voucher_children(Db& db, UidMap& map, const Json& data, int64_t id)
{
    delete_where(db, "DELETE FROM inv WHERE voucher=?", id);
    delete_where(db, "DELETE FROM bills WHERE voucher=?", id);
    delete_where(db, "DELETE FROM entries WHERE voucher=?", id);
    std::vector<int64_t> entry_ids;
    for (const Json& e : data.get("entries").items) {
        const int64_t eid = insert_row(db, map, "entries", e, {{"voucher", id}}, {"bills", "ccs"}, "");
        entry_ids.push_back(eid);
        for (const Json& b : e.get("bills").items)
            insert_row(db, map, "bills", b, {{"voucher", id}, {"entry", eid}}, {}, "");
        for (const Json& c : e.get("ccs").items) insert_row(db, map, "cc_allocs", c, {{"entry", eid}}, {}, "");
    }
    for (const Json& line : data.get("inv").items) {
        const int64_t k = index_of(line.get("entry"));
        if (k >= 0 && k < static_cast<int64_t>(entry_ids.size()))
            insert_row(db, map, "inv", line, {{"voucher", id}, {"entry", entry_ids[static_cast<size_t>(k)]}}, {}, "");
        else
            insert_row(db, map, "inv", line, {{"voucher", id}}, {"entry"}, "");
    }
    // The voucher's local links.
    delete_where(db, "DELETE FROM tally_guids WHERE voucher=?", id);
    delete_where(db, "DELETE FROM auto_journals WHERE voucher=?", id);
    delete_where(db, "DELETE FROM gen_links WHERE sale=?", id);
    const Json& guid = data.get("tally_guid");
    if (guid.kind == Json::Kind::String) {
        Stmt s(db, "INSERT INTO tally_guids(voucher,guid) VALUES(?,?)");
        s.bind_int(id).bind_text(guid.text).run();
    }
    const Json& tag = data.get("auto_kind");
    if (tag.kind == Json::Kind::String) {
        Stmt s(db, "INSERT INTO auto_journals(voucher,kind) VALUES(?,?)");
        s.bind_int(id).bind_text(tag.text).run();
    }
    const Json& receipt = data.get("gen_receipt");
    if (receipt.kind == Json::Kind::String) {
        Stmt s(db, "INSERT INTO gen_links(sale,receipt) VALUES(?,?)");
        s.bind_int(id).bind_int(map.id_of("vouchers", receipt.text)).run();
    }
}

bool children_known(UidMap& map, const std::string& kind, const Json& d)
{
    if (kind == "ledger") return child_refs_known(d, map, "opening_bills", "bills");
    if (kind == "item") return child_refs_known(d, map, "openings", "item_openings");
    if (kind == "budget") return child_refs_known(d, map, "lines", "budget_lines");
    if (kind == "voucher") {
        for (const Json& e : d.get("entries").items) {
            if (!refs_known(map, "entries", e)) return false;
            if (!child_refs_known(e, map, "bills", "bills")) return false;
            if (!child_refs_known(e, map, "ccs", "cc_allocs")) return false;
        }
        if (!child_refs_known(d, map, "inv", "inv")) return false;
        const Json& receipt = d.get("gen_receipt");
        if (receipt.kind == Json::Kind::String && !receipt.text.empty() && map.id_of("vouchers", receipt.text) == 0)
            return false;
    }
    return true;
}

bool pending_in_outbox(Db& db, const std::string& kind, const std::string& uid)
{
    Stmt s(db, "SELECT 1 FROM sync_outbox WHERE kind=? AND uid=?");
    s.bind_text(kind).bind_text(uid);
    const bool found = s.step();
    s.reset();
    return found;
}

// The pending (kind, uid) pairs of the outbox rows after `after`; a pending history line
// protects its job. last_id becomes the highest outbox id read.
void read_pending(Db& db, int64_t after, std::set<std::pair<std::string, std::string>>& out, int64_t& last_id)
{
    Stmt s(db, "SELECT o.id,COALESCE(o.kind,''),COALESCE(o.uid,''),COALESCE(j.uid,'') FROM sync_outbox o"
               " LEFT JOIN svc_log l ON o.kind='joblog' AND l.uid=o.uid LEFT JOIN svc_jobs j ON j.id=l.job"
               " WHERE o.id>?");
    s.bind_int(after);
    while (s.step()) {
        last_id = std::max(last_id, s.column_int(0));
        out.insert({s.column_text(1), s.column_text(2)});
        if (s.column_text(1) == "joblog" && !s.column_view(3).empty()) out.insert({"job", s.column_text(3)});
    }
    s.reset();
}

// History keeps every failure once; only one not recorded before is new.
bool record_problem(Db& db, const Doc& d, const std::string& message)
{
    const std::string name = d.kind + " " + d.uid;
    Stmt seen(db, "SELECT 1 FROM history WHERE kind='Sync' AND name=? AND info=?");
    seen.bind_text(name).bind_text(message);
    const bool known = seen.step();
    seen.reset();
    if (known) return false;
    Stmt add(db, "INSERT INTO history(kind,action,name,info) VALUES('Sync','Not applied',?,?)");
    add.bind_text(name).bind_text(message).run();
    return true;
}

// A document that fails the same way on this many syncs in a row is set aside: the
// stored revision moves past it, and only a later change of it is pulled again.
constexpr int kSetAsideAfter = 3;

std::string failure_key(const Doc& d) { return "sync_fail:" + d.kind + ":" + d.uid; }

// Counts one more failure of this revision of the document with this message; answers
// how many syncs in a row it has now failed so.
int count_failure(Db& db, const Doc& d, const std::string& message)
{
    const std::string before = meta_get(db, failure_key(d));
    int count = 1;
    const size_t tab1 = before.find('\t');
    const size_t tab2 = tab1 == std::string::npos ? std::string::npos : before.find('\t', tab1 + 1);
    if (tab2 != std::string::npos && before.substr(0, tab1) == std::to_string(d.rev) &&
        before.compare(tab2 + 1, std::string::npos, message) == 0)
        count += std::atoi(before.c_str() + tab1 + 1);
    meta_set(db, failure_key(d), std::to_string(d.rev) + "\t" + std::to_string(count) + "\t" + message);
    return count;
}

void forget_failure(Db& db, const Doc& d)
{
    Stmt s(db, "DELETE FROM meta WHERE k=?");
    s.bind_text(failure_key(d)).run();
}

void record_set_aside(Db& db, const Doc& d, const std::string& message)
{
    Stmt add(db, "INSERT INTO history(kind,action,name,info) VALUES('Sync','Set aside',?,?)");
    add.bind_text(d.kind + " " + d.uid).bind_text(message).run();
    forget_failure(db, d);
}

// One apply of a list of documents, which can be run in pieces: kinds in their order,
// each kind's documents by revision in passes (a document whose references are not here
// yet waits for the next pass, the last pass writes what still waits). The caller holds
// the transaction or savepoint around each piece, capture off inside it.
class Applier {
public:
    Applier(Db& db, const std::vector<Doc>& docs, bool check_outbox, bool store, int64_t rev)
        : m_db(db), m_docs(docs), m_check_outbox(check_outbox), m_store(store), m_rev(rev), m_map(db)
    {
        // The last document of each (kind, uid) wins.
        for (const Doc& d : docs) m_last[Key(d.kind, d.uid)] = &d;
    }

    // Before a piece: the outbox rows queued since the last look protect their records too,
    // and ids remembered before may have changed in another connection's commit between.
    void begin_piece()
    {
        if (m_check_outbox) read_pending(m_db, m_outbox_seen, m_pending, m_outbox_seen);
        m_map.uid_by_id.clear();
        m_map.id_by_uid.clear();
    }

    // Applies documents until none is left (false) or `go_on` answers false after one (true).
    bool run(const std::function<bool()>& go_on)
    {
        while (m_kind < std::size(apply_order)) {
            if (!m_in_kind) {
                m_list.clear();
                for (const Doc& d : m_docs)
                    if (d.kind == apply_order[m_kind] && m_last.find(Key(d.kind, d.uid))->second == &d)
                        m_list.push_back(&d);
                if (m_list.empty()) {
                    ++m_kind;
                    continue;
                }
                std::stable_sort(m_list.begin(), m_list.end(), [](const Doc* a, const Doc* b) { return a->rev < b->rev; });
                m_in_kind = true;
                m_force = false;
                start_pass();
            }
            while (m_pos < m_list.size()) {
                apply(*m_list[m_pos++]);
                if (!go_on()) return true;
            }
            if (m_force || m_next.empty()) {
                m_in_kind = false;
                ++m_kind;
                continue;
            }
            if (!m_progress) m_force = true;
            m_list = std::move(m_next);
            start_pass();
        }
        return false;
    }

    // After the last piece, inside it: the revision the next pull starts from.
    void store_rev()
    {
        if (!m_store) return;
        // A document that failed is pulled again next time: the stored revision stays below it.
        int64_t keep = m_rev;
        if (m_lowest_failed != INT64_MAX) keep = std::min(keep, m_lowest_failed - 1);
        meta_set(m_db, "sync_rev", std::to_string(std::max<int64_t>(keep, 0)));
    }

    ApplyResult result;

private:
    using Key = std::pair<std::string_view, std::string_view>;

    void start_pass()
    {
        m_next.clear();
        m_pos = 0;
        m_progress = false;
    }

    void apply(const Doc& d)
    {
        if (!m_pending.empty() && m_pending.count({d.kind, d.uid})) return;
        Db& db = m_db;
        Stmt(db, "SAVEPOINT one").run();
        try {
            const bool done = apply_one(db, m_map, d, m_force, result);
            Stmt(db, "RELEASE one").run();
            if (done) {
                m_progress = true;
                if (m_store) forget_failure(db, d);
            } else {
                m_next.push_back(&d);
            }
        } catch (const std::exception& e) {
            sql_exec(db, "ROLLBACK TO one; RELEASE one");
            // The rolled-back rows may have been remembered.
            m_map.uid_by_id.clear();
            m_map.id_by_uid.clear();
            const auto* told = dynamic_cast<const DocProblem*>(&e);
            const std::string msg = told ? std::string(told->what()) : problem_text(db, m_map, d, e.what());
            result.problems.push_back(msg);
            if (record_problem(db, d, msg)) result.new_problems.push_back(result.problems.back());
            if (m_store && count_failure(db, d, msg) >= kSetAsideAfter) {
                record_set_aside(db, d, msg);
                result.set_aside.push_back(msg);
            } else {
                m_lowest_failed = std::min(m_lowest_failed, d.rev);
            }
        }
    }

    Db& m_db;
    const std::vector<Doc>& m_docs;
    const bool m_check_outbox;
    const bool m_store;
    const int64_t m_rev;
    UidMap m_map;
    std::map<Key, const Doc*> m_last;
    std::set<std::pair<std::string, std::string>> m_pending;
    int64_t m_outbox_seen = 0;
    int64_t m_lowest_failed = INT64_MAX;
    size_t m_kind = 0;
    bool m_in_kind = false;
    std::vector<const Doc*> m_list, m_next;
    size_t m_pos = 0;
    bool m_progress = false;
    bool m_force = false;
};

ApplyResult apply_all(Db& db, const std::vector<Doc>& docs, bool check_outbox, bool store, int64_t rev)
{
    Applier applier(db, docs, check_outbox, store, rev);
    applier.begin_piece();
    sql_exec(db, "SAVEPOINT docsync");
    try {
        set_applying(db, true);
        applier.run([] { return true; });
        applier.store_rev();
        set_applying(db, false);
        sql_exec(db, "RELEASE docsync");
    } catch (...) {
        try {
            sql_exec(db, "ROLLBACK TO docsync; RELEASE docsync");
        } catch (...) {
        }
        try {
            set_applying(db, false);
        } catch (...) {
        }
        throw;
    }
    return std::move(applier.result);
}

}

ApplyResult apply_docs_in_pieces(Db& db, const std::vector<Doc>& docs, int64_t rev, const Pieces& pieces)
{
    Applier applier(db, docs, true, true, rev);
    using Clock = std::chrono::steady_clock;
    for (bool more = true; more;) {
        {
            // The writer from the start: another copy's save waits at most one piece.
            Tx tx(db);
            set_applying(db, true);
            applier.begin_piece();
            const auto until = Clock::now() + std::chrono::milliseconds(pieces.piece_ms);
            more = applier.run([&until] { return Clock::now() < until; });
            if (!more) applier.store_rev();
            set_applying(db, false);
            tx.commit();
        }
        if (pieces.after_piece) pieces.after_piece(applier.result);
        // A pause between pieces in which another copy's waiting save takes the file.
        if (more) std::this_thread::sleep_for(std::chrono::milliseconds(pieces.gap_ms));
    }
    return std::move(applier.result);
}

std::vector<std::string> set_aside_problems(Db& db, int limit)
{
    std::vector<std::string> out;
    Stmt s(db, "SELECT COALESCE(info,'') FROM history WHERE kind='Sync' AND action='Set aside' ORDER BY id DESC LIMIT ?");
    s.bind_int(limit);
    while (s.step()) out.push_back(s.column_text(0));
    s.reset();
    return out;
}

bool refs_known(UidMap& map, std::string_view table, const Json& row)
{
    for (const auto& [column, target] : reference_columns(table)) {
        const Json& v = row.get(column);
        if (v.kind != Json::Kind::String || v.text.empty()) continue;
        if (map.id_of(ref_table(target, row), v.text) == 0) return false;
    }
    return true;
}

bool child_refs_known(const Json& data, UidMap& map, std::string_view member, std::string_view table)
{
    for (const Json& row : data.get(member).items)
        if (!refs_known(map, table, row)) return false;
    return true;
}

int64_t insert_row(Db& db, UidMap& map, std::string_view table, const Json& row,
                   const std::vector<std::pair<std::string, int64_t>>& fixed, const Names& leave_out,
                   const std::string& uid)
{
    Taken taken;
    std::string sql = "INSERT INTO ";
    sql += table;
    sql += '(';
    std::string marks;
    auto add = [&](const std::string& c) {
        if (!marks.empty()) {
            sql += ',';
            marks += ',';
        }
        quote_to(sql, c);
        marks += '?';
    };
    for (const auto& f : fixed) {
        add(f.first);
        taken.push_back(f.first);
    }
    if (!uid.empty()) {
        add("uid");
        taken.push_back("uid");
    }
    const auto members = chosen_members(map, table, row, leave_out, taken);
    for (const auto* m : members) add(m->first);
    sql += ") VALUES(";
    sql += marks;
    sql += ')';
    Stmt s(db, sql);
    for (const auto& f : fixed) s.bind_int(f.second);
    if (!uid.empty()) s.bind_text(uid);
    const auto& refs = reference_columns(table);
    for (const auto* m : members) bind_member(s, map, refs, m->first, row, m->second);
    s.run();
    return db.last_insert_id();
}

void update_row(Db& db, UidMap& map, std::string_view table, int64_t id, const Json& row, const Names& leave_out)
{
    Taken taken;
    const auto members = chosen_members(map, table, row, leave_out, taken);
    if (members.empty()) return;
    std::string sets;
    for (const auto* m : members) {
        if (!sets.empty()) sets += ',';
        quote_to(sets, m->first);
        sets += "=?";
    }
    Stmt s(db, "UPDATE " + std::string(table) + " SET " + sets + " WHERE id=?");
    const auto& refs = reference_columns(table);
    for (const auto* m : members) bind_member(s, map, refs, m->first, row, m->second);
    s.bind_int(id).run();
}

bool apply_one(Db& db, UidMap& map, const Doc& doc, bool force, ApplyResult& result)
{
    const Json& d = doc.data;
    if (doc.kind == "meta") {
        // Only the company's particulars and feature switches; the rest stays per copy.
        for (const auto& [key, value] : d.members) {
            if (!meta_key_travels(key)) continue;
            Stmt s(db, "INSERT INTO meta(k,v) VALUES(?,?) ON CONFLICT(k) DO UPDATE SET v=excluded.v");
            s.bind_text(key).bind_text(scalar_text(value)).run();
        }
        ++result.applied;
        return true;
    }
    const Kind* k = find_kind(doc.kind);
    if (!k || doc.kind == "joblog") throw DocProblem(record_label(db, doc) + " cannot be applied by this program");
    const std::string table(k->table);
    int64_t id = map.id_of(table, doc.uid);

    if (doc.deleted) {
        if (id == 0) return true;
        if (doc.kind == "ledger") delete_where(db, "DELETE FROM bills WHERE ledger=? AND voucher IS NULL", id);
        if (doc.kind == "job") delete_where(db, "DELETE FROM svc_log WHERE job=?", id);
        if (doc.kind == "voucher") delete_where(db, "DELETE FROM gen_links WHERE sale=?", id);
        delete_where(db, ("DELETE FROM " + table + " WHERE id=?").c_str(), id);
        map.id_by_uid[table].erase(doc.uid);
        map.uid_by_id[table].clear();
        ++result.deleted;
        return true;
    }
    if (d.kind != Json::Kind::Object) throw DocProblem(record_label(db, doc) + " came without its details");

    if (!force && (!refs_known(map, table, d) || !children_known(map, doc.kind, d))) return false;
    if (doc.kind == "ledger") {
        // Every ledger stands under a group: one this copy does not hold is not taken as none.
        const Json& grp = d.get("grp");
        if (grp.kind == Json::Kind::String && !grp.text.empty() && map.id_of("groups", grp.text) == 0)
            throw DocProblem(record_label(db, doc) + " refers to a group that is not in these books");
    }

    if (id == 0 && !k->natural_key.empty()) {
        const std::string key(k->natural_key);
        Stmt s(db, "SELECT id,COALESCE(uid,'') FROM " + table + " WHERE " + key + "=?");
        s.bind_text(scalar_text(d.get(key)));
        if (s.step()) {
            id = s.column_int(0);
            const std::string old_uid = s.column_text(1);
            s.reset();
            Stmt u(db, "UPDATE " + table + " SET uid=? WHERE id=?");
            u.bind_text(doc.uid).bind_int(id).run();
            map.uid_by_id[table].erase(id);
            map.remember(table, doc.uid, id);
            if (!old_uid.empty() && old_uid != doc.uid && pending_in_outbox(db, doc.kind, old_uid)) {
                // The same record was changed here and waits to be sent: the local change
                // wins and goes under the shared uid.
                Stmt drop(db, "DELETE FROM sync_outbox WHERE kind=? AND uid=?");
                drop.bind_text(doc.kind).bind_text(doc.uid).run();
                Stmt rekey(db, "UPDATE sync_outbox SET uid=? WHERE kind=? AND uid=?");
                rekey.bind_text(doc.uid).bind_text(doc.kind).bind_text(old_uid).run();
                return true;
            }
        } else {
            s.reset();
        }
    }
    if (id != 0) {
        // A record that already reads as the document needs nothing: applying the same
        // document again leaves every row, child rows included, as it was.
        Json now;
        if (sync_record(db, map, doc.kind, doc.uid, now) && json_dump(now) == json_dump(d)) {
            ++result.applied;
            return true;
        }
    }
    if (id == 0) {
        id = insert_row(db, map, table, d, {}, {}, doc.uid);
        map.remember(table, doc.uid, id);
    } else {
        update_row(db, map, table, id, d, {});
    }

    if (doc.kind == "ledger") {
        delete_where(db, "DELETE FROM bills WHERE ledger=? AND voucher IS NULL", id);
        insert_children(db, map, d, "opening_bills", "bills", "ledger", id, {"voucher", "entry"});
    } else if (doc.kind == "item") {
        delete_where(db, "DELETE FROM item_openings WHERE item=?", id);
        insert_children(db, map, d, "openings", "item_openings", "item", id, {});
    } else if (doc.kind == "budget") {
        delete_where(db, "DELETE FROM budget_lines WHERE budget=?", id);
        insert_children(db, map, d, "lines", "budget_lines", "budget", id, {});
    } else if (doc.kind == "voucher") {
        write_voucher_children(db, map, d, id);
    } else if (doc.kind == "job") {
        delete_where(db, "DELETE FROM svc_log WHERE job=?", id);
        insert_children(db, map, d, "log", "svc_log", "job", id, {});
    }
    ++result.applied;
    return true;
}

ApplyResult apply_docs(Db& db, const std::vector<Doc>& docs) { return apply_all(db, docs, true, false, 0); }

ApplyResult apply_docs(Db& db, const std::vector<Doc>& docs, int64_t rev) { return apply_all(db, docs, true, true, rev); }

ApplyResult apply_docs(Books& books, const std::vector<Doc>& docs, bool check_outbox)
{
    return apply_all(books.db, docs, check_outbox, false, 0);
}

void keep_refused(Db& db, const std::vector<Doc>& docs, const std::string& message)
{
    sql_exec(db, "CREATE TABLE IF NOT EXISTS sync_refused(id INTEGER PRIMARY KEY,"
                 " at TEXT DEFAULT (datetime('now','localtime')), kind TEXT, uid TEXT, deleted INTEGER, data TEXT,"
                 " message TEXT)");
    Tx tx(db);
    for (const Doc& d : docs) {
        Stmt s(db, "INSERT INTO sync_refused(kind,uid,deleted,data,message) VALUES(?,?,?,?,?)");
        s.bind_text(d.kind).bind_text(d.uid).bind_int(d.deleted ? 1 : 0);
        s.bind_text(json_dump(d.data.kind == Json::Kind::Null ? Json::make_object() : d.data)).bind_text(message);
        s.run();
    }
    tx.commit();
}

int64_t refused_count(Db& db)
{
    if (db.scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='sync_refused'") == 0) return 0;
    return db.scalar_int("SELECT COUNT(*) FROM sync_refused");
}

}
