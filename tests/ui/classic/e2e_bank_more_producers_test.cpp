// More kept producer statements (a Courier passbook through enscript and
// ps2pdf, Apache FOP with the value date under the date, jsPDF's autotable with
// a Tran Type column and "INR" before the amounts, Ghostscript re-distilling,
// PDFBox, XeLaTeX, groff's gropdf, cairo with the value date's column first,
// asciidoctor-pdf, rst2pdf, LibreOffice Calc, PDF::Builder, LuaLaTeX with
// landscape pages turned by their Rotate, Prawn rewritten by qpdf)
// through the real program's import (Alt+O), row for row against their truth;
// and a statement whose font maps its letters to invisible, direction-changing
// and private characters besides, of which SQLite then finds none saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/import/pdf_maker.h"
#include "tests/import/producer_files.h"
#include "tests/kit/tempdir.h"
#include "tests/ui/classic/bank_program_check.h"
#include "tests/ui/classic/bank_statements.h"

namespace {

using producerfiles::more_fixtures;

class ProgramBankMoreProducers : public testing::TestWithParam<std::size_t> {};

// UTF-16BE (as hex) of characters that show nothing or are no letter: the
// direction overrides, embeddings, marks and isolates, zero-width spaces and
// joiners, the invisible operators, the byte order mark, the soft hyphen,
// non-characters (plane 0, plane 1 and plane 16's last two) and private use.
const char* const hidden[] = {"202E", "202A", "202B", "202C", "202D", "2066", "2067", "2068", "2069", "200B",
                              "200C", "200D", "200E", "200F", "2060", "2061", "2062", "2063", "2064", "FEFF",
                              "00AD", "FFFE", "FFFF", "FDD0", "FDEF", "D83FDFFE", "DBFFDFFF", "E000", "F8FF",
                              "DB80DC00"};

// A ToUnicode map of a one-byte font: every printable byte its own character,
// each letter (and each digit too with digits) with one of the characters
// above before or after it.
std::string hiding_cmap(bool digits)
{
    std::string entries;
    int n = 0, k = 0;
    std::string out = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Hiding def "
                      "1 begincodespacerange <00> <FF> endcodespacerange\n";
    char hex[8];
    for (int c = 0x21; c < 0x7F; ++c) {
        std::snprintf(hex, sizeof hex, "%02X", c);
        std::string dest = std::string("00") + hex;
        if ((digits && c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            const std::string h = hidden[k++ % (sizeof hidden / sizeof *hidden)];
            dest = c % 2 ? h + dest : dest + h;
        }
        entries += "<" + std::string(hex) + "> <" + dest + ">\n";
        if (++n == 50 || c == 0x7E) {
            out += std::to_string(n) + " beginbfchar\n" + entries + "endbfchar\n";
            entries.clear();
            n = 0;
        }
    }
    return out + "endcmap CMapName currentdict /CMap defineresource pop end end";
}

// A PDF string literal of plain ASCII text.
std::string literal(const std::string& s)
{
    std::string out = "(";
    for (char c : s) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

// The rows (the heading first) drawn in Courier 7 pt in fixed columns on one
// page, the font's ToUnicode map hiding characters among the letters, and
// among the digits too in the reference column.
std::string hiding_statement(const std::vector<kit::CsvRow>& rows)
{
    const double pitch = 7 * 0.6;
    std::string content = "BT /F1 9 Tf 30 800 Td " + literal("STATE BANK OF INDIA") + " Tj ET\n" +
                          "BT /F1 7 Tf 30 788 Td " + literal("Account No : 00000031234567890  IFSC : SBIN0004321") +
                          " Tj ET\n";
    const double left[] = {30, 80, 300}, right[] = {0, 0, 0, 430, 500, 570};
    double y = 760;
    for (const kit::CsvRow& r : rows) {
        for (std::size_t i = 0; i < r.size() && i < 6; ++i) {
            if (r[i].empty()) continue;
            const double x = i < 3 ? left[i] : right[i] - pitch * static_cast<double>(r[i].size());
            content += std::string(i == 2 ? "BT /F2" : "BT /F1") + " 7 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td " + literal(r[i]) + " Tj ET\n";
        }
        y -= 13;
    }
    std::string widths = "[";
    for (int c = 32; c < 127; ++c) widths += " 600";
    widths += " ]";
    return pdftest::make_pdf({
        {1, "<< /Type /Catalog /Pages 2 0 R >>"},
        {2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>"},
        {3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R /F2 7 0 R >> >> "
            "/Contents 4 0 R >>"},
        {4, pdftest::stream_body(content)},
        {5, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding /FirstChar 32 "
            "/LastChar 126 /Widths " + widths + " /ToUnicode 6 0 R >>"},
        {6, pdftest::stream_body(hiding_cmap(false))},
        {7, "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding /FirstChar 32 "
            "/LastChar 126 /Widths " + widths + " /ToUnicode 8 0 R >>"},
        {8, pdftest::stream_body(hiding_cmap(true))},
    });
}

}

TEST_P(ProgramBankMoreProducers, RowsNarrationsAndParties)
{
    banktest::import_fixture(more_fixtures()[GetParam()]);
}

INSTANTIATE_TEST_SUITE_P(EachStatement, ProgramBankMoreProducers, testing::Range<std::size_t>(0, more_fixtures().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(more_fixtures()[info.param].name);
                         });

// Every letter of the statement, and every digit of its references, comes with a right-to-left override,
// an isolate, a zero-width space, a byte order mark, a soft hyphen, a
// non-character or a private-use character: the books keep the letters as
// printed and none of those.
TEST(ProgramBankImport, InvisibleCharactersOfAFontAreNotSaved)
{
    const std::vector<kit::CsvRow> rows = banktest::import_rows(24);
    kit::TempDir dir;
    const std::string pdf = dir.path() + "/hiding.pdf";
    ASSERT_TRUE(kit::write_file(pdf, hiding_statement(rows)));
    std::vector<banktest::Printed> printed;
    std::set<std::string> parties;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const kit::CsvRow& r = rows[i];
        const int64_t paise = kit::paise_of(r[3].empty() ? r[4] : r[3]);
        printed.push_back({kit::date_of(r[0]), r[3].empty() ? paise : -paise, r[1], r[2], producerfiles::upi_party(r[1])});
        if (!printed.back().party.empty()) parties.insert(printed.back().party);
    }
    banktest::import_and_check(pdf, printed, parties);
}
