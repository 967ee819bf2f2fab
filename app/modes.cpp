// The two modes over the same books: Classic (the Gateway as home) and Modern
// (a sidebar of sections, Home as home). Ctrl+Alt+T and the frame's mode
// zone switch between them; a Modern section opens only for a role that holds
// its permission; Alt+M goes back to the Modern mode's bottom screen.
#include "app/app.h"

namespace {

// The permission a Modern section needs; empty for none.
std::string section_permission(const std::string& key)
{
    if (key == "sale" || key == "salert") return "sales";
    if (key == "purchase" || key == "purrt") return "purchase";
    if (key == "payin" || key == "payout") return "payments";
    if (key == "expenses" || key == "assets") return "expenses";
    if (key == "service") return "service";
    if (key == "reports") return "view_reports";
    if (key == "security") return "manage_users";
    return {};
}

}

void App::toggle_mode()
{
    if (waiting()) {
        // The switch follows the work; asked again, it is called off.
        m_switch_after_wait = !m_switch_after_wait;
        status(m_switch_after_wait ? "The mode switches as soon as this work is done" : "The mode stays as it is", false);
        return;
    }
    auto flip = [this] {
        settings.classic = !settings.classic;
        try {
            save_settings();
        } catch (const std::exception&) {
            // The mode then holds for this run only.
        }
        if (company_open) {
            pop_all();
            section = "home";
            keep_figures_first([this] { push_home(); });
        }
        status(settings.classic ? "Classic mode - Ctrl+Alt+T for the Modern mode" : "Modern mode - Ctrl+Alt+T for Classic mode",
               false);
    };
    if (any_editing())
        confirm_leave("An entry is open and will not be saved. Switch the mode?", flip);
    else
        flip();
}

void App::show_section(const std::string& key)
{
    if (!company_open) return;
    const std::string perm = section_permission(key);
    if (!perm.empty() && role_active() && company.online.perms.count(perm) == 0) {
        status("Your role cannot open this section", true);
        return;
    }
    section = key;
    pop_all();
    // The lists read the kept figures too: stale ones are worked out first.
    keep_figures_first([this, key] { push(ui->open_section(*this, key)); });
}

void App::modern_home()
{
    if (!screens.empty() && screens.front()->is_modern()) {
        if (section == "advanced") {
            show_section("home");
            return;
        }
        while (screens.size() > 1) {
            retired.push_back(std::move(screens.back()));
            screens.pop_back();
        }
        screens.front()->reload();
        repaint();
        return;
    }
    go_home();
}

std::string App::screen_option(const std::string& prefix, const std::string& key, const std::string& def)
{
    if (!company_open || !books.db.is_open()) return def;
    const std::string k = "cfg." + prefix + "." + key;
    if (auto held = company.session_options.find(k); held != company.session_options.end()) return held->second;
    return books.meta_get(k, def);
}

bool App::screen_flag(const std::string& prefix, const std::string& key, bool def)
{
    return screen_option(prefix, key, def ? "Yes" : "No") == "Yes";
}
