// The Modern role form (see role_form.h).
#include "ui/modern/security/role_form.h"

#include <exception>

#include "app/app.h"
#include "app/painter.h"
#include "cloud/users.h"
#include "ui/modern/framework/kit.h"
#include "util/text.h"

namespace mui {

// The role is read only while the form is being built: its name is copied to orig_name and its
// permissions become Yes/No answers. The pointer therefore need not outlive the constructor.
RoleForm::RoleForm(App& a, const users::Role* role)
{
    app = &a;
    form.app = &a;
    orig_name = role ? role->name : std::string();
    popup = true;
    dialog_w = 760;
    dialog_h = 690;
    title_text = role ? "Role - " + role->name : std::string("New Role");
    Field name = make_field(FK::text, "name", "Role name", orig_name);
    name.on_change = [this](Field&) { unsaved = true; };
    form.fields.push_back(std::move(name));
    for (const auto& [key, description] : users::permission_catalogue()) {
        // With a null role every permission starts at "No". The "p_" prefix plus the catalogue key
        // is the field's key, and draw and save build the same key to find it again.
        const bool held = role && role->perms.count(key) > 0;
        Field f = make_field(FK::pick, "p_" + key, description, held ? "Yes" : "No");
        f.choices = [] { return ChoiceList{Choice{"Yes", {}, 0, {}}, Choice{"No", {}, 0, {}}}; };
        f.on_change = [this](Field&) { unsaved = true; };
        form.fields.push_back(std::move(f));
    }
    want_save([this] { save(); });
    form.focus_key("name");
}

void RoleForm::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    const int x0 = d.left + 28, w = d.width() - 56;
    p.text(x0, d.top + 22, w, 30, title(), text(), kFontTitle, 'l');
    form.labelled(p, "name", x0, d.top + 66, 320, 34);
    const auto& catalogue = users::permission_catalogue();
    const int n = static_cast<int>(catalogue.size());
    // Rounded up, so an odd entry goes to the left column: 7 entries give half = 4, rows 0 to 3 on
    // the left and 4 to 6 on the right.
    const int half = (n + 1) / 2;
    const int cw = (d.width() - 76) / 2;
    for (int i = 0; i < n; ++i) {
        const int x = i < half ? x0 : x0 + cw + 20;
        const int y = d.top + 132 + (i % half) * 36;
        p.text(x, y, cw - 110, 32, catalogue[i].second, text(), kFontSmall, 'l');
        form.input(p, "p_" + catalogue[i].first, x + cw - 100, y, 100, 30);
    }
    const int by = d.bottom - 62;
    form.button(p, x0 + w - 140, by, 140, 42, "Save", kPrimary, [this] { save(); });
    form.button(p, x0 + w - 260, by, 110, 42, "Cancel", kNeutral, [this] { back(); });
    if (!orig_name.empty()) form.button(p, x0, by, 110, 42, "Delete", kRedOutline, [this] { delete_step(); });
}

bool RoleForm::on_key(const Key& k)
{
    if (!is_save_key(k)) return false;
    form.commit();
    save();
    return true;
}

// The role is put together afresh from the answers, and orig_name tells save_role which role is
// being altered. If it throws, the form stays open with its answers and shows the message.
void RoleForm::save()
{
    users::Role role;
    role.name = trim(form.value("name"));
    for (const auto& [key, description] : users::permission_catalogue())
        if (form.value("p_" + key) == "Yes") role.perms.insert(key);
    try {
        users::save_role(app->books, orig_name, role);
    } catch (const std::exception& e) {
        form.toast = e.what();
        app->sound(1);
        return;
    }
    unsaved = false;
    // The pointer is copied first so that nothing after the pop reads a member of the form, which
    // may be gone by then.
    App* a = app;
    a->pop();
    a->status("Role saved: " + role.name, false);
}

void RoleForm::delete_step()
{
    // The answer comes after this method has returned, so the question keeps its own copies of the
    // application pointer and the name.
    App* a = app;
    const std::string name = orig_name;
    a->confirm("Delete the role " + name + "?", [a, name, this] {
        try {
            users::delete_role(a->books, name);
        } catch (const std::exception& e) {
            a->status(e.what(), true);
            return;
        }
        // The question box is gone; the form is the top again and closes.
        if (a->top() == this) a->pop();
        a->status("Role deleted", false);
    }, nullptr);
}

}
