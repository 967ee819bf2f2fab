// Local users and roles of a company, kept in its own database: the tables
// app_users and app_roles (made on first use), salted password hashes, the
// four built-in roles with their fixed permission sets, custom roles, the
// login check and the rules that keep at least one working Administrator.
// Everything here runs on the window's thread; failures are runtime errors
// carrying the message to show.
#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

class Books;
class Db;

namespace users {

// One user as listed (salt and hash stay in the table).
struct User {
    std::string name;
    std::string role;  // a built-in key or a custom role's name, as stored
    bool active = true;
    std::string last_login;  // "YYYY-MM-DD HH:MM:SS", empty when never
};

// One role as listed and edited; a built-in role carries its title as its name.
struct Role {
    std::string name;
    std::set<std::string> perms;
    bool builtin = false;
};

// "admin", "accountant", "data_entry", "viewer".
const std::vector<std::string>& builtin_roles();
// The fifteen permission keys with their descriptions, in offering order.
const std::vector<std::pair<std::string, std::string>>& permission_catalogue();

// "Administrator", "Accountant", "Data Entry", "Viewer (reports only)" for the
// built-in keys; any other text unchanged.
std::string role_title(const std::string& role);
// The built-in key whose title or key equals the text exactly, else the text trimmed.
std::string role_key(const std::string& text);
// The fixed set of a built-in key (exact); empty for anything else.
std::set<std::string> builtin_permissions(const std::string& role);
// The built-in set, else the set of the custom role of that name (ASCII case
// ignored), else empty.
std::set<std::string> role_permissions(Db& db, const std::string& role);

void ensure_users_table(Db& db);
void ensure_roles_table(Db& db);

// The built-in roles, then the custom roles by name.
std::vector<Role> list_roles(Db& db);
// Creates (old_name empty) or alters a custom role; a rename moves its users.
// A name another stored role bears is refused.
void save_role(Db& db, const std::string& old_name, const Role& role);
// Deletes a custom role that no user has.
void delete_role(Db& db, const std::string& name);
// The same on the open books, refused first unless the role may manage users.
void save_role(Books& books, const std::string& old_name, const Role& role);
void delete_role(Books& books, const std::string& name);

// Administrators first, then by name.
std::vector<User> list_users(Db& db);
// Creates (old_name empty or not stored) or alters a user; an empty password
// keeps an existing user's password.
void save_user(Db& db, const std::string& old_name, const User& user, const std::string& password);
void delete_user(Db& db, const std::string& name);
// The same on the open books, refused first unless the role may manage users.
void save_user(Books& books, const std::string& old_name, const User& user, const std::string& password);
void delete_user(Books& books, const std::string& name);

// The stored role of the active user whose password matches (the login time
// is written), or an empty text for a wrong name, a wrong password or a
// switched-off user alike.
std::string check_login(Db& db, const std::string& name, const std::string& password);
// At least one user is active: the company asks for a login.
bool active_count(Db& db);
// Active Administrators other than `name` (ASCII case ignored).
int other_admins(Db& db, const std::string& name);

// 32 lower-case hexadecimal digits from 16 secure random bytes.
std::string new_salt();
// 64 lower-case hexadecimal digits: PBKDF2-HMAC-SHA256 of the password (as
// typed) with the salt's text, 20000 rounds.
std::string hash_password(const std::string& password, const std::string& salt);

}
