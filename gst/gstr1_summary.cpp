/*
 * Sums voucher rows into a tally per GSTR-1 table, which can be written as day rows, read back,
 * merged with others and at last turned into a Gstr1Summary. Sums are integers of a billionth of a
 * rupee, so the order of adding and the split into days do not change the result. Notes whose
 * table hangs on their original invoice are set aside in asked when no test is given;
 * gstr1_tally_asked must add them before finish, which ignores that list. The summary can also be
 * built straight from the vouchers, with the test at hand.
 */
#include "gst/gstr1_summary.h"

#include "core/books.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "gst/gstr1.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Nano = Gstr1Tally::Nano;
using Five = Gstr1Tally::Five;

// 0.1 rupee becomes exactly 100000000. NaN and infinity count as 0, since converting them to an
// integer is undefined.
Nano nano(double rupees)
{
    if (!std::isfinite(rupees)) return 0;
    return static_cast<Nano>(std::roundl(static_cast<long double>(rupees) * 1e9L));
}

double rupees(Nano n) { return static_cast<double>(static_cast<long double>(n) / 1e9L); }

Gstr1Five rupees(const Five& f)
{
    Gstr1Five out{};
    for (size_t i = 0; i < f.size(); ++i) out[i] = rupees(f[i]);
    return out;
}

// Fixes the order of a Five: taxable value, IGST, CGST, SGST, cess. The stored bytes and finish
// rely on it.
void add_item(Five& into, const Gstr1Item& it, int sign)
{
    into[0] += sign * nano(it.taxable);
    into[1] += sign * nano(it.igst);
    into[2] += sign * nano(it.cgst);
    into[3] += sign * nano(it.sgst);
    into[4] += sign * nano(it.cess);
}

void add_five(Five& into, const Five& f, int sign = 1)
{
    for (size_t i = 0; i < f.size(); ++i) into[i] += sign * f[i];
}

// A rate written so that it reads back the same.
std::string rate_text(double rate)
{
    // 17 significant digits identify a double, so equal rates share a key: 18 gives "18", 0.1
    // gives "0.10000000000000001".
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", rate);
    return buf;
}

// Zigzagged base-128 groups, as the kept blobs' integers, of 128 bits.
void put(std::string& out, Nano v)
{
    // Moves the sign into the lowest bit so that small negatives stay short: 1 becomes 2 and -1
    // becomes 1.
    auto u = static_cast<unsigned __int128>(v) << 1;
    if (v < 0) u = ~u;
    // Seven bits a byte, lowest first, with the high bit set while more follow: 100 is zigzagged
    // to 200 and stored as C8 01.
    for (; u >= 0x80; u >>= 7) out += static_cast<char>(static_cast<uint8_t>(u) | 0x80);
    out += static_cast<char>(u);
}

// Reads one number off the front of in and moves it on. False means the bytes ran out, at once or
// within a number; v is then unchanged.
bool take(std::string_view& in, Nano& v)
{
    unsigned __int128 u = 0;
    // Shifts run from 0 to 126, 19 groups, which is enough for 128 bits.
    for (int shift = 0; shift < 133 && !in.empty(); shift += 7) {
        const auto b = static_cast<uint8_t>(in.front());
        in.remove_prefix(1);
        u |= static_cast<unsigned __int128>(b & 0x7f) << shift;
        if (!(b & 0x80)) {
            // Undoes the zigzag: u = 1 gives 0 xor all ones, that is -1; u = 2 gives 1.
            v = static_cast<Nano>((u >> 1) ^ (~(u & 1) + 1));
            return true;
        }
    }
    return false;
}

std::string five_bytes(const Five& f)
{
    std::string out;
    for (Nano n : f) put(out, n);
    return out;
}

// After false, f may be partly filled, so callers use it only on true.
bool read_five(std::string_view bytes, Five& f)
{
    for (Nano& n : f)
        if (!take(bytes, n)) return false;
    return true;
}

// These words begin the keys of m_invoices and are stored with the day rows; finish looks them up,
// so both places must change together.
const char* table_word(Gstr1Table t)
{
    switch (t) {
    case Gstr1Table::B2b: return "b2b";
    case Gstr1Table::B2cl: return "b2cl";
    case Gstr1Table::Cdnr: return "cdnr";
    case Gstr1Table::Cdnur: return "cdnur";
    default: return "";
    }
}

}

void Gstr1Tally::add(Books& b, const GstRow& row, const std::function<bool(const GstRow&)>& against_large)
{
    if (row.inward_note) return; // GSTR-3B's credit, not a supply
    // Only the id is kept and nothing is summed, not even HSN or e-commerce: gstr1_tally_asked
    // later adds the whole row, and a part counted here would count twice.
    if (!against_large && gstr1_asks_original(row)) {
        asked.push_back(row.voucher_id);
        return;
    }
    const Gstr1Kind kind = gstr1_kind(b, row);
    const int sign = kind.sign;
    const std::vector<Gstr1Item> items = gstr1_items(row);
    const bool registered = !row.gstin.empty();

    if (!row.etin.empty()) {
        Five& e = m_eco[row.etin];
        for (const Gstr1Item& it : items) add_item(e, it, sign);
    }
    for (const Gstr1Item& it : items)
        if (it.rate == 0 && it.taxable != 0) m_zero += sign * nano(it.taxable);
    for (const GstLine& line : row.lines) {
        // The key is party kind, rate and HSN code, such as "r:18:9983"; finish tells registered
        // from unregistered by its first letter.
        Five& h = m_hsn[std::string(registered ? "r" : "u") + ":" + rate_text(line.rate) + ":" + line.hsn];
        // The line's own sign is dropped, so the kind of voucher alone decides whether the value
        // adds or subtracts.
        h[0] += sign * nano(std::fabs(line.amount));
        h[1] += sign * nano(line.igst);
        h[2] += sign * nano(line.cgst);
        h[3] += sign * nano(line.sgst);
        h[4] += sign * nano(line.cess);
    }

    const Gstr1Table table = gstr1_table(row, items, against_large ? against_large : [](const GstRow&) { return false; });
    if (table == Gstr1Table::None) return;
    if (table == Gstr1Table::B2cs) {
        const std::string supply = row.inter_state ? "INTER:" : "INTRA:", pos = gstr1_pos(row.pos);
        // A row may mix rates; its 0% items stay out here, being in m_zero already. A key reads
        // "INTER:18::08-Rajasthan" when there is no operator.
        for (const Gstr1Item& it : items)
            if (it.rate > 0) add_item(m_b2cs[supply + rate_text(it.rate) + ":" + row.etin + ":" + pos], it, sign);
        return;
    }
    // A key such as "cdnr:C:n" keeps note type and reverse charge, because the sums below are
    // unsigned and finish needs both to work out the liability.
    Invoices& inv = m_invoices[std::string(table_word(table)) + ":" + kind.note_type + ":" + (row.reverse_charge ? "r" : "n")];
    inv.count += 1;
    inv.value += row.value;
    for (const Gstr1Item& it : items) add_item(inv.sums, it, 1);
}

// Takes cancelled vouchers too, so it must be called before they are filtered out for add.
void Gstr1Tally::add_document(const Books& b, const Voucher& v)
{
    if (!gstr1_document_type(b, v)) return;
    m_documents += 1;
    if (v.cancelled) m_cancelled += 1;
}

// Merges by key and joins the asked lists without looking for duplicates, so each part may be
// merged only once.
void Gstr1Tally::add(const Gstr1Tally& o)
{
    for (const auto& [key, i] : o.m_invoices) {
        Invoices& into = m_invoices[key];
        into.count += i.count;
        into.value += i.value;
        add_five(into.sums, i.sums);
    }
    for (const auto& [key, f] : o.m_b2cs) add_five(m_b2cs[key], f);
    for (const auto& [key, f] : o.m_hsn) add_five(m_hsn[key], f);
    for (const auto& [key, f] : o.m_eco) add_five(m_eco[key], f);
    m_zero += o.m_zero;
    m_documents += o.m_documents;
    m_cancelled += o.m_cancelled;
    asked.insert(asked.end(), o.asked.begin(), o.asked.end());
}

// The letter after "1:" says which map a row came from, and read splits on it. Empty totals give
// no row.
void Gstr1Tally::rows(int64_t date, std::vector<Gst3bDayRow>& out) const
{
    for (const auto& [key, i] : m_invoices) out.push_back({date, "1:i:" + key, i.count, i.value, 0, 0, 0, five_bytes(i.sums)});
    for (const auto& [key, f] : m_b2cs) out.push_back({date, "1:s:" + key, 0, 0, 0, 0, 0, five_bytes(f)});
    for (const auto& [key, f] : m_hsn) out.push_back({date, "1:h:" + key, 0, 0, 0, 0, 0, five_bytes(f)});
    for (const auto& [key, f] : m_eco) out.push_back({date, "1:e:" + key, 0, 0, 0, 0, 0, five_bytes(f)});
    if (m_zero != 0) {
        Gst3bDayRow r{date, "1:z"};
        put(r.bytes, m_zero);
        out.push_back(std::move(r));
    }
    if (m_documents != 0) out.push_back({date, "1:d", m_documents, m_cancelled});
    if (!asked.empty()) {
        // The count goes into the row's first number so that gstr1_asked_notes can sum it in SQL
        // without decoding the ids.
        Gst3bDayRow r{date, "1:u", static_cast<int64_t>(asked.size())};
        for (int64_t id : asked) put(r.bytes, id);
        out.push_back(std::move(r));
    }
}

// Adds to what the tally holds, so the rows of many days can be read one after another. A row
// whose five sums cannot be decoded matches no later branch and is skipped.
void Gstr1Tally::read(const Gst3bDayRow& r)
{
    const std::string& k = r.key;
    Five f{};
    const std::string rest = k.size() > 4 ? k.substr(4) : std::string();
    if (k.starts_with("1:i:") && read_five(r.bytes, f)) {
        Invoices& into = m_invoices[rest];
        into.count += r.a;
        into.value += r.b;
        add_five(into.sums, f);
    } else if (k.starts_with("1:s:") && read_five(r.bytes, f)) {
        add_five(m_b2cs[rest], f);
    } else if (k.starts_with("1:h:") && read_five(r.bytes, f)) {
        add_five(m_hsn[rest], f);
    } else if (k.starts_with("1:e:") && read_five(r.bytes, f)) {
        add_five(m_eco[rest], f);
    } else if (k == "1:z") {
        std::string_view in = r.bytes;
        Nano n = 0;
        if (take(in, n)) m_zero += n;
    } else if (k == "1:d") {
        m_documents += r.a;
        m_cancelled += r.b;
    } else if (k == "1:u") {
        std::string_view in = r.bytes;
        for (Nano id = 0; take(in, id);) asked.push_back(static_cast<int64_t>(id));
    }
}

Gstr1Summary Gstr1Tally::finish() const
{
    Gstr1Summary s;
    struct Table {
        Gstr1Summary::Invoices* out;
        Five sums{};
        int64_t value = 0;
    };
    // Sums stay integers across all keys of a table and become rupees once, after the loop.
    std::map<std::string, Table> tables{{"b2b", {&s.b2b}}, {"b2cl", {&s.b2cl}}, {"cdnr", {&s.cdnr}}, {"cdnur", {&s.cdnur}}};
    Five liability{};
    for (const auto& [key, i] : m_invoices) {
        const std::string word = key.substr(0, key.find(':'));
        const auto at = tables.find(word);
        if (at == tables.end()) continue;
        Table& t = at->second;
        const bool rcm = key.ends_with(":r");
        t.out->count += i.count;
        if (rcm) t.out->reverse_charge += i.count;
        add_five(t.sums, i.sums);
        t.value += i.value;
        const bool credit_note = (word == "cdnr" || word == "cdnur") && key.find(":C:") != std::string::npos;
        const int sign = credit_note ? -1 : 1;
        // Credit notes lower the liability. A reverse-charge supply counts with its taxable value
        // but not its taxes, which the recipient pays.
        liability[0] += sign * i.sums[0];
        if (!rcm)
            for (size_t k = 1; k < 5; ++k) liability[k] += sign * i.sums[k];
    }
    for (auto& [word, t] : tables) {
        t.out->sums = rupees(t.sums);
        // The tally keeps invoice values in paise, unlike the other sums.
        t.out->value = static_cast<double>(t.value) / 100.0;
    }
    Five b2cs{};
    for (const auto& [key, f] : m_b2cs) {
        // Invoices and notes that cancel out: 0.001 rupee or less.
        if (f[0] <= 1000000 && f[0] >= -1000000) continue;
        s.b2cs_rows += 1;
        add_five(b2cs, f);
    }
    s.b2cs = rupees(b2cs);
    // These sums were signed when added, notes included, so they go in as they are.
    add_five(liability, b2cs);
    s.liability = rupees(liability);
    s.zero = rupees(m_zero);
    Five reg{}, unreg{};
    for (const auto& [key, f] : m_hsn) {
        const bool registered = key.starts_with("r:");
        (registered ? s.hsn_b2b : s.hsn_b2c).rows += 1;
        add_five(registered ? reg : unreg, f);
    }
    for (auto [h, f] : {std::pair{&s.hsn_b2b, &reg}, std::pair{&s.hsn_b2c, &unreg}}) {
        h->sums = rupees(*f);
        h->value = rupees((*f)[0] + (*f)[1] + (*f)[2] + (*f)[3] + (*f)[4]);
    }
    Five eco{};
    for (const auto& [etin, f] : m_eco) add_five(eco, f);
    s.eco_rows = static_cast<int64_t>(m_eco.size());
    s.eco = rupees(eco);
    s.documents = m_documents;
    s.cancelled = m_cancelled;
    return s;
}

// Here add always gets the test from each_gstr1_voucher, so no note is set aside and finish can
// follow directly.
Gstr1Summary gstr1_summary_afresh(Books& books, int32_t from, int32_t to)
{
    Gstr1Tally tally;
    each_gstr1_voucher(books, from, to, [&](const Voucher& v, const std::string& base, const auto& against_large) {
        tally.add_document(books, v);
        if (!v.optional && !v.cancelled) tally.add(books, gst_row(books, v, base), against_large);
    });
    return tally.finish();
}

int64_t gstr1_asked_notes(Books& books, int32_t from, int32_t to)
{
    // SUM over no rows is NULL, which COALESCE turns into 0. Both end dates are included.
    Stmt st(books.db, "SELECT COALESCE(SUM(a),0) FROM gst3b_days WHERE key='1:u' AND date BETWEEN ? AND ?");
    st.bind_int(from).bind_int(to);
    return st.step() ? st.column_int(0) : 0;
}

void gstr1_tally_asked(Books& books, Gstr1Tally& tally, const std::vector<std::pair<int32_t, int32_t>>& stretches)
{
    std::vector<int64_t> asked;
    // Emptying the list first makes a second call add nothing; with the test given, add puts no
    // note back.
    asked.swap(tally.asked);
    const auto against_large = [&](const GstRow& note) { return gstr1_against_large(books, note, stretches); };
    for (int64_t id : asked) {
        const Voucher v = load_voucher(books, id);
        const VoucherType* vt = books.vtype_by_id(v.vtype);
        // A note whose voucher type is no longer found is left out, as its base cannot be told.
        if (!vt) continue;
        tally.add(books, gst_row(books, v, vt->base), against_large);
    }
}
