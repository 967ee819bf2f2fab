// The screens the shell opens. The shell's library sits below the screen
// libraries and cannot name their classes, so it asks for each kind of screen
// through this interface: App owns one implementation, which main installs
// once at start (the Classic screens, with the Modern ones beside them).
// In-process tests of the shell install a recording one (tests/kit).
//
// A maker returns the screen for the caller to push; the few entries that act
// on their own (switching company, print settings, users) push what they open.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/confirm_box.h"
#include "app/jobs.h"
#include "app/key.h"
#include "app/palette.h"
#include "app/screen.h"
#include "app/shell_forms.h"
#include "print/device_page.h"
#include "reports/report_pages.h"

class App;
class Painter;
struct RTable;

namespace users {
struct User;
}

// One entry of a shell menu: a label beginning with "#" is a section header.
struct MenuEntry {
    std::string label;
    std::function<void()> action;
};

class ShellScreens {
public:
    virtual ~ShellScreens() = default;

    // The screen framework: menus, questions, waiting, progress and forms.
    virtual std::unique_ptr<Screen> make_menu(App& app, const std::string& title, std::vector<MenuEntry> entries,
                                              bool popup) = 0;
    // An empty question box; App::confirm and App::confirm_leave fill it.
    virtual std::unique_ptr<ConfirmBox> make_confirm_box(App& app) = 0;
    virtual std::unique_ptr<WaitScreenBase> make_wait_screen(App& app) = 0;
    virtual std::unique_ptr<ProgressScreenBase> make_progress_screen(App& app) = 0;
    // The form screen of one of the shell's own forms (backup, restore, data folder).
    virtual std::unique_ptr<Screen> make_form(App& app, ShellForm form) = 0;
    virtual std::unique_ptr<Screen> make_help(App& app) = 0;
    virtual std::unique_ptr<Screen> make_goto(App& app, const std::string& mode) = 0;

    // Menus and company screens.
    virtual std::unique_ptr<Screen> make_company_select(App& app) = 0;
    virtual std::unique_ptr<Screen> make_gateway(App& app) = 0;
    virtual void switch_company(App& app) = 0;
    virtual std::unique_ptr<Screen> make_company_form(App& app, bool alter) = 0;
    virtual std::unique_ptr<Screen> make_features(App& app) = 0;
    virtual std::unique_ptr<Screen> make_period(App& app, int32_t* from, int32_t* to, std::function<void()> done) = 0;

    // Voucher entry: id 0 starts a new voucher of the type.
    virtual std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& vtype, int64_t id) = 0;

    // Printing: the print settings form.
    virtual void print_settings(App& app) = 0;
    // The print form of a saved voucher (the Modern screens' Print); nothing where no printing is installed.
    virtual void print_voucher(App&, int64_t) {}

    // The F12 configuration form of a screen, and the Tally interchange.
    virtual std::unique_ptr<Screen> make_config(App& app, Screen& of) = 0;
    virtual std::unique_ptr<Screen> make_tally_live(App& app, bool new_company) = 0;
    virtual std::unique_ptr<Screen> make_import(App& app) = 0;
    virtual void new_company_from_xml(App& app) = 0;
    virtual void export_tally_files(App& app) = 0;
    // Puts the open company online (the online account's company creation).
    virtual void upload_company(App& app) = 0;

    // The imports of ledgers and stock items from Excel and of bank statements: the
    // "Import" menu, an Excel import (items false: ledgers) and a blank template.
    virtual void import_tools_menu(App& app) = 0;
    virtual void import_excel(App& app, bool items) = 0;
    virtual void save_import_template(App& app, bool items) = 0;

    // The Modern mode: a section's screen, its function keys and the sidebar's icons.
    virtual std::unique_ptr<Screen> open_section(App& app, const std::string& section) = 0;
    virtual bool modern_vkey(App& app, const Key& k) = 0;
    // False when no icon was drawn (the sidebar then draws the glyph's letter).
    virtual bool icon(Painter& p, int x, int y, int size, char16_t glyph, Colour c) = 0;

    // The Tools sections ("auto": the Auto Entry menu; "history"; any other: Profit Setting).
    virtual std::unique_ptr<Screen> tools_section(App& app, const std::string& key) = 0;

    // The company login and the local users.
    virtual std::unique_ptr<Screen> make_login(App& app) = 0;
    virtual void open_company_users(App& app) = 0;

    // The report screens' Export and Print forms over a copy of a table as
    // shown, and a narrowing search list of entries (owned by the caller).
    virtual void export_report(App& app, const RTable& table) = 0;
    // The Export form over a long report shown a page at a time: its file is written as the
    // report is read afresh, a piece at a time (reports/report_pages.h); by default the form
    // over the table as shown.
    virtual void export_report_pieces(App& app, const RTable& shown, const ReportPieces&) { export_report(app, shown); }
    virtual void print_report(App& app, const RTable& table) = 0;
    virtual std::unique_ptr<Screen> make_search_menu(App& app, const std::string& title,
                                                     std::vector<MenuEntry> entries) = 0;
    // Pushes the form of one local user (null: a new user).
    virtual void user_form(App& app, const users::User* user) = 0;

    // The printed pages the Modern screens share and preview: a saved voucher's
    // PDF file in the exports folder (its path), its preview pictures, the
    // voucher straight to the printer form, and a ledger account's PDF file
    // (written in slices behind the counting wait, then `done` with its path;
    // stopped or failed, the status line says so and `done` does not run).
    // Failures are raised with the printing code's messages.
    virtual std::string voucher_pdf(App& app, int64_t voucher) = 0;
    virtual std::vector<PageShot> voucher_pages(App& app, int64_t voucher) = 0;
    virtual void print_voucher_now(App& app, int64_t voucher) = 0;
    virtual void ledger_pdf(App& app, int64_t ledger, int32_t from, int32_t to,
                            std::function<void(const std::string& path)> done) = 0;
    // The online account's sign-in form, and the online users screen of the
    // open company (linked online; the caller checks).
    virtual std::unique_ptr<Screen> make_sign_in(App& app) = 0;
    virtual std::unique_ptr<Screen> make_online_users(App& app) = 0;
};
