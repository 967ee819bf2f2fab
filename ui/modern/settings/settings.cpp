// The Modern settings page (see settings.h).
#include "ui/modern/settings/settings.h"

#include <algorithm>
#include <exception>

#include "app/app.h"
#include "app/painter.h"
#include "app/palette.h"
#include "app/shell_screens.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/settings/config_form.h"
#include "ui/modern/settings/decl_form.h"
#include "ui/modern/settings/rights.h"
#include "util/dates.h"

namespace mui {

namespace {

// Describes the settings page as data and then paints it. sections() turns the current state into
// headed lists of cards with a label, a detail line and an action; draw lays them out in a grid
// and registers each card as a click target. Since the list is rebuilt on every paint, a flipped
// switch shows its new state at the next paint with nothing to keep in step. Switches of the
// company go to its meta, while the appearance switches go to the settings file through
// keep_settings.
std::string switch_state(App& app, const std::string& key)
{
    return app.books.meta_get("qsec." + key, "") == "No" ? "off" : "on";
}

// Rewrites the settings file; a file that cannot be written is said, and the
// switch holds for this run.
void keep_settings(App& app)
{
    try {
        app.save_settings();
    } catch (const std::exception& e) {
        app.status(e.what(), true);
    }
}

}

void flip_section_switch(App& app, const std::string& key)
{
    // The cards ask may_alter_company first and show a status; this throw holds the same rule for
    // a caller that did not ask.
    require_alter_company(app);
    const std::string meta_key = "qsec." + key;
    // The test is the same as in switch_state, so a flip reverses what the card shows: with
    // nothing stored the card reads "on" and the flip stores "No".
    app.books.meta_set(meta_key, app.books.meta_get(meta_key, "") == "No" ? "Yes" : "No");
}

std::vector<SettingsSection> Settings::sections()
{
    // The actions capture this local pointer by value, so they do not depend on the Settings
    // object itself.
    App* a = app;
    std::vector<SettingsSection> out;
    std::string company = a->books.info.name;
    if (!a->books.info.gstin.empty()) company += "  -  " + a->books.info.gstin;

    // The two configuration cards carry no check of their own because open_config_form refuses the
    // role itself.
    out.push_back({"Business",
                   {
                       {"Company details", company,
                        [a] {
                            if (a->can("alter_company"))
                                a->push(a->ui->make_company_form(*a, true));
                            else
                                a->status(kCannotAlterCompany, true);
                        }},
                       {"Features (GST, inventory, ...)", "F11 settings of this company",
                        [a] {
                            // may_alter_company has already put the refusal in the status, so no
                            // else branch is needed.
                            if (may_alter_company(*a)) a->push(a->ui->make_features(*a));
                        }},
                       {"Voucher Configuration", "what each voucher type asks (F12 in a voucher)",
                        [a] { open_config_form(*a, "sale"); }},
                       {"Item Configuration", "what the item form asks; prices with / without GST",
                        [a] { open_config_form(*a, "item"); }},
                       {"Print settings", "invoice layout, copies, bank details",
                        [a] {
                            if (may_alter_company(*a)) a->ui->print_settings(*a);
                        }},
                       {"Invoice declaration / terms", "the lines printed at the bottom of the invoice",
                        [a] {
                            if (may_alter_company(*a)) a->push(std::make_unique<DeclForm>(*a));
                        }},
                       {"Financial year / period", fmt_date(a->from) + " to " + fmt_date(a->to),
                        [a] { a->push(a->ui->make_period(*a, &a->from, &a->to, nullptr)); }},
                   }});

    // The label is worked out now, but the action runs at a later click, so it keeps its own copy
    // of key instead of the reference parameter.
    auto section_card = [a](const std::string& key, const std::string& name, const std::string& detail) {
        return SettingsRow{name + ": " + switch_state(*a, key), detail, [a, key] {
                               if (may_alter_company(*a)) flip_section_switch(*a, key);
                           }};
    };
    out.push_back({"Sections",
                   {section_card("service", "Service Jobs", "repairs, installation, warranty calls"),
                    section_card("assets", "Fixed Assets", "asset purchases and the register")}});

    out.push_back({"Security",
                   {{"Users and Roles",
                     a->company.login_user.empty() ? "company login: off" : "logged in as " + a->company.login_user,
                     [a] { a->show_section("security"); }}}});

    // This label names the mode a click leads to, so it reads "Light mode" while dark is on; the
    // sounds label below states the current setting instead.
    out.push_back({"Appearance",
                   {{a->settings.dark ? "Light mode" : "Dark mode", "switch the colours",
                     [a] {
                         a->settings.dark = !a->settings.dark;
                         // The theme is applied before the file is written, so the colours change
                         // even when the write fails.
                         apply_theme(a->settings.theme, a->settings.dark);
                         keep_settings(*a);
                     }},
                    {std::string("Sounds: ") + (a->settings.sounds ? "on" : "off"),
                     "a short sound when something is saved", [a] {
                         a->settings.sounds = !a->settings.sounds;
                         keep_settings(*a);
                     }}}});

    // Restore and the data folder each test their own right and take the refusal text for that
    // right, not the alter-company message.
    out.push_back({"Data",
                   {{"Backup", "copy of this company", [a] { backup_company(*a); }},
                    {"Restore", "a backup as a new company",
                     [a] {
                         if (a->can("restore_data"))
                             restore_company(*a);
                         else
                             a->status(a->refusal("restore_data"), true);
                     }},
                    {"Data folder", a->settings.data_dir,
                     [a] {
                         // The data folder is the whole installation's: the Classic menu offers it
                         // only to a role that manages users, and so does this card.
                         if (a->can("manage_users"))
                             change_data_path(*a);
                         else
                             a->status(a->refusal("manage_users"), true);
                     }}}});

    out.push_back({"Company",
                   {{"Switch company", "open another company", [a] { a->ui->switch_company(*a); }},
                    {"Close company", "back to Select Company", [a] {
                         // The company is closed from the confirmation's callback, not by the
                         // click on the card.
                         a->confirm("Close " + a->books.info.name + "?", [a] { a->close_company(); }, nullptr);
                     }}}});
    return out;
}

void Settings::draw(Painter& p, const Rect& r)
{
    if (!app) return;
    const int W = r.right - r.left;
    // Four cards a row while each keeps 240 units, else three or two; a card's
    // subtitle takes two lines when one does not hold it.
    const int per_row = std::clamp((W - 40 + 16) / (240 + 16), 2, 4);
    // The 40 units are the side margins and 16 is the gap. For W = 1100, 1076 / 256 gives 4 cards
    // of (1060 - 48) / 4 = 253 units. For W = 400 the division gives 1, the clamp raises it to 2,
    // and the cards shrink to 172 units.
    const int cw = (W - 40 - (per_row - 1) * 16) / per_row;
    // The scroll is taken off once here, so the text, the hover test and the click areas below all
    // move together.
    int y = r.top + 16 - scroll;
    for (SettingsSection& s : sections()) {
        p.text(20, y, W - 40, 26, s.title, text2(), kFontSmallBold, 'l');
        for (size_t i = 0; i < s.rows.size(); ++i) {
            const int c = static_cast<int>(i % per_row), l = static_cast<int>(i / per_row);
            const int x = 20 + c * (cw + 16), t = y + 30 + l * 84;
            card(p, x, t, cw, 70);
            // The highlight is painted after the card and before its texts, so it covers the
            // card's face but not the words.
            if (x <= form.mouse_x && form.mouse_x < x + cw && t <= form.mouse_y && form.mouse_y < t + 70)
                p.round_rect(x, t, cw, 70, 8, highlight(), Palette::accent);
            p.text(x + 16, t + 10, cw - 32, 26, s.rows[i].label, text(), kFontBodyBold, 'l');
            if (p.text_width(s.rows[i].detail, kFontSmall) <= cw - 32)
                p.text(x + 16, t + 36, cw - 32, 22, s.rows[i].detail, text2(), kFontSmall, 'l');
            else
                p.wrap_text(x + 16, t + 33, cw - 32, 17, 2, s.rows[i].detail, text2(), kFontSmall);
            form.add_click(x, t, cw, 70, s.rows[i].action, s.rows[i].label);
        }
        // Rounds up to whole lines: seven cards at four a row give (7 + 3) / 4 = 2, which moves y
        // on by 30 + 168 + 14 = 212.
        const int lines = static_cast<int>((s.rows.size() + per_row - 1) / per_row);
        y += 30 + lines * 84 + 14;
    }
    // y already has the scroll taken off, so adding it back gives the full height whatever the
    // position: y = 900, scroll = 100 and a bottom of 700 allow 300. A page that fits gives 0.
    max_scroll = std::max(y + scroll - r.bottom, 0);
}

}
