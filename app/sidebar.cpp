// The Modern sidebar, painted left of the Modern frame while a company is
// open and the bottom screen is a Modern screen: the product mark, the open
// company with its period (a click switches company), one row per section
// with the sale and purchase groups unfolding under their rows, and the
// logged-in user. Its colours are fixed; only the selected row follows the
// theme's accent. It keeps no state: the rows' zones are rebuilt each paint.
#include "app/sidebar.h"

#include "app/app.h"
#include "app/painter.h"
#include "util/dates.h"

#include <algorithm>

const std::vector<NavEntry>& nav_entries()
{
    static const std::vector<NavEntry> rows = {
        {"home", "Home", 0xE80F, ""},
        {"parties", "Parties", 0xE716, ""},
        {"items", "Items", 0xE7B8, ""},
        {"sale", "Sale", 0xE719, ""},
        {"sale", "Sale Invoices", 0, "sale"},
        {"payin", "Payment-In", 0, "sale"},
        {"salert", "Sale Return / Cr. Note", 0, "sale"},
        {"purchase", "Purchase", 0xE7BF, ""},
        {"purchase", "Purchase Bills", 0, "purchase"},
        {"payout", "Payment-Out", 0, "purchase"},
        {"purrt", "Purchase Return / Dr. Note", 0, "purchase"},
        {"expenses", "Expenses", 0xE8C7, ""},
        {"assets", "Fixed Assets", 0xE8F1, ""},
        {"service", "Service Jobs", 0xE90F, ""},
        {"cashbank", "Cash & Bank", 0xE825, ""},
        {"reports", "Reports", 0xE9F9, ""},
        {"backup", "Backup / Restore", 0xE895, ""},
        {"settings", "Settings", 0xE713, ""},
    };
    return rows;
}

bool section_in_group(const std::string& section, const std::string& group)
{
    if (group == "sale") return section == "sale" || section == "payin" || section == "salert";
    return section == "purchase" || section == "payout" || section == "purrt";
}

namespace {

// The group triangle of the Sale and Purchase rows around the middle line m.
void triangle(Painter& p, int m, bool down, Colour c)
{
    for (int i = 0; i < 4; ++i) {
        if (down)
            p.hline(202 + i, 210 - i, m - 2 + i, c);
        else
            p.vline(202 + i, m - 6 + i, m + 2 - i, c);
    }
}

}

void sidebar_paint(App& app, Painter& p, int H)
{
    p.fill(0, 0, 232, H, kSidebarBg);

    p.round_rect(16, 14, 36, 36, 8, kWhite);
    p.image(19, 20, 0, 23, "LOGOC");
    p.text(62, 12, 162, 22, "Tamso ERP", kWhite, kFontHeading, 'l');
    p.text(62, 32, 162, 18, "Modern", kAmber, kFontSmallBold, 'l');

    p.round_rect(12, 64, 208, 46, 8, kSidebarBox);
    p.text(24, 68, 184, 20, app.books.info.name, kWhite, kFontBodyBold, 'l');
    p.text(24, 87, 184, 18, fmt_date(app.from) + " - " + fmt_date(app.to), kSidebarText, kFontSmall, 'l');
    app.side_zones.push_back(SideZone{Rect{12, 64, 220, 110}, "switch"});

    const std::string& current = app.section;
    const bool hover_x = app.mouse_x >= 0 && app.mouse_x < 232;
    auto shown = [&app, &current](const NavEntry& row) {
        if (!row.parent.empty() && !section_in_group(current, row.parent)) return false;
        if (row.key != "service" && row.key != "assets") return true;
        // Read afresh unless a wait shows; then as last read.
        if (!app.waiting()) app.hidden_sections[row.key] = app.books.meta_get("qsec." + row.key, "") == "No";
        return !app.hidden_sections[row.key];
    };
    // Rows are 38 high (30 under a group); a short window packs them closer so
    // that every row, Settings last, stays in view.
    int main_h = 38, sub_h = 30;
    {
        int mains = 0, subs = 0;
        for (const NavEntry& row : nav_entries())
            if (shown(row)) ++(row.parent.empty() ? mains : subs);
        const int room = H - 59 - 122 - 1;
        const int want = 38 * mains + 30 * subs;
        if (want > room && want > 0) {
            main_h = std::max(38 * room / want, 26);
            sub_h = std::max(30 * room / want, 20);
        }
    }
    int y = 122;
    for (const NavEntry& row : nav_entries()) {
        const bool sub = !row.parent.empty();
        if (!shown(row)) continue;
        const int h = sub ? sub_h : main_h;
        if (y + h >= H - 59) break;
        const bool group_row = !sub && (row.key == "sale" || row.key == "purchase");
        const bool selected = current == row.key || (group_row && section_in_group(current, row.key));
        const bool hovered = hover_x && app.mouse_y >= y && app.mouse_y < y + h;

        if (!sub) {
            if (selected) {
                p.round_rect(10, y + 2, 212, h - 4, 7, Palette::accent);
                p.fill(10, y + 8, 3, h - 16, kAmber);
            } else if (hovered) {
                p.round_rect(10, y + 2, 212, h - 4, 7, kSidebarBox);
            }
            const int iy = y + (h - 18) / 2;
            if (!app.ui->icon(p, 24, iy, 16, row.icon, selected ? kWhite : kSidebarText)) {
                p.round_rect(24, iy, 18, 18, 4, selected ? kAmber : kSidebarBox);
                p.text(24, iy, 18, 18, row.label.substr(0, 1), selected ? kSidebarBg : kSidebarText,
                       kFontSmallBold, 'c');
            }
            const Colour c = selected ? kWhite : kSidebarText;
            p.text(54, y, 168, h, row.label, c, selected ? kFontBodyBold : kFontBody, 'l');
            if (group_row) triangle(p, y + h / 2, section_in_group(current, row.key), c);
        } else {
            if (selected) {
                p.round_rect(34, y + 2, 186, h - 4, 6, kSidebarBox);
                p.text(50, y, 168, h, row.label, kWhite, kFontSmallBold, 'l');
            } else {
                if (hovered) p.round_rect(34, y + 2, 186, h - 4, 7, kSidebarBox);
                p.text(50, y, 168, h, row.label, kSidebarText, kFontSmall, 'l');
            }
        }
        app.side_zones.push_back(SideZone{Rect{0, y, 232, y + h}, row.key});
        y += h;
    }

    p.hline(16, 216, H - 54, kSidebarBox);
    const std::string foot = app.company.login_user.empty() ? std::string("Ctrl+Alt+T: Classic mode")
                                                    : "User: " + app.company.login_user + "  |  Ctrl+Alt+T: Classic";
    p.text(32, H - 28, 188, 20, foot, kSidebarText, kFontSmall, 'l');
    app.side_zones.push_back(SideZone{Rect{16, H - 34, 220, H - 2}, "classic"});
}

void sidebar_command(App& app, const std::string& key)
{
    if (key == "switch") {
        app.ui->switch_company(app);
        app.repaint();
    } else if (key == "backup") {
        Key k;
        k.vk = 'Y';
        k.alt = true;
        app.global_key(k);
        app.repaint();
    } else if (key == "classic") {
        app.toggle_mode(); // as Ctrl+Alt+T
        app.repaint();
    } else if (key == "advanced") {
        while (app.screens.size() > 1) app.pop();
        app.section = "advanced";
        app.push(app.ui->make_gateway(app));
    } else {
        app.show_section(key);
    }
}
