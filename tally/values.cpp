// Readers of Tally's value texts.
#include "tally/values.h"

#include "core/voucher.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace {

// Both constants are 9e18, a little under the int64_t maximum of about 9.22e18, so a double within
// the limit converts without overflow. The double is compared against, the integer returned.
constexpr double kPaiseLimit = 9e18;
constexpr int64_t kPaiseMax = 9000000000000000000LL;

// The longest leading part of buf that is a decimal number: [-]digits[.digits].
double leading_decimal(const std::string& buf)
{
    size_t i = 0;
    const bool neg = i < buf.size() && buf[i] == '-';
    if (neg) ++i;
    const size_t int_from = i;
    while (i < buf.size() && buf[i] >= '0' && buf[i] <= '9') ++i;
    const size_t int_to = i;
    size_t frac_to = i;
    if (i < buf.size() && buf[i] == '.') {
        frac_to = i + 1;
        while (frac_to < buf.size() && buf[frac_to] >= '0' && buf[frac_to] <= '9') ++frac_to;
    }
    const bool has_frac = frac_to > int_to + 1;
    // Neither whole digits nor a digit after the point: "-", "." and "-." give 0.
    if (int_to == int_from && !has_frac) return 0;
    // The form from_chars reads: a digit before the point, none after it when there are none.
    std::string s = neg ? "-" : "";
    // "-.5" becomes "-0.5" and "12." becomes "12". Whatever follows the number is dropped, so
    // "1.2.3" gives 1.2.
    if (int_to == int_from) s += '0';
    s.append(buf, int_from, (has_frac ? frac_to : int_to) - int_from);
    // from_chars leaves v alone when the number is out of a double's range, so the result is then
    // 0.
    double v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

}

double tally_number(const char* text, size_t length)
{
    std::string buf;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // A "-" is kept wherever it stands, which is how "(-)25" turns into "-25"; leading_decimal
        // then stops at one that comes after digits.
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') buf += c;
        else if (c == ' ' && !buf.empty()) break;
        else if (c == '/') break;
        if (buf.size() > 400) break; // no real value is this long
    }
    return buf.empty() ? 0 : leading_decimal(buf);
}

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The length of a blank that may stand between digit groups at t[i]: a space, a no-break
// space or a narrow no-break space (as spreadsheets write them); 0 for none.
size_t group_blank(std::string_view t, size_t i)
{
    // The result is a length in UTF-8 bytes, which tally_read adds to its index to reach the next
    // group.
    if (t[i] == ' ') return 1;
    if (t.substr(i).starts_with("\xC2\xA0")) return 2;
    if (t.substr(i).starts_with("\xE2\x80\xAF") || t.substr(i).starts_with("\xE2\x80\x89")) return 3;
    return 0;
}

// Gives the index of the first character that is no digit, or i itself when there is none, so the
// result less i is the number of digits.
size_t digits_from(std::string_view t, size_t i)
{
    while (i < t.size() && digit(t[i])) ++i;
    return i;
}

// Setting bit 0x20 folds ASCII capitals to small letters. It suits words made of letters, such as
// "Dr" and "CR".
bool same_word(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
        if ((a[k] | 0x20) != (b[k] | 0x20)) return false;
    return true;
}

// The result points into the caller's text and is valid only as long as that text is.
std::string_view trimmed(std::string_view t)
{
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!t.empty() && blank(t.front())) t.remove_prefix(1);
    while (!t.empty() && blank(t.back())) t.remove_suffix(1);
    return t;
}

}

// Reads from left to right: sign, digit groups, fraction, closing bracket, and then a rest that
// must suit the kind. Cleaned digits gather in number and are converted at the end, so out stays 0
// on each failure.
bool tally_read(std::string_view text, TallyValue kind, double& out)
{
    out = 0;
    std::string_view t = trimmed(text);
    if (t.empty()) return true;
    // signed_ is kept apart from neg because a "+" is also a sign: "+5 Dr" is refused just as "-5
    // Dr" is.
    bool neg = false, signed_ = false, bracket = false;
    // Must be tried before the plain "(", which would take the "-" for the start of the number and
    // expect a closing bracket.
    if (t.starts_with("(-)")) {
        neg = signed_ = true;
        t.remove_prefix(3);
    } else if (t.starts_with('(')) {
        neg = signed_ = bracket = true;
        t.remove_prefix(1);
    } else if (t.starts_with('-') || t.starts_with('+')) {
        neg = t[0] == '-';
        signed_ = true;
        t.remove_prefix(1);
    }
    // The whole part in digit groups: after the first, each of two or three digits, the
    // last of three ("1 000", "1,00,000"); a blank before anything else ends the number.
    std::string number;
    size_t i = digits_from(t, 0);
    number.append(t.substr(0, i));
    bool grouped = false, bad_group = false;
    size_t last_group = 0;
    const size_t first_group = i;
    // With no digit in front (i is 0) there is nothing to group, so ".5" goes straight to the
    // fraction.
    while (i < t.size() && i > 0) {
        const size_t sep = t[i] == ',' ? 1 : group_blank(t, i);
        // A comma or blank joins groups only when a digit follows it. In "10 Nos" the blank
        // therefore ends the number and "Nos" is left as the rest.
        if (sep == 0 || i + sep >= t.size() || !digit(t[i + sep])) break;
        const size_t end = digits_from(t, i + sep);
        last_group = end - (i + sep);
        if (last_group < 2 || last_group > 3) bad_group = true;
        number.append(t.substr(i + sep, last_group));
        grouped = true;
        i = end;
    }
    // "1,00,000" has a first group of 1, then 2 and 3 digits, and passes. "5 10 Nos" fails because
    // its last group has two digits, "1234,567" because its first has four.
    if (grouped && (bad_group || last_group != 3 || first_group > 3)) return false;
    if (i < t.size() && t[i] == '.') {
        const size_t end = digits_from(t, i + 1);
        number.append(t.substr(i, end - i));
        i = end;
    }
    // Catches a text with no digits at all, such as "Nos", "-" or ".".
    if (number.empty() || number == ".") return false;
    if (bracket) {
        // The bracket must close right after the number: "(25)" is -25, while "(25" and "(25 Nos)"
        // are refused.
        if (i >= t.size() || t[i] != ')') return false;
        ++i;
    }
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    const std::string_view rest = t.substr(i);
    if (!rest.empty()) {
        const char c = rest[0];
        switch (kind) {
        case TallyValue::Amount: {
            // One full stop after the word is allowed, so "500 Dr." reads as -500 and "500 Cr" as
            // 500.
            std::string_view word = rest.ends_with('.') ? rest.substr(0, rest.size() - 1) : rest;
            const bool dr = same_word(word, "dr"), cr = same_word(word, "cr");
            if ((!dr && !cr) || signed_) return false;
            neg = dr;
            break;
        }
        case TallyValue::Quantity:
            // A rest that begins like another number is no unit: "1.2.3" leaves ".3" here and is
            // refused.
            if (digit(c) || c == '.' || c == '-' || c == '+' || c == '(' || c == ',' || c == '/') return false;
            break;
        case TallyValue::Rate:
            // Only the slash is checked; whether the unit after it belongs to the item is for
            // tally_item_rate to decide.
            if (c != '/') return false;
            break;
        }
    }
    if (number.front() == '.') number.insert(0, "0");
    if (number.back() == '.') number.pop_back();
    double v = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    // A number too large for a double is refused here instead of being read as 0 or infinity.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) return false;
    out = neg ? -v : v;
    return true;
}

bool tally_amount_readable(const std::string& text)
{
    double ignored;
    return tally_read(text, TallyValue::Amount, ignored);
}

std::string tally_value_problem(const std::string& text, TallyValue kind)
{
    double ignored;
    if (tally_read(text, kind, ignored)) return "";
    // Counted in bytes; it keeps a very long text from filling the message.
    constexpr size_t kShown = 40;
    const char* what = kind == TallyValue::Amount ? "Amount" : kind == TallyValue::Quantity ? "Quantity" : "Rate";
    return std::string(what) + " '" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) +
           "' is not a number";
}

std::string tally_amount_problem(const std::string& text) { return tally_value_problem(text, TallyValue::Amount); }

// An empty text is 0 paise and does not throw; "1,234.56" gives 123456.
int64_t tally_paise_checked(const std::string& text)
{
    double v;
    if (!tally_read(text, TallyValue::Amount, v)) throw std::runtime_error(tally_amount_problem(text));
    return tally_round_paise(v * 100.0);
}

double tally_qty_checked(const std::string& text)
{
    double v;
    if (!tally_read(text, TallyValue::Quantity, v)) throw std::runtime_error(tally_value_problem(text, TallyValue::Quantity));
    return v;
}

double tally_rate_checked(const std::string& text)
{
    double v;
    if (!tally_read(text, TallyValue::Rate, v)) throw std::runtime_error(tally_value_problem(text, TallyValue::Rate));
    return v;
}

int64_t tally_round_paise(double x)
{
    // NaN fails both comparisons below, and converting it to an integer is undefined, so it is
    // taken out first.
    if (std::isnan(x)) return 0;
    if (x > kPaiseLimit) return kPaiseMax;
    if (x < -kPaiseLimit) return -kPaiseMax;
    return static_cast<int64_t>(std::round(x));
}

// The lenient counterpart of tally_paise_checked: it goes through tally_number, so a text without
// a number gives 0 and nothing is thrown.
int64_t tally_paise(const char* text, size_t length)
{
    return tally_round_paise(tally_number(text, length) * 100.0);
}

void add_paise(int64_t& to, int64_t v)
{
    // A sum can overflow only when both numbers have the same sign, so the sign of v tells which
    // limit was passed.
    if (__builtin_add_overflow(to, v, &to)) to = v > 0 ? INT64_MAX : INT64_MIN;
}

int64_t paise_diff(int64_t a, int64_t b)
{
    int64_t out;
    // A difference overflows only when the signs differ: a negative b means the result was too
    // large, a positive one too small.
    if (__builtin_sub_overflow(a, b, &out)) return b < 0 ? INT64_MAX : INT64_MIN;
    return out;
}

double tally_rate(const std::string& text)
{
    const size_t slash = text.find('/');
    return tally_number(text.data(), slash == std::string::npos ? text.size() : slash);
}

double tally_qty(const std::string& text)
{
    return tally_number(trim(text));
}

int tally_date(const std::string& text)
{
    const std::string t = trim(text);
    size_t i = 0;
    bool neg = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) neg = t[i++] == '-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        v = v * 10 + (t[i] - '0');
        // Checked after each digit, so a long run of digits ends here before v can overflow.
        if (v > 99999999) return 0;
    }
    // These bounds settle the year only; month and day are left to is_valid_date. Text after the
    // digits is not looked at.
    if (neg || v <= 19009999 || v > 29999999) return 0;
    const int d = static_cast<int>(v);
    return is_valid_date(d) ? d : 0;
}

int tally_credit_due(int from, const std::string& period)
{
    std::string t = lower(trim(period));
    if (t.empty()) return 0;
    for (const char* word : {"days", "day"})
        if (t.ends_with(word)) {
            t = trim(t.substr(0, t.size() - std::string_view(word).size()));
            break;
        }
    double days = 0;
    // The character check turns away a number with some other unit, such as "2 weeks", which
    // tally_read alone would accept as a quantity. "1-may-2026" already fails tally_read, as its
    // rest starts with "-", and goes on to be parsed as a date.
    if (tally_read(t, TallyValue::Quantity, days) && t.find_first_not_of("0123456789+-. ") == std::string::npos) {
        // Eight characters above 19000000 are a yyyymmdd date and not a count of days.
        if (t.size() == 8 && days > 19000000) return tally_date(t);
        days = std::trunc(days);
        // Without a bill date there is nothing to count from. The limit of a million days also
        // keeps the cast to int in range.
        if (from == 0 || days == 0 || std::fabs(days) >= 1e6) return 0;
        return add_days(from, static_cast<int>(days));
    }
    // A date must give its day, month and year.
    return parse_typed_date(t, 0);
}

bool tally_yes(const std::string& text)
{
    return lower(trim(text)) == "yes";
}

std::string tally_ref(const std::string& text)
{
    std::string t = trim(text);
    // Only the comparison ignores case; the name is returned as it was written.
    const std::string l = lower(t);
    if (l == "not applicable" || l == "any") return "";
    return t;
}

std::string gst_duty_head(const std::string& text)
{
    const std::string l = lower(text);
    auto has = [&](const char* part) { return l.find(part) != std::string::npos; };
    // The order decides when a text fits more than one head: one holding both "state" and "cess"
    // is SGST/UTGST. "ut" counts only at the start because it is short enough to turn up inside
    // other words.
    if (has("integrated") || l == "igst") return "IGST";
    if (has("central") || l == "cgst") return "CGST";
    if (has("state") || l.starts_with("ut") || has("sgst")) return "SGST/UTGST";
    if (has("cess")) return "Cess";
    return "";
}

std::string tally_voucher_base(const std::map<std::string, std::string>& parent_of, const std::string& start)
{
    std::string name = start;
    // The limit ends a walk through parents that form a circle, such as A under B under A, which
    // then gives "".
    for (int step = 0; step < 10; ++step) {
        const std::string key = lower(name);
        // Bases match in any case and come back in the books' spelling. The parent lookup below is
        // by the exact key, so names there must be written alike.
        for (const std::string& base : voucher_bases())
            if (lower(base) == key) return base;
        const auto it = parent_of.find(name);
        if (it == parent_of.end() || it->second.empty() || it->second == name) return "";
        name = it->second;
    }
    return "";
}

std::string tally_batch(bool item_batches, const std::string& name)
{
    if (item_batches) return name.empty() ? "Primary Batch" : name;
    return lower(name) == "primary batch" ? std::string() : name;
}

namespace {

bool numeric_start(char c) { return digit(c) || c == '.' || c == '-' || c == '+' || c == '('; }

// The words are views into t, and runs of blanks give no empty words, so callers may read the
// first character of each.
std::vector<std::string_view> words_of(std::string_view t)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < t.size()) {
        while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
        const size_t from = i;
        while (i < t.size() && t[i] != ' ' && t[i] != '\t') ++i;
        if (i > from) words.push_back(t.substr(from, i - from));
    }
    return words;
}

// A quantity written in more than one unit ("2 Box 5 Nos"): each number with its unit. Only
// the first number may carry a sign.
bool compound_parts(std::string_view text, std::vector<std::pair<double, std::string_view>>& parts)
{
    // Most quantities have no digit after their unit: nothing more to look at.
    const size_t letter = text.find_first_not_of("0123456789.,-+() \t");
    if (letter == std::string_view::npos || text.find_first_of("0123456789", letter) == std::string_view::npos)
        return false;
    const std::vector<std::string_view> words = words_of(trimmed(text));
    // At least two pairs of number and unit are needed; a single pair such as "10 Nos" is left to
    // tally_read.
    if (words.size() < 4 || words.size() % 2 != 0) return false;
    for (size_t i = 0; i < words.size(); i += 2) {
        const std::string_view number = words[i], unit = words[i + 1];
        if (!numeric_start(number[0]) || numeric_start(unit[0])) return false;
        if (i > 0 && !digit(number[0]) && number[0] != '.') return false;
        double v = 0;
        if (!tally_read(number, TallyValue::Quantity, v)) return false;
        // When a later pair fails, the earlier ones stay in parts, so it may be used only after a
        // true result.
        parts.emplace_back(v, unit);
    }
    return true;
}

// The unit after the number of a quantity text ("10 Nos" gives "Nos"); "" when none.
std::string_view unit_after_number(std::string_view text)
{
    std::string_view t = trimmed(text);
    size_t i = 0;
    while (i < t.size() && (digit(t[i]) || std::string_view(".,-+() \t").find(t[i]) != std::string_view::npos)) ++i;
    return trimmed(t.substr(i));
}

// How many of the chain's smallest unit the unit comes to; a number without a unit is in the
// first. 0 for a unit the chain lacks.
double size_in(const TallyUnitChain& chain, std::string_view unit)
{
    // The chain must not be empty here; both callers test that first.
    if (unit.empty()) return chain.front().second;
    const std::string want = lower(std::string(unit));
    for (const auto& [symbol, size] : chain)
        if (lower(symbol) == want) return size;
    return 0;
}

}

bool tally_item_qty(std::string_view text, const TallyUnitChain* chain, double& out)
{
    out = 0;
    // An empty chain counts as no chain.
    const bool compound = chain && !chain->empty();
    std::vector<std::pair<double, std::string_view>> parts;
    if (compound_parts(text, parts)) {
        if (!compound) return false;
        double total = 0;
        for (const auto& [v, unit] : parts) {
            const double size = size_in(*chain, unit);
            if (size == 0) return false;
            // The sign of the first number covers the whole quantity, so sizes are added without
            // signs: "-2 Box 5 Nos" with Box 10 and Nos 1 is -(20 + 5) = -25.
            total += std::fabs(v) * size;
        }
        // signbit also sees the minus of a zero, so "-0 Box 5 Nos" is -5.
        out = std::signbit(parts.front().first) ? -total : total;
        return std::isfinite(out);
    }
    double v = 0;
    if (!tally_read(text, TallyValue::Quantity, v)) return false;
    if (compound) {
        // A unit is compared only when there is a chain: "2 Box" then gives 2 * 10 = 20. Without
        // one the number is taken whatever unit follows it.
        const double size = size_in(*chain, unit_after_number(text));
        if (size == 0) return false;
        v *= size;
    }
    out = v;
    return std::isfinite(out);
}

bool tally_item_rate(std::string_view text, const TallyUnitChain* chain, double& out)
{
    out = 0;
    double v = 0;
    if (!tally_read(text, TallyValue::Rate, v)) return false;
    if (chain && !chain->empty()) {
        const size_t slash = text.find('/');
        const double size = size_in(*chain, slash == std::string_view::npos ? std::string_view() : trimmed(text.substr(slash + 1)));
        if (size == 0) return false;
        // Rates divide where quantities multiply, so the amount stays the same: 2 Box at 80.00/Box
        // is 160, and so is 20 Nos at 8.
        v /= size;
    }
    out = v;
    return std::isfinite(out);
}

std::string tally_item_value_problem(const std::string& text, TallyValue kind, const std::string& item,
                                     const std::string& unit)
{
    double ignored;
    // tally_read also refuses "2 Box 5 Nos", yet that is a well-formed quantity, so compound_parts
    // is asked before the text is called no number.
    if (!tally_read(text, kind, ignored) && !(kind == TallyValue::Quantity && [&] {
            std::vector<std::pair<double, std::string_view>> parts;
            return compound_parts(text, parts);
        }()))
        return tally_value_problem(text, kind);
    return std::string(kind == TallyValue::Rate ? "Rate" : "Quantity") + " '" + trim(text) + "' is not in " + item +
           "'s unit" + (unit.empty() ? std::string() : " (" + unit + ")");
}

std::string tally_chain_name(const TallyUnitChain& chain)
{
    std::string out;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (i == 0) {
            out = chain[i].first;
            continue;
        }
        // Sizes are all in the smallest unit, so the count in each step is the size before divided
        // by this one: sizes 120, 10 and 1 give 12 and then 10.
        out += " of " + fmt_qty(chain[i - 1].second / chain[i].second) + " " + chain[i].first;
    }
    return out;
}
