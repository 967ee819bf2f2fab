// The headless host of the Classic screen tests.
#include "tests/ui/classic/menus_host.h"

#include <cstdlib>
#include <string>

#include "app/keyscript.h"
#include "core/company.h"
#include "platform/clock.h"
#include "platform/fonts.h"
#include "util/dates.h"

namespace test {

MenusHost::MenusHost()
{
    plat::register_fonts();
    app.set_program_dir(dir.path());
    app.settings.sounds = false;
    // The Classic mode, with the Classic screens.
    app.settings.classic = true;
    app.ui = std::make_unique<ClassicOnly>();
    // Noon UTC keeps the local date on the 15th in every time zone within 12 hours.
    const int64_t noon = int64_t(days_from_date(kToday)) * 86400 + 12 * 3600;
    plat::set_time_source([noon] { return noon; });
}

MenusHost::~MenusHost()
{
    app.retired.clear();
    app.screens.clear();
    plat::set_time_source(nullptr);
    plat::set_tick_source(nullptr);
}

void MenusHost::keys(const std::string& script)
{
    for (const Key& k : parse_key_script(script))
        if (k.vk != VK_SCRIPT_WAIT) app.dispatch_key(k);
}

std::string MenusHost::new_company(CompanyInfo info) { return create_books(app.settings.data_dir, info, 0); }

std::string MenusHost::new_company(const std::string& name)
{
    CompanyInfo info;
    info.name = name;
    return new_company(info);
}

void MenusHost::open_new_company(const std::string& name) { app.open_company(new_company(name)); }

void MenusHost::paint(Screen& s, int w, int h)
{
    plat::Canvas canvas(w, h);
    Painter p(canvas, 1.0);
    s.paint(p, Rect{0, 0, w, h});
}

void MenusHost::paint_window(int w, int h)
{
    plat::Canvas canvas(w, h);
    app.paint(canvas, w, h);
    // Saved to be looked at by hand when TAMSO_GALLERY_DIR is set.
    if (const char* dir = std::getenv("TAMSO_GALLERY_DIR"))
        canvas.save_png(std::string(dir) + "/classic-window-" + std::to_string(w) + "x" + std::to_string(h) + ".png");
}

Key ch(char16_t c)
{
    Key k;
    k.ch = c;
    return k;
}

Key vk(int32_t code, bool ctrl, bool alt, bool shift)
{
    Key k;
    k.vk = code;
    k.ctrl = ctrl;
    k.alt = alt;
    k.shift = shift;
    return k;
}

}
