// Copying a company's books and checking a books file from elsewhere. Both run on a
// connection of their own or the company's own; nothing here changes the source books.
#include "core/company_files.h"

#include "core/db.h"
#include "util/text.h"

#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool path_taken(const fs::path& p)
{
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// The first column of the first row as text; false when there is no row or it fails.
bool first_text(Db& db, const char* sql, std::string& out, std::string* error = nullptr)
{
    try {
        Stmt st(db, sql);
        if (!st.step()) return false;
        out = st.column_text(0);
        return true;
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
}

int64_t count_rows(Db& db, const char* sql)
{
    try {
        Stmt st(db, sql);
        return st.step() ? st.column_int(0) : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

}

void copy_books(Db& db, const std::string& target)
{
    const bool existed = path_taken(target);
    try {
        db.vacuum_into(target);
    } catch (...) {
        // Only a file this copy began is removed: one already there is SQLite's to refuse.
        std::error_code ec;
        if (!existed) fs::remove(target, ec);
        throw;
    }
}

void copy_books(const std::string& db_path, const std::string& target)
{
    // Opening would create a missing file; books that went away are refused instead.
    std::error_code ec;
    if (!fs::is_regular_file(db_path, ec)) throw std::runtime_error("cannot open " + db_path);
    Db other;
    other.open(db_path);
    copy_books(other, target);
}

BooksFile check_books_file(const std::string& path, BooksCheck depth)
{
    BooksFile out;
    Db db;
    OpenOptions options;
    options.create = false;
    options.read_only = true;
    options.company = false;
    options.distrust = true;
    out.message = db.try_open(path, options);
    if (!out.message.empty()) {
        out.fault = BooksFault::cannot_open;
        return out;
    }

    std::string verdict;
    const char* check = depth == BooksCheck::full ? "PRAGMA integrity_check" : "PRAGMA quick_check";
    if (!first_text(db, check, verdict, &out.message)) {
        out.fault = BooksFault::unreadable;
        if (out.message.empty()) out.message = "sql error";
        return out;
    }
    if (verdict != "ok") {
        out.fault = BooksFault::damaged;
        out.message = verdict;
        return out;
    }

    out.vouchers = count_rows(db, "SELECT COUNT(*) FROM vouchers");
    out.ledgers = count_rows(db, "SELECT COUNT(*) FROM ledgers");
    out.items = count_rows(db, "SELECT COUNT(*) FROM items");
    if (!first_text(db, "SELECT v FROM meta WHERE k='name'", out.name) || trim(out.name).empty())
        out.fault = BooksFault::not_company;
    return out;
}
