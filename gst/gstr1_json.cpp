// The portal document, appended piece by piece to one string. Amounts are rupees rounded
// to paise with two decimals; rates are whole numbers where they are whole; dates are
// DD-MM-YYYY; the place of supply is its two-digit state code.
#include "gst/gstr1_json.h"

#include "core/books.h"
#include "util/dates.h"
#include "util/file_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

namespace {

// Adds the quotes as well as the escapes, so callers append the result bare; wrapping it in quotes
// again would break the document.
std::string text(std::string_view s) { return "\"" + json_text_escape(s) + "\""; }

std::string money(double v) { return format_money(v); }

// Writes a rate as a bare JSON number: 18 gives 18, 0.25 gives 0.25. Anything else keeps at most
// three decimals.
std::string rate(double r)
{
    // Within 1e-9 of a whole number counts as whole, so a rate carrying floating-point noise, say
    // 17.9999999999, still prints as 18.
    const double whole = std::round(r);
    if (std::fabs(r - whole) <= 1e-9) return std::to_string(static_cast<long long>(whole));
    char buf[64];
    // std::to_chars ignores the locale, so the decimal mark is a point everywhere. It writes no
    // terminating zero, hence the string is built up to res.ptr.
    auto res = std::to_chars(buf, buf + sizeof buf, r, std::chars_format::fixed, 3);
    std::string s(buf, res.ptr);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point stops the loop above from eating zeros of the whole part: 10.0001 becomes
    // "10.000", then "10.", and here "10".
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Takes the date apart as the integer YYYYMMDD: 20260405 gives "05-04-2026", quotes included.
std::string date(int32_t d)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "\"%02d-%02d-%04d\"", d % 100, d / 100 % 100, d / 10000);
    return buf;
}

// "08-Rajasthan" gives "08". Without a hyphen find returns npos and substr returns the whole text,
// so a place without a code comes through as its name.
std::string pos_code(const std::string& pos) { return pos.substr(0, pos.find('-')); }

// Owns the brackets and commas; each writes exactly one element and gets its zero-based index for
// those that are numbered. An empty list gives "[]".
template <class T, class F>
void array(std::string& out, const std::vector<T>& list, F each)
{
    out += "[";
    for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ",";
        each(list[i], i);
    }
    out += "]";
}

// Holds pointers into the lists of Gstr1Data, so those lists must stay unchanged while a group is
// in use. The map sorts the keys; within a group the records keep the order of their list.
template <class K, class T>
using Groups = std::map<K, std::vector<const T*>>;

// Writes members without braces: the caller opens the object before the call, then goes on with a
// comma and closes it.
void invoice_head(std::string& out, const Gstr1Invoice& inv)
{
    out += "\"inum\":" + text(inv.number) + ",\"idt\":" + date(inv.date) + ",\"val\":" + money(inv.value);
}

}

std::string gstr1_items_json(const Gstr1Invoice& inv)
{
    std::string out;
    array(out, inv.items, [&](const Gstr1Item& it, size_t i) {
        out += "{\"num\":" + std::to_string(i + 1) + ",\"itm_det\":{\"txval\":" + money(it.taxable) + ",\"rt\":" + rate(it.rate);
        // inter_state alone picks the taxes written: IGST, or CGST with SGST. An amount of the
        // other kind would be dropped without notice, which is one reason gstr1_json first refuses
        // data that lists IGST within the State.
        if (inv.inter_state) out += ",\"iamt\":" + money(it.igst);
        else out += ",\"camt\":" + money(it.cgst) + ",\"samt\":" + money(it.sgst);
        out += ",\"csamt\":" + money(it.cess) + "}}";
    });
    return out;
}

std::string gstr1_hsn_json(const std::vector<Gstr1HsnRow>& rows)
{
    std::string out;
    // All three taxes are written for each row, since a row sums inter-State and intra-State lines
    // alike. Quantity and amounts keep their sign, so a row with more credit notes than sales is
    // negative.
    array(out, rows, [&](const Gstr1HsnRow& h, size_t i) {
        out += "{\"num\":" + std::to_string(i + 1) + ",\"hsn_sc\":" + text(h.hsn) + ",\"uqc\":" + text(h.uqc) +
               ",\"qty\":" + money(h.qty) + ",\"rt\":" + rate(h.rate) + ",\"txval\":" + money(h.taxable) +
               ",\"iamt\":" + money(h.igst) + ",\"camt\":" + money(h.cgst) + ",\"samt\":" + money(h.sgst) +
               ",\"csamt\":" + money(h.cess) + "}";
    });
    return out;
}

// Tests the three lists in turn and reports the first that is not empty, so a later kind of
// problem shows only once the earlier ones are corrected.
std::string gstr1_portal_refusal(const Gstr1Data& d)
{
    if (!d.bad_numbers.empty()) {
        std::string names;
        for (const auto& [number, on] : d.bad_numbers) names += (names.empty() ? "" : ", ") + number + " of " + fmt_date(on);
        return "The GST portal refuses these invoice / note numbers (at most 16 letters, digits, \"/\" or \"-\", not "
               "all zeros): " + names + ". Change them (GST - Correction Needed) and export again";
    }
    if (!d.igst_within_state.empty()) {
        std::string names;
        for (const auto& [voucher, on] : d.igst_within_state)
            names += (names.empty() ? "" : ", ") + voucher + " of " + fmt_date(on);
        return "IGST is posted on supplies within your own State: " + names +
               ". Correct them to CGST + SGST (GST - Correction Needed) and export again";
    }
    if (!d.other_refusals.empty()) {
        const Gstr1Data::Refusal& r = d.other_refusals.front();
        std::string words = r.problem;
        // The problem follows a colon, so its first letter is made small. Only A to Z is touched,
        // which leaves a word starting with a multi-byte UTF-8 letter intact.
        if (!words.empty() && words[0] >= 'A' && words[0] <= 'Z') words[0] = static_cast<char>(words[0] - 'A' + 'a');
        return "Voucher No. " + r.number + " of " + fmt_date(r.date) + ": " + words;
    }
    return {};
}

std::string gstr1_json(const Books& books, const Gstr1Data& d)
{
    // Checked before anything is written, so a caller gets either a whole document or the
    // exception.
    if (const std::string why = gstr1_portal_refusal(d); !why.empty()) throw std::runtime_error(why);
    std::string out;
    // A rough guess of 400 bytes per invoice or note, to spare reallocations; the string still
    // grows when it is exceeded.
    out.reserve(256 + 400 * (d.b2b.size() + d.b2cl.size() + d.cdnr.size() + d.cdnur.size()));
    char fp[16];
    // The return period is the month and year of the last day: to = 20260630 gives "062026", so a
    // quarter goes by its last month.
    std::snprintf(fp, sizeof fp, "%02d%04d", d.to / 100 % 100, d.to / 10000);
    out += "{\"gstin\":" + text(books.info.gstin) + ",\"fp\":\"" + fp + "\",\"version\":\"GST3.2.1\",\"hash\":\"hash\"";

    auto by_gstin = [](const std::vector<Gstr1Invoice>& list) {
        Groups<std::string, Gstr1Invoice> g;
        for (const Gstr1Invoice& inv : list) g[inv.gstin].push_back(&inv);
        return g;
    };
    // Writes one member whose value is an array with an element per group. The leading comma is
    // right because "gstin" and the other head members always come before it.
    auto groups = [&](const auto& g, const char* key, auto each_group) {
        out += ",\"";
        out += key;
        out += "\":[";
        bool first = true;
        for (const auto& [k, members] : g) {
            if (!first) out += ",";
            first = false;
            each_group(k, members);
        }
        out += "]";
    };

    if (!d.b2b.empty())
        groups(by_gstin(d.b2b), "b2b", [&](const std::string& ctin, const std::vector<const Gstr1Invoice*>& invs) {
            out += "{\"ctin\":" + text(ctin) + ",\"inv\":[";
            for (size_t i = 0; i < invs.size(); ++i) {
                const Gstr1Invoice& inv = *invs[i];
                out += i ? ",{" : "{";
                invoice_head(out, inv);
                out += ",\"pos\":" + text(pos_code(inv.pos)) + ",\"rchrg\":\"" + (inv.reverse_charge ? "Y" : "N") +
                       "\",\"inv_typ\":\"R\",\"itms\":" + gstr1_items_json(inv) + "}";
            }
            out += "]}";
        });
    if (!d.b2cl.empty()) {
        Groups<std::string, Gstr1Invoice> g;
        // These invoices are grouped by state code instead of GSTIN, so "pos" is written once per
        // group and not in each invoice.
        for (const Gstr1Invoice& inv : d.b2cl) g[pos_code(inv.pos)].push_back(&inv);
        groups(g, "b2cl", [&](const std::string& pos, const std::vector<const Gstr1Invoice*>& invs) {
            out += "{\"pos\":" + text(pos) + ",\"inv\":[";
            for (size_t i = 0; i < invs.size(); ++i) {
                out += i ? ",{" : "{";
                invoice_head(out, *invs[i]);
                out += ",\"itms\":" + gstr1_items_json(*invs[i]) + "}";
            }
            out += "]}";
        });
    }
    if (!d.b2cs.empty()) {
        out += ",\"b2cs\":";
        array(out, d.b2cs, [&](const Gstr1B2csRow& r, size_t) {
            out += "{\"sply_ty\":" + text(r.supply_type) + ",\"pos\":" + text(pos_code(r.pos)) + ",\"typ\":\"" +
                   (r.etin.empty() ? "OE" : "E") + "\"";
            // Both "typ" and this member follow from etin, not from the row's type field, so the
            // two cannot disagree in the document.
            if (!r.etin.empty()) out += ",\"etin\":" + text(r.etin);
            out += ",\"txval\":" + money(r.taxable) + ",\"rt\":" + rate(r.rate);
            if (r.supply_type == "INTER") out += ",\"iamt\":" + money(r.igst);
            else out += ",\"camt\":" + money(r.cgst) + ",\"samt\":" + money(r.sgst);
            out += ",\"csamt\":" + money(r.cess) + "}";
        });
    }
    if (!d.cdnr.empty())
        groups(by_gstin(d.cdnr), "cdnr", [&](const std::string& ctin, const std::vector<const Gstr1Invoice*>& notes) {
            out += "{\"ctin\":" + text(ctin) + ",\"nt\":[";
            for (size_t i = 0; i < notes.size(); ++i) {
                const Gstr1Invoice& n = *notes[i];
                out += (i ? ",{\"ntty\":" : "{\"ntty\":") + text(n.note_type) + ",\"nt_num\":" + text(n.number) +
                       ",\"nt_dt\":" + date(n.date) + ",\"val\":" + money(n.value) + ",\"pos\":" + text(pos_code(n.pos)) +
                       ",\"rchrg\":\"" + (n.reverse_charge ? "Y" : "N") + "\",\"inv_typ\":\"R\",\"itms\":" +
                       gstr1_items_json(n) + "}";
            }
            out += "]}";
        });
    // A flat list without groups: each note carries its own place of supply, and there is no
    // "ctin" to group by.
    if (!d.cdnur.empty()) {
        out += ",\"cdnur\":";
        array(out, d.cdnur, [&](const Gstr1Invoice& n, size_t) {
            out += "{\"typ\":\"B2CL\",\"ntty\":" + text(n.note_type) + ",\"nt_num\":" + text(n.number) +
                   ",\"nt_dt\":" + date(n.date) + ",\"val\":" + money(n.value) + ",\"pos\":" + text(pos_code(n.pos)) +
                   ",\"itms\":" + gstr1_items_json(n) + "}";
        });
    }
    if (!d.eco.empty()) {
        out += ",\"supeco\":{\"clttx\":";
        array(out, d.eco, [&](const Gstr1EcoRow& e, size_t) {
            out += "{\"etin\":" + text(e.etin) + ",\"suppval\":" + money(e.net_value) + ",\"igst\":" + money(e.igst) +
                   ",\"cgst\":" + money(e.cgst) + ",\"sgst\":" + money(e.sgst) + ",\"cess\":" + money(e.cess) +
                   ",\"flag\":\"N\"}";
        });
        out += "}";
    }

    // The order must match the indexes of Gstr1Data's nil and exempt: inter-State then intra-State
    // to registered persons, then the same to unregistered. Reordering one without the other files
    // amounts under the wrong supply type.
    static const char* const kSupply[] = {"INTRB2B", "INTRAB2B", "INTRB2C", "INTRAB2C"};
    out += ",\"nil\":{\"inv\":[";
    for (size_t i = 0; i < 4; ++i) {
        out += i ? ",{" : "{";
        out += std::string("\"sply_ty\":\"") + kSupply[i] + "\",\"nil_amt\":" + money(d.nil[i]) +
               ",\"expt_amt\":" + money(d.exempt[i]) + ",\"ngsup_amt\":0}";
    }
    out += "]}";
    out += ",\"hsn\":{\"hsn_b2b\":" + gstr1_hsn_json(d.hsn_b2b) + ",\"hsn_b2c\":" + gstr1_hsn_json(d.hsn_b2c) + "}";

    if (!d.docs.empty()) {
        Groups<std::string, Gstr1DocRow> g;
        // The map sorts by the text of nature, so "Credit Note" (5) comes first, then "Debit Note"
        // (4), then the invoices (1); doc_num tells them apart, not their position.
        for (const Gstr1DocRow& r : d.docs) g[r.nature].push_back(&r);
        out += ",\"doc_issue\":{\"doc_det\":[";
        bool first = true;
        for (const auto& [nature, rows] : g) {
            if (!first) out += ",";
            first = false;
            const int doc_num = nature.starts_with("Invoices") ? 1 : nature == "Debit Note" ? 4 : 5;
            out += "{\"doc_num\":" + std::to_string(doc_num) + ",\"docs\":[";
            for (size_t i = 0; i < rows.size(); ++i) {
                const Gstr1DocRow& r = *rows[i];
                // total includes the cancelled documents, so a series of 20 with 2 cancelled has a
                // net issue of 18. Numbering restarts at 1 for each nature.
                out += (i ? ",{\"num\":" : "{\"num\":") + std::to_string(i + 1) + ",\"from\":" + text(r.from_no) +
                       ",\"to\":" + text(r.to_no) + ",\"totnum\":" + std::to_string(r.total) +
                       ",\"cancel\":" + std::to_string(r.cancelled) + ",\"net_issue\":" +
                       std::to_string(r.total - r.cancelled) + "}";
            }
            out += "]}";
        }
        out += "]}";
    }
    out += "}";
    return out;
}
