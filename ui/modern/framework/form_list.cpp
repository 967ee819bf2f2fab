// The choice list of the focused field: its rows (fetched when the list opens,
// filtered in memory at each keystroke), the keys and clicks that move in it
// and take a row, and its drawing as a side panel or a drop-down. Also the
// form's click routing, whose first step belongs to the list.
#include <algorithm>
#include <cstdlib>

#include "app/app.h"
#include "app/painter.h"
#include "platform/clock.h"
#include "ui/modern/framework/form.h"
#include "ui/modern/framework/kit.h"
#include "util/text.h"

namespace mui {

namespace {

bool starts_word(std::string_view t, size_t p) { return p > 0 && (t[p - 1] == ' ' || t[p - 1] == '(' || t[p - 1] == '-'); }

// The rows' texts lowered into one buffer, with where each lies.
void lower_rows(const ChoiceList& rows, std::vector<Form::RowKey>& keys, std::string& buf)
{
    // The buffer gets its full size up front, as `out` points into it and growth would move it.
    // Lowering touches A to Z only, so the byte lengths stay those of the rows' own texts.
    size_t total = 0;
    for (const Choice& c : rows) total += c.text.size() + c.side.size() + c.words.size();
    buf.assign(total, '\0');
    keys.assign(rows.size(), Form::RowKey{});
    char* out = buf.data();
    uint32_t at = 0;
    auto put = [&](const std::string& s, uint32_t& start, uint32_t& len) {
        // A first row "Cash" with side text "Cr" and no search words is noted as text 0+4, side
        // 4+2 and words 6+0, and the next row begins at 6.
        start = at;
        len = static_cast<uint32_t>(s.size());
        const char* in = s.data();
        for (uint32_t i = 0; i < len; ++i) {
            const char c = in[i];
            out[at + i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        at += len;
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        put(rows[i].text, keys[i].text, keys[i].text_len);
        put(rows[i].side, keys[i].side, keys[i].side_len);
        put(rows[i].words, keys[i].words, keys[i].words_len);
    }
}

// The rows matching `search`, in the filter's order. `within`, when given,
// holds the rows that matched a search this one extends (typing appends to
// it), the only rows that can match it; `hits` receives the matching rows,
// both in ascending order.
std::vector<const Choice*> filter_rows(const ChoiceList& rows, const std::vector<Form::RowKey>& keys,
                                       const std::string& buf, const std::string& search,
                                       const std::vector<uint32_t>* within, std::vector<uint32_t>& hits)
{
    std::vector<const Choice*> out;
    // `within` must not be the same vector as `hits`, which is emptied before `within` is read.
    hits.clear();
    const std::string q = lower(trim(search));
    // An empty search returns the rows in their own order and leaves `hits` empty, so it is no
    // base for narrowing the next search.
    if (q.empty()) {
        out.reserve(rows.size());
        for (const Choice& c : rows) out.push_back(&c);
        return out;
    }
    const std::string_view all(buf);
    const size_t most = within ? within->size() : rows.size();
    out.reserve(most);
    hits.reserve(most);
    // The rank of a match decides its group. For "ca", "Cash" goes to `out`, "Petty Cash" to
    // `second` and "Vacancy" to `third`. A row whose search words begin with "ca" joins the first
    // group, unless a word inside its text starts with it.
    std::vector<const Choice*> second, third;
    auto test = [&](uint32_t i) {
        const Form::RowKey& k = keys[i];
        const std::string_view text = all.substr(k.text, k.text_len);
        const size_t p = text.find(q);
        if (p == 0) {
            out.push_back(&rows[i]);
        } else if (p != std::string_view::npos && starts_word(text, p)) {
            second.push_back(&rows[i]);
        } else {
            const std::string_view words = all.substr(k.words, k.words_len);
            if (words.substr(0, q.size()) == q)
                out.push_back(&rows[i]);
            else if (p != std::string_view::npos || all.substr(k.side, k.side_len).find(q) != std::string_view::npos ||
                     words.find(q) != std::string_view::npos)
                third.push_back(&rows[i]);
            else
                return;
        }
        hits.push_back(i);
    };
    if (within) {
        for (uint32_t i : *within) test(i); // ascending, so every group keeps the rows' order
    } else {
        for (uint32_t i = 0; i < rows.size(); ++i) test(i);
    }
    out.insert(out.end(), second.begin(), second.end());
    out.insert(out.end(), third.begin(), third.end());
    return out;
}

}

// Filters once, without a form: all rows are lowered on each call, and the matches are copied, so
// the result does not point into `rows`.
ChoiceList filter_choices(const ChoiceList& rows, const std::string& search)
{
    std::vector<Form::RowKey> keys;
    std::string buf;
    lower_rows(rows, keys, buf);
    std::vector<uint32_t> hits;
    ChoiceList out;
    for (const Choice* c : filter_rows(rows, keys, buf, search, nullptr, hits)) out.push_back(*c);
    return out;
}

void Form::fetch_rows()
{
    const Field* f = focused_field();
    // A field without a `choices` callback gets an empty list. The old hits are indices into the
    // old rows and are dropped with them.
    m_rows = f && f->choices ? f->choices() : ChoiceList{};
    m_hits.clear();
    m_hits_q.clear();
    lower_rows(m_rows, m_low, m_low_text);
    m_rows_fetched = true;
}

int Form::list_extra_rows() const
{
    if (focused < 0 || focused >= static_cast<int>(fields.size())) return 0;
    const Field& f = fields[focused];
    // The create row comes first, then the end row, then the choices: with both, they are rows 0
    // and 1 and choice i is row i + 2. Hence the end row, where there is one, is found at `extra -
    // 1`.
    return (f.has_create_row() ? 1 : 0) + (f.has_end_row() ? 1 : 0);
}

bool Form::list_has_end_row() const
{
    return focused >= 0 && focused < static_cast<int>(fields.size()) && fields[focused].has_end_row();
}

std::vector<const Choice*> Form::filtered_choices()
{
    if (!focused_field()) return {};
    if (!m_rows_fetched) fetch_rows();
    const std::string q = lower(trim(search));
    // Going from "ca" to "cas" can only lose rows, so the earlier hits suffice. A shortened or
    // replaced search, or one typed after an empty one, goes through all the rows.
    const bool narrower = !m_hits_q.empty() && q.size() > m_hits_q.size() && q.compare(0, m_hits_q.size(), m_hits_q) == 0;
    std::vector<uint32_t> hits;
    auto rows = filter_rows(m_rows, m_low, m_low_text, search, narrower ? &m_hits : nullptr, hits);
    m_hits = std::move(hits);
    m_hits_q = q;
    return rows;
}

// Also called after a change of the search: it filters anew and resets the highlight and the
// scroll, while the rows are fetched only if they are not held yet.
void Form::open_list()
{
    Field* f = focused_field();
    if (!f) return;
    list_open = true;
    list_row = 0;
    list_scroll = 0;
    list_shown_row = -1;
    list_choices = filtered_choices();
    const int extra = list_extra_rows();
    // Without a search the highlight starts at the field's present value: the choice at index 3
    // behind two extra rows is row 5.
    if (!list_choices.empty() && search.empty()) {
        for (size_t i = 0; i < list_choices.size(); ++i)
            if (list_choices[i]->text == f->value) {
                list_row = extra + static_cast<int>(i);
                return;
            }
    }
    // An empty field that asks for it starts at "End of List", so that Enter alone moves on.
    // Otherwise the first choice is highlighted, or with no choices the last extra row.
    if (trim(f->value).empty() && search.empty() && f->end_when_empty && f->has_end_row())
        list_row = extra - 1;
    else
        list_row = list_choices.empty() ? std::max(extra - 1, 0) : extra;
}

void Form::close_list()
{
    list_open = false;
    // These point into m_rows, so they must go whenever the rows do. `search` is left as it is.
    list_choices.clear();
    m_rows.clear();
    m_low.clear();
    m_low_text.clear();
    m_hits.clear();
    m_hits_q.clear();
    m_rows_fetched = false;
}

void Form::choose_highlighted()
{
    Field* f = focused_field();
    const int extra = list_extra_rows();
    if (f->has_end_row() && list_row == extra - 1) {
        const std::string typed = trim(search);
        // The typed words are kept as free text here, even when the list has rows matching them.
        if (f->kind == FK::pick_or_text && !typed.empty()) {
            f->value = typed;
            f->id = 0;
            if (f->on_change) {
                auto cb = f->on_change;
                cb(*f);
            }
        }
        search.clear();
        close_list();
        next_field(+1);
        return;
    }
    const int i = list_row - extra;
    if (i >= 0 && i < static_cast<int>(list_choices.size())) {
        pick(*list_choices[i]);
        return;
    }
    // Reached when there is no choice to take; the search stays for the commit inside next_field()
    // to deal with.
    next_field(+1);
}

bool Form::list_key(const Key& k)
{
    // Characters are declined here so that key() can add them to the search.
    if (k.ch != 0) return false;
    if (k.vk == 'C' && k.alt && !k.ctrl) {
        run_create();
        return true;
    }
    if (k.ctrl || k.alt) return false;
    const int total = list_extra_rows() + static_cast<int>(list_choices.size());
    // Even a key that leaves the highlight where it is, such as Page Down on the last row, then
    // brings it back into view after the wheel has scrolled it away.
    if (k.vk == VK_DOWN || k.vk == VK_UP || k.vk == VK_NEXT || k.vk == VK_PRIOR) list_shown_row = -1;
    switch (k.vk) {
    case VK_DOWN:
        if (total > 0) list_row = (list_row + 1) % total;
        return true;
    case VK_UP:
        // Adding total - 1 steps back without a negative remainder: from row 0 of 5 it gives 4 %
        // 5, the last row.
        if (total > 0) list_row = (list_row + total - 1) % total;
        return true;
    case VK_NEXT:
        list_row = std::max(std::min(list_row + 10, total - 1), 0);
        return true;
    case VK_PRIOR:
        list_row = std::max(list_row - 10, 0);
        return true;
    case VK_ESCAPE:
        // The field's value needs no restoring, as typing in a list field changes only `search`.
        close_list();
        search.clear();
        return true;
    case VK_RETURN:
    case VK_TAB:
        // Enter on the create row starts the callback; Tab moves on instead, and any typed words
        // go through commit().
        if (focused_field()->has_create_row() && list_row == 0) {
            if (k.vk == VK_RETURN)
                run_create();
            else
                next_field(+1);
            return true;
        }
        choose_highlighted();
        return true;
    default:
        return false;
    }
}

bool Form::list_click(int x, int y)
{
    if (!list_rect.contains(x, y)) {
        list_open = false; // the search stays for the commit that follows
        return false;
    }
    // A click on the title or the top padding is taken without picking a row, so it does not reach
    // what lies beneath.
    if (y < list_rect.top + list_header) return true;
    Field* f = focused_field();
    if (!f) return true;
    // Works with the geometry of the last paint: with top 52, header 34, rows of 26 and a scroll
    // of 5, y = 150 is 64 / 26 = 2 rows down, which is row 7.
    const int r = (y - list_rect.top - list_header) / std::max(row_height, 1) + list_scroll;
    const int extra = list_extra_rows();
    if (f->has_create_row() && r == 0) {
        run_create();
    } else if (f->has_end_row() && r == extra - 1) {
        search.clear();
        close_list();
        next_field(+1);
    } else if (r >= extra && r - extra < static_cast<int>(list_choices.size())) {
        pick(*list_choices[r - extra]);
    }
    return true;
}

bool Form::click(int x, int y)
{
    m_press = Press::list;
    m_press_field = -1;
    // The list lies over the form, so it is asked first. A click outside closes it and goes on to
    // the field or area at that point.
    if (list_open && list_click(x, y)) return true;
    if (!view_mode) {
        for (size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            if (!f.drawn || f.read_only || !f.rect.contains(x, y)) continue;
            m_press = Press::field;
            m_press_field = static_cast<int>(i);
            if (static_cast<int>(i) == focused) {
                // The first click into the focused field keeps its text
                // selected (a number's is selected by it), so that typing
                // replaces it; a further click places the caret.
                replace_on_type = !clicked && (replace_on_type || f.kind == FK::number);
                if (!replace_on_type && !f.is_list() && !caret_stops.empty()) {
                    // The caret goes to the character edge nearest the click.
                    size_t at = caret_stops.front().second;
                    // With edges at x 100, 108 and 116, a click at 111 is 11, 3 and 5 away and
                    // goes to 108. On a tie the earlier edge stays.
                    int best = std::abs(x - caret_stops.front().first);
                    for (const auto& [sx, offset] : caret_stops)
                        if (std::abs(x - sx) < best) {
                            best = std::abs(x - sx);
                            at = offset;
                        }
                    place_caret(f, at);
                }
                if (f.is_list()) {
                    if (list_open)
                        close_list();
                    else
                        open_list();
                }
            } else {
                focus(static_cast<int>(i));
            }
            // Has to follow focus(), which resets it to false.
            clicked = focused == static_cast<int>(i);
            return true;
        }
    }
    m_press = Press::area;
    // Searched from the end, so that where two areas overlap the one registered last takes the
    // click.
    for (size_t i = areas.size(); i-- > 0;) {
        if (!areas[i].contains(x, y)) continue;
        const std::vector<ClickArea> kept = areas; // the action may repaint or pop the screen
        // The focused field is committed first, so that the action works with what was just typed.
        if (focused_field()) commit();
        if (kept[i].action) kept[i].action();
        return true;
    }
    m_press = Press::none;
    return false;
}

bool Form::double_click(int x, int y)
{
    (void)x, (void)y;
    const Press press = m_press;
    m_press = Press::none; // a third press is a click of its own
    if (press == Press::none) return false;
    if (press == Press::field && m_press_field == focused && focused_field() && !view_mode) {
        replace_on_type = true;
        clicked = true;
        m_high_surrogate = 0;
    }
    return true;
}

bool Form::remove_press_allowed(int x, int y)
{
    constexpr int64_t kDoubleClickMs = 500; // the window's double-click time
    const auto now = static_cast<int64_t>(plat::tick_ms());
    // After a press at tick 1000, one at 1300 within 4 pixels is refused and one at 1500 acts. A
    // refused press is not noted, so repeated presses do not prolong the wait.
    if (m_removed_at >= 0 && now - m_removed_at < kDoubleClickMs && std::abs(x - m_removed_x) <= 4 &&
        std::abs(y - m_removed_y) <= 4)
        return false;
    m_removed_at = now;
    m_removed_x = x;
    m_removed_y = y;
    return true;
}

bool Form::wheel(int delta)
{
    for (size_t i = wheel_areas.size(); i-- > 0;)
        if (wheel_areas[i].contains(mouse_x, mouse_y)) {
            // Copied, as the action may cause wheel_areas to be rebuilt while it runs.
            auto action = wheel_areas[i].action;
            action(delta);
            return true;
        }
    return false;
}

bool Form::hover(int x, int y)
{
    // An open side list shades the row under the pointer, so any move may matter there. Elsewhere
    // only crossing the edge of a click area does.
    bool repaint = list_open;
    for (const ClickArea& a : areas)
        if (a.contains(x, y) != a.contains(mouse_x, mouse_y)) repaint = true;
    mouse_x = x;
    mouse_y = y;
    return repaint;
}

bool Form::area_centre(const std::string& label, int& x, int& y) const
{
    // A row of the open list, where the last paint showed it.
    const Field* f = focused < 0 || focused >= static_cast<int>(fields.size()) ? nullptr : &fields[focused];
    // The number of rows shown is worked back from the rectangle. The side panel keeps 8 free
    // under its rows. A drop-down of 8 rows at 30 is 248 high, and without its header of 4 that is
    // 244 / 30 = 8 again.
    const int room = list_rect.bottom - list_rect.top - list_header - (f && f->side_list ? 8 : 0);
    const int shown = list_open && f ? room / std::max(row_height, 1) : 0;
    for (int k = 0; k < shown; ++k) {
        const int r = list_scroll + k - list_extra_rows();
        if (r >= 0 && r < static_cast<int>(list_choices.size()) && list_choices[r]->text == label) {
            x = (list_rect.left + list_rect.right) / 2;
            y = list_rect.top + list_header + k * row_height + row_height / 2;
            return true;
        }
    }
    for (size_t i = areas.size(); i-- > 0;)
        if (areas[i].label == label) {
            x = (areas[i].left + areas[i].right) / 2;
            y = (areas[i].top + areas[i].bottom) / 2;
            return true;
        }
    for (const Field& f : fields)
        if (f.drawn && f.key == label) {
            x = (f.rect.left + f.rect.right) / 2;
            y = (f.rect.top + f.rect.bottom) / 2;
            return true;
        }
    return false;
}

void Form::draw_list(Painter& p)
{
    Field* f = focused_field();
    // The drop-down is placed by the field's rectangle, so a field that this paint did not draw
    // gets no list.
    if (!list_open || !f || !f->drawn || !app) return;
    const int W = app->content_w, H = app->content_h;
    const int extra = list_extra_rows();
    const int total = extra + static_cast<int>(list_choices.size());
    const std::string typed = trim(search);
    // The highlight is brought into view when it moved (a key, an opening);
    // else the scroll stays where the wheel left it, within the list's ends.
    const bool follow = list_row != list_shown_row;
    list_shown_row = list_row;
    auto keep_in_view = [&](int vis) {
        if (follow && list_row < list_scroll) list_scroll = list_row;
        // With 8 rows in view and the highlight at row 10, a scroll of 0 becomes 3, and rows 3 to
        // 10 show.
        if (follow && list_row >= list_scroll + vis) list_scroll = list_row - vis + 1;
        const int most = total - vis;
        // Clamped even when the highlight has not moved, since the wheel or taller rows can leave
        // the scroll past the last full view.
        list_scroll = std::max(std::min(list_scroll, most < 1 ? 0 : most), 0);
    };
    auto side_width = [&](const Choice& c, int width) {
        return c.side.empty() ? 0 : std::min(p.text_width(c.side, kFontSmall) + 8, width / 2);
    };
    // The lines a row's name takes in its row: one when it holds beside its side
    // text, else two or three of the small font, the side text beside the last.
    auto name_rows = [&](const Choice& c, int width, int font, int most) {
        const int sw = side_width(c, width);
        return name_lines(p, c.text, width - 28, width - 28 - sw, font, most);
    };
    auto row_lines = [&](int r, int width) {
        if (r < extra || r - extra >= static_cast<int>(list_choices.size())) return 1;
        const Choice& c = *list_choices[r - extra];
        // Measured in bold, the font of a highlighted row in the drop-down, so that moving the
        // highlight does not change how many lines a row needs.
        if (p.text_width(c.text, kFontBodyBold) <= width - 28 - side_width(c, width)) return 1;
        return std::max(static_cast<int>(name_rows(c, width, kFontSmallBold, 3).size()), 2);
    };
    // Rows 26 (30) high, or 40 (44) when one that shows needs two lines, 18 more when
    // one needs three: names alike but for their end are then told apart.
    auto rows_fit = [&](int room, int one, int two, int width, int most) {
        // `lines` only grows. Taller rows put fewer in view, and falling back once a long name has
        // left the view could bring it in again, back and forth. Names are asked for in at most
        // three lines, so three tries are enough.
        int lines = 1;
        int vis = 1;
        for (int tries = 0; tries < 3; ++tries) {
            row_height = lines == 1 ? one : two + 18 * (lines - 2);
            // A room of 658 holds 25 rows of 26, 16 of 40 or 11 of 58. At least one row is counted
            // however small the room is.
            vis = std::clamp(room / row_height, 1, most);
            keep_in_view(vis);
            int need = 1;
            for (int k = 0; k < vis && list_scroll + k < total; ++k) need = std::max(need, row_lines(list_scroll + k, width));
            if (need <= lines) break;
            lines = need;
        }
        return vis;
    };
    // A choice's text and side text in a row of the given height.
    auto choice_row = [&](const Choice& c, int x, int y, int width, int h, Colour ink, Colour side_ink, int font,
                          int side_pad) {
        const int sw = side_width(c, width);
        if (p.text_width(c.text, font) <= width - 28 - sw || h < 40) {
            p.text(x + 14, y, width - 28 - sw, h, c.text, ink, font, 'l');
            if (sw > 0) p.text(x + width - side_pad - sw, y, sw, h, c.side, side_ink, kFontSmall, 'r');
            return;
        }
        const int small = font == kFontBody ? kFontSmall : kFontSmallBold;
        // Rows of 58 and 62 are the three-line ones. A line is (58 - 4) / 3 = 18 high in the
        // first, and (44 - 4) / 2 = 20 in a two-line row of the drop-down.
        const int most = h >= 58 ? 3 : 2, line = (h - 4) / most;
        const std::vector<std::string> lines = name_rows(c, width, small, most);
        if (lines.size() == 1 && sw == 0) {
            p.text(x + 14, y, width - 28, h, lines[0], ink, small, 'l');
            return;
        }
        draw_name_lines(p, x + 14, y + 2, width - 28, lines.size() > 1 ? width - 28 - sw : width - 28, line, lines, ink,
                        small);
        // A name that fits one small line still has its side text on the second line, where it
        // cannot run into the name.
        const int side_at = std::max(static_cast<int>(lines.size()), 2) - 1;
        if (sw > 0) p.text(x + width - side_pad - sw, y + 2 + side_at * line, sw, line, c.side, side_ink, kFontSmall, 'r');
    };

    if (f->side_list) {
        list_header = 34;
        row_height = 26;
        const int width = W <= 962 ? 320 : W < 1260 ? W / 3 : 420;
        const int right = W, left = right - width;
        // list_rect, list_header and row_height are kept after the paint: list_click() and
        // area_centre() convert between points and rows with them.
        list_rect = Rect{left, 52, right, 52 + H};
        p.fill(left - 3, 52, 3, H, shadow());
        p.fill(left, 52, width, H, panel());
        p.fill(left, 52, width, 30, strong_accent());
        const std::string title =
            !f->list_title.empty() ? f->list_title : !f->label.empty() ? "List of " + f->label : std::string("List");
        p.text(left + 12, 52, width - 24, 30, title, on_strong_accent(), kFontBodyBold, 'l');
        if (!typed.empty()) p.text(left + 12, 52, width - 24, 30, "\"" + typed + "\"", search_ink(), kFontSmallBold, 'r');
        const int vis = rows_fit(H - 34 - 8, 26, 40, width, 1 << 20);
        const int rh = row_height;
        for (int k = 0; k < vis && list_scroll + k < total; ++k) {
            const int r = list_scroll + k, y = 52 + 34 + k * rh;
            const bool hi = r == list_row;
            const bool under = mouse_x >= left && mouse_x < right && mouse_y >= y && mouse_y < y + rh;
            if (hi)
                p.fill(left + 2, y, width - 4, rh, selected());
            else if (under)
                p.fill(left + 2, y, width - 4, rh, mui::hover());
            if (f->has_create_row() && r == 0) {
                std::string t = "+ Create";
                if (!typed.empty()) t += "  \"" + typed + "\"";
                t += "   (Alt+C)";
                p.text(left + 14, y, width - 28, rh, t, hi ? selected_text() : strong_accent(), kFontSmallBold, 'l');
            } else if (f->has_end_row() && r == extra - 1) {
                p.text(left + 14, y, width - 28, rh, "End of List", hi ? selected_text() : text2(), kFontSmallBold, 'l');
            } else {
                choice_row(*list_choices[r - extra], left, y, width, rh, hi ? selected_text() : text(),
                           hi ? selected_side() : text2(), kFontBody, 12);
            }
        }
        if (list_choices.empty())
            p.text(left + 14, 52 + 34 + extra * rh, width - 28, rh, "(no match)", muted(), kFontItalic, 'l');
        return;
    }

    list_header = 4;
    const int width = std::max(f->rect.right - f->rect.left, 300);
    // The room is reckoned at 44 a row, so 8 rows of one or two lines all fit, while three-line
    // rows of 62 leave 352 / 62 = 5. An empty list still gets one row, for "No match".
    const int vis = rows_fit(std::min(total, 8) * 44, 30, 44, width, std::clamp(total, 1, 8));
    const int rh = row_height;
    const int h = vis * rh + 8;
    // Wider than its box near the right edge of the window or of its pop-up: it ends
    // with the box (or the edge) instead of past it.
    const bool bounded = list_bounds.right > list_bounds.left;
    const int limit = bounded ? list_bounds.right - 8 : W;
    int x = f->rect.left;
    // For a box from 800 to 960 in a window 1000 wide, a list of 300 starting at 800 would end at
    // 1100, so it is moved to run from 660 to 960.
    if (x + width > limit) x = std::max(std::min(f->rect.right, limit) - width, bounded ? list_bounds.left + 8 : 0);
    int top = f->rect.bottom + 4;
    if (top + h > 52 + H) top = f->rect.top - 4 - h;
    list_rect = Rect{x, top, x + width, top + h};
    p.round_rect(x + 2, top + 3, width, h, 8, shadow());
    p.round_rect(x, top, width, h, 8, card_bg(), border());
    for (int k = 0; k < vis && list_scroll + k < total; ++k) {
        const int r = list_scroll + k, y = top + 4 + k * rh;
        const bool hi = r == list_row;
        if (hi) p.round_rect(x + 4, y, width - 8, rh, 5, mui::hover());
        if (f->has_create_row() && r == 0) {
            std::string t = "+ " + f->create_label;
            if (!typed.empty()) t += "  \"" + typed + "\"";
            t += "  (Alt+C)";
            p.text(x + 14, y, width - 28, rh, t, accent_text(), kFontBodyBold, 'l');
        } else if (f->has_end_row() && r == extra - 1) {
            p.text(x + 14, y, width - 28, rh, "End of List", text2(), kFontSmallBold, 'l');
        } else {
            choice_row(*list_choices[r - extra], x, y, width, rh, text(), text2(), hi ? kFontBodyBold : kFontBody, 14);
        }
    }
    // With a create or end row present, an empty list is only as high as those rows and has no
    // place for the message.
    if (list_choices.empty() && extra == 0)
        p.text(x + 14, top + 4, width - 28, 30, "No match", muted(), kFontItalic, 'l');
}

}
