/*
 * Stores service jobs as rows of svc_jobs and writes their history to svc_log. A record travels as
 * a Job: bind_fields puts it into a statement and read_job_row takes it out, both by position, so
 * their order must match the column lists in the SQL. save_job sets the stored job against the new
 * one through change_text to word the history line, and job_list and job_log read the rows back.
 */
#include "quick/jobs.h"

#include "core/books.h"
#include "quick/foundations.h"
#include "util/money.h"
#include "util/text.h"

namespace quick {

namespace {

// The position in this list is the column number read_job_row uses: id is 0, charges 13, kind 16.
// A new column has to go into read_job_row, bind_fields and both statements of save_job as well.
const char* const job_columns =
    "id, no, date, party, customer, phone, product, serial, problem, call_by, assigned, status, notes, charges, done, "
    "item, kind";

bool closes(const std::string& status) { return status == "Done" || status == "Delivered" || status == "Cancelled"; }

void add_log(Books& books, int64_t job, const std::string& user, const std::string& text)
{
    // The time is left out of the insert, so the table's default stamps the line with the local
    // time.
    Stmt st(books.db, "INSERT INTO svc_log(job, by, text) VALUES(?,?,?)");
    st.bind_int(job).bind_text(user).bind_text(text).run();
}

// Binds the sixteen fields without the id, in the order of the INSERT and of the UPDATE's SET
// list; the UPDATE then binds the id as its seventeenth value for the WHERE.
void bind_fields(Stmt& st, const Job& j)
{
    st.bind_text(j.no).bind_int(j.date).bind_int(j.party).bind_text(j.customer).bind_text(j.phone);
    st.bind_text(j.product).bind_text(j.serial).bind_text(j.problem).bind_text(j.call_by).bind_text(j.assigned);
    st.bind_text(j.status).bind_text(j.notes).bind_int(j.charges).bind_int(j.done).bind_int(j.item).bind_text(j.kind);
}

// What changed, as one history line; empty when nothing worth noting did.
std::string change_text(const Job& old, const Job& now)
{
    // Only status, assignee, charges and notes are compared, so a corrected phone number alone
    // leaves no line. A job moved from Open to Done and taken from its assignee gives "Status:
    // Open -> Done. Given to nobody."
    std::string t;
    if (old.status != now.status) t += "Status: " + old.status + " -> " + now.status + ". ";
    if (old.assigned != now.assigned) t += "Given to " + (now.assigned.empty() ? std::string("nobody") : now.assigned) + ". ";
    if (old.charges != now.charges) t += "Charges " + fmt_amount(now.charges) + ". ";
    if (old.notes != now.notes && !trim(now.notes).empty()) t += "Note: " + trim(now.notes);
    return trim(t);
}

}

Job read_job_row(Stmt& r)
{
    Job j;
    j.id = r.column_int(0);
    j.no = r.column_text(1);
    j.date = static_cast<int32_t>(r.column_int(2));
    j.party = r.column_int(3);
    j.customer = r.column_text(4);
    j.phone = r.column_text(5);
    j.product = r.column_text(6);
    j.serial = r.column_text(7);
    j.problem = r.column_text(8);
    j.call_by = r.column_text(9);
    j.assigned = r.column_text(10);
    j.status = r.column_text(11);
    j.notes = r.column_text(12);
    j.charges = r.column_int(13);
    j.done = static_cast<int32_t>(r.column_int(14));
    j.item = r.column_int(15);
    j.kind = r.column_text(16);
    return j;
}

void ensure_job_tables(Books& books)
{
    sql_exec(books.db,
             "CREATE TABLE IF NOT EXISTS svc_jobs(id INTEGER PRIMARY KEY, no TEXT, date INTEGER, party INTEGER, "
             "customer TEXT, phone TEXT, product TEXT, serial TEXT, problem TEXT, call_by TEXT, assigned TEXT, "
             "status TEXT, notes TEXT, charges INTEGER DEFAULT 0, done INTEGER DEFAULT 0, item INTEGER DEFAULT 0, "
             "kind TEXT);CREATE TABLE IF NOT EXISTS svc_log(job INTEGER, at TEXT DEFAULT "
             "(datetime('now','localtime')), by TEXT, text TEXT)");
}

Job load_job(Books& books, int64_t id)
{
    ensure_job_tables(books);
    Stmt st(books.db, std::string("SELECT ") + job_columns + " FROM svc_jobs WHERE id=?");
    st.bind_int(id);
    return st.step() ? read_job_row(st) : Job{};
}

int64_t save_job(Books& books, Job& j, const std::string& user)
{
    ensure_job_tables(books);
    books.check_perm("service");
    require(j.date != 0, "Enter the date");
    require(!trim(j.customer).empty() || j.party != 0, "Enter the customer");
    require(!trim(j.product).empty() || !trim(j.problem).empty(), "Enter the product or the problem");
    // All filling in is done on a copy, and the caller's record is replaced only after the commit,
    // so a save that throws leaves it as it was.
    Job work = j;
    if (work.party != 0 && trim(work.customer).empty()) work.customer = books.ledger_name(work.party);
    // A date already there is left alone: a job done on one day and delivered on a later one keeps
    // the first.
    if ((work.status == "Done" || work.status == "Delivered") && work.done == 0) work.done = books.today;
    // The stored row has to be read before the UPDATE overwrites it, or change_text would have
    // nothing to compare.
    const Job old = work.id != 0 ? load_job(books, work.id) : Job{};

    Tx tx(books.db);
    if (work.id == 0) {
        // A typed number is kept. Otherwise it follows the highest id: with 41 as the highest the
        // job becomes J-42, and SQLite gives the new row id 42 too.
        if (trim(work.no).empty())
            work.no = "J-" + std::to_string(books.db.scalar_int("SELECT COALESCE(MAX(id),0)+1 FROM svc_jobs"));
        Stmt st(books.db, "INSERT INTO svc_jobs(no, date, party, customer, phone, product, serial, problem, call_by, "
                          "assigned, status, notes, charges, done, item, kind) VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
        bind_fields(st, work);
        st.run();
        work.id = books.db.last_insert_id();
        std::string text = "Job opened: " + work.kind;
        if (!work.call_by.empty()) text += ", call taken by " + work.call_by;
        if (!work.assigned.empty()) text += ", given to " + work.assigned;
        add_log(books, work.id, user, text);
    } else {
        Stmt st(books.db, "UPDATE svc_jobs SET no=?, date=?, party=?, customer=?, phone=?, product=?, serial=?, "
                          "problem=?, call_by=?, assigned=?, status=?, notes=?, charges=?, done=?, item=?, kind=? WHERE id=?");
        bind_fields(st, work);
        st.bind_int(work.id);
        st.run();
        const std::string text = change_text(old, work);
        if (!text.empty()) add_log(books, work.id, user, text);
    }
    tx.commit();
    j = work;
    return j.id;
}

void delete_job(Books& books, int64_t id)
{
    ensure_job_tables(books);
    books.check_perm("service");
    books.check_perm("delete_vouchers");
    // Read before the delete, because the history entry needs the number and customer of the row
    // about to go.
    const Job job = load_job(books, id);
    Tx tx(books.db);
    Stmt jobs(books.db, "DELETE FROM svc_jobs WHERE id=?");
    jobs.bind_int(id).run();
    Stmt log(books.db, "DELETE FROM svc_log WHERE job=?");
    log.bind_int(id).run();
    books.log_history("Service Job", "Deleted", job.no, job.customer);
    tx.commit();
}

std::vector<Job> job_list(Books& books, int32_t from, int32_t to, const std::string& status)
{
    ensure_job_tables(books);
    std::vector<Job> out;
    Stmt st(books.db, std::string("SELECT ") + job_columns +
                          " FROM svc_jobs WHERE date BETWEEN ? AND ? ORDER BY date DESC, id DESC");
    st.bind_int(from).bind_int(to);
    while (st.step()) {
        Job j = read_job_row(st);
        // "Pending" stands for every status that closes() does not name, so an "Open" job passes
        // and a "Delivered" one does not; the filter therefore runs here and not as an equality in
        // the SQL.
        if (status.empty() || status == j.status || (status == "Pending" && !closes(j.status)))
            out.push_back(std::move(j));
    }
    return out;
}

std::vector<JobLogLine> job_log(Books& books, int64_t id)
{
    ensure_job_tables(books);
    std::vector<JobLogLine> out;
    // Each new row id is above those present, so lines written within the same second still come
    // in the order they were saved.
    Stmt st(books.db, "SELECT at, COALESCE(by,''), text FROM svc_log WHERE job=? ORDER BY rowid");
    st.bind_int(id);
    while (st.step()) out.push_back({st.column_text(0), st.column_text(1), st.column_text(2)});
    return out;
}

}
