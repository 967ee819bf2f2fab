// The producer statements kept in tests/data/statements with the truth of
// every row (tests/import/statements/make_producer_statements.py,
// make_more_statements.py, make_heldout_statements.py and
// make_further_statements.py wrote them):
// their names and CSV rows, and the party a UPI row names.
#pragma once
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/kit/tempdir.h"

namespace producerfiles {

struct Fixture {
    const char* name;
    const char* what;
    // Held to the bar (one narration or reference in fifty, whole party
    // names); when false the texts that differ are only counted and printed,
    // dates, amounts and directions are held all the same.
    bool texts_held = true;
};

inline const std::vector<Fixture>& fixtures()
{
    static const std::vector<Fixture> all = {
        {"wk_hdfc", "wkhtmltopdf: blanks mapped to TAB, a row broken across pages without headings, a total line"},
        {"chrome_sbi", "Chromium: justified narrations cut anywhere, the reference a padding's width after them, "
                       "Date under Value on every page, a total line"},
        {"weasy_axis", "WeasyPrint: kerned blanks, a total line"},
        {"latex_pnb", "pdflatex longtable: justified narrations, two-line headings on every page, a total line"},
        {"rl_kotak", "ReportLab table in narrow columns"},
        {"lo_canara", "LibreOffice Writer without cell padding: a full narration line up to the reference"},
    };
    return all;
}

// Statements of make_more_statements.py, make_heldout_statements.py and
// make_further_statements.py: passbooks and statements laid out by producers
// the list above does not use, the last eight with parties and narrations of
// their own.
inline const std::vector<Fixture>& more_fixtures()
{
    static const std::vector<Fixture> all = {
        {"ps_passbook", "enscript and ps2pdf: a Courier passbook in fixed columns, narrations cut every 30 "
                        "characters, the cheque column one blank to the right"},
        {"fop_boi", "Apache FOP: the value date under the date in one cell, justified narrations in a narrow "
                    "cell a few points before the cheque number, a rule of dashes under the last row"},
        {"js_union", "jsPDF autotable: a two-line heading repeated on every page, a Tran Type column, INR "
                     "drawn apart before every amount, party names cut across lines"},
        {"gs_fop_boi", "the FOP layout with dates as 01 Apr 2026 (the value date under the date) re-distilled "
                       "by Ghostscript with its fonts embedded"},
        {"pdfbox_sbi", "PDFBox drawing each field in Liberation Mono: narrations cut every 30 characters, the "
                       "reference one blank to the right, Cheque No. alone on the heading's second line"},
        {"xe_hdfc", "XeLaTeX longtable in an OpenType font: justified narrations in a 108 pt cell, the "
                    "reference a few points after a full line"},
        {"gropdf_federal", "groff -ms with tbl straight to PDF: a boxed table, dates as dd/mm/yy, narrations filled "
                           "in a narrow block broken after slashes and hyphens, the balance with a Cr suffix"},
        {"cairo_icici", "cairo drawing its own layout: a serial number, value and transaction dates, centred "
                        "two-line headings on every page, remarks cut at the cell's width anywhere, a page total "
                        "and page number under each page"},
        {"adoc_kotak", "asciidoctor-pdf: a striped boxed table with a serial number, dates as 01-Jul-2026, "
                       "long references wrapped in their cell"},
        {"rst_baroda", "rst2pdf's csv-table: TRAN DATE and VALUE DATE, upper-case headings wrapped in narrow "
                       "columns, UPI ids drawn as links, cheque and reference numbers wrapped in their cell"},
        {"calc_indian", "LibreOffice Calc printing a bordered sheet: POST DATE before VALUE DATE, details wrapped "
                        "by the cell and long words cut where it ends, the heading row on every page, the balance "
                        "with CR in its cell, a page number in the footer"},
        {"perl_canara", "Perl's PDF::Builder in Helvetica: the head block's period and opening balance on one "
                        "line, narrations wrapped at blanks and after slashes, the heading on every page"},
        {"lua_sbi", "LuaLaTeX with pdflscape: a landscape statement stored as portrait pages turned by Rotate 90, "
                    "the table drawn turned a quarter, value dates after the transaction dates"},
        {"prawn_hdfc", "Ruby's Prawn table rewritten by qpdf into object streams: dates as dd/mm/yy, Chq./Ref.No. "
                       "before Value Dt, Withdrawal Amt. over two lines"},
    };
    return all;
}

inline std::string path_of(const std::string& name, const char* ext)
{
    return std::string(TAMSO_TEST_DATA) + "/statements/" + name + ext;
}

using Fields = std::vector<std::string>;
enum { c_date, c_narration, c_ref, c_debit, c_credit, c_balance };

// The rows of a CSV file, the heading first: fields split at commas outside double quotes.
inline std::vector<Fields> read_csv(const std::string& path)
{
    const std::string text = kit::read_file(path);
    std::vector<Fields> rows;
    Fields row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',' || c == '\n') {
            row.push_back(std::move(field));
            field.clear();
            if (c == '\n') {
                rows.push_back(std::move(row));
                row.clear();
            }
        } else if (c != '\r') {
            field += c;
        }
    }
    return rows;
}

inline int date_of(const Fields& row)
{
    const std::string& d = row[c_date];   // yyyy-mm-dd
    return std::stoi(d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2));
}

// The row's amount in paise: money in positive.
inline int64_t amount_of(const Fields& row)
{
    auto paise = [](const std::string& s) {
        int64_t v = 0;
        for (char c : s)
            if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
        return v;
    };
    return row[c_debit].empty() ? paise(row[c_credit]) : -paise(row[c_debit]);
}

// True when the text holds a character that shows nothing or is no letter: a
// control or format character (soft hyphen, zero-width and direction marks,
// overrides, isolates, byte order mark, tags), a non-character, a private-use
// code point, or bytes that are no UTF-8.
inline bool has_hidden_character(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        const std::size_t len = c < 0x80 ? 1 : c >= 0xC2 && c < 0xE0 ? 2 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xF0 && c < 0xF5 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return true;
        std::uint32_t cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
        for (std::size_t k = 1; k < len; ++k) {
            const unsigned char b = static_cast<unsigned char>(s[i + k]);
            if ((b & 0xC0) != 0x80) return true;
            cp = (cp << 6) | (b & 0x3F);
        }
        i += len;
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
        const bool format = cp == 0xAD || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x202A && cp <= 0x202E) ||
                            (cp >= 0x2060 && cp <= 0x206F) || cp == 0xFEFF || (cp >= 0xFFF9 && cp <= 0xFFFB) ||
                            (cp >= 0xE0000 && cp <= 0xE007F);
        const bool none = (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE || (cp >= 0xD800 && cp <= 0xF8FF) ||
                          cp >= 0xF0000;
        if (control || format || none) return true;
    }
    return false;
}

// The UPI party's name in title case: "UPI/CR/<number>/<NAME>/..."; empty for other rows.
inline std::string upi_party(const std::string& narration)
{
    if (narration.rfind("UPI/", 0) != 0) return {};
    std::vector<std::string> fields;
    for (std::size_t i = 0, j; i <= narration.size(); i = j + 1) {
        j = std::min(narration.find('/', i), narration.size());
        fields.push_back(narration.substr(i, j - i));
    }
    if (fields.size() < 4) return {};
    std::string out;
    bool start = true;
    for (char c : fields[3]) {
        out += start ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return out;
}

}
