/*
 * Builds the SQL of triggers that follow changes to the books, installs them beside the table they
 * feed, and reads the dates they mark. Texts made by update_trigger and row_trigger reach
 * keep_guarded_trigger through install_kept_table, and gain there a condition on the one-row table
 * kept_ctl. set_kept_bulk flips that row, which silences or revives the guarded triggers without
 * dropping them; kept_ctl must exist before one fires. In a marks table the date 0 stands for
 * every date.
 */
#include "core/kept_table.h"

#include "core/schema.h"

void install_kept_table(Db& db, const char* table, const char* table_sql, const std::vector<KeptTrigger>& triggers,
                        void (*refill)(Db&), const std::string& also)
{
    Tx tx(db);
    // Asked before table_sql runs, since afterwards the table is there in any case.
    bool complete = schema_object_exists(db, "table", table);
    sql_exec(db.handle(), table_sql);
    if (!also.empty()) sql_exec(db.handle(), also);
    // A missing trigger means changes may have gone by unrecorded, so the rows are filled anew.
    // One replaced because its text differs counts as present and causes no refill.
    for (const KeptTrigger& t : triggers)
        if (!keep_guarded_trigger(db, t.name, t.sql)) complete = false;
    if (!complete) refill(db);
    tx.commit();
}

const char* const kept_bulk_table_sql =
    "CREATE TABLE IF NOT EXISTS kept_ctl(bulk INTEGER NOT NULL DEFAULT 0);"
    "INSERT INTO kept_ctl(bulk) SELECT 0 WHERE NOT EXISTS(SELECT 1 FROM kept_ctl);";

// A missing row reads as off.
const char* const kept_bulk_off_sql = "(SELECT bulk FROM kept_ctl) IS NOT 1";

// With no row in kept_ctl the update changes nothing and the triggers keep firing.
void set_kept_bulk(Db& db, bool on)
{
    sql_exec(db, on ? "UPDATE kept_ctl SET bulk=1" : "UPDATE kept_ctl SET bulk=0");
}

namespace {

constexpr std::string_view kWhen = " WHEN ", kBegin = " BEGIN ";

std::string guard_lead() { return std::string(kWhen) + kept_bulk_off_sql; }

}

// The trigger's own WHEN is the first before its body; a condition never holds " BEGIN ".
std::string bulk_guarded(std::string_view sql)
{
    const size_t begin = sql.find(kBegin);
    if (begin == std::string_view::npos) return std::string(sql);
    // Only the text before the body is searched, so a CASE WHEN inside the body is not taken for
    // the trigger's condition.
    const size_t when = sql.substr(0, begin).find(kWhen);
    if (when == std::string_view::npos)
        return std::string(sql.substr(0, begin)) + guard_lead() + std::string(sql.substr(begin));
    // " WHEN a OR b BEGIN" becomes " WHEN <off> AND (a OR b) BEGIN"; without the parentheses, b
    // alone would fire the trigger during bulk work.
    return std::string(sql.substr(0, when)) + guard_lead() + " AND (" +
           std::string(sql.substr(when + kWhen.size(), begin - when - kWhen.size())) + ")" +
           std::string(sql.substr(begin));
}

std::string bulk_unguarded(std::string_view sql)
{
    const std::string lead = guard_lead();
    const size_t at = sql.find(lead);
    if (at == std::string_view::npos) return std::string(sql);
    const size_t after = at + lead.size();
    const std::string_view rest = sql.substr(after);
    if (rest.substr(0, kBegin.size()) == kBegin) return std::string(sql.substr(0, at)) + std::string(rest);
    constexpr std::string_view kAnd = " AND (";
    const size_t begin = rest.find(kBegin);
    // Text not in the shape bulk_guarded writes is handed back unchanged. For " AND (a) BEGIN",
    // begin is 8, the closing parenthesis is at 7, and the condition is the 8-1-6 = 1 character
    // from 6.
    if (rest.substr(0, kAnd.size()) != kAnd || begin == std::string_view::npos || begin == 0 || rest[begin - 1] != ')')
        return std::string(sql);
    return std::string(sql.substr(0, at)) + std::string(kWhen) +
           std::string(rest.substr(kAnd.size(), begin - 1 - kAnd.size())) + std::string(rest.substr(begin));
}

bool keep_guarded_trigger(Db& db, const std::string& name, const std::string& create_sql)
{
    const std::string guarded = bulk_guarded(create_sql);
    // The file keeps "CREATE TRIGGER " and the text from the name on.
    std::string_view from_name = guarded;
    // Cutting at the first occurrence of the name drops any IF NOT EXISTS, which the stored text
    // lacks.
    if (const size_t at = from_name.find(name); at != std::string_view::npos) from_name.remove_prefix(at);
    while (!from_name.empty() && (from_name.back() == ';' || from_name.back() == ' ')) from_name.remove_suffix(1);
    bool existed = false;
    std::string text;
    {
        Stmt held(db, "SELECT sql FROM sqlite_master WHERE type='trigger' AND name=?");
        held.bind_text(name);
        existed = held.step();
        if (existed) text = held.column_text(0);
    }
    if (existed && text == "CREATE TRIGGER " + std::string(from_name)) return true;
    // Dropped first, because a CREATE with IF NOT EXISTS would leave the old trigger in place.
    if (existed) sql_exec(db, "DROP TRIGGER " + name);
    sql_exec(db, guarded);
    return existed;
}

// Needs at least one column, and a body ending in a semicolon or space, as END is appended
// directly. UPDATE OF fires for a column merely named in SET, so the condition compares values
// too; IS NOT also notices changes to or from NULL.
KeptTrigger update_trigger(std::string_view name, std::string_view table,
                           std::initializer_list<std::string_view> columns, std::string_view body)
{
    std::string of, when;
    for (std::string_view c : columns) {
        of += (of.empty() ? "" : ",") + std::string(c);
        when += (when.empty() ? "OLD." : " OR OLD.") + std::string(c) + " IS NOT NEW." + std::string(c);
    }
    return {std::string(name), "CREATE TRIGGER IF NOT EXISTS " + std::string(name) + " AFTER UPDATE OF " + of +
                                   " ON " + std::string(table) + " WHEN " + when + " BEGIN " + std::string(body) + "END"};
}

KeptTrigger row_trigger(std::string_view name, std::string_view event, std::string_view table, std::string_view body)
{
    return {std::string(name), "CREATE TRIGGER IF NOT EXISTS " + std::string(name) + " AFTER " + std::string(event) +
                                   " ON " + std::string(table) + " BEGIN " + std::string(body) + "END"};
}

// The row is NEW or OLD as the trigger's event allows. A date of another type yields no row, so
// nothing is marked.
std::string mark_row_date(std::string_view marks, std::string_view row)
{
    const std::string r(row);
    return "INSERT OR IGNORE INTO " + std::string(marks) + "(date) SELECT " + r + ".date WHERE typeof(" + r +
           ".date)='integer'; ";
}

// For line tables, whose date is the voucher's: if the voucher row is already gone, nothing is
// marked.
std::string mark_voucher_date(std::string_view marks, std::string_view row)
{
    return "INSERT OR IGNORE INTO " + std::string(marks) + "(date) SELECT v.date FROM vouchers v WHERE v.id=" +
           std::string(row) + ".voucher AND typeof(v.date)='integer'; ";
}

bool vouchers_exceed(Db& db, int64_t vouchers)
{
    // Stops one row past the limit: for 100, at most 101 rows are counted, enough to tell.
    return db.scalar_int("SELECT COUNT(*) FROM (SELECT 1 FROM vouchers LIMIT ?)", vouchers + 1) > vouchers;
}

bool marked_dates_exceed(Db& db, std::string_view marks, int64_t vouchers)
{
    const std::string table(marks);
    if (Stmt(db, "SELECT 1 FROM " + table + " WHERE date=0").step()) return vouchers_exceed(db, vouchers);
    return db.scalar_int("SELECT COUNT(*) FROM (SELECT 1 FROM vouchers WHERE date IN (SELECT date FROM " + table +
                             ") LIMIT ?)",
                         vouchers + 1) > vouchers;
}

DateMarks read_date_marks(Db& db, std::string_view marks, int64_t from, int64_t to)
{
    const std::string table(marks);
    DateMarks out;
    out.every = Stmt(db, "SELECT 1 FROM " + table + " WHERE date=0").step();
    // Both ends are included. The 0 mark is reported through `every` alone, even when the range
    // spans it, and the single dates are listed whether or not it is set.
    Stmt s(db, "SELECT date FROM " + table + " WHERE date BETWEEN ? AND ? AND date<>0 ORDER BY date");
    s.bind_int(from).bind_int(to);
    while (s.step()) out.dates.push_back(s.column_int(0));
    return out;
}
