// The Modern security page (see security.h).
#include "ui/modern/security/security.h"

#include <algorithm>
#include <memory>

#include "app/app.h"
#include "app/painter.h"
#include "app/shell_screens.h"
#include "cloud/users.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/security/role_form.h"

namespace mui {

namespace {

// The list shows permission keys, not descriptions, in catalogue order. A permission that the
// catalogue does not hold is left out, and a role with none gives an empty text.
std::string permission_text(const users::Role& role)
{
    std::string out;
    for (const auto& [key, description] : users::permission_catalogue()) {
        if (role.perms.count(key) == 0) continue;
        if (!out.empty()) out += ", ";
        out += key;
    }
    return out;
}

}

void Security::draw(Painter& p, const Rect& r)
{
    if (!app) return;
    App* a = app;
    Db& db = a->books.db;
    const int W = r.right - r.left;
    const int y0 = r.top + 16 - scroll;
    p.text(20, y0, W - 40, 30, "Security - users and roles", text(), kFontTitle, 'l');
    p.text(20, y0 + 32, W - 40, 20,
           users::active_count(db) ? "Company login is ON: every user logs in with a name and password, and can do "
                                     "what the role allows."
                                   : "Company login is OFF: anyone who opens this company can do everything. Create "
                                     "the first user (an Administrator) to turn it on.",
           text2(), kFontSmall, 'l');
    // An empty login_role passes this test, so the page stays open when no role is logged in. A
    // refused role returns here, before the users and roles are listed.
    if (!a->company.login_role.empty() && a->company.online.perms.count("manage_users") == 0) {
        p.text(20, y0 + 66, W - 40, 30, "Only an Administrator can change users and roles.", red(), kFontBodyBold, 'l');
        return;
    }

    auto hovered = [this](int x, int y, int w, int h) {
        return x <= form.mouse_x && form.mouse_x < x + w && y <= form.mouse_y && form.mouse_y < y + h;
    };

    const std::vector<users::User> people = users::list_users(db);
    const int nU = static_cast<int>(people.size());
    // An empty list still takes the height of one row, which holds the "No users yet" line. Three
    // users give 3 * 38 + 56 = 170.
    card(p, 20, y0 + 66, W - 40, std::max(1, nU) * 38 + 56);
    p.text(38, y0 + 76, 300, 26, "Users", text(), kFontHeading, 'l');
    form.button(p, W - 190, y0 + 74, 154, 34, people.empty() ? "+ First user" : "+ Add user", kPrimary,
                [a] { a->ui->user_form(*a, nullptr); });
    if (people.empty()) p.text(40, y0 + 114, W - 80, 30, "No users yet", faint(), kFontItalic, 'l');
    int y = y0 + 114;
    for (const users::User& u : people) {
        if (hovered(28, y, W - 56, 34)) p.round_rect(28, y, W - 56, 34, 5, highlight());
        p.text(40, y, 260, 34, u.name, text(), kFontBodyBold, 'l');
        p.text(310, y, 260, 34, users::role_title(u.role), text(), kFontBody, 'l');
        p.text(580, y, 140, 34, u.active ? "can log in" : "switched off", u.active ? green() : red(), kFontSmall, 'l');
        if (!u.last_login.empty())
            p.text(730, y, W - 770, 34, "last login " + u.last_login.substr(0, 16), text2(), kFontSmall, 'l');
        // The click runs after this paint, when the list of people no longer exists, so the
        // handler holds its own copy of the user.
        form.add_click(28, y, W - 56, 34, [a, u] { a->ui->user_form(*a, &u); }, u.name);
        y += 38;
    }

    const std::vector<users::Role> roles = users::list_roles(db);
    const int nR = static_cast<int>(roles.size());
    // The 72 is the 56 of the users card beyond its rows plus a gap of 16. With three users the
    // card ends at y0 + 236 and the roles start at y0 + 252.
    const int T = y0 + 66 + std::max(1, nU) * 38 + 72;
    card(p, 20, T, W - 40, nR * 38 + 56);
    p.text(38, T + 10, 300, 26, "Roles", text(), kFontHeading, 'l');
    form.button(p, W - 190, T + 8, 154, 34, "+ New role", kAccentOutline,
                [a] { a->push(std::make_unique<RoleForm>(*a, nullptr)); });
    y = T + 48;
    // Built-in roles get neither the highlight nor a click, so they cannot be opened from here.
    // For the others the handler keeps a copy of the role, which RoleForm reads while it is
    // constructed.
    for (const users::Role& role : roles) {
        if (!role.builtin && hovered(28, y, W - 56, 34)) p.round_rect(28, y, W - 56, 34, 5, highlight());
        p.text(40, y, 260, 34, role.builtin ? role.name + "  (built-in)" : role.name, text(), kFontBodyBold, 'l');
        p.text(310, y, W - 350, 34, permission_text(role), text2(), kFontSmall, 'l');
        if (!role.builtin)
            form.add_click(28, y, W - 56, 34, [a, role] { a->push(std::make_unique<RoleForm>(*a, &role)); }, role.name);
        y += 38;
    }
    // T has already been moved up by scroll, so scroll is added back to keep the limit the same at
    // every position. With five roles, T = 300 unscrolled and r.bottom = 500, the limit is 300 +
    // 190 + 92 - 500 = 82; scrolled by 40, T is 260 and the result is still 82.
    max_scroll = std::max(T + nR * 38 + 92 + scroll - r.bottom, 0);
}

}
