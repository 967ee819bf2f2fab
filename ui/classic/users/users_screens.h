// The Classic screens of a company's local users: the "Users and Passwords"
// menu of the company's users and the form that creates, alters (and with
// Alt+D deletes) one user. Only a role that may manage users reaches them:
// the menu, the form and their actions all check it.
#pragma once

class App;

namespace users {
struct User;
}

// Pushes the users menu of the open company.
void open_company_users(App& app);
// Pushes the form of the given user (null: a new user).
void user_form(App& app, const users::User* user);
