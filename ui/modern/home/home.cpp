#include "ui/modern/home/home.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/entry/journal_form.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/home/entry_titles.h"
#include "ui/modern/lists/add_more.h"
#include "ui/modern/lists/open_txn.h"
#include "util/dates.h"
#include "util/money.h"

namespace mui {

namespace {

constexpr Colour kAmber = rgb(180, 106, 0);
constexpr int kCardMin = 200;    // the narrowest figure card
constexpr int kSideBySide = 900; // chart and cash card side by side from this width on
constexpr int kWideTable = 900;  // the recent table's one-line rows from this width on

// The largest of the title, heading and body fonts in which the text fits.
int fitting_font(Painter& p, const std::string& text, int w)
{
    for (int f : {kFontTitle, kFontHeading})
        if (p.text_width(text, f) <= w) return f;
    return kFontBody;
}

}

void Home::load()
{
    Books& books = app->books;
    const int32_t d = app->entry_date();
    figures = quick::home_figures(books, d, m_keep);
    months = figures.monthly_sales;
    quick::TxnQuery q;
    q.from = books.info.books_from;
    q.to = 99991231;
    q.newest = 8;
    recent = quick::txn_list(books, q);
    if (recent.size() > 8) recent.resize(8);
    loaded = true;
}

std::string Home::greeting() const
{
    if (!app) return "Hello";
    return "Hello, " + (!app->company.login_user.empty() ? app->company.login_user : app->books.info.name);
}

int Home::bar_height(int64_t value, int64_t largest)
{
    if (value <= 0) return 0;
    largest = std::max<int64_t>(largest, 1);
    return static_cast<int>(static_cast<__int128>(value) * 176 / largest);
}

std::string Home::bar_label(int64_t value) { return fmt_amount(value / 100 * 100); }

std::string Home::low_stock_text() const
{
    if (figures.low_stock <= 0) return {};
    return std::to_string(figures.low_stock) + " item(s) at or below the low-stock level";
}

void Home::draw(Painter& p, const Rect& a)
{
    if (!loaded && can_load()) load();
    App& ap = *app;
    App* pa = app;
    const int L = a.left, A = a.width(), W = A - 48;
    int y0 = a.top + 20 - scroll;
    // A narrow window puts the quick buttons on a row of their own under the greeting.
    const bool narrow = A - 688 < 240;
    const int greet_w = narrow ? A - 48 : A - 688;
    const int mx = form.mouse_x, my = form.mouse_y;
    auto over = [mx, my](int x, int y, int w, int h) { return mx >= x && mx < x + w && my >= y && my < y + h; };
    auto section = [pa](const char* key) { return [pa, key] { pa->show_section(key); }; };

    // Greeting and the quick buttons.
    p.text(L + 24, y0, greet_w, 30, greeting(), text(), kFontTitle, 'l');
    const int32_t d = ap.entry_date();
    p.text(L + 24, y0 + 30, greet_w, 20,
           "Here is how " + ap.books.info.name + " is doing this month (" + fmt_date(d / 100 * 100 + 1) + " onwards)",
           muted(), kFontSmall, 'l');
    if (narrow) y0 += 56;
    form.button(p, L + A - 624, y0 + 4, 120, 40, "Transfer", kNeutral, [pa] { open_journal(*pa, true, 0); });
    form.button(p, L + A - 494, y0 + 4, 150, 40, "+ Add Sale", kRed,
                [pa] { open_doc_form(*pa, quick::Kind::Sale, 0); });
    form.button(p, L + A - 334, y0 + 4, 170, 40, "+ Add Purchase", kPrimary,
                [pa] { open_doc_form(*pa, quick::Kind::Purchase, 0); });
    form.button(p, L + A - 154, y0 + 4, 130, 40, "+ Add More", kAccentOutline, [pa] { add_more_menu(*pa); });

    // The five figure cards.
    struct Card {
        const char* title;
        int64_t value;
        Colour colour;
        const char* note;
        const char* section;
    };
    const Card cards[] = {
        {"You'll Receive", figures.receivable, green(), "from customers", "parties"},
        {"You'll Pay", figures.payable, red(), "to suppliers", "parties"},
        {"Sale (this month)", figures.sales, Palette::accent, "net of returns", "sale"},
        {"Purchase (this month)", figures.purchases, Palette::accent, "net of returns", "purchase"},
        {"Expenses (this month)", figures.expenses, light_theme() ? kAmber : tone_ink(Tone::amber),
         "indirect expenses", "expenses"},
    };
    // Five across while each card keeps 200 units, else in rows of fewer, so
    // a month's figure and the card's title stay whole in a narrow window.
    const int per_row = std::clamp((W + 16) / (kCardMin + 16), 1, 5);
    const int cw = (W - (per_row - 1) * 16) / per_row;
    const int card_rows = (5 + per_row - 1) / per_row;
    for (int i = 0; i < 5; ++i) {
        const Card& c = cards[i];
        const int x = L + 24 + (i % per_row) * (cw + 16), y = y0 + 70 + (i / per_row) * 120;
        card(p, x, y, cw, 104);
        if (over(x, y, cw, 104)) p.round_rect(x, y, cw, 104, 8, card_bg(), light_accent());
        const Colour ink = c.colour == Palette::accent && !light_theme() ? accent_text() : c.colour;
        p.fill(x + 16, y + 18, 4, 18, ink);
        p.text(x + 28, y + 14, cw - 40, 24, c.title, muted(), kFontBody, 'l');
        const std::string value = money(c.value, false);
        p.text(x + 16, y + 44, cw - 24, 32, value, ink, fitting_font(p, value, cw - 24), 'l');
        p.text(x + 16, y + 74, cw - 24, 20, c.note, text2(), kFontSmall, 'l');
        form.add_click(x, y, cw, 104, section(c.section), c.title);
    }
    // What follows moves down by the extra rows of cards.
    y0 += (card_rows - 1) * 120;

    // The sales chart, with cash, bank and stock beside it, or under it when
    // the window is too narrow for both side by side.
    const bool stacked = W < kSideBySide;
    const int C = stacked ? W : W * 62 / 100;
    const int below = stacked ? 296 : 0;
    card(p, L + 24, y0 + 194, C, 280);
    p.text(L + 44, y0 + 208, C - 40, 24, "Sales - last 6 months", text(), kFontHeading, 'l');
    p.hline(L + 54, L + C - 6, y0 + 434, border());
    const int n = std::max(static_cast<int>(months.size()), 1);
    const int slot = (C - 80) / n;
    int64_t largest = 1;
    for (const auto& m : months) largest = std::max(largest, m.second);
    for (int i = 0; i < static_cast<int>(months.size()); ++i) {
        const int64_t v = months[static_cast<size_t>(i)].second;
        const int h = bar_height(v, largest);
        const int bx = L + 64 + i * slot + slot / 4;
        if (h > 0)
            p.round_rect(bx, y0 + 434 - h, slot / 2, h, 4,
                         i + 1 == static_cast<int>(months.size()) ? Palette::accent : light_accent());
        p.text(L + 64 + i * slot, y0 + 440, slot, 20, months[static_cast<size_t>(i)].first, muted(), kFontSmall, 'c');
        if (v != 0)
            p.text(L + 64 + i * slot, y0 + 434 - h - 20, slot, 18, bar_label(v), muted(), kFontSmall, 'c');
    }

    // Cash, bank and stock.
    const int sx = stacked ? L + 24 : L + C + 40, sw = stacked ? W : W - C - 16, sy = y0 + 194 + below;
    card(p, sx, sy, sw, 280);
    p.text(sx + 20, sy + 14, sw - 40, 24, "Cash, Bank and Stock", text(), kFontHeading, 'l');
    struct Row {
        const char* label;
        int64_t value;
        const char* section;
    };
    const Row side_rows[] = {{"Cash in hand", figures.cash, "cashbank"},
                             {"Bank balance", figures.bank, "cashbank"},
                             {"Stock value", figures.stock_value, "items"}};
    for (int i = 0; i < 3; ++i) {
        const Row& r = side_rows[i];
        const int ry = sy + 56 + i * 56, rx = sx + 10, rw = sw - 20;
        if (over(rx, ry, rw, 52)) p.round_rect(rx, ry, rw, 52, 6, mui::hover());
        const std::string value = money(r.value, true);
        // The figure keeps its room; the label takes what is left.
        const int vw = std::min(p.text_width(value, kFontHeading), rw - 20);
        p.text(rx + 10, ry, rw - 30 - vw, 52, r.label, muted(), kFontBody, 'l');
        p.text(rx + 10, ry, rw - 20, 52, value, r.value < 0 ? red() : text(), kFontHeading, 'r');
        form.add_click(rx, ry, rw, 52, section(r.section), r.label);
    }
    const std::string low = low_stock_text();
    if (!low.empty()) {
        const int ly = sy + 232, lx = sx + 10, lw = sw - 20;
        p.round_rect(lx, ly, lw, 40, 6, tone_fill(Tone::amber));
        p.text(lx + 12, ly, lw - 24, 40, low, tone_ink(Tone::amber), kFontSmallBold, 'l');
        form.add_click(lx, ly, lw, 40, section("items"), low);
    }
    y0 += below;

    // The newest transactions. In a narrow window a row takes two lines: the
    // party over its type and number, so names keep their room.
    const int rows_n = static_cast<int>(recent.size());
    const bool two_line = A - 68 < kWideTable;
    const int row_h = two_line ? 52 : 40;
    const int card_h = std::max(rows_n, 1) * row_h + 92;
    card(p, L + 24, y0 + 494, W, card_h);
    p.text(L + 44, y0 + 506, W - 40, 24, "Recent transactions", text(), kFontHeading, 'l');
    std::vector<Col> cols = two_line ? std::vector<Col>{{"Date", 100, 'l'},
                                                        {"Party / Account", 0, 'l'},
                                                        {"Amount", 150, 'r'},
                                                        {"Status", 100, 'l'}}
                                     : std::vector<Col>{{"Date", 110, 'l'},           {"Type", 170, 'l'},
                                                        {"No.", 100, 'l'},            {"Party / Account", 0, 'l'},
                                                        {"Amount", 160, 'r'},         {"Status", 110, 'l'}};
    fit_columns(cols, A - 68);
    table_head(p, L + 34, y0 + 538, cols);
    if (recent.empty())
        p.text(L + 44, y0 + 570, W - 40, 30, "No transactions yet - start with + Add Sale.", text2(), kFontItalic,
               'l');
    for (int r = 0; r < rows_n; ++r) {
        const quick::Txn& t = recent[static_cast<size_t>(r)];
        const int ry = y0 + 570 + r * row_h;
        if (my >= ry && my < ry + row_h && mx >= L + 32 && mx < L + A - 32)
            p.round_rect(L + 32, ry, A - 64, row_h - 2, 5, mui::hover());
        std::vector<std::string> cells = {fmt_date(static_cast<Date>(t.date)), txn_type_label(ap, t), t.number, t.party,
                                          money(t.amount, false)};
        if (two_line) cells = {cells[0], cells[3], cells[4]};
        int x = L + 34;
        for (size_t c = 0; c < cells.size(); ++c) {
            const int top = two_line && c == 1 ? ry + 6 : ry;
            p.text(x + 10, top, cols[c].width - 20, two_line && c == 1 ? 22 : row_h, cells[c], text(), kFontBody,
                   cols[c].align);
            if (two_line && c == 1)
                p.text(x + 10, ry + 28, cols[c].width - 20, 18, txn_type_label(ap, t) + "  No. " + t.number, muted(),
                       kFontSmall, 'l');
            x += cols[c].width;
        }
        if (!t.status.empty()) {
            const Tone tone = t.status == "Paid" ? Tone::green : t.status == "Partial" ? Tone::amber : Tone::red;
            pill(p, x + 10, ry + (row_h - 22) / 2, t.status, tone);
        }
        p.hline(L + 32, L + A - 32, ry + row_h - 1, grid_line());
        form.add_click(L + 24, ry, W, row_h, txn_opener(ap, t));
    }
    // The whole recent card can be scrolled into view.
    max_scroll = std::max(0, (y0 + scroll + 494 + card_h + 90) - a.bottom);
}

bool Home::on_key(const Key& k)
{
    if (k.ch != 0 || k.ctrl || !app) return false;
    App& a = *app;
    if (k.alt) {
        switch (k.vk) {
        case 'S': open_doc_form(a, quick::Kind::Sale, 0); return true;
        case 'P': open_doc_form(a, quick::Kind::Purchase, 0); return true;
        case 'I': open_money_form(a, "in", 0, 0); return true;
        case 'O': open_money_form(a, "out", 0, 0); return true;
        case 'E': open_money_form(a, "expense", 0, 0); return true;
        case VK_F5: loaded = false; return true;
        default: return false;
        }
    }
    if (k.vk == VK_F12) {
        a.show_section("settings");
        return true;
    }
    return false;
}

}
