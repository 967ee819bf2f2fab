// Changing the company data folder: the companies of the new folder are listed,
// "Yes" makes it the default in the settings file and a fresh start reads it back,
// "No" leaves the file alone, and refusals change nothing.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/data_folder.h"
#include "core/company.h"
#include "tests/app/shell_form_host.h"
#include "tests/kit/app_kit.h"

namespace fs = std::filesystem;

namespace {

// Drives the data folder form through its fields and Ctrl+A, then looks at the settings in memory,
// the settings file, the open company and the screen stack. SetUp leaves a company open with the
// form on top of the company list, so each test starts where a change has something to close. An
// accepted folder takes the form off the stack, and a test must call change_data_path again before
// its next accept; a refused one leaves the form up for another try. form() dereferences the top
// form, so it may be used only while one is showing.
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        app->settings.sounds = false;
        CompanyInfo info;
        info.name = "Home Co";
        std::string path = create_books(app->settings.data_dir, info, 0);
        app->books.open(path);
        app->company_open = true;
        // Both roles are filled so that a later check for empty ones proves that changing the
        // folder cleared them.
        app->company.login_role = "viewer";
        app->company.online.role = "viewer";
        app->push(app->ui->make_company_select(app.app()));
        change_data_path(app.app());
    }
    host::Form& form() { return *host::top_form(app.app()); }
    void accept(const std::string& path, const std::string& save)
    {
        // Overwrites the values the form was opened with; Ctrl+A then accepts the form without
        // walking through its fields.
        form().form.values["path"] = path;
        form().form.values["save"] = save;
        app.keys("^a");
    }
    std::string other_folder_with(const std::string& name)
    {
        // The space in the folder name makes sure that the path survives whole in the settings
        // file and when read back.
        const std::string other = app.dir().file("Elsewhere/Company Data");
        CompanyInfo info;
        info.name = name;
        create_books(other, info, 0);
        return other;
    }

    kit::OffscreenApp app;
};

TEST_F(DataFolder, TheForm)
{
    // Stops the test here if no form came up, since form() would dereference a null pointer.
    ASSERT_NE(host::top_form(app.app()), nullptr);
    EXPECT_EQ(form().form.title, "Select from Specify Path");
    EXPECT_TRUE(form().form.popup);
    EXPECT_EQ(form().form.panel_width, 900);
    EXPECT_EQ(form().form.confirm_text, "Accept?");
    EXPECT_EQ(form().form.values["path"], app->settings.data_dir);
    EXPECT_EQ(form().form.values["save"], "Yes");
    ASSERT_EQ(form().form.fields.size(), 2u);
    EXPECT_EQ(form().form.fields[0].label, "Company data folder");
    EXPECT_EQ(form().form.fields[1].label, "Make this the default data path");
    EXPECT_EQ(form().form.fields[1].kind, kFieldYesNo);
    EXPECT_EQ(form().form.notes.size(), 3u);
}

TEST_F(DataFolder, AnotherFolderBecomesTheDefault)
{
    const std::string other = other_folder_with("Far Traders");
    // The blanks and the tab around the path must be trimmed: the checks below compare with the
    // bare path.
    accept("  " + other + " \t", "Yes");

    EXPECT_EQ(app->settings.data_dir, other);
    EXPECT_EQ(app->status_line.text, "Default data path set: " + other);
    EXPECT_FALSE(app->status_line.error);
    EXPECT_FALSE(app->company_open);
    EXPECT_FALSE(app->books.db.is_open());
    EXPECT_TRUE(app->company.login_role.empty());
    EXPECT_TRUE(app->company.online.role.empty());
    // One screen is left: the form and the old list are both gone, and a new company list stands
    // in their place.
    ASSERT_EQ(app->screens.size(), 1u);
    EXPECT_EQ(app->top()->title(), "Select Company");
    std::vector<CompanyInfo> listed = list_companies(app->settings.data_dir);
    // Home Co lives in the former folder, so a single entry shows that only the new folder is
    // listed.
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, "Far Traders");

    // The line breaks on both sides make this match a whole line, so a longer key that ends in
    // "Data" or a path with something after it would not pass.
    EXPECT_NE(kit::read_file(app->ini_path).find("\r\nData=" + other + "\r\n"), std::string::npos);
    // A second App shares nothing with the first but the program folder, so the path it reports
    // can only have come from the file.
    App next;
    next.set_program_dir(app->program_dir);
    next.read_settings();
    EXPECT_EQ(next.settings.data_dir, other);
}

TEST_F(DataFolder, ForNowOnlyLeavesTheSettingsFile)
{
    // The file has no Data line beforehand; comparing its full content afterwards shows that "No"
    // neither adds one nor rewrites the rest.
    kit::write_file(app->ini_path, "Theme=Classic\r\n");
    const std::string other = other_folder_with("Far Traders");
    accept(other, "No");
    EXPECT_EQ(app->settings.data_dir, other);
    EXPECT_EQ(app->status_line.text, "Showing companies in: " + other);
    EXPECT_EQ(kit::read_file(app->ini_path), "Theme=Classic\r\n");
    EXPECT_FALSE(app->company_open);
}

TEST_F(DataFolder, NewRelativeAndSameFolders)
{
    // A folder that does not exist yet is made, parents and all.
    const std::string fresh = app.dir().file("a/b/c");
    accept(fresh, "No");
    EXPECT_TRUE(fs::is_directory(fresh));
    EXPECT_TRUE(list_companies(app->settings.data_dir).empty());

    // The folder already in use: the list is shown afresh all the same.
    change_data_path(app.app());
    // The form closed with the first accept and was opened again above; this time the path equals
    // the current setting and must not be treated as nothing to do.
    accept(fresh, "No");
    EXPECT_EQ(app->top()->title(), "Select Company");
    EXPECT_EQ(app->screens.size(), 1u);

    // A relative folder is kept as typed.
    const fs::path cwd = fs::current_path();
    // A relative path is resolved against the working directory, so the test moves into its
    // temporary folder to have rel/Data made there. The directory belongs to the whole process and
    // is put back at the end for the tests that follow.
    fs::current_path(app.dir().path());
    change_data_path(app.app());
    accept("rel/Data", "No");
    EXPECT_EQ(app->settings.data_dir, "rel/Data");
    EXPECT_TRUE(fs::is_directory(app.dir().file("rel/Data")));
    fs::current_path(cwd);
}

TEST_F(DataFolder, RefusalsChangeNothing)
{
    const std::string before = app->settings.data_dir;
    kit::write_file(app.dir().file("a-file"), "x");
    struct Case {
        const char* id;
        std::string path;
        std::string message;
    };
    // Blank paths count as empty after trimming. The last two cannot become folders: one is an
    // existing file, the other would need that file as its parent.
    const Case cases[] = {
        {"1", "", "Enter a folder"},
        {"2", " \t ", "Enter a folder"},
        {"3", app.dir().file("a-file"), "Cannot use this folder: " + app.dir().file("a-file")},
        {"4", app.dir().file("a-file") + "/under", "Cannot use this folder: " + app.dir().file("a-file") + "/under"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // "Yes" asks for the settings file to be written, so its absence after each round proves
        // that the refusal came before any writing.
        accept(c.path, "Yes");
        EXPECT_EQ(form().message, c.message);
        EXPECT_EQ(app->settings.data_dir, before);
        EXPECT_TRUE(app->company_open);
        EXPECT_FALSE(fs::exists(app->ini_path));
    }

    // A settings file that cannot be written: refused before the company is closed.
    fs::create_directories(app->ini_path);  // a folder where the file should be
    const std::string other = other_folder_with("Far Traders");
    // Needs "Yes", as "No" would not touch the settings file. The folder itself is usable here, so
    // the failed write is the only cause of the refusal.
    accept(other, "Yes");
    EXPECT_EQ(form().message, "Cannot write " + app->ini_path);
    EXPECT_EQ(app->settings.data_dir, before);
    EXPECT_TRUE(app->company_open);
    // The database must still be open as well, not just the flag set, so the user can go on
    // working in the company after the refusal.
    EXPECT_TRUE(app->books.db.is_open());
}

}
