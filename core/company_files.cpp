// Copying a company's books and checking a books file from elsewhere. Both run on a
// connection of their own or the company's own; nothing here changes the source books.
#include "core/company_files.h"

#include "core/db.h"
#include "core/file_ops.h"
#include "util/text.h"

#include <unistd.h>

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
    if (path_taken(target)) throw std::runtime_error("output file already exists");
    const std::string part = target + kPartSuffix;
    if (path_taken(part)) {
        // Left by a copy that was cut short, unless a copy still holds it.
        FileLock stale(part, false);
        if (stale.held() && is_plain_file(part)) ::unlink(part.c_str());
    }
    const int fd = create_private(part);
    FileLock lock(part, false);
    try {
        db.vacuum_into(part);
        if (::fsync(fd) != 0) throw std::runtime_error("cannot write " + part);
        if (!rename_no_replace(part, target)) throw std::runtime_error("output file already exists");
    } catch (...) {
        ::close(fd);
        ::unlink(part.c_str());
        throw;
    }
    ::close(fd);
    sync_path(fs::path(target).parent_path().empty() ? "." : fs::path(target).parent_path().string(), true);
}

void copy_books(const std::string& db_path, const std::string& target)
{
    // Opening would create a missing file; books that went away are refused instead, and
    // so is anything that is not a plain file (a link, a pipe that would block).
    if (!is_plain_file(db_path)) throw std::runtime_error("cannot open " + db_path);
    Db other;
    OpenOptions options;
    options.create = false;
    options.no_follow = true;
    options.distrust = true;
    other.open(db_path, options);
    copy_books(other, target);
}

void remove_stale_parts(const std::string& folder)
{
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    const std::string ending = std::string(".db") + kPartSuffix;
    const std::string journal = ending + "-journal";
    auto ends_with = [](const std::string& name, const std::string& end) {
        return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    std::vector<std::string> journals;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string path = it->path().string();
        const std::string name = it->path().filename().string();
        if (ends_with(name, journal)) {
            journals.push_back(path);
            continue;
        }
        if (!ends_with(name, ending)) continue;
        if (!is_plain_file(path)) continue;
        FileLock lock(path, false);
        if (lock.held()) ::unlink(path.c_str());
    }
    // SQLite's journal of a part: stale once its part is gone (a copy at work holds its
    // part locked, so the part stayed above).
    for (const std::string& path : journals) {
        const std::string part = path.substr(0, path.size() - std::string("-journal").size());
        if (!path_taken(part) && is_plain_file(path)) ::unlink(path.c_str());
    }
}

bool remove_unfinished_build(const std::string& folder)
{
    const fs::path dir(folder);
    if (!is_plain_folder(folder) || path_taken(dir / "books.db")) return false;
    const std::string building = (dir / kBuildingName).string();
    bool any = false;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) any = any || path_taken(building + suffix);
    if (!any) return false;
    FileLock lock(folder, false);
    if (!lock.held()) return false;  // a creation or restore is at work in it
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        const std::string p = building + suffix;
        if (is_plain_file(p)) ::unlink(p.c_str());
    }
    std::error_code ec;
    fs::remove(dir, ec);  // only an empty folder goes
    return true;
}

BooksFile check_books_file(const std::string& path, BooksCheck depth)
{
    BooksFile out;
    Db db;
    OpenOptions options = OpenOptions::foreign_read_only();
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

    SchemaAudit audit;
    try {
        audit = audit_schema(db);
    } catch (const std::exception& e) {
        out.fault = BooksFault::unreadable;
        out.message = e.what();
        return out;
    }
    out.foreign = audit.foreign;
    if (!audit.shadowing.empty()) {
        out.fault = BooksFault::not_company;
        out.message = "it holds " + describe_objects(audit.shadowing);
        return out;
    }

    // Plain tables of ours only, and no value bigger than a company's particulars need.
    db.limit_values(kMaxReadValue);
    if (audit.has_table("vouchers")) out.vouchers = count_rows(db, "SELECT COUNT(*) FROM vouchers");
    if (audit.has_table("ledgers")) out.ledgers = count_rows(db, "SELECT COUNT(*) FROM ledgers");
    if (audit.has_table("items")) out.items = count_rows(db, "SELECT COUNT(*) FROM items");
    if (!audit.has_table("meta") || !first_text(db, "SELECT v FROM meta WHERE k='name'", out.name, &out.message) ||
        trim(out.name).empty())
        out.fault = BooksFault::not_company;
    return out;
}
