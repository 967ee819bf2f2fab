// The CSV text of a report table.
#include "reports/csv.h"

#include "util/text.h"

namespace {

// A sign, digits with grouping commas and at most one decimal point, an optional "%":
// the amounts, counts and percentages the builders write.
bool plain_number(std::string_view s)
{
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
    if (!s.empty() && s.back() == '%') s.remove_suffix(1);
    bool digit = false, point = false;
    for (char c : s) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else if (c != ',')
            return false;
    }
    return digit;
}

// Whether a spreadsheet would read the text as a formula: it wants an apostrophe.
bool wants_apostrophe(std::string_view text)
{
    if (text.empty()) return false;
    const char c = text.front();
    const bool risky = c == '=' || c == '@' || c == '+' || c == '-' || c == '\t' || c == '\r';
    return risky && !plain_number(text);
}

// The text quoted, each double quote doubled, appended where it is written.
void quote_into(std::string& out, std::string_view text)
{
    out += '"';
    for (size_t at = 0;;) {
        const size_t q = text.find('"', at);
        if (q == std::string_view::npos) {
            out.append(text.substr(at));
            break;
        }
        out.append(text.substr(at, q + 1 - at));
        out += '"';
        at = q + 1;
    }
    out += '"';
}

void field(std::string& out, std::string_view text)
{
    if (!wants_apostrophe(text)) {
        quote_into(out, text);
        return;
    }
    std::string safe = "'";
    safe.append(text);
    quote_into(out, safe);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The cell without the blanks, tabs, carriage returns and line feeds around it, as trim gives it.
std::string_view trimmed(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && is_blank(s[b])) ++b;
    while (e > b && is_blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

}

std::string formula_safe(std::string_view text)
{
    if (!wants_apostrophe(text)) return std::string(text);
    return "'" + std::string(text);
}

std::string csv_quote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    quote_into(out, text);
    return out;
}

void csv_row(std::string& out, const RRow& row)
{
    for (size_t i = 0; i < row.cells.size(); ++i) {
        if (i > 0) out += ',';
        field(out, trimmed(row.cells[i]));
    }
    out += '\n';
}

void csv_piece(std::string& out, const RTable& piece, bool first, bool last)
{
    if (first) {
        field(out, piece.title);
        out += '\n';
        field(out, piece.company);
        out += '\n';
    }
    for (const RSection& s : piece.sections) {
        if (first) {
            out += '\n';
            for (size_t i = 0; i < s.headers.size(); ++i) {
                if (i > 0) out += ',';
                field(out, s.headers[i]);
            }
            out += '\n';
            for (const RRow& r : s.lead) csv_row(out, r);
        }
        for (const RRow& r : s.rows) csv_row(out, r);
        if (!last) continue;
        if (s.has_total) csv_row(out, s.total);
        for (const RRow& r : s.closing) csv_row(out, r);
    }
    if (!last) return;
    for (const std::string& note : piece.notes) {
        field(out, note);
        out += '\n';
    }
}

std::string report_csv(const RTable& table)
{
    std::string out;
    csv_piece(out, table, true, true);
    return out;
}
