// The Modern page of the company's local users and roles: whether company
// login is on, the users with their role and last login, the roles with their
// permissions, and the way to the user form and the role form. Everything is
// read afresh at every paint. A logged-in role that may not manage users sees
// only a refusal.
#pragma once
#include "ui/modern/framework/mscreen.h"

namespace mui {

class Security : public MScreen {
public:
    Security() = default;

    void draw(Painter& p, const Rect& area) override;
};

}
