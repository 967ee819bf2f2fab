// The settings and security screens painted offscreen in both colour sets at
// the largest and the smallest window: the settings page, the voucher and item
// configuration, the declaration, the security page with a user and a custom
// role, and the role form. The pictures are written as PNG files into
// TAMSO_GALLERY_DIR when it is set, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/palette.h"
#include "cloud/users.h"
#include "platform/canvas.h"
#include "tests/ui/modern/picture_checks.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/security/role_form.h"
#include "ui/modern/settings/config_form.h"
#include "ui/modern/settings/decl_form.h"

namespace {

void shoot(const std::string& name, int w, int h, bool dark, const std::function<void(test::ModernHost&)>& open)
{
    apply_theme("Default", dark);
    {
        test::ModernHost host(w, h);
        App& app = host.app();
        users::save_role(app.books.db, "", users::Role{"Counter staff", {"sales", "payments", "view_reports"}, false});
        users::save_user(app.books.db, "", users::User{"Ramesh", "admin", true, ""}, "secret");
        open(host);
        host.paint();
        // A figure or a name cut to an ellipsis is what a user would see wrong.
        EXPECT_EQ(test::cut_figures_and_names(test::paint_and_cuts(host, name)), std::vector<std::string>{}) << name;
    }
    apply_theme("Default", false);
}

void section(test::ModernHost& host, const std::string& key)
{
    host.app().section = key;
    host.push(mui::open_section(host.app(), key));
}

TEST(SettingsGallery, PaintsInBothSetsAndSizes)
{
    const struct {
        const char* name;
        std::function<void(test::ModernHost&)> open;
    } screens[] = {
        {"settings", [](test::ModernHost& h) { section(h, "settings"); }},
        {"config-sale", [](test::ModernHost& h) {
             section(h, "settings");
             mui::open_config_form(h.app(), "sale");
         }},
        {"config-item", [](test::ModernHost& h) {
             section(h, "settings");
             mui::open_config_form(h.app(), "item");
         }},
        {"decl", [](test::ModernHost& h) {
             section(h, "settings");
             h.push(std::make_unique<mui::DeclForm>(h.app()));
         }},
        {"security", [](test::ModernHost& h) { section(h, "security"); }},
        {"role", [](test::ModernHost& h) {
             section(h, "security");
             h.push(std::make_unique<mui::RoleForm>(h.app(), &users::list_roles(h.app().books.db).back()));
         }},
    };
    for (const auto& s : screens)
        for (bool dark : {false, true})
            for (auto [w, hgt] : {std::pair{1366, 768}, std::pair{900, 600}}) {
                const std::string name = std::string(s.name) + (dark ? "-dark-" : "-light-") + std::to_string(w);
                SCOPED_TRACE(name);
                shoot(name, w, hgt, dark, s.open);
            }
}

// The F12 form while an answer is chosen, 1024 and 900 wide: the answer's
// list drops under its box and the other answers stay in view.
TEST(SettingsGallery, TheConfigurationWhileAnAnswerIsChosen)
{
    for (bool dark : {false, true})
        for (auto [w, hgt] : {std::pair{1024, 768}, std::pair{900, 600}}) {
            const std::string name = std::string("config-choosing") + (dark ? "-dark-" : "-light-") + std::to_string(w);
            SCOPED_TRACE(name);
            shoot(name, w, hgt, dark, [](test::ModernHost& h) {
                section(h, "settings");
                mui::open_config_form(h.app(), "sale");
                dynamic_cast<mui::ConfigForm*>(h.app().top())->form.focus_key("series");
            });
        }
}

TEST(SettingsGallery, ASmallWindowScrollsTheSettingsPage)
{
    for (auto [w, h, scrolls] : {std::tuple{1600, 1100, false}, std::tuple{900, 600, true}}) {
        test::ModernHost host(w, h);
        section(host, "settings");
        auto* s = dynamic_cast<mui::MScreen*>(host.app().top());
        EXPECT_EQ(s->max_scroll > 0, scrolls) << w;
    }
}

}
