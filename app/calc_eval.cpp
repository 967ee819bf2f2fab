// The calculator's recursive-descent evaluator and its result text. Numbers are
// read with from_chars, so the user's locale never changes what a point means;
// bracket and sign nesting is bounded so that no typed text can exhaust the stack.
#include "app/calc_eval.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "util/text.h"

namespace {

// Blanks and commas may stand wherever a token may start.
void skip(CalcParser& p)
{
    while (p.pos < p.text.size() && (p.text[p.pos] == ' ' || p.text[p.pos] == '\t' || p.text[p.pos] == ','))
        ++p.pos;
}

bool at(const CalcParser& p, char c) { return p.pos < p.text.size() && p.text[p.pos] == c; }

// The whole character (UTF-8 sequence) starting at pos, for error messages.
std::string char_at(std::string_view s, size_t pos)
{
    auto lead = static_cast<unsigned char>(s[pos]);
    // The lead byte's high bits give the length: 0xE2 shifted right by 4 is 0xE, so 3 bytes. A
    // stray continuation byte counts as one character, and the loop below stops early on a cut
    // sequence.
    size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    size_t end = pos + 1;
    while (end < s.size() && end < pos + len && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) ++end;
    return std::string(s.substr(pos, end - pos));
}

std::string unexpected(const CalcParser& p, size_t pos) { return "Unexpected '" + char_at(p.text, pos) + "'"; }

bool is_number_char(char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; }

}

// Signs and brackets recurse, so depth counts both and is given back once the inner part is read.
// The value is returned undivided with marked set, because only the caller knows whether "18%"
// means 0.18 or a share of a running total.
double calc_factor(CalcParser& p, bool& marked)
{
    marked = false;
    skip(p);
    if (p.pos >= p.text.size()) {
        p.error = "Incomplete calculation";
        return 0;
    }
    char c = p.text[p.pos];
    double v = 0;
    if (c == '-' || c == '+' || c == '(') {
        if (p.depth >= calc_max_depth) {
            // Stop reading: the outer brackets would otherwise report what is left.
            p.too_deep = true;
            p.error = calc_too_deep;
            p.pos = p.text.size();
            return 0;
        }
        ++p.depth;
        ++p.pos;
        if (c == '(') {
            v = calc_expr(p);
            skip(p);
            if (at(p, ')'))
                ++p.pos;
            else
                p.error = "Missing )";
        } else {
            // The inner factor takes the percent mark and passes it out through marked, so "-5%"
            // comes back as -5, marked.
            v = calc_factor(p, marked);
            if (c == '-') v = -v;
        }
        --p.depth;
    } else {
        size_t start = p.pos;
        std::string digits;
        while (p.pos < p.text.size() && is_number_char(p.text[p.pos])) {
            // Grouping commas are dropped wherever they stand, so "1,200" and "12,00" both read as
            // 1200.
            if (p.text[p.pos] != ',') digits += p.text[p.pos];
            ++p.pos;
        }
        if (p.pos == start) {
            p.error = unexpected(p, start);
            return 0;
        }
        // The leading valid part counts: "1.2.3" reads as 1.2, a lone "." as 0.
        auto r = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::fixed);
        if (r.ec == std::errc::result_out_of_range) v = std::numeric_limits<double>::infinity();
        else if (r.ec != std::errc()) v = 0;
    }
    skip(p);
    // One mark per factor: in "5%%" the second "%" stays unread and calc_eval reports it as
    // unexpected.
    if (!marked && at(p, '%')) {
        ++p.pos;
        marked = true;
    }
    return v;
}

double calc_term(CalcParser& p, bool apply_own_mark, bool& marked)
{
    bool first_marked = false;
    double v = calc_factor(p, first_marked);
    bool operated = false;
    for (;;) {
        skip(p);
        if (p.pos >= p.text.size()) break;
        char op = p.text[p.pos];
        if (op != '*' && op != 'x' && op != 'X' && op != '/') break;
        ++p.pos;
        // The first factor's mark waits until an operator shows that it is not alone: "50%*200"
        // becomes 0.5 * 200 = 100. Clearing the flag keeps a later operator from dividing again.
        if (first_marked) {
            v /= 100;
            first_marked = false;
        }
        bool factor_marked = false;
        double f = calc_factor(p, factor_marked);
        if (factor_marked) f /= 100;
        operated = true;
        if (op != '/') {
            v *= f;
        } else if (f == 0) {
            p.error = "Cannot divide by zero";
            // Parsing goes on with 0 in place of an infinity or NaN; the error already set makes
            // calc_eval fail.
            v = 0;
        } else {
            v /= f;
        }
    }
    marked = false;
    if (!operated && first_marked) {
        if (apply_own_mark)
            v /= 100;
        else
            marked = true;
    }
    return v;
}

// Nothing stands before the first term, so it takes its own hundredth: "10%+5" is 5.1. Later marks
// work on the running value: "100+10%+10%" goes 100, 110, 121.
double calc_expr(CalcParser& p)
{
    bool unused = false;
    double v = calc_term(p, true, unused);
    for (;;) {
        skip(p);
        if (!at(p, '+') && !at(p, '-')) break;
        char op = p.text[p.pos++];
        bool marked = false;
        double t = calc_term(p, false, marked);
        // "3600+18%" adds 18 percent of what stands before it.
        double d = marked ? v * t / 100 : t;
        v = op == '+' ? v + d : v - d;
    }
    return v;
}

bool calc_eval(std::string_view text, double& value, std::string& error)
{
    std::string trimmed = trim(text);
    if (trimmed.empty()) {
        value = 0;
        error = "Type a calculation, e.g. 1200*3+18%";
        return false;
    }
    // The parser only views the text, so trimmed must outlive it.
    CalcParser p;
    p.text = trimmed;
    value = calc_expr(p);
    skip(p);
    // The unwinding brackets have each replaced the message with "Missing )", so it is set again
    // here. Leftover text and size are checked only when no earlier error stands.
    if (p.too_deep) {
        p.error = calc_too_deep;
    } else if (p.error.empty()) {
        if (p.pos < p.text.size())
            p.error = unexpected(p, p.pos);
        else if (!std::isfinite(value) || std::fabs(value) >= 1e15)
            p.error = "Too large - the calculator works up to 1,000 lakh crore";
    }
    error = std::move(p.error);
    return error.empty();
}

std::string calc_result_text(double value)
{
    // The longest finite double has 309 digits before the point; sign, point and two decimals
    // still fit.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    if (r.ec != std::errc()) return "0";
    std::string s(buf, r.ptr);
    // The point stops the trimming, so 100.00 gives "100" and not "1".
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    // A small negative such as -0.001 rounds to "-0.00" and is trimmed to "-0".
    if (s == "-0") s = "0";
    return s;
}
