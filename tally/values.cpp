// Readers of Tally's value texts.
#include "tally/values.h"

#include "core/voucher.h"
#include "util/dates.h"
#include "util/text.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <stdexcept>

namespace {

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
    if (int_to == int_from && !has_frac) return 0;
    // The form from_chars reads: a digit before the point, none after it when there are none.
    std::string s = neg ? "-" : "";
    if (int_to == int_from) s += '0';
    s.append(buf, int_from, (has_frac ? frac_to : int_to) - int_from);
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
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') buf += c;
        else if (c == ' ' && !buf.empty()) break;
        else if (c == '/') break;
        if (buf.size() > 400) break; // no real value is this long
    }
    return buf.empty() ? 0 : leading_decimal(buf);
}

bool tally_amount_readable(const std::string& text)
{
    bool digits = false, started = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits = started = true;
        else if (c == '-' || c == '.') started = true;
        else if (c == ' ' && started) break;
        else if (c == '/') break;
        else if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;
    }
    return digits || trim(text).empty();
}

std::string tally_amount_problem(const std::string& text)
{
    if (tally_amount_readable(text)) return "";
    constexpr size_t kShown = 40;
    return "Amount '" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "' is not a number";
}

int64_t tally_paise_checked(const std::string& text)
{
    if (std::string problem = tally_amount_problem(text); !problem.empty()) throw std::runtime_error(problem);
    return tally_paise(text);
}

int64_t tally_round_paise(double x)
{
    if (std::isnan(x)) return 0;
    if (x > kPaiseLimit) return kPaiseMax;
    if (x < -kPaiseLimit) return -kPaiseMax;
    return static_cast<int64_t>(std::round(x));
}

int64_t tally_paise(const char* text, size_t length)
{
    return tally_round_paise(tally_number(text, length) * 100.0);
}

void add_paise(int64_t& to, int64_t v)
{
    if (__builtin_add_overflow(to, v, &to)) to = v > 0 ? INT64_MAX : INT64_MIN;
}

int64_t paise_diff(int64_t a, int64_t b)
{
    int64_t out;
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
        if (v > 99999999) return 0;
    }
    if (neg || v <= 19009999 || v > 29999999) return 0;
    const int d = static_cast<int>(v);
    return is_valid_date(d) ? d : 0;
}

bool tally_yes(const std::string& text)
{
    return lower(trim(text)) == "yes";
}

std::string tally_ref(const std::string& text)
{
    std::string t = trim(text);
    const std::string l = lower(t);
    if (l == "not applicable" || l == "any") return "";
    return t;
}

std::string gst_duty_head(const std::string& text)
{
    const std::string l = lower(text);
    auto has = [&](const char* part) { return l.find(part) != std::string::npos; };
    if (has("integrated") || l == "igst") return "IGST";
    if (has("central") || l == "cgst") return "CGST";
    if (has("state") || l.starts_with("ut") || has("sgst")) return "SGST/UTGST";
    if (has("cess")) return "Cess";
    return "";
}

std::string tally_voucher_base(const std::map<std::string, std::string>& parent_of, const std::string& start)
{
    std::string name = start;
    for (int step = 0; step < 10; ++step) {
        const std::string key = lower(name);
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
