// Dated GST values and the automatic tax of a duty ledger on a voucher.
// Rates are per cent in doubles; the tax is summed in rupees and turned into paise
// once, at the end, so that the split of a rate into CGST and SGST rounds only once.
#include "core/gst.h"

#include "core/books.h"
#include "core/masters.h"
#include "core/seed.h"
#include "core/voucher.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// C atoi rules without its undefined overflow: blanks, a sign, then digits.
int32_t leading_int(const std::string& s)
{
    size_t i = 0;
    while (i < s.size() && is_blank(s[i])) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    int64_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + (s[i] - '0');
        if (v > INT_MAX) v = INT_MAX;
    }
    return static_cast<int32_t>(neg ? -v : v);
}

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

// One day later or earlier, by the calendar.
int32_t day_after(int32_t d) { return add_days(d, 1); }
int32_t day_before(int32_t d) { return add_days(d, -1); }

}

std::vector<GstHistEntry> parse_gst_hist(const std::string& hist)
{
    std::vector<GstHistEntry> out;
    size_t pos = 0;
    while (pos <= hist.size()) {
        size_t end = hist.find(';', pos);
        if (end == std::string::npos) end = hist.size();
        if (end > pos) {
            const std::string entry = hist.substr(pos, end - pos);
            GstHistEntry e;
            size_t f = entry.find('|');
            e.date = leading_int(entry.substr(0, f));
            while (f != std::string::npos) {
                size_t next = entry.find('|', f + 1);
                e.fields.push_back(entry.substr(f + 1, next == std::string::npos ? std::string::npos : next - f - 1));
                f = next;
            }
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

bool same_state(const std::string& a, const std::string& b) { return lower(trim(a)) == lower(trim(b)); }

bool is_interstate(const Books& b, int64_t party)
{
    const Ledger* l = b.ledger_by_id(party);
    if (!l) return false;
    if (!trim(l->state).empty()) return !same_state(b.info.state, l->state);
    if (l->gstin.size() >= 2 && b.info.gstin.size() >= 2) return l->gstin.compare(0, 2, b.info.gstin, 0, 2) != 0;
    return false;
}

int64_t tax_on_voucher(const Books& b, const Voucher& v, int64_t duty_ledger)
{
    const Ledger* duty = b.ledger_by_id(duty_ledger);
    if (!duty || duty->duty_head.empty() || v.rcm) return 0;

    const VoucherType* vt = b.vtype_by_id(v.vtype);
    const std::string base = vt ? vt->base : std::string();
    if (company_reg_type(b, v.date) == "Composition" && (base == "Sales" || base == "Credit Note")) return 0;

    // The place of supply: the ship-to state when there is one, else the party's.
    const std::string ship = trim(v.ship_state);
    const bool inter = ship.empty() ? is_interstate(b, v.party) : !same_state(b.info.state, ship);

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

    struct Part {
        double amount; // rupees
        double rate;   // per cent
    };
    std::vector<Part> parts;
    double tax = 0;
    double base_sum = 0;

    for (const Entry& e : v.entries) {
        const Ledger* l = taxable(e);
        if (!l) continue;
        for (const InvLine& line : e.inv) {
            const Item* item = b.item_by_id(line.item);
            double a = static_cast<double>(line.amount) / 100.0;
            if (static_cast<double>(side) * static_cast<double>(e.amount) < 0) a = -a;
            if (!is_cess) {
                double r = item ? item_gst_rate(*item, v.date) : 0;
                if (!item || r == 0) r = ledger_gst_rate(*l, v.date);
                parts.push_back({a, r});
            } else {
                double value_rate = 0;
                double qty_rate = 0;
                if (item && item->cess_rate > 0) value_rate = item->cess_rate;
                else if (cess_on_value(*duty)) value_rate = duty->duty_rate;
                if (item && item->cess_qty > 0) qty_rate = item->cess_qty;
                else if (cess_on_qty(*duty)) qty_rate = duty->cess_unit;
                parts.push_back({a, value_rate});
                tax += std::abs(line.qty) * (a >= 0 ? 1.0 : -1.0) * qty_rate;
            }
            base_sum += a;
        }
    }
    for (const Part& p : parts) tax += p.amount * p.rate / 100.0;

    // Charges without items (freight, packing): at their own rate, or spread over the
    // item lines in proportion when they carry no rate of their own.
    for (const Entry& e : v.entries) {
        const Ledger* l = taxable(e);
        if (!l || !e.inv.empty() || !l->gst_applicable) continue;
        const double charge = static_cast<double>(side) * static_cast<double>(e.amount) / 100.0;
        const double g = ledger_gst_rate(*l, v.date);
        if (g <= 0) {
            if (base_sum != 0)
                for (const Part& p : parts) tax += (p.amount / base_sum) * charge * p.rate / 100.0;
        } else {
            tax += (is_cess ? duty->duty_rate : g) * charge / 100.0;
        }
    }

    if (!is_igst && !is_cess) tax /= 2;
    if (tax < 0) tax = 0;
    return to_paise(tax);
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
