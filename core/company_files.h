// Whole-file work on a company's books: a compacted copy of them (backup, the copy kept
// before a deletion or an upgrade), and the check of a books file that comes from
// elsewhere (a backup being restored, the copy a deletion keeps) before it is trusted.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/schema_audit.h"

class Db;

// Copies the books open on db to a new file at target with "VACUUM INTO": one compacted
// file holding everything committed, also what still sits in the write-ahead log. The
// copy is written under target + ".part", readable by its owner only, synced, and given
// the name target only when whole, so a copy cut short (a killed program, a full disk)
// never leaves a file under the target's name. A file already at target is refused with
// "output file already exists" and left as it is; after any other failure the part this
// copy began is removed. Raises SQLite's own message, or "cannot write " and the reason.
void copy_books(Db& db, const std::string& target);

// The same for the books at db_path, through a connection of their own set up as a
// company's own connection is, open only for the copy. Anything but a plain file (a
// missing file, a link, a pipe) is refused with "cannot open " + db_path.
void copy_books(const std::string& db_path, const std::string& target);

// The ending of a copy being written: target + ".part".
inline constexpr const char* kPartSuffix = ".part";

// Removes from folder the parts that copy_books left when it was cut short: files named
// "*.db.part" that no copy holds any more, and the "*.db.part-journal" files SQLite kept
// beside them. Only plain files are touched.
void remove_stale_parts(const std::string& folder);

// The name a company's books are built under before they become books.db.
inline constexpr const char* kBuildingName = "books.db.new";

// Removes what a creation or restore cut short left in a company folder that holds no
// books.db: the building file with its journal files, then the folder when that leaves
// it empty. Nothing is touched while a build holds the folder (FileLock on the folder).
// True when something was removed.
bool remove_unfinished_build(const std::string& folder);

// How thoroughly the pages are checked: SQLite's quick_check or its full integrity_check.
enum class BooksCheck { quick, full };

// Why a books file is not taken, in the order it is found.
enum class BooksFault {
    none,
    cannot_open,  // SQLite refused to open it
    unreadable,   // the check could not run: not a database SQLite can read
    damaged,      // the check found faults
    not_company,  // sound, but meta holds no company name
};

struct BooksFile {
    BooksFault fault = BooksFault::none;
    // Why: the refusal to open or to run the check, or the check's first finding.
    std::string message;
    // Rows of vouchers, ledgers and stock items; -1 when not read (a table missing, or the
    // file refused before them).
    int64_t vouchers = -1, ledgers = -1, items = -1;
    // meta "name" as stored.
    std::string name;
    // What the file holds that this program did not make, under names that are not ours
    // (removable); objects that stand in for our tables make the file not_company instead.
    std::vector<SchemaObject> foreign;
};

// The largest value read from a file that comes from elsewhere.
inline constexpr int kMaxReadValue = 1 << 20;

// Opens the file at path read-only, distrusted (defensive mode, the file's schema
// untrusted), checks its pages, audits its schema and reads its counts and company name,
// from plain tables only (a view standing in for one of ours is never read) and no value
// bigger than kMaxReadValue. Never raises for what the file holds: every refusal is a
// fault with its reason.
BooksFile check_books_file(const std::string& path, BooksCheck depth);
