// The form of one custom role: its name and a Yes/No choice for every entry of
// the permission catalogue. Saving and deleting go through the users code,
// which refuses a role that may not manage users.
#pragma once
#include <string>

#include "ui/modern/framework/mscreen.h"

class App;

namespace users {
struct Role;
}

namespace mui {

class RoleForm : public MScreen {
public:
    // role null: a new role.
    RoleForm(App& app, const users::Role* role);

    // The name of the role being altered, empty for a new role.
    std::string orig_name;

    void draw(Painter& p, const Rect& area) override;
    bool on_key(const Key& k) override;
    void save();

private:
    void delete_step();
};

}
