// Day Book: every voucher of a period in date order, optional, post-dated and cancelled
// ones too, one line each, with its ledger lines, inventory lines and narration on
// request, a total and a running total. Optional and cancelled vouchers are shown in the
// second style and left out of the totals. Given a voucher type it is that type's
// register and drops an amount column the register never uses. The detail rows of all
// listed vouchers are read at once, one query per child table. Asked for a page, the Day
// Book of every voucher lists only the first vouchers and takes its total and the count of
// the rest from the totals kept per date, with no line built for them.
#include "reports/builders.h"

#include "core/bills.h"
#include "core/books_stamp.h"
#include "core/day_totals.h"
#include "core/kept_figures.h"
#include "core/month_totals.h"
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

// The Day Book's total of every voucher of the period: each voucher's amount as its line
// shows it (an inventory voucher's own item lines on its base's side, else its party's
// lines, or its first line, by sign), optional and cancelled ones left out. Also the count
// of the period's vouchers as the book lists them (of a known type, whatever their flags).
// Worked out per date: a period's total is the sum of its dates, kept in the company file
// (core/day_totals.h) and worked out afresh for the dates a change marked.
struct DayBookTotals {
    int64_t debit = 0;
    int64_t credit = 0;
    int64_t vouchers = 0;
};

void add_day(DayBookTotals& out, const DayTotal& d)
{
    out.debit += d.debit;
    out.credit += d.credit;
    out.vouchers += d.vouchers;
}

enum Side : int8_t { BySign, Debit, Credit };

// The side of each voucher type's vouchers: an inventory base's own, else by sign.
std::unordered_map<int64_t, Side> type_sides(Books& books)
{
    std::unordered_map<int64_t, Side> out;
    Stmt st(books.db, "SELECT id, base FROM vtypes");
    while (st.step()) {
        const std::string base = st.column_text(1);
        Side side = BySign;
        if (is_inventory_base(base))
            side = base == "Purchase Order" || (base != "Sales Order" && stock_direction(base) == 1) ? Debit : Credit;
        out[st.column_int(0)] = side;
    }
    return out;
}

// What a voucher counted in the totals gathers from its lines.
struct Own {
    int64_t date = 0;
    int64_t party = 0;
    Side side = BySign;
    bool party_lines = false;
    int64_t party_sum = 0;
    bool first_seen = false;
    bool first_null = false; // the first line's seq is NULL, which sorts before any number
    int64_t first_seq = 0;
    int64_t first_id = 0;
    int64_t first_amount = 0;
    int64_t own_items = 0;
};

// One ledger line of a voucher totalled by sign: its party's lines add up, and the first
// line by seq (NULL first), then by id, stands in when there are none.
void take_line(Own& o, int64_t ledger, int64_t amount, bool null_seq, int64_t seq, int64_t id)
{
    if (o.party != 0 && ledger == o.party) {
        o.party_lines = true;
        o.party_sum += amount;
    }
    const bool before = !o.first_seen || (null_seq && !o.first_null) ||
                        (null_seq == o.first_null && (null_seq || seq == o.first_seq ? id < o.first_id
                                                                                      : seq < o.first_seq));
    if (before) {
        o.first_seen = true;
        o.first_null = null_seq;
        o.first_seq = seq;
        o.first_id = id;
        o.first_amount = amount;
    }
}

void add_own(DayTotal& day, const Own& o)
{
    if (o.side == Debit) day.debit += o.own_items;
    else if (o.side == Credit) day.credit += o.own_items;
    else {
        const int64_t amount = o.party_lines ? o.party_sum : o.first_amount;
        if (amount < 0) day.credit -= amount;
        else day.debit += amount;
    }
}

// The vouchers a statement selects (id, party or 0, type, counted, date), each counted on
// its date; the counted ones are added to own.
using Days = std::map<int64_t, DayTotal>;
void read_vouchers(Stmt& st, const std::unordered_map<int64_t, Side>& sides, Days& days,
                   std::vector<std::pair<int64_t, Own>>& own)
{
    while (st.step()) {
        auto side = sides.find(st.column_int(2));
        if (side == sides.end()) continue; // listed with its type only
        const int64_t date = st.column_int(4);
        DayTotal& day = days[date];
        day.date = date;
        ++day.vouchers;
        if (st.column_int(3) != 0)
            own.emplace_back(st.column_int(0), Own{.date = date, .party = st.column_int(1), .side = side->second});
    }
}

const char* const voucher_columns =
    "SELECT id, IFNULL(party,0), vtype, IFNULL(optional,0)=0 AND IFNULL(cancelled,0)=0, date FROM vouchers ";

// The figures per date of the vouchers selected by `where` (binding from..to when asked)
// from three plain passes (the vouchers, every ledger line, every own item line): summed
// here they cost far less than looking up each voucher's lines apart.
Days days_by_scan(Books& books, const char* where, const int32_t* range = nullptr)
{
    const auto sides = type_sides(books);
    Days days;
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
        Stmt st(books.db, std::string(voucher_columns) + where);
        if (range) st.bind_int(range[0]).bind_int(range[1]);
        read_vouchers(st, sides, days, own);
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
    {
        Stmt st(books.db, "SELECT voucher, ledger, amount, seq, id FROM entries");
        while (st.step()) {
            Own* found = find_own(st.column_int(0));
            if (found && found->side == BySign)
                take_line(*found, st.column_int(1), st.column_int(2), st.column_null(3), st.column_int(3),
                          st.column_int(4));
        }
    }
    {
        Stmt st(books.db, "SELECT voucher, amount FROM inv WHERE entry IS NULL");
        while (st.step()) {
            Own* found = find_own(st.column_int(0));
            if (found && found->side != BySign) found->own_items += st.column_int(1);
        }
    }
    for (const auto& [id, o] : own) add_own(days[o.date], o);
    return days;
}

// The same figures for a few vouchers, each voucher's lines looked up by the voucher.
void add_by_lookup(Books& books, std::vector<std::pair<int64_t, Own>>& own, Days& days)
{
    for (auto& [id, o] : own) {
        if (o.side == BySign) {
            Stmt st(books.db, "SELECT ledger, amount, seq, id FROM entries WHERE voucher=?");
            st.bind_int(id);
            while (st.step())
                take_line(o, st.column_int(0), st.column_int(1), st.column_null(2), st.column_int(2), st.column_int(3));
        } else {
            // The test of entry stays out of the lookup, which goes by the voucher.
            Stmt st(books.db, "SELECT amount, entry IS NULL FROM inv WHERE voucher=?");
            st.bind_int(id);
            while (st.step())
                if (st.column_int(1) != 0) o.own_items += st.column_int(0);
        }
        add_own(days[o.date], o);
    }
}

// The figures of each of these dates, worked out afresh (a date without vouchers too).
std::vector<DayTotal> days_of(Books& books, const std::vector<int64_t>& dates)
{
    std::vector<DayTotal> out;
    if (dates.empty()) return out;
    const auto sides = type_sides(books);
    for (int64_t date : dates) {
        Days days;
        std::vector<std::pair<int64_t, Own>> own;
        {
            Stmt st(books.db, std::string(voucher_columns) + "WHERE date=?");
            st.bind_int(date);
            read_vouchers(st, sides, days, own);
        }
        add_by_lookup(books, own, days);
        DayTotal d = days.empty() ? DayTotal{} : days.begin()->second;
        d.date = date;
        out.push_back(d);
    }
    return out;
}

// The vouchers of the period dated by a number that is not whole: never kept, so worked
// out each time; the partial index of the vouchers left out of the monthly totals holds
// them, and the condition below carries its text so the search goes through it.
DayBookTotals stray_totals(Books& books, int32_t from, int32_t to)
{
    Days days;
    std::vector<std::pair<int64_t, Own>> own;
    {
        Stmt st(books.db, std::string(voucher_columns) + "WHERE " + left_out_voucher_sql("") +
                              " AND typeof(date)='real' AND date BETWEEN ? AND ?");
        st.bind_int(from).bind_int(to);
        read_vouchers(st, type_sides(books), days, own);
    }
    add_by_lookup(books, own, days);
    DayBookTotals out;
    for (const auto& [date, d] : days) add_day(out, d);
    return out;
}

// The whole computation over the vouchers of the period, nothing kept.
DayBookTotals day_book_totals(Books& books, int32_t from, int32_t to)
{
    const int32_t range[2] = {from, to};
    DayBookTotals out;
    for (const auto& [date, d] : days_by_scan(books, "WHERE date BETWEEN ? AND ?", range)) add_day(out, d);
    return out;
}

// The totals from the kept dates and the marked ones worked out afresh, in one snapshot of
// the books; the fresh dates are written back when the write lock can be had at once.
// version: the books' data version of that snapshot.
DayBookTotals day_book_totals_kept(Books& books, int32_t from, int32_t to, int64_t& version)
{
    Db& db = books.db;
    KeptTx tx(db, day_marks_touch(db, from, to));
    // A write-back that fails loses nothing: the figures stand, the marks stay for the next reader.
    auto keep = [&](auto&& write) {
        try {
            write();
            tx.commit();
        } catch (const std::exception&) {
        }
    };
    const DayMarks marks = read_day_marks(db, from, to);
    version = db.scalar_int("PRAGMA data_version");
    DayBookTotals out = stray_totals(books, from, to);
    // Past some three months of marked dates (a large import), one pass over every line
    // costs less than looking up the vouchers of each date.
    if (marks.every || marks.dates.size() > 90) {
        const Days all = days_by_scan(books, "WHERE typeof(date)='integer'");
        std::vector<DayTotal> rows;
        rows.reserve(all.size());
        for (const auto& [date, d] : all) {
            if (date >= from && date <= to) add_day(out, d);
            rows.push_back(d);
        }
        if (tx.can_write()) keep([&] { replace_day_totals(db, rows); });
        return out;
    }
    for (const DayTotal& d : read_day_totals(db, from, to))
        if (!std::binary_search(marks.dates.begin(), marks.dates.end(), d.date)) add_day(out, d);
    const std::vector<DayTotal> fresh = days_of(books, marks.dates);
    for (const DayTotal& d : fresh) add_day(out, d);
    if (!fresh.empty() && tx.can_write()) keep([&] { write_day_totals(db, fresh); });
    return out;
}

// The last totals read, kept until the books change: paging and reopening the Day Book
// of the same period reads them once.
struct KeptTotals {
    BooksStamp stamp;
    int32_t from = 0, to = 0;
    DayBookTotals totals;
};

DayBookTotals kept_day_book_totals(Books& books, int32_t from, int32_t to)
{
    thread_local KeptTotals kept;
    if (!books.db.is_open()) return day_book_totals(books, from, to);
    if (kept.stamp == books_stamp(books) && kept.from == from && kept.to == to) return kept.totals;
    kept.stamp = {};
    int64_t version = -1;
    DayBookTotals totals;
    try {
        totals = day_book_totals_kept(books, from, to, version);
    } catch (const std::exception&) {
        // Kept figures that cannot be read (a file opened read only before it had them).
        return day_book_totals(books, from, to);
    }
    // Taken after the write-back, which adds to the connection's changes; the version is
    // the snapshot's, so a commit by another connection since then still tells.
    kept.stamp = {books.db.open_serial(), books.db.total_changes(), version};
    kept.from = from;
    kept.to = to;
    kept.totals = totals;
    return totals;
}

RRow detail_row(std::string text, std::string last = {}, bool second = false)
{
    RRow row({"", std::move(text), "", "", "", std::move(last)}, 1);
    row.second = second;
    return row;
}

}

RTable day_book(Books& books, const RQuery& q)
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
    // A page of the Day Book of every voucher: one voucher more than the page tells whether
    // anything is left out, and the details are read for the page's vouchers only.
    const bool paged = q.page > 0 && q.vtype.empty() && q.id == 0 && q.filter.empty();
    std::vector<VoucherRow> list =
        paged ? list_vouchers(books, q.from, q.to, scope.base, q.id, scope.vtype, VoucherPage{size_t(q.page) + 1})
              : list_vouchers(books, q.from, q.to, scope.base, q.id, scope.vtype);
    const bool cut = paged && list.size() > size_t(q.page);
    if (cut) {
        list.pop_back();
        for (const VoucherRow& v : list) scope.ids.push_back(v.id);
    }

    const bool ledger_lines = q.detailed && (q.det == 0 || q.det == 1);
    const bool short_and_long = q.detailed && q.det == 0;
    const bool long_only = (q.detailed && q.det == 2) || (q.det == 1 && q.invdet) || (!q.detailed && q.invdet);
    int parts = 0;
    if (ledger_lines) parts |= int(DetailParts::Entries);
    if (short_and_long || long_only) parts |= int(DetailParts::Inventory);
    if (q.narr) parts |= int(DetailParts::Narration);
    const VoucherDetails details = parts != 0 && !list.empty() ? load_voucher_details(books, scope, parts) : VoucherDetails{};

    int64_t debit = 0, credit = 0;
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
        const DayBookTotals whole = kept_day_book_totals(books, q.from, q.to);
        debit = whole.debit;
        credit = whole.credit;
        t.unlisted = whole.vouchers - int64_t(list.size());
    }
    s.set_total({"", "Total", "", "", fmt_amount(debit, true), fmt_amount(credit, true)});

    // A register drops the amount column none of its vouchers uses.
    bool removed = false;
    if (!q.vtype.empty()) {
        bool any_debit = false, any_credit = false;
        for (const RRow& r : s.rows) {
            if (r.level != 0 || r.cells.size() < 6) continue;
            any_debit = any_debit || !trim(r.cells[4]).empty();
            any_credit = any_credit || !trim(r.cells[5]).empty();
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
        s.total.cells.emplace_back();
    }
    t.sections.push_back(std::move(s));
    return t;
}
