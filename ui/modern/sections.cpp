// FIXME: see sections.h.
#include "ui/modern/sections.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/sidebar.h"
#include "util/dates.h"

namespace mui {

namespace {

// The sidebar's caption of a section (its last row wins: "sale" is "Sale Invoices").
std::string section_label(const std::string& key)
{
    std::string label = key == "security" ? "Security" : key;
    for (const NavEntry& e : nav_entries())
        if (e.key == key) label = e.label;
    return label;
}

class Section : public Screen {
public:
    explicit Section(std::string key) : m_key(std::move(key)) {}
    std::string title() const override { return section_label(m_key); }
    bool is_modern() const override { return true; }
    bool is_home() const override { return m_key == "home"; }
    bool key(const Key&) override { return false; }

    void paint(Painter& p, const Rect& a) override
    {
        int x = a.left + 24, y = a.top + 24;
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

}

std::unique_ptr<Screen> open_section(App&, const std::string& key) { return std::make_unique<Section>(key); }

bool modern_vkey(App&, const Key&) { return false; }

bool icon(Painter&, int, int, int, char16_t, Colour) { return false; }

}
