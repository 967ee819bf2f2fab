// Opening, entering and closing a company in-process over a real company:
// straight in without users, behind the login with one; the period and the
// working date; the online link dropped; failures back to the company list.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/app/shell_kit.h"

using namespace shellkit;

namespace {

TEST(CompanyEntry, WithoutUsersTheCompanyIsEnteredAtOnce)
{
    CompanyApp c;
    App& app = c.app();
    app.settings.classic = true;
    c.open(20260415);
    EXPECT_TRUE(app.company_open);
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(app.top()->title(), "Home"); // the Classic home menu
    EXPECT_EQ(app.from, 20260401);
    EXPECT_EQ(app.to, 20270331);
    EXPECT_EQ(app.books.today, 20260415);
    EXPECT_EQ(app.section, "home");
    EXPECT_TRUE(app.can("anything at all"));
    // The books ask the App for permissions from now on.
    ASSERT_TRUE(app.books.perm_check);
    app.set_local_user("Sita", "viewer");
    EXPECT_THROW(app.books.check_perm("manage_masters"), std::runtime_error);

    app.settings.classic = false;
    c.open(20260415);
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_TRUE(app.top()->is_modern());
    EXPECT_TRUE(app.company.login_user.empty()); // opening drops the earlier login
}

TEST(CompanyEntry, ActiveUsersPutTheLoginInFront)
{
    CompanyApp c;
    App& app = c.app();
    c.add_user("Ram", "admin", "secret");
    kit::recording(app)->login = [](App&) { return std::make_unique<Probe>("Login - Test Traders"); };
    c.open();
    EXPECT_FALSE(app.company_open);
    EXPECT_TRUE(app.books.db.is_open());
    ASSERT_EQ(app.screens.size(), 2u);
    EXPECT_EQ(app.screens[0]->title(), "Select Company");
    EXPECT_EQ(app.top()->title(), "Login - Test Traders");

    app.enter_as("Ram", "admin");
    EXPECT_TRUE(app.company_open);
    EXPECT_EQ(app.company.login_user, "Ram");
    EXPECT_EQ(app.status_line.text, "Welcome, Ram (Administrator)");
    EXPECT_FALSE(app.status_line.error);
    EXPECT_EQ(app.company.online.perms.size(), 15u);
    ASSERT_EQ(app.screens.size(), 1u); // the list and the login went

    app.close_company();
    EXPECT_FALSE(app.company_open);
    EXPECT_FALSE(app.books.db.is_open());
    EXPECT_TRUE(app.company.login_user.empty());
    EXPECT_FALSE(app.role_active());
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(app.top()->title(), "Select Company");
}

TEST(CompanyEntry, OpeningDropsTheOnlineLink)
{
    CompanyApp c;
    c.company().books().meta_set("sync_company", "abc-123");
    c.open();
    EXPECT_EQ(c.app().books.meta_get("sync_company", "x"), "");
}

TEST(CompanyEntry, AFailedOpeningLeavesTheCompanyListAndNoCompany)
{
    CompanyApp c;
    App& app = c.app();
    c.open();
    ASSERT_TRUE(app.company_open);
    kit::TempDir bad;
    app.open_company(bad.path() + "/missing/books.db");
    EXPECT_FALSE(app.company_open);
    EXPECT_FALSE(app.books.db.is_open());
    ASSERT_EQ(app.screens.size(), 1u);
    EXPECT_EQ(app.top()->title(), "Select Company");
    EXPECT_TRUE(app.status_line.error);
    EXPECT_EQ(app.status_line.text.rfind("cannot open ", 0), 0u) << app.status_line.text;
}

struct PeriodCase {
    int fy_from, books_from, stored_today, pc_date;
    int from, to, today;
};

TEST(CompanyEntry, DefaultPeriodAndWorkingDate)
{
    const PeriodCase cases[] = {
        // The example: books from 1-Apr-24, working date 20-Jan-25, PC date before the books.
        {20240401, 20240401, 20250120, 20240101, 20240401, 20250331, 20250120},
        // Entering on 5-Apr-25 a company whose period ended on 31-Mar-25.
        {20240401, 20240401, 20250120, 20250405, 20250401, 20260331, 20250405},
        // Books that begin after today keep their working date and period.
        {20270401, 20270401, 0, 20260415, 20270401, 20280331, 20270401},
        // Books from mid-January end with that financial year, not the next.
        {20240401, 20250115, 0, 20250120, 20250115, 20250331, 20250120},
        // A calendar-year company.
        {20260101, 20260101, 0, 20260415, 20260101, 20261231, 20260415},
    };
    for (const PeriodCase& p : cases) {
        CompanyApp c;
        Books& b = c.company().books();
        b.meta_set("fy_from", std::to_string(p.fy_from));
        b.meta_set("books_from", std::to_string(p.books_from));
        b.meta_set("today", std::to_string(p.stored_today));
        c.open(p.pc_date);
        App& app = c.app();
        EXPECT_EQ(app.from, p.from) << p.books_from << " on " << p.pc_date;
        EXPECT_EQ(app.to, p.to) << p.books_from << " on " << p.pc_date;
        EXPECT_EQ(app.books.today, p.today) << p.books_from << " on " << p.pc_date;
    }
}

TEST(CompanyEntry, DatesOutOfRangeInTheFileNeverReachTheDateArithmetic)
{
    // A voucher and stored dates of 2147483647: the period is worked out from the
    // default books start instead (no overflow; UBSan would stop the test).
    CompanyApp c;
    Books& b = c.company().books();
    sql_exec(b.db, "INSERT INTO vouchers(vtype,date) VALUES(1,2147483647)");
    b.meta_set("fy_from", "2147483647");
    b.meta_set("books_from", "2147483647");
    c.open(20260415);
    App& app = c.app();
    ASSERT_TRUE(app.company_open) << app.status_line.text;
    EXPECT_EQ(app.books.info.books_from, 20260401);
    EXPECT_EQ(app.books.today, 20260415);
    EXPECT_EQ(app.from, 20260401);
    EXPECT_EQ(app.to, 20270331);
}

TEST(CompanyEntry, OnlyAPlainBooksFileIsOpened)
{
    CompanyApp c;
    App& app = c.app();
    kit::TempDir other;
    std::filesystem::create_directory(other.file("10001"));
    std::filesystem::create_symlink(c.path(), other.file("10001/books.db"));
    std::filesystem::create_directory_symlink(std::filesystem::path(c.path()).parent_path(), other.file("10002"));
    const std::string before = kit::read_file(c.path());
    c.company().close();
    for (const std::string& path : {other.file("10001/books.db"), other.file("10002/books.db")}) {
        SCOPED_TRACE(path);
        app.open_company(path);
        EXPECT_FALSE(app.company_open);
        EXPECT_FALSE(app.books.db.is_open());
        EXPECT_TRUE(app.status_line.error);
        EXPECT_EQ(app.status_line.text.rfind("cannot open " + path, 0), 0u) << app.status_line.text;
    }
    EXPECT_EQ(kit::read_file(c.path()), before);
}

}
