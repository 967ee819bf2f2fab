// Day Book: every voucher of a period in date order, optional, post-dated and cancelled
// ones too, one line each, with its ledger lines, inventory lines and narration on
// request, a total and a running total. Optional and cancelled vouchers are shown in the
// second style and left out of the totals. Given a voucher type it is that type's
// register and drops an amount column the register never uses. The detail rows of all
// listed vouchers are read at once, one query per child table. Asked for a page, the Day
// Book of every voucher or of one type lists only the first vouchers (or, from the end, the
// last) and takes its total and the count of the rest from the totals kept per date, with no
// line built for them. A search of the book (the filter, or the text a search box looks
// for in every cell) and a build of every voucher read the vouchers a chunk at a time and
// keep only the lines shown: a search asked for a page keeps that many of its first (or
// last) vouchers and counts and totals the rest, so a long book's search holds no more.
#include "reports/builders.h"

#include "core/bills.h"
#include "reports/day_figures.h"
#include "reports/drill.h"
#include "reports/lines.h"
#include "reports/voucher_details.h"
#include "reports/build_progress.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <deque>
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


// The lines of one voucher: its line, then the detail lines the request asks for.
struct VoucherLines {
    Books& books;
    const RQuery& q;
    bool ledger_lines = false;
    bool short_and_long = false;
    bool long_only = false;
    int parts = 0;

    VoucherLines(Books& b, const RQuery& query) : books(b), q(query)
    {
        ledger_lines = q.detailed && (q.det == 0 || q.det == 1);
        short_and_long = q.detailed && q.det == 0;
        long_only = (q.detailed && q.det == 2) || (q.det == 1 && q.invdet) || (!q.detailed && q.invdet);
        if (ledger_lines) parts |= int(DetailParts::Entries);
        if (short_and_long || long_only) parts |= int(DetailParts::Inventory);
        if (q.narr) parts |= int(DetailParts::Narration);
    }

    VoucherDetails details(DetailScope scope, const std::vector<int64_t>& ids) const
    {
        if (parts == 0 || ids.empty()) return {};
        scope.ids = ids;
        return load_voucher_details(books, scope, parts);
    }

    void add(const VoucherRow& v, const VoucherDetails& details, RSection& s) const
    {
        std::string particulars = v.party_name;
        if (v.optional) particulars += "  [Optional]";
        if (v.postdated) particulars += "  [Post-dated]";
        RRow row({fmt_date(v.date), particulars, v.type_name, v.number, fmt_amount(v.debit, true),
                  fmt_amount(v.credit, true)},
                 0, false, drill_key("voucher", v.id));
        row.second = v.optional || v.postdated || v.cancelled;
        s.rows.push_back(std::move(row));

        if (parts == 0) return;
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
};

// Whether the filter lists the voucher: its particulars, type and number hold the text.
bool listed(const RQuery& q, const VoucherRow& v)
{
    return q.filter.empty() || contains_nocase(v.party_name + " " + v.type_name + " " + v.number, q.filter);
}

// Optional and cancelled vouchers are left out of the totals.
bool counted(const VoucherRow& v) { return !v.optional && !v.cancelled; }

// The text is in lower case: any case of its letters holds it.
bool cell_holds(const std::string& cell, const std::string& text) { return contains_nocase(cell, text); }

bool row_holds(const RRow& r, const std::string& text)
{
    return std::any_of(r.cells.begin(), r.cells.end(), [&](const std::string& c) { return cell_holds(c, text); });
}

// The total line, the amount column a register never uses dropped, and the running total
// of the voucher lines; true when a column was dropped.
bool close_section(RSection& s, const RQuery& q, int64_t debit, int64_t credit,
                   const std::vector<std::pair<size_t, int64_t>>& balances, bool any_debit, bool any_credit,
                   bool with_total = true)
{
    if (with_total) s.set_total({"", "Total", "", "", fmt_amount(debit, true), fmt_amount(credit, true)});
    bool removed = false;
    if (!q.vtype.empty() && any_debit != any_credit) {
        erase_column(s, any_debit ? 5 : 4);
        s.headers[4] = "Amount";
        removed = true;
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
    return removed;
}

RTable day_book_frame(Books& books, const RQuery& q)
{
    RTable t;
    t.title = q.vtype.empty() ? std::string("Day Book") : q.vtype + " Register";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);
    return t;
}

RSection day_book_section()
{
    return RSection({"Date", "Particulars", "Vch Type", "Vch No.", "Debit Amount", "Credit Amount"}, {2, 6, 2, 2, 2, 2},
                    "lllrrr");
}

// A type named like its base stands for every type of that base.
DetailScope day_book_scope(Books& books, const RQuery& q)
{
    DetailScope scope{q.from, q.to, 0, {}, q.id};
    if (!q.vtype.empty()) {
        const VoucherType* vt = books.vtype_by_name(q.vtype);
        if (vt && vt->name != vt->base) scope.vtype = vt->id;
        else scope.base = vt ? vt->base : q.vtype;
    }
    return scope;
}

// Vouchers read at a time by a build that reads them all.
constexpr size_t kChunk = 5000;

// The lines one voucher keeps, and its running balance when its own line is among them.
struct Kept {
    std::vector<RRow> rows;
    int64_t balance = 0;
    bool own_line = false;
};

// The book read a chunk at a time: every voucher the filter lists is totalled, and its lines
// kept unless the request's page is full (from the end: the oldest kept give way); with a
// search text only the lines holding it are kept.
RTable read_in_chunks(Books& books, const RQuery& q, DetailScope scope, RTable t, RSection s,
                      const BuildProgress* progress)
{
    const bool search = !q.filter.empty() || !q.holds.empty();
    const bool from_end = search && q.page < 0;
    const size_t limit = search ? size_t(q.page < 0 ? -int64_t(q.page) : q.page) : 0;
    // The count of the period's vouchers, for the progress; a base of one type is listed as
    // that type, whose own index gives the list's order.
    PeriodFigures figures;
    if (progress && q.id == 0) figures = period_figures(books, q, scope);
    const std::string base = figures.only != 0 ? std::string() : scope.base;
    const int64_t vtype = figures.only != 0 ? figures.only : scope.vtype;

    const VoucherLines lines(books, q);
    std::deque<Kept> kept;
    int64_t debit = 0, credit = 0, read = 0, left_out = 0;
    bool any_debit = false, any_credit = false;
    // A ledger's vouchers are read at once: its list is chosen whole before a page of it.
    VoucherPage page{q.id == 0 ? kChunk : 0};
    RSection block;
    for (;;) {
        const std::vector<VoucherRow> list = list_vouchers(books, q.from, q.to, base, q.id, vtype, page);
        read += int64_t(list.size());
        // The details of the vouchers whose lines may be kept.
        std::vector<int64_t> ids;
        for (const VoucherRow& v : list)
            if (listed(q, v) && (from_end || !q.holds.empty() || limit == 0 || kept.size() + ids.size() < limit))
                ids.push_back(v.id);
        const VoucherDetails details = lines.details(scope, ids);
        for (const VoucherRow& v : list) {
            if (!listed(q, v)) continue;
            if (counted(v)) {
                debit += v.debit;
                credit += v.credit;
            }
            any_debit = any_debit || !trim(fmt_amount(v.debit, true)).empty();
            any_credit = any_credit || !trim(fmt_amount(v.credit, true)).empty();
            const bool full = limit != 0 && !from_end && kept.size() >= limit;
            if (full && q.holds.empty()) {
                ++left_out;
                continue;
            }
            block.rows.clear();
            lines.add(v, details, block);
            Kept k;
            k.balance = debit - credit;
            k.own_line = true;
            if (q.holds.empty()) {
                k.rows = std::move(block.rows);
            } else {
                // The voucher's line may hold it in its running total, shown one way or the
                // other once the whole book tells whether a column goes; checked again then.
                for (size_t i = 0; i < block.rows.size(); ++i) {
                    const bool holds = row_holds(block.rows[i], q.holds) ||
                                       (i == 0 && q.running &&
                                        (cell_holds(fmt_dr_cr(k.balance), q.holds) ||
                                         cell_holds(fmt_amount(k.balance < 0 ? -k.balance : k.balance), q.holds)));
                    if (holds) k.rows.push_back(std::move(block.rows[i]));
                    else if (i == 0) k.own_line = false;
                }
                if (k.rows.empty()) continue;
                if (full) {
                    ++left_out;
                    continue;
                }
            }
            kept.push_back(std::move(k));
            if (from_end && kept.size() > limit) {
                kept.pop_front();
                left_out = -1;
            }
        }
        if (progress && !progress->go_on(read, std::max(read, figures.listed))) throw BuildStopped();
        if (page.limit == 0 || list.size() < page.limit) break;
        page = VoucherPage::after(list.back(), kChunk);
    }

    std::vector<std::pair<size_t, int64_t>> balances;
    size_t rows = 0;
    for (const Kept& k : kept) rows += k.rows.size();
    s.rows.reserve(rows);
    for (Kept& k : kept) {
        if (k.own_line && q.running) balances.emplace_back(s.rows.size(), k.balance);
        for (RRow& r : k.rows) {
            // Room for the running total and a screen's serial number, made here rather
            // than line by line on the window's thread.
            r.cells.reserve(r.cells.size() + 2);
            s.rows.push_back(std::move(r));
        }
    }
    kept.clear();
    close_section(s, q, debit, credit, balances, any_debit, any_credit);
    // The lines a search text kept are those that hold it as they are shown.
    if (!q.holds.empty())
        std::erase_if(s.rows, [&](const RRow& r) { return !row_holds(r, q.holds); });
    t.unlisted = left_out;
    t.sections.push_back(std::move(s));
    return t;
}

}

RTable day_book(Books& books, const RQuery& q) { return day_book(books, q, nullptr); }

RTable day_book(Books& books, const RQuery& q, const BuildProgress* progress)
{
    RTable t = day_book_frame(books, q);
    RSection s = day_book_section();
    DetailScope scope = day_book_scope(books, q);
    // A search reads the book a chunk at a time and keeps only what it shows.
    if (!q.filter.empty() || !q.holds.empty()) return read_in_chunks(books, q, scope, std::move(t), std::move(s), progress);

    // A page of the Day Book, of every voucher or of one register: one voucher more than the
    // page tells whether anything is left out, and the details are read for the page's
    // vouchers only. The total and the count of the rest come from the figures kept per date.
    // Asked from the end (a negative page), the last vouchers, those End shows.
    const bool from_end = q.page < 0;
    const int64_t page = from_end ? -int64_t(q.page) : q.page;
    PeriodFigures figures;
    if (page > 0 && q.id == 0) figures = period_figures(books, q, scope);
    const bool paged = figures.listed > page;
    // The whole book, read for a worker that shows how far it got.
    if (!paged && progress) return read_in_chunks(books, q, scope, std::move(t), std::move(s), progress);
    VoucherPage asked{size_t(page) + (from_end ? 0 : 1)};
    asked.from_end = from_end;
    // A base of one type is listed as that type, whose own index gives the list's order.
    std::vector<VoucherRow> list =
        paged ? list_vouchers(books, q.from, q.to, figures.only != 0 ? std::string() : scope.base, q.id,
                              figures.only != 0 ? figures.only : scope.vtype, asked)
              : list_vouchers(books, q.from, q.to, scope.base, q.id, scope.vtype);
    const bool cut = paged && (from_end || list.size() > size_t(page));
    if (cut) {
        if (!from_end) list.pop_back();
        for (const VoucherRow& v : list) scope.ids.push_back(v.id);
    }

    const VoucherLines lines(books, q);
    const VoucherDetails details =
        lines.parts != 0 && !list.empty() ? load_voucher_details(books, scope, lines.parts) : VoucherDetails{};

    int64_t debit = 0, credit = 0;
    std::vector<std::pair<size_t, int64_t>> balances; // voucher line, running balance after it
    s.rows.reserve(list.size());
    if (q.running) balances.reserve(list.size());
    for (const VoucherRow& v : list) {
        if (counted(v)) {
            debit += v.debit;
            credit += v.credit;
        }
        if (q.running) balances.emplace_back(s.rows.size(), debit - credit);
        lines.add(v, details, s);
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

    // A register drops the amount column none of its vouchers uses.
    bool any_debit = false, any_credit = false;
    if (!q.vtype.empty()) {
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
    }
    close_section(s, q, debit, credit, balances, any_debit, any_credit);
    t.sections.push_back(std::move(s));
    return t;
}

int day_book_dropped_column(Books& books, const RQuery& q)
{
    if (q.vtype.empty()) return 0;
    const DetailScope scope = day_book_scope(books, q);
    // Read a page at a time, until a debit and a credit are both seen.
    constexpr size_t kPage = 20000;
    bool any_debit = false, any_credit = false;
    VoucherPage asked{kPage};
    for (;;) {
        const std::vector<VoucherRow> list = list_vouchers(books, q.from, q.to, scope.base, q.id, scope.vtype, asked);
        for (const VoucherRow& v : list) {
            if (!listed(q, v)) continue;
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
    RTable t = day_book_frame(books, q);
    RSection s = day_book_section();
    DetailScope scope = day_book_scope(books, q);
    // A base of one type is listed as that type, whose own index gives the list's order.
    PeriodFigures figures;
    if (q.id == 0 && q.filter.empty()) figures = period_figures(books, q, scope);
    // One voucher more than the slice holds: whether any is left after it.
    const VoucherPage asked{slice.vouchers + 1, 0, slice.after_date, slice.after_id};
    std::vector<VoucherRow> list = list_vouchers(books, q.from, q.to, figures.only != 0 ? std::string() : scope.base,
                                                 q.id, figures.only != 0 ? figures.only : scope.vtype, asked);
    slice.last = list.size() <= slice.vouchers;
    if (!slice.last) list.pop_back();
    slice.listed = list.size();
    if (!list.empty()) {
        slice.after_date = list.back().date;
        slice.after_id = list.back().id;
    }
    std::vector<int64_t> ids;
    ids.reserve(list.size());
    for (const VoucherRow& v : list) ids.push_back(v.id);
    const VoucherLines lines(books, q);
    const VoucherDetails details = lines.details(scope, ids);

    // A slice goes on from the totals of the slices before it.
    int64_t debit = slice.debit, credit = slice.credit;
    std::vector<std::pair<size_t, int64_t>> balances;
    s.rows.reserve(list.size());
    slice.dates.clear();
    for (const VoucherRow& v : list) {
        if (!listed(q, v)) continue;
        slice.dates.push_back(v.date);
        if (counted(v)) {
            debit += v.debit;
            credit += v.credit;
        }
        if (q.running) balances.emplace_back(s.rows.size(), debit - credit);
        lines.add(v, details, s);
    }
    slice.debit = debit;
    slice.credit = credit;
    // A slice drops the column the whole list drops; its total is the last slice's alone.
    close_section(s, q, debit, credit, balances, slice.dropped != 4, slice.dropped != 5, slice.last);
    t.sections.push_back(std::move(s));
    return t;
}
