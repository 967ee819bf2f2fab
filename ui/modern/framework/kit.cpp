// The Modern drawing kit (kit.h) and the form's drawing calls: the input box
// of a field, buttons in six styles, text links, click and wheel areas, and
// the window of a table that shows a part of its rows.
#include "ui/modern/framework/kit.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "app/painter.h"
#include "ui/modern/framework/form.h"
#include "util/money.h"
#include "util/text.h"

namespace mui {

namespace {

constexpr Colour kWhite = rgb(255, 255, 255);
constexpr Colour kNearBlack = rgb(10, 15, 26);
constexpr Colour kAmberInk = rgb(245, 181, 68);
constexpr Colour kFocusRing = rgb(245, 181, 68);

// UTF-8 code points counted as UTF-16 units (the bullets of a masked field).
size_t utf16_units(const std::string& s)
{
    // Skips continuation bytes and counts each lead byte once, or twice from 0xF0 up, where a code
    // point needs a surrogate pair. A four-byte character therefore gives 2, a three-byte one
    // gives 1.
    size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) == 0x80) continue;
        n += c >= 0xF0 ? 2 : 1;
    }
    return n;
}

}

Colour green() { return light_theme() ? rgb(18, 138, 79) : rgb(94, 224, 149); }
Colour red() { return light_theme() ? rgb(214, 58, 58) : rgb(255, 132, 132); }
Colour border() { return Palette::border; }
Colour accent_text() { return light_theme() ? Palette::accent : Palette::accent_hover; }
Colour danger() { return rgb(224, 56, 62); }

// Blends each channel as two parts border to one part panel, so table lines stay fainter than a
// card's edge. A channel at 200 in the border and 230 in the panel gives (400 + 230) / 3 = 210.
// The shifts 0, 8 and 16 must match the order in which rgb() packs its arguments.
Colour grid_line()
{
    auto mix = [](Colour b, Colour c, int shift) {
        return static_cast<int>((2 * ((b >> shift) & 0xFF) + ((c >> shift) & 0xFF)) / 3);
    };
    const Colour b = Palette::border, c = Palette::panel;
    return rgb(mix(b, c, 0), mix(b, c, 8), mix(b, c, 16));
}

// Picks whichever of the two inks contrasts more with the fill; a tie goes to white.
Colour ink_on(Colour fill) { return contrast_ratio(kWhite, fill) >= contrast_ratio(kNearBlack, fill) ? kWhite : kNearBlack; }

Colour on_strong_accent() { return ink_on(strong_accent()); }

// Amber is kept only while it reads at a ratio of 3 or more on the accent; otherwise the plain ink
// for that fill takes over.
Colour search_ink() { return contrast_ratio(kAmberInk, strong_accent()) >= 3.0 ? kAmberInk : on_strong_accent(); }

// Neutral shares amber's fill, so only the ink from tone_ink tells those two apart.
Colour tone_fill(Tone t)
{
    const bool light = light_theme();
    switch (t) {
    case Tone::green:
        return light ? rgb(230, 245, 236) : rgb(20, 56, 40);
    case Tone::red:
        return light ? rgb(253, 236, 236) : rgb(72, 28, 32);
    case Tone::amber:
    case Tone::neutral:
        return light ? rgb(255, 241, 214) : rgb(66, 48, 14);
    }
    return panel();
}

Colour tone_ink(Tone t)
{
    const bool light = light_theme();
    switch (t) {
    case Tone::green:
        return green();
    case Tone::red:
        return red();
    case Tone::amber:
        return light ? rgb(180, 106, 0) : kAmberInk;
    case Tone::neutral:
        return text2();
    }
    return text();
}

std::string money(int64_t paise, bool sign)
{
    const bool negative = paise < 0;
    // INT64_MIN has no positive counterpart and negating it would overflow, so it is shown as
    // INT64_MAX, one paisa short. With sign false a negative amount prints without its minus, and
    // the caller has to show the direction in some other way.
    const int64_t magnitude = negative ? (paise == INT64_MIN ? INT64_MAX : -paise) : paise;
    std::string s = (negative && sign) ? "- " : "";
    return s + "\xE2\x82\xB9 " + fmt_amount(magnitude);
}

std::string qty(double value)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 3);
    std::string s(buf, r.ptr);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    if (s.empty() || s == "-0") s = "0";
    return s;
}

void card(Painter& p, int x, int y, int w, int h)
{
    // The shadow goes down first, shifted 1 right and 2 down, so that the card covers all but its
    // lower right rim.
    p.round_rect(x + 1, y + 2, w, h, 8, shadow());
    p.round_rect(x, y, w, h, 8, card_bg(), border());
}

void two_lines(Painter& p, int x, int y, int w, int w2, int line_h, const std::string& name, Colour ink, int font,
               bool centre_one)
{
    // The first line takes words while they fit it; the second the rest.
    std::string first, rest = trim(name);
    // The first word is always taken, even when it is wider than w, so the first line of a name
    // with any text is never blank. Whatever is left goes to the second line whole, without being
    // measured against w2.
    while (!rest.empty()) {
        const size_t end = rest.find(' ');
        const std::string word = rest.substr(0, end);
        const std::string candidate = first.empty() ? word : first + " " + word;
        if (!first.empty() && p.text_width(candidate, font) > w) break;
        first = candidate;
        rest = end == std::string::npos ? std::string() : trim(rest.substr(end + 1));
        if (p.text_width(first, font) > w) break; // one word wider than the line
    }
    if (rest.empty()) {
        // A name that fits one line can take the height of both, which keeps it level with
        // two-line neighbours in the same row.
        p.text(x, y, w, centre_one ? 2 * line_h : line_h, first, ink, font, 'l');
        return;
    }
    p.text(x, y, w, line_h, first, ink, font, 'l');
    p.text(x, y + line_h, w2, line_h, rest, ink, font, 'l');
}

// Breaks a name into at most max_lines lines at spaces, each up to w wide and the last up to
// w_last. An empty name gives no lines. The widths passed here should be the ones later given to
// draw_name_lines.
std::vector<std::string> name_lines(Painter& p, const std::string& name, int w, int w_last, int font, int max_lines)
{
    std::vector<std::string> lines;
    std::string rest = trim(name);
    while (!rest.empty()) {
        // The last permitted line takes all that remains, however wide, so no word is ever
        // dropped.
        if (static_cast<int>(lines.size()) + 1 >= max_lines || p.text_width(rest, font) <= w_last) {
            lines.push_back(rest);
            break;
        }
        std::string line;
        while (!rest.empty()) {
            const size_t end = rest.find(' ');
            const std::string word = rest.substr(0, end);
            const std::string candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && p.text_width(candidate, font) > w) break;
            line = candidate;
            rest = end == std::string::npos ? std::string() : trim(rest.substr(end + 1));
            if (p.text_width(line, font) > w) break; // one word wider than the line
        }
        lines.push_back(line);
        if (rest.empty() && lines.size() >= 2 && p.text_width(line, font) > w_last &&
            static_cast<int>(lines.size()) < max_lines) {
            // The last line must leave room for the text beside it: its last word goes down.
            const size_t cut = line.rfind(' ');
            // A single word cannot be split, so it stays on its line. After a successful split
            // rest is already empty and the outer loop ends.
            if (cut == std::string::npos) break;
            lines.back() = line.substr(0, cut);
            lines.push_back(line.substr(cut + 1));
        }
    }
    return lines;
}

void draw_name_lines(Painter& p, int x, int y, int w, int w_last, int line_h, const std::vector<std::string>& lines,
                     Colour ink, int font)
{
    for (size_t i = 0; i < lines.size(); ++i)
        p.text(x, y + static_cast<int>(i) * line_h, i + 1 == lines.size() ? w_last : w, line_h, lines[i], ink, font, 'l');
}

// Sizes itself to the text with 9 pixels on either side and returns that width, so the caller can
// place the next item beside it. The radius of 11 is half the height, which makes the ends round.
int pill(Painter& p, int x, int y, const std::string& text, Colour ink, Colour fill)
{
    const int w = p.text_width(text, kFontSmallBold) + 18;
    p.round_rect(x, y, w, 22, 11, fill);
    p.text(x, y, w, 22, text, ink, kFontSmallBold, 'c');
    return w;
}

int pill(Painter& p, int x, int y, const std::string& text, Tone t) { return pill(p, x, y, text, tone_ink(t), tone_fill(t)); }

// Draws nothing and reports that with false, so a caller can use the result to choose another
// mark.
bool icon(Painter&, int, int, int, char16_t, Colour) { return false; }

// Columns of width 0 share equally what the fixed ones leave. With a total of 500 and widths 100,
// 0, 0, 120, each open column gets (500 - 220) / 2 = 140. The widths are written back, so a second
// call finds no zeros and changes nothing; fitting to another total needs the zeros restored
// first.
void fit_columns(std::vector<Col>& cols, int total)
{
    if (cols.empty()) return;
    int fixed = 0, shared = 0;
    for (const Col& c : cols) {
        if (c.width == 0)
            ++shared;
        else
            fixed += c.width;
    }
    if (shared == 0) return;
    // The floor of 60 also covers a negative remainder, in which case the columns together run
    // past total. Any remainder of the division is left unused at the right.
    const int each = std::max((total - fixed) / shared, 60);
    for (Col& c : cols)
        if (c.width == 0) c.width = each;
}

void table_head(Painter& p, int x, int y, const std::vector<Col>& cols)
{
    // Uses the widths as they stand, so fit_columns must have run if any column was given as 0.
    for (const Col& c : cols) {
        p.text(x + 10, y, c.width - 20, 32, c.title, text2(), kFontSmallBold, c.align);
        x += c.width;
    }
}

// ---- the form's drawing ----

void Form::input(Painter& p, const std::string& key, int x, int y, int w, int h)
{
    const int at = index_of(key);
    if (at < 0) return;
    Field& f = fields[at];
    // Painting also records where the box is; the hover test below reads this rect, so it must be
    // set first.
    f.drawn = true;
    f.rect = Rect{x, y, x + w, y + h};
    const bool is_focused = at == focused;
    const Colour fill = f.read_only ? page_bg() : card_bg();
    std::string shown = f.value;
    if (is_focused) {
        // The accent shape reaches 1 pixel outside the box and the fill starts 1 pixel inside it,
        // leaving a ring 2 pixels thick.
        p.round_rect(x - 1, y - 1, w + 2, h + 2, 7, Palette::accent);
        p.round_rect(x + 1, y + 1, w - 2, h - 2, 5, fill);
        // While a list field is being searched, the typed text stands in for the value, which
        // itself is untouched.
        if (f.is_list() && !search.empty()) shown = search;
    } else {
        const bool under = !f.read_only && f.rect.contains(mouse_x, mouse_y);
        p.round_rect(x, y, w, h, 6, fill, under ? light_accent() : border());
    }
    if (f.masked) {
        std::string bullets;
        for (size_t i = utf16_units(shown); i > 0; --i) bullets += "\xE2\x80\xA2";
        shown = bullets;
    }
    const int ax = x + 10;
    // An editable list gives up another 16 pixels for the triangle at its right edge.
    const int aw = w - 20 - (f.is_list() && !f.read_only ? 16 : 0);
    const bool selected_all = is_focused && replace_on_type && f.kind != FK::pick && !shown.empty();
    // Text being typed needs a caret inside it and sideways scrolling, so it is drawn separately.
    // Past this point a focused field is either a list or read-only.
    if (is_focused && !f.read_only && !f.is_list()) {
        draw_editing(p, f, ax, y, aw, h, selected_all);
        return;
    }
    // Capped at the box's text width, so the selection and the caret below cannot run outside it.
    const int tw = shown.empty() ? 0 : std::min(p.text_width(shown, kFontBody), aw);
    // Two lines of 16 pixels need a height of 32. Focus turns wrapping off, because the caret and
    // selection below assume one line.
    const bool wrapped = f.wrap && !is_focused && h >= 32 && !shown.empty() && p.text_width(shown, kFontBody) > aw;
    if (!shown.empty()) {
        if (selected_all) {
            const int sx = f.align == 'r' ? ax + aw - tw : ax;
            p.fill(sx - 1, y + 6, tw + 2, h - 12, text_selection());
        }
        const Colour ink = f.read_only ? text2() : text();
        if (wrapped) {
            // The small font, on two lines when one does not hold it, over the list mark's room too.
            const int ww = w - 14;
            if (p.text_width(shown, kFontSmall) <= ww)
                p.text(x + 8, y, ww, h, shown, ink, kFontSmall, 'l');
            else
                p.wrap_text(x + 8, y + h / 2 - 16, ww, 16, 2, shown, ink, kFontSmall);
        } else {
            p.text(ax, y, aw, h, shown, ink, kFontBody, f.align == 'r' ? 'r' : 'l');
        }
    } else if (!is_focused && !f.hint.empty()) {
        p.text(ax, y, aw, h, f.hint, muted(), kFontBody, f.align == 'r' ? 'r' : 'l');
    }
    // Only an editable list reaches this caret, which sits at the end of its text, or at the right
    // edge when right-aligned.
    if (is_focused && !f.read_only && !selected_all) {
        const int cx = f.align == 'r' ? ax + aw : ax + tw + 1;
        p.fill(cx, y + 8, 1, h - 16, text());
    }
    if (f.is_list() && !f.read_only && !wrapped) {
        const int cx = x + w - 14, cy = y + h / 2 + 2;
        // Four lines, 8, 6, 4 and 2 pixels long from top to bottom, form a triangle pointing down.
        for (int i = 4; i >= 1; --i) p.hline(cx - i, cx + i, cy - i, text2());
    }
}

// Draws the focused editable field and leaves two things on the form: caret_shift, how far the
// text is scrolled, and caret_stops, the screen x of each character edge paired with its byte
// offset in the value. Offsets refer to the real value even when bullets are shown.
void Form::draw_editing(Painter& p, const Field& f, int ax, int y, int aw, int h, bool selected_all)
{
    // The text at its own width (never condensed), moved left as far as the caret
    // needs when wider than the box.
    auto shown_of = [&f](size_t bytes) {
        const std::string part = f.value.substr(0, bytes);
        if (!f.masked) return part;
        std::string bullets;
        for (size_t i = utf16_units(part); i > 0; --i) bullets += "\xE2\x80\xA2";
        return bullets;
    };
    const size_t at = caret_in(f);
    // Each character edge's x from the text's start. A long text is measured a word
    // at a time, so a paint costs about as much as the text is long.
    std::vector<std::pair<int, size_t>> edges{{0, 0}};
    size_t code_points = 0;
    for (unsigned char c : f.value) code_points += (c & 0xC0) != 0x80;
    // Short texts are measured as whole prefixes, which costs a growing measurement per character;
    // past 160 code points only the part since the last space is measured.
    const bool by_words = code_points > 160;
    size_t base = 0;
    int base_x = 0;
    for (size_t i = 0; i < f.value.size();) {
        // Steps over a whole UTF-8 character, so no caret stop falls inside one.
        size_t j = i + 1;
        while (j < f.value.size() && (static_cast<unsigned char>(f.value[j]) & 0xC0) == 0x80) ++j;
        if (by_words) {
            // Width from the current word's start to this character. In "ab cd", passing the space
            // moves base to 3 and adds the width of "ab " to base_x, so "c" is then measured
            // alone.
            const int seg = p.text_width(shown_of(j).substr(shown_of(base).size()), kFontBody);
            edges.emplace_back(base_x + seg, j);
            if (f.value[i] == ' ') {
                base = j;
                base_x += seg;
            }
        } else {
            edges.emplace_back(p.text_width(shown_of(j), kFontBody), j);
        }
        i = j;
    }
    const int full = edges.back().first;
    int caret_x = 0;
    for (const auto& [ex, offset] : edges)
        if (offset == at) caret_x = ex;
    if (full <= aw) {
        caret_shift = 0;
    } else {
        // The shift carries over from the last paint and changes only when the caret would leave
        // the box. With a text of 300 in a box of 100 and the caret at the end, it becomes 300 -
        // 100 + 2 = 202; moving the caret to 150 then sets it to 150, putting the caret at the
        // left edge.
        if (caret_x - caret_shift > aw - 2) caret_shift = caret_x - aw + 2;
        if (caret_x - caret_shift < 0) caret_shift = caret_x;
        // After text is deleted the old shift may be too large; this pulls the text back so no
        // needless gap opens at the right.
        caret_shift = std::clamp(caret_shift, 0, full - aw + 2);
    }
    // Right alignment applies only while the text fits; a longer one is placed by its scroll
    // shift.
    const int start = f.align == 'r' && full <= aw ? ax + aw - full : ax - caret_shift;
    caret_stops.clear();
    for (const auto& [ex, offset] : edges) caret_stops.emplace_back(start + ex, offset);
    Painter::Clip clip(p, Rect{ax - 2, y, ax + aw + 2, y + h});
    if (!f.value.empty()) {
        if (selected_all) {
            // The selection covers just the visible part of a scrolled text.
            const int l = std::max(start, ax), r = std::min(start + full, ax + aw);
            p.fill(l - 1, y + 6, r - l + 2, h - 12, text_selection());
        }
        p.text(start, y, full + 8, h, shown_of(f.value.size()), text(), kFontBody, 'l');
    }
    if (!selected_all) p.fill(std::clamp(start + caret_x, ax, ax + aw), y + 8, 1, h - 16, text());
}

void Form::labelled(Painter& p, const std::string& key, int x, int y, int w, int h)
{
    // A caption wraps once it would still overflow at 85 percent of its width: in a box of 100, a
    // caption of 117 stays on one line (9945 against 10000) and one of 118 wraps (10030).
    const Field* f = find(key);
    if (!f) return;
    // A caption too long for its box even condensed takes two lines, the first
    // in the gap above.
    if (p.text_width(f->label, kFontSmall) * 85 > w * 100)
        p.wrap_text(x, y - 12, w, 15, 2, f->label, text2(), kFontSmall);
    else
        p.text(x, y, w, 18, f->label, text2(), kFontSmall, 'l');
    // The box starts 20 below y, so the whole control takes h + 20, and a wrapped caption starts
    // 12 above y.
    input(p, key, x, y + 20, w, h);
}

void Form::button(Painter& p, int x, int y, int w, int h, const std::string& label, int style,
                  std::function<void()> action, char16_t glyph)
{
    std::string shown = label;
    if (view_mode) {
        // Returning here leaves neither a drawing nor a click area, so the button does not exist
        // in view mode.
        if (label == "Save & New" || label == "Save & Print") return;
        if (label == "Save" && edit_action) {
            shown = "Edit  (E)";
            action = edit_action;
        }
    }
    // Focus is matched on the label the caller passed, not on the text shown, so "Save" still
    // matches when it reads "Edit  (E)".
    const bool ring = !focused_button.empty() && focused_button == label;
    // A button with keyboard focus takes its hover colours as well as the ring.
    const bool hovered = ring || (mouse_x >= x && mouse_x < x + w && mouse_y >= y && mouse_y < y + h);
    if (ring) p.round_rect(x - 4, y - 4, w + 8, h + 8, 9, kFocusRing);
    Colour fill = 0, ink = 0, edge = kNoBorder;
    switch (style) {
    case kAccentOutline:
        fill = hovered ? panel() : card_bg();
        ink = strong_accent();
        edge = light_accent();
        break;
    case kRed:
        fill = hovered ? rgb(196, 42, 48) : danger();
        ink = kWhite;
        break;
    case kNeutral:
        fill = hovered ? panel() : card_bg();
        ink = text();
        edge = border();
        break;
    case kGreen:
        fill = hovered ? rgb(14, 110, 64) : green();
        // Worked out from the final fill, since hovering and the theme both change the green and
        // may call for the other ink.
        ink = ink_on(fill);
        break;
    case kRedOutline:
        fill = hovered ? error_bg() : card_bg();
        ink = red();
        edge = red();
        break;
    default:
        fill = hovered ? strong_accent() : Palette::accent;
        ink = ink_on(fill);
        break;
    }
    p.round_rect(x, y, w, h, 6, fill, edge);
    (void)glyph; // no icon font here: the label stays centred
    p.text(x, y, w, h, shown, ink, kFontBodyBold, 'c');
    // The area carries the text shown and the possibly replaced action, so a click does what the
    // button says.
    add_click(x, y, w, h, std::move(action), shown);
}

void Form::link(Painter& p, int x, int y, int w, int h, const std::string& text_, std::function<void()> action,
                char align)
{
    const bool under = mouse_x >= x && mouse_x < x + w && mouse_y >= y && mouse_y < y + h;
    if (under) {
        p.text(x, y, w, h, text_, strong_accent(), kFontSmallBold, align);
        // The underline matches the text's width but never exceeds the link's box; the click area
        // is the full box either way.
        const int tw = std::min(p.text_width(text_, kFontSmallBold), w);
        const int sx = align == 'r' ? x + w - tw : x;
        p.hline(sx, sx + tw, y + h - 5, strong_accent());
    } else {
        p.text(x, y, w, h, text_, accent_text(), kFontSmallBold, align);
    }
    add_click(x, y, w, h, std::move(action), text_);
}

void Form::add_click(int x, int y, int w, int h, std::function<void()> action, std::string label)
{
    // Areas are kept as edges, not sizes, and are added in drawing order.
    areas.push_back(ClickArea{x, y, x + w, y + h, std::move(action), std::move(label)});
}

void Form::out_of_view(const std::string& key)
{
    const int at = index_of(key);
    if (at >= 0) fields[at].out_of_view = true;
}

void Form::add_wheel(int x, int y, int w, int h, std::function<void(int)> action)
{
    wheel_areas.push_back(WheelArea{x, y, x + w, y + h, std::move(action)});
}

// Sets the window's size and keeps first in range. It must run before wheel_area and turn are
// used, as both rely on visible and count.
void RowWindow::place(const Form& form, int focus, int visible_, int count_)
{
    visible = std::max(visible_, 1);
    count = std::max(count_, 0);
    // The window follows the focus only after form.moves has changed. Without this check each
    // repaint would drag a wheeled table back to the focused row.
    if (form.moves != followed) {
        followed = form.moves;
        if (focus >= 0 && focus < first) first = focus;
        // Scrolls just far enough: with 10 rows visible from 0 and focus on 12, first becomes 3
        // and rows 3 to 12 show. A negative focus moves nothing.
        if (focus >= first + visible) first = focus - visible + 1;
    }
    first = std::clamp(first, 0, std::max(count - visible, 0));
}

void RowWindow::wheel_area(Form& form, int x, int y, int w, int h)
{
    // The stored action holds a pointer to this window, so the window must stay alive and in place
    // as long as the form keeps the area. A table that fits entirely takes no wheel.
    if (count > visible) form.add_wheel(x, y, w, h, [this](int delta) { turn(delta); });
}

void RowWindow::turn(int delta)
{
    // A few rows a notch, never so many that a row passes unseen.
    const int rows = std::clamp(visible - 1, 1, 3) * std::max(std::abs(delta) / 120, 1);
    first = std::clamp(first + (delta > 0 ? -rows : rows), 0, std::max(count - visible, 0));
}

}
