// The hooks to later subsystems' screens and their fallbacks: an installed
// hook is called; an empty one falls back to the shell's own stand-in.
#include "app/screen_hooks.h"

#include "app/app.h"
#include "app/standin_screens.h"

// Chooses, on each call, between a function held in app.hooks and a fallback, so a hook set or
// cleared on an App takes effect at the next call. The functions that return a screen hand its
// ownership to the caller, who still has to push it; the void ones do the whole job themselves,
// and a caller pushes nothing. The installed set is a single static built on first use, but the
// functions below read only the App's own hooks, so changing that set later does not reach an App
// already built.
ScreenHooks& installed_screen_hooks()
{
    static ScreenHooks hooks;
    return hooks;
}

namespace shell_ui {

// The entries are moved inside whichever return is taken, so the fallback still has the full list
// when the hook is empty. What the hook returns is passed on as it is, null included.
std::unique_ptr<Screen> menu(App& app, const std::string& title, std::vector<MenuEntry> entries, bool popup)
{
    if (app.hooks.make_menu) return app.hooks.make_menu(app, title, std::move(entries), popup);
    return std::make_unique<StandInMenu>(title, std::move(entries), popup);
}

std::unique_ptr<WaitScreenBase> wait_screen(App& app)
{
    // Two cases lead to the base wait screen: no hook, or a hook that returns null. The caller
    // therefore gets a screen either way.
    if (app.hooks.make_wait_screen)
        if (auto s = app.hooks.make_wait_screen()) return s;
    return std::make_unique<WaitScreenBase>();
}

std::unique_ptr<ProgressScreenBase> progress_screen(App& app)
{
    if (app.hooks.make_progress_screen)
        if (auto s = app.hooks.make_progress_screen()) return s;
    return std::make_unique<ProgressScreenBase>();
}

std::unique_ptr<Screen> company_select(App& app)
{
    // The unqualified name in the fallback is a free function, not the hook member of the same
    // name.
    if (app.hooks.make_company_select) return app.hooks.make_company_select(app);
    return make_company_select(app);
}

std::unique_ptr<Screen> gateway(App& app)
{
    if (app.hooks.make_gateway) return app.hooks.make_gateway(app);
    return standin_gateway(app);
}

void switch_company(App& app)
{
    if (app.hooks.switch_company)
        app.hooks.switch_company(app);
    else
        standin_switch_company(app);
}

std::unique_ptr<Screen> company_form(App& app, bool alter)
{
    if (app.hooks.make_company_form) return app.hooks.make_company_form(app, alter);
    return standin_placeholder(alter ? "Company Alteration" : "Company Creation");
}

std::unique_ptr<Screen> features(App& app)
{
    if (app.hooks.make_features) return app.hooks.make_features(app);
    return standin_placeholder("Company Features - " + app.books.info.name);
}

std::unique_ptr<Screen> period(App& app, int32_t* from, int32_t* to, std::function<void()> done)
{
    if (app.hooks.make_period) return app.hooks.make_period(app, from, to, std::move(done));
    return standin_placeholder("Change Period");
}

std::unique_ptr<Screen> help(App& app)
{
    if (app.hooks.make_help) return app.hooks.make_help(app);
    return standin_placeholder("Help");
}

std::unique_ptr<Screen> go_to(App& app, const std::string& mode)
{
    if (app.hooks.make_goto) return app.hooks.make_goto(app, mode);
    return standin_placeholder("Go To");
}

std::unique_ptr<Screen> voucher_screen(App& app, const std::string& vtype, int64_t id)
{
    if (app.hooks.make_voucher_screen) return app.hooks.make_voucher_screen(app, vtype, id);
    // An id of 0 means a new voucher: "Sales" with 0 gives "Sales Voucher Creation", with 12
    // "Sales Voucher Alteration". The inner parentheses are needed because + binds tighter than
    // ?:.
    return standin_placeholder(vtype + (id == 0 ? " Voucher Creation" : " Voucher Alteration"));
}

void print_settings(App& app)
{
    if (app.hooks.print_settings)
        app.hooks.print_settings(app);
    else
        app.push(standin_placeholder("Print Settings"));
}

std::unique_ptr<Screen> config(App& app, Screen& of)
{
    if (app.hooks.make_config) return app.hooks.make_config(app, of);
    return standin_placeholder("Configuration (F12): " + of.title(), of.is_modern());
}

std::unique_ptr<Screen> tally_live(App& app, bool new_company)
{
    if (app.hooks.make_tally_live) return app.hooks.make_tally_live(app, new_company);
    return standin_placeholder(new_company ? "New Company from Tally (running Tally)"
                                           : "Import from Tally (running Tally)");
}

std::unique_ptr<Screen> tally_import(App& app)
{
    if (app.hooks.make_import) return app.hooks.make_import(app);
    return standin_placeholder("Import Tally XML");
}

void new_company_from_xml(App& app)
{
    if (app.hooks.new_company_from_xml)
        app.hooks.new_company_from_xml(app);
    else
        app.push(standin_placeholder("New Company from Tally XML"));
}

std::unique_ptr<Screen> section(App& app, const std::string& key)
{
    if (app.hooks.open_section) return app.hooks.open_section(app, key);
    return standin_section(app, key);
}

bool modern_vkey(App& app, const Key& k)
{
    return app.hooks.modern_vkey ? app.hooks.modern_vkey(app, k) : false;
}

bool icon(App& app, Painter& p, int x, int y, int size, char16_t glyph, Colour c)
{
    // `app` serves only to find the hook, which is not given it. With no hook nothing is drawn and
    // the answer is false.
    return app.hooks.icon ? app.hooks.icon(p, x, y, size, glyph, c) : false;
}

std::unique_ptr<Screen> login(App& app)
{
    if (app.hooks.make_login) return app.hooks.make_login(app);
    return nullptr;
}

void company_users(App& app)
{
    if (app.hooks.open_company_users)
        app.hooks.open_company_users(app);
    else
        app.push(standin_placeholder("Users and Passwords"));
}

}
