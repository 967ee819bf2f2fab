// The Gateway: its sixteen rows, their keys and clicks, the current date form,
// and the painting of the box and the company card. Rows of features that are
// off (inventory) become blank gaps that neither the arrows, clicks nor their
// letters reach.
#include "ui/classic/menus/gateway.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "platform/window.h"
#include "ui/classic/framework/form_editor.h"
#include "reports/report.h"
#include "ui/classic/company/period_forms.h"
#include "ui/classic/reports/report_screen.h"
#include "util/dates.h"
#include "ui/classic/menus/gateway_menus.h"
#include "ui/classic/menus/master_lists.h"
#include "ui/classic/menus/voucher_launch.h"

namespace {

// Draws and drives the home menu of an open company. build() fills one list of items that
// painting, keys and clicks walk by index, so a row's position ties together its look, its letter
// and its action. paint() stores the box origin in box_x and box_y and click() measures from
// there, so clicks follow the layout last painted. A matching letter, Enter or a click ends in
// run(), whose actions work through the App. The card on the left is worked out from the books at
// each paint.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }

char fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// An entry takes 26 pixels, a titled heading 34 and an untitled gap 10. paint() and click() both
// add up these heights, so they agree on where a row lies.
int row_height(const MenuItem& m)
{
    if (!m.header) return 26;
    return m.label.empty() ? 10 : 34;
}

// Opens the report of one key for the App's current period.
struct ReportOpener {
    App* app;
    std::string key;
    void operator()() const
    {
        // The period is read when the row is run, not when it is built, so a changed period needs
        // no new build().
        RQuery q;
        q.kind = key;
        q.from = app->from;
        q.to = app->to;
        app->push(make_report_screen(*app, q));
    }
};

MenuItem row(const std::string& label, char hotkey, std::function<void()> action)
{
    MenuItem m;
    m.label = label;
    m.hotkey = hotkey;
    m.action = std::move(action);
    return m;
}

MenuItem section(const std::string& label)
{
    MenuItem m;
    m.label = label;
    m.header = true;
    return m;
}

void ask_quit(App* a)
{
    // The window is looked up only after the user confirms; with none, confirming does nothing.
    a->confirm("Quit Tamso ERP?", [a] { if (a->window) a->window->request_quit(); }, nullptr);
}

}

std::unique_ptr<Gateway> make_gateway(App& app)
{
    auto g = std::make_unique<Gateway>();
    // build() reads the App and copies this pointer into the row actions, so it must be set first.
    g->app = &app;
    g->build();
    return g;
}

void Gateway::build()
{
    App* a = app;
    items.clear();
    items.push_back(section("MASTERS"));
    items.push_back(row("Create", 'C', [a] { masters_menu(*a, false); }));
    items.push_back(row("Alter", 'A', [a] { masters_menu(*a, true); }));
    items.push_back(row("Chart of Accounts", 'H', ReportOpener{a, "coa"}));
    items.push_back(section("TRANSACTIONS"));
    items.push_back(row("Accounting Vouchers", 'V', [a] { open_voucher_entry(*a, "acc", "Sales"); }));
    items.push_back(row("Inventory Vouchers", 'T', [a] { open_voucher_entry(*a, "inv", "Stock Journal"); }));
    items.push_back(row("Day Book", 'K', ReportOpener{a, "daybook"}));
    items.push_back(section("REPORTS"));
    items.push_back(row("Balance Sheet", 'B', ReportOpener{a, "bs"}));
    items.push_back(row("Profit & Loss A/c", 'P', ReportOpener{a, "pl"}));
    items.push_back(row("Stock Summary", 'S', ReportOpener{a, "stock"}));
    items.push_back(row("Ratio Analysis", 'R', ReportOpener{a, "ratio"}));
    items.push_back(row("Display More Reports", 'D', [a] { a->push(make_display_more(*a)); }));
    items.push_back(section(""));
    items.push_back(row("Quit", 'Q', [a] { ask_quit(a); }));

    const bool inventory = a && a->books.info.f_inventory;
    // The numbers are positions in the list above: 6 is Inventory Vouchers and 11 is Stock
    // Summary. Adding or moving a row before them means changing them too. The rows are blanked
    // rather than erased, so the others keep their indexes and selected still points at the same
    // entry after a rebuild.
    if (!inventory)
        for (size_t i : {size_t(6), size_t(11)}) {
            items[i].label.clear();
            items[i].header = true;
        }
    // Index 0 is the MASTERS heading, so a new Gateway starts on Create. The same fallback applies
    // when the selected row has just been blanked.
    if (selected == 0 || selected >= int(items.size()) || items[size_t(selected)].header) selected = 1;
}

void Gateway::run(int index)
{
    if (index < 0 || index >= int(items.size())) return;
    // The action is copied because running it may lead to reload(), and build() would then destroy
    // the stored function while it is still executing.
    std::function<void()> action = items[size_t(index)].action;
    if (action) action();
}

void Gateway::move_selection(int step)
{
    const int n = int(items.size());
    int i = selected;
    // At most n steps, so a list without a selectable row ends the loop with the selection
    // unchanged, and an empty one never reaches the modulo.
    for (int tries = 0; tries < n; ++tries) {
        // Adding n before the second modulo keeps a step of -1 in range: from Create at 1, Up
        // meets heading 0, then wraps to Quit at 15.
        i = ((i + step) % n + n) % n;
        if (!items[size_t(i)].header) {
            selected = i;
            return;
        }
    }
}

void Gateway::change_date()
{
    App* a = app;
    const int today = a->books.today;
    a->push(make_input(*a, "Change Current Date", "Date", fmt_date(today), [a](const std::string& text) {
        Books& b = a->books;
        const int d = parse_typed_date(text, b.today);
        if (d == 0) {
            a->status("Invalid date", true);
            return;
        }
        b.today = d;
        // Kept in the company only by those who may alter it; for others it lasts the session.
        if (a->can("alter_company")) b.meta_set("today", std::to_string(d));
        // The period is only ever stretched at its end to take in the new date; a date before its
        // start leaves it as it is.
        if (d > a->to) a->to = d;
    }));
}

bool Gateway::key(const Key& k)
{
    if (items.empty()) build();
    // Typed characters are handled before virtual keys and all count as used, even when no row has
    // that letter.
    if (k.ch != 0) {
        // Blanked rows (features that are off) do not answer their letters either.
        for (size_t i = 0; i < items.size(); ++i) {
            const MenuItem& m = items[i];
            if (m.header || !m.action || m.hotkey == 0) continue;
            // The range test comes before the cast to char, which could otherwise turn a wider
            // character into a matching letter.
            if (k.ch < 128 && fold(m.hotkey) == fold(char(k.ch))) {
                selected = int(i);
                run(int(i));
                break;
            }
        }
        return true;
    }
    switch (k.vk) {
    case VK_DOWN:
    case VK_UP:
        if (!plain(k)) return false;
        move_selection(k.vk == VK_DOWN ? 1 : -1);
        return true;
    case VK_RETURN:
        if (!plain(k)) return false;
        run(selected);
        return true;
    case VK_ESCAPE:
        if (!plain(k)) return false;
        ask_quit(app);
        return true;
    case 'C':
        if (!k.alt || k.ctrl) return false;
        masters_menu(*app, false);
        return true;
    case VK_F2:
        // Alt decides between the period form and the date form; Ctrl+F2 is left unhandled.
        if (k.ctrl) return false;
        if (k.alt)
            app->push(make_period(*app, &app->from, &app->to, nullptr));
        else
            change_date();
        return true;
    default:
        return false;
    }
}

std::vector<KeyButton> Gateway::side_buttons() const
{
    // The two flags after the key code are Ctrl and then Alt. key() itself acts only on the F2
    // pair and returns false for the other function keys listed here.
    return {
        KeyButton{"F2", "Date", VK_F2},
        KeyButton{"Alt+F2", "Period", VK_F2, false, true},
        KeyButton{"Alt+F3", "Alter Company", VK_F3, false, true},
        KeyButton{"", "", 0},
        KeyButton{"Alt+F5", "Refresh", VK_F5, false, true},
        KeyButton{"F11", "Features", VK_F11},
    };
}

std::vector<KeyButton> Gateway::key_bar() const
{
    return {
        KeyButton{"Esc", "Quit", VK_ESCAPE},
        KeyButton{"Ctrl+F3", "Shut Company", VK_F3, true, false},
        KeyButton{"Ctrl+Alt+T", "Modern mode", kZoneMode},
    };
}

bool Gateway::click(int x, int y)
{
    if (items.empty()) build();
    if (x < box_x) return false;
    int ry = box_y + 36;
    for (size_t i = 0; i < items.size(); ++i) {
        const int h = row_height(items[i]);
        // The range is half open, so the pixel where two rows meet belongs to the lower one.
        // Headings and gaps take no click but still add their height.
        if (!items[i].header && ry <= y && y < ry + h) {
            selected = int(i);
            run(int(i));
            return true;
        }
        ry += h;
    }
    return false;
}

void Gateway::paint(Painter& p, const Rect& r)
{
    if (items.empty()) build();
    const int W = r.width(), H = r.height();
    p.fill(r.left, r.top, W, H, Palette::page);
    const int split = W * 65 / 100;
    // For a width of 1000 the split is at 650 and the box is min(326, 340) = 326 wide, starting 12
    // pixels after the split.
    const int bw = std::min(W - split - 24, 340);
    int bh = 50;
    for (const MenuItem& m : items) bh += row_height(m);
    box_x = r.left + split + (W - split - bw) / 2;
    // The box is centred, but once less than 22 pixels are spare it stays 10 below the top.
    box_y = H - bh <= 21 ? r.top + 10 : r.top + (H - bh) / 2;
    // The card is left out when its width would fall below 240.
    if (split - 36 >= 240) gateway_info_panel(p, *app, r.left + 20, split - 36, r.top + 16);

    paint_title_box(p, box_x, box_y, bw, bh, "Home");
    int ry = box_y + 36;
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& m = items[i];
        if (!m.header)
            menu_row_paint(p, box_x, ry, bw, m, m.hotkey, int(i) == selected);
        else if (!m.label.empty())
            paint_section_rule(p, box_x, ry, bw, m.label);
        ry += row_height(m);
    }
}

std::string weekday_name(int date)
{
    static const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    if (date == 0) return {};
    // Day 0 (1 January 1970) was a Thursday.
    const int wd = ((days_from_date(date) + 4) % 7 + 7) % 7;
    return names[wd];
}

GatewayInfo gateway_info(App& app)
{
    GatewayInfo g;
    // Without an open database the four values stay empty and no query is run.
    if (!app.books.db.is_open()) return g;
    Books& b = app.books;
    g.period = fmt_date(app.from) + " to " + fmt_date(app.to);
    if (b.today != 0) g.current = weekday_name(b.today) + ", " + fmt_date(b.today);
    g.books_from = fmt_date(b.info.books_from);
    // MAX over no vouchers is NULL, which COALESCE turns into 0, the mark for no entry.
    const int last = int(b.db.scalar_int("SELECT COALESCE(MAX(date),0) FROM vouchers"));
    g.last_entry = last == 0 ? std::string("No Vouchers Entered") : fmt_date(last);
    return g;
}

void Gateway::paint_side_panel(Painter& p, int x, int w, int y) { gateway_info_panel(p, *app, x, w, y); }

void gateway_info_panel(Painter& p, App& app, int x, int w, int y)
{
    const GatewayInfo g = gateway_info(app);
    p.text(x, y, w, 20, "CURRENT PERIOD", accent_ink(), kFontBodyBold, 'l');
    p.round_rect(x + 1, y + 25, w, 108, 12, Palette::shadow, kNoBorder);
    p.round_rect(x, y + 22, w, 108, 12, Palette::panel, Palette::border);
    const std::string labels[4] = {"CURRENT PERIOD", "CURRENT DATE", "BOOKS BEGINNING FROM", "DATE OF LAST ENTRY"};
    const std::string values[4] = {g.period, g.current, g.books_from, g.last_entry};
    const int col_w = (w - 40) / 2;
    for (int i = 0; i < 4; ++i) {
        // The index fills two columns row by row: value 3 goes to the right column of the second
        // row, 42 pixels below the first.
        const int lx = x + 20 + (i % 2) * col_w;
        const int ly = y + 32 + (i / 2) * 42;
        p.text(lx, ly, col_w - 12, 16, labels[i], Palette::text_muted, kFontSmall, 'l');
        p.text(lx, ly + 16, col_w - 12, 24, values[i], Palette::accent_hover, kFontHeading, 'l');
    }
}
