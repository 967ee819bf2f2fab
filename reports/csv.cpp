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

void field(std::string& out, std::string_view text) { out += csv_quote(formula_safe(text)); }

}

std::string formula_safe(std::string_view text)
{
    if (text.empty()) return {};
    const char c = text.front();
    const bool risky = c == '=' || c == '@' || c == '+' || c == '-' || c == '\t' || c == '\r';
    if (!risky || plain_number(text)) return std::string(text);
    return "'" + std::string(text);
}

std::string csv_quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

void csv_row(std::string& out, const RRow& row)
{
    for (size_t i = 0; i < row.cells.size(); ++i) {
        if (i > 0) out += ',';
        field(out, trim(row.cells[i]));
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
