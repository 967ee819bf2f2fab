// FORM GSTR-3B as pages. Positions are points from the page's top-left; on
// A4 portrait the tables run from x 40 to 555.28. Each row is as tall as its
// most wrapped cell (9 points a line, 4 more for the padding).
#include "print/gstr3b_pdf.h"

#include <algorithm>
#include <array>

#include "core/books.h"
#include "gst/states.h"
#include "print/paper.h"
#include "util/dates.h"
#include "util/money.h"

namespace {

// Draws the form from computed figures, moving a FormCursor down the page as it goes. gstr3b_pdf
// begins the first page, prints the header, hands the rows of each table to draw_form_table, and
// ends the last page after the footer. draw_form_table measures before it draws: row_height
// foretells how far draw_wrapped_cell will move the cursor, and new_page is called when that would
// pass the bottom limit. Both take their lines from cell_lines, which keeps the measured and drawn
// heights equal. The page must have begun before anything is measured, as a GdiPage without a
// canvas measures every text as 0 wide.
constexpr double kCellSize = 7.6;
constexpr double kLineStep = 9;
// No row is drawn below this distance from the paper's bottom edge.
constexpr double kBottomMargin = 40;

const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

// The text drawn in a box w wide: when too wide, whole UTF-8 characters go
// from its end until what is left and ".." fits.
void fitted_text(Page& page, double x, double y, double w, const std::string& text, bool bold, double size,
                 char align, bool italic)
{
    std::string s = text;
    // The 2 points are a margin of one on each side, the same one that the left and right
    // alignments below leave.
    if (page.text_width(s, bold, size) > w - 2) {
        std::string cut = s;
        do {
            // Bytes of the form 10xxxxxx continue a UTF-8 character, so n steps back to its first
            // byte and the resize drops the character whole. A two-byte letter at the end thus
            // loses both bytes in one pass.
            size_t n = cut.size() - 1;
            while (n > 0 && (static_cast<unsigned char>(cut[n]) & 0xC0) == 0x80) --n;
            cut.resize(n);
            // The dots are added to the shortened text, not to the last attempt, so they do not
            // pile up. Once nothing is left of the text the loop ends with ".." alone, even if
            // that is still too wide.
            s = cut + "..";
        } while (!cut.empty() && page.text_width(s, bold, size) > w - 2);
    }
    if (s.empty()) return;
    // Measured again because the text may have been shortened, and the right and centred positions
    // depend on its final width.
    double tw = page.text_width(s, bold, size);
    double at = x + 1;
    if (align == 'r')
        at = x + w - 1 - tw;
    else if (align == 'c')
        at = x + (w - tw) / 2;
    page.text(at, y, s, bold, size, italic);
}

// Words (split at blanks) joined onto lines no wider than width; a word wider
// than width stands alone.
std::vector<std::string> wrapped(Page& page, const std::string& text, double width, bool bold, double size)
{
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find(' ', i);
        if (j == std::string::npos) j = text.size();
        std::string word = text.substr(i, j - i);
        i = j + 1;
        // Two blanks in a row yield an empty word, which is skipped, so they part words just as
        // one blank does.
        if (word.empty()) continue;
        std::string longer = line.empty() ? word : line + " " + word;
        // An empty line takes its word unmeasured, which is how an overwide word gets a line of
        // its own; fitted_text shortens it when it is drawn.
        if (line.empty() || page.text_width(longer, bold, size) <= width) {
            line = std::move(longer);
        } else {
            lines.push_back(std::move(line));
            line = std::move(word);
        }
    }
    // Empty text never fills a line, so it comes back as no lines at all, and a row of such cells
    // takes its minimum height.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// A cell's lines: wrapped 2 points narrower than the cell, the room a line
// needs to be drawn uncut.
std::vector<std::string> cell_lines(Page& page, const std::string& text, double inner, bool bold)
{
    return wrapped(page, text, inner - 2, bold, kCellSize);
}

// Foretells the height draw_wrapped_cell will use, with the same 6 points of side padding and the
// same formula; a change to one must be made in the other, or page breaks fall in the wrong place.
// A cell of three lines needs 4 + 9 * 3 = 31 points, and one of a single line needs 13, so a
// min_height of 14 would decide there.
double row_height(Page& page, const std::vector<double>& x, const std::vector<std::string>& cells, bool bold,
                  double min_height)
{
    double h = min_height;
    // A cell needs an edge on both sides, so cells beyond the last column are passed over.
    for (size_t i = 0; i < cells.size() && i + 1 < x.size(); ++i) {
        size_t n = cell_lines(page, cells[i], x[i + 1] - x[i] - 6, bold).size();
        h = std::max(h, 4 + kLineStep * double(n));
    }
    return h;
}

// Sets only y; left, right and width carry over. draw_form_table takes a y above 50 to mean that
// the page is already in use, so the two values must stay equal, or a table too tall for one page
// would leave a blank page before it.
void new_page(FormCursor& cur)
{
    cur.page.end_page();
    cur.page.begin_page();
    cur.y = 50;
}

std::vector<std::string> numbers_row(size_t columns)
{
    std::vector<std::string> out;
    for (size_t i = 1; i <= columns; ++i) out.push_back(std::to_string(i));
    return out;
}

void table_head(FormCursor& cur, const std::vector<double>& x, const std::vector<std::string>& heads)
{
    // Only the head needs a rule above it, since draw_wrapped_cell draws the one below each row.
    // It must come first, because the cells move cur.y.
    cur.page.line(cur.left, cur.y, cur.right, cur.y, 0.5);
    draw_wrapped_cell(cur, x, heads, true, 14);
    draw_wrapped_cell(cur, x, numbers_row(heads.size()), false, 12);
}

void column_rules(FormCursor& cur, const std::vector<double>& x, double top)
{
    // The rules end at cur.y, so this has to run after the rows are drawn and before the cursor
    // leaves them.
    for (double at : x) cur.page.line(at, top, at, cur.y, 0.4);
}

// Zero values become empty cells but still count as cells, so the later figures stay in their
// columns.
std::vector<std::string> amounts(const std::string& text, std::initializer_list<int64_t> values)
{
    std::vector<std::string> row{text};
    for (int64_t v : values) row.push_back(amount_or_blank(v));
    return row;
}

std::vector<std::string> blanks(const std::string& text, size_t n)
{
    std::vector<std::string> row{text};
    // One cell for the caption and n empty ones: a count of 4 fits a table of five columns.
    row.resize(n + 1);
    return row;
}

}

std::string amount_or_blank(int64_t paise) { return paise == 0 ? std::string() : fmt_amount(paise, true); }

void draw_wrapped_cell(FormCursor& cur, const std::vector<double>& x, const std::vector<std::string>& cells, bool bold,
                       double min_height)
{
    double h = min_height;
    for (size_t i = 0; i < cells.size() && i + 1 < x.size(); ++i) {
        double inner = x[i + 1] - x[i] - 6;
        std::vector<std::string> lines = cell_lines(cur.page, cells[i], inner, bold);
        // The first baseline is 10 points below the row's top. Two lines stand at 10 and 19 in a
        // row 22 points high, which leaves 3 below the last.
        double base = cur.y + 10;
        for (const std::string& line : lines) {
            fitted_text(cur.page, x[i] + 3, base, inner, line, bold, kCellSize, i == 0 ? 'l' : 'r', false);
            base += kLineStep;
        }
        h = std::max(h, 4 + kLineStep * double(lines.size()));
    }
    // The cursor moves only after the last cell, so that all cells of the row start at the same
    // height and the tallest one sets the step.
    cur.y += h;
    cur.page.line(cur.left, cur.y, cur.right, cur.y, 0.4);
}

void draw_form_table(FormCursor& cur, const std::string& title, const std::vector<std::string>& heads,
                     const std::vector<double>& weights, const std::vector<std::vector<std::string>>& rows)
{
    const double limit = cur.page.height - kBottomMargin;
    std::vector<double> x{cur.left};
    double sum = 0;
    for (double w : weights) sum += w;
    // Weights are shares of the table's width. On A4 portrait, 4, 2 and 2 of 515.28 points put the
    // edges at 40, 297.64, 426.46 and 555.28. A zero sum gives columns without width instead of a
    // division by zero.
    for (double w : weights) x.push_back(x.back() + (sum > 0 ? cur.width * w / sum : 0));
    // The last edge is set outright, so rounding in the sums cannot leave it beside the ends of
    // the horizontal rules.
    if (!x.empty()) x.back() = cur.right;

    // Everything the page test needs is measured before anything is drawn. The minimum heights 14,
    // 12 and 13 repeat those used for the head, the number row and the rows when they are drawn,
    // and must change with them.
    std::vector<std::string> title_lines = wrapped(cur.page, title, cur.width, true, 8.8);
    const double head_h = row_height(cur.page, x, heads, true, 14) + row_height(cur.page, x, numbers_row(heads.size()), false, 12);
    const double first_h = rows.empty() ? 0 : row_height(cur.page, x, rows.front(), false, 13);
    // A table starts on a new page when not even its title, head and first row fit.
    if (cur.y > cur.page.height - 120 ||
        (cur.y > 50 && cur.y + 11 * double(title_lines.size()) - 3 + head_h + first_h > limit))
        new_page(cur);

    for (const std::string& line : title_lines) {
        cur.page.text(cur.left, cur.y, line, true, 8.8, false);
        cur.y += 11;
    }
    // The last title line left the cursor 11 points below its baseline; taking 3 back puts the
    // head's top rule 8 points below it.
    cur.y -= 3;

    double top = cur.y;
    table_head(cur, x, heads);
    // Without this a first row that does not fit would leave a head with no rows under it at the
    // foot of the page.
    bool row_on_page = false;
    for (const std::vector<std::string>& row : rows) {
        double h = row_height(cur.page, x, row, false, 13);
        if (row_on_page && cur.y + h > limit) {
            // The page being left gets its column rules while cur.y still marks the end of its
            // last row; top then moves to the head on the new page.
            column_rules(cur, x, top);
            new_page(cur);
            top = cur.y;
            table_head(cur, x, heads);
        }
        draw_wrapped_cell(cur, x, row, false, 13);
        row_on_page = true;
    }
    column_rules(cur, x, top);
    cur.y += 14;
}

void gstr3b_pdf(Page& page, Books& books, const Gstr3bData& d)
{
    // The size has to be settled first, because a bitmap page makes its canvas from it in
    // begin_page.
    page_size(page, books, false);
    page.begin_page();
    FormCursor cur{page};
    cur.y = 46;
    cur.left = 40;
    cur.right = page.width - 40;
    cur.width = cur.right - cur.left;
    const CompanyInfo& info = books.info;

    fitted_text(page, cur.left, cur.y, cur.width, "FORM GSTR-3B", true, 12, 'c', false);
    cur.y += 12;
    fitted_text(page, cur.left, cur.y, cur.width, "[See rule 61(5)]", false, 8, 'c', false);
    cur.y += 16;
    fitted_text(page, cur.right - 160, cur.y, 70, "Year", false, 8.6, 'l', false);
    // Dates are numbers of the form yyyymmdd: 20240331 / 10000 is 2024, and 20240331 / 100 % 100
    // is 3, printed as March. Both come from the period's last day, so a longer period is named by
    // its final month.
    fitted_text(page, cur.right - 90, cur.y, 90, std::to_string(d.to / 10000), true, 8.6, 'l', false);
    cur.y += 12;
    const int month = d.to / 100 % 100;
    fitted_text(page, cur.right - 160, cur.y, 70, "Month", false, 8.6, 'l', false);
    fitted_text(page, cur.right - 90, cur.y, 90, month >= 1 && month <= 12 ? kMonths[month - 1] : "", true, 8.6, 'l',
                false);
    cur.y += 18;
    page.text(40, cur.y, "1.   GSTIN", false, 8.6, false);
    page.text(180, cur.y, info.gstin, true, 8.6, false);
    cur.y += 13;
    page.text(40, cur.y, "2.   Legal name of the registered person", false, 8.6, false);
    page.text(240, cur.y, info.mailing.empty() ? info.name : info.mailing, true, 8.6, false);
    cur.y += 20;

    const std::vector<std::string> tax_heads{"Integrated Tax", "Central Tax", "State/UT Tax", "Cess"};
    // Returns a new list with one caption in front, leaving tax_heads unchanged for the other
    // tables and for the row captions of table 6.
    auto with = [](std::string first, const std::vector<std::string>& rest) {
        std::vector<std::string> v{std::move(first)};
        v.insert(v.end(), rest.begin(), rest.end());
        return v;
    };

    // Heads, weights and rows must agree on six columns, which is why row (c) passes four zeros
    // after its one figure.
    draw_form_table(cur, "3.1 Details of Outward Supplies and inward supplies liable to reverse charge",
                    with("Nature of Supplies", with("Total Taxable Value", tax_heads)), {4.0, 1.6, 1.6, 1.6, 1.6, 1.2},
                    {amounts("(a) Outward taxable supplies (other than zero rated, nil rated and exempted)",
                             {d.outward.taxable, d.outward.igst, d.outward.cgst, d.outward.sgst, d.outward.cess}),
                     blanks("(b) Outward taxable supplies (zero rated)", 5),
                     amounts("(c) Other Outward supplies (Nil rated, exempted)", {d.nil_exempt, 0, 0, 0, 0}),
                     amounts("(d) Inward supplies (liable to reverse charge)",
                             {d.inward_rcm.taxable, d.inward_rcm.igst, d.inward_rcm.cgst, d.inward_rcm.sgst,
                              d.inward_rcm.cess}),
                     blanks("(e) Non-GST outward supplies", 5)});

    std::vector<std::vector<std::string>> t32;
    // A place without a state code is printed by its name alone.
    for (const auto& [place, figures] : d.inter_unreg) {
        std::string code = state_code_of(place);
        t32.push_back({"Supplies made to Unregistered Persons", code.empty() ? place : code + "-" + place,
                       amount_or_blank(figures.first), amount_or_blank(figures.second)});
    }
    // With no such supplies the row is still printed, blank, so the form keeps its three kinds of
    // recipient.
    if (t32.empty()) t32.push_back(blanks("Supplies made to Unregistered Persons", 3));
    t32.push_back(blanks("Supplies made to Composition Taxable Persons", 3));
    t32.push_back(blanks("Supplies made to UIN holders", 3));
    draw_form_table(cur,
                    "3.2 Of the supplies shown in 3.1 (a) above, details of inter-State supplies made to unregistered "
                    "persons, composition taxable persons and UIN holders",
                    {"", "Place of Supply (State/UT)", "Total Taxable Value", "Amount of Integrated Tax"},
                    {3.0, 2.0, 2.0, 2.0}, t32);

    const GstTax& r = d.itc_rcm;
    const GstTax& o = d.itc_other;
    // Row (C) is the sum of rows (3) and (5) of (A), the only ones filled; (B) is left blank and
    // nothing is taken off for it.
    draw_form_table(cur, "4. Eligible ITC", with("Details", tax_heads), {4.0, 1.6, 1.6, 1.6, 1.2},
                    {blanks("(A) ITC Available (whether in full or part)", 4),
                     blanks("   (1) Import of goods", 4),
                     blanks("   (2) Import of services", 4),
                     amounts("   (3) Inward supplies liable to reverse charge (other than 1 & 2 above)",
                             {r.igst, r.cgst, r.sgst, r.cess}),
                     blanks("   (4) Inward supplies from ISD", 4),
                     amounts("   (5) All other ITC", {o.igst, o.cgst, o.sgst, o.cess}),
                     blanks("(B) ITC Reversed", 4),
                     blanks("   (1) As per rules 42 & 43 of CGST Rules", 4),
                     blanks("   (2) Others", 4),
                     amounts("(C) Net ITC Available (A) - (B)",
                             {r.igst + o.igst, r.cgst + o.cgst, r.sgst + o.sgst, r.cess + o.cess}),
                     blanks("(D) Ineligible ITC", 4),
                     blanks("   (1) As per section 17(5)", 4),
                     blanks("   (2) Others", 4)});

    draw_form_table(cur, "5. Values of exempt, nil-rated and non-GST inward supplies",
                    {"Nature of supplies", "Inter-State Supplies", "Intra-State Supplies"}, {4.0, 2.0, 2.0},
                    {amounts("From a supplier under composition scheme, Exempt and Nil rated supply",
                             {d.exempt_in_inter, d.exempt_in_intra}),
                     blanks("Non GST Supply", 2)});

    draw_form_table(cur, "5.1 Interest & late fee payable", with("Description", tax_heads), {4.0, 1.6, 1.6, 1.6, 1.2},
                    {blanks("Interest", 4), blanks("Late Fees", 4)});

    // Reverse-charge tax is paid in cash; credit is set off in the statutory order.
    std::array<GstPayment, 4> pay = gstr3b_payment(d);
    std::vector<std::vector<std::string>> t6;
    // One index picks both the caption and the payment, so tax_heads and the array must list the
    // taxes in the same order.
    for (size_t h = 0; h < 4; ++h) t6.push_back(amounts(tax_heads[h], {pay[h].payable, pay[h].itc, pay[h].cash}));
    draw_form_table(cur, "6. Payment of tax",
                    {"Description", "Tax Payable", "Paid through ITC (IGST / CGST / SGST / Cess)", "Tax paid in cash"},
                    {2.4, 1.6, 3.0, 1.6}, t6);

    draw_form_table(cur, "7. TDS/TCS Credit", {"Details", "Integrated Tax", "Central Tax", "State/UT Tax"},
                    {4.0, 2.0, 2.0, 2.0}, {blanks("TDS", 3), blanks("TCS", 3)});

    const std::string declaration =
        "I hereby solemnly affirm and declare that the information given herein above is true and correct to the "
        "best of my knowledge and belief and nothing has been concealed there from.";
    const std::string instructions[3] = {
        "1) Value of Taxable Supplies = Value of invoices + value of Debit Notes - value of credit notes + value of "
        "advances received for which invoices have not been issued in the same month - value of advances adjusted "
        "against invoices",
        "2) Details of advances as well as adjustment of same against invoices to be adjusted and not shown "
        "separately",
        "3) Amendment in any details to be adjusted and not shown separately."};
    std::vector<std::string> decl_lines = wrapped(page, declaration, cur.width, false, 7.8);
    std::vector<std::vector<std::string>> instr_lines;
    // Adds up the cursor steps of the drawing below, so a change to a step there belongs here too.
    // Two declaration lines and four instruction lines make 12 + 20 + 6 + 11 + 38.4 = 87.4 points,
    // so on A4 portrait the block moves to a new page once y is beyond 714.49.
    double block = 12 + 10 * double(decl_lines.size()) + 6 + 11;
    for (const std::string& text : instructions) {
        instr_lines.push_back(wrapped(page, text, cur.width, false, 7.6));
        block += 9.6 * double(instr_lines.back().size());
    }
    // The block and the footer below it stay on one page.
    if (cur.y > page.height - 120 || cur.y + block > page.height - kBottomMargin) new_page(cur);
    page.text(40, cur.y, "Verification (by Authorised signatory)", true, 8.6, false);
    cur.y += 12;
    for (const std::string& line : decl_lines) {
        page.text(40, cur.y, line, false, 7.8, false);
        cur.y += 10;
    }
    cur.y += 6;
    page.text(40, cur.y, "Instructions:", true, 8, false);
    cur.y += 11;
    for (const auto& lines : instr_lines)
        for (const std::string& line : lines) {
            page.text(40, cur.y, line, false, 7.6, false);
            cur.y += 9.6;
        }
    // Placed from the paper's bottom edge and not from the cursor: at 28 points up it lies below
    // the 40 point margin where the tables and the block above stop.
    fitted_text(page, 40, page.height - 28, cur.width,
                "Made by Tamso ERP from the books of " + info.name + "  (" + fmt_date(d.from) + " to " +
                    fmt_date(d.to) + ")",
                false, 7, 'c', true);
    page.end_page();
}
