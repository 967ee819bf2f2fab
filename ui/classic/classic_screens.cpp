// The Classic screens behind the shell's requests. A shell menu becomes a
// Classic menu screen: "#" rows are section captions (an empty one a spacer)
// and the other rows take the shell's hotkeys.
#include "ui/classic/classic_screens.h"

#include "app/app.h"
#include "app/shell_menus.h"
#include "ui/classic/company/company_form.h"
#include "ui/classic/company/company_select.h"
#include "ui/classic/company/company_switch.h"
#include "ui/classic/company/features_form.h"
#include "ui/classic/company/period_forms.h"
#include "ui/classic/config/config_form.h"
#include "ui/classic/framework/confirm_box.h"
#include "ui/classic/menus/gateway.h"
#include "ui/classic/menus/menu_builders.h"
#include "ui/classic/framework/goto_box.h"
#include "ui/classic/framework/key_help.h"
#include "ui/classic/framework/menu_screen.h"
#include "ui/classic/framework/progress_screen.h"
#include "ui/classic/framework/shell_forms.h"
#include "ui/classic/framework/wait_screen.h"
#include "ui/classic/gst/export_form.h"
#include "ui/classic/import/excel_import.h"
#include "ui/classic/print/pdf_outputs.h"
#include "ui/classic/print/print_report.h"
#include "ui/classic/print/print_settings_form.h"
#include "ui/classic/print/print_voucher.h"
#include "ui/classic/tally/tally_screens.h"
#include "ui/classic/tools/tools_menu.h"
#include "ui/classic/users/login_screen.h"
#include "ui/classic/users/online_users.h"
#include "ui/classic/users/sign_in.h"
#include "ui/classic/users/users_screens.h"
#include "ui/classic/vouchers/voucher_screen.h"

// Answers the shell's requests for Classic screens. Most methods pass their arguments to a free
// function, often one of the same name; the leading :: is needed there, because the bare name
// would find the method itself. Menus are the exception, being built row by row in make_menu.
// Methods that return a screen hand its ownership to the caller without pushing it, and the void
// ones leave the whole job to the function they call.
std::unique_ptr<Screen> ClassicScreens::make_menu(App&, const std::string& title, std::vector<MenuEntry> entries,
                                                  bool popup)
{
    auto menu = std::make_unique<MenuScreen>();
    menu->name = title;
    menu->popup = popup;
    menu->width = 480;
    // The hotkeys are taken from the full list before the loop starts moving actions out of it.
    // The result is indexed like entries, captions included, so both must keep the same order.
    const std::vector<char> keys = menu_hotkeys(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
        MenuItem row;
        const std::string& label = entries[i].label;
        // "#Masters" gives the caption "Masters", and a lone "#" gives a caption with empty text.
        // A caption gets neither action nor hotkey, so an action supplied with it is dropped.
        if (!label.empty() && label[0] == '#') {
            row.header = true;
            row.label = label.substr(1);
        } else {
            row.label = label;
            // Moving the action leaves the entry's label intact, which matters because label still
            // refers to it.
            row.action = std::move(entries[i].action);
            row.hotkey = keys[i];
        }
        menu->shown.push_back(std::move(row));
    }
    // Leading captions are skipped so that the cursor opens on a row with an action slot: for
    // "#Masters", "Ledgers" the loop stops at 1. The size test comes first and ends the loop
    // before an index past the last row is read.
    menu->selected = 0;
    while (menu->selected < int(menu->shown.size()) && menu->shown[size_t(menu->selected)].header) ++menu->selected;
    return menu;
}

// Plain ConfirmBox in the return type is the shell's own type; the classic:: one is built and
// converted to it, so the qualifier must stay.
std::unique_ptr<ConfirmBox> ClassicScreens::make_confirm_box(App&) { return std::make_unique<classic::ConfirmBox>(); }

// The Classic wait box is returned through its base type, which is all the shell sees of it.
std::unique_ptr<WaitScreenBase> ClassicScreens::make_wait_screen(App&) { return std::make_unique<WaitScreen>(); }

std::unique_ptr<ProgressScreenBase> ClassicScreens::make_progress_screen(App&)
{
    return std::make_unique<ProgressScreen>();
}

std::unique_ptr<Screen> ClassicScreens::make_form(App& app, ShellForm form)
{
    // The form arrives by value and is moved on, so its contents are not copied a second time.
    return make_shell_form(app, std::move(form));
}

std::unique_ptr<Screen> ClassicScreens::make_help(App&) { return std::make_unique<Help>(); }

std::unique_ptr<Screen> ClassicScreens::make_goto(App&, const std::string& mode)
{
    return std::make_unique<GoTo>(mode);
}

// This builder lives in the classic namespace, unlike the global ones reached with a bare :: in
// the methods below.
std::unique_ptr<Screen> ClassicScreens::make_company_select(App& app) { return classic::make_company_select(app); }

std::unique_ptr<Screen> ClassicScreens::make_gateway(App& app) { return ::make_gateway(app); }

// Returns nothing: any screen the switch needs is the free function's own affair, unlike
// make_company_select, which gives its screen back.
void ClassicScreens::switch_company(App& app) { ::switch_company(app); }

std::unique_ptr<Screen> ClassicScreens::make_company_form(App& app, bool alter)
{
    return ::make_company_form(app, alter);
}

std::unique_ptr<Screen> ClassicScreens::make_features(App& app) { return ::make_features(app); }

std::unique_ptr<Screen> ClassicScreens::make_period(App& app, int32_t* from, int32_t* to, std::function<void()> done)
{
    // The two date pointers go through unread and unchecked; just the callback is moved.
    return ::make_period(app, from, to, std::move(done));
}

std::unique_ptr<Screen> ClassicScreens::make_voucher_screen(App& app, const std::string& vtype, int64_t id)
{
    return ::make_voucher_screen(app, vtype, id);
}

void ClassicScreens::print_settings(App& app) { ::print_settings(app); }

// The function called here has a different name from the method, so no :: is needed to avoid
// calling itself.
void ClassicScreens::print_voucher(App& app, int64_t voucher) { print_voucher_by_id(app, voucher); }

// The screen being configured is passed by reference, so the builder sees the caller's own object
// and not a copy.
std::unique_ptr<Screen> ClassicScreens::make_config(App& app, Screen& of) { return ::make_config(app, of); }

std::unique_ptr<Screen> ClassicScreens::make_tally_live(App& app, bool new_company)
{
    return ::make_tally_live(app, new_company);
}

std::unique_ptr<Screen> ClassicScreens::make_import(App& app) { return ::make_import(app); }

void ClassicScreens::new_company_from_xml(App& app) { ::new_company_from_xml(app); }

void ClassicScreens::export_tally_files(App& app) { ::export_tally_files(app); }

void ClassicScreens::upload_company(App& app) { ::upload_company(app); }

void ClassicScreens::import_tools_menu(App& app) { ::import_tools_menu(app); }

void ClassicScreens::import_excel(App& app, bool items) { ::import_excel(app, items); }

void ClassicScreens::save_import_template(App& app, bool items) { ::save_import_template(app, items); }

std::unique_ptr<Screen> ClassicScreens::tools_section(App& app, const std::string& key)
{
    return ::tools_section(app, key);
}

std::unique_ptr<Screen> ClassicScreens::make_login(App& app) { return ::make_login(app); }

void ClassicScreens::open_company_users(App& app) { ::open_company_users(app); }

// Calls the two-argument form; export_report_pieces below calls the same function name with the
// pieces as a third argument.
void ClassicScreens::export_report(App& app, const RTable& table) { ::export_report(app, table); }

void ClassicScreens::export_report_pieces(App& app, const RTable& shown, const ReportPieces& pieces)
{
    ::export_report(app, shown, pieces);
}

void ClassicScreens::print_report(App& app, const RTable& table)
{
    // The printing function takes a ReportPrint, so the table is copied into a fresh one. Its
    // other fields keep the values a new ReportPrint starts with.
    ReportPrint rp;
    rp.table = table;
    ::print_report(app, rp);
}

std::unique_ptr<Screen> ClassicScreens::make_search_menu(App& app, const std::string& title,
                                                         std::vector<MenuEntry> entries)
{
    // Unlike make_menu, nothing is moved out of entries here; the builder gets the list as a named
    // object.
    return ::make_search_menu(app, title, entries);
}

// The pointer is handed on without a test, so a null user reaches the form function as null.
void ClassicScreens::user_form(App& app, const users::User* user) { ::user_form(app, user); }

std::string ClassicScreens::voucher_pdf(App& app, int64_t voucher) { return ::voucher_pdf(app, voucher); }

std::vector<PageShot> ClassicScreens::voucher_pages(App& app, int64_t voucher)
{
    // The page shots come back as a list by value, so the caller owns them.
    return ::voucher_pages(app, voucher);
}

void ClassicScreens::print_voucher_now(App& app, int64_t voucher) { ::print_voucher_now(app, voucher); }

void ClassicScreens::ledger_pdf(App& app, int64_t ledger, int32_t from, int32_t to,
                                std::function<void(const std::string& path)> done)
{
    ::ledger_pdf(app, ledger, from, to, std::move(done));
}

std::unique_ptr<Screen> ClassicScreens::make_sign_in(App& app) { return ::make_sign_in(app); }

// Needs no App to be built, which is why the parameter has no name.
std::unique_ptr<Screen> ClassicScreens::make_online_users(App&) { return std::make_unique<UsersScreen>(); }
