// FIXME: stand-ins for the later subsystems' screens that the shell opens
// (see standin_screens.h); the shell's hooks fall back to these.
#include "app/standin_screens.h"

#include <cctype>

#include "app/app.h"
#include "app/painter.h"
#include "core/company.h"
#include "util/dates.h"

namespace {

// A header is drawn but cannot be selected or run. An empty label counts as an ordinary entry, and
// is tested first so that label[0] is read only when there is one.
bool is_header(const MenuEntry& e) { return !e.label.empty() && e.label[0] == '#'; }

constexpr int kRowH = 26;
constexpr int kMenuW = 460;

}

// The hotkeys are worked out from m_entries, not from the moved-from parameter, so the class has
// to declare m_entries before m_hotkeys: members are initialised in declaration order.
StandInMenu::StandInMenu(std::string title, std::vector<MenuEntry> entries, bool popup)
    : m_title(std::move(title)), m_entries(std::move(entries)), m_hotkeys(menu_hotkeys(m_entries)), m_popup(popup)
{
    // The selection starts on the first entry that is no header; with headers alone, m_selected
    // keeps the value it was declared with.
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (!is_header(m_entries[i])) {
            m_selected = static_cast<int>(i);
            break;
        }
}

// Centres the box in the area. Ten entries give a height of 56 + 260 + 12 = 328; in an area of
// 1000 by 700 at the origin the box is 460 wide and stands at x 270, y 186. An area 400 wide
// narrows it to 360. A list too tall for the area starts 12 below its top and runs past the
// bottom.
Rect StandInMenu::box(const Rect& area) const
{
    int h = 56 + kRowH * static_cast<int>(m_entries.size()) + 12;
    int w = std::min(kMenuW, std::max(area.width() - 40, 200));
    int x = area.left + (area.width() - w) / 2;
    int y = area.top + std::max((area.height() - h) / 2, 12);
    return Rect{x, y, x + w, y + h};
}

void StandInMenu::paint(Painter& p, const Rect& area)
{
    // Kept for click, which has no area of its own and must find the rows where they were last
    // painted.
    m_last_area = area;
    if (m_popup) p.dim(area.left, area.top, area.right, area.bottom);
    Rect b = box(area);
    p.round_rect(b.left + 2, b.top + 4, b.width(), b.height(), 12, Palette::shadow);
    p.round_rect(b.left, b.top, b.width(), b.height(), 12, Palette::panel, Palette::border);
    p.text(b.left + 20, b.top + 10, b.width() - 40, 32, m_title, Palette::text, kFontHeading, 'l');
    p.hline(b.left + 12, b.right - 12, b.top + 46, Palette::border);
    int y = b.top + 52;
    // The row position advances in the loop header, so the continue for section headers still
    // moves down one row.
    for (size_t i = 0; i < m_entries.size(); ++i, y += kRowH) {
        const MenuEntry& e = m_entries[i];
        if (is_header(e)) {
            p.text(b.left + 20, y, b.width() - 40, kRowH, e.label.substr(1), Palette::text_muted, kFontSmallBold, 'l');
            continue;
        }
        bool sel = static_cast<int>(i) == m_selected;
        if (sel) p.round_rect(b.left + 10, y + 1, b.width() - 20, kRowH - 2, 6, Palette::selection);
        Colour c = sel ? Palette::selection_text : Palette::text;
        p.text(b.left + 24, y, b.width() - 64, kRowH, e.label, c, kFontBody, 'l');
        if (m_hotkeys[i]) {
            // The hotkeys are stored in lower case and shown in upper case; the cast to unsigned
            // char is there because toupper is undefined for negative values.
            std::string hk(1, static_cast<char>(std::toupper(static_cast<unsigned char>(m_hotkeys[i]))));
            p.text(b.right - 40, y, 20, kRowH, hk, sel ? Palette::selection_key : (palette_is_dark() ? Palette::accent_hover : Palette::accent), kFontSmallBold, 'c');
        }
    }
}

void StandInMenu::step(int by)
{
    if (m_selected < 0) return;
    int n = static_cast<int>(m_entries.size());
    int i = m_selected;
    for (int tries = 0; tries < n; ++tries) {
        // Adding n keeps the remainder from going negative: up from row 0 of 5 gives (0 - 1 + 5) %
        // 5 = 4, the last row. Headers are passed over, and after at most n tries the search is
        // back at its start, so a single entry stays selected.
        i = (i + by + n) % n;
        if (!is_header(m_entries[i])) {
            m_selected = i;
            return;
        }
    }
}

void StandInMenu::run(int row)
{
    // Enter, hotkeys and clicks all come through here, so a negative row, one past the end or a
    // header is refused in one place.
    if (row < 0 || row >= static_cast<int>(m_entries.size()) || is_header(m_entries[row])) return;
    m_selected = row;
    // The local copy keeps the captured values alive while they are in use even if m_entries goes
    // away, and nothing after the call touches the menu.
    std::function<void()> action = m_entries[row].action; // the action may retire the menu
    if (action) action();
}

bool StandInMenu::key(const Key& k)
{
    if (k.ch != 0) {
        // Characters outside ASCII become 0, which is also the mark of an entry without a hotkey;
        // the c != 0 test below keeps the two from matching.
        char c = static_cast<char>(std::tolower(k.ch < 128 ? static_cast<int>(k.ch) : 0));
        for (size_t i = 0; i < m_hotkeys.size(); ++i)
            if (c != 0 && m_hotkeys[i] == c) {
                run(static_cast<int>(i));
                return true;
            }
        // A character that matches no entry is still used up here, so only keys without a
        // character reach the switch below.
        return true;
    }
    if (k.ctrl || k.alt) return false;
    switch (k.vk) {
    case VK_UP:
        step(-1);
        return true;
    case VK_DOWN:
        step(1);
        return true;
    case VK_RETURN:
        run(m_selected);
        return true;
    case VK_ESCAPE:
        app->pop();
        return true;
    default:
        return false;
    }
}

bool StandInMenu::click(int x, int y)
{
    Rect b = box(m_last_area);
    // With the box top at 186 the rows start at 238, so y 300 gives (300 - 238) / 26 = row 2.
    // Division rounds towards zero, so y 230 would also give row 0; the separate test of y against
    // the first row keeps clicks on the title out.
    int row = (y - (b.top + 52)) / kRowH;
    if (x < b.left || x >= b.right || y < b.top + 52 || row >= static_cast<int>(m_entries.size())) return false;
    // A click on a header runs nothing but still counts as handled.
    run(row);
    return true;
}

std::vector<KeyButton> StandInMenu::key_bar() const
{
    return {{"Enter", "Choose", VK_RETURN, false, false, true}, {"Esc", "Back", VK_ESCAPE, false, false, true}};
}

namespace {

// Draws the company, period and date from App at each paint and keeps no copy. It handles no key
// itself: the shortcuts it lists are left to whatever receives the keys it returns false for.
class StandInGateway : public Screen {
public:
    std::string title() const override { return "Home"; }
    bool is_home() const override { return true; }
    bool modern_frame() const override { return true; }
    bool key(const Key&) override { return false; }

    void paint(Painter& p, const Rect& a) override
    {
        int x = a.left + 40, y = a.top + 32;
        p.round_rect(x - 16, y - 12, 560, 250, 12, Palette::panel, Palette::border);
        p.text(x, y, 520, 30, app->books.info.name, Palette::text, kFontTitle, 'l');
        p.text(x, y + 34, 520, 22, "Current period: " + fmt_date(app->from) + " to " + fmt_date(app->to),
               Palette::text_secondary, kFontBody, 'l');
        p.text(x, y + 58, 520, 22, "Current date: " + fmt_date(app->books.today), Palette::text_secondary,
               kFontBody, 'l');
        static const char* const lines[] = {"Alt+K  Company", "Alt+Y  Data: backup, restore, data path",
                                            "Alt+O  Import", "Alt+F1  Exit the company", "Ctrl+Alt+T  Modern mode"};
        int ly = y + 100;
        for (const char* line : lines) {
            p.text(x, ly, 520, 22, line, Palette::text, kFontBody, 'l');
            ly += 24;
        }
    }

    std::vector<KeyButton> side_buttons() const override
    {
        return {{"F11", "Features", VK_F11, false, false, true}, {"Alt+F2", "Period", VK_F2, false, true, true}};
    }
    std::vector<KeyButton> key_bar() const override
    {
        return {{"Alt+K", "Company", 'K', false, true, true}, {"Alt+Y", "Data", 'Y', false, true, true},
                {"Alt+F1", "Exit", VK_F1, false, true, true}};
    }
};

std::string section_label(const std::string& key)
{
    static const std::pair<const char*, const char*> names[] = {
        {"home", "Home"},        {"parties", "Parties"},        {"items", "Items"},
        {"sale", "Sale Invoices"}, {"payin", "Payment-In"},      {"salert", "Sale Return / Cr. Note"},
        {"purchase", "Purchase Bills"}, {"payout", "Payment-Out"}, {"purrt", "Purchase Return / Dr. Note"},
        {"expenses", "Expenses"}, {"assets", "Fixed Assets"},    {"service", "Service Jobs"},
        {"cashbank", "Cash & Bank"}, {"reports", "Reports"},     {"settings", "Settings"},
        {"security", "Security"}};
    for (const auto& [k, label] : names)
        if (key == k) return label;
    // A key missing from the table is its own label: "payin" gives "Payment-In", while "advanced"
    // comes back unchanged.
    return key;
}

// One class serves all sections; the key given at construction decides the title and whether the
// screen counts as home.
class StandInSection : public Screen {
public:
    explicit StandInSection(std::string key) : m_key(std::move(key)) {}
    std::string title() const override { return section_label(m_key); }
    bool is_modern() const override { return true; }
    bool is_home() const override { return m_key == "home"; }
    bool key(const Key&) override { return false; }

    void paint(Painter& p, const Rect& a) override
    {
        int x = a.left + 24, y = a.top + 24;
        // The panel leaves 24 on either side and its text another 20 within: an area 1000 wide
        // gives a panel of 952 and text of 912.
        p.round_rect(x, y, std::max(a.width() - 48, 100), 120, 12, Palette::panel, Palette::border);
        p.text(x + 20, y + 16, a.width() - 88, 28, app->books.info.name, Palette::text, kFontHeading, 'l');
        p.text(x + 20, y + 48, a.width() - 88, 22,
               fmt_date(app->from) + " to " + fmt_date(app->to) + "   |   Today: " + fmt_date(app->books.today),
               Palette::text_secondary, kFontSmall, 'l');
        p.text(x + 20, y + 78, a.width() - 88, 22, title(), Palette::accent_hover, kFontBodyBold, 'l');
    }

private:
    std::string m_key;
};

class Placeholder : public Screen {
public:
    Placeholder(std::string title, bool modern) : m_title(std::move(title)), m_modern(modern) {}
    std::string title() const override { return m_title; }
    bool is_modern() const override { return m_modern; }
    bool modern_frame() const override { return true; }
    bool is_popup() const override { return true; }

    bool key(const Key& k) override
    {
        // Only a plain Esc closes the box; with Ctrl or Alt held it is passed on like every other
        // key.
        if (k.vk == VK_ESCAPE && !k.ctrl && !k.alt) {
            app->pop();
            return true;
        }
        return false;
    }

    void paint(Painter& p, const Rect& a) override
    {
        p.dim(a.left, a.top, a.right, a.bottom);
        int w = std::min(520, std::max(a.width() - 40, 200)), h = 120;
        int x = a.left + (a.width() - w) / 2, y = a.top + (a.height() - h) / 2;
        p.round_rect(x, y, w, h, 12, Palette::panel, Palette::border);
        p.text(x + 20, y + 14, w - 40, 30, m_title, Palette::text, kFontHeading, 'l');
        p.text(x + 20, y + 52, w - 40, 22, "Not available in this version.", Palette::text_secondary, kFontBody, 'l');
        p.text(x + 20, y + 80, w - 40, 22, "Esc: back", Palette::text_muted, kFontSmall, 'l');
    }

    std::vector<KeyButton> key_bar() const override { return {{"Esc", "Back", VK_ESCAPE, false, false, true}}; }

private:
    std::string m_title;
    bool m_modern;
};

}

std::unique_ptr<Screen> standin_gateway(App&) { return std::make_unique<StandInGateway>(); }

std::unique_ptr<Screen> standin_section(App&, const std::string& key) { return std::make_unique<StandInSection>(key); }

std::unique_ptr<Screen> standin_placeholder(const std::string& title, bool modern)
{
    return std::make_unique<Placeholder>(title, modern);
}

void standin_switch_company(App& app)
{
    std::vector<CompanyInfo> list;
    try {
        // The list is read before any menu is built, so a failure only sets the status line and
        // leaves the screens as they were.
        list = list_companies(app.data_dir);
    } catch (const std::exception& e) {
        app.status(e.what(), true);
        return;
    }
    std::vector<MenuEntry> entries;
    // Headers can go without an action because run refuses them.
    entries.push_back({"#Companies in " + app.data_dir, nullptr});
    for (const CompanyInfo& c : list) {
        const bool open_now = app.company_open && c.path == app.books.path;
        // The action runs after this function has returned, when list and c are gone, so it
        // captures its own copy of the path and a pointer to the App, which has to outlive the
        // menu.
        const std::string path = c.path;
        App* a = &app;
        entries.push_back({c.name + (open_now ? " - open now" : ""), [a, path, open_now] {
                               // The menu goes first, before open_company changes the screens;
                               // choosing the company already open just closes the menu.
                               a->pop();
                               if (!open_now) a->open_company(path);
                           }});
    }
    if (app.company_open) {
        App* a = &app;
        // A lone "#" is a header with no text, which leaves a blank row above the exit entry.
        entries.push_back({"#", nullptr});
        entries.push_back({"Exit " + app.books.info.name + " - go to Select Company", [a] {
                               a->pop();
                               a->close_company();
                           }});
    }
    app.push(shell_ui::menu(app, "Switch Company", std::move(entries), true));
}
