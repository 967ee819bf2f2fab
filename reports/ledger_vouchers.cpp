// Ledger Vouchers: one ledger's account for a period, a line per posting to it with the
// opposite ledger as particulars, between its opening and closing balances. The other
// ledger lines and the inventory lines of all the ledger's vouchers are read at once.
// The total and the closing come from the ledger's totals, so a filter that hides lines
// never changes them, and hidden lines still move the running balance. Asked for a page,
// it lists the postings of the first vouchers only and takes the count of the rest from
// the kept totals, so the cost of a page does not grow with the period.
#include "reports/builders.h"

#include "core/balances.h"
#include "core/ledger_period.h"
#include "reports/drill.h"
#include "reports/lines.h"
#include "reports/voucher_details.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <cstdlib>

namespace {

struct Posting {
    int64_t voucher = 0;
    int32_t date = 0;
    std::string type;
    std::string number;
    int64_t amount = 0;
    std::string narration;
};

// The opposite ledger of a posting of `amount`: the only other line, or the largest on
// the other side with the count of the rest; "(as per details)" when that says nothing.
std::string particulars(Books& books, const std::vector<const Entry*>& others, int64_t amount)
{
    if (others.empty()) return "(as per details)";
    if (others.size() == 1) return books.ledger_name(others[0]->ledger);
    const Entry* best = nullptr;
    for (const Entry* e : others) {
        const bool opposite = amount > 0 ? e->amount <= 0 : e->amount > 0;
        if (!opposite) continue;
        if (!best || std::llabs(e->amount) > std::llabs(best->amount)) best = e;
    }
    if (!best || best->amount == 0) return "(as per details)";
    return books.ledger_name(best->ledger) + " (+" + std::to_string(others.size() - 1) + ")";
}

// The balance put in the Debit (positive) or the Credit (negative) cell.
void put_side(std::vector<std::string>& cells, int64_t amount)
{
    cells[4] = amount > 0 ? fmt_amount(amount, true) : std::string();
    cells[5] = amount < 0 ? fmt_amount(-amount, true) : std::string();
}

// Whether a page of the ledger is best found by walking the period's vouchers by date:
// the walk passes over about page x vouchers / lines of them, where the ledger's own index
// reads and sorts all its lines. The vouchers are taken as half the entry lines that the
// kept month totals count over the months of the period, which no change leaves stale.
bool dense_ledger(Books& books, const RQuery& q, int64_t lines, int64_t page)
{
    Stmt st(books.db, "SELECT COALESCE(SUM(lines),0) FROM month_totals WHERE month BETWEEN ? AND ?");
    st.bind_int(q.from / 100).bind_int(q.to / 100);
    const int64_t vouchers = st.step() ? st.column_int(0) / 2 : 0;
    return (page + 1) * vouchers <= lines * lines;
}

}

RTable ledger_vouchers(Books& books, const RQuery& q)
{
    const Ledger* ledger = books.ledger_by_id(q.id);
    RTable t;
    t.title = "Ledger Vouchers";
    t.company = "Ledger: " + (ledger ? ledger->name : std::string()) + "   " + fmt_date(q.from) + " to " + fmt_date(q.to);

    RSection s({"Date", "Particulars", "Vch Type", "Vch No.", "Debit", "Credit"}, {2, 6, 2, 2, 2, 2}, "lllrrr");
    const size_t width = q.running ? 7 : 6;
    if (q.running) {
        s.headers.push_back("Balance");
        s.widths.push_back(3);
        s.align += 'r';
    }
    auto cells = [width] { return std::vector<std::string>(width); };

    const LedgerPeriod period = ledger_period(books, q.id, q.from, q.to);
    const LedgerTotals& totals = period.totals;
    {
        std::vector<std::string> c = cells();
        c[1] = "Opening Balance";
        put_side(c, totals.opening);
        if (q.running) c[6] = fmt_dr_cr(totals.opening);
        s.lead.push_back(RRow(std::move(c), 0, true));
    }

    // The postings in the list's order. A page holds whole vouchers: one posting more than
    // the page tells whether anything is left out, and the postings of the voucher it cuts
    // through wait for the rest. The number left out comes from the kept totals.
    const std::string which = " WHERE e.ledger=? AND v.date BETWEEN ? AND ? AND " + posting_filter(books, "v");
    const std::string by_ledger = "FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype" + which;
    const std::string by_date =
        "FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id CROSS JOIN vtypes t ON t.id=v.vtype" + which;
    auto read_postings = [&](const std::string& from, int64_t limit) {
        std::vector<Posting> out;
        Stmt st(books.db, "SELECT v.id, v.date, t.name, COALESCE(v.number,''), e.amount, COALESCE(v.narration,'') " +
                              from + " ORDER BY v.date, v.id, e.seq, e.id" + (limit > 0 ? " LIMIT ?" : ""));
        st.bind_int(q.id).bind_int(q.from).bind_int(q.to);
        if (limit > 0) st.bind_int(limit);
        while (st.step())
            out.push_back({st.column_int(0), static_cast<int32_t>(st.column_int(1)), st.column_text(2),
                           st.column_text(3), st.column_int(4), st.column_text(5)});
        return out;
    };
    const int64_t page = q.filter.empty() ? int64_t(std::max(q.page, 0)) : 0;
    bool cut = false;
    std::vector<Posting> postings;
    // A ledger with no more than four pages of postings is read whole.
    if (page > 0 && period.lines > 4 * page) {
        postings = read_postings(dense_ledger(books, q, period.lines, page) ? by_date : by_ledger, page + 1);
        cut = int64_t(postings.size()) > page;
        if (cut) {
            const int64_t last = postings.back().voucher;
            while (!postings.empty() && postings.back().voucher == last) postings.pop_back();
            cut = !postings.empty();
            if (!cut) postings = read_postings(by_ledger, 0);
        }
    } else {
        postings = read_postings(by_ledger, 0);
    }
    DetailScope scope{q.from, q.to, 0, {}, q.id};
    if (cut) {
        for (const Posting& p : postings)
            if (scope.ids.empty() || scope.ids.back() != p.voucher) scope.ids.push_back(p.voucher);
        t.unlisted = period.lines - int64_t(postings.size());
    }

    const bool entry_lines = q.detailed && q.det != 2;
    const bool inventory_lines = q.invdet || (q.detailed && q.det != 1);
    int parts = int(DetailParts::Entries);
    if (inventory_lines) parts = parts | DetailParts::Inventory;
    const VoucherDetails details =
        postings.empty() ? VoucherDetails{} : load_voucher_details(books, scope, parts);

    int64_t running = totals.opening;
    s.rows.reserve(postings.size());
    for (const Posting& p : postings) {
        const VoucherDetail& d = details_of(details, p.voucher);
        std::vector<const Entry*> others;
        for (const Entry& e : d.entries)
            if (e.ledger != q.id) others.push_back(&e);
        const std::string text = particulars(books, others, p.amount);
        running += p.amount;
        if (!q.filter.empty() && !contains_nocase(text, q.filter)) continue;

        std::vector<std::string> c = cells();
        c[0] = fmt_date(p.date);
        c[1] = text;
        c[2] = p.type;
        c[3] = p.number;
        put_side(c, p.amount);
        if (q.running) c[6] = fmt_dr_cr(running);
        s.rows.push_back(RRow(std::move(c), 0, false, drill_key("voucher", p.voucher)));

        if (entry_lines)
            for (const Entry* e : others) {
                std::vector<std::string> line = cells();
                line[1] = "    " + books.ledger_name(e->ledger) + "  " + fmt_dr_cr(e->amount);
                s.rows.push_back(RRow(std::move(line), 1));
            }
        if (inventory_lines)
            for (const DetailLine& l : d.inv) {
                const Item* item = books.item_by_id(l.line.item);
                const std::string rate = l.line.rate == 0 ? std::string() : fmt_amount(to_paise(l.line.rate), true);
                std::vector<std::string> line = cells();
                line[1] = "    " + (item ? item->name : std::string()) + "   " +
                          fmt_qty(l.line.qty, books.item_unit(l.line.item)) + " @ " + rate + "  = " +
                          fmt_amount(l.line.amount, true) + hsn_suffix(q, books, p.date, l.line.item);
                RRow row(std::move(line), 1);
                row.second = true;
                s.rows.push_back(std::move(row));
            }
        if (q.narr && !p.narration.empty()) {
            std::vector<std::string> line = cells();
            line[1] = "    " + p.narration;
            RRow row(std::move(line), 1);
            row.second = true;
            s.rows.push_back(std::move(row));
        }
    }

    std::vector<std::string> total = cells();
    total[1] = "Current Total";
    total[4] = fmt_amount(totals.debit, true);
    total[5] = fmt_amount(totals.credit, true);
    s.set_total(std::move(total));

    const int64_t closing = totals.opening + totals.debit - totals.credit;
    std::vector<std::string> c = cells();
    c[1] = "Closing Balance";
    put_side(c, closing);
    if (q.running) c[6] = fmt_dr_cr(closing);
    s.closing.push_back(RRow(std::move(c), 0, true));

    t.sections.push_back(std::move(s));
    return t;
}
