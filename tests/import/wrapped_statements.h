// Bank statements as banks lay them out, made two ways from one CSV: a text
// layout in a monospaced font written by a small PDF writer here (narrations
// cut every 28 characters, inside a word or at a blank, a cheque column left
// of the narration, one amount column with Dr or Cr, page totals, carried and
// brought forward lines and a footer on every page), and a sheet that
// LibreOffice Calc lays out and prints (narrations word-wrapped in their cell,
// a Dr/Cr column, page totals and carried forward rows before each page break).
// Neither has an opening row: the first row is a deposit marked Cr.
#pragma once
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/import/pdf_maker.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/statement_pdf.h"
#include "tests/kit/tempdir.h"
#include "util/dates.h"

namespace wraptest {

// Columns of the CSV.
enum { c_date, c_cheque, c_narration, c_amount, c_mark, c_balance };

inline std::string indian_amount(long long paise) { return kit::indian_amount(paise); }

// The party of a UPI row as the import names its ledger.
inline const char* const parties[] = {"RAMESH KUMAR",  "SHREE GANESH TRADERS", "SUNITA DEVI",         "KAVERI STORES",
                                      "ANIL SHARMA",   "PRIYA MEDICALS",       "MAHALAXMI ENTERPRISES"};
inline const char* const party_names[] = {"Ramesh Kumar", "Shree Ganesh Traders", "Sunita Devi", "Kaveri Stores",
                                          "Anil Sharma",  "Priya Medicals",       "Mahalaxmi Enterprises"};

// n rows (and the heading), two a day from first (yyyymmdd); the balance from
// 1,00,000.00 never falls below zero. The first row is a UPI deposit of 9,425.03.
inline std::vector<kit::CsvRow> wrapped_rows(int n, unsigned seed = 3, int first = 20261001)
{
    std::mt19937 rng(seed);
    std::vector<kit::CsvRow> rows;
    rows.push_back({"Date", "Chq No", "Narration", "Amount", "Dr/Cr", "Balance"});
    long long balance = 10000000;
    const char* banks[] = {"YESB", "SBIN", "HDFC", "ICIC"};
    for (int i = 0; i < n; ++i) {
        const int d = add_days(first, i / 2);
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/%04d", d % 100, d / 100 % 100, d / 10000);
        const int p = static_cast<int>(rng() % 7);
        const std::string party = parties[p];
        char ref[24];
        std::snprintf(ref, sizeof ref, "%06u%06u", static_cast<unsigned>(rng() % 1000000), static_cast<unsigned>(i));
        long long amount = i == 0 ? 942503 : 100 + static_cast<long long>(rng() % 3000000);
        const int kind = i == 0 ? 1 : static_cast<int>(rng() % 6);
        bool out = kind == 0 || kind == 3 || kind == 5 || (kind == 2 && rng() % 2 == 0);
        if (out && amount > balance) out = false;
        std::string narration, cheque;
        std::string handle = party.substr(0, party.find(' '));
        for (char& c : handle) c = static_cast<char>(c - 'A' + 'a');
        const std::string bank = banks[rng() % 4];
        switch (kind) {
        case 0:
        case 1: {
            std::string b = bank;
            for (char& c : b) c = static_cast<char>(c - 'A' + 'a');
            narration = std::string(out ? "UPI/DR/" : "UPI/CR/") + ref + "/" + party + "/" + bank + "/" + handle +
                        std::to_string(p) + "@ok" + b;
            break;
        }
        case 2:
            narration = "NEFT/N" + std::string(ref) + "/" + party + " PAYMENT";
            break;
        case 3:
            narration = "CHQ PAID TO " + party + " FOR GOODS";
            cheque = std::to_string(100000 + rng() % 900000);
            break;
        case 4:
            narration = out ? "CASH WITHDRAWAL AT BRANCH" : "BY CASH DEPOSIT AT BRANCH";
            break;
        default:
            narration = out ? "SMS ALERT CHARGES" : "CHQ DEPOSIT CLEARING";
            if (!out) cheque = std::to_string(100000 + rng() % 900000);
            break;
        }
        balance += out ? -amount : amount;
        rows.push_back({date, cheque, narration, indian_amount(amount), out ? "Dr" : "Cr", indian_amount(balance)});
    }
    return rows;
}

// The text layout: 28 characters of narration a line, as a bank's printer cuts them.
inline constexpr std::size_t text_wrap = 28;

inline std::vector<std::string> cut_every(const std::string& s, std::size_t n)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size(); i += n) out.push_back(s.substr(i, n));
    return out;
}

inline void put_at(std::string& line, std::size_t col, const std::string& text)
{
    if (line.size() < col + text.size()) line.resize(col + text.size(), ' ');
    line.replace(col, text.size(), text);
}

inline void put_right(std::string& line, std::size_t end_col, const std::string& text)
{
    put_at(line, end_col - text.size(), text);
}

// The statement as lines of text, pages of at most 46 lines of rows.
inline std::vector<std::vector<std::string>> text_pages(const std::vector<kit::CsvRow>& rows)
{
    std::vector<std::vector<std::string>> pages;
    std::vector<std::vector<std::string>> blocks;   // each row's printed lines
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const kit::CsvRow& r = rows[i];
        std::vector<std::string> lines;
        const std::vector<std::string> pieces = cut_every(r[c_narration], text_wrap);
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            std::string line;
            if (k == 0) {
                put_at(line, 0, r[c_date]);
                put_at(line, 12, r[c_cheque]);
            }
            put_at(line, 20, pieces[k]);
            if (k == 0) {
                put_right(line, 66, r[c_amount] + " " + r[c_mark]);
                put_right(line, 86, r[c_balance] + " Cr");
            }
            lines.push_back(line);
        }
        blocks.push_back(lines);
    }
    constexpr std::size_t room = 46;
    std::size_t b = 0;
    std::string carried;
    while (b < blocks.size()) {
        std::vector<std::string> page = {"STATE BANK OF TESTING", "A/C No.: XXXXXX7890   IFSC: SBIN0004321", "",
                                         "Date        Chq No  Narration                      Amount  Dr/Cr     "
                                         "   Balance"};
        if (!carried.empty()) {
            std::string line;
            put_at(line, 20, "Brought forward");
            put_right(line, 86, carried);
            page.push_back(line);
        }
        std::size_t used = 0;
        long long total = 0;
        std::size_t first_row = b;
        while (b < blocks.size() && used + blocks[b].size() <= room) {
            used += blocks[b].size();
            for (const std::string& l : blocks[b]) page.push_back(l);
            ++b;
        }
        for (std::size_t i = first_row; i < b; ++i) {
            long long v = 0;
            for (char c : rows[i + 1][c_amount])
                if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
            total += rows[i + 1][c_mark] == "Dr" ? -v : v;
        }
        std::string line;
        put_at(line, 20, "Page Total");
        char t[32];
        std::snprintf(t, sizeof t, "%lld.%02lld %s", (total < 0 ? -total : total) / 100, (total < 0 ? -total : total) % 100,
                      total < 0 ? "Dr" : "Cr");
        put_right(line, 66, t);
        page.push_back(line);
        if (b < blocks.size()) {
            carried = rows[b][c_balance] + " Cr";
            line.clear();
            put_at(line, 20, "Carried forward");
            put_right(line, 86, carried);
            page.push_back(line);
            line.clear();
            put_at(line, 20, "Continued on next page");
            page.push_back(line);
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

inline std::string pdf_string(const std::string& s)
{
    std::string out = "(";
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

// The lines in Courier 8 (widths given), ten points apart, each line one
// string as a text printer writes it; "Page n of m" at the same place on
// every page, right below the 46 lines of rows.
inline std::string text_statement_pdf(const std::vector<kit::CsvRow>& rows)
{
    const std::vector<std::vector<std::string>> pages = text_pages(rows);
    std::map<int, std::string> objs;
    std::string widths = "[";
    for (int c = 32; c <= 126; ++c) widths += " 600";
    widths += " ]";
    objs[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 /LastChar 126 /Widths " + widths + " >>";
    std::string kids;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        const int page_obj = 10 + 2 * static_cast<int>(p), content_obj = page_obj + 1;
        std::string content;
        double y = 800;
        for (const std::string& line : pages[p]) {
            if (!line.empty())
                content += "BT /F1 8 Tf 36 " + std::to_string(y) + " Td " + pdf_string(line) + " Tj ET\n";
            y -= 10;
        }
        content += "BT /F1 8 Tf 36 " + std::to_string(800 - 10.0 * 53) + " Td " +
                   pdf_string("Page " + std::to_string(p + 1) + " of " + std::to_string(pages.size()) +
                              "   This is a computer generated statement") +
                   " Tj ET\n";
        objs[page_obj] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                         "/Contents " + std::to_string(content_obj) + " 0 R >>";
        objs[content_obj] = pdftest::stream_body(content);
        kids += std::to_string(page_obj) + " 0 R ";
    }
    objs[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    objs[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    return pdftest::make_pdf(objs);
}

inline std::string xml_text(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out += c;
    }
    return out;
}

// The rows as a flat OpenDocument sheet: every cell text, the narration
// wrapped in a column 1.6 inches wide, ten rows a page, each page closed by a
// "Page Total" row and a "Carried forward" row and the next one opened by a
// "Brought forward" row.
inline std::string calc_sheet(const std::vector<kit::CsvRow>& rows)
{
    auto cell = [](const std::string& t, const char* style) {
        return std::string("<table:table-cell table:style-name=\"") + style +
               "\" office:value-type=\"string\"><text:p>" + xml_text(t) + "</text:p></table:table-cell>";
    };
    auto row = [&](const kit::CsvRow& r, bool page_break) {
        return std::string("<table:table-row table:style-name=\"") + (page_break ? "ro2" : "ro1") + "\">" +
               cell(r[0], "pl") + cell(r[1], "pl") + cell(r[2], "wr") + cell(r[3], "rt") + cell(r[4], "pl") +
               cell(r[5], "rt") + "</table:table-row>\n";
    };
    std::string body = row(rows[0], false);
    long long total = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const bool new_page = i > 1 && (i - 1) % 10 == 0;
        if (new_page) body += row({"", "", "Brought forward", "", "", rows[i - 1][c_balance]}, true);
        body += row(rows[i], false);
        long long v = 0;
        for (char c : rows[i][c_amount])
            if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
        total += rows[i][c_mark] == "Dr" ? -v : v;
        if (i % 10 == 0 || i + 1 == rows.size()) {
            body += row({"", "", "Page Total", indian_amount(total < 0 ? -total : total), total < 0 ? "Dr" : "Cr", ""},
                        false);
            if (i + 1 < rows.size()) body += row({"", "", "Carried forward", "", "", rows[i][c_balance]}, false);
            total = 0;
        }
    }
    std::string cols;
    const double widths[] = {0.8, 0.6, 1.6, 0.9, 0.4, 1.0};
    for (int i = 0; i < 6; ++i)
        cols += "<style:style style:name=\"co" + std::to_string(i) +
                "\" style:family=\"table-column\"><style:table-column-properties style:column-width=\"" +
                std::to_string(widths[i]) + "in\"/></style:style>";
    std::string columns;
    for (int i = 0; i < 6; ++i) columns += "<table:table-column table:style-name=\"co" + std::to_string(i) + "\"/>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">\n<office:automatic-styles>" +
           cols +
           "<style:style style:name=\"ro1\" style:family=\"table-row\"><style:table-row-properties "
           "style:use-optimal-row-height=\"true\"/></style:style>"
           "<style:style style:name=\"ro2\" style:family=\"table-row\"><style:table-row-properties "
           "fo:break-before=\"page\" style:use-optimal-row-height=\"true\"/></style:style>"
           "<style:style style:name=\"wr\" style:family=\"table-cell\"><style:table-cell-properties "
           "fo:wrap-option=\"wrap\" style:vertical-align=\"top\"/><style:text-properties fo:font-size=\"8pt\"/></style:style>"
           "<style:style style:name=\"pl\" style:family=\"table-cell\"><style:table-cell-properties "
           "style:vertical-align=\"top\"/><style:text-properties fo:font-size=\"8pt\"/></style:style>"
           "<style:style style:name=\"rt\" style:family=\"table-cell\"><style:table-cell-properties "
           "style:vertical-align=\"top\"/><style:paragraph-properties fo:text-align=\"end\"/><style:text-properties "
           "fo:font-size=\"8pt\"/></style:style>\n</office:automatic-styles>\n"
           "<office:body><office:spreadsheet><table:table table:name=\"Statement\">" +
           columns + "\n" + body + "</table:table></office:spreadsheet></office:body></office:document>\n";
}

// LibreOffice Calc's PDF of the sheet, written beside it; empty when soffice is
// missing or failed.
inline std::string calc_statement_pdf(const std::string& dir, const std::vector<kit::CsvRow>& rows,
                                      const std::string& name = "calc_statement")
{
    const std::string fods = dir + "/" + name + ".fods";
    if (!kit::write_file(fods, calc_sheet(rows))) return {};
    const std::string cmd = "cd '" + dir + "' && HOME='" + dir + "' soffice -env:UserInstallation=file://" + dir +
                            "/lo-profile --headless --convert-to pdf --outdir '" + dir + "' '" + name + ".fods'";
    std::string out;
    if (kit::run_tool(cmd, &out) != 0) return {};
    const std::string pdf = dir + "/" + name + ".pdf";
    return kit::read_file(pdf).empty() ? std::string() : pdf;
}

}
