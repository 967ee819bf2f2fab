// The HTML page and the XML Spreadsheet 2003 workbook of a report table.
#include "print/report_files.h"

#include <charconv>
#include <cmath>

#include "print/output.h"
#include "util/text.h"

namespace {

// Turns a report table into text for an HTML page or an XML workbook, appended to a string the
// caller passes in. Both writers take the table in pieces: the first piece writes the document
// head, column headers and lead rows, each piece adds its body rows, and the last adds totals,
// closing rows, notes and the end tags. Pieces must therefore come in order, since what the first
// one opens stays open until the last. The whole-table functions call the same writers once with
// both flags true.
const char* const kHtmlHead =
    "</title><style>body{font-family:Segoe UI,Arial,sans-serif;font-size:12px;color:#172e31;margin:24px}"
    "h1{font-size:16px;margin:0;text-align:center}h2{font-size:14px;margin:4px 0 0;text-align:center}"
    ".c{text-align:center;color:#556b68}table{border-collapse:collapse;width:100%;margin-top:12px}"
    "th,td{border:1px solid #c9d6d0;padding:3px 6px}th{background:#e5f1e8}td.r,th.r{text-align:right}"
    "tr.b td{font-weight:bold}tr.t td{font-weight:bold;border-top:2px solid #173a40}"
    "@media print{body{margin:8mm}}</style></head><body>\n";

// The style IDs h, t, b, n and nb are named again in the cells written further down, so an ID
// changed here has to change there too. The Workbook element is left open for the last piece to
// close.
const char* const kXmlHead =
    "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
    "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
    "<Styles><Style ss:ID=\"h\"><Font ss:Bold=\"1\"/><Interior ss:Color=\"#E5F1E8\" ss:Pattern=\"Solid\"/></Style>"
    "<Style ss:ID=\"t\"><Font ss:Bold=\"1\" ss:Size=\"13\"/></Style><Style ss:ID=\"b\"><Font ss:Bold=\"1\"/></Style>"
    "<Style ss:ID=\"n\"><NumberFormat ss:Format=\"#,##0.00\"/></Style>"
    "<Style ss:ID=\"nb\"><Font ss:Bold=\"1\"/><NumberFormat ss:Format=\"#,##0.00\"/></Style></Styles>\n";

// The align string may be shorter than the row: columns past its end count as left-aligned.
bool right_aligned(const RSection& s, size_t column) { return column < s.align.size() && s.align[column] == 'r'; }

// Shortest text that reads back as the same double, never with an exponent.
std::string plain_number(double v)
{
    // Negative zero compares equal to zero, so it is replaced too; the text "(-)0.00" arrives here
    // as one.
    if (v == 0) v = 0;  // no "-0"
    // Fixed notation writes out every place: the largest double has 309 digits and the smallest
    // ones need about 325 characters, so 400 holds any finite value.
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (ec != std::errc()) return "0";
    // to_chars writes no terminating zero, so the length has to come from end.
    return std::string(buf, end);
}

void text_row(std::string& out, const std::string& text, const char* style)
{
    // style goes into the tag as it is: either empty or a whole attribute with its leading blank.
    out += "<Row><Cell";
    out += style;
    out += "><Data ss:Type=\"String\">";
    out += xml_escape(text);
    out += "</Data></Cell></Row>\n";
}

}

std::optional<double> spreadsheet_number(std::string_view text)
{
    std::string t = trim(text);
    // s is a view into t, so t has to stay alive and unchanged while s is read.
    std::string_view s = t;
    bool negative = false;
    if (s.substr(0, 3) == "(-)") {
        negative = true;
        s.remove_prefix(3);
    }
    std::string digits;
    int points = 0;
    bool any_digit = false;
    for (char c : s) {
        // Commas are dropped wherever they stand, without checking the grouping: "(-)1,234.50"
        // leaves "1234.50" and gives -1234.5.
        if (c == ',') continue;
        if (c == '.')
            ++points;
        else if (c >= '0' && c <= '9')
            any_digit = true;
        else
            return std::nullopt;
        digits += c;
    }
    // No point means a whole number and two mean something like "1.2.3"; the digit test refuses a
    // lone ".".
    if (points != 1 || !any_digit) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, std::chars_format::fixed);
    // A number too large for a double fails here and its cell stays text.
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

std::string worksheet_name(std::string_view title)
{
    // With a title of 28 bytes or fewer n equals its size, and title[n] must not be read; hence
    // the test before backing off. If a three-byte character fills bytes 27 to 29, byte 28 is a
    // continuation byte, so n moves back to 27 and the whole character is dropped.
    size_t n = std::min<size_t>(title.size(), 28);
    // Back off over continuation bytes so no character is cut in two.
    if (n < title.size())
        while (n > 0 && (static_cast<unsigned char>(title[n]) & 0xC0) == 0x80) --n;
    std::string name(title.substr(0, n));
    for (char& c : name)
        if (c == '*' || c == '/' || c == ':' || c == '?' || c == '[' || c == '\\' || c == ']') c = ' ';
    // A title such as "***" has become blanks by now and ends as "Report". The name is returned
    // unescaped, and the caller escapes it once when writing the attribute.
    if (trim(xml_escape(name)).empty()) return "Report";
    return name;
}

void html_table_rows(std::string& out, const RSection& section, const RRow& row, std::string_view row_class)
{
    out += "<tr";
    out += row_class;
    out += ">";
    for (size_t i = 0; i < row.cells.size(); ++i) {
        std::string text = xml_escape(trim(row.cells[i]));
        // The indent goes in after escaping, or the ampersand of each "&nbsp;" would itself be
        // escaped. Level 2 gives eight of them.
        if (i == 0)
            for (int k = 0; k < 4 * row.level; ++k) text.insert(0, "&nbsp;");
        out += right_aligned(section, i) ? "<td class=\"r\">" : "<td>";
        out += text;
        out += "</td>";
    }
    out += "</tr>\n";
}

void report_html_piece(std::string& out, const Books& books, const RTable& piece, bool first, bool last)
{
    if (first) {
        out += "<!doctype html><html><head><meta charset=\"utf-8\"><title>";
        out += xml_escape(piece.title);
        // kHtmlHead begins with the closing title tag, so nothing may come between the title text
        // and it.
        out += kHtmlHead;
        out += "<h1>" + xml_escape(company_print_name(books)) + "</h1><h2>" + xml_escape(piece.title) +
               "</h2><div class=\"c\">" + xml_escape(piece.company) + "</div>\n";
    }
    for (const RSection& s : piece.sections) {
        if (first) {
            out += "<table><tr>";
            for (size_t i = 0; i < s.headers.size(); ++i) {
                out += right_aligned(s, i) ? "<th class=\"r\">" : "<th>";
                out += xml_escape(s.headers[i]);
                out += "</th>";
            }
            out += "</tr>\n";
            for (const RRow& r : s.lead) html_table_rows(out, s, r, " class=\"b\"");
        }
        for (const RRow& r : s.rows) html_table_rows(out, s, r, r.bold ? " class=\"b\"" : "");
        // The table element stays open between pieces, so that the rows of the next piece can
        // follow on.
        if (!last) continue;
        if (s.has_total) html_table_rows(out, s, s.total, " class=\"t\"");
        for (const RRow& r : s.closing) html_table_rows(out, s, r, " class=\"t\"");
        out += "</table>\n";
    }
    if (!last) return;
    for (const std::string& note : piece.notes) out += "<p><b>" + xml_escape(note) + "</b></p>\n";
    out += "</body></html>\n";
}

std::string report_html(const Books& books, const RTable& table)
{
    std::string out;
    report_html_piece(out, books, table, true, true);
    return out;
}

void xml_spreadsheet_rows(std::string& out, const RRow& row, bool bold, int level)
{
    out += "<Row>";
    if (row.cells.empty()) {
        out += "</Row>\n";
        return;
    }
    const char* text_style = bold ? " ss:StyleID=\"b\"" : "";
    const char* number_style = bold ? "nb" : "n";
    // A negative level would turn into a huge size_t, hence the max. Level 3 gives six leading
    // blanks.
    std::string first(size_t(2 * std::max(level, 0)), ' ');
    first += trim(row.cells[0]);
    out += "<Cell";
    out += text_style;
    out += "><Data ss:Type=\"String\">" + xml_escape(first) + "</Data></Cell>";
    // The first cell is written as text above even when it looks like an amount; only the later
    // ones are tried as numbers.
    for (size_t i = 1; i < row.cells.size(); ++i) {
        if (std::optional<double> v = spreadsheet_number(row.cells[i])) {
            out += "<Cell ss:StyleID=\"";
            out += number_style;
            out += "\"><Data ss:Type=\"Number\">" + plain_number(*v) + "</Data></Cell>";
        } else {
            out += "<Cell";
            out += text_style;
            out += "><Data ss:Type=\"String\">" + xml_escape(row.cells[i]) + "</Data></Cell>";
        }
    }
    out += "</Row>\n";
}

void report_xml_2003_piece(std::string& out, const Books& books, const RTable& piece, bool first, bool last)
{
    if (first) {
        out += kXmlHead;
        // The name is shortened before it is escaped, so the cut cannot fall inside an entity.
        out += "<Worksheet ss:Name=\"" + xml_escape(worksheet_name(piece.title)) + "\"><Table>\n";
        text_row(out, company_print_name(books), " ss:StyleID=\"t\"");
        text_row(out, piece.title, " ss:StyleID=\"b\"");
        text_row(out, piece.company, "");
        out += "<Row/>\n";
    }
    for (const RSection& s : piece.sections) {
        if (first) {
            if (!s.title.empty()) xml_spreadsheet_rows(out, RRow({s.title}), true, 0);
            out += "<Row>";
            for (const std::string& h : s.headers)
                out += "<Cell ss:StyleID=\"h\"><Data ss:Type=\"String\">" + xml_escape(h) + "</Data></Cell>";
            out += "</Row>\n";
            for (const RRow& r : s.lead) xml_spreadsheet_rows(out, r, true, 0);
        }
        for (const RRow& r : s.rows) xml_spreadsheet_rows(out, r, r.bold, r.level);
        if (!last) continue;
        // Totals and closing rows pass level 0 and bold, whatever their own level and bold fields
        // say; only body rows use theirs.
        if (s.has_total) xml_spreadsheet_rows(out, s.total, true, 0);
        for (const RRow& r : s.closing) xml_spreadsheet_rows(out, r, true, 0);
        out += "<Row/>\n";
    }
    if (!last) return;
    for (const std::string& note : piece.notes) xml_spreadsheet_rows(out, RRow({note}), true, 0);
    out += "</Table></Worksheet>\n</Workbook>\n";
}

std::string report_xml_2003(const Books& books, const RTable& table)
{
    std::string out;
    report_xml_2003_piece(out, books, table, true, true);
    return out;
}
