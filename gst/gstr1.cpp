// GSTR-1 from the GST rows of the period's Regular dates. Each row gives its rate table
// (one entry per rate, with the lines' shares of the posted taxes and cess),
// which feeds the e-commerce, nil/exempt and HSN sums whatever table the row lands in.
// Notes carry a sign: a credit note subtracts from the summed tables, a debit note adds.
#include "gst/gstr1.h"

#include "core/books.h"
#include "core/gst.h"
#include "core/voucher_io.h"
#include "gst/checks.h"
#include "gst/states.h"
#include "util/dates.h"
#include "util/hsn.h"
#include "util/text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace {

// Rs 1,00,000.00: an inter-State supply to an unregistered person above it is B2C (large).
constexpr int64_t kLargeInvoice = 10000000;

struct Kind {
    int sign = 1;
    std::string note_type = "C";
};

Kind kind_of(const Books& b, const GstRow& row)
{
    Kind k;
    if (row.is_note) k.sign = row.vtype.find("Debit") != std::string::npos ? 1 : -1;
    const VoucherType* vt = b.vtype_by_name(row.vtype);
    if (vt && vt->base == "Debit Note") {
        k.sign = 1;
        k.note_type = "D";
    }
    return k;
}

std::map<double, Gstr1Item> rate_table(const GstRow& row)
{
    std::map<double, Gstr1Item> rates;
    for (const GstLine& line : row.lines) {
        Gstr1Item& e = rates[line.rate];
        e.rate = line.rate;
        e.taxable += std::fabs(line.amount);
        e.igst += line.igst;
        e.cgst += line.cgst;
        e.sgst += line.sgst;
        e.cess += line.cess;
    }
    return rates;
}

std::string pos_of(const std::string& pos)
{
    const std::string code = state_code_of(pos);
    return code.empty() ? pos : code + "-" + pos;
}

using B2csKey = std::tuple<std::string, std::string, double, std::string>; // supply, pos, rate, etin
using HsnKey = std::pair<std::string, double>;

void add_hsn(Books& b, std::map<HsnKey, Gstr1HsnRow>& acc, const GstRow& row, int sign)
{
    for (const GstLine& line : row.lines) {
        Gstr1HsnRow& h = acc[{line.hsn, line.rate}];
        h.hsn = line.hsn;
        h.rate = line.rate;
        if (h.description.empty())
            if (const HsnEntry* known = hsn_find(trim(line.hsn))) h.description = known->description;
        const Item* item = line.item != 0 ? b.item_by_id(line.item) : nullptr;
        if (item && h.description.empty()) h.description = item->name;
        // Services are counted in no unit.
        if (line.service || line.item == 0) {
            if (h.uqc.empty() || line.service) h.uqc = "NA";
        } else {
            const Unit* unit = item ? b.unit_by_id(item->unit) : nullptr;
            if (unit && !unit->uqc.empty()) h.uqc = unit->uqc;
            else if (h.uqc.empty()) h.uqc = "OTH";
        }
        if (!line.service) h.qty += sign * line.qty;
        h.taxable += sign * std::fabs(line.amount);
        h.igst += sign * line.igst;
        h.cgst += sign * line.cgst;
        h.sgst += sign * line.sgst;
        h.cess += sign * line.cess;
        h.value = h.taxable + h.igst + h.cgst + h.sgst + h.cess;
    }
}

bool large_unregistered(const GstRow& r) { return r.gstin.empty() && r.inter_state && r.value > kLargeInvoice; }

// Whether a note's original invoice (its reference, of the same party) was B2C (large):
// looked for among the period's invoices, else among the invoices of its date.
bool against_large(Books& b, const GstRow& note, const std::vector<GstRow>& rows)
{
    if (note.ref_no.empty()) return false;
    auto original = [&](const GstRow& r) {
        return !r.is_note && r.number == note.ref_no && r.party == note.party && (note.ref_date == 0 || r.date == note.ref_date);
    };
    for (const GstRow& r : rows)
        if (original(r)) return large_unregistered(r);
    if (note.ref_date == 0) return false;
    for (const GstRow& r : gst_rows(b, note.ref_date, note.ref_date, {"Sales"}, "Regular"))
        if (original(r)) return large_unregistered(r);
    return false;
}

bool party_before(const Gstr1Invoice& a, const Gstr1Invoice& b)
{
    const std::string pa = lower(a.party), pb = lower(b.party);
    if (pa != pb) return pa < pb;
    if (a.date != b.date) return a.date < b.date;
    return a.number < b.number;
}

// One row per voucher type of each kind, cancelled vouchers counted, optional ones not.
void documents_issued(Books& b, const GstVouchers& read, std::vector<Gstr1DocRow>& docs)
{
    const auto stretches = reg_type_months(b, read.from, read.to, "Regular");
    const std::pair<const char*, const char*> kinds[] = {
        {"Sales", "Invoices for outward supply"}, {"Credit Note", "Credit Note"}, {"Debit Note", "Debit Note"}};
    for (const auto& [base, nature] : kinds) {
        std::map<int64_t, Gstr1DocRow> series;
        for (const auto& [first, last] : stretches)
            for (const Voucher& v : read.vouchers) {
                if (v.optional || v.date < first || v.date > last) continue;
                const VoucherType* vt = b.vtype_by_id(v.vtype);
                if (!vt || vt->base != base) continue;
                if (vt->base != "Sales" && is_inward_note(b, v)) continue; // a supplier's note
                Gstr1DocRow& d = series[vt->id];
                d.nature = nature;
                // The portal refuses an empty number: the range runs between real ones.
                if (!v.number.empty()) {
                    if (d.from_no.empty()) d.from_no = v.number;
                    d.to_no = v.number;
                }
                d.total += 1;
                if (v.cancelled) d.cancelled += 1;
            }
        for (auto& [id, d] : series) docs.push_back(std::move(d));
    }
}

}

GstVouchers load_gstr1_vouchers(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases)
{
    GstVouchers read;
    read.from = from;
    read.to = to;
    for (const std::string& base : bases) read.by_base[base];
    if (bases.empty()) return read;
    read.vouchers = load_vouchers(books, from, to, bases, Unposted::Keep, Allocations::Skip);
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

std::pair<int32_t, int32_t> gst_return_period(const Books& books, int32_t day)
{
    int32_t first = day / 100 * 100 + 1;
    int32_t last = month_end(first);
    if (books.info.gst_period == "Quarterly") {
        const int month = day / 100 % 100;
        first = day / 10000 * 10000 + ((month - 1) / 3 * 3 + 1) * 100 + 1;
        last = month_end(first / 10000 * 10000 + (first / 100 % 100 + 2) * 100 + 1);
    }
    return {first, last};
}

Gstr1Data gstr1_compute(Books& books, int32_t from, int32_t to)
{
    return gstr1_compute(books, load_gstr1_vouchers(books, from, to, {"Sales", "Credit Note", "Debit Note"}));
}

Gstr1Data gstr1_compute(Books& b, const GstVouchers& read)
{
    Gstr1Data d;
    d.from = read.from;
    d.to = read.to;
    const bool zero_as_nil = b.meta_get("gst_zero_as", "exempt") == "nil";
    std::array<double, 4>& zero = zero_as_nil ? d.nil : d.exempt;

    std::map<B2csKey, Gstr1B2csRow> b2cs;
    std::map<HsnKey, Gstr1HsnRow> hsn_reg, hsn_unreg;
    std::map<std::string, Gstr1EcoRow> eco;

    const std::vector<GstRow> rows =
        gst_rows(b, read, read.from, read.to, {"Sales", "Credit Note", "Debit Note"}, "Regular");
    for (const GstRow& row : rows) {
        if (row.inward_note) continue; // GSTR-3B's credit, not a supply
        if (!row.number.empty() && !portal_number_ok(row.number)) d.bad_numbers.emplace_back(row.number, row.date);
        if (!row.inter_state && row.igst != 0)
            d.igst_within_state.emplace_back(row.vtype + " " + (row.number.empty() ? "(no number)" : row.number), row.date);
        const Kind kind = kind_of(b, row);
        const int sign = kind.sign;
        const std::map<double, Gstr1Item> rates = rate_table(row);

        Gstr1Invoice inv;
        inv.voucher_id = row.voucher_id;
        inv.gstin = row.gstin;
        inv.party = row.party;
        inv.number = row.number;
        inv.date = row.date;
        inv.reverse_charge = row.reverse_charge;
        inv.inter_state = row.inter_state;
        inv.etin = row.etin;
        inv.value = static_cast<double>(row.value) / 100.0;
        inv.note_type = kind.note_type;
        inv.pos = pos_of(row.pos);
        for (const auto& [rate, item] : rates) inv.items.push_back(item);

        if (!inv.etin.empty()) {
            Gstr1EcoRow& e = eco[inv.etin];
            e.etin = inv.etin;
            for (const Gstr1Item& it : inv.items) {
                e.net_value += sign * it.taxable;
                e.igst += sign * it.igst;
                e.cgst += sign * it.cgst;
                e.sgst += sign * it.sgst;
                e.cess += sign * it.cess;
            }
        }

        const bool registered = !row.gstin.empty();
        for (const Gstr1Item& it : inv.items)
            if (it.rate == 0 && it.taxable != 0) zero[(registered ? 0 : 2) + (row.inter_state ? 0 : 1)] += sign * it.taxable;

        const bool large = row.value > kLargeInvoice;
        const bool rated = std::any_of(inv.items.begin(), inv.items.end(), [](const Gstr1Item& it) { return it.rate > 0; });
        add_hsn(b, registered ? hsn_reg : hsn_unreg, row, sign);
        if (!row.is_note && registered) {
            if (rated) d.b2b.push_back(std::move(inv));
        } else if (!row.is_note && row.inter_state && large) {
            if (rated) d.b2cl.push_back(std::move(inv));
        } else if (row.is_note && registered) {
            d.cdnr.push_back(std::move(inv));
        } else if (row.is_note && ((row.inter_state && large) || against_large(b, row, rows))) {
            d.cdnur.push_back(std::move(inv));
        } else {
            for (const Gstr1Item& it : inv.items) {
                if (it.rate <= 0) continue;
                auto [at, made] = b2cs.try_emplace({row.inter_state ? "INTER" : "INTRA", inv.pos, it.rate, inv.etin});
                Gstr1B2csRow& r = at->second;
                if (made) {
                    r.first_number = inv.number;
                    r.first_date = inv.date;
                }
                r.rate = it.rate;
                r.taxable += sign * it.taxable;
                r.igst += sign * it.igst;
                r.cgst += sign * it.cgst;
                r.sgst += sign * it.sgst;
                r.cess += sign * it.cess;
            }
        }
    }

    for (auto* list : {&d.b2b, &d.b2cl, &d.cdnr, &d.cdnur}) std::stable_sort(list->begin(), list->end(), party_before);

    for (auto& [key, r] : b2cs) {
        if (std::fabs(r.taxable) <= 0.001) continue; // invoices and notes that cancel out
        r.supply_type = std::get<0>(key);
        r.pos = std::get<1>(key);
        r.etin = std::get<3>(key);
        r.type = r.etin.empty() ? "OE" : "E";
        d.b2cs.push_back(std::move(r));
    }

    for (auto& [etin, e] : eco) {
        for (const Ledger& l : b.ledgers)
            if (trim(l.gstin) == etin) e.name = l.name;
        d.eco.push_back(std::move(e));
    }

    for (auto& [key, h] : hsn_reg) d.hsn_b2b.push_back(std::move(h));
    for (auto& [key, h] : hsn_unreg) d.hsn_b2c.push_back(std::move(h));

    documents_issued(b, read, d.docs);
    return d;
}

Gstr1HsnRow gstr1_hsn_total(const std::vector<Gstr1HsnRow>& rows)
{
    Gstr1HsnRow t;
    for (const Gstr1HsnRow& h : rows) {
        t.qty += h.qty;
        t.value += h.value;
        t.taxable += h.taxable;
        t.igst += h.igst;
        t.cgst += h.cgst;
        t.sgst += h.sgst;
        t.cess += h.cess;
    }
    return t;
}
