// The Dashboard's sums: worked out from the vouchers (a day, a month or a period in one
// pass down the date index) and read from the kept rows.
#include "reports/dash_sums.h"

#include "core/dash_lines.h"
#include "core/kept_figures.h"
#include "core/month_totals.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <set>
#include <string>
#include <thread>
#include <tuple>

namespace {

using Rows = DashRowMap; // by date, kind, id

constexpr double kScale = 10000.0;
constexpr int64_t kQtyLimit = kDashQtyLimit;

bool calendar_day(int64_t d) { return dash_calendar_day(d); }

void work_out(Books& books, const std::string& where, const std::vector<int64_t>& binds, bool dated, Rows& rows,
              std::map<int64_t, double>* quantities = nullptr)
{
    dash_work_out(books.db, where, binds, dated, rows, quantities);
}

bool add_to(int64_t& sum, int64_t v) { return !__builtin_add_overflow(sum, v, &sum); }

// Sums a row into another of the same key, or takes it away (`sign` -1).
void add_row(DashRow& to, const DashRow& r, int64_t sign = 1)
{
    to.amount += sign * r.amount;
    to.lines += sign * r.lines;
    to.rounded += sign * r.rounded;
    to.inexact += sign * r.inexact;
    if (!add_to(to.qty, sign * r.qty) || !add_to(to.qty_abs, sign * r.qty_abs)) to.inexact += 1;
}

const char* const integer_date = "typeof(v.date)='integer'";

// The rows of one marked date, worked out afresh; none for a date that is no calendar day.
void work_out_date(Books& books, int64_t date, Rows& rows)
{
    if (calendar_day(date)) work_out(books, std::string("v.date=? AND ") + integer_date, {date}, true, rows);
}

// The rows of the calendar days of the month yyyymm.
Rows work_out_month(Books& books, int64_t month)
{
    Rows rows;
    if (calendar_day(month * 100 + 1))
        work_out(books, std::string("v.date BETWEEN ? AND ? AND ") + integer_date,
                 {month * 100 + 1, month * 100 + days_in_month(month)}, true, rows);
    return rows;
}

// Vouchers of the period dated on no calendar day: never kept, worked out each time. The
// partial index of the vouchers the monthly totals leave out holds them, and the condition
// carries its text so the search goes through it.
void add_strays(Books& books, int32_t from, int32_t to, Rows& rows)
{
    std::vector<int64_t> ids;
    {
        Stmt st(books.db, "SELECT id, date FROM vouchers WHERE " + left_out_voucher_sql("") + " AND date BETWEEN ? AND ?");
        st.bind_int(from).bind_int(to);
        while (st.step())
            if (st.column_type(1) != Stmt::Type::Integer || !calendar_day(st.column_int(1)))
                ids.push_back(st.column_int(0));
    }
    for (int64_t id : ids) work_out(books, "v.id=?", {id}, false, rows);
}

std::vector<DashRow> as_vector(const Rows& rows)
{
    std::vector<DashRow> out;
    out.reserve(rows.size());
    for (const auto& [key, r] : rows) out.push_back(r);
    return out;
}

// Sums rows, and takes some away, into the period's figures: a customer or item stays
// when some line still adds to it.
struct Summer {
    bool lists;
    std::unordered_map<int64_t, DashRow> parties, items;
    int64_t receipts = 0, payments = 0;

    void add(const DashRow& r, int64_t sign = 1)
    {
        if (r.kind == DashCash) (r.id == 0 ? receipts : payments) += sign * r.amount;
        else if (!lists) return;
        else if (r.kind == DashParty || r.kind == DashItem) add_row((r.kind == DashParty ? parties : items)[r.id], r, sign);
    }
    void add(const Rows& rows)
    {
        for (const auto& [key, r] : rows) add(r);
    }
    DashSums sums()
    {
        DashSums out;
        out.receipts = receipts;
        out.payments = payments;
        for (const auto& [id, r] : parties)
            if (r.lines > 0) out.by_party[id] = r.amount;
        for (auto& [id, r] : items) {
            if (r.lines <= 0) continue;
            out.by_item[id] = r.amount;
            r.kind = DashItem;
            r.id = id;
            out.items[id] = r;
        }
        return out;
    }
};

// The whole period in one pass, nothing kept: the quantities summed as they come.
DashSums scanned(Books& books, int32_t from, int32_t to, bool lists)
{
    std::map<int64_t, double> quantities;
    Rows rows;
    work_out(books, "v.date BETWEEN ? AND ?", {from, to}, false, rows, lists ? &quantities : nullptr);
    Summer sum{lists, {}, {}};
    sum.add(rows);
    DashSums out = sum.sums();
    out.quantities = std::move(quantities);
    out.passed = true;
    return out;
}

// Tries of one month whose write was refused (another copy wrote in between, or holds the
// lock). A month is worked out and written in one transaction: on a busy year some eighty
// thousand vouchers, whose rows hold the write lock a moment only.
constexpr int kPartTries = 4;

// Works out every marked month, each in one snapshot of the books, written at once; the
// mark of every date is spelt out first. False when a part could not be written.
bool work_off_marks(Books& books)
{
    Db& db = books.db;
    {
        KeptTx tx(db, true);
        if (!tx.can_write() || db.read_only()) return false;
        if (Stmt(db, "SELECT 1 FROM dash_marks WHERE date=0").step() &&
            !tx.write([&] { spell_out_dash_marks(db); }))
            return false;
    }
    std::vector<int64_t> months;
    {
        Stmt st(db, "SELECT DISTINCT date/100 FROM dash_marks WHERE date<>0 ORDER BY 1");
        while (st.step()) months.push_back(st.column_int(0));
    }
    for (int64_t m : months) {
        for (int attempt = 1;; ++attempt) {
            KeptTx tx(db, true);
            if (!tx.can_write()) return false;
            const Rows rows = work_out_month(books, m);
            if (tx.write([&] { write_dash_span(db, m * 100, m * 100 + 99, as_vector(rows)); })) break;
            if (attempt == kPartTries) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
        }
    }
    return true;
}

// Past this many vouchers on marked dates (a large import), the marked months are worked
// out in parts, a month in one pass, rather than date by date in one transaction.
constexpr int64_t kManyVouchers = 20000;

bool many_marks(Db& db)
{
    return Stmt(db, "SELECT 1 FROM dash_marks WHERE date=0").step() || dash_marks_exceed(db, kManyVouchers);
}

DashSums kept_sums(Books& books, int32_t from, int32_t to, bool lists)
{
    Db& db = books.db;
    const int64_t limit = db.kept_work_limit();
    bool left = false, many = false;
    {
        KeptTx look(db, false);
        left = limit > 0 && dash_marks_exceed(db, limit);
        many = !left && many_marks(db);
    }
    if (many) work_off_marks(books);
    KeptTx tx(db, true);
    const DateMarks marks = read_date_marks(db, "dash_marks", from, to);
    if (marks.every) return scanned(books, from, to, lists);

    Summer sum{lists, {}, {}};
    // The months the period holds whole are read from their rows, which sum their kept
    // days: a marked day's kept rows are taken away again and its fresh ones added. The
    // months held in part are read from their days, the marked ones left out.
    const int64_t first_month = from / 100, last_month = to / 100;
    std::set<int64_t> partial;
    for (int64_t m : {first_month, last_month})
        if (from > m * 100 + 1 || to < m * 100 + days_in_month(m)) partial.insert(m);
    read_dash_months(db, first_month, last_month, !lists, [&](const DashRow& r) {
        if (!partial.contains(r.date)) sum.add(r);
    });
    for (int64_t m : partial) {
        if (!calendar_day(m * 100 + 1)) continue;
        const int64_t a = std::max<int64_t>(from, m * 100 + 1), b = std::min<int64_t>(to, m * 100 + days_in_month(m));
        if (a > b) continue;
        read_dash_days(db, a, b, !lists, [&](const DashRow& r) {
            if (!std::binary_search(marks.dates.begin(), marks.dates.end(), r.date)) sum.add(r);
        });
    }
    for (int64_t d : marks.dates)
        if (calendar_day(d) && !partial.contains(d / 100))
            read_dash_days(db, d, d, !lists, [&](const DashRow& r) { sum.add(r, -1); });
    Rows fresh;
    for (int64_t d : marks.dates) work_out_date(books, d, fresh);
    sum.add(fresh);
    Rows strays;
    add_strays(books, from, to, strays);
    sum.add(strays);
    if (!left && !marks.dates.empty()) tx.write([&] { write_dash_days(db, marks.dates, as_vector(fresh)); });
    return sum.sums();
}

}

DashSums dash_sums(Books& books, int32_t from, int32_t to, bool lists)
{
    if (!books.db.is_open()) return {};
    try {
        return kept_sums(books, from, to, lists);
    } catch (const std::exception&) {
        // Kept sums that cannot be read (a file opened read only before it had them).
        return scanned(books, from, to, lists);
    }
}

std::optional<double> kept_quantity(const DashRow& item)
{
    if (item.inexact != 0 || item.qty_abs >= kQtyLimit) return std::nullopt;
    const double shown = double(item.qty) / kScale;
    // Whole sixteenths below 2^53 of them add up without rounding: the sum is exact.
    if (item.rounded == 0) return shown;
    // Else each stored quantity lies within 2^-53 of its magnitude of its ten-thousandths,
    // and the n additions round by no more than (n - 1) 2^-53 of the magnitudes' sum (to
    // first order): the sum, and the double nearest the exact figure, lie within
    // (n + 1) 2^-53 of the magnitudes' sum of the exact figure. E is twice that, with room
    // for this reckoning's own rounding.
    const double magnitudes = double(item.qty_abs) / kScale;
    const double e = double(item.lines + 2) * std::ldexp(magnitudes, -52) * 1.01;
    const int64_t k = std::llabs(item.qty);
    if (k == 0) return std::nullopt; // a sum of zero may show "" or "0"
    const int64_t fraction = k % 10000;
    // fmt_qty shows a whole number when within 1e-9 of one, else three decimals.
    if (fraction == 0) return e < 0.4e-9 ? std::optional<double>(shown) : std::nullopt;
    const double to_whole = double(std::min<int64_t>(fraction, 10000 - fraction)) / kScale;
    const double to_half = double(std::llabs(k % 10 - 5)) / kScale; // the third decimal's rounding point
    if (e < to_whole - 2e-9 && e < to_half) return shown;
    return std::nullopt;
}

double sold_quantity(Books& books, int64_t item, int32_t from, int32_t to)
{
    // Of lines with the same seq in a sale, the earlier line first, as the sale's lines are
    // read through their index.
    Stmt st(books.db, std::string("SELECT v.id,e.seq,i.qty FROM inv i JOIN vouchers v ON v.id=i.voucher "
                                  "JOIN entries e ON e.id=i.entry AND e.voucher=v.id WHERE ") +
                          (item == 0 ? "(i.item IS NULL OR i.item=?)" : "i.item=?") +
                          " AND v.date BETWEEN ? AND ? AND +v.vtype IN (SELECT id FROM vtypes WHERE base='Sales')"
                          " AND COALESCE(v.optional,0)=0 AND COALESCE(v.cancelled,0)=0"
                          " ORDER BY v.date,v.id,i.seq,i.id");
    st.bind_int(item).bind_int(from).bind_int(to);
    double sum = 0;
    int64_t voucher = 0;
    std::vector<std::pair<int64_t, double>> held; // seq, qty
    auto close = [&] {
        std::stable_sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [seq, qty] : held) sum += qty;
        held.clear();
    };
    while (st.step()) {
        if (st.column_int(0) != voucher) {
            close();
            voucher = st.column_int(0);
        }
        held.emplace_back(st.column_int(1), st.column_double(2));
    }
    close();
    return sum;
}

std::map<int64_t, double> dash_quantities(Books& books, const DashSums& sums, const std::vector<int64_t>& items,
                                          int32_t from, int32_t to)
{
    std::map<int64_t, double> out;
    for (int64_t id : items) {
        if (sums.passed) {
            if (auto at = sums.quantities.find(id); at != sums.quantities.end()) out[id] = at->second;
            continue;
        }
        const auto at = sums.items.find(id);
        if (at == sums.items.end()) continue;
        const std::optional<double> q = kept_quantity(at->second);
        out[id] = q ? *q : sold_quantity(books, id, from, to);
    }
    return out;
}

bool dash_work_exceeds(Books& books, int64_t vouchers)
{
    try {
        return dash_marks_exceed(books.db, vouchers);
    } catch (const std::exception&) {
        return false; // worked out as it is read
    }
}
