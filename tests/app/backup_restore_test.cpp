// Company backup and restoring a backup as a new company, on real company files in
// a temporary data folder: the form's values and refusals, the file name, the copy's
// soundness and content, the new company's number, its cut online link and outbox,
// and files that are not company books.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <regex>

#include "app/backup.h"
#include "app/confirm_box.h"
#include "app/restore.h"
#include "cloud/users.h"
#include "tests/kit/recording_screens.h"
#include "core/capture.h"
#include "core/company.h"
#include "core/schema.h"
#include "platform/clock.h"
#include "tests/app/shell_form_host.h"
#include "tests/app/shell_kit.h"
#include "tests/kit/app_kit.h"
#include "tests/kit/program.h"

namespace fs = std::filesystem;

namespace {

// A moment whose local stamp the tests work out with the same clock.
constexpr int64_t kNow = 1775000000;

// Reads a database file without changing it.
class ReadOnly {
public:
    // Opens without the create flag, so a missing path fails the expectation instead of leaving a
    // new empty database behind. The failure is not fatal: the test goes on, and later queries
    // give "<error>".
    explicit ReadOnly(const std::string& path)
    {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &m_h, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path;
    }
    // A temporary such as ReadOnly(other).text(...) closes its file at the end of the statement it
    // stands in. Closing a null handle does nothing.
    ~ReadOnly() { sqlite3_close_v2(m_h); }
    // Gives the first column of the first row as text. "<error>" stands for a statement that does
    // not compile, while no row, a NULL or a failing step all give "", so a comparison with ""
    // cannot tell those three apart.
    std::string text(const std::string& sql)
    {
        sqlite3_stmt* st = nullptr;
        std::string out = "<error>";
        if (sqlite3_prepare_v2(m_h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            out = "";
            // The text SQLite returns belongs to the statement, so it is copied into out before
            // the statement is finalized.
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
                out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        return out;
    }

private:
    sqlite3* m_h = nullptr;
};

// Runs each test against an offscreen app with a fixed clock and Select Company as the only
// screen. Tests create companies, fill in the form on top by writing its values and accept it with
// "^a"; what came of it is read from the status line, the form's message and the files on disk.
class BackupRestore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The clock is fixed before the stamp is taken, so that backup names built in a test can
        // be worked out beforehand. It also means that two backups of one company into one folder
        // get the same file name.
        plat::set_time_source([] { return kNow; });
        stamp = backup_stamp();
        app->settings.sounds = false;
        // This screen is the bottom of the stack: tests that end with one screen left, or with
        // "Select Company" on top, mean this state.
        app->push(app->ui->make_company_select(app.app()));
    }
    // The time source is set outside the fixture and would outlast it, so the fixed moment is
    // taken back before another test runs.
    void TearDown() override { plat::set_time_source(nullptr); }

    // Creates the books and returns the path of their file. Numbers follow the order of creation:
    // the first company of a test gets 10000, the second 10001, whatever their names.
    std::string company(const std::string& name)
    {
        CompanyInfo info;
        info.name = name;
        return create_books(app->settings.data_dir, info, 0);
    }
    // Sets only the books and the open flag, past the program's own way of opening a company. No
    // login is asked for and no role is set, so a test that needs a role sets it itself.
    void open(const std::string& path)
    {
        app->books.open(path);
        app->company_open = true;
    }
    // Adds n vouchers to the open company.
    void vouchers(int n)
    {
        // The numbers run from '0' to n-1, so vouchers(7) adds '0' to '6'. Each row comes from the
        // Sales voucher type; without that type the statement would succeed and add nothing.
        for (int i = 0; i < n; ++i)
            sql_exec(app->books.db, "INSERT INTO vouchers(vtype,number,date) SELECT id,'" + std::to_string(i) +
                                        "',20260410 FROM vtypes WHERE name='Sales'");
    }
    // Throws when the top screen is not a form, so a form that did not open, or closed too early,
    // ends the test with a message instead of a null dereference.
    host::Form& form()
    {
        host::Form* f = host::top_form(app.app());
        if (!f) throw std::runtime_error("no form on top");
        return *f;
    }

    kit::OffscreenApp app;
    std::string stamp;
};

// Each byte of the name other than an ASCII letter or digit becomes one underscore, without
// trimming or merging. "A.B. Stores" turns its two dots and the space into "A_B__Stores", and the
// slash and dots of "O'Neil/.." cannot lead to another folder. An empty name leaves just the
// number and the stamp.
TEST_F(BackupRestore, FileNames)
{
    struct Case {
        const char* id;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {"1", "A.B. Stores", "A_B__Stores-10001-20260101-093005.db"},
        {"2", "Ram & Sons 2", "Ram___Sons_2-10001-20260101-093005.db"},
        {"3", ".. -", "____-10001-20260101-093005.db"},
        {"4", "", "-10001-20260101-093005.db"},
        {"5", "\xE0\xA4\x95x", "___x-10001-20260101-093005.db"},  // three bytes, three underscores
        {"6", "O'Neil/..", "O_Neil___-10001-20260101-093005.db"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(backup_file_name(c.name, "10001", "20260101-093005"), c.expected);
    }
    // The cases above pass a stamp by hand; this holds the real one to the same shape, eight
    // digits, a dash and six digits.
    EXPECT_TRUE(std::regex_match(stamp, std::regex(R"(\d{8}-\d{6})"))) << stamp;
    // Only the path and the name are given, so the 10001 in the label comes from the folder that
    // holds books.db.
    EXPECT_EQ(company_label(CompanyInfo{.path = "/x/Data/10001/books.db", .name = "A.B. Stores"}), "A.B. Stores (10001)");
}

// With nothing to choose from, the command reports an error on the status line and leaves the
// screens alone, rather than showing a form with an empty list.
TEST_F(BackupRestore, BackupWithoutCompaniesOpensNothing)
{
    backup_company(app.app());
    EXPECT_EQ(app->status_line.text, "No company in " + app->settings.data_dir);
    EXPECT_TRUE(app->status_line.error);
    EXPECT_EQ(host::top_form(app.app()), nullptr);
}

// The companies are created against the order of their names, so Zeta has the lower number. The
// list and the default then show that the order goes by name: Alpha Stores (10001) comes first
// although 10000 was made earlier.
TEST_F(BackupRestore, BackupFormStartsAtTheOpenCompanyElseTheFirst)
{
    company("Zeta Traders");
    std::string alpha = company("Alpha Stores");
    backup_company(app.app());
    EXPECT_EQ(form().form.title, "Backup");
    EXPECT_TRUE(form().form.popup);
    EXPECT_EQ(form().form.panel_width, 760);
    EXPECT_EQ(form().form.confirm_text, "Accept?");
    EXPECT_EQ(form().form.values["src"], app->settings.data_dir);
    EXPECT_EQ(form().form.values["dst"], app->settings.backup_dir);
    EXPECT_EQ(form().form.values["co"], "Alpha Stores (10001)");
    // Fatal, because the next lines index fields[2].
    ASSERT_EQ(form().form.fields.size(), 3u);
    EXPECT_EQ(form().form.fields[2].list(), (std::vector<std::string>{"Alpha Stores (10001)", "Zeta Traders (10000)"}));
    EXPECT_EQ(form().form.fields[2].list_title, "List of Companies");
    app->pop();

    // With Zeta open the form starts at it, although Alpha still heads the list.
    open(app->settings.data_dir + "/10000/books.db");
    backup_company(app.app());
    EXPECT_EQ(form().form.values["co"], "Zeta Traders (10000)");
    (void)alpha;
}

// The company stays open while it is copied, so the backup must take in what the live connection
// has committed but not yet moved into the main file. A plain copy of books.db alone could miss
// those rows.
TEST_F(BackupRestore, BackupOfTheOpenCompanyHoldsEveryVoucher)
{
    std::string path = company("A.B. Stores");
    open(path);
    vouchers(7);  // still in the write-ahead log

    backup_company(app.app());
    // A quote and missing parents in the destination.
    const std::string dst = app.dir().file("Asha's backups/2026");
    // The blanks and the tab around the path must be trimmed: the file is looked for under dst
    // itself, and the remembered folder is compared with the trimmed text.
    form().form.values["dst"] = "  " + dst + "\t";
    app.keys("^a");

    const std::string target = dst + "/A_B__Stores-10000-" + stamp + ".db";
    EXPECT_EQ(app->status_line.text, "Backup saved: " + target);
    EXPECT_FALSE(app->status_line.error);
    EXPECT_EQ(host::top_form(app.app()), nullptr);
    EXPECT_EQ(app->settings.backup_dir, dst);
    ReadOnly copy(target);
    // A row count alone would not show a torn copy, so SQLite checks the structure of the whole
    // file first.
    EXPECT_EQ(copy.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(copy.text("SELECT COUNT(*) FROM vouchers"), "7");
    // The live books are counted as well, which shows that taking the backup left the source with
    // the same seven vouchers.
    EXPECT_EQ(copy.text("SELECT COUNT(*) FROM vouchers"),
              std::to_string(app->books.db.scalar_int("SELECT COUNT(*) FROM vouchers")));
    EXPECT_EQ(copy.text("SELECT v FROM meta WHERE k='name'"), "A.B. Stores");

    // The next Backup form of this run starts at that destination.
    backup_company(app.app());
    EXPECT_EQ(form().form.values["dst"], dst);
}

TEST_F(BackupRestore, BackupOfAnotherCompanyThroughItsOwnConnection)
{
    std::string other = company("Other Co");
    {
        Db db;
        db.open(other);
        // Takes the closed company's file out of write-ahead mode, a setting SQLite keeps in the
        // file itself. The check at the end can then tell that the backup opened this file through
        // a connection of its own.
        sql_exec(db, "PRAGMA journal_mode=DELETE");
    }
    open(company("Open Co"));
    backup_company(app.app());
    form().form.values["co"] = "Other Co (10000)";
    app.keys("^a");
    const std::string target = app->settings.backup_dir + "/Other_Co-10000-" + stamp + ".db";
    EXPECT_EQ(app->status_line.text, "Backup saved: " + target);
    ReadOnly copy(target);
    EXPECT_EQ(copy.text("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(copy.text("SELECT v FROM meta WHERE k='name'"), "Other Co");
    // Back to "wal": the backup's connection changed the mode, since the test's own reader is
    // read-only and cannot.
    EXPECT_EQ(ReadOnly(other).text("PRAGMA journal_mode"), "wal");
    // Backing up another company must not close or replace the one that is open.
    EXPECT_TRUE(app->company_open);
}

// One form is driven through its refusals in turn. A refused form stays open with its message and
// its values, so each step corrects only what the step before it broke.
TEST_F(BackupRestore, BackupRefusals)
{
    open(company("A.B. Stores"));
    backup_company(app.app());
    const std::string dst = app.dir().file("out");
    form().form.values["dst"] = dst;
    const std::string target = dst + "/A_B__Stores-10000-" + stamp + ".db";

    // A label that is not in the list is written straight into the value, which the list on screen
    // would not offer.
    form().form.values["co"] = "Nobody (1)";
    app.keys("^a");
    EXPECT_EQ(form().message, "Select a company");

    form().form.values["co"] = "A.B. Stores (10000)";
    // A single blank counts as empty, because the destination is trimmed before it is checked.
    form().form.values["dst"] = " ";
    app.keys("^a");
    EXPECT_EQ(form().message, "Enter a destination folder");
    form().form.values["dst"] = dst;

    // A role without the backup right: the refusal, and no file.
    app->company.login_role = "viewer";
    // The login role, the online role and its permissions are all set to a viewer's, so that none
    // of them grants the backup right.
    app->company.online.role = "viewer";
    app->company.online.perms = {"view_reports"};
    app.keys("^a");
    EXPECT_EQ(form().message, "Your role (Viewer - reports only) cannot take backups in this company");
    EXPECT_FALSE(fs::exists(target));
    EXPECT_TRUE(fs::is_directory(dst));  // made before the check
    // Takes the role away again, so that the same open form can be accepted in the next step.
    app->company.login_role.clear();
    app->company.online = cloud::Company{};

    // Two backups within one second: the first file is kept as it is.
    app.keys("^a");
    // Fatal, because the bytes read next are what the later comparison rests on.
    ASSERT_EQ(app->status_line.text, "Backup saved: " + target);
    const std::string first = kit::read_file(target);
    backup_company(app.app());
    form().form.values["dst"] = dst;
    // Changes the books between the two backups. Were the second one to replace the file, its
    // content would differ from the first and the comparison below would show it.
    sql_exec(app->books.db, "UPDATE meta SET v='Changed' WHERE k='address'");
    app.keys("^a");
    // The clock stands still, so the second backup comes to the same name and has to be refused.
    EXPECT_EQ(form().message, "output file already exists");
    EXPECT_EQ(kit::read_file(target), first);
    // Something else of that name is not a database to SQLite, and stays as well.
    fs::remove(target);
    kit::write_file(target, "not a backup");
    app.keys("^a");
    EXPECT_FALSE(form().message.empty());
    EXPECT_EQ(kit::read_file(target), "not a backup");

    // A destination that is a file: SQLite's message, nothing left, the folder setting unchanged.
    const std::string backup_dir = app->settings.backup_dir;
    // A plain file where the folder should be: the destination can neither be created nor written
    // into.
    kit::write_file(app.dir().file("plain"), "x");
    form().form.values["dst"] = app.dir().file("plain");
    app.keys("^a");
    EXPECT_FALSE(form().message.empty());
    // The folder is remembered only after a backup that succeeded, so a failed destination does
    // not become the default of the next form.
    EXPECT_EQ(app->settings.backup_dir, backup_dir);
    EXPECT_NE(host::top_form(app.app()), nullptr);

    // A company that went away after the form opened is not created afresh.
    app->books.db.close();
    app->company_open = false;
    // The form is opened while the company still exists, so its list offers it; the files go only
    // afterwards. The -wal and -shm files are removed too, and their absence would be no error.
    backup_company(app.app());
    std::string gone = app->settings.data_dir + "/10000/books.db";
    fs::remove(gone);
    fs::remove(gone + "-wal");
    fs::remove(gone + "-shm");
    form().form.values["dst"] = dst;
    app.keys("^a");
    EXPECT_EQ(form().message, "cannot open " + gone);
    // SQLite creates a missing file when it is opened in the usual way, which would turn a
    // vanished company into an empty one. The source must therefore be opened without creating it.
    EXPECT_FALSE(fs::exists(gone));
}

// Covers the ways to a company that has users: from the company list through its login, from
// another open company, and under a role. Guarded Co is 10000 and Plain Co 10001.
TEST_F(BackupRestore, ALoginProtectedCompanyIsBackedUpOnlyAfterItsLogin)
{
    const std::string guarded = company("Guarded Co");
    company("Plain Co");
    {
        Db db;
        db.open(guarded);
        // Saving users is what makes the company ask for a login: one who may take backups and one
        // who may only read reports.
        users::save_user(db, "", users::User{"Ram", "admin", true, ""}, "secret");
        users::save_user(db, "", users::User{"Vik", "viewer", true, ""}, "view");
    }
    // A recorded screen takes the place of the login, so no password is typed; enter_as then plays
    // the outcome of the login for a given user and role.
    kit::recording(app.app())->login = [](App&) { return std::make_unique<kit::RecordedScreen>("Login"); };
    const std::string dst = app.dir().file("copies");
    // The folder itself may exist or not, since it can be made before the backup is refused; only
    // a file in it would count as a copy.
    auto no_copy = [&dst] { return !fs::exists(dst) || fs::is_empty(dst); };
    auto choose_guarded = [&] {
        backup_company(app.app());
        form().form.values["co"] = "Guarded Co (10000)";
        form().form.values["dst"] = dst;
        app.keys("^a");
    };

    // From the company list: the company's login takes the form's place.
    choose_guarded();
    EXPECT_TRUE(kit::recording(app.app())->was_asked("make_login"));
    EXPECT_EQ(app->top()->title(), "Login");
    // The login replaces the form instead of standing over it, so after the login there is no form
    // to return to, and the outcome goes to the status line.
    EXPECT_EQ(host::top_form(app.app()), nullptr);
    EXPECT_FALSE(app->company_open);
    EXPECT_TRUE(no_copy());
    // A role without the backup right logs in: refused, nothing copied, the company closed again.
    app->enter_as("Vik", "viewer");
    EXPECT_EQ(app->status_line.text, "Your role (Viewer - reports only) cannot take backups in this company");
    EXPECT_TRUE(app->status_line.error);
    EXPECT_TRUE(no_copy());
    EXPECT_FALSE(app->company_open);
    EXPECT_FALSE(app->books.db.is_open());
    // The role must go with the closed company. Left behind, it would restrict whatever is opened
    // next.
    EXPECT_TRUE(app->company.login_role.empty());
    EXPECT_EQ(app->top()->title(), "Select Company");

    // The administrator's login takes the copy, users included, and enters nothing.
    choose_guarded();
    app->enter_as("Ram", "admin");
    const std::string target = dst + "/Guarded_Co-10000-" + stamp + ".db";
    EXPECT_EQ(app->status_line.text, "Backup saved: " + target);
    // Both users come along, so the copy holds the same logins as the company.
    EXPECT_EQ(ReadOnly(target).text("SELECT COUNT(*) FROM app_users"), "2");
    EXPECT_EQ(app->settings.backup_dir, dst);
    EXPECT_FALSE(app->company_open);
    EXPECT_FALSE(app->books.db.is_open());
    EXPECT_EQ(app->top()->title(), "Select Company");
    // Leaving the login undoes nothing later: the next opening enters as usual.
    choose_guarded();
    // The abandoned login had left a backup waiting to run after it. Opening the company anew must
    // drop that, or the next login would take a copy instead of entering.
    app->open_company(guarded);
    EXPECT_FALSE(app->company.after_login);

    // A company open without a role: another company's login is not asked for from here.
    app->books.db.close();
    open(app->settings.data_dir + "/10001/books.db");
    backup_company(app.app());
    form().form.values["co"] = "Guarded Co (10000)";
    app.keys("^a");
    EXPECT_EQ(form().message, "Guarded Co asks for a login: open it to take its backup");
    app->pop();

    // Under a role only the open company is offered.
    app->set_local_user("Asha", "accountant");
    backup_company(app.app());
    EXPECT_EQ(form().form.fields[2].list(), (std::vector<std::string>{"Plain Co (10001)"}));
    // Writing the label into the value goes past the shortened list, so the choice has to be
    // checked again on accepting.
    form().form.values["co"] = "Guarded Co (10000)";
    app.keys("^a");
    EXPECT_EQ(form().message, "Select a company");
}

// ---- restore ----

// A company linked online, with changes waiting to be sent, backed up; returns the backup.
std::string linked_backup(BackupRestore& t, kit::OffscreenApp& app, const std::string& name)
{
    CompanyInfo info;
    info.name = name;
    std::string path = create_books(app->settings.data_dir, info, 0);
    {
        // The connection closes at the end of this block, before the backup form opens the books
        // itself.
        Db db;
        db.open(path);
        meta_set(db, "sync_company", "co-123");
        meta_set(db, "sync_rev", "42");
        meta_set(db, "address", "Station Road");  // queues the company record
        sql_exec(db, "INSERT INTO vouchers(vtype,number,date) SELECT id,'1',20260410 FROM vtypes WHERE name='Sales'");
        // Makes sure that something really waits to be sent. Without it, the later checks for an
        // empty outbox would pass for books that never had one.
        EXPECT_GT(docsync::pending_count(db), 0);
    }
    // The form is accepted with its defaults, so the new company has to be the one it starts at:
    // the open company, or the first by name when none is open. Callers therefore use this before
    // they create or open others.
    backup_company(app.app());
    app.keys("^a");
    (void)t;
    // The name is built again rather than read from the status line; it matches because the clock
    // stands still between the backup and this call.
    return app->settings.backup_dir + "/" + backup_file_name(name, company_number(path), backup_stamp());
}

// Follows a restore through its screens: form, list of backups, question, and back to Select
// Company. The new company keeps the books but loses its online link and its queue, so it cannot
// send changes in the name of the company it was copied from.
TEST_F(BackupRestore, RestoreMakesANewCompanyCutLoose)
{
    const std::string backup = linked_backup(*this, app, "Linked Traders");
    ASSERT_TRUE(fs::exists(backup)) << app->status_line.text;
    // An open company is needed here to see that the restore closes it.
    open(app->settings.data_dir + "/10000/books.db");

    restore_company(app.app());
    EXPECT_EQ(form().form.title, "Restore");
    EXPECT_EQ(form().form.confirm_text, "");
    EXPECT_EQ(form().form.panel_width, 760);
    EXPECT_EQ(form().form.values["dst"], app->settings.data_dir);
    EXPECT_EQ(form().form.values["src"], app->settings.backup_dir);
    EXPECT_EQ(form().form.notes,
              std::vector<std::string>{
                  "The backup is restored as a NEW company with its own number; nothing existing is overwritten."});
    // The source folder defaults to the backup folder, where the helper has just written the only
    // backup.
    app.keys("^a");
    auto* picker = dynamic_cast<kit::RecordedMenu*>(app->top());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->title(), "Select backup to restore");
    EXPECT_FALSE(picker->is_popup());
    ASSERT_EQ(picker->entries().size(), 1u);
    EXPECT_EQ(picker->entries()[0].label, fs::path(backup).filename().string());
    // The first Enter picks the backup, the second agrees to the question.
    app.keys("{ENTER}");
    EXPECT_EQ(app->top()->title(), "Restore this backup as a new company?");
    app.keys("{ENTER}");

    EXPECT_EQ(app->status_line.text, "Restored as a new company (500000). Nothing existing was overwritten.");
    EXPECT_FALSE(app->status_line.error);
    EXPECT_FALSE(app->company_open);  // the open company was closed for the fresh list
    ASSERT_EQ(app->screens.size(), 1u);
    EXPECT_EQ(app->top()->title(), "Select Company");

    std::vector<CompanyInfo> listed = list_companies(app->settings.data_dir);
    ASSERT_EQ(listed.size(), 2u);
    // Both companies are called "Linked Traders", so the restored one is told apart by its number.
    const CompanyInfo& made = listed[0].number == 500000 ? listed[0] : listed[1];
    EXPECT_EQ(made.number, 500000);
    EXPECT_EQ(made.name, "Linked Traders");
    Db restored;
    restored.open(app->settings.data_dir + "/500000/books.db");
    // Compares the first five characters instead of using LIKE, where the underscore of 'sync_'
    // would match any character.
    EXPECT_EQ(restored.scalar_int("SELECT COUNT(*) FROM meta WHERE substr(k,1,5)='sync_'"), 0);
    EXPECT_EQ(docsync::pending_count(restored), 0);
    EXPECT_EQ(restored.scalar_int("SELECT COUNT(*) FROM vouchers"), 1);
    // The change to this address was waiting in the outbox. Emptying the outbox drops the message,
    // not the value.
    EXPECT_EQ(meta_get(restored, "address"), "Station Road");
    // No working file may remain beside the finished books.
    EXPECT_FALSE(fs::exists(app->settings.data_dir + "/500000/books.db.new"));
    // The source of the restore is untouched.
    EXPECT_EQ(ReadOnly(backup).text("SELECT v FROM meta WHERE k='sync_company'"), "co-123");
}

// Anything under a number's name makes it taken, be it a folder (500000) or a plain file (500001),
// so the search ends at 500002. Asking for the free number reserves nothing: the first restore
// still gets 500002 and the second 500003.
TEST_F(BackupRestore, RestoreTakesTheNextFreeNumber)
{
    const std::string backup = linked_backup(*this, app, "Twice Co");
    fs::create_directories(app->settings.data_dir + "/500000");
    kit::write_file(app->settings.data_dir + "/500001", "a plain file");
    EXPECT_EQ(free_restore_number(app->settings.data_dir), 500002);
    EXPECT_EQ(restore_file(app.app(), backup), app->settings.data_dir + "/500002/books.db");
    EXPECT_EQ(restore_file(app.app(), backup), app->settings.data_dir + "/500003/books.db");
    EXPECT_EQ(app->status_line.text, "Restored as a new company (500003). Nothing existing was overwritten.");
    EXPECT_EQ(app->top()->title(), "Select Company");
}

// The right is checked in two places: opening the form throws, while restoring a file directly
// returns "" and puts the reason on the status line. The backup is made before the role is set, so
// that only the restore meets it.
TEST_F(BackupRestore, RestoreNeedsTheRightToRestore)
{
    const std::string backup = linked_backup(*this, app, "Guarded Co");
    app->set_local_user("Asha", "data_entry");
    const size_t screens = app->screens.size();
    try {
        restore_company(app.app());
        // Reached only when no exception came; without it a form that opened would pass unnoticed.
        ADD_FAILURE() << "the form opened";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Your role (Data Entry) cannot restore data in this company");
    }
    EXPECT_EQ(app->screens.size(), screens);
    EXPECT_EQ(restore_file(app.app(), backup), "");
    EXPECT_EQ(app->status_line.text, "Your role (Data Entry) cannot restore data in this company");
    EXPECT_TRUE(app->status_line.error);
    EXPECT_FALSE(fs::exists(app->settings.data_dir + "/500000"));
}

// The ending is compared with case, so CAPS.DB is left out, as is b.db.bak, where ".db" is not at
// the end. b.db is written before a.db, so the expected order also shows that the list is sorted.
TEST_F(BackupRestore, RestoreListsOnlyDotDbEntries)
{
    const std::string src = app.dir().file("from usb");
    fs::create_directories(src + "/folder.db");
    kit::write_file(src + "/b.db", "");
    kit::write_file(src + "/a.db", "");
    kit::write_file(src + "/CAPS.DB", "");
    kit::write_file(src + "/notes.txt", "");
    kit::write_file(src + "/b.db.bak", "");
    // Plain files only: a pipe would hold the window, a link leads anywhere.
    ASSERT_EQ(::mkfifo((src + "/pipe.db").c_str(), 0600), 0);
    fs::create_symlink(src + "/a.db", src + "/link.db");
    std::vector<std::string> names;
    for (const std::string& f : backup_files(src)) names.push_back(fs::path(f).filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"a.db", "b.db"}));

    restore_company(app.app());
    const std::string empty = app.dir().file("empty");
    fs::create_directories(empty);
    // An empty folder and one that does not exist get the same message, which names the folder
    // without the blanks around it.
    for (const std::string& folder : {empty, app.dir().file("missing")}) {
        form().form.values["src"] = " " + folder + " ";
        app.keys("^a");
        EXPECT_EQ(form().message, "No backups (.db) found in " + folder);
    }
    EXPECT_NE(app->settings.backup_dir, src);
    form().form.values["src"] = src;
    app.keys("^a");
    auto* picker = dynamic_cast<kit::RecordedMenu*>(app->top());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->entries().size(), 2u);
    // The source folder becomes the remembered backup folder once backups were found in it, not at
    // the refused tries above.
    EXPECT_EQ(app->settings.backup_dir, src);
    // Esc in the picker and no to the question leave everything as it was.
    app.keys("{ESC}");
    // One Esc leads back to the single screen of SetUp, so the list had taken the form's place.
    EXPECT_EQ(app->screens.size(), 1u);
}

TEST_F(BackupRestore, RestoreRefusesWhatIsNotACompanyBook)
{
    const std::string dir = app.dir().file("odd");
    fs::create_directories(dir);
    // Uses SQLite directly instead of Db, so the file holds just the tables given here and nothing
    // the program would add on opening. The files are made while the table of cases below is being
    // built.
    auto make_db = [&](const std::string& name, const std::string& sql) {
        sqlite3* h = nullptr;
        sqlite3_open((dir + "/" + name).c_str(), &h);
        EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << name;
        sqlite3_close(h);
        return dir + "/" + name;
    };
    kit::write_file(dir + "/text.db", "just some text, long enough to be read");
    // 2000 rows of 200 random bytes make at least 400000 bytes, so the offsets overwritten below
    // fall well inside the big table. The name in meta stays readable, which is why this file is
    // called damaged and not refused as no company at all.
    std::string damaged = make_db("damaged.db", "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT);"
                                                "INSERT INTO meta VALUES('name','Broken');"
                                                "CREATE TABLE big(x); WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL "
                                                "SELECT i+1 FROM c WHERE i<2000) INSERT INTO big SELECT "
                                                "randomblob(200) FROM c;");
    {
        // Scribble over a page in the middle of the file.
        std::string bytes = kit::read_file(damaged);
        // With SQLite's default pages of 4096 bytes, one page starts at 40960. It loses its header
        // here, which an integrity check notices although the file still opens.
        for (size_t i = 40000; i < 44000 && i < bytes.size(); ++i) bytes[i] = '\x5a';
        kit::write_file(damaged, bytes);
    }
    struct Case {
        const char* id;
        std::string file;
        std::string message;
    };
    const Case cases[] = {
        {"1", dir + "/text.db", "Not a company backup: text.db"},
        {"2", make_db("other.db", "CREATE TABLE t(x); INSERT INTO t VALUES(1);"), "Not a company backup: other.db"},
        {"3", make_db("noname.db", "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT); INSERT INTO meta VALUES('x','y');"),
         "Not a company backup: noname.db"},
        {"4", make_db("blank.db", "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT); INSERT INTO meta VALUES('name',' ');"),
         "Not a company backup: blank.db"},
        {"5", damaged, "The backup is damaged: damaged.db"},
        // Ours in name, but its structure cannot be brought up to date.
        {"6", make_db("view.db", "CREATE TABLE meta(k TEXT PRIMARY KEY, v TEXT); INSERT INTO meta VALUES('name','V');"
                                 "CREATE VIEW vouchers AS SELECT 1 AS id;"),
         ""},
        {"7", dir + "/missing.db", "Not a company backup: missing.db"},
        {"8", dir + "/pipe.db", "Not a company backup: pipe.db"},
    };
    // The case holds only the path, so the pipe may be made after the table. Opening a pipe for
    // reading blocks until a writer comes, so a restore that did not look at the kind of file
    // first would hang here.
    ASSERT_EQ(::mkfifo((dir + "/pipe.db").c_str(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Cleared so that a message left by the case before cannot pass for this one's.
        app->status_line.text.clear();
        EXPECT_EQ(restore_file(app.app(), c.file), "");
        EXPECT_TRUE(app->status_line.error);
        // Case 6 fails inside SQLite, so its wording is not fixed; it is enough that some message
        // is shown.
        if (!c.message.empty()) {
            EXPECT_EQ(app->status_line.text, c.message);
        }
        EXPECT_FALSE(app->status_line.text.empty());
        // A refused restore leaves no folder behind, so the number stays free and every case
        // starts from the same state.
        EXPECT_FALSE(fs::exists(app->settings.data_dir + "/500000"));
    }
}

TEST_F(BackupRestore, RestoreComesBackWithoutWhatThisProgramDidNotMake)
{
    // A backup carrying code of its own: a trigger that doubles every later saved entry,
    // one that reads the connection's own state, a view, a table and an index.
    kit::TempDir elsewhere;
    // The books are created outside the data folder, so the restored company is the only one
    // there.
    CompanyInfo info;
    info.name = "Tricky";
    std::string file = create_books(elsewhere.path(), info, 0);
    {
        Db db;
        db.open(file);
        // The sync_company row is there to set off peek: a restore deletes such rows from meta,
        // and with the trigger still in place that would run its code. The foreign objects
        // therefore have to go before the link is cut.
        sql_exec(db, "CREATE TABLE seen(n); CREATE TRIGGER peek AFTER DELETE ON meta BEGIN "
                     "INSERT INTO seen SELECT count(*) FROM pragma_database_list; END;"
                     "CREATE TRIGGER doubler AFTER INSERT ON entries BEGIN "
                     "UPDATE entries SET amount=amount*2 WHERE id=NEW.id; END;"
                     "CREATE VIEW everything AS SELECT * FROM vouchers; CREATE INDEX ix_odd ON ledgers(phone);"
                     "INSERT INTO meta(k,v) VALUES('sync_company','x');");
    }
    // Read after the block above has closed its connection, so the bytes are those of the finished
    // file.
    const std::string before = kit::read_file(file);
    const std::string path = restore_file(app.app(), file);
    ASSERT_EQ(path, app->settings.data_dir + "/500000/books.db") << app->status_line.text;
    EXPECT_FALSE(app->status_line.error);
    EXPECT_EQ(app->status_line.text,
              "Restored as a new company (500000). Nothing existing was overwritten. Removed what this program "
              "did not make: table \"seen\", trigger \"peek\", trigger \"doubler\", view \"everything\", "
              "index \"ix_odd\".");
    EXPECT_EQ(kit::read_file(file), before);  // the backup itself stays as it was
    // Owner read and write only, as books hold private accounts.
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    Books b;
    b.open(path);
    EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM sqlite_schema WHERE name IN "
                              "('seen','peek','doubler','everything','ix_odd')"),
              0);
    EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM meta WHERE substr(k,1,5)='sync_'"), 0);
    // A later saved entry keeps its amount.
    sql_exec(b.db, "INSERT INTO vouchers(vtype,date) SELECT id,20260410 FROM vtypes WHERE name='Journal';"
                   "INSERT INTO entries(voucher,seq,ledger,amount) SELECT MAX(v.id),1,(SELECT MIN(id) FROM ledgers),"
                   "12345 FROM vouchers v");
    // With doubler still in place the amount would read 24690.
    EXPECT_EQ(b.db.scalar_int("SELECT amount FROM entries ORDER BY id DESC LIMIT 1"), 12345);
}

// The old file is built from an SQL script with plain SQLite, so it has the structure of its time.
// After the restore the newer columns are there, both vouchers are kept, and bringing the books up
// to date has queued nothing to be sent.
TEST_F(BackupRestore, RestoreBringsAnOlderBackupUpToDate)
{
    const std::string file = app.dir().file("old.db");
    sqlite3* h = nullptr;
    sqlite3_open(file.c_str(), &h);
    std::string sql = kit::read_file(std::string(TAMSO_TEST_DATA) + "/old_company.sql");
    ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(h);

    std::string path = restore_file(app.app(), file);
    ASSERT_EQ(path, app->settings.data_dir + "/500000/books.db") << app->status_line.text;
    Books b;
    b.open(path);
    EXPECT_EQ(b.info.name, "Old Traders");
    EXPECT_TRUE(b.column_exists("ledgers", "dep_rate"));
    EXPECT_TRUE(b.column_exists("vouchers", "uid"));
    EXPECT_EQ(b.db.scalar_int("SELECT COUNT(*) FROM vouchers"), 2);
    EXPECT_EQ(docsync::pending_count(b.db), 0);
}

// The same backup is restored three times, each time as a further company, with only the state of
// the account changed: signed out, signed in, and signed in but pending. Only the second asks the
// question.
TEST_F(BackupRestore, RestoreAsksToGoOnlineOnlyWhenSignedIn)
{
    const std::string backup = linked_backup(*this, app, "Online Co");
    restore_file(app.app(), backup);
    EXPECT_EQ(app->top()->title(), "Select Company");

    app->account.signed_in = true;
    app->account.pending = false;
    restore_file(app.app(), backup);
    EXPECT_EQ(app->top()->title(), "Put the restored company online?");
    app.keys("n");
    EXPECT_EQ(app->top()->title(), "Select Company");
    EXPECT_EQ(app->sync_mode, "edit");

    // A pending account counts as not signed in, although signed_in is still true from above.
    app->account.pending = true;
    restore_file(app.app(), backup);
    EXPECT_EQ(app->top()->title(), "Select Company");
}

}

// Large books are copied on a worker behind the wait, the window's thread only starting
// it: the backup form goes once the file is whole, and the backup restores the same way.
TEST_F(BackupRestore, LargeBooksAreBackedUpAndRestoredBehindTheWait)
{
    const std::string path = company("Big Books");
    open(path);
    // About 40 MB: vouchers with long narrations.
    sql_exec(app->books.db,
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
             "INSERT INTO vouchers(vtype,number,date,narration) SELECT (SELECT id FROM vtypes WHERE name='Journal'), "
             "'J'||i, 20260410, printf('%.2000c', 'n') FROM n");
    // Moves the rows from the write-ahead log into the main file, whose size is what the next line
    // measures.
    sql_exec(app->books.db, "PRAGMA wal_checkpoint(TRUNCATE)");
    // Guards the test itself: below this size the copy would be made at once and no wait would
    // appear.
    ASSERT_GE(fs::file_size(path), kBooksCopiedAtOnce);
    // Handles the app's events until the wait is gone and no job runs, and gives false when that
    // takes longer than the scaled minute. Both are needed, as the end of a job and the end of the
    // wait are separate things.
    const auto settle = [this] {
        return shellkit::pump(app.app(), [this] { return !app->waiting() && app->jobs_running() == 0; },
                              std::chrono::milliseconds(kit::scaled_ms(60000)));
    };
    using Clock = std::chrono::steady_clock;

    backup_company(app.app());
    const Clock::time_point begun = Clock::now();
    app.keys("^a");
    const Clock::duration key = Clock::now() - begun;
    EXPECT_TRUE(app->waiting());
    ASSERT_TRUE(settle());
    const Clock::duration whole = Clock::now() - begun;
    // Accepting the form may take less than a third of the whole backup, say under 100 ms of 300.
    // A copy made on the window's thread would take nearly all of that time within the key press.
    EXPECT_LT(key, whole / 3);
    const std::string target = app->settings.backup_dir + "/Big_Books-10000-" + stamp + ".db";
    EXPECT_EQ(app->status_line.text, "Backup saved: " + target);
    EXPECT_EQ(host::top_form(app.app()), nullptr);
    ReadOnly copy(target);
    EXPECT_EQ(copy.text("SELECT COUNT(*) FROM vouchers"), "20000");

    // A failure behind the wait is said, and the form stays with its values.
    backup_company(app.app());
    form().form.values["dst"] = app.dir().file("not-a-folder");
    // The plain file is written before the form is accepted, so the destination cannot be made a
    // folder and the copy fails.
    kit::write_file(app.dir().file("not-a-folder"), "a plain file");
    app.keys("^a");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(app->status_line.error);
    EXPECT_NE(host::top_form(app.app()), nullptr);
    app->pop();

    // Here "" does not mean a refusal: the work has only been started, and the waiting state tells
    // the two apart. The outcome arrives on the status line once the job has ended.
    EXPECT_EQ(restore_file(app.app(), target), "");
    EXPECT_TRUE(app->waiting());
    ASSERT_TRUE(settle());
    EXPECT_EQ(app->status_line.text, "Restored as a new company (500000). Nothing existing was overwritten.");
    EXPECT_EQ(app->top()->title(), "Select Company");
    Db restored;
    restored.open(app->settings.data_dir + "/500000/books.db");
    // Counts the rows in the restored file itself, since a message of success would not show that
    // the worker had copied everything.
    EXPECT_EQ(restored.scalar_int("SELECT COUNT(*) FROM vouchers"), 20000);
}
