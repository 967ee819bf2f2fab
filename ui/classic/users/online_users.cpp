/*
 * Shows the members of the linked online company and lets the user give access, change a role or
 * remove a member. The first paint starts the loading, and keys then lead to the add form or the
 * role menu. Office calls go through App::busy as a work step and a finishing step that share
 * their result through a shared_ptr. The screen may be closed in the meantime, so a finishing step
 * looks it up with still_there before using it. After a successful change, load fetches the list
 * again instead of editing the rows in place.
 */
#include "ui/classic/users/online_users.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "app/palette.h"
#include "cloud/sync.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/menus/menu_builders.h"
#include "util/text.h"

namespace {

// The right end of the role column (its x plus its width, and the band's margin) in a wide area.
constexpr int kColumnsRight = 916;

// The keys sent to the office, in the order the choices appear. Both role_choices and
// role_key_for_title walk this array, so a role added here shows up in the list and can be
// translated back.
const char* const kRoleKeys[] = {"admin", "accountant", "data_entry", "viewer"};

std::string role_title(const std::string& key) { return role_label(key); }

bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// The screen, when it is still on the stack.
UsersScreen* still_there(App* a, UsersScreen* s)
{
    // Only addresses are compared and s is never dereferenced, so the call is allowed with a
    // pointer to a screen that has since been closed.
    for (const auto& x : a->screens)
        if (x.get() == s) return s;
    return nullptr;
}

}

std::vector<Opt> role_choices()
{
    std::vector<Opt> out;
    for (const char* k : kRoleKeys) {
        Opt o;
        o.label = role_title(k);
        out.push_back(o);
    }
    return out;
}

// The reverse of role_choices. Forms and menus carry only the title, so two roles with the same
// title could not be told apart: the first in kRoleKeys would win.
std::string role_key_for_title(const std::string& title)
{
    for (const char* k : kRoleKeys)
        if (role_title(k) == title) return k;
    return {};
}

void UsersScreen::load()
{
    App* a = app;
    // The set-aside notes are an extra below the list. If they cannot be read they are left empty,
    // and the members are still loaded.
    try {
        set_aside = docsync::set_aside_problems(a->books.db);
    } catch (const std::exception&) {
        set_aside.clear();
    }
    const std::string id = a->company.online.id;
    // Held by both callbacks, so the list lives until the finishing step has copied it, even when
    // this screen is gone by then. The work step never touches the screen's own members.
    auto list = std::make_shared<std::vector<cloud::Member>>();
    UsersScreen* me = this;
    a->busy(
        "Loading users", [a, id, list] { *list = cloud::company_users(a->cloud, id); },
        [a, me, list] {
            UsersScreen* s = still_there(a, me);
            if (!s) return;
            s->members = *list;
            s->loaded = true;
            // The new list can be shorter: with row 4 selected and 3 members returned, the
            // selection goes back to 0. An empty list also gives 0, so code that reads the
            // selected row must check for rows first.
            if (s->selected >= int(s->members.size())) s->selected = 0;
            a->repaint();
        },
        nullptr);
}

// Fetches the staff list first and builds the form only once it has arrived, and only if this
// screen is still on the stack.
void UsersScreen::add_user()
{
    App* a = app;
    auto staff = std::make_shared<std::vector<cloud::Staff>>();
    UsersScreen* me = this;
    a->busy(
        "Reading office staff", [a, staff] { *staff = cloud::office_staff(a->cloud); },
        [a, me, staff] {
            if (UsersScreen* s = still_there(a, me)) s->add_user_form(*staff);
        },
        nullptr);
}

void UsersScreen::add_user_form(const std::vector<cloud::Staff>& staff)
{
    App* a = app;
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Give access to " + a->books.info.name;
    f->popup = true;
    f->panel_width = 700;
    f->confirm_text = "Give access?";
    // This must equal one of the titles from role_choices, because accepting turns the title back
    // into a key and refuses when none matches.
    f->value("role") = "Data Entry";
    f->value("email");
    std::vector<Opt> logins;
    for (const cloud::Staff& s : staff) {
        if (s.role == "admin") continue;  // office administrators reach every company already
        Opt o;
        o.label = s.email;
        o.tag = s.full_name;
        logins.push_back(o);
    }
    // With no logins to offer, the field becomes plain text, so an address can still be typed.
    // Otherwise the list shows the e-mail with the full name as its tag.
    FormField& email = f->add("email", "Office login (e-mail)", logins.empty() ? CELL_TEXT : CELL_LIST_FREE, 0);
    email.width = 320;
    if (!logins.empty()) {
        email.list = [logins] { return logins; };
        email.list_title = "Office staff";
    }
    FormField& role = f->add("role", "Role in this company", CELL_LIST, 0);
    role.list = [] { return role_choices(); };
    role.list_title = "Roles";
    f->notes = {"Only existing office staff logins can be added. Make new logins in the office software (Employees > "
                "Create user account)."};
    UsersScreen* me = this;
    f->on_accept = [a, me](FormEditor& form) {
        const std::string mail = trim(form.value("email"));
        const std::string key = role_key_for_title(form.value("role"));
        // An unknown role title gives an empty key, so this one test covers a missing login and a
        // role that is not in the list.
        if (mail.empty() || key.empty()) throw std::runtime_error("Pick the login and a role");
        const std::string id = a->company.online.id;
        FormEditor* fp = &form;
        a->busy(
            "Giving access", [a, id, mail, key] { cloud::add_member(a->cloud, id, mail, key); },
            [a, me] {
                a->pop();
                if (UsersScreen* s = still_there(a, me)) s->load();
                a->status("Access given", false);
            },
            [a, fp](const std::string& error) {
                // The office may answer after the form was closed, so the message is set only if
                // the form's address is still found on the stack.
                for (const auto& x : a->screens)
                    if (x.get() == fp) fp->error_text = error;
                a->repaint();
            });
    };
    a->push(std::move(f));
}

void UsersScreen::choose_role(const cloud::Member& member)
{
    App* a = app;
    // The id, e-mail and user id are copied because member refers to a row of the members list,
    // which a reload replaces while the menu or a request is still open.
    const std::string id = a->company.online.id;
    const std::string mail = member.email;
    const std::string user = member.user_id;
    UsersScreen* me = this;
    std::vector<MenuEntry> entries;
    for (const Opt& o : role_choices()) {
        const std::string key = role_key_for_title(o.label);
        entries.push_back({o.label, [a, me, id, mail, key] {
                               // Closes the role menu before the request starts. A changed role is
                               // sent through add_member, the same call that gives access, with
                               // the new key for the same e-mail.
                               a->pop();
                               a->busy(
                                   "Changing role", [a, id, mail, key] { cloud::add_member(a->cloud, id, mail, key); },
                                   [a, me] {
                                       if (UsersScreen* s = still_there(a, me)) s->load();
                                   },
                                   nullptr);
                           }});
    }
    entries.push_back({"Remove from this company", [a, me, id, user] {
                           a->pop();
                           // Removal asks first and works by user id, while a role change works by
                           // e-mail.
                           a->confirm(
                               "Remove this user?",
                               [a, me, id, user] {
                                   a->busy(
                                       "Removing user", [a, id, user] { cloud::remove_member(a->cloud, id, user); },
                                       [a, me] {
                                           if (UsersScreen* s = still_there(a, me)) s->load();
                                       },
                                       nullptr);
                               },
                               nullptr);
                       }});
    a->push(make_menu(*a, "Role for " + mail, entries, true));
}

// Returns true when the key was used here. Typed characters are taken without effect, and a key
// with the wrong modifiers or an empty list returns false.
bool UsersScreen::key(const Key& k)
{
    if (k.ch != 0) return true;
    const int rows = int(members.size());
    switch (k.vk) {
    case VK_ESCAPE:
        if (!plain(k)) return false;
        app->pop();
        return true;
    case 'Q':
        if (!k.ctrl || k.alt) return false;
        app->pop();
        return true;
    case VK_DOWN:
        if (!plain(k) || rows == 0) return false;
        // Moves in a ring: with 3 rows, down from row 2 gives 0, and up from row 0 gives (0 + 3 -
        // 1) % 3 = 2. The test for zero rows above also prevents a division by zero.
        selected = (selected + 1) % rows;
        return true;
    case VK_UP:
        if (!plain(k) || rows == 0) return false;
        selected = (selected + rows - 1) % rows;
        return true;
    case 'C':
        if (!k.alt || k.ctrl) return false;
        add_user();
        return true;
    case VK_RETURN:
        if (!plain(k) || rows == 0) return false;
        choose_role(members[size_t(selected)]);
        return true;
    case VK_F5:
        if (!plain(k)) return false;
        load();
        return true;
    default:
        return false;
    }
}

std::vector<KeyButton> UsersScreen::side_buttons() const
{
    return {KeyButton{"Alt+C", "Add User", 'C', false, true}, KeyButton{"Enter", "Change Role", VK_RETURN},
            KeyButton{"F5", "Refresh", VK_F5}};
}

std::vector<KeyButton> UsersScreen::key_bar() const { return {KeyButton{"Esc", "Back", VK_ESCAPE}}; }

std::string UsersScreen::user_cell(const cloud::Member& m) const
{
    // The empty test keeps a member without an id from being marked as you when no account user is
    // known.
    if (!app->account.user.empty() && m.user_id == app->account.user) return m.email + "  (you)";
    return m.email;
}

void UsersScreen::paint(Painter& p, const Rect& area)
{
    if (!loaded) {
        // Set before load is called, so repaints during the request do not start it again. It also
        // stays set if the request fails; F5 then loads again.
        loaded = true;
        load();
    }
    // Despite its name, right is the width of the area, so positions are built as x0 plus an
    // offset.
    const int x0 = area.left, y0 = area.top, right = area.right - area.left;
    // The columns as laid out for a wide area; a narrower one shrinks them in proportion,
    // so no cell runs past the area's right edge.
    const double f = std::min(1.0, right / double(kColumnsRight));
    const auto at = [f](int v) { return int(v * f); };
    p.fill(area.left, area.top, area.width(), area.height(), Palette::page);
    // The heading colour is a dark one in every set: the dark sets take their heading ink.
    p.text(x0 + 24, y0 + 10, std::min(800, right - 48), 26, "Users of " + app->books.info.name,
           readable_on(Palette::page, Palette::header, accent_ink()), kFontHeading, 'L');
    p.fill(x0 + 16, y0 + 48, right - 32, 24, Palette::soft);
    p.text(x0 + 28, y0 + 48, at(360), 24, "User", Palette::text_secondary, kFontSmallBold, 'L');
    p.text(x0 + at(400), y0 + 48, at(260), 24, "Name", Palette::text_secondary, kFontSmallBold, 'L');
    p.text(x0 + at(680), y0 + 48, at(220), 24, "Role", Palette::text_secondary, kFontSmallBold, 'L');
    // Rows start 4 below the heading band, which ends at 48 + 24 = 72. From here y runs on through
    // the rows, the help lines and the set-aside list, so each block starts where the one before
    // it ended.
    int y = 76;
    for (size_t i = 0; i < members.size(); ++i, y += 22) {
        const cloud::Member& m = members[i];
        const bool sel = int(i) == selected;
        if (sel) p.fill(x0 + 16, y0 + y, right - 32, 22, Palette::selection);
        const Colour c = sel ? Palette::selection_text : Palette::text;
        p.text(x0 + 28, y0 + y, at(360), 22, user_cell(m), c, kFontBody, 'L');
        p.text(x0 + at(400), y0 + y, at(260), 22, m.full_name, c, kFontBody, 'L');
        p.text(x0 + at(680), y0 + y, at(220), 22, role_label(m.role), c, kFontBodyBold, 'L');
    }
    y += 24;
    const char* const help[] = {
        "Office administrators always have full access to every company of the business; they are not listed here.",
        "Company Administrator: everything including users.   Accountant: vouchers, masters, import, backup.",
        "Data Entry: new vouchers and masters, no alteration of saved vouchers.   Viewer: reports only.",
        "Alt+C: give an office staff login access.   Enter: change role or remove.   New logins are made in the office "
        "software."};
    for (const char* line : help) {
        p.text(x0 + 28, y0 + y, right - 60, 20, line, Palette::text_secondary, kFontSmall, 'L');
        y += 20;
    }
    if (set_aside.empty()) return;
    y += 12;
    p.text(x0 + 28, y0 + y, right - 60, 20, "Set aside by sync (changes from other users that could not be applied):",
           Palette::text, kFontSmallBold, 'L');
    y += 20;
    for (const std::string& line : set_aside) {
        p.text(x0 + 28, y0 + y, right - 60, 20, line, Palette::text_secondary, kFontSmall, 'L');
        y += 20;
    }
}
