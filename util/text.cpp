// Trimming, case folding, name keys and the phone and e-mail cleaners.
// Locale plays no part: only ASCII bytes are classified or folded.
#include "util/text.h"

#include <stdexcept>

namespace {

bool is_trim_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Bytes from 0x80 up pass unchanged, so letters outside ASCII keep their case and the comparisons
// built on this tell their capital and small forms apart.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool equal_nocase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

}

std::string trim(std::string_view s)
{
    // The second loop stops at b, so a text of blanks alone ends with b == e and gives an empty
    // string.
    size_t b = 0, e = s.size();
    while (b < e && is_trim_blank(s[b])) ++b;
    while (e > b && is_trim_blank(s[e - 1])) --e;
    return std::string(s.substr(b, e - b));
}

std::string lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out) c = fold(c);
    return out;
}

std::string join(const std::vector<std::string>& parts, std::string_view sep)
{
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += sep;
        out += parts[i];
    }
    return out;
}

// Reduces a name to what counts when names are compared: ASCII letters in small form, digits, and
// the bytes of non-ASCII characters. Blanks and punctuation vanish, so "A.B. Traders-2" and "ab
// traders 2" both give "abtraders2"; a name of punctuation alone gives an empty key.
std::string name_key(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x80 || is_digit(c) || (c >= 'a' && c <= 'z')) out += c;
        else if (c >= 'A' && c <= 'Z') out += fold(c);
    }
    return out;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && equal_nocase(s.substr(0, prefix.size()), prefix);
}

bool contains_nocase(std::string_view s, std::string_view part)
{
    if (part.empty()) return true;
    // Written as a sum because s.size() - part.size() would wrap to a huge number when part is the
    // longer one.
    for (size_t i = 0; i + part.size() <= s.size(); ++i)
        if (equal_nocase(s.substr(i, part.size()), part)) return true;
    return false;
}

// Expects digits only, as clean_phones collects them. An empty piece adds nothing, and list
// changes only after the length check has passed.
void clean_phone(std::string& list, std::string_view digits)
{
    if (digits.empty()) return;
    std::string_view d = digits;
    // The prefix is judged together with the length: 91 goes only from 12 digits and a leading 0
    // only from 11, so a ten-digit number that itself begins with 91 stays whole.
    if (d.size() == 12 && d.substr(0, 2) == "91") d.remove_prefix(2);
    else if (d.size() == 11 && d[0] == '0') d.remove_prefix(1);
    if (d.size() != 10)
        throw std::runtime_error("Phone / mobile should have 10 digits (" + std::string(digits) + ")");
    if (!list.empty()) list += ", ";
    list += d;
}

// Digits gather in current until a comma, slash or semicolon closes the number. A blank does not
// separate: two ten-digit numbers with just a blank between them run together into 20 digits and
// are refused.
std::string clean_phones(std::string_view s)
{
    std::string list, current;
    for (char c : s) {
        if (is_digit(c)) {
            current += c;
        } else if (c == ',' || c == '/' || c == ';') {
            clean_phone(list, current);
            current.clear();
        } else if (c != ' ' && c != '(' && c != ')' && c != '+' && c != '-') {
            throw std::runtime_error("Phone / mobile can have only digits");
        }
    }
    // The last number has no separator after it, so it is handed over here.
    clean_phone(list, current);
    return list;
}

void clean_email(std::string& list, std::string_view piece)
{
    size_t b = 0, e = piece.size();
    while (b < e && piece[b] == ' ') ++b;
    while (e > b && piece[e - 1] == ' ') --e;
    // Blank pieces are skipped, so doubled or trailing separators do no harm. Only spaces were
    // trimmed above; a tab at either end remains and is refused below.
    if (b == e) return;
    std::string a = lower(piece.substr(b, e - b));

    size_t at = a.find('@');
    // Exactly one @ is accepted, and not as the first character.
    bool ok = at != std::string::npos && at > 0 && a.find('@', at + 1) == std::string::npos;
    for (char c : a)
        if (static_cast<unsigned char>(c) <= 0x20) ok = false;  // blanks and control bytes
    size_t dot = ok ? a.find('.', at + 2) : std::string::npos;
    ok = ok && dot != std::string::npos && dot + 1 < a.size() && a.back() != '.';
    if (!ok) throw std::runtime_error("E-mail should be like name@example.com (" + a + ")");
    if (!list.empty()) list += ", ";
    list += a;
}

std::string clean_emails(std::string_view s)
{
    std::string list;
    size_t start = 0;
    // Runs one step past the last character so that the final piece is handled like the others;
    // the size test comes first and keeps s[i] within bounds.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == ',' || s[i] == ';') {
            clean_email(list, s.substr(start, i - start));
            start = i + 1;
        }
    }
    return list;
}

std::string url_encode(std::string_view s)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(s.size() * 3);
    // Taking bytes as unsigned keeps c >> 4 within 0 to 15, the range of hex. A blank becomes %20,
    // and each byte of a UTF-8 character gets its own escape.
    for (unsigned char c : s) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '.' || c == '_' || c == '~';
        if (keep) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string concat(std::initializer_list<std::string_view> parts)
{
    std::string s;
    for (std::string_view p : parts) s += p;
    return s;
}
