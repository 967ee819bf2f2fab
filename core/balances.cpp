// Posting condition and ledger balances. Every balance the system shows comes from here.
// Whole months come from the monthly totals the database keeps (core/month_totals.h), and
// the days of a month a period covers in part from its kept day totals, so a balance on any
// date reads a few rows per ledger instead of its entries; the figures equal
// the plain grouped sum over the entries to the paisa. Amounts are paise, debit positive;
// income and expense ledgers restart each financial year.
#include "core/balances.h"

#include "core/books.h"
#include "core/ledger_period.h"
#include "core/month_totals.h"

#include <algorithm>
#include <array>
#include <limits>
#include <unordered_map>

std::string posting_filter(const Books& b, const std::string& a) {
    return a + ".posting=1 AND " + a + ".optional=0 AND " + a + ".cancelled=0 AND (" + a +
           ".postdated=0 OR " + a + ".date<=" + std::to_string(b.today) + ")";
}

int32_t fy_start(const Books& b, int32_t date) {
    const int32_t month_day = b.info.fy_from % 10000;
    int32_t year = date / 10000;
    if (date % 10000 < month_day) --year;
    return year * 10000 + month_day;
}

namespace {

bool restarts_yearly(const Books& b, int64_t ledger_id) {
    const char nature = b.ledger_nature(ledger_id);
    return nature == 'I' || nature == 'E';
}

// The ledger's own opening balance as it stands at `from`: an income or expense ledger's
// counts only in the year the books began.
int64_t master_opening(const Books& b, const Ledger& ledger, bool yearly, int32_t from) {
    if (yearly && b.info.books_from < fy_start(b, from)) return 0;
    return ledger.opening;
}

} // namespace

// ---- sums over spans of dates ----
//
// A period's figures are sums over a few spans of dates (before the period, since the
// year began, the period itself). Whole months inside a span come from the kept monthly
// totals; the days of the months at a span's edges, which it covers only in part, from the
// kept day totals; vouchers the totals leave out (post-dated, or on no calendar day) from
// their own index. Each entry line is counted exactly once, as the plain sum would.
namespace {

// A closed range of dates; empty when lo > hi.
struct Span {
    int64_t lo = 1;
    int64_t hi = 0;
};

constexpr int64_t no_lower = std::numeric_limits<int64_t>::min();
constexpr size_t span_count = 4;
using Spans = std::array<Span, span_count>;

// Kept dates lie within these.
constexpr int64_t first_kept = 10000101;
constexpr int64_t last_kept = 99991231;

struct Sums {
    int64_t debit = 0;
    int64_t credit = 0; // positive
    int64_t lines = 0;  // entry lines counted
    int64_t net() const { return debit - credit; }
};
using SpanSums = std::array<Sums, span_count>;

int64_t next_month(int64_t m) { return m % 100 >= 12 ? (m / 100 + 1) * 100 + 1 : m + 1; }
int64_t prev_month(int64_t m) { return m % 100 <= 1 ? (m / 100 - 1) * 100 + 12 : m - 1; }

// The months (yyyymm) whose every day lies in the span, as a range; empty when first > last.
Span whole_months(const Span& s) {
    const int64_t lo = std::max(s.lo, first_kept);
    const int64_t hi = std::min(s.hi, last_kept);
    if (lo > hi) return {};
    int64_t first = lo / 100;
    if (lo > first * 100 + 1) first = next_month(first);
    int64_t last = hi / 100;
    if (hi < last * 100 + days_in_month(last)) last = prev_month(last);
    return {first, last};
}

bool within(int64_t x, const Span& s) { return s.lo <= x && x <= s.hi; }

// The calendar days of the month yyyymm.
Span days_of(int64_t month) { return {month * 100 + 1, month * 100 + days_in_month(month)}; }

// The days of the months at the span's edges that it covers only in part, joined per
// month into the stretch read from the kept day totals.
void add_edge_days(const Span& s, std::map<int64_t, Span>& need) {
    const int64_t lo = std::max(s.lo, first_kept);
    const int64_t hi = std::min(s.hi, last_kept);
    if (lo > hi) return;
    const Span whole = whole_months(s);
    for (int64_t m : {lo / 100, hi / 100}) {
        if (m % 100 < 1 || m % 100 > 12 || within(m, whole)) continue;
        const Span days = days_of(m);
        const Span part{std::max(days.lo, lo), std::min(days.hi, hi)};
        if (part.lo > part.hi) continue;
        auto [at, fresh] = need.emplace(m, part);
        if (!fresh) at->second = {std::min(at->second.lo, part.lo), std::max(at->second.hi, part.hi)};
    }
}

// Sums of every span for one ledger, or for every ledger when ledger is 0. A ledger
// appears when a line of it lies in some span. Whole months come from the kept monthly
// totals, the days of a month a span covers in part from the kept day totals.
std::unordered_map<int64_t, SpanSums> span_sums(Books& b, int64_t ledger, const Spans& spans) {
    std::unordered_map<int64_t, SpanSums> out;
    Spans whole;
    int64_t upto = no_lower, top = no_lower;
    std::map<int64_t, Span> edges;
    for (size_t i = 0; i < span_count; ++i) {
        whole[i] = whole_months(spans[i]);
        if (spans[i].lo <= spans[i].hi) upto = std::max(upto, spans[i].hi);
        if (whole[i].lo <= whole[i].hi) top = std::max(top, whole[i].hi);
        add_edge_days(spans[i], edges);
    }
    if (upto == no_lower) return out;

    auto add = [&](int64_t id, const Sums& row, int i) {
        Sums& s = out[id][static_cast<size_t>(i)];
        s.debit += row.debit;
        s.credit += row.credit;
        s.lines += row.lines;
    };
    auto row_of = [](Stmt& q) { return Sums{q.column_int(2), q.column_int(3), q.column_int(4)}; };

    // Whole months from the kept totals.
    if (top != no_lower) {
        Stmt q(b.db, ledger != 0 ? "SELECT ledger, month, debit, credit, lines FROM month_totals WHERE ledger=? "
                                   "AND month<=?"
                                 : "SELECT ledger, month, debit, credit, lines FROM month_totals WHERE month<=?");
        if (ledger != 0) q.bind_int(ledger);
        q.bind_int(top);
        while (q.step()) {
            if (q.column_int(4) == 0) continue; // what is left of lines since removed
            const int64_t month = q.column_int(1);
            for (size_t i = 0; i < span_count; ++i)
                if (within(month, whole[i])) add(q.column_int(0), row_of(q), static_cast<int>(i));
        }
    }

    // The days of the partly covered months, from the kept day totals; a day counts in
    // every span that holds it and did not take its month whole.
    if (!edges.empty()) {
        Stmt q(b.db, ledger != 0 ? "SELECT ledger, date, debit, credit, lines FROM ledger_days WHERE ledger=? AND "
                                   "date BETWEEN ? AND ?"
                                 : "SELECT ledger, date, debit, credit, lines FROM ledger_days WHERE date BETWEEN ? "
                                   "AND ?");
        for (const auto& [month, days] : edges) {
            if (ledger != 0) q.bind_int(ledger);
            q.bind_int(days.lo).bind_int(days.hi);
            while (q.step()) {
                if (q.column_int(4) == 0) continue;
                const int64_t date = q.column_int(1);
                for (size_t i = 0; i < span_count; ++i)
                    if (within(date, spans[i]) && !within(month, whole[i]))
                        add(q.column_int(0), row_of(q), static_cast<int>(i));
            }
            q.reset();
        }
    }

    // The vouchers the totals leave out, when posted.
    {
        const std::string one = ledger != 0 ? " AND e.ledger=?" : "";
        Stmt q(b.db, "SELECT e.ledger, v.date, e.amount FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id "
                     "WHERE v.date<=? AND " +
                         left_out_voucher_sql("v.") + " AND " + posting_filter(b, "v") + one);
        q.bind_int(upto);
        if (ledger != 0) q.bind_int(ledger);
        while (q.step()) {
            const int64_t amount = q.column_int(2);
            const Sums row{std::max<int64_t>(amount, 0), std::max<int64_t>(-amount, 0), 1};
            const int64_t date = q.column_int(1);
            for (size_t i = 0; i < span_count; ++i)
                if (within(date, spans[i])) add(q.column_int(0), row, static_cast<int>(i));
        }
    }
    return out;
}

} // namespace

LedgerPeriod ledger_period(Books& b, int64_t ledger_id, int32_t from, int32_t to) {
    LedgerPeriod p;
    LedgerTotals& t = p.totals;
    const Ledger* ledger = b.ledger_by_id(ledger_id);
    const bool yearly = ledger && restarts_yearly(b, ledger_id);
    if (ledger) t.opening = master_opening(b, *ledger, yearly, from);
    const int64_t before = std::min<int64_t>(int64_t(from) - 1, to);
    // The opening counts from the year's start for income and expense, else from day 0.
    const Spans spans = {Span{yearly ? fy_start(b, from) : 0, before}, Span{from, to}, Span{}, Span{}};
    const auto sums = span_sums(b, ledger_id, spans);
    auto at = sums.find(ledger_id);
    if (at != sums.end()) {
        t.opening += at->second[0].net();
        t.debit = at->second[1].debit;
        t.credit = at->second[1].credit;
        p.lines = at->second[1].lines;
    }
    return p;
}

LedgerTotals ledger_totals(Books& b, int64_t ledger_id, int32_t from, int32_t to) {
    return ledger_period(b, ledger_id, from, to).totals;
}

namespace {

// Before the period, since the year began, the period, and up to its end (so that a
// ledger met only in the entries is listed as the grouped sum lists it).
Spans all_ledger_spans(const Books& b, int32_t from, int32_t to) {
    const int64_t before = std::min<int64_t>(int64_t(from) - 1, to);
    return {Span{no_lower, before}, Span{fy_start(b, from), before}, Span{from, to}, Span{no_lower, to}};
}

// Adds a ledger's sums over all_ledger_spans to its totals, the master's opening included;
// a ledger without lines up to the period's end and unknown to the masters stays out.
void add_ledger_sums(const Books& b, int64_t id, const SpanSums* sums, int32_t from,
                     std::map<int64_t, LedgerTotals>& totals) {
    const Ledger* ledger = b.ledger_by_id(id);
    const bool y = restarts_yearly(b, id);
    if (ledger) totals[id].opening = master_opening(b, *ledger, y, from);
    if (!sums || (*sums)[3].lines == 0) return;
    LedgerTotals& t = totals[id];
    t.opening += y && ledger ? (*sums)[1].net() : (*sums)[0].net();
    t.debit += (*sums)[2].debit;
    t.credit += (*sums)[2].credit;
}

} // namespace

std::map<int64_t, LedgerTotals> all_ledger_totals(Books& b, int32_t from, int32_t to) {
    std::map<int64_t, LedgerTotals> totals;
    const auto all = span_sums(b, 0, all_ledger_spans(b, from, to));
    for (const Ledger& ledger : b.ledgers) {
        auto at = all.find(ledger.id);
        add_ledger_sums(b, ledger.id, at == all.end() ? nullptr : &at->second, from, totals);
    }
    for (const auto& [id, sums] : all)
        if (!b.ledger_by_id(id)) add_ledger_sums(b, id, &sums, from, totals);
    return totals;
}

std::map<int64_t, LedgerTotals> some_ledger_totals(Books& b, const std::vector<int64_t>& ids, int32_t from,
                                                   int32_t to) {
    std::map<int64_t, LedgerTotals> totals;
    const Spans spans = all_ledger_spans(b, from, to);
    for (int64_t id : ids) {
        if (id == 0 || totals.count(id)) continue;
        const auto sums = span_sums(b, id, spans);
        auto at = sums.find(id);
        add_ledger_sums(b, id, at == sums.end() ? nullptr : &at->second, from, totals);
    }
    return totals;
}

LedgerTotals group_totals(const Books& b, int64_t group_id, const std::map<int64_t, LedgerTotals>& totals) {
    LedgerTotals sum;
    for (int64_t id : b.ledgers_under(group_id)) {
        auto at = totals.find(id);
        if (at == totals.end()) continue;
        sum.opening += at->second.opening;
        sum.debit += at->second.debit;
        sum.credit += at->second.credit;
    }
    return sum;
}

std::vector<std::unordered_map<int64_t, int64_t>> ledger_nets_through(Books& b, const std::vector<int32_t>& dates) {
    const size_t n = dates.size();
    std::vector<std::unordered_map<int64_t, int64_t>> out(n);
    if (n == 0) return out;
    // Each date is a span from the first day there is; its whole months are every kept
    // month up to a last one, so one running sum over the months in order serves them all.
    std::vector<Span> spans(n), whole(n);
    std::map<int64_t, Span> edges;
    int64_t upto = no_lower, top = no_lower;
    for (size_t k = 0; k < n; ++k) {
        spans[k] = Span{no_lower, dates[k]};
        whole[k] = whole_months(spans[k]);
        upto = std::max<int64_t>(upto, dates[k]);
        if (whole[k].lo <= whole[k].hi) top = std::max(top, whole[k].hi);
        add_edge_days(spans[k], edges);
    }

    // Whole months from the kept totals, in month order; each date takes the running sums
    // as they stand after its last whole month.
    if (top != no_lower) {
        std::vector<size_t> order;
        for (size_t k = 0; k < n; ++k)
            if (whole[k].lo <= whole[k].hi) order.push_back(k);
        std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return whole[x].hi < whole[y].hi; });
        std::unordered_map<int64_t, int64_t> running;
        size_t next = 0;
        auto take_up_to = [&](int64_t month) {
            for (; next < order.size() && whole[order[next]].hi < month; ++next) out[order[next]] = running;
        };
        Stmt q(b.db, "SELECT ledger, month, debit, credit, lines FROM month_totals WHERE month<=? ORDER BY month");
        q.bind_int(top);
        while (q.step()) {
            if (q.column_int(4) == 0) continue; // what is left of lines since removed
            const int64_t month = q.column_int(1);
            take_up_to(month);
            running[q.column_int(0)] += q.column_int(2) - q.column_int(3);
        }
        take_up_to(std::numeric_limits<int64_t>::max());
    }

    // Single lines, added to every date on or after their day, unless the date took the
    // day's month whole from the totals. A left-out voucher's date may be a fraction, so
    // it is compared as SQL compares it.
    auto add = [&](Stmt& q, bool kept) {
        while (q.step()) {
            const double date = q.column_double(1);
            for (size_t k = 0; k < n; ++k) {
                if (date > dates[k] || (kept && within(q.column_int(1) / 100, whole[k]))) continue;
                out[k][q.column_int(0)] += q.column_int(2);
            }
        }
    };
    if (!edges.empty()) {
        Stmt q(b.db, "SELECT ledger, date, debit-credit FROM ledger_days WHERE date BETWEEN ? AND ? AND lines<>0");
        for (const auto& [month, days] : edges) {
            q.bind_int(days.lo).bind_int(days.hi);
            add(q, true);
            q.reset();
        }
    }
    {
        Stmt q(b.db, "SELECT e.ledger, v.date, e.amount FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id "
                     "WHERE v.date<=? AND " +
                         left_out_voucher_sql("v.") + " AND " + posting_filter(b, "v"));
        q.bind_int(upto);
        add(q, false);
    }
    return out;
}
