// GSTR-1 from the GST rows of the period's Regular dates. Each row gives its rate table
// (one entry per rate, with the lines' shares of the posted taxes and cess),
// which feeds the e-commerce, nil/exempt and HSN sums whatever table the row lands in.
// Notes carry a sign: a credit note subtracts from the summed tables, a debit note adds.
#include "gst/gstr1.h"

#include "core/books.h"
#include "core/masters_reload.h"
#include "core/gst.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "gst/checks.h"
#include "gst/states.h"
#include "util/dates.h"
#include "util/hsn.h"
#include "util/text.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace {

// Rs 1,00,000.00: an inter-State supply to an unregistered person above it is B2C (large).
constexpr int64_t kLargeInvoice = 10000000;

}

// Gives a row its sign. For a note the type's name is tried first, then a type found in the books
// with the base Debit Note settles it as +1 and "D", whatever its name. So a type named "Rate
// Difference" on that base starts at -1 and ends at +1. A row that is no note keeps the sign
// Gstr1Kind starts with, unless its type has that base.
Gstr1Kind gstr1_kind(const Books& b, const GstRow& row)
{
    Gstr1Kind k;
    if (row.is_note) k.sign = row.vtype.find("Debit") != std::string::npos ? 1 : -1;
    const VoucherType* vt = b.vtype_by_name(row.vtype);
    if (vt && vt->base == "Debit Note") {
        k.sign = 1;
        k.note_type = "D";
    }
    return k;
}

namespace {

// Lines are grouped by their exact rate, and the map keeps the rates ascending: lines at 18, 5 and
// 18 give two entries, 5 then 18.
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

}

// The amounts are rupees without the note's sign. Whoever sums the items multiplies by the sign
// from gstr1_kind, while the invoice and note tables keep them as they are here.
std::vector<Gstr1Item> gstr1_items(const GstRow& row)
{
    std::vector<Gstr1Item> items;
    for (const auto& [rate, item] : rate_table(row)) items.push_back(item);
    return items;
}

// A state with a known code becomes code-name, as in "29-Karnataka"; a name without a code is
// passed on unchanged. The result is also part of the B2CS key, so both kinds of text group
// consistently.
std::string gstr1_pos(const std::string& pos)
{
    const std::string code = state_code_of(pos);
    return code.empty() ? pos : code + "-" + pos;
}

namespace {

using B2csKey = std::tuple<std::string, std::string, double, std::string>; // supply, pos, rate, etin
using HsnKey = std::pair<std::string, double>;

// Adds a row's lines into the group of their HSN text and rate. The caller chooses the map, one
// for registered parties and one for the rest, and the sign, so credit notes reduce quantity,
// taxable value and taxes alike.
void add_hsn(Books& b, std::map<HsnKey, Gstr1HsnRow>& acc, const GstRow& row, int sign)
{
    for (const GstLine& line : row.lines) {
        Gstr1HsnRow& h = acc[{line.hsn, line.rate}];
        h.hsn = line.hsn;
        h.rate = line.rate;
        // The HSN list's description comes before the item's name, and the first one found stays
        // for the whole group.
        if (h.description.empty())
            if (const HsnEntry* known = hsn_find(trim(line.hsn))) h.description = known->description;
        const Item* item = line.item != 0 ? b.item_by_id(line.item) : nullptr;
        if (item && h.description.empty()) h.description = item->name;
        // Services are counted in no unit.
        if (line.service || line.item == 0) {
            // A ledger line writes NA only where no unit stands yet, so a freight charge following
            // goods counted in NOS leaves NOS in place. A service line always writes it.
            if (h.uqc.empty() || line.service) h.uqc = "NA";
        } else {
            const Unit* unit = item ? b.unit_by_id(item->unit) : nullptr;
            // A goods line with a unit code replaces what stands there, including an NA left by an
            // earlier ledger line; OTH fills only an empty unit.
            if (unit && !unit->uqc.empty()) h.uqc = unit->uqc;
            else if (h.uqc.empty()) h.uqc = "OTH";
        }
        if (!line.service) h.qty += sign * line.qty;
        h.taxable += sign * std::fabs(line.amount);
        h.igst += sign * line.igst;
        h.cgst += sign * line.cgst;
        h.sgst += sign * line.sgst;
        h.cess += sign * line.cess;
        // Worked out again from the running sums after each line, so it already carries the sign
        // and always agrees with the columns beside it.
        h.value = h.taxable + h.igst + h.cgst + h.sgst + h.cess;
    }
}

// The value is the whole invoice in paise, tax included, and the test is strict: exactly Rs
// 1,00,000.00 is not large, one paisa more is.
bool large_unregistered(const GstRow& r) { return r.gstin.empty() && r.inter_state && r.value > kLargeInvoice; }

// Leaves the GSTIN untested: each caller has already made sure that the party is unregistered.
bool large_inter_state(const GstRow& r) { return r.inter_state && r.value > kLargeInvoice; }

// Whether r is the original invoice of the note: its reference, of the same party.
bool is_original(const GstRow& note, const GstRow& r)
{
    // The number must match exactly as typed. A note without a reference date accepts an invoice
    // of any date, so the first match in the caller's order decides.
    return !r.is_note && r.number == note.ref_no && r.party == note.party && (note.ref_date == 0 || r.date == note.ref_date);
}

// Whether the note's original invoice among the invoices of its date was B2C (large).
bool large_on_its_date(Books& b, const GstRow& note)
{
    // Without a date there is no single day to read, so the note counts as not against a large
    // invoice.
    if (note.ref_date == 0) return false;
    for (const GstRow& r : gst_rows(b, note.ref_date, note.ref_date, {"Sales"}, "Regular"))
        if (is_original(note, r)) return large_unregistered(r);
    return false;
}

// Whether a note's original invoice (its reference, of the same party) was B2C (large):
// looked for among the period's invoices, else among the invoices of its date.
bool against_large(Books& b, const GstRow& note, const std::vector<GstRow>& rows)
{
    if (note.ref_no.empty()) return false;
    // The first match ends the search even when it is not large; the day's read is only for an
    // original that is absent from these rows.
    for (const GstRow& r : rows)
        if (is_original(note, r)) return large_unregistered(r);
    return large_on_its_date(b, note);
}

}

// Answers as against_large does, but from the database, for a caller that holds no rows of the
// period. The dates are the stretches of Regular registration to search, in order.
bool gstr1_against_large(Books& b, const GstRow& note, const std::vector<std::pair<int32_t, int32_t>>& dates)
{
    if (note.ref_no.empty()) return false;
    for (const auto& [first, last] : dates) {
        // Optional and cancelled invoices are left out, as they are from the rows, and the order
        // by date then id makes the first match here the same one a search through the rows would
        // meet first.
        Stmt q(b.db, "SELECT v.id,v.date,v.party FROM vouchers v WHERE v.number=? AND v.date BETWEEN ? AND ? AND "
                     "v.vtype IN (SELECT id FROM vtypes WHERE base='Sales') AND COALESCE(v.optional,0)=0 AND "
                     "COALESCE(v.cancelled,0)=0 ORDER BY v.date,v.id");
        q.bind_text(note.ref_no).bind_int(first).bind_int(last);
        while (q.step()) {
            const auto date = static_cast<int32_t>(q.column_int(1));
            if (note.ref_date != 0 && date != note.ref_date) continue;
            const Ledger* party = b.ledger_by_id(q.column_int(2));
            // Compared by name because the note's row holds only the party's name; an invoice
            // without a party ledger matches a note whose party is "".
            if ((party ? party->name : std::string()) != note.party) continue;
            // The row is built only for the one matching voucher, since its GSTIN, inter-State
            // flag and value all come from that computation.
            return large_unregistered(gst_row(b, load_voucher(b, q.column_int(0)), "Sales"));
        }
    }
    // Reached when the original lies outside the stretches, for instance an April invoice credited
    // in May: its own date is then read.
    return large_on_its_date(b, note);
}

// True for the notes whose table turns on their original invoice, namely those for which
// gstr1_table has to ask against_large and a reference exists to look up.
bool gstr1_asks_original(const GstRow& row)
{
    return row.is_note && !row.inward_note && row.gstin.empty() && !large_inter_state(row) && !row.ref_no.empty();
}

// The order of the tests matters: registration first, then size, and against_large last, since it
// may have to read the database. An inter-State sale of Rs 1,50,000 at 18% to an unregistered
// party goes to B2cl, the same sale within the State to B2cs, and a Rs 5,000 note against the
// first to Cdnur.
Gstr1Table gstr1_table(const GstRow& row, const std::vector<Gstr1Item>& items,
                       const std::function<bool(const GstRow&)>& against_large)
{
    const bool registered = !row.gstin.empty();
    // An invoice with nothing above 0% gets no invoice table; its amounts still reach the nil or
    // exempt and HSN sums, which are added separately.
    const bool rated = std::any_of(items.begin(), items.end(), [](const Gstr1Item& it) { return it.rate > 0; });
    if (!row.is_note && registered) return rated ? Gstr1Table::B2b : Gstr1Table::None;
    if (!row.is_note && large_inter_state(row)) return rated ? Gstr1Table::B2cl : Gstr1Table::None;
    if (row.is_note && registered) return Gstr1Table::Cdnr;
    if (row.is_note && (large_inter_state(row) || against_large(row))) return Gstr1Table::Cdnur;
    return Gstr1Table::B2cs;
}

namespace {

}

// Returns null for a voucher that is no document of this return. Cancelled vouchers pass, because
// the document table counts them; a caller summing amounts has to drop them itself.
const VoucherType* gstr1_document_type(const Books& b, const Voucher& v)
{
    if (v.optional) return nullptr;
    const VoucherType* vt = b.vtype_by_id(v.vtype);
    if (!vt || (vt->base != "Sales" && vt->base != "Credit Note" && vt->base != "Debit Note")) return nullptr;
    if (vt->base != "Sales" && is_inward_note(b, v)) return nullptr; // a supplier's note
    return vt;
}

// Walks stretch by stretch and, within a stretch, base by base, the order gst_rows uses. Optional
// and cancelled vouchers are handed on too, so the receiver must sort them out. The against_large
// it passes refers to locals of this call and must not be kept after it.
void each_gstr1_voucher(Books& books, int32_t from, int32_t to, const Gstr1Each& each)
{
    const auto stretches = reg_type_months(books, from, to, "Regular");
    const std::function<bool(const GstRow&)> against_large = [&](const GstRow& note) {
        return gstr1_against_large(books, note, stretches);
    };
    for (const auto& [first, last] : stretches)
        for (const std::string base : {"Sales", "Credit Note", "Debit Note"})
            each_gst_voucher(books, first, last, {base}, Unposted::Keep, [&](const Voucher& v, const std::string&) {
                each(v, base, against_large);
                return true;
            });
}

namespace {

// Party names compare without regard to case, and numbers compare as text, so "10" comes before
// "9".
bool party_before(const Gstr1Invoice& a, const Gstr1Invoice& b)
{
    const std::string pa = lower(a.party), pb = lower(b.party);
    if (pa != pb) return pa < pb;
    if (a.date != b.date) return a.date < b.date;
    return a.number < b.number;
}

// One row per voucher type of each kind, cancelled vouchers counted, optional ones not,
// the vouchers taken in book order within each stretch of Regular dates.
class Gstr1Docs {
public:
    // Vouchers must arrive in book order: the range runs from the first number seen to the last,
    // not from the smallest to the largest.
    void add(const Books& b, const Voucher& v)
    {
        const VoucherType* vt = gstr1_document_type(b, v);
        if (!vt) return;
        for (size_t k = 0; k < kKinds.size(); ++k) {
            if (vt->base != kKinds[k].first) continue;
            Gstr1DocRow& d = m_series[k][vt->id];
            d.nature = kKinds[k].second;
            // The portal refuses an empty number: the range runs between real ones.
            if (!v.number.empty()) {
                if (d.from_no.empty()) d.from_no = v.number;
                d.to_no = v.number;
            }
            // Counts unnumbered and cancelled vouchers as well, so the total can exceed the count
            // of numbers in the range.
            d.total += 1;
            if (v.cancelled) d.cancelled += 1;
            return;
        }
    }

    // Hands the series over in the order of kKinds, then by type id. The rows are moved out, so
    // this is called once, after the last voucher.
    void finish(std::vector<Gstr1DocRow>& docs)
    {
        for (auto& series : m_series)
            for (auto& [id, d] : series) docs.push_back(std::move(d));
    }

private:
    // Base and the nature printed for it; the position here is also the index into m_series, so
    // both must keep the same length.
    static constexpr std::array<std::pair<const char*, const char*>, 3> kKinds{
        {{"Sales", "Invoices for outward supply"}, {"Credit Note", "Credit Note"}, {"Debit Note", "Debit Note"}}};
    std::array<std::map<int64_t, Gstr1DocRow>, 3> m_series{};
};

// The return summed row by row in the order the rows come (each sum of rupees adds up in
// that order); the documents issued are the caller's.
class Gstr1Sums {
public:
    Gstr1Sums(Books& books, int32_t from, int32_t to) : b(books)
    {
        d.from = from;
        d.to = to;
        // Zero-rate amounts go to one table, chosen by the company's setting, with exempt as the
        // default. The pointer leads into this object's own d, so a copied or moved Gstr1Sums
        // would still point into the old one.
        m_zero = b.meta_get("gst_zero_as", "exempt") == "nil" ? &d.nil : &d.exempt;
    }

    // One row; against_large says whether a note's original invoice was B2C (large).
    void add(const GstRow& row, const std::function<bool(const GstRow&)>& against_large)
    {
        if (row.inward_note) return; // GSTR-3B's credit, not a supply
        // Refusals are only listed for the user; the row is still summed and placed in its table.
        for (const GstRefusal& r : gstr1_refusals(row)) {
            if (r.code == "badno") d.bad_numbers.emplace_back(row.number, row.date);
            else if (r.code == "igst_local")
                d.igst_within_state.emplace_back(row.vtype + " " + (row.number.empty() ? "(no number)" : row.number),
                                                 row.date);
            else d.other_refusals.push_back({row.number, row.date, r.problem});
        }
        const Gstr1Kind kind = gstr1_kind(b, row);
        const int sign = kind.sign;

        Gstr1Invoice inv;
        inv.voucher_id = row.voucher_id;
        inv.gstin = row.gstin;
        inv.party = row.party;
        inv.number = row.number;
        inv.date = row.date;
        inv.reverse_charge = row.reverse_charge;
        inv.inter_state = row.inter_state;
        inv.etin = row.etin;
        // Paise to rupees: 1180000 becomes 11800.00. Notes keep a positive value here too.
        inv.value = static_cast<double>(row.value) / 100.0;
        inv.note_type = kind.note_type;
        inv.pos = gstr1_pos(row.pos);
        inv.items = gstr1_items(row);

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
        // The four slots are registered inter-State, registered within the State, unregistered
        // inter-State and unregistered within the State: an unregistered local sale gives 2 + 1 =
        // 3.
        for (const Gstr1Item& it : inv.items)
            if (it.rate == 0 && it.taxable != 0) (*m_zero)[(registered ? 0 : 2) + (row.inter_state ? 0 : 1)] += sign * it.taxable;

        add_hsn(b, registered ? hsn_reg : hsn_unreg, row, sign);
        // Comes last because most tables take inv by move, and the sums above still need its
        // items.
        switch (gstr1_table(row, inv.items, against_large)) {
        case Gstr1Table::None: break;
        case Gstr1Table::B2b: d.b2b.push_back(std::move(inv)); break;
        case Gstr1Table::B2cl: d.b2cl.push_back(std::move(inv)); break;
        case Gstr1Table::Cdnr: d.cdnr.push_back(std::move(inv)); break;
        case Gstr1Table::Cdnur: d.cdnur.push_back(std::move(inv)); break;
        case Gstr1Table::B2cs:
            for (const Gstr1Item& it : inv.items) {
                // The 0% part is already in the nil or exempt table.
                if (it.rate <= 0) continue;
                // One group for each supply type, place, rate and operator. The first row to open
                // a group leaves its number and date there as a sample.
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
            break;
        }
    }

    Gstr1Data finish()
    {
        // A stable sort, so rows equal in party, date and number keep the order in which they were
        // added.
        for (auto* list : {&d.b2b, &d.b2cl, &d.cdnr, &d.cdnur}) std::stable_sort(list->begin(), list->end(), party_before);

        for (auto& [key, r] : b2cs) {
            // Sums of doubles seldom return to exactly 0, so anything within a tenth of a paisa
            // counts as nothing. A group that notes have driven below zero is kept.
            if (std::fabs(r.taxable) <= 0.001) continue; // invoices and notes that cancel out
            r.supply_type = std::get<0>(key);
            r.pos = std::get<1>(key);
            r.etin = std::get<3>(key);
            r.type = r.etin.empty() ? "OE" : "E";
            d.b2cs.push_back(std::move(r));
        }

        for (auto& [etin, e] : eco) {
            // The last ledger with this GSTIN gives the name; an operator without a ledger keeps
            // an empty one.
            for (const Ledger& l : b.ledgers)
                if (trim(l.gstin) == etin) e.name = l.name;
            d.eco.push_back(std::move(e));
        }

        for (auto& [key, h] : hsn_reg) d.hsn_b2b.push_back(std::move(h));
        for (auto& [key, h] : hsn_unreg) d.hsn_b2c.push_back(std::move(h));

        // d is a member, so without the move it would be copied. The object is spent afterwards.
        return std::move(d);
    }

private:
    Books& b;
    Gstr1Data d;
    std::array<double, 4>* m_zero = nullptr;
    std::map<B2csKey, Gstr1B2csRow> b2cs;
    std::map<HsnKey, Gstr1HsnRow> hsn_reg, hsn_unreg;
    std::map<std::string, Gstr1EcoRow> eco;
};

}

// Dates are yyyymmdd numbers. For 20260517 a monthly filer gets 20260501 to 20260531. A quarterly
// one gets (5 - 1) / 3 * 3 + 1 = 4, so 20260401 to 20260630.
std::pair<int32_t, int32_t> gst_return_period(const Books& books, int32_t day)
{
    int32_t first = day / 100 * 100 + 1;
    int32_t last = month_end(first);
    if (books.info.gst_period == "Quarterly") {
        const int month = day / 100 % 100;
        first = day / 10000 * 10000 + ((month - 1) / 3 * 3 + 1) * 100 + 1;
        // A quarter starts at month 10 at the latest, so adding 2 never passes December.
        last = month_end(first / 10000 * 10000 + (first / 100 % 100 + 2) * 100 + 1);
    }
    return {first, last};
}

// Computes the return holding one voucher at a time instead of all the rows, looking up the
// original invoices of notes in the database.
Gstr1Data gstr1_compute(Books& books, int32_t from, int32_t to, const GstAlso& also)
{
    // Read from the masters as another copy of the program left them.
    reload_masters_changed_elsewhere(books);
    // The rows come in the order of one read's.
    Gstr1Sums sums(books, from, to);
    Gstr1Docs docs;
    each_gstr1_voucher(books, from, to, [&](const Voucher& v, const std::string& base, const auto& against_large) {
        // Must come before the test below, so that cancelled vouchers enter the document counts
        // without reaching the sums.
        docs.add(books, v);
        if (v.optional || v.cancelled) return;
        if (also) also(v, base);
        sums.add(gst_row(books, v, base), against_large);
    });
    Gstr1Data d = sums.finish();
    docs.finish(d.docs);
    return d;
}

// Computes the same from vouchers already read. All rows are built before the first is added, so
// that a note can find its original anywhere in the period.
Gstr1Data gstr1_compute(Books& b, const GstVouchers& read)
{
    Gstr1Sums sums(b, read.from, read.to);
    const std::vector<GstRow> rows =
        gst_rows(b, read, read.from, read.to, {"Sales", "Credit Note", "Debit Note"}, "Regular");
    for (const GstRow& row : rows) sums.add(row, [&](const GstRow& note) { return against_large(b, note, rows); });
    Gstr1Data d = sums.finish();
    Gstr1Docs docs;
    // Going through the stretches keeps vouchers dated outside Regular registration out of the
    // document counts, as gst_rows keeps them out of the sums.
    for (const auto& [first, last] : reg_type_months(b, read.from, read.to, "Regular"))
        for (const Voucher& v : read.vouchers)
            if (v.date >= first && v.date <= last) docs.add(b, v);
    docs.finish(d.docs);
    return d;
}

// Only the figures are summed; HSN, rate, unit and description stay at their defaults, since they
// have no meaning across groups.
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
