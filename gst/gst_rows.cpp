// One GstRow per voucher. The direction of a voucher is the side its goods (or, without
// goods, its first income or expense line) sit on; lines on the other side count against
// it. Charges without a rate of their own on an invoice with items (freight, packing)
// follow the items' rates in proportion to the items' amounts.
#include "gst/gst_rows.h"
#include "gst/gstr1.h"

#include "core/books.h"
#include "core/gst.h"
#include "core/voucher_io.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace {

bool is_note_base(const std::string& base) { return base == "Credit Note" || base == "Debit Note"; }

// +1 or -1: the sign of the first entry carrying goods, else of the first entry of a
// ledger that is neither the party, a duty ledger nor round-off; +1 when there is none.
int direction_of(const Books& b, const Voucher& v)
{
    for (const Entry& e : v.entries)
        if (!e.inv.empty()) return e.amount < 0 ? -1 : 1;
    for (const Entry& e : v.entries) {
        const Ledger* l = b.ledger_by_id(e.ledger);
        if (l && e.ledger != v.party && l->duty_head.empty() && !l->roundoff) return e.amount < 0 ? -1 : 1;
    }
    return 1;
}

std::string etin_of(const Books& b, const Voucher& v)
{
    std::string etin = trim(v.eco);
    if (!etin.empty()) return etin;
    for (const Entry& e : v.entries)
        if (const Ledger* l = b.ledger_by_id(e.ledger)) {
            etin = trim(l->eco_gstin);
            if (!etin.empty()) return etin;
        }
    return {};
}

bool is_service_code(const std::string& hsn) { return trim(hsn).starts_with("99"); }

// Shares `total` (paise) over the lines by the weights, as rupees into each line's field.
// Without weight it goes by the lines' amounts; nothing is shared when those are nil too.
void share(std::vector<GstLine>& lines, int64_t total, const std::vector<double>& weights, double GstLine::*field)
{
    if (total == 0 || lines.empty()) return;
    double sum = 0;
    for (double w : weights) sum += w;
    std::vector<double> by = weights;
    if (sum == 0) {
        for (size_t i = 0; i < lines.size(); ++i) by[i] = lines[i].amount;
        sum = 0;
        for (double w : by) sum += w;
        if (sum == 0) return;
    }
    for (size_t i = 0; i < lines.size(); ++i) lines[i].*field = static_cast<double>(total) / 100.0 * by[i] / sum;
}

// The lines' shares of the row's taxes. A head goes by the tax the lines' rates give under
// it (by the rates alone when none do, such as IGST posted within the State); cess by the
// items' cess rates, else to the lines at the highest rate.
void share_taxes(const Books& b, GstRow& row)
{
    std::vector<GstLine>& lines = row.lines;
    const size_t n = lines.size();
    std::vector<double> inter(n), half(n), any(n), cess(n), top(n);
    double top_rate = 0;
    for (const GstLine& l : lines) top_rate = std::max(top_rate, l.rate);
    for (size_t i = 0; i < n; ++i) {
        const GstLine& l = lines[i];
        any[i] = l.amount * l.rate;
        (row.inter_state ? inter : half)[i] = any[i];
        if (l.rate == top_rate && top_rate > 0) top[i] = l.amount;
        if (const Item* item = l.item ? b.item_by_id(l.item) : nullptr)
            cess[i] = l.amount * item->cess_rate / 100.0 + std::fabs(l.qty) * item->cess_qty * (l.amount < 0 ? -1 : 1);
    }
    auto weights = [](const std::vector<double>& first, const std::vector<double>& then) {
        double sum = 0;
        for (double w : first) sum += w;
        return sum != 0 ? first : then;
    };
    const bool rcm = row.reverse_charge;
    share(lines, rcm ? row.rcm_igst : row.igst, weights(inter, any), &GstLine::igst);
    share(lines, rcm ? row.rcm_cgst : row.cgst, weights(half, any), &GstLine::cgst);
    share(lines, rcm ? row.rcm_sgst : row.sgst, weights(half, any), &GstLine::sgst);
    share(lines, row.cess, weights(cess, top), &GstLine::cess);
}

std::string ranges_text(const std::vector<std::pair<int32_t, int32_t>>& ranges, std::string text)
{
    for (const auto& [first, last] : ranges) {
        if (!text.empty()) text += ", ";
        text += fmt_date(first) + " to " + fmt_date(last);
    }
    return text;
}

}

const std::vector<std::string>& gst_bases()
{
    static const std::vector<std::string> bases = {"Sales", "Credit Note", "Purchase", "Debit Note"};
    return bases;
}

namespace {

// The vouchers of `bases` in the period, listed per base; optional and cancelled ones, when
// read at all, stay in `vouchers` and are listed in no base.
GstVouchers read_gst_vouchers(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                              Unposted unposted)
{
    GstVouchers read;
    read.from = from;
    read.to = to;
    for (const std::string& base : bases) read.by_base[base];
    if (bases.empty()) return read;
    // The returns read no bill-wise or cost-centre allocations, and no texts but numbers.
    read.vouchers = load_vouchers(books, from, to, bases, unposted, Allocations::Skip, Texts::Skip);
    for (size_t i = 0; i < read.vouchers.size(); ++i) {
        const Voucher& v = read.vouchers[i];
        if (v.optional || v.cancelled) continue;
        if (const VoucherType* vt = books.vtype_by_id(v.vtype)) {
            auto list = read.by_base.find(vt->base);
            if (list != read.by_base.end()) list->second.push_back(i);
        }
    }
    return read;
}

}

GstVouchers load_gst_vouchers(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases)
{
    return read_gst_vouchers(books, from, to, bases, Unposted::Skip);
}

GstVouchers load_gstr1_vouchers(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases)
{
    return read_gst_vouchers(books, from, to, bases, Unposted::Keep);
}

void each_gst_piece(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                    const std::function<bool(const GstVouchers&)>& piece, GstLoad load)
{
    // A span of days read at once: widened while it holds few vouchers, narrowed when many.
    constexpr size_t kFew = 2000, kMany = 8000;
    const bool by_days = from >= 10000101 && to <= 99991231;
    int days = 1;
    for (int32_t first = from; first <= to;) {
        const int32_t last = by_days ? std::min(add_days(first, days - 1), to) : to;
        const GstVouchers read = load(books, first, last, bases);
        if (!piece(read) || last >= to) return;
        if (read.vouchers.size() < kFew && days < 4096) days *= 2;
        else if (read.vouchers.size() > kMany && days > 1) days /= 2;
        first = add_days(last, 1);
    }
}

void each_gst_voucher(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                      Unposted unposted, const GstEach& each)
{
    if (bases.empty()) return;
    const std::string none;
    for_each_voucher(books, from, to, bases, unposted, Texts::Skip, [&](const Voucher& v) {
        const VoucherType* vt = books.vtype_by_id(v.vtype);
        return each(v, vt ? vt->base : none);
    });
}

GstRow gst_row(Books& b, const Voucher& v, const std::string& base)
{
    GstRow row;
    row.voucher_id = v.id;
    row.date = v.date;
    row.number = v.number;
    const VoucherType* vt = b.vtype_by_id(v.vtype);
    row.vtype = vt ? vt->name : base;
    row.is_note = is_note_base(base);
    row.reverse_charge = v.rcm;
    row.inward_note = row.is_note && is_inward_note(b, v);
    if (row.is_note) {
        row.ref_no = trim(v.ref_no);
        row.ref_date = v.ref_date;
    }
    if (v.rcm) {
        const VoucherGst g = reverse_charge_gst(b, v);
        row.rcm_igst = std::llabs(g.igst);
        row.rcm_cgst = std::llabs(g.cgst);
        row.rcm_sgst = std::llabs(g.sgst);
    }

    const Ledger* party = b.ledger_by_id(v.party);
    if (party) {
        row.party = party->name;
        row.gstin = ledger_gstin(*party, v.date);
        row.reg_type = ledger_reg_type(*party, v.date);
    }

    // The place of supply follows the party (the bill-to); a ship-to state is only the
    // consignee's address.
    row.pos = place_of_supply(b, v.party, v.date);
    row.inter_state = is_interstate(b, v.party, v.date);
    row.etin = etin_of(b, v);

    const int dir = direction_of(b, v);

    double item_sum = 0;
    for (const Entry& e : v.entries) {
        if (e.inv.empty()) continue;
        const bool against = static_cast<double>(e.amount) * dir < 0;
        for (const InvLine& inv : e.inv) {
            GstLine line;
            line.amount = static_cast<double>(inv.amount) / 100.0;
            if (against) line.amount = -line.amount;
            line.qty = inv.qty;
            line.item = inv.item;
            line.rate = line_gst_rate(b, v, e, &inv);
            if (const Item* item = b.item_by_id(inv.item)) {
                line.hsn = item_hsn(*item, v.date);
                line.service = item->kind == "Services" || is_service_code(line.hsn);
            }
            item_sum += line.amount;
            row.lines.push_back(std::move(line));
        }
    }

    double unrated = 0;
    for (const Entry& e : v.entries) {
        const Ledger* l = b.ledger_by_id(e.ledger);
        if (!l) continue;
        const int64_t size = std::llabs(e.amount);
        if (party && e.ledger == v.party) {
            row.value += size;
            continue;
        }
        const std::string& head = l->duty_head;
        if (head == "IGST") row.igst += size;
        else if (head == "CGST") row.cgst += size;
        else if (head == "SGST" || head == "SGST/UTGST") row.sgst += size;
        else if (head == "Cess") row.cess += size;
        if (head == "IGST" || head == "CGST" || head == "SGST" || head == "SGST/UTGST" || head == "Cess") continue;

        if (l->roundoff || !e.inv.empty()) continue;
        if (!l->gst_applicable && !b.ledger_is_under(l->id, "Sales Accounts") &&
            !b.ledger_is_under(l->id, "Purchase Accounts"))
            continue;
        const double amount = dir * static_cast<double>(e.amount) / 100.0;
        const double rate = line_gst_rate(b, v, e, nullptr);
        if (rate > 0 || item_sum == 0) {
            GstLine line;
            line.hsn = ledger_hsn(*l, v.date);
            line.service = is_service_code(line.hsn);
            line.rate = rate;
            line.amount = amount;
            row.lines.push_back(std::move(line));
        } else {
            unrated += amount;
        }
    }

    if (unrated != 0 && item_sum != 0)
        for (GstLine& line : row.lines)
            if (line.item != 0) line.amount += line.amount * unrated / item_sum;

    double sum = 0;
    for (const GstLine& line : row.lines) sum += line.amount;
    row.taxable = to_paise(std::fabs(sum));
    share_taxes(b, row);
    return row;
}

std::vector<GstRow> gst_rows(Books& b, const GstVouchers& read, int32_t from, int32_t to,
                             const std::vector<std::string>& bases, const std::string& reg_type, std::string* ranges)
{
    assert(from >= read.from && to <= read.to);
    const auto stretches = reg_type_months(b, from, to, reg_type);
    if (ranges) *ranges = ranges_text(stretches, *ranges);

    std::vector<GstRow> rows;
    for (const auto& [first, last] : stretches)
        for (const std::string& base : bases) {
            auto list = read.by_base.find(base);
            assert(list != read.by_base.end());
            if (list == read.by_base.end()) continue;
            for (size_t i : list->second) {
                const Voucher& v = read.vouchers[i];
                if (v.date >= first && v.date <= last) rows.push_back(gst_row(b, v, base));
            }
        }
    return rows;
}

std::vector<GstRow> gst_rows(Books& b, int32_t from, int32_t to, const std::vector<std::string>& bases,
                             const std::string& reg_type, std::string* ranges)
{
    if (bases.empty() || reg_type_months(b, from, to, reg_type).empty()) {
        GstVouchers none;
        none.from = from;
        none.to = to;
        return gst_rows(b, none, from, to, {}, reg_type, ranges);
    }
    return gst_rows(b, load_gst_vouchers(b, from, to, bases), from, to, bases, reg_type, ranges);
}

void sum_gst_row(const GstRow& r, int sign, GstTotals& into)
{
    into.taxable += sign * r.taxable;
    if (r.reverse_charge) {
        into.igst += sign * r.rcm_igst;
        into.cgst += sign * r.rcm_cgst;
        into.sgst += sign * r.rcm_sgst;
    } else {
        into.igst += sign * r.igst;
        into.cgst += sign * r.cgst;
        into.sgst += sign * r.sgst;
        into.cess += sign * r.cess;
    }
}

void sum_gst_rows(const std::vector<GstRow>& rows, int sign, GstTotals& into, bool reverse_charge)
{
    for (const GstRow& r : rows)
        if (r.reverse_charge == reverse_charge) sum_gst_row(r, sign, into);
}

int64_t zero_rate_amount(const GstRow& row)
{
    double sum = 0;
    for (const GstLine& line : row.lines)
        if (line.rate == 0) sum += std::fabs(line.amount);
    return to_paise(sum);
}
