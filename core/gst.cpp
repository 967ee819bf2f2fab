// Dated GST values and the automatic tax of a duty ledger on a voucher.
// Rates are read as per cent in doubles; the tax is summed exactly in integers (paise
// times thousandths of a per cent) and rounded to paise once, at the end, halves away
// from zero, so the split of a rate into CGST and SGST rounds only once and exactly.
#include "core/gst.h"

#include "core/books.h"
#include "core/exact.h"
#include "core/masters.h"
#include "core/seed.h"
#include "core/voucher.h"
#include "util/dates.h"
#include "util/gst_states.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// C atof rules, independent of the locale: leading blanks, then the longest number.
double leading_double(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    if (i < s.size() && s[i] == '+') ++i;
    double v = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

bool cess_on_value(const Ledger& duty) { return duty.cess_type.empty() || contains(duty.cess_type, "Value"); }
bool cess_on_qty(const Ledger& duty) { return contains(duty.cess_type, "Quantity"); }

// The automatic tax is worked in exact integers: amounts in paise times rates in
// thousandths of a per cent. One paisa of tax is unit_paise such units.
constexpr int64_t rate_scale = 1000;
constexpr Wide unit_paise = 100 * rate_scale;
constexpr long double units_limit = 1e30L;

struct Part {
    Wide amount; // paise, signed by side
    Wide rate;   // thousandths of a per cent
};

// A real quantity in units, rounded to the nearest unit and kept within bounds.
Wide to_units(long double x)
{
    if (!(x == x)) return 0;
    x = std::round(x);
    if (x > units_limit) x = units_limit;
    if (x < -units_limit) x = -units_limit;
    return static_cast<Wide>(x);
}

Wide rate_units(double per_cent) { return to_units(static_cast<long double>(per_cent) * rate_scale); }

// num / den in paise, den > 0: nothing for a negative tax, a half rounded away from zero,
// at most the largest amount the books hold.
int64_t round_away(Wide num, Wide den)
{
    return num <= 0 ? 0 : round_half_away(num, den);
}

// The tax of a voucher: units of the item lines and charges at their own rates, plus the
// charges without a rate spread over the item lines by amount (spread * weighted / base),
// halved for a head that takes half the rate. Rounded once.
int64_t tax_paise(Wide units, Wide spread, Wide weighted, Wide base, bool halve)
{
    Wide num = units;
    Wide den = unit_paise;
    if (spread != 0) {
        Wide a = 0, b = 0;
        if (__builtin_mul_overflow(units, base, &a) || __builtin_mul_overflow(spread, weighted, &b) ||
            __builtin_add_overflow(a, b, &num)) {
            // Beyond any real voucher: the nearest long double answer.
            long double t = (static_cast<long double>(units) +
                             static_cast<long double>(spread) * static_cast<long double>(weighted) /
                                 static_cast<long double>(base)) /
                            static_cast<long double>(unit_paise);
            if (halve) t /= 2;
            if (!(t > 0)) return 0;
            t = std::round(t);
            return t >= static_cast<long double>(max_paise) ? max_paise : static_cast<int64_t>(t);
        }
        den = base * unit_paise;
        if (den < 0) {
            num = -num;
            den = -den;
        }
    }
    if (halve) den *= 2;
    return round_away(num, den);
}

// One day later or earlier, by the calendar.
int32_t day_after(int32_t d) { return add_days(d, 1); }
int32_t day_before(int32_t d) { return add_days(d, -1); }

}

std::vector<std::string> split_bar(const std::string& text)
{
    std::vector<std::string> out;
    size_t pos = 0;
    while (true) {
        const size_t end = text.find('|', pos);
        out.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) return out;
        pos = end + 1;
    }
}

std::string join_hist(const std::vector<GstHistEntry>& entries)
{
    std::string out;
    for (const GstHistEntry& e : entries) {
        if (!out.empty()) out += ';';
        out += std::to_string(e.date);
        for (const std::string& f : e.fields) out += '|' + f;
    }
    return out;
}

std::vector<GstHistEntry> parse_gst_hist(const std::string& hist)
{
    std::vector<GstHistEntry> out;
    size_t pos = 0;
    while (pos <= hist.size()) {
        size_t end = hist.find(';', pos);
        if (end == std::string::npos) end = hist.size();
        if (end > pos) {
            std::vector<std::string> parts = split_bar(hist.substr(pos, end - pos));
            GstHistEntry e;
            e.date = leading_integer(parts.front());
            e.fields.assign(std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
            out.push_back(std::move(e));
        }
        pos = end + 1;
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const GstHistEntry& a, const GstHistEntry& b) { return a.date < b.date; });
    return out;
}

std::string gst_hist_field(const std::string& hist, int32_t date, int n, const std::string& def)
{
    if (hist.empty()) return def;
    const std::vector<GstHistEntry> entries = parse_gst_hist(hist);
    if (entries.empty()) return def;
    const GstHistEntry* applies = &entries.front();
    for (const GstHistEntry& e : entries)
        if (e.date <= date) applies = &e;
    if (n >= 0 && static_cast<size_t>(n) < applies->fields.size()) return applies->fields[n];
    return def;
}

double item_gst_rate(const Item& item, int32_t date)
{
    if (!item.gst_app) return 0;
    return leading_double(gst_hist_field(item.gst_hist, date, 0, fmt_qty(item.gst_rate, "")));
}

std::string item_hsn(const Item& item, int32_t date) { return gst_hist_field(item.gst_hist, date, 1, item.hsn); }

double ledger_gst_rate(const Ledger& ledger, int32_t date)
{
    return leading_double(gst_hist_field(ledger.gst_hist, date, 0, fmt_qty(ledger.gst_rate, "")));
}

std::string ledger_hsn(const Ledger& l, int32_t date) { return gst_hist_field(l.gst_hist, date, 1, l.hsn); }
std::string ledger_reg_type(const Ledger& l, int32_t date) { return gst_hist_field(l.gst_hist, date, 2, l.reg_type); }
std::string ledger_gstin(const Ledger& l, int32_t date) { return gst_hist_field(l.gst_hist, date, 3, l.gstin); }

std::string company_reg_type(const Books& b, int32_t date)
{
    const std::string d = b.info.gst_reg_type.empty() ? "Regular" : b.info.gst_reg_type;
    const std::string r = gst_hist_field(b.info.gst_reg_hist, date, 0, d);
    return r.empty() ? "Regular" : r;
}

namespace {

// The rate of a Modern expense entry that posted its GST, from its mark
// ("qexp.<voucher>" = asset|rate|GST comes back|...); 0 for any other voucher. The marks are
// read in one pass once per masters snapshot and again after this connection writes meta,
// not once a line.
double saved_expense_rate(const Books& b, int64_t voucher)
{
    if (voucher == 0 || !b.db.is_open()) return 0;
    // Only read: the books are not changed.
    Db& db = const_cast<Db&>(b.db);
    Books::ExpenseRates& kept = b.expense_rates;
    const int64_t connection = db.open_serial(), writes = db.row_writes("meta");
    if (kept.connection != connection || kept.masters != b.masters_read || kept.meta_writes != writes) {
        kept.rates.clear();
        Stmt st(db, "SELECT substr(k,6), v FROM meta WHERE k>='qexp.' AND k<'qexp/'");
        while (st.step()) {
            const std::string digits = st.column_text(0);
            int64_t id = 0;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
            if (ec != std::errc() || end != digits.data() + digits.size() || std::to_string(id) != digits) continue;
            const std::vector<std::string> f = split_bar(st.column_text(1));
            if (f.size() < 3 || trim(f[2]) != "1") continue;
            const double rate = leading_double(f[1]);
            if (rate > 0 && rate <= 100) kept.rates[id] = rate;
        }
        kept.connection = connection;
        kept.masters = b.masters_read;
        kept.meta_writes = writes;
    }
    const auto at = kept.rates.find(voucher);
    return at == kept.rates.end() ? 0 : at->second;
}

}

double line_gst_rate(const Books& b, const Voucher& v, const Entry& e, const InvLine* line)
{
    const Ledger* l = b.ledger_by_id(e.ledger);
    const double ledger_rate = l ? ledger_gst_rate(*l, v.date) : 0;
    if (line) {
        const Item* item = b.item_by_id(line->item);
        const double rate = item ? item_gst_rate(*item, v.date) : 0;
        return rate != 0 ? rate : ledger_rate;
    }
    if (ledger_rate != 0 || !l || !l->gst_applicable || !l->duty_head.empty()) return ledger_rate;
    for (const Entry& other : v.entries)
        if (!other.inv.empty()) return ledger_rate; // an invoice of goods: no expense entry
    return saved_expense_rate(b, v.id);
}

bool is_gst_duty_head(const std::string& head)
{
    return head == "IGST" || head == "CGST" || head == "SGST" || head == "SGST/UTGST" || head == "Cess";
}

std::string party_reg_type(const Books& b, int64_t party, int32_t date)
{
    const Ledger* l = b.ledger_by_id(party);
    return l ? ledger_reg_type(*l, date) : std::string();
}

bool is_inward_note(const Books& b, const Voucher& v)
{
    for (const Entry& e : v.entries) {
        const Ledger* l = b.ledger_by_id(e.ledger);
        if (!l || e.ledger == v.party || !l->duty_head.empty() || l->roundoff) continue;
        if (b.ledger_is_under(l->id, "Purchase Accounts")) return true;
        if (b.ledger_is_under(l->id, "Sales Accounts")) return false;
    }
    return b.ledger_by_id(v.party) && b.ledger_is_under(v.party, "Sundry Creditors");
}

bool composition_bill(const Books& b, const Voucher& v)
{
    if (party_reg_type(b, v.party, v.date) != "Composition") return false;
    const VoucherType* vt = b.vtype_by_id(v.vtype);
    if (!vt) return false;
    return vt->base == "Purchase" || ((vt->base == "Debit Note" || vt->base == "Credit Note") && is_inward_note(b, v));
}

bool same_state(const std::string& a, const std::string& b) { return lower(trim(a)) == lower(trim(b)); }

std::string place_of_supply(const Books& b, int64_t party, int32_t date)
{
    const Ledger* l = b.ledger_by_id(party);
    if (!l) return b.info.state;
    if (!trim(l->state).empty()) return l->state;
    const std::string gstin = trim(ledger_gstin(*l, date));
    if (!gstin.empty()) return gstin_state_name(gstin);
    return b.info.state;
}

bool is_interstate(const Books& b, int64_t party, int32_t date)
{
    return !same_state(b.info.state, place_of_supply(b, party, date));
}

Wide tax_weight(int64_t amount, double rate) { return Wide(amount) * rate_units(rate); }

int64_t tax_on_voucher(const Books& b, const Voucher& v, int64_t duty_ledger)
{
    const Ledger* duty = b.ledger_by_id(duty_ledger);
    if (!duty || duty->duty_head.empty() || v.rcm) return 0;

    const VoucherType* vt = b.vtype_by_id(v.vtype);
    const std::string base = vt ? vt->base : std::string();
    if (company_reg_type(b, v.date) == "Composition" && (base == "Sales" || base == "Credit Note")) return 0;
    if (composition_bill(b, v)) return 0;

    // The place of supply follows the party (the bill-to); a ship-to state is only the
    // consignee's address.
    const bool inter = is_interstate(b, v.party, v.date);

    const std::string& head = duty->duty_head;
    const bool is_igst = head == "IGST";
    const bool is_cess = head == "Cess";
    if (is_igst && !inter) return 0;
    if ((head == "CGST" || head == "SGST/UTGST" || head == "SGST") && inter) return 0;

    auto taxable = [&](const Entry& e) -> const Ledger* {
        const Ledger* l = b.ledger_by_id(e.ledger);
        if (!l || e.ledger == v.party || !l->duty_head.empty() || l->roundoff) return nullptr;
        return l;
    };

    // The side the goods or services sit on; lines on the other side count against it.
    int side = 0;
    for (const Entry& e : v.entries)
        if (!e.inv.empty()) {
            side = e.amount < 0 ? -1 : 1;
            break;
        }
    if (side == 0) {
        for (const Entry& e : v.entries) {
            const Ledger* l = taxable(e);
            if (l && l->gst_applicable) {
                side = e.amount < 0 ? -1 : 1;
                break;
            }
        }
    }
    if (side == 0) side = 1;

    std::vector<Part> parts;
    Wide units = 0;     // tax in paise * unit_paise
    Wide item_base = 0; // the item lines, paise
    Wide spread = 0;    // charges without a rate of their own, paise

    for (const Entry& e : v.entries) {
        const Ledger* l = taxable(e);
        if (!l) continue;
        const bool against = (side > 0) ? e.amount < 0 : e.amount > 0;
        for (const InvLine& line : e.inv) {
            const Item* item = b.item_by_id(line.item);
            const Wide a = against ? -Wide(line.amount) : Wide(line.amount);
            if (!is_cess) {
                parts.push_back({a, rate_units(line_gst_rate(b, v, e, &line))});
            } else {
                double value_rate = 0;
                double qty_rate = 0;
                if (item && item->cess_rate > 0) value_rate = item->cess_rate;
                else if (cess_on_value(*duty)) value_rate = duty->duty_rate;
                if (item && item->cess_qty > 0) qty_rate = item->cess_qty;
                else if (cess_on_qty(*duty)) qty_rate = duty->cess_unit;
                parts.push_back({a, rate_units(value_rate)});
                // Rupees a unit times the quantity, carried at the same fine scale.
                const Wide per_qty = to_units(static_cast<long double>(std::abs(line.qty)) * qty_rate * 100 *
                                              static_cast<long double>(unit_paise));
                units += a >= 0 ? per_qty : -per_qty;
            }
            item_base += a;
        }
    }
    Wide weighted = 0; // the item lines at their rates
    for (const Part& p : parts) weighted += p.amount * p.rate;
    units += weighted;

    // Charges without items (freight, packing): at their own rate, or spread over the
    // item lines in proportion when they carry no rate of their own.
    for (const Entry& e : v.entries) {
        const Ledger* l = taxable(e);
        if (!l || !e.inv.empty() || !l->gst_applicable) continue;
        const Wide charge = side > 0 ? Wide(e.amount) : -Wide(e.amount);
        const double g = line_gst_rate(b, v, e, nullptr);
        if (g <= 0) {
            if (item_base != 0) spread += charge;
        } else {
            units += charge * rate_units(is_cess ? duty->duty_rate : g);
        }
    }

    return tax_paise(units, spread, weighted, item_base, !is_igst && !is_cess);
}

VoucherGst voucher_gst(const Books& b, const Voucher& v)
{
    VoucherGst g;
    for (const Ledger& l : b.ledgers) {
        if (l.duty_head == "IGST" && g.igst == 0) g.igst = tax_on_voucher(b, v, l.id);
        else if (l.duty_head == "CGST" && g.cgst == 0) g.cgst = tax_on_voucher(b, v, l.id);
        else if ((l.duty_head == "SGST" || l.duty_head == "SGST/UTGST") && g.sgst == 0)
            g.sgst = tax_on_voucher(b, v, l.id);
    }
    return g;
}

VoucherGst reverse_charge_gst(const Books& b, const Voucher& v)
{
    Voucher at_rates = v;
    at_rates.rcm = false;
    return voucher_gst(b, at_rates);
}

std::vector<std::pair<int32_t, int32_t>> reg_type_months(const Books& b, int32_t from, int32_t to,
                                                         const std::string& reg_type)
{
    std::vector<std::pair<int32_t, int32_t>> out;
    if (from > to) return out;
    std::vector<int32_t> cuts;
    for (const GstHistEntry& e : parse_gst_hist(b.info.gst_reg_hist))
        if (e.date > from && e.date <= to) cuts.push_back(e.date);
    cuts.push_back(day_after(to));

    int32_t start = from;
    for (int32_t c : cuts) {
        const int32_t end = day_before(c);
        if (start <= end && company_reg_type(b, start) == reg_type) {
            if (!out.empty() && out.back().second == day_before(start)) out.back().second = end;
            else out.emplace_back(start, end);
        }
        start = c;
    }
    return out;
}

bool in_stretches(const std::vector<std::pair<int32_t, int32_t>>& stretches, int64_t date)
{
    for (const auto& [first, last] : stretches)
        if (date >= first && date <= last) return true;
    return false;
}

const std::vector<std::pair<std::string, std::string>>& uqc_choices()
{
    static const std::vector<std::pair<std::string, std::string>> choices = [] {
        std::vector<std::pair<std::string, std::string>> pairs;
        for (const StandardUnit& u : standard_units()) pairs.emplace_back(u.uqc, u.formal);
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        pairs.insert(pairs.begin(), {"Not Applicable", ""});
        return pairs;
    }();
    return choices;
}
