// Day Book: every voucher of a period in date order, optional, post-dated and cancelled
// ones too, one line each, with its ledger lines, inventory lines and narration on
// request, a total and a running total. Optional and cancelled vouchers are shown in the
// second style and left out of the totals. Given a voucher type it is that type's
// register and drops an amount column the register never uses. The detail rows of all
// listed vouchers are read at once, one query per child table. Asked for a page, the Day
// Book of every voucher or of one type lists only the first vouchers (or, from the end, the
// last) and takes its total and the count of the rest from the totals kept per date, with no
// line built for them.
#include "reports/builders.h"

#include "core/bills.h"
#include "reports/day_figures.h"
#include "reports/drill.h"
#include "reports/lines.h"
#include "reports/voucher_details.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

void erase_column(RSection& s, size_t k)
{
    auto erase = [k](std::vector<std::string>& cells) {
        if (k < cells.size()) cells.erase(cells.begin() + std::ptrdiff_t(k));
    };
    auto erase_colour = [k](RRow& r) {
        if (k < r.colours.size()) r.colours.erase(k, 1);
    };
    erase(s.headers);
    if (k < s.widths.size()) s.widths.erase(s.widths.begin() + std::ptrdiff_t(k));
    if (k < s.align.size()) s.align.erase(k, 1);
    for (RRow& r : s.rows) {
        erase(r.cells);
        erase_colour(r);
    }
    if (s.has_total) {
        erase(s.total.cells);
        erase_colour(s.total);
    }
}

RRow detail_row(std::string text, std::string last = {}, bool second = false)
{
    RRow row({"", std::move(text), "", "", "", std::move(last)}, 1);
    row.second = second;
    return row;
}

// The kept figures of the book's vouchers over the period: those of the scope's types.
struct PeriodFigures {
    int64_t listed = 0;
    int64_t debit = 0;
    int64_t credit = 0;
    int64_t only = 0; // the one type a register of a base lists, else 0
};

PeriodFigures period_figures(Books& books, const RQuery& q, const DetailScope& scope)
{
    std::unordered_set<int64_t> types;
    PeriodFigures f;
    for (const VoucherType& t : books.vtypes)
        if (scope.vtype != 0 ? t.id == scope.vtype : scope.base.empty() || t.base == scope.base) {
            types.insert(t.id);
            f.only = t.id;
        }
    if (scope.base.empty() || types.size() != 1) f.only = 0;
    for (const DayTotal& d : day_figures(books, q.from, q.to)) {
        if (!types.contains(d.vtype)) continue;
        f.listed += d.vouchers;
        f.debit += d.debit;
        f.credit += d.credit;
    }
    return f;
}

}

namespace {

// The Day Book, whole or, given a slice, the vouchers after the slice's last (see
// day_book_slice).
RTable build_day_book(Books& books, const RQuery& q, DayBookSlice* slice)
{
    RTable t;
    t.title = q.vtype.empty() ? std::string("Day Book") : q.vtype + " Register";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);
    RSection s({"Date", "Particulars", "Vch Type", "Vch No.", "Debit Amount", "Credit Amount"}, {2, 6, 2, 2, 2, 2},
               "lllrrr");

    // A type named like its base stands for every type of that base.
    DetailScope scope{q.from, q.to, 0, {}, q.id};
    if (!q.vtype.empty()) {
        const VoucherType* vt = books.vtype_by_name(q.vtype);
        if (vt && vt->name != vt->base) scope.vtype = vt->id;
        else scope.base = vt ? vt->base : q.vtype;
    }
    // A page of the Day Book, of every voucher or of one register: one voucher more than the
    // page tells whether anything is left out, and the details are read for the page's
    // vouchers only. The total and the count of the rest come from the figures kept per date.
    // Asked from the end (a negative page), the last vouchers, those End shows.
    const bool from_end = q.page < 0;
    const int64_t page = slice ? 0 : from_end ? -int64_t(q.page) : q.page;
    PeriodFigures figures;
    if ((page > 0 || slice) && q.id == 0 && q.filter.empty()) figures = period_figures(books, q, scope);
    const bool paged = figures.listed > page && !slice;
    VoucherPage asked{size_t(page) + (from_end ? 0 : 1)};
    asked.from_end = from_end;
    // A slice lists one voucher more than it holds: whether any is left after it.
    if (slice) asked = VoucherPage{slice->vouchers + 1, 0, slice->after_date, slice->after_id};
    // A base of one type is listed as that type, whose own index gives the list's order.
    std::vector<VoucherRow> list =
        paged || slice ? list_vouchers(books, q.from, q.to, figures.only != 0 ? std::string() : scope.base, q.id,
                                       figures.only != 0 ? figures.only : scope.vtype, asked)
                       : list_vouchers(books, q.from, q.to, scope.base, q.id, scope.vtype);
    const bool cut = paged && (from_end || list.size() > size_t(page));
    if (cut && !from_end) list.pop_back();
    if (slice) {
        slice->last = list.size() <= slice->vouchers;
        if (!slice->last) list.pop_back();
        slice->listed = list.size();
        if (!list.empty()) {
            slice->after_date = list.back().date;
            slice->after_id = list.back().id;
        }
    }
    if (cut || slice)
        for (const VoucherRow& v : list) scope.ids.push_back(v.id);

    const bool ledger_lines = q.detailed && (q.det == 0 || q.det == 1);
    const bool short_and_long = q.detailed && q.det == 0;
    const bool long_only = (q.detailed && q.det == 2) || (q.det == 1 && q.invdet) || (!q.detailed && q.invdet);
    int parts = 0;
    if (ledger_lines) parts |= int(DetailParts::Entries);
    if (short_and_long || long_only) parts |= int(DetailParts::Inventory);
    if (q.narr) parts |= int(DetailParts::Narration);
    const VoucherDetails details = parts != 0 && !list.empty() ? load_voucher_details(books, scope, parts) : VoucherDetails{};

    // A slice goes on from the totals of the slices before it.
    int64_t debit = slice ? slice->debit : 0, credit = slice ? slice->credit : 0;
    std::vector<std::pair<size_t, int64_t>> balances; // voucher line, running balance after it
    s.rows.reserve(list.size());
    if (q.running) balances.reserve(list.size());
    for (const VoucherRow& v : list) {
        if (!q.filter.empty() && !contains_nocase(v.party_name + " " + v.type_name + " " + v.number, q.filter)) continue;
        std::string particulars = v.party_name;
        if (v.optional) particulars += "  [Optional]";
        if (v.postdated) particulars += "  [Post-dated]";
        RRow row({fmt_date(v.date), particulars, v.type_name, v.number, fmt_amount(v.debit, true),
                  fmt_amount(v.credit, true)},
                 0, false, drill_key("voucher", v.id));
        row.second = v.optional || v.postdated || v.cancelled;
        if (!v.optional && !v.cancelled) {
            debit += v.debit;
            credit += v.credit;
        }
        if (q.running) balances.emplace_back(s.rows.size(), debit - credit);
        s.rows.push_back(std::move(row));

        if (parts == 0) continue;
        const VoucherDetail& d = details_of(details, v.id);
        DaybookContext ctx{books, q, v.date, s};
        auto long_lines = [&](int64_t entry) {
            for (const DetailLine& l : d.inv)
                if (l.entry == entry) daybook_item_line(ctx, l.line);
        };
        if (ledger_lines)
            for (const Entry& e : d.entries)
                s.rows.push_back(RRow({"", "    " + books.ledger_name(e.ledger), "", "",
                                       e.amount > 0 ? fmt_amount(e.amount, true) : std::string(),
                                       e.amount < 0 ? fmt_amount(-e.amount, true) : std::string()},
                                      1));
        if (short_and_long) {
            for (const DetailLine& l : d.inv) {
                if (l.entry != 0) continue;
                const Item* item = books.item_by_id(l.line.item);
                s.rows.push_back(detail_row("    " + (item ? item->name : std::string()) + "  " +
                                                fmt_qty(l.line.qty, books.item_unit(l.line.item)) +
                                                hsn_suffix(q, books, v.date, l.line.item),
                                            fmt_amount(l.line.amount, true)));
            }
            for (const Entry& e : d.entries) long_lines(e.id);
        } else if (long_only) {
            for (const Entry& e : d.entries) long_lines(e.id);
            long_lines(0);
        }
        if (q.narr && !d.narration.empty()) s.rows.push_back(detail_row("    " + d.narration, {}, true));
    }
    if (cut) {
        // From the end, the running balance starts from what the vouchers before the page
        // leave, and the lines left out come before it, not counted.
        if (from_end)
            for (auto& b : balances) b.second += (figures.debit - figures.credit) - (debit - credit);
        debit = figures.debit;
        credit = figures.credit;
        t.unlisted = from_end ? -1 : figures.listed - int64_t(list.size());
    }
    if (slice) {
        slice->debit = debit;
        slice->credit = credit;
    }
    // A slice's total is the last slice's, that of the whole list.
    if (!slice || slice->last) s.set_total({"", "Total", "", "", fmt_amount(debit, true), fmt_amount(credit, true)});

    // A register drops the amount column none of its vouchers uses (a slice, the column the
    // whole list drops).
    bool removed = false;
    if (slice && slice->dropped >= 4) {
        erase_column(s, size_t(slice->dropped));
        s.headers[4] = "Amount";
        removed = true;
    } else if (!q.vtype.empty() && !slice) {
        bool any_debit = false, any_credit = false;
        for (const RRow& r : s.rows) {
            if (r.level != 0 || r.cells.size() < 6) continue;
            any_debit = any_debit || !trim(r.cells[4]).empty();
            any_credit = any_credit || !trim(r.cells[5]).empty();
        }
        // The vouchers a page leaves out have their say through the totals.
        if (cut) {
            any_debit = any_debit || debit != 0;
            any_credit = any_credit || credit != 0;
        }
        if (any_debit != any_credit) {
            erase_column(s, any_debit ? 5 : 4);
            s.headers[4] = "Amount";
            removed = true;
        }
    }
    if (q.running) {
        s.headers.push_back("Running Total");
        s.widths.push_back(2);
        s.align += 'r';
        for (RRow& r : s.rows) r.cells.emplace_back();
        for (auto [index, balance] : balances)
            if (index < s.rows.size())
                s.rows[index].cells.back() = removed ? fmt_amount(balance < 0 ? -balance : balance) : fmt_dr_cr(balance);
        if (s.has_total) s.total.cells.emplace_back();
    }
    t.sections.push_back(std::move(s));
    return t;
}

}

RTable day_book(Books& books, const RQuery& q) { return build_day_book(books, q, nullptr); }

int day_book_dropped_column(Books& books, const RQuery& q)
{
    if (q.vtype.empty()) return 0;
    DetailScope scope{q.from, q.to, 0, {}, q.id};
    const VoucherType* vt = books.vtype_by_name(q.vtype);
    if (vt && vt->name != vt->base) scope.vtype = vt->id;
    else scope.base = vt ? vt->base : q.vtype;
    // Read a page at a time, until a debit and a credit are both seen.
    constexpr size_t kPage = 20000;
    bool any_debit = false, any_credit = false;
    VoucherPage asked{kPage};
    for (;;) {
        const std::vector<VoucherRow> list = list_vouchers(books, q.from, q.to, scope.base, q.id, scope.vtype, asked);
        for (const VoucherRow& v : list) {
            if (!q.filter.empty() && !contains_nocase(v.party_name + " " + v.type_name + " " + v.number, q.filter))
                continue;
            any_debit = any_debit || v.debit != 0;
            any_credit = any_credit || v.credit != 0;
        }
        if ((any_debit && any_credit) || list.size() < kPage) break;
        asked = VoucherPage::after(list.back(), kPage);
    }
    if (any_debit == any_credit) return 0;
    return any_debit ? 5 : 4;
}

RTable day_book_slice(Books& books, const RQuery& q, DayBookSlice& slice)
{
    return build_day_book(books, q, &slice);
}
