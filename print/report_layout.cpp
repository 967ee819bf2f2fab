// The report print layout and the shared text steps.
#include "print/report_layout.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/books.h"
#include "print/output.h"
#include "print/paper.h"
#include "print/print_settings.h"
#include "util/dates.h"
#include "util/text.h"

namespace {

// Drops the last UTF-8 character of s.
void drop_last_char(std::string& s)
{
    // Continuation bytes come after the lead byte, so they go first: a three-byte character loses
    // two bytes here and its lead byte below.
    while (!s.empty() && (uint8_t(s.back()) & 0xC0) == 0x80)
        s.pop_back();
    if (!s.empty())
        s.pop_back();
}

char align_of(const RSection& s, size_t i) { return i < s.align.size() ? s.align[i] : 'l'; }

void place_text(Page& page, double x, double y, double width, const std::string& shown, double tw, bool bold,
                double size, char align, bool italic)
{
    // The text keeps one unit clear of either edge, which is why the fitting functions measure
    // against width - 2. With x 100, width 50 and tw 20, right alignment starts at 129 and ends at
    // 149.
    double at = x + 1;
    if (align == 'r')
        at = x + width - tw - 1;
    else if (align == 'c')
        at = x + (width - tw) / 2;
    page.text(at, y, shown, bold, size, italic);
}

void break_page(ReportDraw& d)
{
    // The footer comes first because it prints d.pages, which the next page's head raises.
    page_footer(d);
    report_page_head(d, false);
}

}

FitResult draw_fitted_text(Page& page, double x, double y, double width, const std::string& text, bool bold,
                           double size, char align, bool italic)
{
    FitResult fit{text, size, false};
    double tw = page.text_width(text, bold, size);
    if (tw > width - 2) {
        std::string copy = text;
        // If not even one character fits together with the dots, the dots are drawn alone.
        fit.shown = "..";
        fit.cut = true;
        while (!copy.empty()) {
            std::string cand = copy + "..";
            if (page.text_width(cand, bold, size) <= width - 2) {
                fit.shown = cand;
                break;
            }
            drop_last_char(copy);
        }
        // Alignment needs the width of the shortened text, not of the original.
        tw = page.text_width(fit.shown, bold, size);
    }
    place_text(page, x, y, width, fit.shown, tw, bold, size, align, italic);
    return fit;
}

FitResult draw_figure_text(Page& page, double x, double y, double width, const std::string& text, bool bold,
                           double size, char align, bool italic)
{
    FitResult fit{text, size, false};
    double tw = page.text_width(text, bold, size);
    if (tw > width - 2 && tw > 0) {
        // Widths grow almost in proportion to the size: start near the fitting
        // size, then step down until the device's own measure agrees.
        double s = std::floor(size * std::max(width - 2, 0.0) / tw * 10) / 10;
        // The starting guess for a width of 52 and a text measuring 100 at size 10 is 10 * 50 /
        // 100 = 5.0. The clamp needs size to be at least 0.5. At 0.5 the stepping ends, and the
        // text is drawn whole even if it is still too wide.
        s = std::clamp(s, 0.5, size);
        while (s > 0.5 && page.text_width(text, bold, s) > width - 2)
            s = std::round((s - 0.1) * 10) / 10;
        fit.size = s;
        tw = page.text_width(text, bold, s);
    }
    place_text(page, x, y, width, text, tw, bold, fit.size, align, italic);
    return fit;
}

double fitting_size(Page& page, const std::string& text, bool bold, double width)
{
    // Tries 8.5, 8, 7.5 and 7; 6.5 is returned without being measured, so the caller must still be
    // ready to cut the text.
    double size = 8.5;
    while (size > 6.5 && page.text_width(text, bold, size) > width - 2) size -= 0.5;
    return size;
}

std::vector<std::string> wrap_lines(Page& page, const std::string& text, double width, bool bold, double size)
{
    std::vector<std::string> out;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find(' ', i);
        if (j == std::string::npos)
            j = text.size();
        std::string word = text.substr(i, j - i);
        i = j + 1;
        // Two blanks in a row give an empty word; skipping it makes any run of blanks count as
        // one.
        if (word.empty())
            continue;
        std::string cand = line.empty() ? word : line + " " + word;
        // An empty line takes its word whatever the width, so an overlong word is kept whole here
        // for break_wide to split.
        if (line.empty() || page.text_width(cand, bold, size) <= width) {
            line = cand;
        } else {
            out.push_back(line);
            line = word;
        }
    }
    if (!line.empty())
        out.push_back(line);
    return out;
}

std::vector<std::string> break_wide(Page& page, const std::string& line, double width, bool bold, double size)
{
    std::vector<std::string> out;
    std::string rest = line;
    while (!rest.empty() && page.text_width(rest, bold, size) > width) {
        // take is the longest prefix in bytes that fits, and mark the last fitting cut just after
        // a '/' or '-'. If five characters of "AB/12345" fit, take is 5 and mark is 3, so the
        // piece is "AB/" and "12345" goes round again.
        size_t take = 0, mark = 0;
        for (size_t i = 1; i <= rest.size(); ++i) {
            // A cut before a continuation byte would split a character, so such positions are
            // passed over.
            if (i < rest.size() && (static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80)
                continue;
            if (page.text_width(rest.substr(0, i), bold, size) > width)
                break;
            take = i;
            if (rest[i - 1] == '/' || rest[i - 1] == '-')
                mark = i;
        }
        if (take == 0) {  // not even one character fits: take one anyway
            // Taking one whole character even though it is too wide makes rest shorter each time
            // round; otherwise the loop would never end.
            take = 1;
            while (take < rest.size() && (static_cast<unsigned char>(rest[take]) & 0xC0) == 0x80)
                ++take;
        } else if (mark > 0 && take < rest.size()) {
            take = mark;
        }
        out.push_back(rest.substr(0, take));
        rest = rest.substr(take);
    }
    // An empty line comes back as one empty piece, whereas wrap_lines gives no lines at all for an
    // empty text.
    if (!rest.empty() || out.empty())
        out.push_back(rest);
    return out;
}

std::vector<std::string> wrap_whole(Page& page, const std::string& text, double width, bool bold, double size)
{
    std::vector<std::string> out;
    for (const std::string& line : wrap_lines(page, text, width, bold, size))
        for (std::string& piece : break_wide(page, line, width, bold, size))
            out.push_back(std::move(piece));
    return out;
}

FitLines fit_lines(Page& page, const std::string& text, double width, bool bold, double size, double least,
                   size_t max_lines)
{
    const double room = width - 2;
    // Rounding to tenths keeps errors from adding up, and the small tolerance makes sure least
    // itself is tried: from 8.5 down to 8 that is six sizes.
    for (double s = size; s >= least - 1e-9; s = std::round((s - 0.1) * 10) / 10)
        if (page.text_width(text, bold, s) <= room)
            return {{text}, s};
    // Wrapping starts again from the full size, not from the reduced one that failed on a single
    // line.
    FitLines fit{wrap_whole(page, text, room, bold, size), size};
    // A max_lines of 0 counts as 1. Shrinking ends at size 5, so a very long text can still come
    // back with more lines than asked for, and the caller has to allow for that.
    while (fit.lines.size() > std::max<size_t>(max_lines, 1) && fit.size > 5) {
        fit.size = std::round((fit.size - 0.1) * 10) / 10;
        fit.lines = wrap_whole(page, text, room, bold, fit.size);
    }
    return fit;
}

void company_header(Page& page, Books& books, double& y)
{
    const double w = page.width - 72;
    const CompanyInfo& c = books.info;
    draw_fitted_text(page, 36, y, w, company_print_name(books), true, 13, 'c');
    y += 14;
    std::string addr = c.address;
    if (!c.state.empty())
        addr = addr.empty() ? c.state : addr + ", " + c.state;
    // An address or contact line with nothing in it takes no height, so y depends on which company
    // fields are filled.
    if (!addr.empty()) {
        draw_fitted_text(page, 36, y, w, addr, false, 8.5, 'c');
        y += 11;
    }
    std::string contact;
    if (!c.gstin.empty())
        contact = "GSTIN: " + c.gstin;
    if (!c.phone.empty())
        contact += (contact.empty() ? "" : "   ") + std::string("Ph: ") + c.phone;
    if (!contact.empty()) {
        draw_fitted_text(page, 36, y, w, contact, false, 8.5, 'c');
        y += 11;
    }
}

ColumnLayout column_layout(const RSection& section, double x, double width)
{
    double sum = 0;
    for (int32_t w : section.widths)
        sum += w;
    // Without weights, or with weights adding up to zero, this avoids dividing by zero. Weights 3,
    // 1, 1 over a width of 500 give columns of 300, 100 and 100.
    if (sum == 0)
        sum = 1;
    ColumnLayout cols;
    double at = x;
    for (int32_t w : section.widths) {
        double cw = w * width / sum;
        cols.x.push_back(at);
        cols.width.push_back(cw);
        at += cw;
    }
    return cols;
}

void report_page_head(ReportDraw& d, bool first)
{
    Page& p = d.page;
    p.begin_page();
    // The count is raised as a page begins, so until the next head d.pages is the current page's
    // number, which the footer prints.
    ++d.pages;
    d.y = 46;
    if (first && d.company) {
        company_header(p, d.books, d.y);
        d.y += 4;
    }
    draw_fitted_text(p, 36, d.y, p.width - 72, d.table.title, true, 11.5, 'c');
    d.y += 13;
    if (!d.table.company.empty()) {
        draw_fitted_text(p, 36, d.y, p.width - 72, d.table.company, false, 8.5, 'c');
        d.y += 12;
    }
    d.y += 4;
}

void page_footer(ReportDraw& d)
{
    Page& p = d.page;
    const double W = p.width, H = p.height;
    // The rule stands 32 above the bottom edge; the page-break limits used for rows and notes have
    // to keep the text above it.
    p.line(36, H - 32, W - 36, H - 32, 0.3);
    if (d.printed)
        draw_fitted_text(p, 36, H - 22, 200, "Printed " + fmt_date(system_local_date()), false, 7, 'l');
    if (d.page_no)
        draw_fitted_text(p, W - 36 - 200, H - 22, 200, "Page " + std::to_string(d.pages), false, 7, 'r');
    p.end_page();
}

// The table's notes under its last line, then the page's footer.
static void notes_and_footer(ReportDraw& d, const std::vector<std::string>& notes)
{
    Page& p = d.page;
    const double W = p.width, H = p.height;
    for (const std::string& note : notes) {
        if (d.y > H - 56)
            break_page(d);
        draw_fitted_text(p, 36, d.y, W - 72, note, true, 8.5, 'l');
        d.y += 13.5;
    }
    page_footer(d);
}

void draw_section_head(ReportDraw& d, const RSection& section, const ColumnLayout& cols)
{
    // A section without width weights has no columns to draw, but still takes up one line.
    if (cols.x.empty()) {
        d.y += 13.5;
        return;
    }
    double x0 = cols.x.front(), x1 = cols.x.back() + cols.width.back();
    // The band reaches 9 above the baseline and 4.5 below it, together the 13.5 that one line
    // moves down.
    d.page.fill_rect(x0, d.y - 9, x1 - x0, 13.5, 235);
    for (size_t i = 0; i < section.headers.size() && i < cols.x.size(); ++i) {
        const double w = cols.width[i] - 4;
        draw_fitted_text(d.page, cols.x[i] + 2, d.y, w, section.headers[i], true,
                         fitting_size(d.page, section.headers[i], true, w), align_of(section, i));
    }
    d.page.line(x0, d.y + 4, x1, d.y + 4, 0.6);
    d.y += 13.5;
}

void draw_report_row(ReportDraw& d, const RRow& row, const RSection& section, const ColumnLayout& cols,
                     bool default_bold)
{
    // A row of one cell ("(nothing in this table)") has the whole line to itself.
    const bool alone = row.cells.size() == 1 && !cols.x.empty();
    for (size_t i = 0; i < row.cells.size() && i < cols.x.size(); ++i) {
        // A lone cell runs to the right edge of the last column instead of its own. The 4 taken
        // off leaves 2 on each side.
        double x = cols.x[i] + 2, w = (alone ? cols.x.back() + cols.width.back() - cols.x[i] : cols.width[i]) - 4;
        if (i == 0) {
            x += 6.0 * row.level;
            // The indent is taken off the width as well, so the cell's right edge stays where it
            // was.
            w -= 6.0 * row.level;
        }
        const std::string text = trim(row.cells[i]);
        const bool bold = row.bold || default_bold;
        draw_fitted_text(d.page, x, d.y, w, text, bold, fitting_size(d.page, text, bold, w), align_of(section, i));
    }
    d.y += 13.5;
}

ReportDrawing::ReportDrawing(Page& page, Books& books) : m_page(page), m_books(books) {}

ReportDrawing::~ReportDrawing() = default;

void ReportDrawing::only_page(const ReportPageMark* from, int number)
{
    m_one_page = true;
    // With no mark the first page is wanted, so drawing starts at once instead of passing over
    // lines.
    m_skipping = from != nullptr;
    if (from) {
        m_from = *from;
        // Piece numbers go on from the mark's own, so the next piece given gets the index the mark
        // was recorded with and the two can match.
        m_pieces = from->piece;
    }
    m_number = number;
}

// At a place where a page may break (`full`: the page has no room left): whether what
// follows is drawn (go), drawn after a new page's head (page), passed over on the way to the
// one page drawn (skip), or not drawn at all, that page being done (stop).
ReportDrawing::Turn ReportDrawing::turn(const ReportPageMark& here, bool full)
{
    if (m_done) return Turn::stop;
    ReportDraw& d = *m_draw;
    if (m_skipping) {
        // All four fields must match, so a mark only works if the report is divided into the same
        // pieces as when it was recorded.
        if (!(here == m_from)) return Turn::skip;
        m_skipping = false;
        // The head adds one, so the page carries m_number in its footer.
        d.pages = m_number - 1;
        report_page_head(d, false);
        return Turn::page;
    }
    if (!full) return Turn::go;
    page_footer(d);
    if (m_one_page) {
        m_done = true;
        return Turn::stop;
    }
    // The new page's head has not been counted yet, hence the + 1.
    if (on_page) on_page(here, d.pages + 1);
    report_page_head(d, false);
    return Turn::page;
}

void ReportDrawing::piece(const RTable& piece, bool first, bool last)
{
    // Counted even when nothing more is drawn, so the index stays in step with the pieces given.
    const int64_t index = m_pieces++;
    if (m_done) return;
    Page& page = m_page;
    if (!m_draw) {
        // Page heads repeat the title and company line: a copy without lines is kept.
        m_head = std::make_unique<RTable>();
        m_head->title = piece.title;
        m_head->company = piece.company;
        page_size(page, m_books, true);
        // ReportDraw keeps a reference to the table, so it is given the stored m_head, which
        // outlives this call, and not the piece, which need not.
        m_draw = std::make_unique<ReportDraw>(ReportDraw{page, m_books, *m_head});
        m_draw->company = print_flag(m_books, "rpt_company");
        m_draw->page_no = print_flag(m_books, "rpt_pageno");
        m_draw->printed = print_flag(m_books, "rpt_printed");
        // When one later page is wanted, no page is begun here; turn begins it on reaching the
        // mark.
        if (!m_skipping) report_page_head(*m_draw, true);
    }
    ReportDraw& d = *m_draw;
    const double W = page.width, H = page.height;
    for (size_t si = 0; si < piece.sections.size(); ++si) {
        const RSection& s = piece.sections[si];
        if (s.headers.empty())
            continue;
        ColumnLayout cols = column_layout(s, 36, W - 72);
        if (first) {
            // A section start asks for more room than a row, so its heading is not left alone at
            // the foot. Starting at H - 96, a title and the column heads bring y to H - 69, where
            // one row still fits under the H - 60 limit.
            const Turn t = turn({index, int(si), 0, 0}, d.y > H - 96);
            if (t == Turn::stop)
                return;
            if (t != Turn::skip) {
                if (!s.title.empty()) {
                    draw_fitted_text(page, 36, d.y, W - 72, s.title, true, 9.5, 'l');
                    d.y += 13.5;
                }
                draw_section_head(d, s, cols);
                // Lead rows have no break test of their own; they stay on the page of the
                // section's heading.
                for (const RRow& r : s.lead)
                    draw_report_row(d, r, s, cols, false);
            }
        }
        auto rows = [&](const std::vector<RRow>& list, int part, bool bold) {
            for (size_t j = 0; j < list.size(); ++j) {
                const Turn t = turn({index, int(si), part, j}, d.y > H - 60);
                if (t == Turn::stop)
                    return false;
                if (t == Turn::skip)
                    continue;
                // Only the column heads are repeated on a new page, not the section title.
                if (t == Turn::page)
                    draw_section_head(d, s, cols);
                draw_report_row(d, list[j], s, cols, bold);
            }
            return true;
        };
        if (!rows(s.rows, 1, false))
            return;
        if (!last)
            continue;
        // The total has no break test, so it stays on the page of the last row. With that row at H
        // - 60 the total stands at H - 46.5 and its lower rule at H - 42, still above the footer's
        // rule. While lines are being passed over it belongs to an earlier page and is left out.
        if (s.has_total && !m_skipping) {
            page.line(36, d.y - 9, W - 36, d.y - 9, 0.8);
            draw_report_row(d, s.total, s, cols, true);
            page.line(36, d.y - 9, W - 36, d.y - 9, 0.8);
        }
        if (!rows(s.closing, 2, true))
            return;
        // While lines are passed over this changes y for nothing, which does no harm because the
        // next page head sets y afresh.
        d.y += 8;
    }
    if (!last)
        return;
    for (size_t j = 0; j < piece.notes.size(); ++j) {
        const Turn t = turn({index, 0, 3, j}, d.y > H - 56);
        if (t == Turn::stop)
            return;
        if (t == Turn::skip)
            continue;
        draw_fitted_text(page, 36, d.y, W - 72, piece.notes[j], true, 8.5, 'l');
        d.y += 13.5;
    }
    // The mark was not met in these pieces, so no page is open and there is none to end.
    if (m_skipping)
        return;
    page_footer(d);
    // The report's last page ends here and not in turn, so a single-page drawing has to be marked
    // done here as well.
    m_done = m_one_page;
}

int ReportDrawing::pages() const { return m_draw ? m_draw->pages : 0; }

void draw_report(Page& page, Books& books, const RTable& table)
{
    // Two sections alone are not enough: the title must be exactly "Balance Sheet" or contain
    // "Profit". Any other table goes through ReportDrawing as one piece that is both first and
    // last.
    bool side_by_side = table.sections.size() == 2 &&
                        (table.title == "Balance Sheet" || table.title.find("Profit") != std::string::npos);
    if (!side_by_side) {
        ReportDrawing drawing(page, books);
        drawing.piece(table, true, true);
        return;
    }
    page_size(page, books, true);
    ReportDraw d{page, books, table};
    d.company = print_flag(books, "rpt_company");
    d.page_no = print_flag(books, "rpt_pageno");
    d.printed = print_flag(books, "rpt_printed");
    report_page_head(d, true);
    const double W = page.width, H = page.height;

    const RSection& a = table.sections[0];
    const RSection& b = table.sections[1];
    double half = (W - 72) / 2;
    // Each side is 6 narrower than its half, leaving a gap of 12 with the page's centre line in
    // its middle. At a page width of 595, half is 261.5, the left side ends at 291.5 and the right
    // one starts at 303.5.
    ColumnLayout ca = column_layout(a, 36, half - 6), cb = column_layout(b, 36 + half + 6, half - 6);
    auto bands = [&] {
        double y = d.y;
        draw_section_head(d, a, ca);
        // Drawing a head moves y down, so y is put back to set the second head level with the
        // first. The value returned is the top edge of the bands, where the centre rule starts.
        d.y = y;
        draw_section_head(d, b, cb);
        return y - 9;
    };
    double rule_top = bands();
    size_t n = std::max(a.rows.size(), b.rows.size());
    for (size_t i = 0; i < n; ++i) {
        // The test comes before either side is drawn, so two rows standing side by side land on
        // the same page.
        if (d.y > H - 66) {
            break_page(d);
            rule_top = bands();
        }
        double y = d.y;
        if (i < a.rows.size())
            draw_report_row(d, a.rows[i], a, ca, false);
        d.y = y;
        if (i < b.rows.size())
            draw_report_row(d, b.rows[i], b, cb, false);
        // The step is made even when one side has run out of rows, which keeps the two sides
        // level.
        d.y = y + 13.5;
    }
    page.line(36, d.y - 9, W - 36, d.y - 9, 0.8);
    if (a.has_total || b.has_total) {
        double y = d.y;
        if (a.has_total)
            draw_report_row(d, a.total, a, ca, true);
        d.y = y;
        if (b.has_total)
            draw_report_row(d, b.total, b, cb, true);
        d.y = y + 13.5;
    }
    // Drawn once the totals have set the final y, so that the rule reaches down past them.
    page.line(W / 2, rule_top, W / 2, d.y - 9, 0.3);
    notes_and_footer(d, table.notes);
}
