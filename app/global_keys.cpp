// App::global_key: the last station of a key the top screen left. In order:
// the Modern section keys (only with a company entered and a Modern screen at
// the bottom; leaving an entry that is open and not saved asks first), the
// general keys (menus, help, company, period, refresh, configuration, go-to,
// import, features), and last a short word about voucher keys pressed outside
// the voucher screen.
#include "app/global_keys.h"

#include "app/app.h"
#include "app/confirm_box.h"
#include "app/shell_menus.h"

namespace {

// Shift is not looked at by these three tests, so Shift+F5 counts as plain F5.
bool plain(const Key& k) { return !k.ctrl && !k.alt; }
bool alt_only(const Key& k) { return k.alt && !k.ctrl; }
bool ctrl_only(const Key& k) { return k.ctrl && !k.alt; }

// The masters are loaded and the sync run before the top screen reloads, so that the screen
// rebuilds from fresh data. Without a company only the screen is reloaded.
void refresh(App& app)
{
    if (app.company_open) {
        app.books.load_masters();
        app.sync_now();
    }
    if (Screen* t = app.top()) t->reload();
    app.status("Refreshed", false);
}

bool step_v(App& app, const Key& k)
{
    // Only whether a type comes back matters here, so the current type is left empty. Plain F10 is
    // tested apart because voucher_type_for_key gives nothing for it.
    if (!voucher_type_for_key("", k).empty() || (k.vk == VK_F10 && plain(k))) {
        app.status("Voucher keys (F4-F10) work on the voucher screen: open Accounting / Inventory Vouchers first", false);
        return true;
    }
    return false;
}

// Shows a section; while an entry is open and not saved, only after the question.
void show_section_leaving(App& app, const std::string& next)
{
    // The answer may come after this function has returned, so the lambda holds a pointer to the
    // app and its own copy of next, which in modern_keys is a local string.
    App* a = &app;
    if (app.any_editing())
        confirm_leave_stays(app, "An entry is open and not saved. Leave it?", [a, next] { a->show_section(next); });
    else
        app.show_section(next);
}

// Step A: the Modern section keys.
bool modern_keys(App& app, const Key& k)
{
    // A typed character carries no virtual key, so it goes straight to the interface's own handler
    // before the shortcuts are tried.
    if (k.ch != 0) return app.ui->modern_vkey(app, k);
    if (ctrl_only(k) && k.vk >= '1' && k.vk <= '9') {
        // Ctrl+1 gives index 0, "home", and Ctrl+9 index 8, "settings"; the list must keep at
        // least nine entries.
        show_section_leaving(app, section_digit_keys()[static_cast<size_t>(k.vk - '1')]);
        return true;
    }
    if (alt_only(k) && k.vk == 'M') {
        app.modern_home();
        return true;
    }
    if (alt_only(k) && k.vk == 'G') {
        app.show_section("reports");
        return true;
    }
    if (alt_only(k) && (k.vk == VK_DOWN || k.vk == VK_UP)) {
        const std::vector<std::string>& cycle = section_cycle();
        const int n = static_cast<int>(cycle.size());
        // A section that is not in the cycle counts as position 0, so Down from it leads to
        // "parties" and Up to "settings".
        int at = 0;
        for (int i = 0; i < n; ++i)
            if (cycle[static_cast<size_t>(i)] == app.section) at = i;
        // Going up adds n - 1 rather than subtracting 1, which keeps the remainder from turning
        // negative: with 15 sections, (0 + 14) % 15 is 14, the last one.
        const int by = k.vk == VK_DOWN ? 1 : n - 1;
        std::string next;
        // At most one full round is made. Only a stored "No" hides "service" or "assets"; a
        // missing setting leaves them in. With both hidden, Down from "expenses" passes over the
        // two and stops at "cashbank".
        for (int tries = 0; tries < n; ++tries) {
            at = (at + by) % n;
            const std::string& candidate = cycle[static_cast<size_t>(at)];
            if ((candidate == "service" || candidate == "assets") &&
                app.books.meta_get("qsec." + candidate, "") == "No")
                continue;
            next = candidate;
            break;
        }
        if (!next.empty()) show_section_leaving(app, next);
        return true;
    }
    // A false answer here lets global_key go on to the general keys.
    return app.ui->modern_vkey(app, k);
}

}

// Position decides the shortcut: the entry at index i answers to Ctrl and the digit i + 1, so
// reordering the list changes the keys.
const std::vector<std::string>& section_digit_keys()
{
    static const std::vector<std::string> keys = {"home",     "parties",  "items",   "sale",    "purchase",
                                                  "expenses", "cashbank", "reports", "settings"};
    return keys;
}

const std::vector<std::string>& section_cycle()
{
    static const std::vector<std::string> keys = {"home",     "parties", "items",   "sale",     "payin",
                                                  "salert",   "purchase", "payout", "purrt",    "expenses",
                                                  "assets",   "service",  "cashbank", "reports", "settings"};
    return keys;
}

// A modifier that a key has no entry for breaks out to the empty result, as do characters and
// Ctrl+Alt. Some types have two keys: Alt+F5 and Alt+F9 both give "Debit Note".
std::string voucher_type_for_key(const std::string& current_type, const Key& k)
{
    if (k.ch != 0 || (k.ctrl && k.alt)) return {};
    const bool none = plain(k), alt = alt_only(k), ctrl = ctrl_only(k);
    switch (k.vk) {
    case VK_F4:
        if (none) return "Contra";
        if (ctrl) return "Payroll";
        break;
    case VK_F5:
        if (none) return "Payment";
        if (alt) return "Debit Note";
        break;
    case VK_F6:
        if (none) return "Receipt";
        if (alt) return "Credit Note";
        // From a purchase or receipt note the goods go back out; any other type, the empty one
        // included, gives "Rejections In".
        if (ctrl) return current_type == "Purchase" || current_type == "Receipt Note" ? "Rejections Out" : "Rejections In";
        break;
    case VK_F7:
        if (none) return "Journal";
        if (alt) return "Stock Journal";
        if (ctrl) return "Physical Stock";
        break;
    case VK_F8:
        if (none) return "Sales";
        if (alt) return "Credit Note";
        if (ctrl)
            return current_type == "Purchase" || current_type == "Purchase Order" || current_type == "Receipt Note"
                       ? "Purchase Order"
                       : "Sales Order";
        break;
    case VK_F9:
        if (none) return "Purchase";
        if (alt) return "Debit Note";
        if (ctrl) return "Purchase Order";
        break;
    case VK_F10:
        if (ctrl) return "Memorandum";
        break;
    default:
        break;
    }
    return {};
}

bool App::global_key(const Key& k)
{
#ifdef TAMSO_TEST_HOOKS
    // The end-to-end tests' hooks (Ctrl+F12, Ctrl+F11): test builds, with TAMSO_TEST_HOOKS=1.
    if (k.ch == 0 && test_hook_key(*this, k)) return true;
#endif
    const bool entered = company_open;

    // The Modern keys come first and so win over the general ones below.
    if (entered && !screens.empty() && screens.front()->is_modern() && modern_keys(*this, k)) return true;

    if (k.ch != 0) return false;
    App* self = this;

    if (alt_only(k) && k.vk == 'K') {
        company_menu(*this);
        return true;
    }
    if ((plain(k) && k.vk == VK_F1) || (ctrl_only(k) && k.vk == 'H')) {
        push(ui->make_help(*this));
        return true;
    }
    if (alt_only(k) && k.vk == VK_F1) {
        if (!entered) {
            ui->switch_company(*this);
        } else if (home_below()) {
            std::vector<MenuEntry> m;
            m.push_back({"Exit " + books.info.name + " - go to Select Company", [self] {
                             self->pop();
                             self->close_company();
                         }});
            push(ui->make_menu(*this, "Company", std::move(m), true));
        } else {
            // Alt+F5 is handed directly to the top screen's key(). Sent through global_key
            // instead, it would mean refresh.
            Key detailed;
            detailed.vk = VK_F5;
            detailed.alt = true;
            if (Screen* t = top(); !t || !t->key(detailed)) status("No detailed view on this screen", false);
        }
        return true;
    }
    if (plain(k) && k.vk == VK_F3 && entered) {
        ui->switch_company(*this);
        return true;
    }
    if (alt_only(k) && k.vk == VK_F3) {
        if (entered && can("alter_company"))
            push(ui->make_company_form(*this, true));
        else
            company_menu(*this);
        return true;
    }
    if (ctrl_only(k) && k.vk == VK_F3 && entered) {
        confirm("Shut " + books.info.name + "?", [self] { self->close_company(); }, nullptr);
        return true;
    }
    if (alt_only(k) && k.vk == VK_F5) {
        refresh(*this);
        return true;
    }
    // Plain F5 has three meanings: refresh without a company or where home_below() holds, a new
    // Payment voucher in Classic mode for a user with the right, and otherwise the hint from
    // step_v.
    if (plain(k) && k.vk == VK_F5) {
        if (!entered || home_below()) {
            refresh(*this);
            return true;
        }
        if (settings.classic && can("enter_vouchers")) {
            push(ui->make_voucher_screen(*this, "Payment", 0));
            return true;
        }
        return step_v(*this, k);
    }
    if (alt_only(k) && k.vk == VK_F2 && entered) {
        // The period screen is given the addresses of the app's own dates, not copies.
        push(ui->make_period(*this, &from, &to, nullptr));
        return true;
    }
    if ((alt_only(k) || ctrl_only(k)) && k.vk == 'P') {
        status("Print works in reports and in saved vouchers (open one from the Day Book, then Alt+P)", false);
        return true;
    }
    if (alt_only(k) && k.vk == 'E') {
        status("Export works in reports (Alt+E)", false);
        return true;
    }
    if (alt_only(k) && k.vk == 'Y') {
        data_menu(*this);
        return true;
    }
    if (plain(k) && k.vk == VK_F12) {
        Screen* t = top();
        if (t && !t->options().empty())
            push(ui->make_config(*this, *t));
        else
            status("Nothing to configure on this screen (F12 works in vouchers, reports and master forms)", false);
        return true;
    }
    // Over a Modern bottom screen, modern_keys has already taken Alt+G for the reports section.
    if (alt_only(k) && k.vk == 'G' && entered) {
        push(ui->make_goto(*this, "goto"));
        return true;
    }
    if (alt_only(k) && k.vk == 'O' && entered) {
        import_menu(*this);
        return true;
    }
    if (plain(k) && k.vk == VK_F11 && entered) {
        push(ui->make_features(*this));
        return true;
    }
    // Keys left over with a company open may still earn the voucher hint, such as Ctrl+F8; without
    // one they are reported as not handled.
    return entered ? step_v(*this, k) : false;
}
