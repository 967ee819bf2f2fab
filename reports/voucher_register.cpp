// Voucher registers: the vouchers of one voucher type (or of every type of one base) month
// by month, with their debit and credit totals, their count and a running total. Each
// month opens the Day Book of that month for the same type; its key carries the type's
// name whole, however long. A register whose vouchers all stand on one side shows a
// single "Amount" column.
#include "reports/builders.h"

#include "reports/day_figures.h"
#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <unordered_set>

namespace {

void erase_column(std::vector<std::string>& cells, size_t k)
{
    if (k < cells.size()) cells.erase(cells.begin() + std::ptrdiff_t(k));
}

void erase_column(RSection& s, size_t k)
{
    erase_column(s.headers, k);
    if (k < s.widths.size()) s.widths.erase(s.widths.begin() + std::ptrdiff_t(k));
    if (k < s.align.size()) s.align.erase(k, 1);
    for (RRow& r : s.rows) erase_column(r.cells, k);
    erase_column(s.total.cells, k);
}

bool ends_with(const std::string& s, const char* tail)
{
    const std::string_view t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}

RTable voucher_register(Books& books, const RQuery& q)
{
    RTable t;
    t.title = q.vtype + " Register";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);
    RSection s({"Month", "Debit", "Credit", "Vouchers", "Running Total"}, {4, 2, 2, 1, 2}, "lrrrr");

    // A type named like its base stands for every type of that base.
    std::string base;
    int64_t vtype = 0;
    const VoucherType* vt = books.vtype_by_name(q.vtype);
    if (!vt) base = q.vtype;
    else if (vt->name == vt->base) base = vt->base;
    else vtype = vt->id;

    // The figures of the period's dates for the register's types, added up by month.
    std::unordered_set<int64_t> types;
    for (const VoucherType& t : books.vtypes)
        if (vtype != 0 ? t.id == vtype : t.base == base) types.insert(t.id);
    std::map<int32_t, DayTotal> by_date;
    for (const DayTotal& d : day_figures(books, q.from, q.to)) {
        if (!types.contains(d.vtype)) continue;
        DayTotal& sum = by_date[int32_t(d.date)];
        sum.debit += d.debit;
        sum.credit += d.credit;
        sum.counted += d.counted;
    }

    int64_t debit = 0, credit = 0, count = 0;
    for (int32_t m = q.from; m <= q.to;) {
        const int32_t last = month_end(m);
        if (last == 0) break; // no month: nothing to walk
        const int32_t end = std::min(last, q.to);
        int64_t month_debit = 0, month_credit = 0, month_count = 0;
        for (auto at = by_date.lower_bound(m); at != by_date.end() && at->first <= end; ++at) {
            month_debit += at->second.debit;
            month_credit += at->second.credit;
            month_count += at->second.counted;
        }
        debit += month_debit;
        credit += month_credit;
        count += month_count;
        const std::string month = std::string(month_abbr(m / 100 % 100)) + "-" + std::to_string(m / 10000 % 100);
        s.rows.push_back(RRow({month, fmt_amount(month_debit, true), fmt_amount(month_credit, true),
                               month_count != 0 ? std::to_string(month_count) : std::string(),
                               fmt_dr_cr(debit - credit)},
                              0, false,
                              "daybook:0:" + std::to_string(m) + ":" + std::to_string(end) + ":" + q.vtype));
        m = add_days(last, 1);
    }
    s.set_total({"Grand Total", fmt_amount(debit, true), fmt_amount(credit, true), std::to_string(count), ""});

    // One-sided registers keep one amount column, and their running total loses its side.
    if ((debit == 0) != (credit == 0)) {
        erase_column(s, debit == 0 ? 1 : 2);
        s.headers[1] = "Amount";
        for (RRow& r : s.rows) {
            if (r.cells.empty()) continue;
            std::string& last = r.cells.back();
            if (last.size() > 3 && (ends_with(last, " Dr") || ends_with(last, " Cr"))) last.resize(last.size() - 3);
        }
    }
    if (!q.running) {
        const size_t last = s.headers.size() - 1;
        s.headers.pop_back();
        s.widths.pop_back();
        if (s.align.size() > last) s.align.resize(last);
        for (RRow& r : s.rows)
            if (!r.cells.empty()) r.cells.pop_back();
        if (!s.total.cells.empty()) s.total.cells.pop_back();
    }
    t.sections.push_back(std::move(s));
    return t;
}
