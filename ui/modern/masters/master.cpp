// The list card of the parties and items screen, its keys and wheel (see master.h).
#include "ui/modern/masters/master.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/masters/item_form.h"
#include "ui/modern/masters/party_form.h"
#include "util/money.h"
#include "util/text.h"

namespace mui {

namespace {

// A row is 48 high with a gap of 4 below it.
constexpr int kRowStep = 52;
// Where the detail pane starts from the screen's left edge: the margin of 20, the card's 360 and a
// gap of 16.
constexpr int kPaneX = 396;

bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// One row of the list, 48 high from (x, y), w wide: the name over its second
// line, the figure on the right. A name too long for its place beside the
// figure takes the row's width on two lines of the small font, the second line
// and the figure below it, so names alike but for their end stay apart.
void list_row(Painter& p, int x, int y, int w, int name_w, const std::string& name, const std::string& second,
              const std::string& figure, Colour figure_ink)
{
    if (p.text_width(name, kFontBodyBold) <= name_w) {
        p.text(x, y + 4, name_w, 24, name, text(), kFontBodyBold, 'l');
        p.text(x, y + 26, name_w, 20, second, text2(), kFontSmall, 'l');
        p.text(x + name_w + 2, y, w - name_w - 2, 48, figure, figure_ink, kFontBodyBold, 'r');
        return;
    }
    // The figure gets its own width and 8 to spare, but at most half the row, so the second line
    // keeps at least the other half.
    const int fw = std::min(p.text_width(figure, kFontSmallBold) + 8, w / 2);
    two_lines(p, x, y + 1, w, w, 15, name, text(), kFontSmallBold);
    p.text(x, y + 31, w - fw, 16, second, text2(), kFontSmall, 'l');
    p.text(x + w - fw, y + 31, fw, 16, figure, figure_ink, kFontSmallBold, 'r');
}

}

void Master::load()
{
    Books& books = app->books;
    // m_keys runs parallel to the rows: key i is the search text of row i. Both are rebuilt
    // together, because filtered finds positions in the keys and the callers use them on the rows.
    m_keys.clear();
    if (items) {
        item_rows = quick::item_list(books, 99991231);
        m_keys.reserve(item_rows.size());
        for (const quick::ItemRow& r : item_rows) m_keys.push_back(lower(r.name + " " + r.hsn));
    } else {
        party_rows = quick::party_list(books, 99991231);
        m_keys.reserve(party_rows.size());
        for (const quick::PartyRow& r : party_rows) m_keys.push_back(lower(r.name + " " + r.phone + " " + r.gstin));
    }
    // A record that is gone (deleted) leaves no pane behind.
    bool found = false;
    if (items)
        found = std::any_of(item_rows.begin(), item_rows.end(), [this](const quick::ItemRow& r) { return r.id == selected; });
    else
        found = std::any_of(party_rows.begin(), party_rows.end(), [this](const quick::PartyRow& r) { return r.id == selected; });
    if (!found) selected = 0;
    // The cached matches are positions in the old rows, so they must go even if the search text is
    // unchanged.
    m_match_valid = false;
    loaded = true;
}

// Returns the positions of the matching rows in list order, from the cache while the search text
// stays the same. The text is trimmed and lower-cased like the keys, and an empty one matches
// every row.
std::vector<int> Master::filtered()
{
    const std::string q = lower(trim(form.value("q")));
    if (m_match_valid && q == m_match_q) return m_match;
    m_match.clear();
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (q.empty() || m_keys[i].find(q) != std::string::npos) m_match.push_back(static_cast<int>(i));
    m_match_q = q;
    m_match_valid = true;
    return m_match;
}

std::string Master::empty_text() const
{
    return !trim(form.value("q")).empty() ? "No match" : items ? "No items yet" : "No parties yet";
}

// The 212 covers the 188 above the first row, the 16 below the card and 8 to spare. A height of
// 800 leaves 588, which holds 11 rows; a height under 316 still gives one.
int Master::rows_shown(int height) { return height - 212 < 104 ? 1 : (height - 212) / kRowStep; }

// Makes the selection one of the filtered rows, taking the first when it is not among them, then
// scrolls just far enough to show it. With 10 rows shown from 0 and position 14 selected, top_row
// becomes 5. An empty result changes nothing, so the pane keeps its record while a search finds no
// match.
void Master::settle(const std::vector<int>& rows, int shown)
{
    if (rows.empty()) return;
    const int count = static_cast<int>(rows.size());
    auto id_at = [&](int pos) {
        const size_t i = static_cast<size_t>(rows[static_cast<size_t>(pos)]);
        return items ? item_rows[i].id : party_rows[i].id;
    };
    int s = -1;
    for (int pos = 0; pos < count && selected != 0; ++pos)
        if (id_at(pos) == selected) {
            s = pos;
            break;
        }
    if (s < 0) {
        s = 0;
        selected = id_at(0);
    }
    if (top_row <= s) {
        if (top_row + shown <= s) top_row = s - shown + 1;
    } else {
        top_row = s;
    }
    // Stops the list from scrolling past its last full page; when all rows fit, count - shown is
    // zero or negative and the top is 0.
    top_row = std::max(0, std::min(top_row, count - shown));
}

void Master::draw(Painter& p, const Rect& a)
{
    // The one place here that reads the list: the forms' callbacks and the import only clear
    // loaded, and the next draw picks it up.
    if (!loaded && can_load()) load();
    const int L = a.left, T = a.top, H = a.height();
    m_left = L;
    card(p, L + 20, T + 16, 360, H - 32);
    form.input(p, "q", L + 34, T + 30, 332, 36);
    // The search box keeps the focus, so its hint is drawn here while it is empty.
    if (const Field* q = form.find("q"); q && q->value.empty() && !q->hint.empty())
        p.text(L + 48, T + 30, 310, 36, q->hint, muted(), kFontBody, 'l');
    form.button(p, L + 34, T + 74, 332, 38, items ? "+ Add Item" : "+ Add Party", kRed, [this] { add(); });
    form.button(p, L + 34, T + 120, 161, 32, "Import Excel", kAccentOutline, [this] { import_excel(); });
    form.button(p, L + 205, T + 120, 161, 32, "Excel template", kNeutral, [this] { excel_template(); });
    p.text(L + 38, T + 164, 180, 22, items ? "ITEM" : "PARTY", text2(), kFontSmallBold, 'l');
    p.text(L + 200, T + 164, 162, 22, items ? "QUANTITY" : "AMOUNT", text2(), kFontSmallBold, 'r');

    const std::vector<int> rows = filtered();
    const int shown = rows_shown(H);
    m_shown = shown;
    // Must come before the rows are drawn, as it may change both top_row and selected.
    settle(rows, shown);
    if (rows.empty()) p.text(L + 38, T + 188, 324, 30, empty_text(), muted(), kFontItalic, 'l');
    const int count = static_cast<int>(rows.size());
    for (int pos = top_row, n = 0; pos < count && n < shown; ++pos, ++n) {
        const int y = T + 188 + n * kRowStep;
        const size_t i = static_cast<size_t>(rows[static_cast<size_t>(pos)]);
        const int64_t id = items ? item_rows[i].id : party_rows[i].id;
        if (id == selected) {
            p.round_rect(L + 26, y, 348, 48, 6, highlight(), light_accent());
            p.fill(L + 26, y + 10, 3, 28, strong_accent());
        } else if (form.mouse_x >= L + 26 && form.mouse_x <= L + 373 && form.mouse_y >= y && form.mouse_y < y + 48) {
            p.round_rect(L + 26, y, 348, 48, 6, page_bg());
        }
        if (items) {
            const quick::ItemRow& r = item_rows[i];
            // Reaching the level already counts as low: with an alert at 5, a stock of 5 is red
            // and 6 is not. A level of 0 means no alert.
            const bool low = r.reorder > 0 && r.reorder >= r.closing_qty;
            list_row(p, L + 38, y, 324, 200, r.name,
                     r.services ? "Service" : money(to_paise(r.sale_price), false) + " / " + r.unit,
                     r.services ? "-" : qty(r.closing_qty) + " " + r.unit, !r.services && low ? red() : text());
        } else {
            const quick::PartyRow& r = party_rows[i];
            const Colour c = r.balance > 0 ? green() : r.balance < 0 ? red() : text2();
            list_row(p, L + 38, y, 324, 180, r.name, !r.phone.empty() ? r.phone : !r.gstin.empty() ? r.gstin : "-",
                     money(r.balance, false), c);
        }
        // The click keeps the record's id and not its position, which a new search or a reload
        // could give to another record.
        form.add_click(L + 26, y, 348, 48, [this, id] { selected = id; }, items ? item_rows[i].name : party_rows[i].name);
    }

    if (selected == 0) return;
    const int Y = T + 16, w = a.width() - 416, h = H - 32;
    if (items)
        draw_item(p, L + kPaneX, Y, w, h);
    else
        draw_party(p, L + kPaneX, Y, w, h);
}

// Takes the list's keys before the base class sees them, because the search box keeps the focus.
// Up, Down and Enter also return the pane's vouchers to the top. When on_key has nothing to act
// on, those three go on to the base class.
bool Master::key(const Key& k)
{
    if (k.ch == 0 && plain(k)) {
        if (k.vk == VK_DOWN || k.vk == VK_UP || k.vk == VK_RETURN) {
            txn_scroll = 0;
            if (on_key(k)) return true;
        } else if (k.vk == VK_PRIOR || k.vk == VK_NEXT) {
            return on_key(k);
        }
    }
    return MScreen::key(k);
}

bool Master::on_key(const Key& k)
{
    if (k.ch != 0 || !plain(k)) return false;
    const std::vector<int> rows = filtered();
    const int count = static_cast<int>(rows.size());
    auto id_at = [&](int pos) {
        const size_t i = static_cast<size_t>(rows[static_cast<size_t>(pos)]);
        return items ? item_rows[i].id : party_rows[i].id;
    };
    int s = -1;
    for (int pos = 0; pos < count; ++pos)
        if (id_at(pos) == selected) {
            s = pos;
            break;
        }
    switch (k.vk) {
    case VK_DOWN:
        if (count == 0) return false;
        // With no selected row in the filtered list either arrow picks the first one; otherwise
        // the selection stops at the ends and does not wrap round.
        selected = id_at(s < 0 ? 0 : std::min(s + 1, count - 1));
        return true;
    case VK_UP:
        if (count == 0) return false;
        selected = id_at(s < 0 ? 0 : std::max(s - 1, 0));
        return true;
    case VK_NEXT:
        txn_scroll += 8;
        return true;
    case VK_PRIOR:
        txn_scroll = std::max(0, txn_scroll - 8);
        return true;
    case VK_RETURN:
        if (selected == 0) return false;
        edit(selected);
        return true;
    default:
        return false;
    }
}

bool Master::wheel(int delta)
{
    const int step = delta <= 0 ? 3 : -3;
    // The pointer decides what scrolls: the pane's vouchers to the right of its edge, the list
    // elsewhere. m_left is the screen's left edge from the last draw.
    if (form.mouse_x > m_left + kPaneX) {
        txn_scroll = std::max(0, txn_scroll + step);
        return true;
    }
    top_row = std::max(0, top_row + step);
    const std::vector<int> rows = filtered();
    if (!rows.empty()) {
        // The selection moves to the new top row, because settle would otherwise scroll back to
        // the old one. Past the end the last row is taken: with 20 rows, going from 18 to 21
        // selects position 19, and settle corrects top_row at the next draw.
        const size_t i = static_cast<size_t>(rows[static_cast<size_t>(std::min(static_cast<int>(rows.size()) - 1, top_row))]);
        selected = items ? item_rows[i].id : party_rows[i].id;
    }
    txn_scroll = 0;
    return true;
}

void Master::edit(int64_t id)
{
    // The callback holds this screen's pointer, so the screen must stay alive below the form. The
    // selection survives the reload as long as its record still exists.
    if (items)
        open_item_form(*app, id, {}, [this](int64_t, const std::string&) { loaded = false; });
    else
        open_party_form(*app, id, {}, [this](int64_t, const std::string&) { loaded = false; }, 0);
}

void Master::add()
{
    // The new id is not in the rows yet; the next draw reloads them before settle looks for it,
    // and then scrolls to it. If the search text hides the new record, settle selects the first
    // match instead.
    auto saved = [this](int64_t id, const std::string&) {
        loaded = false;
        selected = id;
    };
    if (items)
        open_item_form(*app, 0, {}, saved);
    else
        open_party_form(*app, 0, {}, saved, 0);
}

void Master::import_excel()
{
    // The permission is asked only while roles are in use; without them anyone may import.
    if (app->role_active() && !app->can("import_data")) {
        app->status("Your role cannot import data", true);
        return;
    }
    app->ui->import_excel(*app, items);
    // The list is read again whatever the outcome of the import, as no result is looked at here.
    loaded = false;
}

void Master::excel_template() { app->ui->save_import_template(*app, items); }

}
