// FIXME: see sections.h.
#include "ui/modern/sections.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/sidebar.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/mscreen.h"
#include "ui/modern/security/security.h"
#include "ui/modern/settings/settings.h"
#include "util/dates.h"

namespace mui {

namespace {

// The sidebar's caption of a section (its last row wins: "sale" is "Sale Invoices").
std::string section_label(const std::string& key)
{
    // This is what a key without a sidebar row keeps: "Security" for that section, the bare key
    // for others.
    std::string label = key == "security" ? "Security" : key;
    for (const NavEntry& e : nav_entries())
        if (e.key == key) label = e.label;
    return label;
}

// The page for a key with no screen of its own. It reads the company name and dates from app at
// each drawing, so a changed period shows at the next one.
class Section : public MScreen {
public:
    explicit Section(const std::string& key)
    {
        title_text = section_label(key);
        home = true;
    }

    void draw(Painter& p, const Rect& a) override
    {
        int x = a.left + 24, y = a.top + 24;
        // The card stays at least 100 wide when the window is very narrow.
        card(p, x, y, std::max(a.width() - 48, 100), 120);
        p.text(x + 20, y + 16, a.width() - 88, 28, app->books.info.name, text(), kFontHeading, 'l');
        p.text(x + 20, y + 48, a.width() - 88, 22,
               fmt_date(app->from) + " to " + fmt_date(app->to) + "   |   Today: " + fmt_date(app->books.today), text2(),
               kFontSmall, 'l');
        p.text(x + 20, y + 78, a.width() - 88, 22, title(), strong_accent(), kFontBodyBold, 'l');
    }
};

}

// An unknown key is no failure: it gets the plain Section page, titled by section_label.
std::unique_ptr<Screen> open_section(App&, const std::string& key)
{
    std::unique_ptr<MScreen> s;
    if (key == "settings")
        s = std::make_unique<Settings>();
    else if (key == "security")
        s = std::make_unique<Security>();
    else
        return std::make_unique<Section>(key);
    // Section sets its title and home mark in its constructor; these two are made without a key,
    // so both are set here.
    s->title_text = section_label(key);
    s->home = true;
    return s;
}

// Claims no key, whatever is pressed.
bool modern_vkey(App&, const Key&) { return false; }

}
