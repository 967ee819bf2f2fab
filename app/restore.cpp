// Restoring a backup as a new company. The file (a plain file only) is copied under
// a temporary name into a folder of its own, readable by its owner only, opened with
// SQLite's defensive mode on and schema code untrusted, accepted only when it is a
// sound company book (our "meta" with a name, no view standing in for a table of
// ours), cleared of the triggers, views, tables and indexes this program did not
// make (the user is told which), brought to the current structure, stripped of its
// online link and its changes waiting to be sent, and only then named books.db. Any
// failure removes the new folder, so the company list never shows a half-made company.
#include "app/restore.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/app.h"
#include "app/backup.h"
#include "app/shell_forms.h"
#include "app/shell_screens.h"
#include "core/books.h"
#include "core/capture.h"
#include "core/company_files.h"
#include "core/db.h"
#include "core/file_ops.h"
#include "core/schema_audit.h"
#include "util/text.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFirstRestoreNumber = 500000;

bool exists_as_anything(const fs::path& p)
{
    std::error_code ec;
    return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
}

// A file that is not even an SQLite database is refused before anything is made; so is
// anything but a plain file (a pipe would hold the window for ever).
bool has_sqlite_header(const std::string& file)
{
    if (!is_plain_file(file)) return false;
    std::ifstream in(file, std::ios::binary);
    char head[16] = {};
    if (!in.read(head, sizeof head)) return false;
    return std::memcmp(head, "SQLite format 3", 16) == 0;
}

// Checks that the copy is a sound company book, on a distrusted connection; returns
// what it holds that this program did not make.
std::vector<SchemaObject> check_company_book(const std::string& copy, const std::string& shown_name)
{
    const BooksFile file = check_books_file(copy, BooksCheck::quick);
    if (file.fault == BooksFault::damaged) throw std::runtime_error("The backup is damaged: " + shown_name);
    if (file.fault != BooksFault::none) throw std::runtime_error("Not a company backup: " + shown_name);
    return file.foreign;
}

// Brings the copy to the current structure and cuts it loose from any online
// company. Opening a company is done step by step here, so that every step runs
// on the distrusted connection: the structure, the standard masters, and loading
// the masters, which a file that could never be opened as a company fails.
void prepare_copy(const std::string& copy, const std::vector<SchemaObject>& foreign)
{
    Books b;
    OpenOptions distrusted;
    distrusted.distrust = true;
    distrusted.create = false;
    distrusted.no_follow = true;
    b.db.open(copy, distrusted);
    // Before anything is written, so none of it acts on our writes.
    strip_foreign(b.db, foreign);
    b.path = copy;
    b.info.path = copy;
    b.ensure_schema();
    b.seed_masters();
    b.load_masters();
    sql_exec(b.db, "DELETE FROM meta WHERE substr(k,1,5)='sync_'");
    docsync::clear_outbox(b.db);
}  // closing the connection checkpoints the write-ahead log into the file

// Copies the file into a new folder of the data folder as its books.db; returns
// that path, and in `removed` what was taken out of the copy. The folder is removed
// again when anything fails.
std::string make_company_from(const std::string& data_folder, const std::string& file,
                              std::vector<SchemaObject>& removed)
{
    const std::string shown_name = fs::path(file).filename().string();
    if (!has_sqlite_header(file)) throw std::runtime_error("Not a company backup: " + shown_name);

    const fs::path data(data_folder);
    fs::create_directories(data);
    fs::path folder;
    // Creating the folder claims its number; one taken meanwhile moves on to the next.
    for (int n = free_restore_number(data_folder);; ++n) {
        folder = data / std::to_string(n);
        if (!exists_as_anything(folder) && fs::create_directory(folder)) break;
    }
    // Held while the copy is made, so a listing elsewhere leaves the building file alone.
    const FileLock claim(folder.string(), true);
    const fs::path building = folder / kBuildingName;
    const fs::path final_file = folder / "books.db";
    try {
        copy_private(file, building.string());  // never over an existing file, owner-only
        removed = check_company_book(building.string(), shown_name);
        prepare_copy(building.string(), removed);
        if (exists_as_anything(fs::path(building.string() + "-wal")))
            fs::rename(building.string() + "-wal", final_file.string() + "-wal");
        std::error_code ec;
        fs::remove(building.string() + "-shm", ec);
        sync_path(building.string(), false);
        fs::rename(building, final_file);
        sync_path(folder.string(), true);  // the rename lasts
    } catch (...) {
        std::error_code ec;
        fs::remove_all(folder, ec);
        throw;
    }
    return final_file.string();
}

}

int free_restore_number(const std::string& data_folder)
{
    int n = kFirstRestoreNumber;
    while (exists_as_anything(fs::path(data_folder) / std::to_string(n))) ++n;
    return n;
}

std::vector<std::string> backup_files(const std::string& folder)
{
    std::vector<std::string> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        // Plain files only: a pipe or a link named x.db is not offered.
        if (it->path().extension() == ".db" && is_plain_file(it->path().string())) out.push_back(it->path().string());
    }
    // The folder's own order is arbitrary here; by name, a company's backups follow their time stamps.
    std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
        return fs::path(a).filename() < fs::path(b).filename();
    });
    return out;
}

namespace {

// Says what the restore made and leaves the open company for the list; a signed-in user
// is asked whether the new company goes online.
void restored(App& app, const std::string& db_path, const std::vector<SchemaObject>& removed)
{
    const std::string number = fs::path(db_path).parent_path().filename().string();
    std::string text = "Restored as a new company (" + number + "). Nothing existing was overwritten.";
    if (!removed.empty()) text += " Removed what this program did not make: " + describe_objects(removed, 6) + ".";
    app.status(text, false);
    if (app.company_open)
        app.close_company();
    else
        app.show_company_list();
    if (app.account.signed_in && !app.account.pending) {
        app.confirm(
            "Put the restored company online?",
            [&app, db_path] {
                app.sync_mode = "restore";
                app.open_company(db_path);
                app.ui->upload_company(app);
            },
            nullptr);
    }
}

}

std::string restore_file(App& app, const std::string& file)
{
    if (!app.can("restore_data")) {
        app.status(app.refusal("restore_data"), true);
        return {};
    }
    std::error_code ec;
    const uintmax_t bytes = fs::file_size(file, ec);
    if (ec || bytes < kBooksCopiedAtOnce) {
        std::string db_path;
        std::vector<SchemaObject> removed;
        try {
            db_path = make_company_from(app.settings.data_dir, file, removed);
        } catch (const std::exception& e) {
            app.status(e.what(), true);
            return {};
        }
        restored(app, db_path, removed);
        return db_path;
    }
    // Large books are copied, checked and brought up to date on a worker behind the wait.
    struct Made {
        std::string db_path;
        std::vector<SchemaObject> removed;
    };
    auto made = std::make_shared<Made>();
    App* a = &app;
    app.wait_job(
        "Restoring " + fs::path(file).filename().string(),
        "Copying and checking the backup - this can take a moment on big books",
        [made, data = app.settings.data_dir, file] { made->db_path = make_company_from(data, file, made->removed); },
        [a, made](const std::string& failure) {
            if (failure.empty()) restored(*a, made->db_path, made->removed);
            else a->status(failure, true);
            a->repaint();
        });
    return {};
}

void list_backups(App& app, const std::string& source_folder)
{
    const std::string src = trim(source_folder);
    std::vector<std::string> files = backup_files(src);
    if (files.empty()) throw std::runtime_error("No backups (.db) found in " + src);

    std::vector<MenuEntry> rows;
    for (const std::string& path : files) {
        rows.push_back(MenuEntry{fs::path(path).filename().string(), [&app, path] {
                                     app.pop();
                                     app.confirm("Restore this backup as a new company?",
                                                 [&app, path] { restore_file(app, path); }, nullptr);
                                 }});
    }
    std::unique_ptr<Screen> picker = app.ui->make_menu(app, "Select backup to restore", std::move(rows), false);
    app.settings.backup_dir = src;
    app.pop();
    app.push(std::move(picker));
}

void restore_company(App& app)
{
    app.require_perm("restore_data");
    ShellForm form;
    form.title = "Restore";
    form.popup = true;
    form.panel_width = 760;
    form.confirm_text = "";
    form.notes = {"The backup is restored as a NEW company with its own number; nothing existing is overwritten."};
    form.values["dst"] = app.settings.data_dir;
    form.values["src"] = app.settings.backup_dir;
    form.fields.push_back(
        ShellField{.key = "dst", .label = "Destination (data path)", .kind = kFieldDisplay, .width = 260});
    form.fields.push_back(ShellField{.key = "src", .label = "Source (backup folder)", .kind = kFieldText, .width = 440});
    form.accept = [&app](const std::map<std::string, std::string>& values) {
        auto it = values.find("src");
        list_backups(app, it == values.end() ? std::string() : it->second);
    };
    push_form(app, std::move(form));
}
