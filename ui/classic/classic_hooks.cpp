// The Classic screens behind the shell's hooks. A shell menu becomes a
// Classic menu screen: "#" rows are section captions (an empty one a spacer)
// and the other rows take the shell's hotkeys.
#include "ui/classic/classic_hooks.h"

#include "app/app.h"
#include "app/shell_menus.h"
#include "ui/classic/company_select.h"
#include "ui/classic/form_editor.h"
#include "ui/classic/gateway.h"
#include "ui/classic/goto_box.h"
#include "ui/classic/key_help.h"
#include "ui/classic/later_screens.h"
#include "ui/classic/login_screen.h"
#include "ui/classic/menu_screen.h"

namespace {

// Fills the shell's hook table with callables that build Classic screens. The menu hook does its
// own work here, turning a list of entries into a MenuScreen, while the others pass their
// arguments to the screen's builder or constructor. No hook holds an App: each receives it when
// called, so the table can be filled before an App exists.
std::unique_ptr<Screen> classic_menu(App&, const std::string& title, std::vector<MenuEntry> entries, bool popup)
{
    auto menu = std::make_unique<MenuScreen>();
    menu->name = title;
    menu->popup = popup;
    menu->width = 480;
    // Worked out while the entries are still whole, since the loop moves their actions out.
    // Captions take a slot too, so keys[i] belongs to entries[i].
    const std::vector<char> keys = menu_hotkeys(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        MenuItem row;
        const std::string& label = entries[i].label;
        if (!label.empty() && label[0] == '#') {
            row.header = true;
            row.label = label.substr(1);
        } else {
            row.label = label;
            // The label above is a reference into the same entry, so just the action is moved and
            // the label is copied.
            row.action = std::move(entries[i].action);
            row.hotkey = keys[i];
        }
        menu->shown.push_back(std::move(row));
    }
    // The cursor starts on the first row that is not a caption: with "#Reports", "#", "Day Book"
    // it ends at 2.
    menu->selected = 0;
    while (menu->selected < int(menu->shown.size()) && menu->shown[size_t(menu->selected)].header) ++menu->selected;
    return menu;
}

}

void install_classic_screens(ScreenHooks& h)
{
    h.make_menu = classic_menu;
    // The spelled-out return type turns a pointer to a derived screen into the Screen pointer the
    // hooks share.
    h.make_company_select = [](App& app) -> std::unique_ptr<Screen> { return classic::make_company_select(app); };
    h.make_gateway = [](App& app) -> std::unique_ptr<Screen> { return make_gateway(app); };
    h.make_company_form = [](App& app, bool alter) -> std::unique_ptr<Screen> { return make_company_form(app, alter); };
    h.make_features = [](App& app) -> std::unique_ptr<Screen> { return make_features(app); };
    h.make_period = [](App& app, int32_t* from, int32_t* to, std::function<void()> done) -> std::unique_ptr<Screen> {
        return make_period(app, from, to, std::move(done));
    };
    h.make_help = [](App&) -> std::unique_ptr<Screen> { return std::make_unique<Help>(); };
    h.make_goto = [](App&, const std::string& mode) -> std::unique_ptr<Screen> { return std::make_unique<GoTo>(mode); };
    h.make_voucher_screen = [](App& app, const std::string& vtype, int64_t id) -> std::unique_ptr<Screen> {
        return make_voucher_screen(app, vtype, id);
    };
    // The login hooks are set by their own installer on the same table.
    install_login_screens(h);
}
