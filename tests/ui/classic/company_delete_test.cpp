// Deleting a company: the warning form, the typed-name check, the kept copy
// (made by SQLite, checked, numbered when the name is taken), the removal of
// only the company's own files, and every refusal leaving all in place.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include "core/db.h"
#include "tests/kit/tempdir.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/company/company_delete.h"
#include "ui/classic/company/company_form.h"
#include "ui/classic/framework/form_editor.h"

namespace fs = std::filesystem;

namespace {

using test::MenusHost;

// Reads the file through a read-only connection of its own, apart from the program's Db. SQLite
// answers a sound file with the one word "ok". If the open or the prepare fails, the result stays
// empty, so the comparison with "ok" fails too.
std::string integrity(const std::string& path)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(path.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The statement must be finalized before the close, because sqlite3_close refuses while a
    // statement is open. Finalizing a null statement does nothing, so the failed path may pass
    // here as well.
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

TEST(CompanyDelete, CopyNames)
{
    // Each character that a file name cannot hold becomes one underscore, and neighbours are not
    // merged: the ?" after D gives two.
    EXPECT_EQ(kept_copy_name("A/B:C*D?\"E<F>G|H\\I", 20260415, 1), "A_B_C_D__E_F_G_H_I (deleted 15-Apr-26).db");
    // The last argument is the try: 1 adds nothing to the name, 2 adds " 2" between the bracket
    // and the extension.
    EXPECT_EQ(kept_copy_name("Acme", 20260415, 2), "Acme (deleted 15-Apr-26) 2.db");
}

TEST(CompanyDelete, FormAndNameCheck)
{
    MenusHost h;
    h.open_new_company("Acme Traders");
    const std::string db = h.app.books.path;
    delete_company(h.app);
    auto* f = h.top_as<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "WARNING:  Delete Company");
    EXPECT_TRUE(f->danger);
    EXPECT_EQ(f->values["what"], "Acme Traders");
    EXPECT_EQ(f->values["data"], deletion_counts(h.app.books));
    EXPECT_NE(f->values["data"].find(" vouchers, "), std::string::npos);
    EXPECT_EQ(f->notes.size(), 3u);
    // One letter short of the name, so the accept must stop at the form's own error and not reach
    // the question.
    h.keys("Acme Trader{ENTER}");
    EXPECT_EQ(f->error_text, "The name does not match - nothing is deleted");
    EXPECT_EQ(h.app.top(), f);
    h.keys("{END}s{ENTER}");  // "Acme Traders" typed in full
    EXPECT_EQ(h.top_title(), "Delete 'Acme Traders' for ever?");
    // Answering no returns to the same form with the file still there, so the question can be
    // reached again below.
    h.keys("n");
    EXPECT_EQ(h.app.top(), f);
    EXPECT_TRUE(fs::exists(db));
    // The check ignores case and the blanks around the name. The value is set directly, so it
    // replaces what was typed before.
    f->values["typed"] = "  acme TRADERS ";
    h.keys("^a");
    EXPECT_EQ(h.top_title(), "Delete 'Acme Traders' for ever?");
}

TEST(CompanyDelete, RemovesTheFolderAndKeepsACheckedCopy)
{
    MenusHost h;
    h.open_new_company("Beta Stores");  // 10000 stays
    h.open_new_company("A/B Traders");   // 10001 goes
    Books& b = h.app.books;
    // One voucher is added so that the copy can be shown to hold entered data and not just what a
    // new company starts with.
    sql_exec(b.db, "INSERT INTO vouchers(vtype,date,number) VALUES((SELECT id FROM vtypes WHERE name='Journal'),20260410,'1')");
    // Counted before the deletion, because b refers to the app's own books, which no longer hold
    // this company afterwards.
    const int64_t ledgers = b.db.scalar_int("SELECT COUNT(*) FROM ledgers");
    const fs::path folder = fs::path(b.path).parent_path();
    h.app.settings.backup_dir = h.dir.path() + "/Backups";
    // What the program writes there goes; its own leftovers too.
    std::ofstream(folder / "books-before-upgrade.db") << "old";

    delete_company(h.app);
    h.keys("a/b traders{ENTER}y");
    EXPECT_FALSE(h.app.company_open);
    EXPECT_EQ(h.top_title(), "Select Company");
    // The folder can go although books-before-upgrade.db lay in it, since that name counts as the
    // program's own. The next test shows the opposite case.
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_TRUE(fs::exists(h.app.settings.data_dir + "/10000/books.db"));
    const std::string copy = h.app.settings.backup_dir + "/A_B Traders (deleted 15-Apr-26).db";
    EXPECT_EQ(h.app.status_line.text, "Company 'A/B Traders' deleted.  Copy kept: " + copy);
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(integrity(copy), "ok");
    Db c;
    // The copy must also open through the program's own Db, with the counts taken from the company
    // before it went.
    c.open(copy);
    EXPECT_EQ(c.scalar_int("SELECT COUNT(*) FROM vouchers"), 1);
    EXPECT_EQ(c.scalar_int("SELECT COUNT(*) FROM ledgers"), ledgers);
    c.close();

    // A second company of that name on the same day: the copy is numbered.
    h.open_new_company("A/B Traders");
    h.app.settings.backup_dir.clear();  // into the data folder
    delete_company(h.app);
    h.keys("A/B Traders{ENTER}y");
    // No number here: the name is taken in Backups but still free in the data folder. The third
    // deletion goes back to Backups, meets the first copy there and gets " 2".
    EXPECT_TRUE(fs::exists(h.app.settings.data_dir + "/A_B Traders (deleted 15-Apr-26).db"));
    h.open_new_company("A/B Traders");
    h.app.settings.backup_dir = h.dir.path() + "/Backups";
    delete_company(h.app);
    h.keys("A/B Traders{ENTER}y");
    EXPECT_TRUE(fs::exists(h.app.settings.backup_dir + "/A_B Traders (deleted 15-Apr-26) 2.db"));
}

TEST(CompanyDelete, ForeignFilesStayWithTheFolder)
{
    MenusHost h;
    h.open_new_company("Acme");
    const fs::path folder = fs::path(h.app.books.path).parent_path();
    std::ofstream(folder / "notes.txt") << "mine";
    // Called directly, past the form and the typed name, to test the removal alone.
    remove_company_files(h.app, "Acme");
    EXPECT_FALSE(h.app.company_open);
    EXPECT_TRUE(h.app.status_line.error);
    // rfind with position 0 tests only the start of the text. The reason that follows the colon is
    // left open.
    EXPECT_EQ(h.app.status_line.text.rfind("The company is closed but its folder could not be removed: ", 0), 0u);
    EXPECT_TRUE(fs::exists(folder / "notes.txt"));
    EXPECT_FALSE(fs::exists(folder / "books.db"));
}

TEST(CompanyDelete, RefusalsDeleteNothing)
{
    MenusHost h;
    h.open_new_company("Acme");
    const std::string db = h.app.books.path;
    const fs::path folder = fs::path(db).parent_path();

    // A copy folder inside the company's own folder.
    h.app.settings.backup_dir = (folder / "keep").string();
    // A copy kept there would lie in the very folder that is to be removed. The copy comes before
    // any removal, so its refusal leaves the company open and its file in place.
    remove_company_files(h.app, "Acme");
    EXPECT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.status_line.text.rfind("Could not keep a copy, nothing deleted: ", 0), 0u) << h.app.status_line.text;
    EXPECT_TRUE(fs::exists(db));

    // A company that does not lie in a numbered folder of the data folder.
    h.app.settings.backup_dir.clear();
    const std::string data = h.app.settings.data_dir;
    // Only the setting moves; the open company stays where it was, and so no longer lies under the
    // data folder.
    h.app.settings.data_dir = h.dir.path() + "/Other";
    fs::create_directories(h.app.settings.data_dir);
    remove_company_files(h.app, "Acme");
    EXPECT_TRUE(h.app.company_open);
    EXPECT_EQ(h.app.status_line.text.rfind("Nothing deleted: ", 0), 0u) << h.app.status_line.text;
    EXPECT_TRUE(fs::exists(db));
    h.app.settings.data_dir = data;

    // An online company and a role without the right never see the form.
    h.app.company.online.id = "x1";
    delete_company(h.app);
    EXPECT_EQ(h.app.status_line.text, "This is an online company: it is kept on the server, so it cannot be deleted from this PC");
    EXPECT_EQ(h.top_title(), "Home");
    // Cleared so that the next refusal comes from the role and not from the online check.
    h.app.company.online.id.clear();
    h.app.company.login_role = "viewer";
    // The missing right is reported by an exception, unlike the online refusal, which returns
    // normally with a status text. Through the key further down, the refusal ends as text on the
    // status line.
    EXPECT_THROW(delete_company(h.app), std::runtime_error);
    EXPECT_EQ(h.top_title(), "Home");
    // Alt+D on the alteration form goes the same way.
    h.app.push(make_company_form(h.app, true));
    h.keys("%d");
    EXPECT_NE(h.app.status_line.text.find("cannot"), std::string::npos) << h.app.status_line.text;
    EXPECT_EQ(h.top_title(), "Company Alteration");
    EXPECT_TRUE(fs::exists(db));
}

}
