// Statements of a producer the other fixtures do not use: every cell its own text object
// placed by a full text matrix, Helvetica with its widths given, table rules drawn as
// rectangles, narrations cut wherever the cell is full and blanks at a line's ends left
// out. A page-number line (or any line that begins left of the narration) under a row
// that goes on over the page is not the row's narration; a line that ends with room for
// the next line's first glyph was broken at a blank.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/import/pdf_maker.h"

namespace {

constexpr double kSize = 7;
constexpr double kLeading = 9;

// Helvetica's advances of the characters 32 to 126, in thousandths of the size.
const int kWidths[95] = {278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278, 556, 556, 556,
                         556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556, 1015, 667, 667, 722, 722, 667,
                         611, 778, 722, 278, 500, 667, 556, 833, 722, 778, 667, 778, 722, 667, 611, 722, 667, 944, 667,
                         667, 611, 278, 278, 278, 469, 556, 333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500,
                         222, 833, 556, 556, 556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};

double width_of(const std::string& text)
{
    double w = 0;
    for (char c : text) w += kWidths[static_cast<unsigned char>(c) - 32] * kSize / 1000.0;
    return w;
}

// The narration laid out in a cell `cell` points wide: each line as full as it goes,
// cut wherever the next character does not fit; blanks at either end of a line are not drawn.
std::vector<std::string> cut_anywhere(const std::string& text, double cell)
{
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == ' ' && lines.back().empty()) continue;
        if (width_of(lines.back() + c) > cell) {
            while (!lines.back().empty() && lines.back().back() == ' ') lines.back().pop_back();
            lines.emplace_back();
            if (c == ' ') continue;
        }
        lines.back() += c;
    }
    while (!lines.back().empty() && lines.back().back() == ' ') lines.back().pop_back();
    return lines;
}

struct Row {
    std::string date, narration, out, in, balance;
    std::vector<std::string> lines{}; // the narration's lines; cut_anywhere's when empty
    int on_next_page = 0;             // of them, how many the next page carries
};

// Draws one cell: its own text object at an absolute place, right-aligned at x when asked.
std::string cell(double x, double y, const std::string& text, bool right = false)
{
    if (text.empty()) return {};
    const double at = right ? x - width_of(text) : x;
    std::string escaped;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') escaped += '\\';
        escaped += c;
    }
    char place[96];
    std::snprintf(place, sizeof place, "BT /H 7 Tf 1 0 0 1 %.2f %.2f Tm (", at, 842 - y);
    return place + escaped + ") Tj ET\n";
}

struct Layout {
    double narration_cell = 150;
    std::vector<std::string> foot{}; // what each page prints in the date column under its last row
};

// The statement's pages: a heading ruled above and below on each, the rows as given.
std::string statement_pdf(const std::vector<std::vector<Row>>& pages, const Layout& layout)
{
    std::map<int, std::string> bodies;
    std::string kids;
    const int first = 4;
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::string content = "0.6 G 0.5 w 36 760 524 0.5 re S 36 746 524 0.5 re S\n";
        double y = 92;
        content += cell(40, y - 2, "Date") + cell(100, y - 2, "Narration") + cell(400, y - 2, "Withdrawal", true) +
                   cell(470, y - 2, "Deposit", true) + cell(550, y - 2, "Balance", true);
        y += 12;
        if (p > 0)
            for (const Row& r : pages[p - 1])
                if (r.on_next_page > 0) {
                    std::vector<std::string> lines = r.lines.empty() ? cut_anywhere(r.narration, layout.narration_cell)
                                                                     : r.lines;
                    for (std::size_t i = lines.size() - static_cast<std::size_t>(r.on_next_page); i < lines.size(); ++i) {
                        content += cell(100, y, lines[i]);
                        y += kLeading;
                    }
                    y += 4;
                }
        for (const Row& r : pages[p]) {
            std::vector<std::string> lines = r.lines.empty() ? cut_anywhere(r.narration, layout.narration_cell) : r.lines;
            content += cell(40, y, r.date) + cell(400, y, r.out, true) + cell(470, y, r.in, true) +
                       cell(550, y, r.balance, true);
            const std::size_t here = lines.size() - static_cast<std::size_t>(r.on_next_page);
            for (std::size_t i = 0; i < here; ++i) {
                content += cell(100, y, lines[i]);
                y += kLeading;
            }
            y += 4;
        }
        if (p < layout.foot.size()) content += cell(40, y - 4 + kLeading, layout.foot[p]);
        const int page = first + 2 * static_cast<int>(p);
        kids += std::to_string(page) + " 0 R ";
        bodies[page] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /H 3 0 R >> >> "
                       "/Contents " + std::to_string(page + 1) + " 0 R >>";
        bodies[page + 1] = pdftest::stream_body(content);
    }
    std::string widths;
    for (int w : kWidths) widths += std::to_string(w) + " ";
    bodies[1] = "<< /Type /Catalog /Pages 2 0 R >>";
    bodies[2] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>";
    bodies[3] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding /FirstChar 32 "
                "/LastChar 126 /Widths [" + widths + "] >>";
    return pdftest::make_pdf(bodies);
}

std::vector<std::string> narrations(const std::string& pdf)
{
    const bank::Statement st = bank::parse_statement(read_pdf(pdf, ""), 20261214);
    std::vector<std::string> out;
    for (const bank::Row& r : st.rows) out.push_back(r.narration);
    return out;
}

}

TEST(BankSeams, ALineLeftOfTheNarrationUnderARowGoingOnOverThePageIsNotItsNarration)
{
    const std::vector<std::vector<Row>> pages = {
        {{"01/04/2026", "", "", "5,000.00", "5,000.00", {"NEFT/RAMESH TRADERS/HDFC"}},
         {"03/04/2026", "", "1,200.00", "", "3,800.00", {"UPI/THOMAS KURIAN/rent"}},
         {"05/04/2026", "", "750.00", "", "3,050.00", {"NEFT/SRI GANESH FLOUR", "MILL/Kotak Bank"}, 1}},
        {{"08/04/2026", "", "", "2,000.00", "5,050.00", {"IMPS/MATHEW JOSEPH/fees"}},
         {"09/04/2026", "", "300.00", "", "4,750.00", {"ATM WDL/KOCHI"}}},
    };
    const struct {
        const char* what;
        std::vector<std::string> foot;
    } cases[] = {
        {"a page number in the date column, at a height no other page prints it", {"Page 1 of 2", "Page 2 of 2 "}},
        {"the number written with a slash", {"Page 1/2", ""}},
        {"a line that begins left of the narration", {"Branch copy 0042", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout;
        layout.foot = c.foot;
        EXPECT_EQ(narrations(statement_pdf(pages, layout)),
                  (std::vector<std::string>{"NEFT/RAMESH TRADERS/HDFC", "UPI/THOMAS KURIAN/rent",
                                            "NEFT/SRI GANESH FLOUR MILL/Kotak Bank", "IMPS/MATHEW JOSEPH/fees",
                                            "ATM WDL/KOCHI"}));
    }
}

TEST(BankSeams, ALineEndingWithRoomForTheNextFirstGlyphWasBrokenAtABlank)
{
    // The cell is 5.4 points wider than "NEFT CR SRI VIJAYA": "L" (3.9 points) would fit,
    // a blank and "L" would not, so the line ends at the blank. The other narrations are
    // cut inside words the statement prints whole elsewhere.
    const double cell = width_of("NEFT CR SRI VIJAYA") + 5.4;
    ASSERT_EQ(cut_anywhere("NEFT CR SRI VIJAYA LAKSHMI TRADERS", cell).front(), "NEFT CR SRI VIJAYA");
    const std::vector<std::string> texts = {
        "TRANSFER PAYMENT RECEIVED",
        "SALARY PAYMENT TRANSFER FROM ACCOUNT 0042",
        "PAYMENT TRANSFER TO SUPPLIER ACCOUNT INVOICE 7781",
        "NEFT CR SRI VIJAYA LAKSHMI TRADERS",
        "INVOICE PAYMENT TRANSFER RECEIVED FROM ACCOUNT",
        "ACCOUNT TRANSFER",
        "RECEIVED PAYMENT INVOICE",
        "CASH PAYMENT TRANSFER INVOICE ACCOUNT",
        "BONUS PAYMENT TRANSFER ACCOUNT",
        "CHQ PAYMENT TRANSFER SUPPLIER",
        "PAYMENT",
        "TRANSFER",
        "SUPPLIER",
        "INVOICE",
        "ACCOUNT",
    };
    std::vector<Row> rows;
    int day = 1;
    for (const std::string& t : texts) {
        Row r{(day < 10 ? "0" : "") + std::to_string(day) + "/04/2026", t, "", "100.00",
              std::to_string(100 * day) + ".00"};
        rows.push_back(r);
        ++day;
    }
    Layout layout;
    layout.narration_cell = cell;
    const std::vector<std::string> got = narrations(statement_pdf({rows}, layout));
    ASSERT_EQ(got.size(), texts.size());
    EXPECT_EQ(got[3], "NEFT CR SRI VIJAYA LAKSHMI TRADERS");
    // Lines cut inside a word are still joined without a blank.
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(got[i], texts[i]) << i;
}
