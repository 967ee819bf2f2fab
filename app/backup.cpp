// Company backup: the form and the copy of one company of the data folder into a
// single compacted file (`copy_books`, "VACUUM INTO" with the path bound, so any
// folder name works, quotes included), written under a temporary name, readable by
// its owner only, and named as the backup only when whole. The open company is
// copied through its own connection; any other company through a connection that
// lives only for the copy, or, when its local users ask for a login, after that
// login. Under a role only the open company is offered.
#include "app/backup.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/app.h"
#include "app/shell_forms.h"
#include "core/company.h"
#include "core/company_files.h"
#include "core/db.h"
#include "platform/clock.h"
#include "util/text.h"

namespace fs = std::filesystem;

std::string company_number(const std::string& db_path) { return fs::path(db_path).parent_path().filename().string(); }

std::string company_label(const CompanyInfo& company)
{
    return company.name + " (" + company_number(company.path) + ")";
}

std::string backup_file_name(const std::string& company_name, const std::string& number, const std::string& stamp)
{
    std::string safe = company_name;
    for (char& c : safe) {
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!keep) c = '_';
    }
    return safe + "-" + number + "-" + stamp + ".db";
}

std::string backup_stamp()
{
    plat::LocalTime t = plat::local_time(plat::unix_time());
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
    return buf;
}

namespace {

bool same_file(const std::string& a, const std::string& b)
{
    std::error_code ec;
    bool same = fs::equivalent(a, b, ec);
    if (!ec) return same;
    return fs::path(a).lexically_normal() == fs::path(b).lexically_normal();
}

// Whether the company at db_path has active local users, looked at read-only
// and without trusting the file's schema. A file that cannot be looked at is
// refused: the copy would fail on it too.
bool asks_login(const std::string& db_path)
{
    Db db;
    OpenOptions look;
    look.create = false;
    look.read_only = true;
    look.company = false;
    look.distrust = true;
    if (!db.try_open(db_path, look).empty()) throw std::runtime_error("cannot open " + db_path);
    if (db.scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='app_users'") == 0) return false;
    return db.scalar_int("SELECT COUNT(*) FROM app_users WHERE active=1") > 0;
}

// The file and its write-ahead log, in bytes (0 when they cannot be looked at).
uint64_t books_bytes(const std::string& db_path)
{
    uint64_t bytes = 0;
    for (const std::string& f : {db_path, db_path + "-wal"}) {
        std::error_code ec;
        const uintmax_t n = fs::file_size(f, ec);
        if (!ec) bytes += n;
    }
    return bytes;
}

// Copies the books at db_path into target: at once when they are small, else on a worker
// behind the wait (through a connection of its own), then `done` on the window's thread
// with the failure's message (empty when saved). True when it was done at once.
bool copy_books_then(App& app, const std::string& db_path, const std::string& target, Db* open_books,
                     const std::function<void(const std::string& failure)>& done)
{
    if (books_bytes(db_path) < kBooksCopiedAtOnce) {
        std::string failure;
        try {
            if (open_books) copy_books(*open_books, target);
            else copy_books(db_path, target);
        } catch (const std::exception& e) {
            failure = e.what();
        }
        done(failure);
        return true;
    }
    app.wait_job(
        "Taking a backup", "Copying the company's books - this can take a moment on big books",
        [db_path, target] { copy_books(db_path, target); },
        [&app, done](const std::string& failure) {
            done(failure);
            app.repaint();
        });
    return false;
}

// A company whose local users ask for a login is backed up only after it: it is
// opened behind the same login form as opening it, and a successful login takes
// the backup into dst instead of entering the company, which is closed again.
void backup_behind_login(App& app, const std::string& db_path, const std::string& dst)
{
    app.books.db.close();
    app.company_open = false;
    app.company.reset();
    try {
        app.books.open(db_path);
    } catch (...) {
        app.books.db.close();
        throw;
    }
    std::unique_ptr<Screen> login = app.ui->make_login(app);
    if (!login) {
        app.books.db.close();
        throw std::runtime_error("This company asks for a login, which is not available here");
    }
    App* a = &app;
    app.company.after_login = [a, dst] {
        const auto said = [a](const std::string& target, const std::string& failure) {
            a->close_company();
            if (failure.empty())
                a->status("Backup saved: " + target, false);
            else
                a->status(failure, true);
        };
        std::string target;
        try {
            a->require_perm("backup_data");
            target = (fs::path(dst) /
                      backup_file_name(a->books.info.name, company_number(a->books.path), backup_stamp()))
                         .string();
        } catch (const std::exception& e) {
            said(target, e.what());
            return;
        }
        copy_books_then(*a, a->books.path, target, &a->books.db, [a, dst, target, said](const std::string& failure) {
            if (failure.empty()) a->settings.backup_dir = dst;
            said(target, failure);
        });
    };
    app.show_company_list();
    app.push(std::move(login));
}

}

std::string perform_backup(App& app, const std::vector<CompanyInfo>& companies,
                           const std::map<std::string, std::string>& values)
{
    auto value = [&values](const char* key) {
        auto it = values.find(key);
        return it == values.end() ? std::string() : it->second;
    };

    const std::string chosen_label = value("co");
    const CompanyInfo* chosen = nullptr;
    for (const CompanyInfo& c : companies)
        if (company_label(c) == chosen_label) chosen = &c;
    if (!chosen) throw std::runtime_error("Select a company");
    const std::string db_path = chosen->path;

    // An empty destination would put the file wherever the program happens to run.
    const std::string dst = trim(value("dst"));
    if (dst.empty()) throw std::runtime_error("Enter a destination folder");
    std::error_code ec;
    fs::create_directories(dst, ec);  // a folder that cannot be made fails the copy below
    // Parts of earlier backups that were cut short (the program killed mid-copy) go.
    remove_stale_parts(dst);

    const std::string stamp = backup_stamp();
    std::string name;
    for (const CompanyInfo& c : companies)
        if (c.path == db_path) name = c.name;
    const std::string target = (fs::path(dst) / backup_file_name(name, company_number(db_path), stamp)).string();

    // A file already there is SQLite's to refuse and stays as it is.
    const bool open_one = app.company_open && same_file(app.books.path, db_path);
    if (open_one) {
        app.require_perm("backup_data");
    } else if (asks_login(db_path)) {
        // Another company's local users guard it as they guard opening it.
        if (app.company_open) throw std::runtime_error(name + " asks for a login: open it to take its backup");
        backup_behind_login(app, db_path, dst);
        return {};
    }
    // A company that went away is refused, not created. A copy made at once raises its
    // failure onto the form; one behind the wait says it on the status line, the form open.
    std::string failure;
    auto later = std::make_shared<bool>(false);
    App* a = &app;
    const bool at_once = copy_books_then(
        app, db_path, target, open_one ? &app.books.db : nullptr,
        [a, later, &failure, dst, target, form = app.top()](const std::string& failed) {
            if (failed.empty()) a->settings.backup_dir = dst;
            if (!*later) {
                failure = failed;
                return;
            }
            if (!failed.empty()) {
                a->status(failed, true);
                return;
            }
            if (a->top() == form) a->pop();
            a->status("Backup saved: " + target, false);
        });
    *later = true;
    if (!failure.empty()) throw std::runtime_error(failure);
    return at_once ? target : std::string();
}

void backup_company(App& app)
{
    std::vector<CompanyInfo> companies = list_companies(app.settings.data_dir);
    // Someone working under a role may back up only the company open for them.
    if (app.company_open && app.role_active()) companies = {app.books.info};
    if (companies.empty()) {
        app.status("No company in " + app.settings.data_dir, true);
        return;
    }

    ShellForm form;
    form.title = "Backup";
    form.popup = true;
    form.panel_width = 760;
    form.values["src"] = app.settings.data_dir;
    form.values["dst"] = app.settings.backup_dir;
    form.values["co"] = company_label(app.company_open ? app.books.info : companies.front());

    auto labels = std::make_shared<std::vector<std::string>>();
    for (const CompanyInfo& c : companies) labels->push_back(company_label(c));

    form.fields.push_back(ShellField{.key = "src", .label = "Source (data path)", .kind = kFieldDisplay, .width = 260});
    form.fields.push_back(ShellField{.key = "dst", .label = "Destination folder", .kind = kFieldText, .width = 440});
    form.fields.push_back(ShellField{.key = "co",
                                     .label = "Company",
                                     .kind = kFieldList,
                                     .width = 440,
                                     .list = [labels] { return *labels; },
                                     .list_title = "List of Companies"});
    form.accept = [&app, companies](const std::map<std::string, std::string>& values) {
        std::string target = perform_backup(app, companies, values);
        if (target.empty()) return;  // the company's login or the wait has taken the form's place
        app.pop();
        app.status("Backup saved: " + target, false);
    };
    push_form(app, std::move(form));
}
