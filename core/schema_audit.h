// What a company file holds beside this program's own structure. A file that comes from
// elsewhere (a backup, a folder someone else can write to) may carry triggers that act on
// our writes, views that stand in for our tables, or tables and indexes of its own. The
// audit reads only the file's schema table, so nothing of the file runs; what it finds is
// then refused (opening, listing) or removed (a restored copy).
#pragma once
#include "core/db.h"

#include <string>
#include <vector>

struct SchemaObject {
    std::string type;  // "table", "view", "index" or "trigger"
    std::string name;
};

struct SchemaAudit {
    // Triggers, views, tables and indexes this program did not make, under names that are
    // not ours (a trigger of ours whose text was changed counts here too): removable.
    std::vector<SchemaObject> foreign;
    // Objects that stand under the name of one of our tables without being that plain
    // table (a view or virtual table named vouchers), or whose name SQL cannot carry: the
    // file is then not a company book of ours.
    std::vector<SchemaObject> shadowing;
    // Our tables present as plain tables.
    std::vector<std::string> tables;
    // Every table, index and trigger of ours present exactly as this program makes them
    // now, and nothing else: the schema needs no work.
    bool current = false;

    bool has_table(const std::string& name) const;
    // What stops the file being opened as it is: shadowing objects and foreign triggers,
    // views and tables (a foreign index only slows or refuses our writes, it runs no code).
    std::vector<SchemaObject> blocking() const;
};

// Works out this program's own structure now; otherwise it is done on the first audit of a
// file whose structure differs from ours.
// Callers that bound the time of an audit's connection call this first, or, when
// schema_is_own says the file needs it, before they open the file again.
void learn_own_schema();
bool own_schema_learned();
// The file's structure is exactly ours (an audit of it needs no own structure).
bool schema_is_own(Db& db);

// The hex SHA-256 of this program's own structure as built now, and the one compiled in; an
// audit takes a file whose structure has the compiled-in digest as current without building
// its own. The two must be equal.
std::string own_schema_digest();
std::string compiled_schema_digest();

// What opening the file makes because the file lacks it (a file of an earlier version): our
// tables, indexes and triggers it does not hold, less the indexes of the data version, which
// only the data upgrade builds. On big books making them takes seconds. Empty for a file of
// the current structure.
std::vector<SchemaObject> made_on_open(Db& db);

// Reads the schema table of the main database. Raises SQLite's message when it cannot be read.
SchemaAudit audit_schema(Db& db);

// `trigger "peek", table "seen"`: at most `most` objects, then ", ..." for the rest.
std::string describe_objects(const std::vector<SchemaObject>& objects, size_t most = 3);

// Drops the foreign objects (triggers, then views, indexes and tables) in one savepoint.
// Raises SQLite's message when one cannot be dropped; nothing is dropped then.
void strip_foreign(Db& db, const std::vector<SchemaObject>& foreign);
