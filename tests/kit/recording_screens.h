// The screens of the shell's in-process tests: every request is recorded in
// `asked` ("make_voucher_screen Payment 0"), and each maker returns a plain
// screen with the title the real one has, so a test checks what the shell
// asked for without the screen libraries. Menus are small working menus
// (hotkeys, Up/Down, Enter, Esc) whose entries a test can read and run; a
// shell form is held whole and accepted on Ctrl+A. A test may replace the
// login, the users entry and the Modern keys through the functions below.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/shell_screens.h"
#include "reports/report.h"

namespace kit {

// A menu of the shell: header rows ("#"), hotkeys (menu_hotkeys), Up/Down,
// Enter and the hotkey run a copy of the row's action, Esc retires the menu.
class RecordedMenu : public Screen {
public:
    RecordedMenu(std::string title, std::vector<MenuEntry> entries, bool popup);
    std::string title() const override { return m_title; }
    void paint(Painter&, const Rect&) override {}
    bool key(const Key& k) override;
    bool is_popup() const override { return m_popup; }
    bool modern_frame() const override { return true; }
    const std::vector<MenuEntry>& entries() const { return m_entries; }
    const std::vector<char>& hotkeys() const { return m_hotkeys; }
    int selected() const { return m_selected; }

private:
    void run(int row);
    void step(int by);
    std::string m_title;
    std::vector<MenuEntry> m_entries;
    std::vector<char> m_hotkeys;
    bool m_popup;
    int m_selected = -1;
};

// A shell form, accepted on Ctrl+A; a refusal goes to `message` and the form stays.
class RecordedForm : public Screen {
public:
    explicit RecordedForm(ShellForm f) : form(std::move(f)) {}
    ShellForm form;
    std::string message;
    std::string title() const override { return form.title; }
    void paint(Painter&, const Rect&) override {}
    bool is_popup() const override { return form.popup; }
    bool key(const Key& k) override;
    void accept();
};

// Any other screen asked for: its title, Esc goes back.
class RecordedScreen : public Screen {
public:
    RecordedScreen(std::string title, bool modern = false, bool home = false)
        : m_title(std::move(title)), m_modern(modern), m_home(home) {}
    std::string title() const override { return m_title; }
    void paint(Painter&, const Rect&) override {}
    bool key(const Key& k) override;
    bool is_modern() const override { return m_modern; }
    bool is_home() const override { return m_home; }
    bool modern_frame() const override { return true; }

private:
    std::string m_title;
    bool m_modern, m_home;
};

class RecordingScreens : public ShellScreens {
public:
    std::vector<std::string> asked;
    // Empty: no login screen (opening a company with users then fails).
    std::function<std::unique_ptr<Screen>(App&)> login;
    std::function<void(App&)> users;
    std::function<bool(App&, const Key&)> vkey;

    // Whether a request starting with `what` was recorded.
    bool was_asked(const std::string& what) const;

    std::unique_ptr<Screen> make_menu(App&, const std::string& title, std::vector<MenuEntry> entries,
                                      bool popup) override;
    std::unique_ptr<ConfirmBox> make_confirm_box(App&) override;
    std::unique_ptr<WaitScreenBase> make_wait_screen(App&) override;
    std::unique_ptr<ProgressScreenBase> make_progress_screen(App&) override;
    std::unique_ptr<Screen> make_form(App&, ShellForm form) override;
    std::unique_ptr<Screen> make_help(App&) override;
    std::unique_ptr<Screen> make_goto(App&, const std::string& mode) override;
    std::unique_ptr<Screen> make_company_select(App&) override;
    std::unique_ptr<Screen> make_gateway(App&) override;
    void switch_company(App& app) override;
    std::unique_ptr<Screen> make_company_form(App&, bool alter) override;
    std::unique_ptr<Screen> make_features(App& app) override;
    std::unique_ptr<Screen> make_period(App&, int32_t* from, int32_t* to, std::function<void()> done) override;
    std::unique_ptr<Screen> make_voucher_screen(App&, const std::string& vtype, int64_t id) override;
    void print_settings(App& app) override;
    std::unique_ptr<Screen> make_config(App&, Screen& of) override;
    std::unique_ptr<Screen> make_tally_live(App&, bool new_company) override;
    std::unique_ptr<Screen> make_import(App&) override;
    void new_company_from_xml(App& app) override;
    void export_tally_files(App& app) override;
    void upload_company(App& app) override;
    void import_tools_menu(App& app) override;
    void import_excel(App& app, bool items) override;
    void save_import_template(App& app, bool items) override;
    std::unique_ptr<Screen> open_section(App&, const std::string& section) override;
    bool modern_vkey(App& app, const Key& k) override;
    bool icon(Painter&, int, int, int, char16_t, Colour) override { return false; }
    std::unique_ptr<Screen> tools_section(App&, const std::string& key) override;
    std::unique_ptr<Screen> make_login(App& app) override;
    void open_company_users(App& app) override;
    // Recorded as "export_report <title>" and "print_report <title>"; the
    // table handed over is kept in `report`.
    void export_report(App& app, const RTable& table) override;
    void print_report(App& app, const RTable& table) override;
    std::unique_ptr<Screen> make_search_menu(App& app, const std::string& title,
                                             std::vector<MenuEntry> entries) override;
    RTable report;
    void user_form(App& app, const users::User* user) override;
    // Recorded as "voucher_pdf <id>", "voucher_pages <id>", "print_voucher_now <id>"
    // and "ledger_pdf <id> <from> <to>"; each PDF is a small file in the exports
    // folder ("Voucher-<id>.pdf", "Ledger-<id>.pdf"), and a voucher has one page.
    std::string voucher_pdf(App& app, int64_t voucher) override;
    std::vector<PageShot> voucher_pages(App& app, int64_t voucher) override;
    void print_voucher_now(App& app, int64_t voucher) override;
    void ledger_pdf(App& app, int64_t ledger, int32_t from, int32_t to,
                    std::function<void(const std::string& path)> done) override;
    std::unique_ptr<Screen> make_sign_in(App& app) override;
    std::unique_ptr<Screen> make_online_users(App& app) override;
};

// The recording screens an App holds, or null when it holds others.
RecordingScreens* recording(App& app);

}
