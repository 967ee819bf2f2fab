// The Day Book's figures per date and voucher type: each voucher's amount as its line shows
// it (an inventory voucher's own item lines on its base's side, else its party's lines, or
// its first line, by sign), optional and cancelled ones left out, the count of the vouchers
// the book lists (of a known type, whatever their flags) and of those it totals, and the
// totalled vouchers' list amounts (core/day_totals.h), taken from the same lines. Kept in the
// company file (core/day_totals.h) and worked out afresh for the dates a change marked; the
// last period read is also kept in memory until the books change.
#include "reports/day_figures.h"

#include "core/books_stamp.h"
#include "core/day_lines.h"
#include "core/kept_figures.h"
#include "core/month_totals.h"
#include "core/voucher.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

namespace {

using namespace day_lines;

// The figures per date of the vouchers selected by `where` (binding from..to when asked)
// from three plain passes (the vouchers, every ledger line, every own item line): summed
// here they cost far less than looking up each voucher's lines apart. With `span`, the
// vouchers of a part of the books: their lines are read over the span of their ids alone.
Days days_by_scan(Books& books, const char* where, const int32_t* range = nullptr, bool span = false)
{
    const auto sides = type_sides(books.db);
    Days days;
    DayRefs refs;
    // The counted vouchers, found by id through a table over the span of their ids when
    // that is dense, else by a search of the sorted ids.
    std::vector<std::pair<int64_t, Own>> own;
    std::vector<int32_t> at_id;
    int64_t first_id = 0;
    auto find_own = [&](int64_t id) -> Own* {
        if (own.empty() || id < first_id || id > own.back().first) return nullptr;
        if (!at_id.empty()) {
            const int32_t i = at_id[size_t(id - first_id)];
            return i < 0 ? nullptr : &own[size_t(i)].second;
        }
        auto it = std::lower_bound(own.begin(), own.end(), id, [](const auto& x, int64_t v) { return x.first < v; });
        return it != own.end() && it->first == id ? &it->second : nullptr;
    };
    {
        // Room made once: growing by copies would hold two copies of a busy year's vouchers.
        if (!span)
            own.reserve(size_t(std::clamp<int64_t>(books.db.scalar_int("SELECT COALESCE(MAX(id),0) FROM vouchers"), 0,
                                                   int64_t(1) << 22)));
        Stmt st(books.db, std::string(voucher_columns) + where);
        if (range) st.bind_int(range[0]).bind_int(range[1]);
        read_vouchers(st, sides, days, refs, own);
    }
    std::sort(own.begin(), own.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    if (!own.empty()) {
        first_id = own.front().first;
        const uint64_t span = static_cast<uint64_t>(own.back().first) - static_cast<uint64_t>(first_id);
        if (span <= 4 * own.size() + 4096) {
            at_id.assign(size_t(span) + 1, -1);
            for (size_t i = 0; i < own.size(); ++i) at_id[size_t(own[i].first - first_id)] = static_cast<int32_t>(i);
        }
    }
    if (span && own.empty()) return days;
    const char* const in_span = span ? " voucher BETWEEN ?1 AND ?2" : "";
    {
        Stmt st(books.db, std::string("SELECT voucher, ledger, amount, seq, id FROM entries") + (span ? " WHERE" : "") +
                              in_span);
        if (span) st.bind_int(own.front().first).bind_int(own.back().first);
        while (st.step())
            if (Own* found = find_own(st.column_int(0))) take_line(*found, st, 1);
    }
    {
        Stmt st(books.db, std::string("SELECT voucher, amount FROM inv WHERE entry IS NULL") + (span ? " AND" : "") +
                              in_span);
        if (span) st.bind_int(own.front().first).bind_int(own.back().first);
        while (st.step()) {
            Own* found = find_own(st.column_int(0));
            if (found && found->side != BySign) found->sum += st.column_int(1);
        }
    }
    for (const auto& [id, o] : own) add_own(refs[o.day], o);
    return days;
}

// The figures of each of these dates, worked out afresh.
std::vector<DayTotal> days_of(Books& books, const std::vector<int64_t>& dates)
{
    std::vector<DayTotal> out;
    if (dates.empty()) return out;
    const auto sides = type_sides(books.db);
    for (int64_t date : dates) {
        Days days;
        DayRefs refs;
        std::vector<std::pair<int64_t, Own>> own;
        {
            Stmt st(books.db, std::string(voucher_columns) + "WHERE date=?");
            st.bind_int(date);
            read_vouchers(st, sides, days, refs, own);
        }
        add_by_lookup(books.db, own, refs);
        for (const auto& [key, d] : days) out.push_back(d);
    }
    return out;
}

// The vouchers of the period dated by a number that is not whole: never kept, so worked
// out each time; the partial index of the vouchers left out of the monthly totals holds
// them, and the condition below carries its text so the search goes through it.
void add_strays(Books& books, int32_t from, int32_t to, std::vector<DayTotal>& out)
{
    Days days;
    DayRefs refs;
    std::vector<std::pair<int64_t, Own>> own;
    {
        Stmt st(books.db, std::string(voucher_columns) + "WHERE " + left_out_voucher_sql("") +
                              " AND typeof(date)='real' AND date BETWEEN ? AND ?");
        st.bind_int(from).bind_int(to);
        read_vouchers(st, type_sides(books.db), days, refs, own);
    }
    add_by_lookup(books.db, own, refs);
    for (const auto& [key, d] : days) out.push_back(d);
}

// The whole computation over the vouchers of the period, nothing kept.
std::vector<DayTotal> scanned_days(Books& books, int32_t from, int32_t to)
{
    const int32_t range[2] = {from, to};
    std::vector<DayTotal> out;
    for (const auto& [key, d] : days_by_scan(books, "WHERE date BETWEEN ? AND ?", range)) out.push_back(d);
    return out;
}

// True when the marked dates hold more vouchers than the connection works out in place
// (Db::limit_kept_work): they are left to be worked out elsewhere, which is noted.
bool leaves_kept_work(Db& db)
{
    if (db.kept_work_limit() <= 0 || !day_marks_exceed(db, db.kept_work_limit())) return false;
    db.note_kept_work_left();
    return true;
}

// The kept rows of the period and the marked dates worked out afresh, in one snapshot of the
// books; the fresh dates are written back when the write lock can be had at once. Past the
// connection's limit of kept work nothing is kept: the marked dates of the period alone are
// worked out, and the period's vouchers read whole when many dates are marked.
std::vector<DayTotal> kept_days(Books& books, int32_t from, int32_t to)
{
    Db& db = books.db;
    KeptTx tx(db, true);
    const DateMarks marks = read_date_marks(db, "day_marks", from, to);
    const bool left = leaves_kept_work(db);
    // Past some three months of marked dates (a large import), one pass over every line
    // costs less than looking up the vouchers of each date.
    const bool many = marks.every || marks.dates.size() > 90;
    if (left && many) return scanned_days(books, from, to);
    std::vector<DayTotal> out;
    add_strays(books, from, to, out);
    if (many) {
        const Days all = days_by_scan(books, "WHERE typeof(date)='integer'");
        std::vector<DayTotal> rows;
        rows.reserve(all.size());
        for (const auto& [key, d] : all) {
            if (d.date >= from && d.date <= to) out.push_back(d);
            rows.push_back(d);
        }
        tx.write([&] { replace_day_totals(db, rows); });
        return out;
    }
    for (const DayTotal& d : read_day_totals(db, from, to))
        if (!std::binary_search(marks.dates.begin(), marks.dates.end(), d.date)) out.push_back(d);
    const std::vector<DayTotal> fresh = days_of(books, marks.dates);
    out.insert(out.end(), fresh.begin(), fresh.end());
    if (!left && !marks.dates.empty()) tx.write([&] { write_day_totals(db, marks.dates, fresh); });
    return out;
}

// Vouchers worked out and written per part by keep_days_in_parts: each part holds the
// write lock for a small part of a second and its vouchers alone in memory.
constexpr int64_t kPartVouchers = 100000;

// Many dates marked (a bulk change): the dates worked out and kept a part at a time, each
// part read and written in one transaction, which SQLite refuses when another connection
// committed since the read began. The mark of every date becomes each date's own first,
// so that each part clears its own. False when a part could not be written; what is left
// stays marked.
bool keep_days_in_parts(Books& books)
{
    Db& db = books.db;
    std::vector<std::pair<int64_t, int64_t>> todo; // date, vouchers
    {
        KeptTx tx(db, true);
        const DateMarks marks = read_date_marks(db, "day_marks", 0, 99991231);
        if (!marks.every && marks.dates.size() <= 90) return true;
        if (!tx.can_write() || db.read_only()) return false;
        if (!marks.every) {
            Stmt st(db, "SELECT m.date, (SELECT COUNT(*) FROM vouchers v WHERE v.date=m.date) FROM day_marks m "
                        "WHERE m.date<>0 ORDER BY m.date");
            while (st.step()) todo.emplace_back(st.column_int(0), st.column_int(1));
        } else {
            {
                Stmt st(db, "SELECT date, SUM(n) FROM (SELECT date, COUNT(*) AS n FROM vouchers WHERE "
                            "typeof(date)='integer' GROUP BY date UNION ALL SELECT date, 0 FROM day_totals GROUP BY "
                            "date UNION ALL SELECT date, 0 FROM day_marks WHERE date<>0) GROUP BY date ORDER BY date");
                while (st.step()) todo.emplace_back(st.column_int(0), st.column_int(1));
            }
            const bool marked = tx.write([&] {
                Stmt mark(db, "INSERT OR IGNORE INTO day_marks(date) VALUES(?)");
                for (const auto& [date, vouchers] : todo) mark.bind_int(date).run();
                sql_exec(db, "DELETE FROM day_marks WHERE date=0");
            });
            if (!marked) return false;
        }
    }
    for (size_t begin = 0; begin < todo.size();) {
        size_t end = begin;
        int64_t vouchers = 0;
        while (end < todo.size() && (end == begin || vouchers + todo[end].second <= kPartVouchers))
            vouchers += todo[end++].second;
        std::vector<int64_t> dates;
        for (size_t k = begin; k < end; ++k) dates.push_back(todo[k].first);
        for (int attempt = 1;; ++attempt) {
            KeptTx tx(db, true);
            if (tx.can_write()) {
                // The part's whole-number dates in one pass; of dates between them only the
                // part's own are kept.
                std::vector<DayTotal> fresh;
                if (dates.front() >= INT32_MIN && dates.back() <= INT32_MAX) {
                    const int32_t range[2] = {static_cast<int32_t>(dates.front()), static_cast<int32_t>(dates.back())};
                    for (const auto& [key, d] :
                         days_by_scan(books, "WHERE typeof(date)='integer' AND date BETWEEN ? AND ?", range, true))
                        if (std::binary_search(dates.begin(), dates.end(), d.date)) fresh.push_back(d);
                } else {
                    fresh = days_of(books, dates);
                }
                if (tx.write([&] { write_day_totals(db, dates, fresh); })) break;
            }
            if (attempt == 4) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
        }
        begin = end;
    }
    return true;
}

// The last period read, kept until the books change: paging and reopening the Day Book
// or a register of the same period reads it once.
struct KeptPeriod {
    BooksStamp stamp;
    int32_t from = 0, to = 0;
    std::vector<DayTotal> days;
};

}

const std::vector<DayTotal>& day_figures(Books& books, int32_t from, int32_t to)
{
    thread_local KeptPeriod kept;
    if (books.db.is_open() && kept.stamp == books_stamp(books) && kept.from == from && kept.to == to)
        return kept.days;
    kept.stamp = {};
    kept.from = from;
    kept.to = to;
    if (!books.db.is_open()) {
        kept.days.clear();
        return kept.days;
    }
    // Taken before the read: a commit of another connection in between makes the next call
    // read again. Writing the kept rows back leaves it as it was.
    const BooksStamp now = books_stamp(books);
    try {
        kept.days = kept_days(books, from, to);
    } catch (const std::exception&) {
        // Kept figures that cannot be read (a file opened read only before it had them).
        kept.days = scanned_days(books, from, to);
        return kept.days;
    }
    kept.stamp = now;
    return kept.days;
}

void keep_day_figures(Books& books)
{
    if (!books.db.is_open()) return;
    try {
        {
            KeptTx snapshot(books.db, false);
            if (leaves_kept_work(books.db)) return;
        }
        // A bulk change's dates a part at a time; a few left by another copy's saves after.
        (void)keep_days_in_parts(books);
        (void)kept_days(books, 0, 99991231);
    } catch (const std::exception&) {
        // Only a copy: the next reader works the dates out.
    }
}
