// "Users and Roles": the members of the online company the open company is
// linked to, with their roles; access given to an office staff login, a role
// changed, a member removed. Every change is an office action run in the
// background, after which the list is loaded again from the office. Below them, the
// changes from other users that the sync set aside.
#pragma once
#include <string>
#include <vector>

#include "app/screen.h"
#include "cloud/office.h"
#include "ui/classic/framework/picklist.h"

class UsersScreen : public Screen {
public:
    std::vector<cloud::Member> members;
    int selected = 0;
    bool loaded = false;
    // Changes from other users the sync set aside after they failed on every try.
    std::vector<std::string> set_aside;

    std::string title() const override { return "Users and Roles"; }
    void paint(Painter& p, const Rect& area) override;
    bool key(const Key& k) override;
    std::vector<KeyButton> side_buttons() const override;
    std::vector<KeyButton> key_bar() const override;

    void load();
    void add_user();
    void add_user_form(const std::vector<cloud::Staff>& staff);
    void choose_role(const cloud::Member& member);
    // The user cell of a row: the e-mail, with "  (you)" for the signed-in user.
    std::string user_cell(const cloud::Member& member) const;
};

// The four company roles' titles as list choices, in order.
std::vector<Opt> role_choices();
// The key of the role with exactly this title; "" for any other text.
std::string role_key_for_title(const std::string& title);
