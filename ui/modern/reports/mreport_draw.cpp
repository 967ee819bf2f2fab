// The Modern report screen's drawing: title, buttons, period and search
// fields, the GST corrections banner and one card per section with its
// header band and lines.
#include <algorithm>
#include <string>

#include "app/app.h"
#include "app/painter.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/reports/mreport.h"

namespace mui {

namespace {

// Paints the report from the top down, running it first when it is not loaded. The title, buttons
// and fields come first, then the banner, which pushes the cards lower, then one card per section.
// Each card takes its lines from visible_rows, has its column widths shared out by fit_widths and
// paints from line top on. The scroll position is shared state: a lone card moves it to keep the
// cursor in view, while several cards use one value settled before the first is painted. Clicks
// are handed to form in the same pass, with the rectangles just painted.
constexpr Colour kBannerFill = rgb(255, 241, 214);
constexpr Colour kBannerInk = rgb(180, 106, 0);

// The colours hold one letter per cell, matched by index, and may be shorter than the cells: a
// cell past their end, or with another letter, takes the normal text colour.
Colour cell_colour(const RRow& r, size_t i)
{
    if (i < r.colours.size()) {
        if (r.colours[i] == 'g') return green();
        if (r.colours[i] == 'r') return red();
    }
    return text();
}

}

std::string corrections_banner(const RTable& table)
{
    // An empty result is what tells draw to leave out the band and keep the cards at their higher
    // place.
    if (table.corrections < 1) return {};
    std::string t = std::to_string(table.corrections) + " GST correction(s) needed before filing";
    if (!table.subtitle.empty()) t += ": " + table.subtitle;
    return t + "  -  Reports > GST Corrections";
}

// The columns of figures as wide as the texts in view need, what they give up
// going first to a column too narrow for its texts, then to the names of the
// first column.
void MReport::fit_widths(Painter& p, const RSection& sec, const std::vector<Line>& lines, int from, int fit,
                         std::vector<int>& widths) const
{
    // Widths are only moved between columns, so their sum stays as it came in. Column 0 is never
    // measured or narrowed; it takes what is left at the end.
    const size_t n = widths.size();
    if (n < 2) return;
    std::vector<int> need(n, 0);
    std::vector<bool> used(n, false);
    // Only the lines in view are measured, so the widths can change as the report scrolls.
    const int last = std::min(static_cast<int>(lines.size()), std::max(from, 0) + fit);
    for (int i = std::max(from, 0); i < last; ++i) {
        const RRow& r = *lines[size_t(i)].row;
        const int font = r.bold || r.heading ? kFontBodyBold : r.second ? kFontItalic : kFontBody;
        for (size_t c = 1; c < n && c < r.cells.size(); ++c)
            if (!r.cells[c].empty()) {
                used[c] = true;
                need[c] = std::max(need[c], p.text_width(r.cells[c], font));
            }
    }
    int spare = 0;
    for (size_t c = 1; c < n; ++c) {
        // A column with nothing in view leaves its room, head and all, to the names.
        if (used[c] && c < sec.headers.size()) need[c] = std::max(need[c], p.text_width(sec.headers[c], kFontSmallBold));
        // Text is drawn 12 narrower than its column, so 14 leaves 2 to spare. A column whose
        // widest text is 80 needs 94; at a width of 120 it gives up 26.
        need[c] = used[c] ? need[c] + 14 : 0;
        if (widths[c] > need[c]) {
            spare += widths[c] - need[c];
            widths[c] = need[c];
        }
    }
    // Columns that are too narrow are served from left to right until the spare runs out. With 26
    // spare and two columns each short of 20, the first grows by 20, the second by 6 and the names
    // get nothing.
    for (size_t c = 1; c < n && spare > 0; ++c) {
        const int grow = std::min(spare, need[c] - widths[c]);
        if (grow <= 0) continue;
        widths[c] += grow;
        spare -= grow;
    }
    widths[0] += spare;
}

int MReport::lines_fit(int y0, int ha, int hy) const
{
    // The header band and the gap under it take 36, and 8 stays free at the bottom. A room of 400
    // gives 392 / 32 = 12 lines. The result is at least 1, so a very low card still shows a line.
    const int room = y0 + ha - (hy + 36);
    return room > 71 ? (room - 8) / 32 : 1;
}

void MReport::draw(Painter& p, const Rect& a)
{
    if (!loaded) run();
    const int L = a.left, T = a.top, B = a.bottom, W = a.width();
    p.text(L + 20, T + 12, W - 460, 30, table.title, text(), kFontTitle, 'l');
    p.text(L + 20, T + 42, W - 460, 20,
           table.company + (query.detailed ? "   |   Detailed (Alt+F1)  levels: + / -"
                                           : "   |   Alt+F1: Detailed   Alt+F5: Refresh"),
           text2(), kFontSmall, 'l');
    form.button(p, L + W - 140, T + 18, 120, 38, "Export", kAccentOutline,
                [this] { export_or_print(false); });
    form.button(p, L + W - 270, T + 18, 120, 38, "Print", kNeutral, [this] { export_or_print(true); });
    form.button(p, L + W - 420, T + 18, 140, 38, query.detailed ? "Condensed" : "Detailed", kNeutral,
                [this] { toggle_detailed(); });
    const int m = max_level();
    if (query.detailed && !table.sections.empty() && m > 0) {
        // One button for each level and a last one for All, which stands for level 99. The row
        // grows to the left: its last button starts at W - 516 whatever m is, so it stays clear of
        // the Detailed button at W - 420.
        for (int l = 1; l <= m + 1; ++l) {
            const bool all = l == m + 1;
            const bool current = all ? level == 99 : level == l;
            form.button(p, L + W - 44 * (m + 2) - 428 + 44 * (l - 1), T + 18, 40, 38,
                        all ? "All" : std::to_string(l), current ? kPrimary : kNeutral,
                        [this, l, all] { level = all ? 99 : l; });
        }
    }
    form.labelled(p, "period", L + 20, T + 70, 190, 34);
    form.labelled(p, "from", L + 226, T + 70, 140, 34);
    form.labelled(p, "to", L + 382, T + 70, 140, 34);
    form.labelled(p, "q", L + 538, T + 70, std::min(W - 558, 360), 34);

    int y0 = T + 140;
    if (const std::string banner = corrections_banner(table); !banner.empty()) {
        p.round_rect(L + 20, y0, W - 40, 36, 8, kBannerFill, kBannerFill);
        p.text(L + 34, y0, W - 68, 36, banner, kBannerInk, kFontSmallBold, 'l');
        y0 = T + 184;
    }
    if (table.sections.empty()) {
        p.text(L + 20, y0 + 20, W - 40, 30, "Nothing to show", muted(), kFontItalic, 'l');
    } else {
        // The first note is drawn 34 above the bottom edge, so the cards end 38 above it when
        // there are notes.
        const int ha = B - y0 - (table.notes.empty() ? 14 : 38);
        const int n = static_cast<int>(table.sections.size());
        // The 40 is the two outer margins and 16 the gap between cards. With W = 1000 and two
        // sections each card is (1000 - 40 - 16) / 2 = 472 wide.
        const int cw = (W - 40 - 16 * (n - 1)) / n;
        if (n > 1) {
            // One scroll for all the cards, worked out from the first section.
            const int hy = table.sections[0].title.empty() ? y0 + 8 : y0 + 38;
            const int fit = lines_fit(y0, ha, hy);
            int most = 0;
            for (int s = 0; s < n; ++s) most = std::max(most, static_cast<int>(visible_rows(s).size()));
            // The longest section sets the limit, so its last line can be reached; shorter cards
            // run out of lines before it. With 30 lines and 12 that fit, top goes no further than
            // 18.
            top = most - fit < 1 ? 0 : std::max(std::min(top, most - fit), 0);
        }
        for (int s = 0; s < n; ++s) draw_section(p, a, s, y0, ha, cw, top);
        if (n > 1 && top > 0)
            p.text(L + cw - 200, y0 + 10, 200, 20, "scrolled - wheel / PgUp", muted(), kFontSmall, 'r');
    }
    if (!table.notes.empty()) p.text(L + 20, B - 34, W - 40, 22, table.notes[0], muted(), kFontSmall, 'l');
}

// Paints one card in the order its parts depend on: the widths first, then the header band, then
// the row height and scroll position, and last the lines, whose wrapping needs all of these.
void MReport::draw_section(Painter& p, const Rect& a, int s, int y0, int ha, int cw, int)
{
    const RSection& sec = table.sections[s];
    const bool one = table.sections.size() == 1;
    const int x = a.left + 36 + s * (cw + 16);
    card(p, x - 16, y0, cw, ha);
    int hy = y0 + 8;
    if (!sec.title.empty()) {
        p.text(x, y0 + 8, cw - 32, 26, sec.title, text(), kFontHeading, 'l');
        hy = y0 + 38;
    }
    int sum = 0;
    for (int32_t w : sec.widths) sum += w;
    // Keeps the division below from failing when a section's widths are absent or all zero.
    if (sum == 0) sum = 1;
    std::vector<int> widths;
    for (int32_t w : sec.widths) widths.push_back(w * (cw - 24) / sum);
    auto align_of = [&sec](size_t i) { return i < sec.align.size() && sec.align[i] == 'r' ? 'r' : 'l'; };
    const std::vector<Line> lines = visible_rows(s);
    const int count = static_cast<int>(lines.size());
    // The header position is worked out here just as hy was above, so the lines measured are
    // counted by the same rule as the lines drawn.
    fit_widths(p, sec, lines, top, lines_fit(y0, ha, sec.title.empty() ? y0 + 8 : y0 + 38), widths);

    p.fill(x - 15, hy, cw - 2, 32, panel());
    int cx = x - 4;
    for (size_t i = 0; i < widths.size() && i < sec.headers.size(); ++i) {
        // A column that fit_widths emptied has width 0 and gets no heading; its cells are skipped
        // below in the same way.
        if (widths[i] > 0) p.text(cx + 6, hy, widths[i] - 12, 32, sec.headers[i], text2(), kFontSmallBold, align_of(i));
        cx += widths[i];
    }

    int ry = hy + 36;
    int fit = lines_fit(y0, ha, hy);
    auto keep_in_view = [&] {
        if (cursor >= 0) {
            if (cursor < top) top = cursor;
            if (cursor >= top + fit) top = cursor - fit + 1;
        }
        top = count - fit < 1 ? 0 : std::max(std::min(top, count - fit), 0);
    };
    // The lines of the small font a row's name takes in the first column: one
    // when the body font holds it, else two, three or four.
    auto name_lines_of = [&](const RRow& r) {
        if (r.cells.empty() || widths[0] <= 0) return 1;
        const int font = r.bold || r.heading ? kFontBodyBold : r.second ? kFontItalic : kFontBody;
        const int small = r.bold || r.heading ? kFontSmallBold : kFontSmall;
        const int w = widths[0] - 12 - 18 * r.level;
        if (p.text_width(r.cells[0], font) <= w) return 1;
        // At least two, even if the small font would hold the name in one line, because the
        // standard row already has room for two.
        return std::max(static_cast<int>(name_lines(p, r.cells[0], w, w, small, 4).size()), 2);
    };
    // Rows 32 high; a name that needs three or four lines makes the rows in view
    // 15 higher a line, and fewer of them fit (one card alone: several share a scroll).
    int row_h = 32, most_lines = 2;
    if (one) {
        // Taller rows mean fewer lines fit, which can move top and bring a longer name into view,
        // so the check is repeated. most_lines only grows, from 2 to 3 to 4 at the longest, and a
        // third pass confirms it.
        for (int tries = 0; tries < 3; ++tries) {
            keep_in_view();
            int need = 2;
            for (int i = top; i < count && i < top + fit; ++i) need = std::max(need, name_lines_of(*lines[size_t(i)].row));
            if (need <= most_lines) break;
            most_lines = need;
            // A four-line name gives 32 + 15 * 2 = 62, so a room of 400 then holds 392 / 62 = 6
            // lines.
            row_h = 32 + 15 * (need - 2);
            const int room = y0 + ha - (hy + 36);
            fit = room > 71 ? std::max((room - 8) / row_h, 1) : 1;
        }
        // The last pass may have lowered fit after top was settled, so top is settled again for
        // the final count.
        keep_in_view();
    }
    if (count == 0) {
        p.text(x, ry, cw - 32, 30, "Nothing in this period", muted(), kFontItalic, 'l');
        return;
    }
    const int mx = form.mouse_x, my = form.mouse_y;
    const int cell_h = row_h - 2;
    for (int i = top, shown = 0; i < count && shown < fit; ++i, ++shown, ry += row_h) {
        const RRow& r = *lines[i].row;
        // The same rectangle as the highlight and the click area below, so a line lights up just
        // where it can be clicked.
        const bool over = x - 10 <= mx && mx < x + cw - 22 && ry <= my && my < ry + cell_h;
        if (one && i == cursor)
            p.round_rect(x - 10, ry, cw - 12, cell_h, 5, mui::hover());
        else if (over && !r.drill.empty())
            p.round_rect(x - 10, ry, cw - 12, cell_h, 5, panel());
        const bool ruled = lines[i].role == 2 || r.heading;
        if (ruled) p.hline(x - 6, x + cw - 26, ry, border());
        const int font = r.bold || ruled ? kFontBodyBold : r.second ? kFontItalic : kFontBody;
        const int small = r.bold || ruled ? kFontSmallBold : kFontSmall;
        cx = x - 4;
        for (size_t c = 0; c < widths.size() && c < r.cells.size(); ++c) {
            const int indent = c == 0 ? 18 * r.level : 0;
            const int w = widths[c] - 12 - indent;
            const std::string& t = r.cells[c];
            if (widths[c] <= 0) continue;
            // A name its column cannot hold takes two lines of the small font,
            // a figure the small font alone, so that neither is cut.
            if (p.text_width(t, font) <= w)
                p.text(cx + indent + 6, ry, w, cell_h, t, cell_colour(r, c), font, align_of(c));
            else if (c == 0 && row_h == 32)
                two_lines(p, cx + indent + 6, ry, w, w, 15, t, cell_colour(r, c), small);
            else if (c == 0) {
                // Its lines centred in the taller row.
                const std::vector<std::string> names = name_lines(p, t, w, w, small, most_lines);
                // cell_h is 15 for each of most_lines, so the longest name fills the row. In a row
                // of 60 a two-line name starts (60 - 30) / 2 = 15 lower.
                const int ny = ry + (cell_h - 15 * static_cast<int>(names.size())) / 2;
                draw_name_lines(p, cx + indent + 6, ny, w, w, 15, names, cell_colour(r, c), small);
            } else
                p.text(cx + indent + 6, ry, w, cell_h, t, cell_colour(r, c), small, align_of(c));
            cx += widths[c];
        }
        if (!r.drill.empty()) {
            // The click runs after this loop has ended, so it keeps its own copy of the key and
            // not a reference into the row.
            const std::string drill = r.drill;
            const std::string label = r.cells.empty() ? drill : r.cells[0];
            form.add_click(x - 10, ry, cw - 12, cell_h, [this, one, i, drill] {
                // The cursor is a line index within a lone card; with several cards it would not
                // say which section is meant, so it is left alone.
                if (one) cursor = i;
                open_line(drill);
            }, label);
        }
        if (lines[i].role == 1) p.hline(x - 4, x + cw - 28, ry + row_h - 1, grid_line());
    }
}

}
