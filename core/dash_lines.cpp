/*
 * Works out Dashboard rows straight from the vouchers, adding to whatever the caller's map already
 * holds and writing nothing to the database. A first pass walks the sales beside their item lines;
 * a second gathers the entries of receipts and payments voucher by voucher. Both need the ORDER BY
 * of their queries, which keeps a voucher's rows together. A single voucher goes through the same
 * two passes once its date is accepted.
 */
#include "core/dash_lines.h"

#include "core/month_totals.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double kScale = 10000.0;

bool add_to(int64_t& sum, int64_t v) { return !__builtin_add_overflow(sum, v, &sum); }

DashRow& row_of(DashRowMap& rows, int64_t date, int64_t kind, int64_t id)
{
    DashRow& r = rows[{date, kind, id}];
    r.date = date;
    r.kind = kind;
    r.id = id;
    return r;
}

}

bool dash_calendar_day(int64_t d)
{
    return d >= 10000101 && d <= 99991231 && d / 100 % 100 >= 1 && d / 100 % 100 <= 12 && d % 100 >= 1 &&
           d % 100 <= days_in_month(d / 100);
}

void add_dash_quantity(DashRow& r, double q)
{
    ++r.lines;
    if (!(q * 16.0 == std::nearbyint(q * 16.0))) ++r.rounded; // NaN, inf and odd fractions
    const double scaled = q * kScale;
    // Written as a negated less-than so that NaN, which fails the comparison, turns back here with
    // infinities and oversized values, before llround.
    if (!(std::fabs(scaled) < double(kDashQtyLimit))) {
        ++r.inexact;
        return;
    }
    const int64_t k = std::llround(scaled);
    // Dividing back shows whether the quantity is an exact ten-thousandth. 0.1 gives 1000 and
    // comes back as 0.1, so it is added, though also counted as rounded because 1.6 is not whole.
    // 0.00005 gives 1, comes back as 0.0001 and goes into neither sum.
    if (double(k) / kScale != q || !add_to(r.qty, k) || !add_to(r.qty_abs, std::llabs(k))) ++r.inexact;
}

void dash_work_out(Db& db, const std::string& where, const std::vector<int64_t>& binds, bool dated, DashRowMap& rows,
                   std::map<int64_t, double>* quantities)
{
    // `where` is joined by AND without parentheses, so a condition with an OR must bring its own.
    // The unary plus keeps SQLite from using an index on vtype.
    const std::string filter = " WHERE " + where +
                               " AND +v.vtype IN (SELECT id FROM vtypes WHERE base='Sales')"
                               " AND COALESCE(v.optional,0)=0 AND COALESCE(v.cancelled,0)=0";
    {
        Stmt sales(db, "SELECT v.id,v.party,v.date FROM vouchers v" + filter + " ORDER BY v.date,v.id");
        Stmt lines(db, "SELECT v.id,e.seq,i.item,i.qty,i.amount FROM vouchers v CROSS JOIN inv i ON i.voucher=v.id "
                       "CROSS JOIN entries e ON e.id=i.entry AND e.voucher=v.id" +
                           filter + " ORDER BY v.date,v.id,i.seq");
        Stmt posted(db, "SELECT amount FROM entries WHERE voucher=? AND COALESCE(ledger,0)=? ORDER BY seq");
        for (int64_t b : binds) {
            sales.bind_int(b);
            lines.bind_int(b);
        }
        bool line = lines.step();
        struct Line {
            int64_t seq, item;
            double qty;
            int64_t amount;
        };
        std::vector<Line> held;
        while (sales.step()) {
            const int64_t id = sales.column_int(0), party = sales.column_int(1);
            const int64_t date = dated ? sales.column_int(2) : 0;
            held.clear();
            // A merge of two queries with the same filter and leading order: the line read ahead
            // belongs to this sale or a later one, so a sale without lines takes none.
            for (; line && lines.column_int(0) == id; line = lines.step())
                held.push_back({lines.column_int(1), lines.column_int(2), lines.column_double(3), lines.column_int(4)});
            // Entry by entry, each entry's lines in their order.
            std::stable_sort(held.begin(), held.end(), [](const Line& a, const Line& b) { return a.seq < b.seq; });
            int64_t value = 0;
            for (const Line& l : held) {
                if (quantities) (*quantities)[l.item] += l.qty;
                DashRow& r = row_of(rows, date, DashItem, l.item);
                r.amount += l.amount;
                add_dash_quantity(r, l.qty);
                value += l.amount;
            }
            // Reached with no item lines or with lines that cancel out, such as 500 and -500. The
            // last entry by seq on the party then gives the value; entries are not summed. Party 0
            // matches entries without a ledger, and with no match the value stays 0.
            if (value == 0) {
                posted.reset();
                posted.bind_int(id).bind_int(party);
                while (posted.step()) value = posted.column_int(0);
            }
            DashRow& p = row_of(rows, date, DashParty, party);
            p.amount += value;
            ++p.lines;
        }
    }
    // The receipts and payments as the voucher list reads them: the sum of the party's
    // lines, or the first line when there is no party or the party has no line.
    Stmt q(db, "SELECT t.base,v.id,IFNULL(v.party,0),e.ledger,e.amount,v.date FROM vtypes t CROSS JOIN vouchers v "
               "ON v.vtype=t.id CROSS JOIN entries e ON e.voucher=v.id WHERE t.base IN ('Receipt','Payment') AND " +
                   where +
                   " AND CAST(IFNULL(v.optional,0) AS INTEGER)=0 AND CAST(IFNULL(v.cancelled,0) AS INTEGER)=0 "
                   "ORDER BY t.id,v.date,v.id,e.seq,e.id");
    for (int64_t b : binds) q.bind_int(b);
    int64_t voucher = 0, first = 0, on_party = 0, date = 0;
    bool party_lines = false, receipt = false;
    // Adds the voucher gathered so far, when the next one starts and once more after the loop for
    // the last. Party lines of 300 and -1000 add 700, the magnitude of their sum.
    auto close = [&] {
        if (voucher == 0) return;
        DashRow& r = row_of(rows, date, DashCash, receipt ? 0 : 1);
        r.amount += std::llabs(party_lines ? on_party : first);
        ++r.lines;
    };
    while (q.step()) {
        if (q.column_int(1) != voucher) {
            close();
            voucher = q.column_int(1);
            receipt = q.column_view(0) == "Receipt";
            first = q.column_int(4);
            date = dated ? q.column_int(5) : 0;
            on_party = 0;
            party_lines = false;
        }
        const int64_t party = q.column_int(2);
        if (party != 0 && !q.column_null(3) && q.column_int(3) == party) {
            on_party += q.column_int(4);
            party_lines = true;
        }
    }
    close();
}

std::vector<DashRow> voucher_dash_rows(Db& db, int64_t voucher)
{
    std::vector<DashRow> out;
    {
        // column_int would turn a text date of digits into a number, so the stored type is tested
        // too.
        Stmt st(db, "SELECT date FROM vouchers WHERE id=? AND typeof(date)='integer'");
        st.bind_int(voucher);
        if (!st.step() || !dash_calendar_day(st.column_int(0))) return out;
    }
    DashRowMap rows;
    dash_work_out(db, "v.id=?", {voucher}, true, rows);
    for (const auto& [key, r] : rows) out.push_back(r);
    return out;
}
