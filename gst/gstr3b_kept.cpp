// The kept GSTR-3B figures of a date are rows of a key and up to five numbers:
//   s:o s:or s:ir s:in   outward, outward and inward on reverse charge, other inward
//                        (taxable, IGST, CGST, SGST, cess)
//   s:nil s:ex           nil-rated and exempt outward; exempt inward (inter, intra)
//   s:p:<place>          inter-State to unregistered persons (taxable, IGST)
//   c:<code>             a check's count and first place (base, voucher, kind, rank)
//   h                    the items whose code fails on the date (their ids in bytes, each
//                        as the difference from the one before, in base-128 groups)
//   n:<type>:<number>    a number another voucher of the type has too: how many on the date,
//                        the first two vouchers, the base
//   m                    CMP-08's sales invoices and credit notes: how many, their turnover
//   1:...                GSTR-1's tally (gst/gstr1_summary.h), counted on Regular dates
// Vouchers dated by a number that is not whole are never kept: read each time.
#include "gst/gstr3b_kept.h"

#include "core/books.h"
#include "core/masters_reload.h"
#include "core/gst.h"
#include "core/gst3b_days.h"
#include "core/kept_figures.h"
#include "core/month_totals.h"
#include "core/varint.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <map>
#include <set>
#include <unordered_set>

namespace {

struct Day {
    Gstr3bSums sums;
    Cmp08Sums composition;
    GstDayIssues issues;
    Gstr1Tally outward; // GSTR-1's
};

using Days = std::map<int64_t, Day>;
using Counted = std::function<bool(int64_t, const std::string&)>;
// Whether a date's sums count (its checks count on every date).
using Counts = std::function<bool(int64_t)>;

// A voucher of the base; an optional or cancelled one counts only among GSTR-1's documents.
void add_voucher(Books& books, Day& day, const Voucher& v, const std::string& base, double when,
                 const Counted& counted)
{
    const bool outward = base != "Purchase";
    if (outward) day.outward.add_document(books, v);
    if (v.optional || v.cancelled) return;
    const GstRow row = gst_row(books, v, base);
    day.sums.add(row, base);
    day.composition.add(row, base);
    day.issues.add(books, v, base, when, counted);
    if (outward) day.outward.add(books, row, nullptr);
}

// Whether another voucher of the type has the number.
Counted probe_numbers(Books& books)
{
    return [&books](int64_t vtype, const std::string& number) {
        Stmt st(books.db, "SELECT COUNT(*) FROM (SELECT 1 FROM vouchers WHERE vtype=? AND number=? LIMIT 2)");
        st.bind_int(vtype).bind_text(number);
        return st.step() && st.column_int(0) > 1;
    };
}

// The vouchers dated by a number that is not whole (within from..to when asked): id, date.
std::vector<std::pair<int64_t, double>> strays(Books& books, const int32_t* range)
{
    std::string sql = "SELECT id, date FROM vouchers WHERE " + left_out_voucher_sql("") + " AND typeof(date)='real'";
    if (range) sql += " AND date BETWEEN ? AND ?";
    Stmt st(books.db, sql);
    if (range) st.bind_int(range[0]).bind_int(range[1]);
    std::vector<std::pair<int64_t, double>> out;
    while (st.step()) out.emplace_back(st.column_int(0), st.column_double(1));
    return out;
}

// Adds a day's figures (its sums only where they count).
void add_day(const Day& day, bool counts, Day& into)
{
    if (counts) {
        into.sums.add(day.sums);
        into.composition.add(day.composition);
        into.outward.add(day.outward);
    }
    into.issues.add(day.issues);
}

void add_strays(Books& books, int32_t from, int32_t to, const Counts& counts, Day& into)
{
    const int32_t range[2] = {from, to};
    const Counted counted = probe_numbers(books);
    for (const auto& [id, when] : strays(books, range)) {
        const Voucher v = load_voucher(books, id);
        const VoucherType* vt = books.vtype_by_id(v.vtype);
        if (!vt || std::find(gst_bases().begin(), gst_bases().end(), vt->base) == gst_bases().end()) continue;
        Day day;
        add_voucher(books, day, v, vt->base, when, counted);
        add_day(day, counts(v.date), into);
    }
}

// Every whole-number date's figures from one pass over the vouchers.
Days every_day(Books& books)
{
    std::unordered_set<int64_t> stray_ids;
    for (const auto& s : strays(books, nullptr)) stray_ids.insert(s.first);
    std::set<std::pair<int64_t, std::string>> shared;
    {
        Stmt st(books.db, "SELECT vtype, number FROM vouchers WHERE length(trim(number))>0 GROUP BY vtype, number"
                          " HAVING COUNT(*)>1");
        while (st.step()) shared.emplace(st.column_int(0), st.column_text(1));
    }
    const Counted counted = [&shared](int64_t vtype, const std::string& number) {
        return shared.count({vtype, number}) != 0;
    };
    Days days;
    each_gst_voucher(books, INT32_MIN, INT32_MAX, gst_bases(), Unposted::Keep,
                     [&](const Voucher& v, const std::string& base) {
                         if (!stray_ids.count(v.id)) add_voucher(books, days[v.date], v, base, v.date, counted);
                         return true;
                     });
    return days;
}

Day one_day(Books& books, int64_t date, const Counted& counted)
{
    Day day;
    const int32_t d = static_cast<int32_t>(date);
    each_gst_voucher(books, d, d, gst_bases(), Unposted::Keep, [&](const Voucher& v, const std::string& base) {
        add_voucher(books, day, v, base, v.date, counted);
        return true;
    });
    return day;
}

void push_totals(std::vector<Gst3bDayRow>& out, int64_t date, const char* key, const GstTotals& t)
{
    if (t.taxable != 0 || t.igst != 0 || t.cgst != 0 || t.sgst != 0 || t.cess != 0)
        out.push_back({date, key, t.taxable, t.igst, t.cgst, t.sgst, t.cess});
}

void rows_of(int64_t date, const Day& day, std::vector<Gst3bDayRow>& out)
{
    const Gstr3bSums& s = day.sums;
    push_totals(out, date, "s:o", s.outward);
    push_totals(out, date, "s:or", s.outward_rcm);
    push_totals(out, date, "s:ir", s.inward_rcm);
    push_totals(out, date, "s:in", s.other_in);
    if (s.nil_exempt != 0) out.push_back({date, "s:nil", s.nil_exempt});
    if (s.exempt_in_inter != 0 || s.exempt_in_intra != 0)
        out.push_back({date, "s:ex", s.exempt_in_inter, s.exempt_in_intra});
    // A place is shown even when its figures come to nothing.
    for (const auto& [place, figures] : s.inter_unreg)
        out.push_back({date, "s:p:" + place, figures.first, figures.second});
    for (const auto& [code, c] : day.issues.codes) {
        const auto& [at, d, id, kind, rank] = c.first;
        out.push_back({date, "c:" + code, c.count, at, id, kind, rank});
    }
    const std::vector<int64_t> failing = day.issues.failing();
    if (!failing.empty()) {
        Gst3bDayRow r{date, "h", static_cast<int64_t>(failing.size())};
        int64_t before = 0;
        for (int64_t item : failing) {
            varint::put(r.bytes, varint::zigzag(item - before));
            before = item;
        }
        out.push_back(std::move(r));
    }
    for (const auto& [key, use] : day.issues.numbers) {
        const auto& two = use.first_two;
        out.push_back({date, "n:" + std::to_string(key.first) + ":" + key.second, use.count,
                       two.empty() ? 0 : two[0].id, two.size() < 2 ? 0 : two[1].id, two.empty() ? 0 : two[0].at});
    }
    if (day.composition.invoices != 0)
        out.push_back({date, "m", day.composition.invoices, day.composition.turnover});
    day.outward.rows(date, out);
}

void add_totals(GstTotals& t, const Gst3bDayRow& r)
{
    t.taxable += r.a;
    t.igst += r.b;
    t.cgst += r.c;
    t.sgst += r.d;
    t.cess += r.e;
}

// A kept row into the figures (its sums only where they count).
void add_row(const Gst3bDayRow& r, bool counts, Day& into)
{
    const std::string& k = r.key;
    if (k.starts_with("1:")) {
        if (counts) into.outward.read(r);
    } else if (k == "m") {
        if (counts) into.composition.add(Cmp08Sums{r.a, r.b});
    } else if (k.starts_with("s:")) {
        if (!counts) return;
        Gstr3bSums& s = into.sums;
        if (k == "s:o") add_totals(s.outward, r);
        else if (k == "s:or") add_totals(s.outward_rcm, r);
        else if (k == "s:ir") add_totals(s.inward_rcm, r);
        else if (k == "s:in") add_totals(s.other_in, r);
        else if (k == "s:nil") s.nil_exempt += r.a;
        else if (k == "s:ex") {
            s.exempt_in_inter += r.a;
            s.exempt_in_intra += r.b;
        } else if (k.starts_with("s:p:")) {
            auto& [taxable, igst] = s.inter_unreg[k.substr(4)];
            taxable += r.a;
            igst += r.b;
        }
    } else if (k.starts_with("c:")) {
        into.issues.note(k.substr(2), {r.b, r.date, r.c, r.d, r.e}, r.a);
    } else if (k == "h") {
        varint::Reader read(r.bytes);
        int64_t item = 0;
        for (int64_t step = 0; read.signed_number(step);) into.issues.fail(item += step);
    } else if (k.starts_with("n:")) {
        const size_t colon = k.find(':', 2);
        if (colon == std::string::npos) return;
        std::vector<GstDayIssues::Numbered> two;
        const double when = static_cast<double>(r.date);
        if (r.b != 0) two.push_back({when, r.date, r.b, r.d});
        if (r.c != 0) two.push_back({when, r.date, r.c, r.d});
        into.issues.note_number({std::stoll(k.substr(2, colon - 2)), k.substr(colon + 1)}, r.a, two);
    }
}

// Adds the kept figures of from..to into `all`: the kept rows of the unmarked dates, the
// marked dates worked out afresh and kept again when the file can be written at once (a mark
// of every date: every date), the vouchers dated by a number that is not whole. False, with
// `all` partly filled, where the period is to be worked out afresh instead: past the
// connection's limit of kept work (Db::limit_kept_work), or kept figures that cannot be read.
bool add_kept(Books& books, int32_t from, int32_t to, const Counts& counts, Day& all)
{
    Db& db = books.db;
    if (!db.is_open()) return false;
    try {
        KeptTx tx(db, true);
        if (db.kept_work_limit() > 0 && gst3b_marks_exceed(db, db.kept_work_limit())) return false;
        DateMarks marks = read_date_marks(db, "gst3b_marks", from, to);
        // Masters older than the snapshot just begun (another copy changed them) are read
        // again and nothing is kept: the period is worked out afresh from them.
        if (reload_masters_changed_elsewhere(books)) return false;
        marks.every = marks.every || !gst3b_rows_current(db);
        add_strays(books, from, to, counts, all);
        std::vector<Gst3bDayRow> rows;
        if (marks.every) {
            for (const auto& [date, day] : every_day(books)) {
                if (date >= from && date <= to) add_day(day, counts(date), all);
                rows_of(date, day, rows);
            }
            tx.write([&] {
                replace_gst3b_days(db, rows);
                set_gst3b_rows_current(db);
            });
            return true;
        }
        for (const Gst3bDayRow& r : read_gst3b_days(db, from, to))
            if (!std::binary_search(marks.dates.begin(), marks.dates.end(), r.date)) add_row(r, counts(r.date), all);
        const Counted counted = probe_numbers(books);
        for (int64_t date : marks.dates) {
            const Day day = one_day(books, date, counted);
            add_day(day, counts(date), all);
            rows_of(date, day, rows);
        }
        if (!marks.dates.empty()) tx.write([&] { write_gst3b_days(db, marks.dates, rows); });
        return true;
    } catch (const std::exception&) {
        // Kept figures that cannot be read (a file opened read only before it had them).
        return false;
    }
}

// The same with the sums counted on the dates of `stretches`.
bool add_kept_within(Books& books, int32_t from, int32_t to, const std::vector<std::pair<int32_t, int32_t>>& stretches,
                     Day& all)
{
    return add_kept(books, from, to, [&stretches](int64_t date) { return in_stretches(stretches, date); }, all);
}

Gstr3bFigures finish(const Day& all, int32_t from, int32_t to)
{
    return {all.sums.finish(from, to), all.issues.counts()};
}

}

Gstr3bFigures gstr3b_figures_afresh(Books& books, int32_t from, int32_t to)
{
    GstIssueTally checks(books);
    Gstr3bFigures out;
    out.data = gstr3b_compute(books, from, to,
                              [&checks](const Voucher& v, const std::string& base) { checks.add(v, base); });
    out.counts = checks.counts();
    return out;
}

Gstr3bFigures gstr3b_figures(Books& books, int32_t from, int32_t to)
{
    reload_masters_changed_elsewhere(books);
    const auto stretches = reg_type_months(books, from, to, "Regular");
    Day all;
    if (!add_kept_within(books, from, to, stretches, all))
        return gstr3b_figures_afresh(books, from, to);
    return finish(all, from, to);
}

Gstr1Figures gstr1_figures_afresh(Books& books, int32_t from, int32_t to)
{
    // The checks counted as GSTR-3B counts them, every base's vouchers by date.
    return {gstr1_summary_afresh(books, from, to), gstr3b_figures_afresh(books, from, to).counts};
}

Gstr1Figures gstr1_figures(Books& books, int32_t from, int32_t to)
{
    reload_masters_changed_elsewhere(books);
    const auto stretches = reg_type_months(books, from, to, "Regular");
    Day all;
    if (!add_kept_within(books, from, to, stretches, all))
        return gstr1_figures_afresh(books, from, to);
    gstr1_tally_asked(books, all.outward, stretches);
    return {all.outward.finish(), all.issues.counts()};
}

std::optional<Cmp08Sums> cmp08_kept(Books& books, int32_t from, int32_t to,
                                    const std::vector<std::pair<int32_t, int32_t>>& stretches)
{
    Day all;
    if (!add_kept_within(books, from, to, stretches, all))
        return std::nullopt;
    return all.composition;
}
