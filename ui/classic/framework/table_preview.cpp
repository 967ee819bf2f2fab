// The preview's keys (accept, discard, the caller's hook, moving) and its page.
#include "ui/classic/framework/table_preview.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "ui/classic/framework/menu_screen.h"

namespace {

// Shows rows that wait to be saved and turns keys into accept, discard, open or move. key changes
// only the selection; the next paint works out page from the space available, clamps selected and
// scrolls top to keep it in view. Page Up, Page Down and the footer texts rely on the page that
// paint stored. Accepting runs the caller's action, while discarding asks first and then takes the
// preview off the screen stack.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// Empty lines are kept: "a" followed by a line feed gives "a" and an empty line, and empty text
// gives one empty line.
std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t lf = text.find('\n', from);
        out.push_back(text.substr(from, lf == std::string::npos ? std::string::npos : lf - from));
        if (lf == std::string::npos) break;
        from = lf + 1;
    }
    return out;
}

}

std::vector<KeyButton> TablePreview::side_buttons() const
{
    std::vector<KeyButton> b = {KeyButton{"Ctrl+A", accept_caption, 'A', true, false},
                                KeyButton{"Esc", "Discard", VK_ESCAPE}};
    b.insert(b.end(), extra_buttons.begin(), extra_buttons.end());
    return b;
}

std::vector<KeyButton> TablePreview::key_bar() const
{
    return {KeyButton{"A", "Accept (" + accept_caption + ")", 'A', true, false}, KeyButton{"Esc", "Discard", VK_ESCAPE}};
}

bool TablePreview::key(const Key& k)
{
    // Exactly one of Ctrl and Alt must be down, so Alt+A accepts too but Ctrl+Alt+A does not.
    if (k.ch == 0 && k.vk == 'A' && k.ctrl != k.alt) {
        if (on_accept) {
            try {
                // A copy is run so that the function being executed survives if the action clears
                // or replaces on_accept. A standard exception ends up as an error in the status
                // line.
                std::function<void()> action = on_accept;
                action();
            } catch (const std::exception& e) {
                app->status(e.what(), true);
            }
        }
        return true;
    }
    if (k.ch == 0 && ((k.vk == VK_ESCAPE && plain(k)) || (k.vk == 'Q' && k.ctrl && !k.alt))) {
        App* a = app;
        a->confirm(
            discard_question,
            [a, this] {
                // The preview is found by its address, not assumed to be on top. Moving it to
                // retired before the erase keeps the object from being destroyed while its own
                // callback is still running.
                auto& stack = a->screens;
                for (size_t i = 0; i < stack.size(); ++i)
                    if (stack[i].get() == this) {
                        a->retired.push_back(std::move(stack[i]));
                        stack.erase(stack.begin() + long(i));
                        break;
                    }
                // The screen that is now on top reloads, and the status message is set after that.
                if (Screen* t = a->top()) t->reload();
                a->status("Discarded - nothing was saved", false);
            },
            nullptr);
        return true;
    }
    // The hook comes after accept and discard, so it cannot take over those keys, but it can
    // override opening and moving.
    if (key_hook && key_hook(k, selected)) return true;
    // Typed characters that the hook leaves alone are swallowed here.
    if (k.ch != 0) return true;

    const int n = int(rows.size());
    const bool nav = plain(k);
    switch (k.vk) {
    case VK_RETURN:
        if (nav && on_open && n > 0) on_open(selected);
        break;
    case VK_DOWN:
        // With no rows the inner max keeps the selection at 0 instead of -1.
        if (nav) selected = std::min(selected + 1, std::max(n - 1, 0));
        break;
    case VK_UP:
        if (nav) selected = std::max(selected - 1, 0);
        break;
    case VK_NEXT:
        if (nav) selected = std::min(selected + page, std::max(n - 1, 0));
        break;
    case VK_PRIOR:
        if (nav) selected = std::max(selected - page, 0);
        break;
    case VK_HOME:
        // Home and End also work with Ctrl held, unlike the other movement keys.
        if (!k.alt) selected = 0;
        break;
    case VK_END:
        if (!k.alt) selected = std::max(n - 1, 0);
        break;
    default:
        break;
    }
    if (selected < 0) selected = 0;
    return true;
}

std::vector<std::pair<int, int>> TablePreview::column_boxes(int screen_w) const
{
    int fixed = 0, shared = 0;
    for (const PreviewColumn& c : columns) {
        if (c.width > 0)
            fixed += c.width;
        else
            ++shared;
    }
    // For a width of 1000 and columns 200, 0, 0 the share is (1000 - 32 - 200) / 2 = 384, giving
    // boxes at 16, 216 and 600. The minimum of 100 can push columns past the right edge on a
    // narrow screen.
    const int share = shared == 0 ? 0 : std::max(100, (screen_w - 32 - fixed) / shared);
    std::vector<std::pair<int, int>> out;
    int x = 16;
    for (const PreviewColumn& c : columns) {
        const int w = c.width > 0 ? c.width : share;
        out.emplace_back(x, w);
        x += w;
    }
    return out;
}

int TablePreview::rows_that_fit(int first_y, int bottom) const
{
    const int height = bottom - 30 - first_y;
    int fit = height > 43 ? height / 22 : 1;
    // When not all rows fit, one line goes to the footer: from 100 to 600 the height is 470, which
    // holds 21 rows, so a list of 30 shows 20.
    if (int(rows.size()) > fit) fit = std::max(fit - 1, 1);
    return fit;
}

std::string TablePreview::footer_left() const
{
    // With 50 rows, top 0 and page 20 this gives 30 more; at zero or below, the end of the list is
    // in view.
    const int below = int(rows.size()) - (top + page);
    return below > 0 ? "\xE2\x96\xBC " + std::to_string(below) + " more" : std::string("\xE2\x96\xB2 end of the list");
}

std::string TablePreview::footer_right() const
{
    std::string s;
    if (top > 0) s = "\xE2\x96\xB2 " + std::to_string(top) + " above   |   ";
    return s + "Total " + std::to_string(rows.size());
}

void paint_preview_cards(Painter& p, int top, int screen_w, const std::vector<PreviewCard>& cards)
{
    const int n = int(cards.size());
    if (n == 0) return;
    // Three cards on a width of 1000 get (1000 - 32 - 20) / 3 = 316 each. The early return for no
    // cards also prevents a division by zero.
    const int cw = (screen_w - 32 - 10 * (n - 1)) / n;
    const int y = top + 56;
    for (int i = 0; i < n; ++i) {
        const int cx = 16 + i * (cw + 10);
        p.fill(cx, y, cw, 56, Palette::soft);
        p.frame(cx, y, cw, 56, Palette::border);
        p.fill(cx, y, 3, 56, accent_ink());
        p.text(cx + 12, top + 62, cw - 20, 16, cards[size_t(i)].caption, Palette::text_secondary, kFontSmallBold,
               'l');
        p.text(cx + 12, top + 80, cw - 20, 26, cards[size_t(i)].value, Palette::text, kFontHeading, 'l');
    }
}

void TablePreview::paint(Painter& p, const Rect& r)
{
    const int W = r.width();
    p.fill(r.left, r.top, W, r.height(), Palette::panel);
    p.text(0, r.top + 6, W, 24, title_text + "  (not saved yet)", Palette::accent_hover, kFontHeading, 'c');
    p.text(0, r.top + 30, W, 18, subtitle, Palette::text_secondary, kFontSmall, 'c');
    int y = r.top + 56;

    if (!cards.empty()) {
        paint_preview_cards(p, r.top, W, cards);
        // The cards end at 112, so what follows starts 8 below them.
        y = r.top + 120;
    }

    if (!message.empty()) {
        const std::vector<std::string> lines = split_lines(message);
        for (size_t i = 0; i < lines.size(); ++i) {
            const Colour c = i == 0 ? (warning ? Palette::error : Palette::text_secondary) : Palette::accent_hover;
            p.text(16, y, W - 32, 18, lines[i], c, kFontSmall, 'l');
            y += 22;
        }
    }

    const auto boxes = column_boxes(W);
    p.fill(16, y + 2, W - 32, 26, Palette::soft);
    for (size_t c = 0; c < columns.size(); ++c)
        p.text(boxes[c].first + 4, y + 2, boxes[c].second - 8, 26, columns[c].title, Palette::text_secondary,
               kFontSmallBold, columns[c].right ? 'r' : 'l');

    const int first_y = y + 32;
    // page must be known before scrolling is settled. With page 20 and top 0, selecting row 25
    // moves top to 6, which makes it the last visible row. The clamp comes first because rows may
    // have shrunk since the last paint.
    page = rows_that_fit(first_y, r.bottom);
    const int n = int(rows.size());
    selected = std::clamp(int(selected), 0, std::max(n - 1, 0));
    if (selected < top) top = selected;
    if (selected > top + page - 1) top = selected - page + 1;
    top = std::max(0, int(top));

    int ry = first_y;
    for (int i = top; i < n && i < top + page; ++i) {
        const PreviewRow& row = rows[size_t(i)];
        Colour ink = Palette::text;
        // The selection colour takes precedence over the row's own style, so the text stays
        // readable on the selection fill.
        if (i == selected) {
            p.fill(18, ry, W - 36, 22, Palette::selection);
            ink = Palette::selection_text;
        } else if (row.style == 1) {
            ink = kAmberText;
        } else if (row.style == 2) {
            ink = Palette::error;
        } else if (row.style == 3) {
            ink = Palette::text_secondary;
        }
        // Cells beyond the last column are not drawn, and a row with too few cells leaves the rest
        // blank.
        for (size_t c = 0; c < row.cells.size() && c < boxes.size(); ++c)
            p.text(boxes[c].first + 4, ry, boxes[c].second - 8, 22, row.cells[c], ink, kFontBody,
                   columns[c].right ? 'r' : 'l');
        ry += 22;
    }
    // The footer uses the line that rows_that_fit held back, directly under the last row drawn.
    if (n > page) {
        p.text(30, ry, W / 2, 22, footer_left(), Palette::accent_hover, kFontSmallBold, 'l');
        p.text(W / 2, ry, W / 2 - 30, 22, footer_right(), Palette::text_secondary, kFontSmall, 'r');
    }
    if (n == 0) p.text(24, first_y, W - 48, 22, "Nothing found", Palette::error, kFontItalic, 'l');

    p.hline(16, W - 16, r.bottom - 28, Palette::border);
    p.text(16, r.bottom - 26, W - 32, 24, "Ctrl+A: " + accept_caption + "      Esc: discard", Palette::accent_hover,
           kFontBodyBold, 'l');
}
