// The Classic screens the shell opens (app/shell_screens.h): the question box,
// wait and progress boxes, menus and forms, the company screens, voucher
// entry, printing, configuration, the Tally screens, the imports and the company login.
// The Modern section screens, keys and icons are left to the program, which
// installs the Modern ones beside these (main).
#pragma once
#include "app/shell_screens.h"

// Gives the shell its Classic screens through the ShellScreens interface, so the shell can ask for
// a screen without knowing the Classic types. Methods that return a pointer build a screen and
// give it to the caller, who decides when to show it; the void ones carry out a task on the App
// they are given. The class declares no data, so what a call needs comes in through its arguments.
// With override on each method, a changed signature in the base stops the build here.
class ClassicScreens : public ShellScreens {
public:
    // The entries come by value because their actions are moved into the menu's rows; a caller
    // that still needs its list must pass a copy.
    std::unique_ptr<Screen> make_menu(App& app, const std::string& title, std::vector<MenuEntry> entries,
                                      bool popup) override;
    // This and the next two return the shell's own box types and not plain Screen, so the caller
    // can use what those types add.
    std::unique_ptr<ConfirmBox> make_confirm_box(App& app) override;
    std::unique_ptr<WaitScreenBase> make_wait_screen(App& app) override;
    std::unique_ptr<ProgressScreenBase> make_progress_screen(App& app) override;
    std::unique_ptr<Screen> make_form(App& app, ShellForm form) override;
    std::unique_ptr<Screen> make_help(App& app) override;
    std::unique_ptr<Screen> make_goto(App& app, const std::string& mode) override;
    std::unique_ptr<Screen> make_company_select(App& app) override;
    std::unique_ptr<Screen> make_gateway(App& app) override;
    void switch_company(App& app) override;
    std::unique_ptr<Screen> make_company_form(App& app, bool alter) override;
    std::unique_ptr<Screen> make_features(App& app) override;
    // Raw pointers, so no ownership of the dates passes to the screen; done is taken by value and
    // moved along.
    std::unique_ptr<Screen> make_period(App& app, int32_t* from, int32_t* to, std::function<void()> done) override;
    std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& vtype, int64_t id) override;
    void print_settings(App& app) override;
    void print_voucher(App& app, int64_t voucher) override;
    std::unique_ptr<Screen> make_config(App& app, Screen& of) override;
    std::unique_ptr<Screen> make_tally_live(App& app, bool new_company) override;
    std::unique_ptr<Screen> make_import(App& app) override;
    void new_company_from_xml(App& app) override;
    void export_tally_files(App& app) override;
    void upload_company(App& app) override;
    void import_tools_menu(App& app) override;
    void import_excel(App& app, bool items) override;
    void save_import_template(App& app, bool items) override;
    std::unique_ptr<Screen> tools_section(App& app, const std::string& key) override;
    std::unique_ptr<Screen> make_login(App& app) override;
    void open_company_users(App& app) override;
    void export_report(App& app, const RTable& table) override;
    // Takes the table as shown together with its pieces, where export_report has the table alone.
    void export_report_pieces(App& app, const RTable& shown, const ReportPieces& pieces) override;
    void print_report(App& app, const RTable& table) override;
    std::unique_ptr<Screen> make_search_menu(App& app, const std::string& title,
                                             std::vector<MenuEntry> entries) override;
    // The record is const and stays the caller's property.
    void user_form(App& app, const users::User* user) override;
    std::string voucher_pdf(App& app, int64_t voucher) override;
    std::vector<PageShot> voucher_pages(App& app, int64_t voucher) override;
    void print_voucher_now(App& app, int64_t voucher) override;
    // The path of the file comes through done and not as a return value, in contrast to
    // voucher_pdf, which returns its string directly.
    void ledger_pdf(App& app, int64_t ledger, int32_t from, int32_t to,
                    std::function<void(const std::string& path)> done) override;
    std::unique_ptr<Screen> make_sign_in(App& app) override;
    std::unique_ptr<Screen> make_online_users(App& app) override;
};
