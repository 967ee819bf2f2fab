// The report print: a whole report table drawn on pages (company header,
// title, each section as a ruled table whose columns follow its width
// weights, page breaks with repeated column headers, totals between rules,
// note lines, a footer with the printing date and page number); the
// Balance Sheet and Profit & Loss sides stand side by side. Also the small
// drawing steps the invoice, voucher and ledger prints share.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "print/page.h"
#include "reports/report.h"

class Books;

// How a text was fitted into its box: what was drawn, at which size, and
// whether it was shortened with "..".
struct FitResult {
    std::string shown;
    double size = 0;
    bool cut = false;
};

// One line of text inside a box from x, `width` wide: shortened by whole
// characters with ".." when it does not fit in width - 2; aligned 'r'
// (x + width - tw - 1), 'c' (centred) or else left (x + 1).
FitResult draw_fitted_text(Page& page, double x, double y, double width, const std::string& text, bool bold,
                           double size, char align, bool italic = false);

// A figure (an amount, a rate, a quantity) inside a box, placed as
// draw_fitted_text places a text, but never shortened: when it does not fit
// in width - 2 its size steps down by tenths of a point until it does.
FitResult draw_figure_text(Page& page, double x, double y, double width, const std::string& text, bool bold,
                           double size, char align, bool italic = false);

// The size, from the report's 8.5 points down to 6.5 by halves, at which the text fits a
// cell `width` wide as draw_fitted_text measures it; 6.5 when none does (it is then cut).
double fitting_size(Page& page, const std::string& text, bool bold, double width);

// Words split at blanks, gathered into lines that measure at most `width`;
// a longer word stands alone on its line.
std::vector<std::string> wrap_lines(Page& page, const std::string& text, double width, bool bold, double size);

// A line wider than `width` split between characters, never inside a UTF-8
// sequence; a piece ends after the last '/' or '-' that lets it fit, where there is one.
std::vector<std::string> break_wide(Page& page, const std::string& line, double width, bool bold, double size);

// Words wrapped to `width`, and a word wider than that broken (break_wide):
// nothing is cut.
std::vector<std::string> wrap_whole(Page& page, const std::string& text, double width, bool bold, double size);

// A text kept whole in a box `width` wide (as draw_fitted_text measures it):
// one line at its size, or at a size stepped down by tenths to `least`, or
// else wrapped at its size into at most `max_lines` lines (smaller still when
// that many do not hold it).
struct FitLines {
    std::vector<std::string> lines;
    double size = 0;
};
FitLines fit_lines(Page& page, const std::string& text, double width, bool bold, double size, double least,
                   size_t max_lines);

// The company's name, address line and GSTIN / phone line, centred; y moves below them.
void company_header(Page& page, Books& books, double& y);

struct ColumnLayout {
    std::vector<double> x;
    std::vector<double> width;
};

// The columns of a section across `width` from x, by its width weights.
ColumnLayout column_layout(const RSection& section, double x, double width);

// The state of one report print.
struct ReportDraw {
    Page& page;
    Books& books;
    const RTable& table;
    double y = 0;
    int pages = 0;
    bool company = true;
    bool page_no = true;
    bool printed = true;
};

// Begins a page with its head (the company header on the first page only).
void report_page_head(ReportDraw& d, bool first);
// The rule, printing date and page number; ends the page.
void page_footer(ReportDraw& d);
void draw_section_head(ReportDraw& d, const RSection& section, const ColumnLayout& cols);
void draw_report_row(ReportDraw& d, const RRow& row, const RSection& section, const ColumnLayout& cols,
                     bool default_bold);

// Where a page of a report drawn a piece at a time begins: before the section start, a body
// line, a closing line or a note line (`part` 0 to 3; the notes count no section) of a piece.
struct ReportPageMark {
    int64_t piece = 0; // pieces before the one the page begins in
    int section = 0;
    int part = 0;
    size_t row = 0;
    bool operator==(const ReportPageMark&) const = default;
};

// A report drawn a piece at a time as it is read (reports/report_pages.h): the first piece
// begins the first page with its heads, each piece's lines go on where the last left off,
// breaking pages as they fill, and the last ends the last page. The pieces of a table drawn
// one after another draw what draw_report draws of the whole.
// A drawing may be told where each page after the first begins, and may draw one page alone:
// given that page's mark, the pieces from the one it begins in draw it and nothing else.
class ReportDrawing {
public:
    ReportDrawing(Page& page, Books& books);
    ~ReportDrawing();
    ReportDrawing(const ReportDrawing&) = delete;
    ReportDrawing& operator=(const ReportDrawing&) = delete;
    void piece(const RTable& piece, bool first, bool last);
    // Pages begun so far.
    int pages() const;

    // Told, for each page after the first, where it begins and its number.
    std::function<void(const ReportPageMark&, int number)> on_page;
    // Draws only the page `number` (from 1) that begins at `from` (null: the first page); the
    // next piece given is the one it begins in.
    void only_page(const ReportPageMark* from, int number);
    // That page is drawn: no further piece draws anything.
    bool done() const { return m_done; }

private:
    enum class Turn { go, page, skip, stop };
    Turn turn(const ReportPageMark& here, bool full);

    Page& m_page;
    Books& m_books;
    std::unique_ptr<RTable> m_head;
    std::unique_ptr<ReportDraw> m_draw;
    int64_t m_pieces = 0;
    bool m_one_page = false, m_skipping = false, m_done = false;
    ReportPageMark m_from;
    int m_number = 1;
};

// Draws the whole report, beginning and ending its pages.
void draw_report(Page& page, Books& books, const RTable& table);
