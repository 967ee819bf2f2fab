// The SQLite connection of one company (Db), the prepared statements it lends (Stmt)
// and the savepoint guard every multi-row change runs in (Tx).
// Statements are cached per exact text, at most 4 idle per text, so the hot queries of
// posting and reporting are parsed once; every value reaches SQL as a bound parameter.
// Failures are std::runtime_error carrying "cannot open ", "prepare: ", "step: " or
// SQLite's own message ("sql error" when it has none); a lock another connection kept past
// the wait is a DbBusy carrying a sentence instead.
// Every change begins as the writer (Tx): another copy of the program saving in the same
// company file is waited for, never met half-way through a save.
// A connection is opened without SQLite's own per-call locking (its mutex cost a fifth of
// every report's time): one thread uses a Db at a time, the window's thread, or a
// background job while it holds the App's lock and the window's thread does not read the
// books. A thread that must read beside the window opens a Db of its own.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <utility>

#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// The company file stayed locked by another connection (another copy of the program saving,
// another program holding the file) for the whole wait. The text is a sentence for the user.
class DbBusy : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A reader met more stale kept figures than its connection works out in place while the
// connection refuses them (Db::refuse_kept_work). Deliberately no std::exception: the
// screens' own error handling lets it pass to the paint, which shows the wait screen.
struct KeptWorkLeft {};

// What a refused change says unless its Db was told otherwise (Db::set_refusal).
inline constexpr const char* kBusyWords = "Another copy of the program is saving in this company; try again";

// Runs statements that return no rows, separated by ';'. Raises SQLite's message, or
// "sql error" when it gives none (DbBusy with kBusyWords when the file stayed locked);
// statements before the failing one stay run.
void sql_exec(sqlite3* handle, const char* sql);
void sql_exec(sqlite3* handle, const std::string& sql);

// SQLite's last error message for the connection.
std::string db_error_text(sqlite3* handle);

// What the user is shown for a failure: a database failure in SQLite's own words ("step:
// database or disk is full", "prepare: no such table: x :: SELECT ...", or such a message
// alone) becomes a sentence of the program's; any other text comes back as it is.
std::string db_failure_words(const std::string& text);

// Raises the message when the condition does not hold.
void fail_unless(bool condition, const std::string& message);

// How a connection is opened. The defaults are a company's own connection.
struct OpenOptions {
    bool create = true;      // make the file when it is missing
    bool read_only = false;
    bool company = true;     // foreign keys on, write-ahead log, NORMAL synchronous, a short busy wait
    // For a file from elsewhere: defensive mode on and the file's schema untrusted, set
    // before anything is read, so neither its triggers and views nor a corrupt page can
    // act on the connection.
    bool distrust = false;
    // Refuse a path whose last part is a symbolic link.
    bool no_follow = false;
    // The largest text or blob the connection makes or reads (0: SQLite's own limit); a
    // bigger value fails its statement with "string or blob too big" before it is loaded.
    int max_value_bytes = 0;
    // Milliseconds of the opening thread's processor time from the open after which a
    // statement still at work (checked every thousand steps) fails with "interrupted"
    // (0: no bound): a file's own schema cannot hold the caller for much longer, and a
    // loaded machine does not cut a sound file's reading short.
    int work_ms = 0;

    // A file from elsewhere, read only: never created, no company settings, distrusted,
    // and not through a symbolic link.
    static OpenOptions foreign_read_only()
    {
        OpenOptions o;
        o.create = false;
        o.read_only = true;
        o.company = false;
        o.distrust = true;
        o.no_follow = true;
        return o;
    }
};

class Db {
public:
    Db() = default;
    ~Db();
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;

    // Opens (creating when missing) the file at path; an open connection is closed first.
    // Foreign keys on, write-ahead log, NORMAL synchronous. Raises "cannot open " + path.
    void open(const std::string& path) { open(path, OpenOptions{}); }
    void open(const std::string& path, const OpenOptions& options);
    // As open, but a file SQLite refuses is answered with SQLite's message (or "cannot open")
    // instead of raised, the connection then closed; empty when open. A failing pragma raises.
    std::string try_open(const std::string& path, const OpenOptions& options);
    // Finalises the idle statements and closes the connection; nothing when closed.
    void close();
    bool is_open() const { return m_handle != nullptr; }
    // Sets the largest text or blob the connection makes or reads from now on (0: SQLite's own).
    void limit_values(int bytes);
    sqlite3* handle() const { return m_handle; }
    // True while a transaction or savepoint is open on the connection.
    bool in_transaction() const;
    // Whether a statement waits (briefly) for another connection's lock, as a company's
    // connection does, or fails at once with DbBusy.
    void wait_for_locks(bool wait);
    // From now on every statement of the connection fails ("interrupted") soon after `flag`
    // turns true, whichever thread sets it: work on a worker's own connection stopped from
    // the window's thread. Null stops nothing; the flag must outlive the connection.
    void stop_when(const std::atomic<bool>* flag);
    // Called on the waiting thread at each retry while a statement of a company connection
    // waits for another connection's lock, with the ms waited so far: one hook for the
    // process (the window shows that it waits), none at first.
    static void set_lock_wait_hook(void (*hook)(int waited_ms));
    // True when the connection can change nothing (opened read only, or the file is).
    bool read_only() const;
    // The sentence a change refused for a lock kept past the wait carries (DbBusy): what
    // the user should do again. kBusyWords until set; kept across opens.
    void set_refusal(std::string words) { m_refusal = std::move(words); }
    const std::string& refusal() const { return m_refusal; }
    // Vouchers of stale kept figures past which a reader on this connection leaves them to
    // be worked out elsewhere (0: none, the default); kept across opens. A reader that
    // leaves them notes it, and take_kept_work_left() answers once whether one did.
    void limit_kept_work(int64_t vouchers) { m_kept_limit = vouchers; }
    int64_t kept_work_limit() const { return m_kept_limit; }
    // While refusing, a reader that meets more than the limit throws KeptWorkLeft instead of
    // working them out itself: the window paints behind it and shows the wait screen instead.
    void note_kept_work_left()
    {
        m_kept_left = true;
        if (m_kept_refused) throw KeptWorkLeft{};
    }
    bool take_kept_work_left() { return std::exchange(m_kept_left, false); }
    void refuse_kept_work(bool on) { m_kept_refused = on; }

    // The first column of the first row as an integer, 0 when there is no row.
    // With bind set, arg is bound as parameter 1.
    int64_t scalar_int(std::string_view sql, int64_t arg, bool bind);
    int64_t scalar_int(std::string_view sql) { return scalar_int(sql, 0, false); }
    int64_t scalar_int(std::string_view sql, int64_t arg) { return scalar_int(sql, arg, true); }

    // The row id of the last successful INSERT, the rows changed by the last INSERT,
    // UPDATE or DELETE, and the rows changed since the open, less those set aside.
    int64_t last_insert_id() const;
    int64_t changes() const;
    int64_t total_changes() const;
    // Leaves changed rows out of total_changes from now on: rows of figures kept beside
    // the books, which change nothing a cache keyed on the books' changes depends on.
    void set_aside_changes(int64_t rows) { m_set_aside += rows; }
    // Rows of the named table written through this Db (inserted, updated or deleted, also
    // when rolled back later) since it was first asked about; the count only grows, across
    // reopens too. A cache over one table's rows keys on it, so writes elsewhere (a setting
    // kept in meta, say) leave it true.
    int64_t row_writes(std::string_view table);
    // A number given to each open of any connection, never reused in the process;
    // 0 while closed. Caches keyed on total_changes add it to tell connections apart.
    int64_t open_serial() const { return m_handle ? m_serial : 0; }

    // The collation declared for a column of a table of the main database; empty when the
    // column is unknown.
    std::string column_collation(const char* table, const char* column) const;

    // Writes a compacted copy of the whole database, everything committed included (also
    // what still sits in the write-ahead log), to a new file at target. The target reaches
    // SQLite as a bound parameter. Raises SQLite's own message, or "sql error" without one;
    // a file already at target is refused ("output file already exists") and left alone.
    void vacuum_into(const std::string& target);

    // Idle statements cached for this text (for checks and tests).
    size_t idle_count(std::string_view sql) const;
    // The steps of SQLite's virtual machine run by the statements this Db lent (triggers
    // included), counted as each goes back: the work of reading, whatever the machine's
    // speed, for tests that a read does not grow with the books.
    int64_t vm_steps() const { return m_vm_steps; }

    // The write-ahead log. A commit only appends to it; copying it back into the database
    // file (a checkpoint) is left to idle time through checkpoint(), so no save waits for
    // it. Only a log grown past wal_limit_pages (a long batch with no idle moment) is
    // copied at the commit that reaches the limit. Either way a crash loses nothing that
    // was committed: the log is part of the database until it has been copied.
    static constexpr int wal_limit_pages = 16384;
    // Pages in the log after the last commit of this connection.
    int wal_pages() const { return m_wal_pages.load(std::memory_order_relaxed); }
    // True when the log holds commits not yet copied back.
    bool wal_pending() const
    {
        return m_wal_pages.load(std::memory_order_relaxed) > m_wal_primed.load(std::memory_order_relaxed);
    }
    // Copies the log back without waiting for any lock (a passive checkpoint), unless a
    // transaction or savepoint is open, then starts the next log at once: the commit that
    // starts a log waits for its header to reach the disk, and that wait belongs here, not
    // in the next save. True when the whole log was copied.
    bool checkpoint();

    static constexpr size_t max_idle = 4;

private:
    int64_t m_serial = 0;
    friend class Stmt;
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using Idle = std::vector<sqlite3_stmt*>;

    // Lends a statement of exactly this text: the most recently returned idle one, or a
    // fresh one; list is where it goes back. Only Stmt borrows, so nothing leaks.
    sqlite3_stmt* prepare(std::string_view sql, Idle*& list);

    // Takes back a lent statement; finalises it when the connection it came from is gone
    // or its text already has max_idle idle statements.
    void give_back(sqlite3_stmt* stmt, Idle* list, uint64_t generation);

    static int on_progress(void* self);
    // SQLite's busy handler of a company connection: waits in growing steps up to the
    // connection's wait, telling the lock wait hook.
    static int on_busy(void* self, int count);
    // SQLite's commit hook of the log: records its size, copies it back past the limit.
    static int on_wal_commit(void* self, sqlite3* handle, const char* name, int pages);
    // SQLite's update hook: counts the writes of the tables row_writes was asked about.
    static void on_row_write(void* self, int op, const char* db, const char* table, long long rowid);

    sqlite3* m_handle = nullptr;
    // The opening thread's processor time, in nanoseconds, after which statements are
    // interrupted (0: never).
    int64_t m_deadline_ns = 0;
    static constexpr int kBusyMs = 3000;
    int m_busy_ms = 0; // the connection's wait for another's lock
    int m_waited_ms = 0; // of the wait on_busy is in
    std::string m_refusal = kBusyWords;
    int64_t m_set_aside = 0;
    int64_t m_kept_limit = 0; // limit_kept_work()
    bool m_kept_left = false; // note_kept_work_left()
    bool m_kept_refused = false; // refuse_kept_work()
    int64_t m_vm_steps = 0;
    // Atomic: SQLite's commit hook writes them on whichever thread commits.
    std::atomic<int> m_wal_pages{0};
    std::atomic<int> m_wal_primed{0}; // pages of the log that only start it (checkpoint())
    const std::atomic<bool>* m_stop = nullptr; // stop_when()
    // Bumped on every close, so statements lent by an earlier connection are never cached.
    uint64_t m_generation = 0;
    std::unordered_map<std::string, Idle, TextHash, std::equal_to<>> m_cache;
    std::vector<std::pair<std::string, int64_t>> m_row_writes; // table, rows written
};

class Stmt {
public:
    Stmt(Db& db, std::string_view sql);
    ~Stmt();
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    // Each bind fills the next parameter: 1, 2, 3 ... Texts are copied by SQLite.
    Stmt& bind_text(const char* text, size_t length);
    Stmt& bind_text(std::string_view text) { return bind_text(text.data(), text.size()); }
    Stmt& bind_int(int64_t value);
    Stmt& bind_double(double value);
    Stmt& bind_null();
    // Bytes, copied by SQLite (an empty span binds an empty blob, not NULL).
    Stmt& bind_blob(const void* data, size_t length);

    // True when a row is ready, false when done; never resets.
    bool step();
    // Steps to the end ignoring rows, then resets and clears the bindings for the next run.
    void run();
    // Resets and clears the bindings without running.
    void reset();

    std::string column_text(int col) const;
    // The text of a column without a copy, valid until the next step or reset; NULL reads as empty.
    std::string_view column_view(int col) const;
    int64_t column_int(int col) const;
    // The bytes of a column without a copy, valid until the next step or reset; NULL is empty.
    std::string_view column_blob(int col) const;
    double column_double(int col) const;
    bool column_null(int col) const;
    // The storage class of a column's value in the current row.
    enum class Type { Integer, Real, Text, Blob, Null };
    Type column_type(int col) const;
    int column_count() const;
    std::string column_name(int col) const;

    sqlite3_stmt* get() const { return m_stmt; }
    // Index of the last bound parameter, 0 when nothing is bound.
    int n = 0;

private:
    Db& m_db;
    sqlite3_stmt* m_stmt;
    Db::Idle* m_list;
    uint64_t m_generation;
};

// A column as text; NULL reads as an empty text.
std::string column_text(sqlite3_stmt* stmt, int col);

// Transaction guard. The outermost one begins the transaction as the writer ("BEGIN
// IMMEDIATE"): it takes the file's write lock at once, waiting its turn while another
// connection writes, so nothing it reads can change under it and no write of it can be
// refused half-way (a transaction that read first and then wrote would be refused at
// once whenever another connection had committed in between). "COMMIT" on commit,
// "ROLLBACK" when it leaves scope uncommitted. Inside a transaction already open it is a
// savepoint: "SAVEPOINT tx", "RELEASE tx" on commit, "ROLLBACK TO tx; RELEASE tx" when left
// uncommitted. Leaving never throws. A lock still held elsewhere after the wait raises
// DbBusy with the Db's refusal; on a read-only connection the outermost guard begins a
// plain transaction.
class Tx {
public:
    explicit Tx(Db& db);
    ~Tx();
    Tx(const Tx&) = delete;
    Tx& operator=(const Tx&) = delete;
    void commit();
    bool done() const { return m_done; }

private:
    Db& m_db;
    bool m_outer = false; // began the transaction (else a savepoint inside one)
    bool m_done = false;
};

// Sets a Db's refusal for the guard's life, then puts the earlier one back.
class RefusalWords {
public:
    RefusalWords(Db& db, std::string words) : m_db(db), m_was(db.refusal()) { db.set_refusal(std::move(words)); }
    ~RefusalWords() { m_db.set_refusal(std::move(m_was)); }
    RefusalWords(const RefusalWords&) = delete;
    RefusalWords& operator=(const RefusalWords&) = delete;

private:
    Db& m_db;
    std::string m_was;
};

// sql_exec on a Db's connection; a lock kept past the wait raises DbBusy with its refusal.
void sql_exec(Db& db, const char* sql);
inline void sql_exec(Db& db, const std::string& sql) { sql_exec(db, sql.c_str()); }
