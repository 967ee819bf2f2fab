// The key help table and its scrolling page.
#include "ui/classic/framework/key_help.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"

// Keeps the fixed table of key texts and meanings and draws it as a scrolling page. The key
// handler only moves `scroll` or leaves the screen, and may leave `scroll` past the end. Each
// paint calls `fit` first, which works out `page` from the height and brings `scroll` back into
// range, and only then draws the rows and the position text from those two values. The table's
// length sets the scroll limit.
const std::vector<std::pair<std::string, std::string>>& help_rows()
{
    // Built on the first call and kept for the rest of the program, so callers can hold the
    // reference. The scrolling code reads the size, so a new row needs no change elsewhere.
    static const std::vector<std::pair<std::string, std::string>> rows = {
        {"Enter / Tab", "Accept field, next field (Enter past the last field asks Accept?)"},
        {"Backspace (empty field)", "Previous field"},
        {"Esc", "Undo the field edit, then back / quit"},
        {"Ctrl+A / Ctrl+Q", "Accept (save) / Quit without saving"},
        {"Alt+C", "Create a master from any list"},
        {"Ctrl+Enter", "Alter the master in the field / highlighted in the list or report"},
        {"Alt+K", "Company: create, alter, users and passwords, shut"},
        {"Alt+Y", "Data: backup, restore, data path, import"},
        {"Alt+O / Alt+E / Alt+P", "Import / Export report / Print report or voucher"},
        {"Alt+G", "Go To any report, master or voucher"},
        {"F1", "This help"},
        {"F2", "Date popup (voucher: next day offered; current date); in reports: period"},
        {"Alt+F2", "Change period"},
        {"Alt+F1", "Home: exit to Select Company.  Other screens: detailed view"},
        {"Alt+F3 / Ctrl+F3", "Alter company / Shut company"},
        {"F5", "Refresh (everywhere except voucher creation, where it is Payment)"},
        {"F4 F5 F6 F7 F8 F9",
         "In voucher creation only: Contra, Payment, Receipt, Journal, Sales, Purchase (typing is carried over)"},
        {"Alt+F8 / Alt+F9", "Credit Note / Debit Note (also Alt+F6 / Alt+F5)"},
        {"Alt+F7 / F10", "Stock Journal / Delivery Note, Receipt Note and other types"},
        {"PgUp / PgDn", "Voucher: previous / next voucher.  Report: previous / next period (month)"},
        {"Ctrl+F8 / Ctrl+F9 / Ctrl+F6", "Sales Order / Purchase Order / Rejections"},
        {"Ctrl+F7 / Ctrl+F4 / Ctrl+F10", "Physical Stock / Payroll / Memorandum"},
        {"F10", "Other voucher types (Quotation, Reversing Journal...)"},
        {"F11 / F12", "Company features / Configure this screen"},
        {"Ctrl+H", "Voucher mode: Item Invoice / Accounting Invoice / As Voucher"},
        {"Ctrl+C / Ctrl+V", "Copy a field (in reports: the selected lines) / paste into a field"},
        {"Ctrl+L / Ctrl+T", "Optional / Post-dated voucher"},
        {"Ctrl+R", "Repeat narration of the last voucher of this type"},
        {"Alt+D / Alt+X / Alt+2", "Delete / Cancel / Duplicate voucher"},
        {"Alt+F5", "Detailed / condensed report"},
        {"Ctrl+F", "Filter report"},
        {"Alt+R / Alt+U", "Remove line / restore lines in a report"},
        {"Space / Shift+Up/Down",
         "Reports: select a line / a run of lines (Ctrl+Space all). Alt+P print shown, Ctrl+P print selected"},
        {"F4 / F6 (account books)", "Month-wise register / another voucher type's book"},
        {"Ctrl+A / Enter", "Voucher: Ctrl+A saves at once; Enter past the last field asks Accept?"},
        {"Alt+A / Alt+I (Day Book)", "Add a voucher / insert a voucher on the selected date"},
        {"Amount fields", "Type 1200*3 or 500+75 right in the field"},
        {"Ctrl+N / Ctrl+M",
         "Calculator: open / close; Up / Down earlier calculations; Alt+C in an amount field fills it"},
        {"Home / End (typing)",
         "In a field: to the start / end of the value; Left / Right a letter; Delete the letter after the cursor"},
        {"Alt+K > Users and Passwords", "Company login: users and roles (Administrator, Accountant, Data Entry, Viewer)"},
    };
    return rows;
}

// Returns true for every key, so keys with no meaning here are swallowed too.
bool Help::key(const Key& k)
{
    // Typed characters stop here; the switch sees only keys that carry no character.
    if (k.ch != 0) return true;
    const bool plain = !k.ctrl && !k.alt;
    switch (k.vk) {
    case VK_RETURN:
    case VK_ESCAPE:
        if (plain) app->pop();
        break;
    case 'Q':
        if (k.ctrl && !k.alt) app->pop();
        break;
    case VK_DOWN:
        if (plain) ++scroll;
        break;
    case VK_UP:
        if (plain) scroll = std::max(scroll - 1, 0);
        break;
    case VK_NEXT:
        // `page` comes from the last paint. The sum may pass the end of the table, which `fit`
        // corrects at the next paint.
        if (plain) scroll += page;
        break;
    case VK_PRIOR:
        if (plain) scroll = std::max(scroll - page, 0);
        break;
    case VK_HOME:
        if (plain) scroll = 0;
        break;
    case VK_END:
        // The next paint brings it back to the last page.
        if (plain) scroll = 100000;
        break;
    default:
        break;
    }
    return true;
}

// Below 118 units there is no room for two rows, so one row is shown at a time.
void Help::fit(int height)
{
    const int n = int(help_rows().size());
    if (height > 117) {
        // The 74 units are the 50 above the first row and 24 below the last, and a row takes 22. A
        // height of 514 gives 440 / 22 = 20 rows.
        page = (height - 74) / 22;
        // The limit keeps the last page full: 40 rows with a page of 20 stop at 20. When every row
        // fits it becomes 0.
        scroll = std::clamp(int(scroll), 0, std::max(n - page, 0));
    } else {
        page = 1;
        scroll = std::clamp(int(scroll), 0, n - 1);
    }
}

std::string Help::position_text() const
{
    const int n = int(help_rows().size());
    if (page >= n) return {};
    // `scroll` counts from 0 and the text from 1, so 20 with a page of 20 in 40 rows reads "21-40
    // of 40".
    return std::to_string(scroll + 1) + "-" + std::to_string(std::min(scroll + page, n)) + " of " +
           std::to_string(n) + "   (Up / Down to scroll)";
}

void Help::paint(Painter& p, const Rect& r)
{
    p.fill(r.left, r.top, r.width(), r.height(), Palette::panel);
    // Must come before the position text and the row loop, which both rely on the corrected `page`
    // and `scroll`.
    fit(r.height());
    p.text(24, r.top + 16, 600, 26, "Keyboard shortcuts", Palette::accent_hover, kFontHeading, 'l');
    const std::string pos = position_text();
    if (!pos.empty()) p.text(r.right - 324, r.top + 16, 300, 26, pos, Palette::text_secondary, kFontBody, 'r');
    const auto& rows = help_rows();
    int y = r.top + 50;
    for (int i = scroll, drawn = 0; i < int(rows.size()) && drawn < page; ++i, ++drawn, y += 22) {
        p.text(24, y, 260, 22, rows[size_t(i)].first, Palette::accent_hover, kFontBodyBold, 'l');
        // Starting at 300, this width ends the text 24 units short of the right edge.
        p.text(300, y, r.right - 324, 22, rows[size_t(i)].second, Palette::text, kFontBody, 'l');
    }
}
