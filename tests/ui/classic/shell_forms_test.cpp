// The shell's own forms shown by the real Classic form editor: the Backup
// form accepted with Ctrl+A writes the backup, a refusal stays on the form's
// message line, the data folder form asks "Accept?" from Enter past its last
// field, and a backup is restored from the Restore form through the picker menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/backup.h"
#include "app/data_folder.h"
#include "app/restore.h"
#include "core/company.h"
#include "tests/kit/app_kit.h"
#include "tests/kit/recording_screens.h"
#include "ui/classic/framework/shell_forms.h"

namespace fs = std::filesystem;

namespace {

// The shell's forms as the Classic framework shows them; the rest recorded.
class Forms : public kit::RecordingScreens {
public:
    std::unique_ptr<Screen> make_form(App& app, ShellForm form) override { return make_shell_form(app, std::move(form)); }
};

class ShellForms : public ::testing::Test {
protected:
    void SetUp() override
    {
        app->settings.sounds = false;
        app->ui = std::make_unique<Forms>();
        CompanyInfo info;
        info.name = "Form Co";
        path = create_books(app->settings.data_dir, info, 0);
        app->push(app->ui->make_company_select(app.app()));
    }
    FormEditor* form() { return dynamic_cast<FormEditor*>(app->top()); }

    kit::OffscreenApp app;
    std::string path;
};

TEST_F(ShellForms, BackupThroughTheFormEditor)
{
    backup_company(app.app());
    ASSERT_NE(form(), nullptr) << app->status_line.text << " / " << app->top()->title();
    EXPECT_EQ(form()->title(), "Backup");
    EXPECT_TRUE(form()->is_popup());
    ASSERT_EQ(form()->fields.size(), 3u);
    EXPECT_EQ(form()->fields[2].kind, uint32_t(CELL_LIST));
    ASSERT_TRUE(form()->fields[2].list);
    EXPECT_EQ(form()->fields[2].list().at(0).label, "Form Co (10000)");

    form()->values["dst"] = "";
    app.keys("^a");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->error_text, "Enter a destination folder");

    form()->values["dst"] = app->settings.backup_dir;
    app.keys("^a");
    EXPECT_EQ(form(), nullptr);
    EXPECT_EQ(app->status_line.text.rfind("Backup saved: " + app->settings.backup_dir + "/Form_Co-10000-", 0), 0u)
        << app->status_line.text;
    EXPECT_EQ(std::distance(fs::directory_iterator(app->settings.backup_dir), fs::directory_iterator()), 1);
}

TEST_F(ShellForms, DataFolderAsksBeforeSwitching)
{
    const std::string other = app.dir().file("Other Data");
    change_data_path(app.app());
    ASSERT_NE(form(), nullptr);
    EXPECT_TRUE(form()->show_notes);
    form()->values["path"] = other;
    form()->values["save"] = "No";
    app.keys("{ENTER}{ENTER}");  // past the last field
    EXPECT_EQ(app->top()->title(), "Accept?");
    app.keys("y");
    EXPECT_EQ(app->settings.data_dir, other);
    EXPECT_EQ(app->top()->title(), "Select Company");
    EXPECT_EQ(app->status_line.text, "Showing companies in: " + other);
}

TEST_F(ShellForms, RestoreThroughFormPickerAndQuestion)
{
    backup_company(app.app());
    app.keys("^a");
    ASSERT_EQ(app->status_line.text.rfind("Backup saved: ", 0), 0u) << app->status_line.text;

    restore_company(app.app());
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->confirm_text, "");
    form()->values["src"] = app.dir().file("nothing here");
    app.keys("^a");
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(form()->error_text, "No backups (.db) found in " + app.dir().file("nothing here"));

    form()->values["src"] = app->settings.backup_dir;
    app.keys("^a");  // no "Accept?": the picker at once
    EXPECT_EQ(app->top()->title(), "Select backup to restore");
    app.keys("{ENTER}");
    EXPECT_EQ(app->top()->title(), "Restore this backup as a new company?");
    app.keys("y");
    EXPECT_EQ(app->status_line.text, "Restored as a new company (500000). Nothing existing was overwritten.");
    EXPECT_TRUE(fs::exists(app->settings.data_dir + "/500000/books.db"));
}

}
