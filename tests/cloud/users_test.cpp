// Local users and roles over a real company database: the password hash
// against known PBKDF2 values, the tables as stored, the rules of saving and
// deleting users and roles, and the login check.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "cloud/password.h"
#include "cloud/users.h"
#include "core/books.h"
#include "tests/kit/company.h"

namespace {

TEST(Password, MatchesKnownPbkdf2Values)
{
    // A single round and 80000 rounds are both checked, so a mistake in the chaining of rounds
    // cannot hide behind the first. The 64 hex digits stand for a 32-byte key.
    EXPECT_EQ(users::to_hex(users::pbkdf2_sha256("passwd", "salt", 1)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    EXPECT_EQ(users::to_hex(users::pbkdf2_sha256("Password", "NaCl", 80000)),
              "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
    // A key longer than a block is hashed first; the salt is the hex text itself.
    EXPECT_EQ(users::hash_password(std::string(70, 'x'), "0123456789abcdef0123456789abcdef"),
              "0b80e2ca1c9cab82560737f13e9383cf07da90aef7cd36598344149ab7349aa1");
    // Blanks around a password are part of it.
    EXPECT_EQ(users::hash_password(" pa ss ", "00112233445566778899aabbccddeeff"),
              "926c5356e886022ffeb0887a20da77c59c0ed6c9980e98917c6b7e53015c3225");
}

TEST(Password, SaltsAreFreshHexAndComparisonNeedsEqualLength)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        std::string s = users::new_salt();
        // 32 hex digits are 16 random bytes, the length the stored rows are checked for further
        // down.
        ASSERT_EQ(s.size(), 32u);
        EXPECT_EQ(s.find_first_not_of("0123456789abcdef"), std::string::npos);
        seen.insert(s);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_TRUE(users::same_secret("abcd", "abcd"));
    EXPECT_FALSE(users::same_secret("abcd", "abce"));
    EXPECT_FALSE(users::same_secret("abcd", "abc"));
    // Two empty texts do not count as equal, so an empty stored hash can never match an empty
    // input.
    EXPECT_FALSE(users::same_secret("", ""));
}

// Each test gets a company file of its own, so users and roles made in one test do not reach the
// next. The helpers work on the database directly; only the last test goes through Books, where
// permissions are asked for.
class Users : public ::testing::Test {
protected:
    kit::Company co;
    Db& db() { return co.books().db; }

    // Saves a new user: the empty second argument says that no existing user is being edited.
    void add(const std::string& name, const std::string& role, const std::string& pw = "secret", bool active = true)
    {
        users::save_user(db(), "", users::User{name, role, active, ""}, pw);
    }
    // Runs f and returns the text of what it throws, or an empty text if it throws nothing. A
    // refusal that does not happen therefore fails the comparison with its message.
    std::string refusal(const std::function<void()>& f)
    {
        try {
            f();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(Users, TablesAreMadeOnFirstUseExactlyAsSpecified)
{
    // Asking whether there are users only reads: a file without the table has none.
    EXPECT_FALSE(users::active_count(db()));
    // The count before must not have created the table, since merely opening a company should not
    // change its file.
    EXPECT_EQ(co.text("SELECT COUNT(*) FROM sqlite_master WHERE name='app_users'"), "0");
    // Listing creates the tables when they are absent. Both calls are needed, one for each table
    // checked below.
    users::list_users(db());
    users::list_roles(db());
    // SQLite keeps the text of the CREATE statement, so this compares column order, defaults and
    // even spacing character by character.
    EXPECT_EQ(co.text("SELECT sql FROM sqlite_master WHERE name='app_users'"),
              "CREATE TABLE app_users(name TEXT PRIMARY KEY COLLATE NOCASE, role TEXT NOT NULL, salt TEXT NOT NULL, "
              "hash TEXT NOT NULL, active INTEGER NOT NULL DEFAULT 1, created TEXT DEFAULT "
              "(datetime('now','localtime')), last_login TEXT DEFAULT '')");
    EXPECT_EQ(co.text("SELECT sql FROM sqlite_master WHERE name='app_roles'"),
              "CREATE TABLE app_roles(name TEXT PRIMARY KEY COLLATE NOCASE, perms TEXT NOT NULL DEFAULT '')");
}

TEST_F(Users, SavingRefusesInTheRightOrder)
{
    // One attempt that must fail: a label for the failure output, the call and the expected
    // message.
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string message;
    };
    // The cases run one after another on a company without users, so each must leave it unchanged
    // for the next. Clerk is neither a known role nor an Administrator; getting "Choose a role"
    // shows that the role is checked before the rule about the first user. Built-in role keys
    // count only in their exact case, so Admin is refused as well.
    const Case before_any[] = {
        {"blank name", [&] { add("  ", "admin"); }, "User name cannot be blank"},
        {"no role", [&] { add("Ram", "Clerk"); }, "Choose a role"},
        {"role in other case", [&] { add("Ram", "Admin"); }, "Choose a role"},
        {"first not admin", [&] { add("Ram", "data_entry"); },
         "The first user must be an Administrator (who manages the other users)"},
        {"no password", [&] { add("Ram", "admin", ""); }, "Give the new user a password"},
        {"short password", [&] { add("Ram", "admin", "abc"); }, "The password needs at least 4 characters"},
    };
    for (const Case& c : before_any) EXPECT_EQ(refusal(c.run), c.message) << c.what;
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM app_users"), 0);

    // The blanks around a name are cut off before it is stored, unlike those around a password.
    add(" Ram ", "admin");
    EXPECT_EQ(co.text("SELECT name FROM app_users"), "Ram");
    // Names are compared without regard to case, and the message repeats the name as typed.
    EXPECT_EQ(refusal([&] { add("RAM", "viewer"); }), "A user named RAM already exists");
    add("Sita", "viewer");
    // The only active Administrator can be neither demoted nor switched off.
    EXPECT_EQ(refusal([&] { users::save_user(db(), "Ram", users::User{"Ram", "accountant", true, ""}, ""); }),
              "This is the only Administrator: make another Administrator first");
    EXPECT_EQ(refusal([&] { users::save_user(db(), "Ram", users::User{"Ram", "admin", false, ""}, ""); }),
              "This is the only Administrator: make another Administrator first");
    // Renaming to the same name in other case is the same user; an empty password keeps the hash.
    const std::string hash = co.text("SELECT hash FROM app_users WHERE name='Ram'");
    // The old name finds the row and the new one replaces it. The row must not be taken for a
    // second user with the same name.
    users::save_user(db(), "Ram", users::User{"RAM", "admin", true, ""}, "");
    EXPECT_EQ(co.text("SELECT hash FROM app_users WHERE name='RAM'"), hash);
    // Only an empty password means keep the old one; a short one is refused when editing too.
    EXPECT_EQ(refusal([&] { users::save_user(db(), "RAM", users::User{"RAM", "admin", true, ""}, "ab"); }),
              "The password needs at least 4 characters");
    // With a second Administrator the first may step down.
    users::save_user(db(), "Sita", users::User{"Sita", "admin", true, ""}, "");
    // Sita has just become an Administrator, so one remains after this change. The password is
    // replaced in the same call.
    users::save_user(db(), "RAM", users::User{"Ram", "accountant", true, ""}, "newpass");
    EXPECT_EQ(users::check_login(db(), "ram", "newpass"), "accountant");
    // The old password must stop working as soon as the new one is saved.
    EXPECT_EQ(users::check_login(db(), "ram", "secret"), "");
}

TEST_F(Users, TwoUsersWithOnePasswordGetDifferentSaltsAndHashes)
{
    add("Ram", "admin", "same-pass");
    add("Sita", "viewer", "same-pass");
    // The hash depends only on password and salt, so the fresh salt per user is what keeps equal
    // passwords from showing as equal hashes.
    EXPECT_EQ(co.scalar("SELECT COUNT(DISTINCT salt) FROM app_users"), 2);
    EXPECT_EQ(co.scalar("SELECT COUNT(DISTINCT hash) FROM app_users"), 2);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM app_users WHERE length(hash)=64 AND length(salt)=32"), 2);
}

TEST_F(Users, LoginIgnoresCaseOfTheNameAndWritesTheStoredRow)
{
    add("Ram", "admin", " pa ss ");
    add("Off", "viewer", "secret", false);
    // The name is trimmed and matched without case, but the password is taken exactly as typed. A
    // successful login returns the key of the role, a failed one an empty text.
    EXPECT_EQ(users::check_login(db(), "  RAM ", " pa ss "), "admin");
    EXPECT_FALSE(co.text("SELECT last_login FROM app_users WHERE name='Ram'").empty());
    EXPECT_EQ(users::check_login(db(), "Ram", "pa ss"), "");  // blanks belong to the password
    EXPECT_EQ(users::check_login(db(), "Nobody", " pa ss "), "");
    EXPECT_EQ(users::check_login(db(), "Off", "secret"), ""); // switched off: like a wrong password
    // A refused login writes no time, even though the password was right.
    EXPECT_EQ(co.text("SELECT last_login FROM app_users WHERE name='Off'"), "");
    EXPECT_TRUE(users::active_count(db()));
}

TEST_F(Users, ListingPutsAdministratorsFirst)
{
    add("Zed", "admin");
    add("amit", "viewer", "secret", false);
    add("Bina", "admin");
    // By name alone amit would come first. Administrators go ahead of the others and are sorted by
    // name among themselves, so Bina precedes Zed although she was added later.
    auto list = users::list_users(db());
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Bina");
    EXPECT_EQ(list[1].name, "Zed");
    EXPECT_EQ(list[2].name, "amit");
    EXPECT_FALSE(list[2].active);
    // Counts the Administrators apart from the named user, whose name is matched without case:
    // without Bina only Zed is left.
    EXPECT_EQ(users::other_admins(db(), "bina"), 1);
}

TEST_F(Users, DeletingKeepsAnAdministratorWhileOthersRemain)
{
    add("Ram", "admin");
    add("Sita", "viewer");
    EXPECT_EQ(refusal([&] { users::delete_user(db(), "Nobody"); }), "No user named Nobody");
    // The rule protects the remaining users from having nobody to manage them, so it applies only
    // while there are others.
    EXPECT_EQ(refusal([&] { users::delete_user(db(), "ram"); }),
              "This is the only Administrator: remove the other users first, or make another Administrator");
    users::delete_user(db(), "Sita");
    users::delete_user(db(), "Ram"); // the only user may go; the login is off then
    EXPECT_FALSE(users::active_count(db()));
}

TEST_F(Users, BuiltInRolesAndKeys)
{
    // The Administrator's 15 permissions are as many as the catalogue holds, checked at the end of
    // this test.
    EXPECT_EQ(users::builtin_permissions("admin").size(), 15u);
    EXPECT_EQ(users::builtin_permissions("accountant").size(), 12u);
    EXPECT_EQ(users::builtin_permissions("accountant").count("manage_users"), 0u);
    EXPECT_EQ(users::builtin_permissions("data_entry").size(), 8u);
    EXPECT_EQ(users::builtin_permissions("viewer"), std::set<std::string>{"view_reports"});
    // Admin is neither the exact key of a built-in role nor a stored one, and an unknown role
    // gives no permissions.
    EXPECT_TRUE(users::role_permissions(db(), "Admin").empty());
    // role_key turns the shown title into the stored key, in exact case only. Other text is
    // trimmed and returned, so a custom role passes through and "administrator" is not recognised.
    EXPECT_EQ(users::role_key("Administrator"), "admin");
    EXPECT_EQ(users::role_key("admin"), "admin");
    EXPECT_EQ(users::role_key("  Clerk "), "Clerk");
    EXPECT_EQ(users::role_key("administrator"), "administrator");
    EXPECT_EQ(users::role_title("data_entry"), "Data Entry");
    EXPECT_EQ(users::role_title("Clerk"), "Clerk");
    EXPECT_EQ(users::permission_catalogue().size(), 15u);
}

TEST_F(Users, CustomRoles)
{
    // Here case does not matter: a custom role may take neither the title nor the key of a
    // built-in one in any spelling, as the two would be hard to tell apart.
    for (const char* name : {"administrator", "DATA ENTRY", "VIEWER", "data_entry"})
        EXPECT_EQ(refusal([&] { users::save_role(db(), "", users::Role{name, {"sales"}, false}); }),
                  std::string(name) + " is a built-in role - choose another name");
    EXPECT_EQ(refusal([&] { users::save_role(db(), "", users::Role{" ", {"sales"}, false}); }), "Give the role a name");
    EXPECT_EQ(refusal([&] { users::save_role(db(), "", users::Role{"Clerk", {}, false}); }),
              "Give the role at least one permission");

    users::save_role(db(), "", users::Role{" Clerk ", {"view_reports", "enter_vouchers"}, false});
    // The permissions are stored sorted and joined with commas, whatever order they were given in.
    EXPECT_EQ(co.text("SELECT perms FROM app_roles WHERE name='Clerk'"), "enter_vouchers,view_reports");
    add("Ram", "admin");
    // Custom roles, unlike the built-in keys, are matched without case, so "clerk" is accepted for
    // Clerk. Sita keeps the text as typed.
    add("Sita", "clerk");
    EXPECT_EQ(users::role_permissions(db(), "CLERK"), (std::set<std::string>{"enter_vouchers", "view_reports"}));
    // Sita's "clerk" must be found as a use of Clerk, otherwise she would be left with a role that
    // no longer exists.
    EXPECT_EQ(refusal([&] { users::delete_role(db(), "Clerk"); }), "Users have this role - give them another role first");

    users::save_role(db(), "", users::Role{"Peon", {"view_reports"}, false});
    EXPECT_EQ(refusal([&] { users::save_role(db(), "", users::Role{"CLERK", {"sales"}, false}); }),
              "A role named CLERK already exists");
    // Renaming onto another role is refused as well; the check after it shows that Clerk kept its
    // permissions.
    EXPECT_EQ(refusal([&] { users::save_role(db(), "Peon", users::Role{"clerk", {"sales"}, false}); }),
              "A role named clerk already exists");
    EXPECT_EQ(co.text("SELECT perms FROM app_roles WHERE name='Clerk'"), "enter_vouchers,view_reports");
    users::delete_role(db(), "Peon");
    // Renaming a role also changes it in the rows of its users, so Sita goes from "clerk" to
    // "Cashier".
    users::save_role(db(), "Clerk", users::Role{"Cashier", {"payments"}, false});
    EXPECT_EQ(co.text("SELECT role FROM app_users WHERE name='Sita'"), "Cashier");
    users::save_role(db(), "Cashier", users::Role{"cashier", {"payments"}, false}); // same role: users keep their text
    EXPECT_EQ(co.text("SELECT role FROM app_users WHERE name='Sita'"), "Cashier");

    // Written past save_role to get empty pieces between the commas, which reading must skip.
    co.exec("INSERT INTO app_roles(name, perms) VALUES('Odd', ',sales,,view_reports')");
    auto roles = users::list_roles(db());
    // The four built-in roles come first, then the two stored ones: 4 + 2 = 6.
    ASSERT_EQ(roles.size(), 6u);
    EXPECT_EQ(roles[0].name, "Administrator");
    EXPECT_TRUE(roles[3].builtin);
    EXPECT_EQ(roles[4].name, "cashier");
    EXPECT_EQ(roles[5].perms, (std::set<std::string>{"sales", "view_reports"}));
    users::delete_role(db(), "Administrator"); // not stored: nothing happens
    // Sita has to leave the role first, because a role in use cannot be deleted.
    users::save_user(db(), "Sita", users::User{"Sita", "viewer", true, ""}, "");
    users::delete_role(db(), "cashier");
    // Only the row Odd remains.
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM app_roles"), 1);
}

// The same functions called with Books instead of the database ask perm_check first. A refusal
// there must stop the write before anything is stored.
TEST_F(Users, TheBooksWritersAskForTheRightToManageUsers)
{
    Books& b = co.books();
    users::save_role(db(), "", users::Role{"Clerk", {"sales"}, false});
    add("Ram", "admin");
    std::vector<std::string> asked;
    // Notes each permission asked for and refuses the one for managing users, as a restricted role
    // would.
    b.perm_check = [&](const std::string& perm) {
        asked.push_back(perm);
        if (perm == "manage_users") throw std::runtime_error("Your role cannot manage users");
    };
    // Takes down all roles and users, hashes included, so that a changed password would show too.
    const std::string before = co.text("SELECT group_concat(name || ':' || perms) FROM app_roles") + "|" +
                               co.text("SELECT group_concat(name || ':' || role || ':' || hash) FROM app_users");
    // Each kind of write appears once. The password "pw" is too short, so getting the permission
    // message for it shows that the right is asked for before the input is checked.
    const std::vector<std::pair<const char*, std::function<void()>>> writes = {
        {"new role", [&] { users::save_role(b, "", users::Role{"Peon", {"view_reports"}, false}); }},
        {"rename", [&] { users::save_role(b, "Clerk", users::Role{"Cashier", {"payments"}, false}); }},
        {"delete role", [&] { users::delete_role(b, "Clerk"); }},
        {"new user", [&] { users::save_user(b, "", users::User{"Sita", "admin", true, ""}, "pw"); }},
        {"password", [&] { users::save_user(b, "Ram", users::User{"Ram", "admin", true, ""}, "other"); }},
        {"delete user", [&] { users::delete_user(b, "Ram"); }},
    };
    for (const auto& [id, write] : writes) {
        SCOPED_TRACE(id);
        EXPECT_EQ(refusal(write), "Your role cannot manage users");
    }
    // Exactly one question per write, and always for the same permission.
    EXPECT_EQ(asked, std::vector<std::string>(writes.size(), "manage_users"));
    EXPECT_EQ(co.text("SELECT group_concat(name || ':' || perms) FROM app_roles") + "|" +
                  co.text("SELECT group_concat(name || ':' || role || ':' || hash) FROM app_users"),
              before);

    // With a check that allows everything the same rename goes through, so it was the permission
    // alone that stopped it before.
    b.perm_check = [](const std::string&) {};
    users::save_role(b, "Clerk", users::Role{"Cashier", {"payments"}, false});
    EXPECT_EQ(co.text("SELECT perms FROM app_roles WHERE name='Cashier'"), "payments");
}

}
