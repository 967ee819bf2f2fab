// Whole-file work on a company's books: a compacted copy of them (backup, the copy kept
// before a deletion or an upgrade), and the check of a books file that comes from
// elsewhere (a backup being restored, the copy a deletion keeps) before it is trusted.
#pragma once
#include <cstdint>
#include <string>

class Db;

// Copies the books open on db to a new file at target with "VACUUM INTO": one compacted
// file holding everything committed, also what still sits in the write-ahead log. The
// path is bound as a parameter, so any folder name works, quotes included. A file already
// at target is refused with SQLite's "output file already exists" and left as it is; after
// any other failure the file this copy began is removed. Raises SQLite's own message.
void copy_books(Db& db, const std::string& target);

// The same for the books at db_path, through a connection of their own set up as a
// company's own connection is, open only for the copy. A missing file is refused with
// "cannot open " + db_path rather than created.
void copy_books(const std::string& db_path, const std::string& target);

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
};

// Opens the file at path read-only, distrusted (defensive mode, the file's schema
// untrusted), checks its pages and reads its counts and company name. Never raises for
// what the file holds: every refusal is a fault with its reason.
BooksFile check_books_file(const std::string& path, BooksCheck depth);
