// The real program, headless, opening a company that has one local user:
// the login is asked for, a wrong password is refused, the right one enters
// and the status line welcomes the user, in both modes (chosen through the
// settings file, since Ctrl+Alt keys cannot be written in a script).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "cloud/users.h"
#include "core/company.h"
#include "core/db.h"
#include "tests/kit/company.h"
#include "tests/kit/program.h"
#include "tests/kit/tempdir.h"

namespace {

class ProgramLogin : public ::testing::Test {
protected:
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};
    std::string db_path;

    void SetUp() override
    {
        std::filesystem::create_directories(program.data_dir());
        CompanyInfo info = kit::company_info("Test Traders");
        db_path = create_books(program.data_dir(), info, 0);
        Books books;
        books.open(db_path);
        users::save_user(books.db, "", users::User{"Ram", "admin", true, ""}, "secret");
        books.db.close();
        setenv("TAMSO_TEST_HOOKS", "1", 1);
    }
    void TearDown() override { unsetenv("TAMSO_TEST_HOOKS"); }

    std::string last_login()
    {
        Db db;
        db.open(db_path);
        Stmt st(db, "SELECT last_login FROM app_users WHERE name='Ram'");
        return st.step() ? st.column_text(0) : "?";
    }
    std::string status() { return kit::read_file(dir.file("test-status.txt")); }
    void no_password_logged()
    {
        std::string log = kit::read_file(dir.file("crash.log"));
        EXPECT_EQ(log.find("secret"), std::string::npos);
        EXPECT_EQ(log.find("wrong"), std::string::npos);
    }
};

// Typing narrows the company list to the company; Enter opens it.
const char* const kOpen = "test{ENTER}";

TEST_F(ProgramLogin, AWrongPasswordIsRefused)
{
    program.write_settings("Mode=Classic\r\n");
    kit::ProgramRun run = program.play(std::string(kOpen) + "ram{ENTER}wrong^a{ESC}^{F11}");
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(status(), "Company not opened");
    EXPECT_EQ(last_login(), "");
    no_password_logged();
}

TEST_F(ProgramLogin, TheRightPasswordEntersInTheClassicMode)
{
    program.write_settings("Mode=Classic\r\n");
    kit::ProgramRun run = program.play(std::string(kOpen) + "ram{ENTER}wrong^asecret^a^{F11}");
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(status(), "Welcome, Ram (Administrator)");
    EXPECT_FALSE(last_login().empty());
    no_password_logged();
}

// The Backup form over the company list: Alt+Y, B, then Ctrl+A on the company.
const char* const kBackup = "%yb^a";

TEST_F(ProgramLogin, ABackupFromTheListWaitsForTheCompanysLogin)
{
    program.write_settings("Mode=Classic\r\n");
    const std::string backups = dir.file("Backups");
    // The login form stands in the way; a wrong password takes no copy, and
    // Esc leaves the login as it does when opening the company.
    kit::ProgramRun run = program.play(std::string(kBackup) + "ram{ENTER}wrong^a{ESC}^{F11}");
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(status(), "Company not opened");
    EXPECT_TRUE(!std::filesystem::exists(backups) || std::filesystem::is_empty(backups));
    no_password_logged();

    // The right one takes the backup and leaves the company closed.
    run = program.play(std::string(kBackup) + "ram{ENTER}secret^a^{F11}");
    ASSERT_TRUE(run.done);
    const std::string saved = status();
    ASSERT_EQ(saved.rfind("Backup saved: " + backups + "/Test_Traders-10000-", 0), 0u) << saved;
    ASSERT_TRUE(std::filesystem::exists(saved.substr(14)));
    Db copy;
    copy.open(saved.substr(14), OpenOptions{.create = false, .read_only = true, .company = false});
    EXPECT_EQ(copy.scalar_int("SELECT COUNT(*) FROM app_users WHERE name='Ram'"), 1);
    EXPECT_FALSE(last_login().empty());
    no_password_logged();
}

TEST_F(ProgramLogin, TheRightPasswordEntersInTheModernMode)
{
    program.write_settings("Mode=Modern\r\n");
    kit::ProgramRun run = program.play(std::string(kOpen) + "RAM{ENTER}secret^a^{F11}");
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(status(), "Welcome, Ram (Administrator)");
    EXPECT_FALSE(last_login().empty());
}

}
