// Documents of a shared company: one changed record with its child rows, as it travels
// between the copies. Every reference to another record is written as that record's uid,
// never as a local id. The outbox becomes documents in batches (docs_out.cpp); pulled
// documents become rows again (apply.cpp), with change capture off.
#pragma once
#include "util/json.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class Db;
class Books;

namespace docsync {

// One exchanged document. `data` is an empty object for a deletion; `rev` is the
// server's revision, 0 in a document that has not been to the server.
struct Doc {
    std::string kind;
    std::string uid;
    bool deleted = false;
    Json data;
    int64_t rev = 0;
};

// The translation between uids and local ids over one database, for one batch or apply.
struct UidMap {
    explicit UidMap(Db& database) : db(database) {}
    Db& db;
    std::map<std::string, std::map<int64_t, std::string>, std::less<>> uid_by_id;
    std::map<std::string, std::map<std::string, int64_t, std::less<>>, std::less<>> id_by_uid;
    // Column names by table, read once per map.
    std::map<std::string, std::vector<std::string>, std::less<>> columns;

    // 0 when no local row has that uid.
    int64_t id_of(std::string_view table, std::string_view uid);
    // Empty when there is none.
    std::string uid_of(std::string_view table, int64_t id);
    void remember(std::string_view table, const std::string& uid, int64_t id);
};

// ---- documents out ----

// Up to `limit` outbox rows as documents, in outbox order; max_id is the highest outbox
// id read (0 for an empty outbox). Rows whose record is gone give no document.
std::vector<Doc> read_outbox(Db& db, int limit, int64_t& max_id);
// Fills data with the record's document data; false when there is no such record.
bool sync_record(Db& db, UidMap& map, const std::string& kind, const std::string& uid, Json& data);
bool record_json(Db& db, const std::string& kind, const std::string& uid, Json& data);
// The rows of `table` matching `where` (key bound as parameter 1) as row objects.
Json rows_json(Db& db, UidMap& map, std::string_view table, std::string_view where, int64_t key,
               const std::set<std::string, std::less<>>& leave_out, std::vector<int64_t>* ids = nullptr);
// The columns of a table holding another row's id, with that row's table (empty target:
// by the row's `kind`, see ref_table).
const std::map<std::string, std::string, std::less<>>& reference_columns(std::string_view table);
std::string ref_table(const std::string& target, const Json& row);

// Whether a meta key travels in the company's document: the company's own particulars and
// its feature switches. Everything else (settings, and keys that hold local ids) stays
// with each copy.
bool meta_key_travels(std::string_view key);

// Tables of the company file that never travel, each with the reason.
struct LocalTable {
    std::string_view table;
    std::string_view reason;
};
const std::vector<LocalTable>& local_tables();
// Tables whose rows travel inside their parent's document.
const std::vector<std::string_view>& child_tables();

// ---- documents in ----

struct ApplyResult {
    int32_t applied = 0;
    int32_t deleted = 0;
    // One line per failed document, in the user's words: the record (its kind and name,
    // a voucher's number and date, or its uid) and what is wrong with it.
    std::vector<std::string> problems;
    // The failures not met before, to be shown once; every one is kept in history.
    std::vector<std::string> new_problems;
    // Documents set aside: they failed the same way on several syncs in a row, so the
    // stored revision moved past them (history "Set aside"); a later change is pulled again.
    std::vector<std::string> set_aside;
};

// Applies pulled documents in one savepoint "docsync" with capture off, each document in
// its own savepoint; a failing document is rolled back alone and listed. Documents whose
// record waits in the outbox are skipped: the local change wins.
ApplyResult apply_docs(Db& db, const std::vector<Doc>& docs);
// The same, and stores `rev` as meta "sync_rev" in the same savepoint: below the lowest
// revision that failed, so the next pull brings that document again, unless it failed the
// same way on the syncs before, when it is set aside.
ApplyResult apply_docs(Db& db, const std::vector<Doc>& docs, int64_t rev);
// The shell's form: with check_outbox false, pending local changes do not protect records.
ApplyResult apply_docs(Books& books, const std::vector<Doc>& docs, bool check_outbox);

// How a long apply is cut: each piece a write transaction of its own of about piece_ms
// (a document is never cut), a pause of gap_ms after each, in which another copy's save
// that waits for the file takes it; after_piece (when set) is told what the pieces so far did.
struct Pieces {
    int piece_ms = 100;
    int gap_ms = 30;
    std::function<void(const ApplyResult&)> after_piece;
};
// apply_docs with a revision, in pieces, for a connection no other transaction is open on:
// each piece is kept when it ends, with capture off only inside it; the pending outbox rows
// are read again before each, so a change saved meanwhile by another copy wins too; the
// revision is stored by the last piece. A failure that escapes a piece rolls that piece
// back and is raised; the pieces before stay, and since the revision was not stored, the
// next pull brings every document again (applying one again changes nothing).
ApplyResult apply_docs_in_pieces(Db& db, const std::vector<Doc>& docs, int64_t rev, const Pieces& pieces = {});

bool apply_one(Db& db, UidMap& map, const Doc& doc, bool force, ApplyResult& result);

// A document that cannot be applied, with the text the user reads.
struct DocProblem : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The record a document names, as a sentence begins with it: "Ledger 'Cash'",
// "Voucher No. 12 of 1-Apr-26", "Group 9f2c..." (apply_problem.cpp).
std::string record_label(Db& db, const Doc& doc);
// The user's text for a document that failed with the database message `raw`; it names
// the record and what is wrong and never repeats the database's words.
std::string problem_text(Db& db, UidMap& map, const Doc& doc, const std::string& raw);
bool refs_known(UidMap& map, std::string_view table, const Json& row);
bool child_refs_known(const Json& data, UidMap& map, std::string_view member, std::string_view table);
int64_t insert_row(Db& db, UidMap& map, std::string_view table, const Json& row,
                   const std::vector<std::pair<std::string, int64_t>>& fixed,
                   const std::set<std::string, std::less<>>& leave_out, const std::string& uid);
void update_row(Db& db, UidMap& map, std::string_view table, int64_t id, const Json& row,
                const std::set<std::string, std::less<>>& leave_out);

// ---- refused uploads ----

// The documents set aside, newest first, as history names them (their problems).
std::vector<std::string> set_aside_problems(Db& db, int limit = 20);

// Keeps documents the server refused, data included, in `sync_refused` with the message.
void keep_refused(Db& db, const std::vector<Doc>& docs, const std::string& message);
int64_t refused_count(Db& db);

// The revision this copy has applied: meta "sync_rev" from its leading digits, 0 without.
int64_t stored_rev(Db& db);

}
