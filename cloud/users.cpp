// Local users and roles: the two tables, the built-in roles, custom roles,
// users, the login check and the Administrator rules. Names are looked up
// through the NOCASE collation of the name columns, so lookups ignore ASCII
// case; every value reaches SQL as a bound parameter.
#include "cloud/users.h"

#include <algorithm>
#include <stdexcept>

#include "cloud/password.h"
#include "core/books.h"
#include "core/db.h"
#include "core/schema.h"
#include "util/text.h"

namespace users {

namespace {

// Users and custom roles are kept in two tables, app_users and app_roles, and logins are checked
// against them. A user row names its role as text, either a built-in key or a custom role's name,
// and role_permissions turns that text into rights, trying the built-in sets first. The functions
// taking a Db do the work and check the rules before they write; the Books forms at the end ask
// for the manage_users permission and then call them. Passwords are stored only as a salted hash,
// made anew whenever a password is set.
void fail(const std::string& message) { throw std::runtime_error(message); }

// The SQL decides how case is treated: a comparison on a name column ignores it through the
// column's collation, but one on role must spell out COLLATE NOCASE.
int64_t count_by_name(Db& db, const char* sql, const std::string& name)
{
    Stmt st(db, sql);
    st.bind_text(name);
    return st.step() ? st.column_int(0) : 0;
}

// The set is sorted, so equal permissions give equal text: sales and payments are stored as
// "payments,sales". Nothing is escaped, so a key must not contain a comma.
std::string join_perms(const std::set<std::string>& perms)
{
    std::string out;
    for (const std::string& p : perms) {
        if (!out.empty()) out += ',';
        out += p;
    }
    return out;
}

std::set<std::string> split_perms(const std::string& text)
{
    std::set<std::string> out;
    size_t start = 0;
    // Empty pieces are skipped. For "a,,b" the pieces start at 0, 2 and 3: "a" is kept, the piece
    // at 2 is empty, "b" runs to the end, and start becomes 5, past the size of 4. Empty text
    // gives an empty set.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        if (comma > start) out.insert(text.substr(start, comma - start));
        start = comma + 1;
    }
    return out;
}

}

const std::vector<std::string>& builtin_roles()
{
    // These keys are what app_users stores. They must stay lower case, because save_role compares
    // them with a lowered name.
    static const std::vector<std::string> keys = {"admin", "accountant", "data_entry", "viewer"};
    return keys;
}

const std::vector<std::pair<std::string, std::string>>& permission_catalogue()
{
    // builtin_permissions gives admin every key listed here and accountant all but three, so a new
    // entry reaches both at once. The data_entry and viewer roles have lists of their own and must
    // be extended by hand.
    static const std::vector<std::pair<std::string, std::string>> list = {
        {"sales", "Sale invoices and sale returns"},
        {"purchase", "Purchase bills and returns"},
        {"payments", "Payment-In / Payment-Out, transfers"},
        {"expenses", "Expenses and fixed assets"},
        {"service", "Service jobs"},
        {"enter_vouchers", "Enter vouchers (Classic mode too)"},
        {"alter_vouchers", "Change saved entries"},
        {"delete_vouchers", "Delete entries"},
        {"manage_masters", "Create / alter parties, items, ledgers"},
        {"view_reports", "Reports"},
        {"import_data", "Import from Excel"},
        {"backup_data", "Backup"},
        {"restore_data", "Restore"},
        {"alter_company", "Company details and settings"},
        {"manage_users", "Users, roles and security"},
    };
    return list;
}

std::string role_title(const std::string& role)
{
    if (role == "admin") return "Administrator";
    if (role == "accountant") return "Accountant";
    if (role == "data_entry") return "Data Entry";
    if (role == "viewer") return "Viewer (reports only)";
    // A custom role has no separate title; its name is shown as it is.
    return role;
}

// The way back from role_title, matching exact case: "Data Entry" and "data_entry" both give
// data_entry, while "data entry" matches neither and is returned as a custom name.
std::string role_key(const std::string& text)
{
    for (const std::string& key : builtin_roles())
        if (role_title(key) == text || key == text) return key;
    return trim(text);
}

// An empty result means the role is not built in, and role_permissions relies on that. A new
// built-in role therefore needs at least one permission here.
std::set<std::string> builtin_permissions(const std::string& role)
{
    std::set<std::string> out;
    if (role == "admin") {
        for (const auto& [key, description] : permission_catalogue()) out.insert(key);
    } else if (role == "accountant") {
        for (const auto& [key, description] : permission_catalogue())
            if (key != "restore_data" && key != "alter_company" && key != "manage_users") out.insert(key);
    } else if (role == "data_entry") {
        out = {"view_reports", "enter_vouchers", "manage_masters", "sales", "purchase", "payments", "expenses",
               "service"};
    } else if (role == "viewer") {
        out = {"view_reports"};
    }
    return out;
}

void ensure_users_table(Db& db)
{
    // IF NOT EXISTS leaves a table already in the file untouched, so a column added to this text
    // would not reach existing files. The NOCASE key keeps two names that differ only in ASCII
    // case from both being stored.
    sql_exec(db, "CREATE TABLE IF NOT EXISTS app_users(name TEXT PRIMARY KEY COLLATE NOCASE, role TEXT NOT NULL, "
                 "salt TEXT NOT NULL, hash TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 1, created TEXT DEFAULT "
                 "(datetime('now','localtime')), last_login TEXT DEFAULT '')");
}

void ensure_roles_table(Db& db)
{
    sql_exec(db, "CREATE TABLE IF NOT EXISTS app_roles(name TEXT PRIMARY KEY COLLATE NOCASE, perms TEXT NOT NULL "
                 "DEFAULT '')");
}

std::set<std::string> role_permissions(Db& db, const std::string& role)
{
    std::set<std::string> fixed = builtin_permissions(role);
    if (!fixed.empty()) return fixed;
    const std::string wanted = lower(role);
    // Built-in entries are skipped because list_roles names them by title. A user's role must be
    // the key: "Administrator" finds no rights here, "admin" does.
    for (const Role& r : list_roles(db))
        if (!r.builtin && lower(r.name) == wanted) return r.perms;
    return {};
}

std::vector<Role> list_roles(Db& db)
{
    ensure_roles_table(db);
    std::vector<Role> out;
    // Built-in roles come first and carry their title as the name; role_key turns it back into the
    // key.
    for (const std::string& key : builtin_roles()) out.push_back(Role{role_title(key), builtin_permissions(key), true});
    Stmt st(db, "SELECT name, perms FROM app_roles ORDER BY name COLLATE NOCASE");
    while (st.step()) out.push_back(Role{st.column_text(0), split_perms(st.column_text(1)), false});
    return out;
}

void save_role(Db& db, const std::string& old_name, const Role& role)
{
    ensure_roles_table(db);
    ensure_users_table(db);
    const std::string name = trim(role.name);
    if (name.empty()) fail("Give the role a name");
    const std::string low = lower(name);
    // Both the title and the key are reserved, whatever the case: "VIEWER" and "data entry" are
    // refused alike.
    for (const std::string& key : builtin_roles())
        if (low == lower(role_title(key)) || low == key) fail(name + " is a built-in role - choose another name");
    // An empty set is how role_permissions reports an unknown role, so a role without permissions
    // could not be given to anyone.
    if (role.perms.empty()) fail("Give the role at least one permission");
    // A new name must not land on another stored role: that would replace its
    // permissions and hand its users the renamed role's rights unasked.
    if ((old_name.empty() || lower(old_name) != low) &&
        count_by_name(db, "SELECT COUNT(*) FROM app_roles WHERE name=?", name) > 0)
        fail("A role named " + name + " already exists");

    // One savepoint: a failure after the old row went leaves the role as it was.
    Tx tx(db);
    // The old row goes first, otherwise a rename would leave the role stored under both names.
    if (!old_name.empty()) {
        Stmt del(db, "DELETE FROM app_roles WHERE name=?");
        del.bind_text(old_name);
        del.run();
    }
    Stmt ins(db, "INSERT OR REPLACE INTO app_roles(name, perms) VALUES(?,?)");
    ins.bind_text(name).bind_text(join_perms(role.perms));
    ins.run();
    // Users hold the role by name, so a rename must follow them in the same savepoint or they
    // would lose their rights. A change of case alone needs no move, since role_permissions
    // compares lowered names.
    if (!old_name.empty() && lower(old_name) != low) {
        Stmt move(db, "UPDATE app_users SET role=? WHERE role=? COLLATE NOCASE");
        move.bind_text(name).bind_text(old_name);
        move.run();
    }
    tx.commit();
}

void delete_role(Db& db, const std::string& name)
{
    ensure_roles_table(db);
    ensure_users_table(db);
    // Inactive users count as well, so none of them comes back later with a role that no longer
    // exists.
    if (count_by_name(db, "SELECT COUNT(*) FROM app_users WHERE role=? COLLATE NOCASE", name) >= 1)
        fail("Users have this role - give them another role first");
    Stmt del(db, "DELETE FROM app_roles WHERE name=?");
    del.bind_text(name);
    del.run();
}

std::vector<User> list_users(Db& db)
{
    ensure_users_table(db);
    std::vector<User> out;
    Stmt st(db, "SELECT name, role, active, COALESCE(last_login,'') FROM app_users ORDER BY CASE role WHEN 'admin' "
                "THEN 0 ELSE 1 END, name COLLATE NOCASE");
    while (st.step()) out.push_back(User{st.column_text(0), st.column_text(1), st.column_int(2) != 0, st.column_text(3)});
    return out;
}

// The exact match on 'admin' suffices because save_user refuses other spellings such as "Admin". A
// result of 0 means that taking this user away would leave no active Administrator.
int other_admins(Db& db, const std::string& name)
{
    ensure_users_table(db);
    return static_cast<int>(count_by_name(
        db, "SELECT COUNT(*) FROM app_users WHERE role='admin' AND active=1 AND name<>? COLLATE NOCASE", name));
}

bool active_count(Db& db)
{
    // Read without making the table: a file without it has no users, and opening it must
    // not wait for the write lock another program may hold.
    if (!schema_object_exists(db, "table", "app_users")) return false;
    // The answer is whether at least one user is active, not how many there are.
    return db.scalar_int("SELECT COUNT(*) FROM app_users WHERE active=1") >= 1;
}

void save_user(Db& db, const std::string& old_name, const User& user, const std::string& password)
{
    ensure_users_table(db);
    const std::string name = trim(user.name);
    if (name.empty()) fail("User name cannot be blank");
    if (role_permissions(db, user.role).empty()) fail("Choose a role");
    // An old_name whose row has gone is handled as a new user, so a password is then required.
    const bool exists =
        !old_name.empty() && count_by_name(db, "SELECT COUNT(*) FROM app_users WHERE name=?", old_name) > 0;
    if (db.scalar_int("SELECT COUNT(*) FROM app_users") == 0 && user.role != "admin")
        fail("The first user must be an Administrator (who manages the other users)");
    // Saving a user under the same name, or the same name in another case, is not a clash with
    // itself. A new user or a real rename must find the name free.
    const bool same_user = !old_name.empty() && lower(old_name) == lower(name);
    if (!same_user && count_by_name(db, "SELECT COUNT(*) FROM app_users WHERE name=?", name) > 0)
        fail("A user named " + name + " already exists");

    if (!exists) {
        if (password.empty()) fail("Give the new user a password");
        if (password.size() < 4) fail("The password needs at least 4 characters");
        const std::string salt = new_salt();
        Stmt ins(db, "INSERT INTO app_users(name, role, salt, hash, active) VALUES(?,?,?,?,?)");
        ins.bind_text(name).bind_text(user.role).bind_text(salt).bind_text(hash_password(password, salt));
        ins.bind_int(user.active ? 1 : 0);
        ins.run();
        return;
    }

    // Only a change that takes an active Administrator away is checked. Giving the sole one the
    // role viewer fails, as the stored row is an active admin and other_admins gives 0; an admin
    // row already inactive passes.
    if (user.role != "admin" || !user.active) {
        Stmt st(db, "SELECT role, active FROM app_users WHERE name=?");
        st.bind_text(old_name);
        if (st.step() && st.column_text(0) == "admin" && st.column_int(1) != 0 && other_admins(db, old_name) == 0)
            fail("This is the only Administrator: make another Administrator first");
    }
    // An empty password on an existing user means keep the present one: salt and hash stay
    // untouched.
    if (password.empty()) {
        Stmt up(db, "UPDATE app_users SET name=?, role=?, active=? WHERE name=?");
        up.bind_text(name).bind_text(user.role).bind_int(user.active ? 1 : 0).bind_text(old_name);
        up.run();
        return;
    }
    if (password.size() < 4) fail("The password needs at least 4 characters");
    const std::string salt = new_salt();
    // Salt and hash change in one statement, since a hash is of no use with any other salt.
    Stmt up(db, "UPDATE app_users SET name=?, role=?, active=?, salt=?, hash=? WHERE name=?");
    up.bind_text(name).bind_text(user.role).bind_int(user.active ? 1 : 0).bind_text(salt);
    up.bind_text(hash_password(password, salt)).bind_text(old_name);
    up.run();
}

void delete_user(Db& db, const std::string& name)
{
    ensure_users_table(db);
    std::string role;
    bool active = false;
    {
        Stmt st(db, "SELECT role, active FROM app_users WHERE name=?");
        st.bind_text(name);
        if (!st.step()) fail("No user named " + name);
        role = st.column_text(0);
        active = st.column_int(1) != 0;
    }
    const int64_t users = db.scalar_int("SELECT COUNT(*) FROM app_users");
    // The very last user may be deleted even as Administrator. The table is then empty, and
    // save_user again demands an Administrator first.
    if (role == "admin" && active && other_admins(db, name) == 0 && users > 1)
        fail("This is the only Administrator: remove the other users first, or make another Administrator");
    Stmt del(db, "DELETE FROM app_users WHERE name=?");
    del.bind_text(name);
    del.run();
}

// Returns the stored role on success. An unknown name, an inactive user and a wrong password all
// give the same empty text, so the caller cannot tell them apart.
std::string check_login(Db& db, const std::string& name, const std::string& password)
{
    ensure_users_table(db);
    std::string role, salt, hash, stored;
    bool found = false;
    {
        Stmt st(db, "SELECT role, salt, hash, name FROM app_users WHERE name=? AND active=1");
        st.bind_text(trim(name));
        if (st.step()) {
            found = true;
            role = st.column_text(0);
            salt = st.column_text(1);
            hash = st.column_text(2);
            stored = st.column_text(3);
        }
    }
    if (!found) {
        // An unknown name costs what a wrong password costs.
        (void)hash_password(password, "x");
        return {};
    }
    // The stored salt must go in exactly as saved. A row with an empty hash never matches, because
    // same_secret answers false for empty text.
    if (!same_secret(hash_password(password, salt), hash)) return {};
    // Reached only after the password matched, so failed attempts leave last_login alone.
    Stmt up(db, "UPDATE app_users SET last_login=datetime('now','localtime') WHERE name=?");
    up.bind_text(stored);
    up.run();
    return role;
}

std::string new_salt()
{
    unsigned char bytes[16];
    // This throws when no random bytes can be had, so save_user stops before it writes a row. The
    // 16 bytes become 32 hexadecimal digits.
    secure_random(bytes, sizeof bytes);
    return to_hex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

std::string hash_password(const std::string& password, const std::string& salt)
{
    // The salt is used as its hexadecimal text, not decoded to bytes. The round count is not
    // stored with the user, so changing kHashRounds would make every saved password fail.
    return to_hex(pbkdf2_sha256(password, salt, kHashRounds));
}

void save_role(Books& books, const std::string& old_name, const Role& role)
{
    // The result is not looked at, so only an exception from check_perm can stop the save; it has
    // to come before any write.
    books.check_perm("manage_users");
    save_role(books.db, old_name, role);
}

void delete_role(Books& books, const std::string& name)
{
    books.check_perm("manage_users");
    delete_role(books.db, name);
}

void save_user(Books& books, const std::string& old_name, const User& user, const std::string& password)
{
    // The Db form makes no permission check of its own, so code acting for a logged-in user has to
    // come through here.
    books.check_perm("manage_users");
    save_user(books.db, old_name, user, password);
}

void delete_user(Books& books, const std::string& name)
{
    books.check_perm("manage_users");
    delete_user(books.db, name);
}

}
