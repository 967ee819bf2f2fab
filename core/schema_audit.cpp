// The schema audit. Our own structure is taken from the code itself: the schema, the change
// capture and the indexes of the current data version are built in memory, and every
// object of a file is compared with that (triggers and indexes by their text, tables by
// name). Building it costs more than the rest of an open, so a file is first compared with
// the digest of that structure compiled in below; only a file that differs (an older or a
// foreign one) has the structure built. Tables that other parts of the program keep in a
// company file are named below.
#include "core/schema_audit.h"

#include <atomic>

#include "core/gst3b_days.h"
#include "core/kept_table.h"
#include "core/schema.h"
#include "core/schema_retired.h"
#include "util/sha256.h"

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

namespace {

// Tables kept in a company file outside the schema proper, made on first use: local users
// and their roles, and the changes an online company refused, kept aside on this PC.
const char* const other_own_tables[] = {"app_users", "app_roles", "sync_refused"};

// The digest of our own structure (own_schema_digest below); a change of the schema text,
// its migrations, the change capture or the indexes changes it, and the tests name the new one.
constexpr const char* kOwnSchemaDigest = "a6a230fca2fd36cbc65de6be4ef3c85eb198c86b6e9918ed4b513727c05537f0";

struct SchemaRow {
    std::string type, name, sql;
};

std::vector<SchemaRow> read_schema_rows(Db& db)
{
    std::vector<SchemaRow> rows;
    Stmt st(db, "SELECT type,name,COALESCE(sql,'') FROM sqlite_schema");
    while (st.step()) rows.push_back(SchemaRow{st.column_text(0), st.column_text(1), st.column_text(2)});
    return rows;
}

struct OwnSchema {
    std::set<std::string> tables;
    std::map<std::string, std::string> table_texts; // the schema's own tables: name -> text
    std::map<std::string, std::string> indexes;   // name -> text
    std::map<std::string, std::string> triggers;  // name -> text
    std::map<std::string, std::string> retired;   // indexes older files carry: name -> text
    std::string digest;                           // schema_digest of the structure
};

// SQLite's own objects (statistics, AUTOINCREMENT counters, automatic indexes).
bool internal_name(const std::string& name) { return name.rfind("sqlite_", 0) == 0; }

bool other_own_table(const SchemaRow& r)
{
    if (r.type != "table" || r.sql.rfind("CREATE TABLE ", 0) != 0) return false;
    for (const char* t : other_own_tables)
        if (r.name == t) return true;
    return false;
}

// Hex SHA-256 of every object the audit compares, in name order, each field with its length:
// equal digests mean the same objects under the same names with the same texts.
std::string schema_digest(const std::vector<SchemaRow>& rows)
{
    std::vector<const SchemaRow*> kept;
    for (const SchemaRow& r : rows) {
        if ((r.type == "table" || r.type == "index") && internal_name(r.name)) continue;
        if (other_own_table(r)) continue;
        kept.push_back(&r);
    }
    std::sort(kept.begin(), kept.end(), [](const SchemaRow* a, const SchemaRow* b) {
        return std::tie(a->type, a->name, a->sql) < std::tie(b->type, b->name, b->sql);
    });
    std::string text;
    for (const SchemaRow* r : kept)
        for (const std::string* f : {&r->type, &r->name, &r->sql}) {
            text += std::to_string(f->size());
            text += ':';
            text += *f;
        }
    const std::string raw = sha256(text);
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

OwnSchema build_own_schema()
{
    OwnSchema own;
    Db db;
    db.open(":memory:", OpenOptions{.company = false});
    ensure_schema(db);
    build_indexes(db);
    const std::vector<SchemaRow> rows = read_schema_rows(db);
    own.digest = schema_digest(rows);
    for (const auto& [type, name, sql] : rows) {
        if (type == "table") {
            own.tables.insert(name);
            if (name.rfind("sqlite_", 0) != 0) own.table_texts[name] = sql;
        }
        else if (type == "index") own.indexes[name] = sql;
        else if (type == "trigger") own.triggers[name] = sql;
    }
    for (const RetiredIndex& r : retired_indexes()) {
        sql_exec(db.handle(), r.create);
        Stmt text(db, "SELECT sql FROM sqlite_schema WHERE type='index' AND name=?");
        text.bind_text(r.name);
        if (text.step()) own.retired[r.name] = text.column_text(0);
    }
    for (const char* t : other_own_tables) own.tables.insert(t);
    std::erase_if(own.indexes, [](const auto& i) { return i.first.rfind("sqlite_", 0) == 0; });
    return own;
}

std::atomic<bool> g_own_learned{false};

const OwnSchema& own_schema()
{
    static const OwnSchema own = build_own_schema();
    g_own_learned.store(true, std::memory_order_release);
    return own;
}

// A quoted SQL identifier: the name between double quotes, each inner quote doubled.
std::string quoted(const std::string& name)
{
    std::string q = "\"";
    for (char c : name) {
        q += c;
        if (c == '"') q += '"';
    }
    return q + "\"";
}

int drop_order(const std::string& type)
{
    if (type == "trigger") return 0;
    if (type == "view") return 1;
    if (type == "index") return 2;
    return 3;
}

}

void learn_own_schema() { own_schema(); }

bool own_schema_learned() { return g_own_learned.load(std::memory_order_acquire); }

bool schema_is_own(Db& db) { return schema_digest(read_schema_rows(db)) == kOwnSchemaDigest; }

std::string own_schema_digest() { return own_schema().digest; }

std::string compiled_schema_digest() { return kOwnSchemaDigest; }

std::vector<SchemaObject> made_on_open(Db& db)
{
    const std::vector<SchemaRow> rows = read_schema_rows(db);
    if (schema_digest(rows) == kOwnSchemaDigest) return {};
    std::set<std::pair<std::string, std::string>> held;
    for (const SchemaRow& r : rows) held.emplace(r.type, r.name);
    // "CREATE INDEX IF NOT EXISTS name ON ...": the data upgrade's own.
    std::set<std::string> upgrade_only;
    for (const std::string& s : index_statements()) {
        const std::string_view lead = "CREATE INDEX IF NOT EXISTS ";
        if (s.rfind(lead, 0) == 0) upgrade_only.insert(s.substr(lead.size(), s.find(' ', lead.size()) - lead.size()));
    }
    const OwnSchema& own = own_schema();
    std::vector<SchemaObject> out;
    for (const auto& [name, sql] : own.table_texts)
        if (!held.count({"table", name})) out.push_back({"table", name});
    for (const auto& [name, sql] : own.indexes)
        if (!upgrade_only.count(name) && !held.count({"index", name})) out.push_back({"index", name});
    for (const auto& [name, sql] : own.triggers)
        if (!held.count({"trigger", name})) out.push_back({"trigger", name});
    // Month-end stock states kept in the earlier layout are moved into the present one.
    if (held.count({"table", "stock_states"}) && !column_exists(db, "stock_states", "id"))
        out.push_back({"table", "stock_states"});
    // So are the kept GST rows of an earlier layout.
    if (gst3b_days_outdated(db)) out.push_back({"table", "gst3b_days"});
    return out;
}

bool SchemaAudit::has_table(const std::string& name) const
{
    return std::find(tables.begin(), tables.end(), name) != tables.end();
}

std::vector<SchemaObject> SchemaAudit::blocking() const
{
    std::vector<SchemaObject> out = shadowing;
    for (const SchemaObject& o : foreign)
        if (o.type != "index") out.push_back(o);
    return out;
}

SchemaAudit audit_schema(Db& db)
{
#ifndef NDEBUG
    // A schema changed without its digest would pass older files as current.
    static const bool digest_checked = [] {
        if (own_schema_digest() != kOwnSchemaDigest)
            throw std::logic_error("the compiled-in schema digest is out of date; it is now " + own_schema_digest());
        return true;
    }();
    (void)digest_checked;
#endif
    const std::vector<SchemaRow> rows = read_schema_rows(db);
    SchemaAudit audit;
    if (schema_digest(rows) == kOwnSchemaDigest) {
        // Exactly our structure: every table is ours and plain, nothing else is there.
        for (const SchemaRow& r : rows)
            if (r.type == "table" && !internal_name(r.name)) audit.tables.push_back(r.name);
        audit.current = true;
        return audit;
    }
    const OwnSchema& own = own_schema();
    size_t same = 0; // our tables, indexes and triggers exactly as the schema makes them
    bool retired = false; // an index of ours that the schema no longer makes, or a trigger's earlier text
    for (const SchemaRow& row : rows) {
        SchemaObject o{row.type, row.name};
        const std::string& sql = row.sql;
        const bool our_table_name = own.tables.count(o.name) != 0;
        if (o.name.find('\0') != std::string::npos) {
            audit.shadowing.push_back(std::move(o));
        } else if (o.type == "table") {
            if (internal_name(o.name)) continue;
            if (!our_table_name) {
                audit.foreign.push_back(std::move(o));
            } else if (sql.rfind("CREATE TABLE ", 0) != 0) {
                audit.shadowing.push_back(std::move(o));  // a virtual table under our name
            } else {
                auto it = own.table_texts.find(o.name);
                if (it != own.table_texts.end() && it->second == sql) ++same;
                audit.tables.push_back(o.name);
            }
        } else if (our_table_name) {
            audit.shadowing.push_back(std::move(o));  // a view or index named as one of our tables
        } else if (o.type == "index") {
            if (internal_name(o.name)) continue;
            auto it = own.indexes.find(o.name);
            auto old = own.retired.find(o.name);
            if (it != own.indexes.end() && it->second == sql) ++same;
            else if (old != own.retired.end() && old->second == sql) retired = true;
            else audit.foreign.push_back(std::move(o));
        } else if (o.type == "trigger") {
            auto it = own.triggers.find(o.name);
            if (it != own.triggers.end() && it->second == sql) ++same;
            // Ours as an earlier version made it, before the bulk switch: made anew on opening.
            else if (it != own.triggers.end() && bulk_unguarded(it->second) == sql) retired = true;
            else audit.foreign.push_back(std::move(o));
        } else {
            audit.foreign.push_back(std::move(o));  // views (we have none) and anything else
        }
    }
    audit.current = !retired && audit.foreign.empty() && audit.shadowing.empty() &&
                    same == own.table_texts.size() + own.indexes.size() + own.triggers.size();
    return audit;
}

std::string describe_objects(const std::vector<SchemaObject>& objects, size_t most)
{
    std::string out;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i == most) {
            out += ", ...";
            break;
        }
        if (i) out += ", ";
        out += objects[i].type + " \"" + objects[i].name + "\"";
    }
    return out;
}

void strip_foreign(Db& db, const std::vector<SchemaObject>& foreign)
{
    std::vector<SchemaObject> order = foreign;
    std::stable_sort(order.begin(), order.end(), [](const SchemaObject& a, const SchemaObject& b) {
        return drop_order(a.type) < drop_order(b.type);
    });
    Tx tx(db);
    for (const SchemaObject& o : order) {
        const char* kind = o.type == "trigger" ? "TRIGGER " : o.type == "view" ? "VIEW " : o.type == "index" ? "INDEX " : "TABLE ";
        sql_exec(db, std::string("DROP ") + kind + "IF EXISTS " + quoted(o.name));
    }
    tx.commit();
}
