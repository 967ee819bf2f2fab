// Drawing a report screen: the two header lines, the GST corrections banner,
// the error line of a failed run, the sections (side by side, alone or
// stacked) and the note lines.
#include <algorithm>
#include <numeric>

#include "app/app.h"
#include "app/painter.h"
#include "core/gst.h"
#include "ui/classic/reports/report_view.h"
#include "util/dates.h"
#include "util/money.h"

namespace {

// The height of a one-line row. A row_h above it is also the sign that cells may wrap.
constexpr int kRow = 22;

// The colour roles of the report screen.
struct Ink {
    Colour panel = Palette::panel;
    Colour text = Palette::text;
    Colour secondary = Palette::text_secondary;
    Colour muted = Palette::text_muted;
    Colour accent = accent_ink();
    Colour line = Palette::border;
    Colour band = Palette::soft;
    Colour heading = Palette::hover;
    Colour focus = Palette::accent_hover;
    Colour cursor = band_fill();
    Colour on_cursor = band_text();
    Colour selection = Palette::marked;
    Colour marker = Palette::cursor;
    Colour negative = Palette::error;
    Colour positive = Palette::positive;
    Colour error_band = Palette::error_bg;

    // Two parts border to one part panel, worked out for each colour channel alone: a panel value
    // of 255 and a line value of 200 give (255 + 400) / 3 = 218.
    Colour separator() const
    {
        auto mix = [this](int shift) { return ((int(panel >> shift) & 0xFF) + 2 * (int(line >> shift) & 0xFF)) / 3; };
        return rgb(mix(0), mix(8), mix(16));
    }
};

// The three run in parallel, one entry for each header, so one index serves them all. A row may
// hold more or fewer cells, so whoever walks its cells stops at the shorter count.
struct Columns {
    std::vector<int> x, w;
    std::string align;
};

// Shares the width, less a margin of 10 on each side, by the sections' relative weights. With
// weights 1, 3, 1 and w = 520, the columns are 100, 300 and 100 wide and start at x + 10, x + 110
// and x + 410. A header without a weight gets no width, and one without an alignment letter is
// left-aligned.
Columns columns_of(const RSection& s, int x, int w)
{
    Columns c;
    double sum = 0;
    for (int32_t v : s.widths) sum += v;
    int at = x + 10;
    for (size_t j = 0; j < s.headers.size(); ++j) {
        const double weight = j < s.widths.size() ? s.widths[j] : 0;
        const int cw = sum > 0 ? int((w - 20) * weight / sum) : 0;
        c.x.push_back(at);
        c.w.push_back(cw);
        c.align.push_back(j < s.align.size() ? s.align[j] : 'l');
        at += cw;
    }
    return c;
}

// Used both to measure and to draw a row; were the two to differ, text would be wrapped for one
// font and painted in another. Bold wins over the italic of a second line.
int row_font(const RRow& r, bool plain)
{
    return (r.bold || r.heading || plain) ? kFontBodyBold : r.second ? kFontItalic : kFontBody;
}

// The lines of a left-aligned cell's text its column does not hold on one: up to three.
std::vector<std::string> cell_lines(Painter& p, const Columns& cols, size_t j, const std::string& t, int font)
{
    const int w = cols.w[j] - 8;
    return wrap_lines(t, 3, [&](const std::string& l) { return p.text_width(l, font) <= w; });
}

// Right-aligned and centred cells stay on one line whatever their length. The 8 taken off is the
// padding of 4 on each side that draw_screen_row leaves around the text.
bool cell_wraps(Painter& p, const Columns& cols, size_t j, const std::string& t, int font)
{
    return cols.align[j] != 'r' && cols.align[j] != 'c' && !t.empty() && p.text_width(t, font) > cols.w[j] - 8;
}

// The lines the rows from..to - 1 need for a name their column does not hold:
// every row in view is then that many lines high, so names alike but for their
// end are told apart.
int lines_needed(Painter& p, const RSection& s, const Columns& cols, int from, int to)
{
    int need = 1;
    for (int i = std::max(from, 0); i < to && i < int(s.rows.size()); ++i) {
        const RRow& r = s.rows[size_t(i)];
        // Body rows are drawn with plain off, so they are measured that way too.
        const int font = row_font(r, false);
        for (size_t j = 0; j < std::min(r.cells.size(), cols.x.size()); ++j)
            if (cell_wraps(p, cols, j, r.cells[j], font))
                need = std::max(need, int(cell_lines(p, cols, j, r.cells[j], font).size()));
    }
    return need;
}

// Two lines give 36 and three give 53; a single line keeps the usual 22.
int row_height_for(int lines) { return lines > 1 ? 2 + 17 * lines : kRow; }

// The first background that applies wins, so the order of the tests matters: cursor on a selected
// row, cursor, selected, heading, plain. A selected heading keeps its heading look until the
// cursor is on it. Plain is for the lead and closing lines, which are bold on a band and take no
// cursor.
void draw_screen_row(Painter& p, const Ink& ink, const Columns& cols, const RRow& r, int x, int y, int w, bool cursor,
                     bool selected, bool plain, int row_h = kRow)
{
    const Colour sep = ink.separator();
    if (cursor && selected) {
        p.fill(x + 2, y, w - 4, row_h, ink.focus);
        p.fill(x + 2, y + 2, 3, row_h - 4, ink.marker);
    } else if (cursor) {
        p.fill(x + 2, y, w - 4, row_h, ink.cursor);
    } else if (selected && !r.heading) {
        p.fill(x + 2, y, w - 4, row_h, ink.selection);
        p.fill(x + 2, y + 2, 3, row_h - 4, ink.marker);
        p.hline(x + 6, x + w - 6, y + row_h - 1, sep);
    } else if (r.heading) {
        p.fill(x + 2, y, w - 4, row_h, ink.heading);
        p.hline(x + 2, x + w - 2, y, ink.focus);
    } else if (plain) {
        p.fill(x + 2, y, w - 4, row_h, ink.band);
        p.hline(x + 6, x + w - 6, y + row_h - 1, sep);
    } else {
        p.hline(x + 6, x + w - 6, y + row_h - 1, sep);
    }
    const int font = row_font(r, plain);
    const size_t n = std::min(r.cells.size(), cols.x.size());
    for (size_t j = 0; j < n; ++j) {
        Colour c = r.level == 0 ? ink.text : ink.secondary;
        // On the cursor row the cells' own green and red give way to the one colour meant for the
        // cursor band.
        if (cursor) {
            c = ink.on_cursor;
        } else if (j < r.colours.size()) {
            if (r.colours[j] == 'g') c = ink.positive;
            if (r.colours[j] == 'r') c = ink.negative;
        }
        if (row_h > kRow && cell_wraps(p, cols, j, r.cells[j], font)) {
            const std::vector<std::string> lines = cell_lines(p, cols, j, r.cells[j], font);
            // Centres a cell with fewer lines than the row has room for: two lines (34) in a row
            // of 53 start 9 below its top.
            const int ly = y + (row_h - 17 * int(lines.size())) / 2;
            for (size_t l = 0; l < lines.size(); ++l)
                p.text(cols.x[j] + 4, ly + 17 * int(l), cols.w[j] - 8, 17, lines[l], c, font, cols.align[j]);
        } else {
            p.text(cols.x[j] + 4, y, cols.w[j] - 8, row_h, r.cells[j], c, font, cols.align[j]);
        }
    }
}

// Counts entries, not rows: the detail rows beneath an entry have a deeper level and are left out.
int count_top_level(const std::vector<RRow>& rows, size_t from, size_t to)
{
    int n = 0;
    for (size_t i = from; i < to && i < rows.size(); ++i)
        if (rows[i].level == 0) ++n;
    return n;
}

}

// How many body rows fit in a section of height h. The heights taken off mirror the layout of
// draw_section, so change the two together. For h = 400 with a total and no lead or closing lines,
// 310 is left and up to 15 rows are shown whole. A longer list gets 13, giving two rows up to the
// lines that count what is above and below. The result is at least 1, however small the section.
int ReportScreen::visible_rows(const RSection& s, int h, int row_h)
{
    int available = h - 30 - (s.lead.empty() ? 0 : kRow * int(s.lead.size()) + 2) - kRow * int(s.closing.size()) -
                    (s.has_total ? 30 : 0) - 30;
    if (row_h > kRow) {
        // Taller rows: the lines above and below a long list stay one row each.
        int v = std::max(1, (available + kRow) / row_h);
        if (int(s.rows.size()) > v) v = std::max(1, (available - kRow) / row_h);
        return v;
    }
    int v = std::max(1, available / kRow + 1);
    if (int(s.rows.size()) > v) v = std::max(1, v - 2);
    return v;
}

// Header, lead lines and body are laid from the top down, the total and closing lines up from the
// bottom edge. The caller must have chosen first_row with the same h and row_h, or the cursor's
// row may fall outside the rows drawn.
void ReportScreen::draw_section(Painter& p, int index, const RSection& s, int x, int y, int w, int h, int cursor_row,
                                int first_row, bool focused, int row_h)
{
    const Ink ink;
    const Columns cols = columns_of(s, x, w);
    p.fill(x, y, w, 26, ink.band);
    for (size_t j = 0; j < s.headers.size(); ++j)
        p.text(cols.x[j] + 4, y, cols.w[j] - 8, 26, s.headers[j], ink.secondary, kFontSmallBold, cols.align[j]);
    p.hline(x, x + w, y + 26, ink.line);

    int at = y + 30;
    for (const RRow& r : s.lead) {
        draw_screen_row(p, ink, cols, r, x, at, w, false, false, true);
        at += kRow;
    }
    if (!s.lead.empty()) {
        p.hline(x, x + w, at, ink.line);
        at += 2;
    }

    const int n = int(s.rows.size());
    const int v = visible_rows(s, h, row_h);
    auto draw_body = [&](int row) {
        draw_screen_row(p, ink, cols, s.rows[size_t(row)], x, at, w, focused && row == cursor_row,
                        selected.count({index, row}) > 0, false, row_h);
        at += row_h;
    };
    if (n == 0) {
        p.text(x + 14, at, w - 28, kRow, "(nothing to show for this period)", ink.muted, kFontItalic, 'l');
    } else if (n <= v) {
        for (int row = first_row; row < n && row < first_row + v; ++row) draw_body(row);
    } else {
        // Keeps the first row within the list, whatever top the caller passes.
        const int first = std::clamp(first_row, 0, n - 1);
        // A table built a page at a time counts the lines it left out too; a list that
        // stops at its page has more, not counted.
        const bool last_section = size_t(index) + 1 == table.sections.size();
        // Only the last section takes the lines left out, so they are not counted again in each
        // section. With 200 entries built, 13 in view from the top and 800 unlisted, the line
        // below says 987 more and the total is 1000.
        const int unlisted = last_section && table.unlisted > 0 ? int(table.unlisted) : 0;
        const bool uncounted = last_section && table.unlisted < 0;
        const int above = count_top_level(s.rows, 0, size_t(first));
        if (above > 0) p.text(x + 14, at, w - 28, kRow, "▲ " + fmt_int(above) + " above", ink.accent, kFontSmallBold, 'l');
        // The row is used up even when nothing is above, so the list does not jump as scrolling
        // starts.
        at += kRow;
        const int last = std::min(n, first + v);
        for (int row = first; row < last; ++row) draw_body(row);
        const int below = count_top_level(s.rows, size_t(last), s.rows.size()) + unlisted;
        p.text(x + 14, at, w / 2 - 14, kRow,
               below > 0 ? "▼ " + fmt_int(below) + " more" : uncounted ? std::string("▼ more") : std::string("▲ end of the list"),
               ink.accent, kFontSmallBold, 'l');
        // With lines left out and uncounted, a total would be too low, so none is shown.
        if (!uncounted)
            p.text(x + w / 2, at, w / 2 - 14, kRow,
                   "Total " + fmt_int(count_top_level(s.rows, 0, s.rows.size()) + unlisted) + " entries", ink.secondary,
                   kFontSmall, 'r');
    }

    // With h = 400, a total and two closing lines, the total is at y + 328 and the closing lines
    // at y + 350 and y + 372. Without a total the closing lines start where it would have been.
    int fy = y + h - kRow * int(s.closing.size()) - 28;
    if (s.has_total) {
        p.hline(x, x + w, fy - 2, ink.secondary);
        const size_t m = std::min(s.total.cells.size(), cols.x.size());
        for (size_t j = 0; j < m; ++j)
            p.text(cols.x[j] + 4, fy, cols.w[j] - 8, kRow, s.total.cells[j], ink.text, kFontBodyBold, cols.align[j]);
        fy += kRow;
    }
    for (const RRow& r : s.closing) {
        draw_screen_row(p, ink, cols, r, x, fy, w, false, false, true);
        fy += kRow;
    }
}

void ReportScreen::paint(Painter& p, const Rect& area)
{
    // load can return early while a wait shows, leaving loaded unset; the table at hand is then
    // painted and the next paint tries again.
    if (!loaded) load();
    const Ink ink;
    const int top_y = area.top, width = area.width(), height = area.height();
    p.fill(area.left, top_y, width, height, ink.panel);

    // Stays null for other kinds and for an id that finds no ledger; the report's title then heads
    // the screen in the centre.
    const Ledger* ledger = nullptr;
    if (query.kind == "ledger" || query.kind == "lmonth") ledger = app_ref.books.ledger_by_id(query.id);
    std::string line2;
    if (ledger) {
        p.text(16, top_y + 2, width / 2, 28, ledger->name, ink.accent, kFontTitle, 'l');
        // The GSTIN and group start just after the name, however wide it is, but never farther
        // right than half the width plus 30, since the name's own box ends there.
        const int nx = std::min(p.text_width(ledger->name, kFontTitle), width / 2) + 30;
        std::string info;
        const std::string gstin = ledger_gstin(*ledger, query.to);
        if (!gstin.empty()) info = "GSTIN " + gstin + "    ";
        const Group* g = app_ref.books.group_by_id(ledger->grp);
        info += g ? g->name : std::string();
        p.text(nx, top_y + 4, width / 2, 26, info, ink.secondary, kFontBodyBold, 'l');
        p.text(0, top_y + 4, width - 16, 22, table.title, ink.secondary, kFontBodyBold, 'r');
        line2 = fmt_date(query.from) + " to " + fmt_date(query.to);
    } else {
        p.text(0, top_y + 4, width, 22, table.title, ink.accent, kFontHeading, 'c');
        line2 = table.company;
    }
    if (query.detailed) line2 += "   [Detailed]";
    if (!query.filter.empty()) line2 += "   [Filter: " + query.filter + "]";
    if (any_selected()) line2 += "   [" + std::to_string(selected_count()) + " selected]";
    p.text(0, top_y + 26, width, 18, line2, ink.secondary, kFontSmall, 'c');
    if (!error.empty()) p.text(20, top_y + 50, width - 40, 22, error, ink.negative, kFontBodyBold, 'l');

    int y = top_y + 48;
    // What is left for the sections once the header and the note lines at the bottom have their
    // room. A height of 700 with two notes leaves 608, and a banner of 50 with its gap of 8 brings
    // that to 550.
    int body = height - 48 - kRow * int(table.notes.size());

    // A negative count means the report has no banner; zero shows the one that says nothing needs
    // correcting.
    if (table.corrections >= 0) {
        const int count = table.corrections;
        // The height of 50 doubles as the test, further down, for drawing the subtitle; change
        // both together.
        const int bh = count >= 1 && !table.subtitle.empty() ? 50 : 32;
        p.fill(16, y, width - 32, bh, banner_focus ? ink.cursor : count >= 1 ? ink.error_band : ink.band);
        p.frame(16, y, width - 32, bh, count >= 1 ? ink.negative : ink.line);
        p.fill(16, y, 5, bh, count >= 1 ? ink.negative : ink.positive);
        std::string text = count == 0 ? std::string("No correction needed  -  the return is ready")
                                      : fmt_int(count) + " correction(s) needed before filing  -  " +
                                            (banner_focus ? "Enter: see and correct them"
                                                          : "Up arrow (or F9): see and correct them");
        const Colour tc = banner_focus ? ink.on_cursor : count == 0 ? ink.positive : ink.negative;
        p.text(32, y, width - 64, 30, text, tc,
               kFontBodyBold, 'l');
        if (bh == 50)
            p.text(32, y + 26, width - 64, 20, table.subtitle, banner_focus ? ink.on_cursor : ink.text, kFontSmall, 'l');
        y += bh + 8;
        body -= bh + 8;
    }

    const size_t ns = table.sections.size();
    // Scrolls no farther than needed to bring the cursor into view, and keeps the result in top
    // for the next paint. With 15 rows in view from row 0, a cursor on row 15 moves the top to 1.
    auto bring_top = [this](int s, int v) {
        int& t = top[size_t(s)];
        const int c = cursor[size_t(s)];
        if (c < t) t = c;
        if (c >= t + v) t = c - v + 1;
    };
    // The rows' height for the names in view, and the top row it leaves in view.
    auto fit_rows = [&](int s, const RSection& sec, int x, int w) {
        // The order matters: the top row is settled at one-line height, the names then in view are
        // measured, and taller rows, of which fewer fit, may push the top down again. The rows
        // left in view are among those measured, so none needs more lines than it was given.
        bring_top(s, visible_rows(sec, body));
        const int t = top[size_t(s)];
        const int lines = lines_needed(p, sec, columns_of(sec, x, w), t, t + visible_rows(sec, body));
        const int row_h = row_height_for(lines);
        if (row_h > kRow) bring_top(s, visible_rows(sec, body, row_h));
        return row_h;
    };
    if (ns == 2 && side_by_side()) {
        const int half = width / 2;
        const int xs[2] = {0, half}, ws[2] = {half - 1, half};
        for (int s = 0; s < 2; ++s) {
            const RSection& sec = table.sections[size_t(s)];
            const int row_h = fit_rows(s, sec, xs[s], ws[s]);
            draw_section(p, s, sec, xs[s], y, ws[s], body, cursor[size_t(s)], top[size_t(s)], section == s, row_h);
        }
        p.vline(half, y, y + body, ink.line);
    } else if (ns == 1) {
        const RSection& sec = table.sections[0];
        const int row_h = fit_rows(0, sec, 0, width);
        draw_section(p, 0, sec, 0, y, width, body, cursor[0], top[0], true, row_h);
    } else if (ns > 1) {
        // Stacked sections get equal slots whatever their number of rows. One cursor runs through
        // all their rows: with sections of 3 and 5 rows, flat_cursor 4 is the second row of the
        // second section.
        const int slot = body / int(ns);
        const auto lines = all_lines();
        const bool has_cursor = flat_cursor >= 0 && size_t(flat_cursor) < lines.size();
        for (size_t s = 0; s < ns; ++s) {
            const RSection& sec = table.sections[s];
            int cursor_row = -1;
            if (has_cursor && lines[size_t(flat_cursor)].first == int(s)) cursor_row = lines[size_t(flat_cursor)].second;
            const int v = visible_rows(sec, slot - 4);
            // The top is worked out afresh at each paint and not kept: with 6 rows in view, a
            // cursor on row 9 shows rows 4 to 9. A section without the cursor has -1 here and
            // starts at its first row. Rows keep the one-line height, so long names do not wrap in
            // this layout.
            const int first = cursor_row < v ? 0 : cursor_row - v + 1;
            draw_section(p, int(s), sec, 0, y + slot * int(s), width, slot - 4, cursor_row, first, cursor_row >= 0);
        }
    }

    // Fills the strip at the bottom that was taken off the body's height above.
    int ny = area.bottom - kRow * int(table.notes.size());
    for (const std::string& note : table.notes) {
        p.text(16, ny, width - 32, kRow, note, ink.accent, kFontBodyBold, 'l');
        ny += kRow;
    }
}
