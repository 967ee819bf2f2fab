/*
 * Turns small facts about documents, money entries, expenses, ledgers and items into short texts
 * in the company's meta store, and reads them back. A writer builds its key from a prefix and an
 * id, joins its fields and replaces the whole value; the paired reader fetches that text and
 * splits it in the same field order, so the two must change together. Nothing is held here between
 * calls. Two bulk readers query the meta table by key range instead, for callers that need many
 * ids at once.
 */
#include "quick/extras.h"

#include <charconv>

#include "core/books.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "util/text.h"

namespace quick {

namespace {

// The prefix brings its own dot: "qpay." and 12 give "qpay.12".
std::string key(const char* prefix, int64_t id) { return prefix + std::to_string(id); }
// A key that was never written and one that was cleared both come back as the empty text, so
// readers need a single test for missing.
std::string get(Books& b, const std::string& k) { return b.meta_get(k, ""); }
std::string flag(bool on) { return on ? "1" : ""; }
// Id 0 means none and is stored as the empty text, so setting a ledger of 0 clears the key.
std::string id_text(int64_t id) { return id != 0 ? std::to_string(id) : std::string(); }
std::string series_key(Kind kind) { return "qseries." + kind_key(kind); }
std::string section_key(const std::string& section) { return "qsec." + section; }

std::string joined(const std::vector<std::string>& parts, char sep)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i) out += sep;
        out += parts[i];
    }
    return out;
}

// Field i of a split value, empty when missing.
const std::string& field(const std::vector<std::string>& f, size_t i)
{
    // Static because the function returns a reference, which must outlive the call. In the other
    // case the reference points into f and is good only as long as that vector is.
    static const std::string none;
    return i < f.size() ? f[i] : none;
}

}

// Works for any number of bars: "a||b" gives "a", "" and "b", and "a|" gives "a" and "". Positions
// therefore stay fixed even when a field in the middle is blank.
std::vector<std::string> split_fields(const std::string& text)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
        out.push_back(text.substr(start, bar - start));
    // The piece after the last bar is added unconditionally, which is why the result is never an
    // empty vector.
    out.push_back(text.substr(start));
    return out;
}

void clear_voucher_extras(Books& b, int64_t voucher)
{
    // These are the prefixes followed by a voucher id. A new key kept per voucher must be added
    // here too, or a reused id would show the old voucher's value. Keys by ledger or item id do
    // not belong in the list.
    for (const char* prefix : {"qpay.", "qdoc.", "qref.", "qsm.", "qser.", "qfs.", "qpm.", "qpl.", "qmoney.", "qexp.",
                               "qby."}) {
        const std::string k = key(prefix, voucher);
        // Reading first avoids a write for each key the voucher never had.
        if (!get(b, k).empty()) b.meta_set(k, "");
    }
}

std::string doc_pay_key(int64_t doc) { return key("qpay.", doc); }

std::vector<int64_t> doc_pay_list(Books& b, int64_t doc)
{
    std::vector<int64_t> out;
    const std::string v = get(b, doc_pay_key(doc));
    size_t start = 0;
    while (start < v.size()) {
        size_t comma = v.find(',', start);
        // The end of the text stands in for a final comma, so the last id takes the same path;
        // start then passes the end and the loop stops.
        if (comma == std::string::npos) comma = v.size();
        // A piece that reads as 0 is dropped, so callers never get 0 as a payment id.
        if (int64_t id = leading_integer(v.substr(start, comma - start))) out.push_back(id);
        start = comma + 1;
    }
    return out;
}

// Replaces the whole list in the given order, without removing duplicates. An empty list joins to
// the empty text, which clears the key.
void set_doc_pay_list(Books& b, int64_t doc, const std::vector<int64_t>& payments)
{
    std::vector<std::string> parts;
    for (int64_t id : payments) parts.push_back(std::to_string(id));
    b.meta_set(doc_pay_key(doc), joined(parts, ','));
}

std::optional<DocMark> doc_mark(Books& b, int64_t doc)
{
    const std::string v = get(b, key("qdoc.", doc));
    if (v.empty()) return std::nullopt;
    DocMark m;
    // Searching backwards from position 0 tests only the start of the text: "1|500" is a walk-in
    // with a discount of 500 paise, "0|500" is not a walk-in.
    m.walkin = v.rfind("1|", 0) == 0;
    const size_t bar = v.find('|');
    if (bar != std::string::npos) m.discount = leading_integer(v.substr(bar + 1));
    return m;
}

void set_doc_mark(Books& b, int64_t doc, const DocMark& m)
{
    // A mark of default values is written as "0|0", not as the empty text, so doc_mark still
    // returns a mark for it.
    b.meta_set(key("qdoc.", doc), std::string(m.walkin ? "1" : "0") + "|" + std::to_string(m.discount));
}

std::string doc_referrer(Books& b, int64_t doc) { return get(b, key("qref.", doc)); }
void set_doc_referrer(Books& b, int64_t doc, const std::string& name) { b.meta_set(key("qref.", doc), trim(name)); }

int64_t doc_salesman(Books& b, int64_t doc) { return leading_integer(get(b, key("qsm.", doc))); }
void set_doc_salesman(Books& b, int64_t doc, int64_t ledger) { b.meta_set(key("qsm.", doc), id_text(ledger)); }

std::string doc_series_name(Books& b, int64_t doc) { return get(b, key("qser.", doc)); }
void set_doc_series_name(Books& b, int64_t doc, const std::string& series)
{
    b.meta_set(key("qser.", doc), trim(series));
}

std::optional<FinanceTerms> finance_terms(Books& b, int64_t doc)
{
    const std::string v = get(b, key("qfs.", doc));
    if (v.empty()) return std::nullopt;
    FinanceTerms t;
    // Everything after the fifth "|" is the reference, bars included.
    std::vector<std::string> f;
    size_t start = 0;
    // At most five bars are consumed, which is why split_fields is not used here:
    // "7|5000|6|1000|0|A|B" keeps "A|B" as the reference. A shorter text stops early, and the
    // fields it lacks read as empty.
    for (int i = 0; i < 5; ++i) {
        const size_t bar = v.find('|', start);
        if (bar == std::string::npos) break;
        f.push_back(v.substr(start, bar - start));
        start = bar + 1;
    }
    f.push_back(v.substr(start));
    t.company = leading_integer(field(f, 0));
    t.down = leading_integer(field(f, 1));
    t.months = leading_integer(field(f, 2));
    t.emi = leading_integer(field(f, 3));
    t.charges = leading_integer(field(f, 4));
    // A sixth piece exists only when all five bars were found; otherwise the reference stays
    // empty.
    if (f.size() > 5) t.ref = f[5];
    return t;
}

void set_finance_terms(Books& b, int64_t doc, const std::optional<FinanceTerms>& t)
{
    std::string v;
    // Terms that are all zero still give "0|0|0|0|0|", so only an absent value makes the document
    // stop being a finance sale.
    if (t)
        v = std::to_string(t->company) + "|" + std::to_string(t->down) + "|" + std::to_string(t->months) + "|" +
            std::to_string(t->emi) + "|" + std::to_string(t->charges) + "|" + trim(t->ref);
    b.meta_set(key("qfs.", doc), v);
}

std::optional<DocPayMark> doc_pay_mark(Books& b, int64_t doc)
{
    const std::string v = get(b, key("qpm.", doc));
    if (v.empty()) return std::nullopt;
    DocPayMark m;
    // Only the end of the text is tested: "UPI|77|1" gives mode "UPI", reference "77" and paid at
    // once.
    m.paid_at_once = v.size() > 2 && v.compare(v.size() - 2, 2, "|1") == 0;
    const size_t first = v.find('|');
    m.mode = v.substr(0, first);
    if (first != std::string::npos) {
        const size_t second = v.find('|', first + 1);
        // The reference ends at the second bar, or runs to the end of the text when there is none.
        m.ref = v.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
    }
    return m;
}

void set_doc_pay_mark(Books& b, int64_t doc, const DocPayMark& m)
{
    b.meta_set(key("qpm.", doc), m.mode + "|" + m.ref + (m.paid_at_once ? "|1" : ""));
}

std::optional<PayLineMark> pay_line_mark(Books& b, int64_t payment)
{
    const std::string v = get(b, key("qpl.", payment));
    if (v.empty()) return std::nullopt;
    // Only the first bar separates, so a reference may hold bars but a mode must not. Without a
    // bar the whole text is the mode.
    const size_t bar = v.find('|');
    PayLineMark m;
    m.mode = v.substr(0, bar);
    if (bar != std::string::npos) m.ref = v.substr(bar + 1);
    return m;
}

void set_pay_line_mark(Books& b, int64_t payment, const PayLineMark& m)
{
    b.meta_set(key("qpl.", payment), m.mode + "|" + trim(m.ref));
}

std::vector<std::string> doc_series(Books& b, Kind kind)
{
    std::vector<std::string> out;
    const std::string v = get(b, series_key(kind));
    size_t start = 0;
    // The test includes the end position, so an empty value or a trailing comma yields one more,
    // blank piece, which is dropped below.
    while (start <= v.size()) {
        size_t comma = v.find(',', start);
        if (comma == std::string::npos) comma = v.size();
        std::string piece = trim(v.substr(start, comma - start));
        if (!piece.empty()) out.push_back(std::move(piece));
        start = comma + 1;
    }
    return out;
}

void add_doc_series(Books& b, Kind kind, const std::string& series)
{
    const std::string s = trim(series);
    // "Default" in any letter case is refused, while the comparison with listed names below
    // respects case: "Retail" and "retail" can both be listed.
    if (s.empty() || lower(s) == "default") return;
    for (const std::string& have : doc_series(b, kind))
        if (have == s) return;
    // The new name is added to the stored text as it stands, so earlier names keep their order and
    // spelling.
    std::string v = get(b, series_key(kind));
    if (!v.empty()) v += ",";
    b.meta_set(series_key(kind), v + s);
}

std::vector<std::string> referrers(Books& b)
{
    std::vector<std::string> out;
    const std::string v = get(b, "qreflist");
    size_t start = 0;
    while (start < v.size()) {
        size_t nl = v.find('\n', start);
        if (nl == std::string::npos) nl = v.size();
        // Empty lines are skipped. Names are split at line ends alone, so a name may contain a
        // comma.
        if (nl > start) out.push_back(v.substr(start, nl - start));
        start = nl + 1;
    }
    return out;
}

void add_referrer(Books& b, const std::string& name)
{
    const std::string n = trim(name);
    if (n.empty()) return;
    for (const std::string& have : referrers(b))
        if (have == n) return;
    std::string v = get(b, "qreflist");
    if (!v.empty()) v += "\n";
    b.meta_set("qreflist", v + n);
}

std::optional<MoneyMark> money_mark(Books& b, int64_t voucher)
{
    const std::string v = get(b, key("qmoney.", voucher));
    if (v.empty()) return std::nullopt;
    const std::vector<std::string> f = split_fields(v);
    MoneyMark m;
    m.kind = field(f, 0);
    m.settlement = field(f, 1);
    m.discount = leading_integer(field(f, 2));
    m.mode = field(f, 3);
    m.ref = field(f, 4);
    return m;
}

void set_money_mark(Books& b, int64_t voucher, const MoneyMark& m)
{
    // The four bars are always written, so even a blank mark is not empty and money_mark returns
    // it.
    b.meta_set(key("qmoney.", voucher),
               m.kind + "|" + m.settlement + "|" + std::to_string(m.discount) + "|" + m.mode + "|" + trim(m.ref));
}

// A stored mark wins and spares loading the voucher; its kind is passed on as it stands, so it can
// also be "expense". Without a mark, the base of the voucher type decides. When the result is
// false, *kind is left unchanged, and kind may be null if only the answer is wanted.
bool money_kind(Books& b, int64_t voucher, std::string* kind)
{
    if (auto m = money_mark(b, voucher)) {
        if (kind) *kind = m->kind;
        return true;
    }
    const Voucher v = load_voucher(b, voucher);
    const VoucherType* vt = b.vtype_by_id(v.vtype);
    if (!vt) return false;
    if (vt->base == "Receipt" || vt->base == "Payment") {
        if (kind) *kind = vt->base == "Receipt" ? "in" : "out";
        return true;
    }
    return false;
}

std::map<int64_t, std::string> marks_by_id(Books& b, const std::string& prefix)
{
    std::map<int64_t, std::string> out;
    // An empty prefix has no last byte to raise, so it must return before back() is called.
    if (prefix.empty()) return out;
    // Every key that begins with the prefix sorts from it up to the prefix with its
    // last byte raised by one, so the key index answers the range.
    std::string end = prefix;
    end.back() = static_cast<char>(end.back() + 1);
    // The value test drops cleared keys, and NULL values as well, since a comparison with NULL is
    // not true in SQL.
    Stmt st(b.db, "SELECT k, v FROM meta WHERE k >= ?1 AND k < ?2 AND v <> ''");
    st.bind_text(prefix).bind_text(end);
    while (st.step()) {
        const std::string_view k = st.column_view(0);
        const std::string_view digits = k.substr(prefix.size());
        int64_t id = 0;
        const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
        // Accepts only the spelling that key() would produce. After "qby.", "12" passes, "12x"
        // leaves unread text, "012" reads as 12 but is not written that way, and a number too
        // large for 64 bits sets an error. Such keys are skipped, so they cannot stand in for the
        // real key of an id.
        if (ec != std::errc() || ptr != digits.data() + digits.size() || std::to_string(id) != digits) continue;
        out.emplace(id, st.column_text(1));
    }
    return out;
}

int64_t money_by(Books& b, int64_t voucher) { return leading_integer(get(b, key("qby.", voucher))); }
void set_money_by(Books& b, int64_t voucher, int64_t ledger) { b.meta_set(key("qby.", voucher), id_text(ledger)); }

// Fields are read by position: "1|18|1|42|100000|7" is an asset at 18 per cent with credit
// claimed, paid by voucher 42, with 100000 paise taxable and supplier ledger 7.
std::optional<ExpenseMark> expense_mark(Books& b, int64_t voucher)
{
    const std::string v = get(b, key("qexp.", voucher));
    if (v.empty()) return std::nullopt;
    const std::vector<std::string> f = split_fields(v);
    ExpenseMark m;
    m.asset = leading_integer(field(f, 0)) == 1;
    m.rate = leading_number(field(f, 1));
    m.itc = leading_integer(field(f, 2)) == 1;
    m.payment = leading_integer(field(f, 3));
    m.taxable = leading_integer(field(f, 4));
    m.supplier = leading_integer(field(f, 5));
    return m;
}

void set_expense_mark(Books& b, int64_t voucher, const std::optional<ExpenseMark>& m)
{
    std::string v;
    // Even a mark of default values gives a text that is not empty, and is_expense depends on
    // that: the mere presence of a value makes the voucher an expense.
    if (m)
        v = std::string(m->asset ? "1" : "0") + "|" + number_text(m->rate) + "|" + (m->itc ? "1" : "0") + "|" +
            std::to_string(m->payment) + "|" + std::to_string(m->taxable) + "|" + std::to_string(m->supplier);
    b.meta_set(key("qexp.", voucher), v);
}

// Reads the key once and looks at the raw text instead of parsing all the fields. When the result
// is false, *asset is left unchanged.
bool is_expense(Books& b, int64_t voucher, bool* asset)
{
    const std::string v = get(b, key("qexp.", voucher));
    if (v.empty()) return false;
    if (asset) *asset = expense_mark_asset(v);
    return true;
}

// Takes the raw text, so values from marks_by_id can be tested without another read. It relies on
// the asset flag being the first field.
bool expense_mark_asset(const std::string& mark) { return !mark.empty() && mark[0] == '1'; }

// A ledger without a stored value gives one empty field, so the result is off with both texts
// empty; there is no separate answer for missing.
UpiMark upi_mark(Books& b, int64_t ledger)
{
    const std::vector<std::string> f = split_fields(get(b, key("qbank.", ledger)));
    return {field(f, 0) == "1", field(f, 1), field(f, 2)};
}

void set_upi_mark(Books& b, int64_t ledger, const UpiMark& m)
{
    b.meta_set(key("qbank.", ledger), std::string(m.on ? "1" : "0") + "|" + trim(m.upi) + "|" + trim(m.merchant));
}

bool is_staff_account(Books& b, int64_t ledger) { return get(b, key("qpac.", ledger)) == "1"; }
void set_staff_account(Books& b, int64_t ledger, bool on) { b.meta_set(key("qpac.", ledger), flag(on)); }
bool is_employee(Books& b, int64_t ledger) { return get(b, key("qemp.", ledger)) == "1"; }
void set_employee(Books& b, int64_t ledger, bool on) { b.meta_set(key("qemp.", ledger), flag(on)); }
bool is_finance_party(Books& b, int64_t ledger) { return get(b, key("qfin.", ledger)) == "1"; }
// Off is stored as "0" here, not as the empty text the other ledger flags use; is_finance_party
// reads both as false.
void set_finance_party(Books& b, int64_t ledger, bool on) { b.meta_set(key("qfin.", ledger), on ? "1" : "0"); }

std::vector<std::string> finance_companies(Books& b)
{
    std::vector<std::string> out;
    // Makes one meta lookup for each ledger in the books.
    for (const Ledger& l : b.ledgers)
        if (is_finance_party(b, l.id)) out.push_back(l.name);
    return out;
}

double sale_price(Books& b, int64_t item) { return meta_number(b, key("qsp.", item)); }
void set_sale_price(Books& b, int64_t item, double rupees) { b.meta_set(key("qsp.", item), fixed6_text(rupees)); }

double purchase_price(Books& b, int64_t item)
{
    const double p = meta_number(b, key("qpp.", item));
    // A price of 0 cannot be told from one never set, so both fall back to the item's standard
    // rate, and to 0 when the item is unknown.
    if (p != 0) return p;
    const Item* it = b.item_by_id(item);
    return it ? it->std_rate : 0;
}

void set_purchase_price(Books& b, int64_t item, double rupees)
{
    b.meta_set(key("qpp.", item), fixed6_text(rupees));
}

std::unordered_map<int64_t, double> item_prices(Books& b, PriceKind kind)
{
    // The keys of one prefix are a range of the key index: "qsp." up to "qsp/".
    const std::string prefix = kind == PriceKind::Sale ? "qsp." : "qpp.";
    std::string past = prefix;
    past.back() = '/';
    std::unordered_map<int64_t, double> out;
    // Cleared keys are not filtered out, so an item whose price was emptied still gets an entry in
    // the map; NULL is read as the empty text.
    Stmt st(b.db, "SELECT k, COALESCE(v,'') FROM meta WHERE k>=? AND k<?");
    st.bind_text(prefix).bind_text(past);
    while (st.step()) {
        const std::string k = st.column_text(0);
        const std::string id = k.substr(prefix.size());
        // Keeps only keys whose remainder is all digits; the bare prefix is skipped too.
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos) continue;
        out[leading_integer(id)] = leading_number(st.column_text(1));
    }
    return out;
}

// Item 0 is answered without a lookup.
bool tracks_serials(Books& b, int64_t item) { return item != 0 && get(b, key("qserial.", item)) == "1"; }
void set_tracks_serials(Books& b, int64_t item, bool on) { b.meta_set(key("qserial.", item), flag(on)); }

bool section_on(Books& b, const std::string& section) { return get(b, section_key(section)) != "No"; }

void toggle_section(Books& b, const std::string& section)
{
    // A section never set counts as on, so its first toggle writes "No" and the next one "Yes".
    b.meta_set(section_key(section), section_on(b, section) ? "No" : "Yes");
}

}
