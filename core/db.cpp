// Db, Stmt and Tx over SQLite's C interface.
// A statement is either lent to exactly one Stmt or idle in its text's list, never both;
// lists hold at most Db::max_idle statements. Statements that outlive their connection
// (lent across a close) are finalised, never cached into the next connection.
#include "core/db.h"
#include "core/page_reads.h"
#include "platform/cpu_time.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstring>
#include <iterator>
#include <mutex>
#include <set>
#include <stdexcept>

namespace {

[[noreturn]] void raise(std::string message) { throw std::runtime_error(std::move(message)); }

// SQLite's answer for a lock another connection kept past the wait.
bool is_busy(int rc)
{
    const int primary = rc & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

void exec_or_raise(sqlite3* handle, const char* sql, const std::string& busy_words)
{
    if (!handle) raise("sql error");
    char* err = nullptr;
    int rc = sqlite3_exec(handle, sql, nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        std::string message = (err && *err) ? err : "sql error";
        sqlite3_free(err);
        if (is_busy(rc)) throw DbBusy(busy_words);
        raise(std::move(message));
    }
    sqlite3_free(err);
}

bool only_blanks_left(const char* p, const char* end)
{
    for (; p < end; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') return false;
    return true;
}

}

void sql_exec(sqlite3* handle, const char* sql) { exec_or_raise(handle, sql, kBusyWords); }

void sql_exec(Db& db, const char* sql) { exec_or_raise(db.handle(), sql, db.refusal()); }

void sql_exec(sqlite3* handle, const std::string& sql) { sql_exec(handle, sql.c_str()); }

std::string db_error_text(sqlite3* handle)
{
    const char* m = handle ? sqlite3_errmsg(handle) : nullptr;
    return m ? m : "";
}

std::string db_failure_words(const std::string& text)
{
    // SQLite's message, without the prefix and the statement a failure carries.
    std::string_view said = text;
    bool ours = false;
    for (std::string_view prefix : {"step: ", "prepare: ", "bind: "})
        if (said.substr(0, prefix.size()) == prefix) {
            said.remove_prefix(prefix.size());
            ours = true;
        }
    if (size_t cut = said.find(" :: "); cut != std::string_view::npos) said = said.substr(0, cut);
    struct Words {
        std::string_view sqlite, sentence;
    };
    static constexpr Words words[] = {
        {"database is locked", kBusyWords},
        {"database table is locked", kBusyWords},
        {"database or disk is full", "The disk is full: free some space and try again"},
        {"disk I/O error", "The company file could not be read or written (a disk error)"},
        {"attempt to write a readonly database", "The company file cannot be written here (it is read-only)"},
        {"database disk image is malformed", "The company file is damaged: restore it from a backup"},
        {"file is not a database", "The company file is damaged: restore it from a backup"},
        {"unable to open database file", "The company file could not be opened"},
        {"UNIQUE constraint failed",
         "That name or number is already in the books (another copy of the program may have just saved it)"},
        {"FOREIGN KEY constraint failed", "A record this refers to is missing, or it is still in use"},
        {"NOT NULL constraint failed", "A detail the books need is missing"},
        {"CHECK constraint failed", "A value the books do not accept"},
        {"string or blob too big", "A value is too large to be stored"},
        {"interrupted", "It took too long and was stopped"},
        {"out of memory", "There is not enough memory for this"},
    };
    for (const Words& w : words)
        if (said.substr(0, w.sqlite.size()) == w.sqlite) return std::string(w.sentence);
    // A table or column of ours missing: the file is damaged, or not one of ours.
    for (std::string_view missing : {"no such table: ", "no such column: "})
        if (said.substr(0, missing.size()) == missing)
            return "The company file lacks \"" + std::string(said.substr(missing.size())) +
                   "\" (it is damaged, or not a company file of this program)";
    return ours ? std::string("The company file could not be read or written as this program expects") : text;
}

void fail_unless(bool condition, const std::string& message)
{
    if (!condition) raise(message);
}

// ---- Counting page reads ----

namespace {

// A file of the counting system layer: the real one's handle lies right after it.
struct CountedFile {
    sqlite3_file base;
    const char* name; // the main file's name; null for others
    sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};

struct ReadCount {
    std::mutex lock;
    std::set<std::pair<std::string, int64_t>> offsets; // file, offset of each read
    sqlite3_vfs* real = nullptr;
    sqlite3_vfs vfs{};
    sqlite3_io_methods methods{};
};

ReadCount& read_count()
{
    static ReadCount c;
    return c;
}

sqlite3_file* real_of(sqlite3_file* f) { return reinterpret_cast<CountedFile*>(f)->real(); }

int counted_read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    auto* file = reinterpret_cast<CountedFile*>(f);
    if (file->name) {
        ReadCount& c = read_count();
        std::lock_guard<std::mutex> hold(c.lock);
        for (int64_t at = offset; at < offset + amount; at += 512) c.offsets.emplace(file->name, at);
    }
    return file->real()->pMethods->xRead(file->real(), buffer, amount, offset);
}

int counted_close(sqlite3_file* f)
{
    sqlite3_file* real = real_of(f);
    const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}

int counted_open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags)
{
    ReadCount& c = read_count();
    auto* file = reinterpret_cast<CountedFile*>(f);
    file->base.pMethods = nullptr;
    file->name = (flags & SQLITE_OPEN_MAIN_DB) && name ? name : nullptr;
    const int rc = c.real->xOpen(c.real, name, file->real(), flags, out_flags);
    if (rc != SQLITE_OK || !file->real()->pMethods) return rc;
    // Every call but reading and closing goes straight to the real file.
    static std::once_flag made;
    const sqlite3_io_methods* real = file->real()->pMethods;
    std::call_once(made, [&] {
        c.methods = *real;
        c.methods.xRead = counted_read;
        c.methods.xClose = counted_close;
#define FORWARD(member, ...)                                                                                           \
    c.methods.member = [](sqlite3_file * g, auto... a) { return real_of(g)->pMethods->member(real_of(g), a...); };
        FORWARD(xWrite)
        FORWARD(xTruncate)
        FORWARD(xSync)
        FORWARD(xFileSize)
        FORWARD(xLock)
        FORWARD(xUnlock)
        FORWARD(xCheckReservedLock)
        FORWARD(xFileControl)
        FORWARD(xSectorSize)
        FORWARD(xDeviceCharacteristics)
        FORWARD(xShmMap)
        FORWARD(xShmLock)
        FORWARD(xShmBarrier)
        FORWARD(xShmUnmap)
        FORWARD(xFetch)
        FORWARD(xUnfetch)
#undef FORWARD
    });
    (void)vfs;
    file->base.pMethods = &c.methods;
    return rc;
}

}

void count_page_reads()
{
    ReadCount& c = read_count();
    if (c.real) return;
    sqlite3_initialize();
    c.real = sqlite3_vfs_find(nullptr);
    c.vfs = *c.real;
    c.vfs.zName = "tamso-counted";
    c.vfs.szOsFile = static_cast<int>(sizeof(CountedFile)) + c.real->szOsFile;
    c.vfs.xOpen = counted_open;
    sqlite3_vfs_register(&c.vfs, 1);
}

std::vector<int64_t> pages_read(const std::string& path, int page_size)
{
    ReadCount& c = read_count();
    std::lock_guard<std::mutex> hold(c.lock);
    std::set<int64_t> pages;
    for (const auto& [name, offset] : c.offsets)
        if (name == path) pages.insert(offset / page_size);
    return {pages.begin(), pages.end()};
}

// ---- Db ----

Db::~Db() { close(); }

void Db::open(const std::string& path, const OpenOptions& options)
{
    if (!try_open(path, options).empty()) raise("cannot open " + path);
}

std::string Db::try_open(const std::string& path, const OpenOptions& options)
{
    close();
    m_busy_ms = 0;
    m_set_aside = 0;
    // SQLite's count of its own memory takes a global lock on every allocation; nothing
    // here reads it. Set before SQLite starts (the first open); later it is refused, harmlessly.
    static const bool no_memory_count = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)no_memory_count;
    // No per-call locking: a connection belongs to one thread at a time (db.h).
    int flags = (options.read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (options.create && !options.read_only) flags |= SQLITE_OPEN_CREATE;
    if (options.no_follow) flags |= SQLITE_OPEN_NOFOLLOW;
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &h, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = db_error_text(h);
        sqlite3_close_v2(h);
        return message.empty() ? "cannot open" : message;
    }
    if (options.distrust) {
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    }
    if (options.max_value_bytes > 0) sqlite3_limit(h, SQLITE_LIMIT_LENGTH, options.max_value_bytes);
    m_deadline_ns = 0;
    if (options.work_ms > 0) {
        // The bound is the opening thread's processor time, which a loaded machine does not
        // eat into: a sound file is never cut short because other programs ran.
        m_deadline_ns = int64_t(plat::thread_cpu_ns()) + int64_t(options.work_ms) * 1000000;
        sqlite3_progress_handler(h, 1000, &Db::on_progress, this);
    }
    if (options.company) {
        // Another connection to the same file (the company list, a second copy of the program)
        // waits briefly for a lock instead of failing at once.
        m_busy_ms = kBusyMs;
        sqlite3_busy_handler(h, &Db::on_busy, this);
        // Besides the three the books rely on: a page cache of 8 MiB instead of 2, so a report
        // reads its pages from memory rather than again from the file on every run; once full,
        // it reuses its pages, which is quicker than asking the system for fresh memory for
        // every page a first screen reads (Home on a million vouchers: a third less time); and
        // temporary data in memory, above all the copies of changed pages each statement keeps
        // for its own rollback inside a save's savepoint, which otherwise go to a temporary
        // file one write at a time. The file is not mapped into memory: every page read stays
        // within the cache's bound, so the program's memory no longer grows with the file.
        try {
            sql_exec(h, "PRAGMA foreign_keys=ON; PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                        "PRAGMA cache_size=-8192; PRAGMA temp_store=MEMORY; PRAGMA mmap_size=0;");
        } catch (...) {
            sqlite3_close_v2(h);
            throw;
        }
    }
    // In place of SQLite's checkpoint every thousand pages, inside the commit that
    // crosses them: the log is copied back when the program is idle (checkpoint()).
    sqlite3_wal_hook(h, &Db::on_wal_commit, this);
    sqlite3_update_hook(h, &Db::on_row_write, this);
    m_handle = h;
    static std::atomic<int64_t> opens{0};
    m_serial = ++opens;
    m_wal_pages = 0;
    m_wal_primed = 0;
    if (m_stop) stop_when(m_stop);
    return {};
}

int Db::on_progress(void* self)
{
    const Db* db = static_cast<const Db*>(self);
    if (db->m_stop && db->m_stop->load(std::memory_order_relaxed)) return 1;
    return db->m_deadline_ns != 0 && int64_t(plat::thread_cpu_ns()) > db->m_deadline_ns ? 1 : 0;
}

void Db::stop_when(const std::atomic<bool>* flag)
{
    m_stop = flag;
    if (m_handle && (m_stop || m_deadline_ns != 0)) sqlite3_progress_handler(m_handle, 1000, &Db::on_progress, this);
}

void Db::limit_values(int bytes)
{
    if (!m_handle) return;
    // SQLite's own limit is its compile-time maximum; a negative value leaves it unchanged.
    sqlite3_limit(m_handle, SQLITE_LIMIT_LENGTH, bytes > 0 ? bytes : 0x7fffffff);
}

int Db::on_wal_commit(void* self, sqlite3* handle, const char*, int pages)
{
    Db& db = *static_cast<Db*>(self);
    db.m_wal_pages = pages;
    if (pages < db.m_wal_primed.load()) db.m_wal_primed = 0; // a log started by someone else
    if (pages >= wal_limit_pages) {
        int log = 0, copied = 0;
        if (sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) == SQLITE_OK &&
            copied >= log)
            db.m_wal_primed = db.m_wal_pages.load();
    }
    return SQLITE_OK;
}

void Db::on_row_write(void* self, int, const char* db, const char* table, long long)
{
    if (std::strcmp(db, "main") != 0) return;
    for (auto& [name, rows] : static_cast<Db*>(self)->m_row_writes)
        if (name == table) ++rows;
}

int64_t Db::row_writes(std::string_view table)
{
    for (const auto& [name, rows] : m_row_writes)
        if (name == table) return rows;
    m_row_writes.emplace_back(std::string(table), 0);
    return 0;
}

bool Db::checkpoint()
{
    if (!m_handle || !wal_pending() || !sqlite3_get_autocommit(m_handle)) return false;
    int log = 0, copied = 0;
    if (sqlite3_wal_checkpoint_v2(m_handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, &log, &copied) != SQLITE_OK)
        return false;
    if (copied < log) return false;
    // Rewriting the header's user version with its own value is the smallest commit: it
    // starts the new log now. A failure leaves the start to the next save.
    try {
        const int64_t version = scalar_int("PRAGMA user_version");
        sql_exec(m_handle, "PRAGMA user_version=" + std::to_string(version));
        m_wal_primed = m_wal_pages.load();
    } catch (const std::exception&) {
        m_wal_primed = 0;
    }
    return true;
}

void Db::close()
{
    if (!m_handle) return;
    for (auto& [text, idle] : m_cache)
        for (sqlite3_stmt* s : idle) sqlite3_finalize(s);
    m_cache.clear();
    // close_v2: a statement still lent keeps the connection alive until it is finalised.
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
    m_wal_pages = 0;
    m_wal_primed = 0;
    ++m_generation;
}

sqlite3_stmt* Db::prepare(std::string_view sql, Idle*& list)
{
    if (!m_handle) raise("prepare: database is not open :: " + std::string(sql));
    auto it = m_cache.find(sql);
    if (it != m_cache.end() && !it->second.empty()) {
        sqlite3_stmt* s = it->second.back();
        it->second.pop_back();
        list = &it->second;
        return s;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(m_handle, sql.data(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK && is_busy(rc)) {
        sqlite3_finalize(stmt);
        throw DbBusy(m_refusal);
    }
    if (rc != SQLITE_OK) {
        std::string message = "prepare: " + db_error_text(m_handle) + " :: " + std::string(sql);
        sqlite3_finalize(stmt);
        raise(std::move(message));
    }
    if (!stmt) raise("prepare: empty statement :: " + std::string(sql));
    // A second statement in the text would be silently skipped; refuse it.
    if (tail && !only_blanks_left(tail, sql.data() + sql.size())) {
        sqlite3_finalize(stmt);
        raise("prepare: more than one statement :: " + std::string(sql));
    }
    if (it == m_cache.end()) it = m_cache.emplace(std::string(sql), Idle{}).first;
    list = &it->second;
    return stmt;
}

void Db::give_back(sqlite3_stmt* stmt, Idle* list, uint64_t generation)
{
    if (!stmt) return;
    if (!m_handle || generation != m_generation) {
        sqlite3_finalize(stmt);
        return;
    }
    m_vm_steps += sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 1);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    if (list->size() >= max_idle) {
        sqlite3_finalize(stmt);
        return;
    }
    list->push_back(stmt);
}

int64_t Db::scalar_int(std::string_view sql, int64_t arg, bool bind)
{
    Stmt s(*this, sql);
    if (bind) s.bind_int(arg);
    return s.step() ? s.column_int(0) : 0;
}

int64_t Db::last_insert_id() const { return m_handle ? sqlite3_last_insert_rowid(m_handle) : 0; }

int64_t Db::changes() const { return m_handle ? sqlite3_changes64(m_handle) : 0; }

std::string Db::column_collation(const char* table, const char* column) const
{
    const char* collation = nullptr;
    if (!m_handle || sqlite3_table_column_metadata(m_handle, "main", table, column, nullptr, &collation, nullptr,
                                                   nullptr, nullptr) != SQLITE_OK)
        return {};
    return collation ? collation : "";
}

void Db::vacuum_into(const std::string& target)
{
    if (!m_handle) raise("sql error");
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_handle, "VACUUM INTO ?1", -1, &st, nullptr) != SQLITE_OK) {
        std::string message = db_error_text(m_handle);
        sqlite3_finalize(st);
        raise(message.empty() ? "sql error" : message);
    }
    sqlite3_bind_text64(st, 1, target.data(), target.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (sqlite3_step(st) != SQLITE_DONE) {
        std::string message = db_error_text(m_handle);
        sqlite3_finalize(st);
        raise(message.empty() ? "sql error" : message);
    }
    sqlite3_finalize(st);
}

int64_t Db::total_changes() const { return m_handle ? sqlite3_total_changes64(m_handle) - m_set_aside : 0; }

size_t Db::idle_count(std::string_view sql) const
{
    auto it = m_cache.find(sql);
    return it == m_cache.end() ? 0 : it->second.size();
}

// ---- Stmt ----

Stmt::Stmt(Db& db, std::string_view sql) : m_db(db), m_stmt(nullptr), m_list(nullptr), m_generation(db.m_generation)
{
    m_stmt = db.prepare(sql, m_list);
}

Stmt::~Stmt() { m_db.give_back(m_stmt, m_list, m_generation); }

namespace {

void check_bind(int rc, sqlite3_stmt* stmt)
{
    if (rc != SQLITE_OK) {
        const char* sql = sqlite3_sql(stmt);
        raise("bind: " + db_error_text(sqlite3_db_handle(stmt)) + " :: " + (sql ? sql : ""));
    }
}

}

Stmt& Stmt::bind_text(const char* text, size_t length)
{
    // A null pointer would bind SQL NULL; an empty text must stay an empty text.
    if (!text) text = "";
    check_bind(sqlite3_bind_text64(m_stmt, ++n, text, length, SQLITE_TRANSIENT, SQLITE_UTF8), m_stmt);
    return *this;
}

Stmt& Stmt::bind_int(int64_t value)
{
    check_bind(sqlite3_bind_int64(m_stmt, ++n, value), m_stmt);
    return *this;
}

Stmt& Stmt::bind_double(double value)
{
    check_bind(sqlite3_bind_double(m_stmt, ++n, value), m_stmt);
    return *this;
}

Stmt& Stmt::bind_null()
{
    check_bind(sqlite3_bind_null(m_stmt, ++n), m_stmt);
    return *this;
}

Stmt& Stmt::bind_blob(const void* data, size_t length)
{
    static const char none = 0;
    check_bind(sqlite3_bind_blob64(m_stmt, ++n, data ? data : &none, length, SQLITE_TRANSIENT), m_stmt);
    return *this;
}

bool Stmt::step()
{
    // A stopped connection runs no more statements, short ones included (the progress
    // handler stops only those that run long).
    if (m_db.m_stop && m_db.m_stop->load(std::memory_order_relaxed)) raise("step: interrupted");
    int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (is_busy(rc)) throw DbBusy(m_db.refusal());
    raise("step: " + db_error_text(sqlite3_db_handle(m_stmt)));
}

void Stmt::run()
{
    while (step()) {
    }
    reset();
}

void Stmt::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    n = 0;
}

std::string Stmt::column_text(int col) const { return ::column_text(m_stmt, col); }
std::string_view Stmt::column_view(int col) const
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, col))) : std::string_view();
}
int64_t Stmt::column_int(int col) const { return sqlite3_column_int64(m_stmt, col); }
std::string_view Stmt::column_blob(int col) const
{
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_stmt, col));
    return bytes ? std::string_view(bytes, size_t(sqlite3_column_bytes(m_stmt, col))) : std::string_view();
}
double Stmt::column_double(int col) const { return sqlite3_column_double(m_stmt, col); }
bool Stmt::column_null(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }

Stmt::Type Stmt::column_type(int col) const
{
    switch (sqlite3_column_type(m_stmt, col)) {
    case SQLITE_INTEGER: return Type::Integer;
    case SQLITE_FLOAT: return Type::Real;
    case SQLITE_TEXT: return Type::Text;
    case SQLITE_BLOB: return Type::Blob;
    default: return Type::Null;
    }
}

int Stmt::column_count() const { return sqlite3_column_count(m_stmt); }

std::string Stmt::column_name(int col) const
{
    const char* p = sqlite3_column_name(m_stmt, col);
    return p ? std::string(p) : std::string();
}

std::string column_text(sqlite3_stmt* stmt, int col)
{
    const unsigned char* p = sqlite3_column_text(stmt, col);
    if (!p) return {};
    return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
}

// ---- Tx ----

Tx::Tx(Db& db) : m_db(db)
{
    m_outer = !db.in_transaction();
    if (!m_outer)
        sql_exec(db, "SAVEPOINT tx");
    else
        sql_exec(db, db.read_only() ? "BEGIN" : "BEGIN IMMEDIATE");
}

void Tx::commit()
{
    assert(!m_done && "Tx committed twice");
    if (m_done) return;
    // A commit that fails (a deferred foreign key) leaves the transaction open for the
    // destructor to roll back.
    sql_exec(m_db, m_outer ? "COMMIT" : "RELEASE tx");
    m_done = true;
}

Tx::~Tx()
{
    if (m_done) return;
    try {
        // A failure SQLite already rolled back (a full disk, say) leaves nothing to end.
        if (m_outer && m_db.in_transaction())
            sql_exec(m_db, "ROLLBACK");
        else if (!m_outer)
            sql_exec(m_db, "ROLLBACK TO tx; RELEASE tx");
    } catch (...) {
        // Never throws: this may run while another error unwinds.
    }
}

bool Db::in_transaction() const { return m_handle && sqlite3_get_autocommit(m_handle) == 0; }

bool Db::read_only() const { return m_handle && sqlite3_db_readonly(m_handle, "main") == 1; }

void Db::wait_for_locks(bool wait)
{
    if (!m_handle) return;
    if (wait && m_busy_ms > 0)
        sqlite3_busy_handler(m_handle, &Db::on_busy, this);
    else
        sqlite3_busy_timeout(m_handle, 0);
}

namespace {

std::atomic<void (*)(int)> g_lock_wait_hook{nullptr};

}

void Db::set_lock_wait_hook(void (*hook)(int waited_ms)) { g_lock_wait_hook = hook; }

int Db::on_busy(void* self, int count)
{
    // SQLite's own steps: short ones first, as a lock is mostly let go within a few ms.
    static constexpr int steps[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    auto* db = static_cast<Db*>(self);
    if (count == 0) db->m_waited_ms = 0;
    if (db->m_waited_ms >= db->m_busy_ms) return 0;
    if (auto hook = g_lock_wait_hook.load()) hook(db->m_waited_ms);
    const int next = steps[std::min<size_t>(size_t(count), std::size(steps) - 1)];
    const int step = std::min(next, db->m_busy_ms - db->m_waited_ms);
    sqlite3_sleep(step);
    db->m_waited_ms += step;
    return 1;
}
