// The session file, sign-out and opening an online company.
//
// session.dat holds, protected for this user, one compact JSON object:
// email, refresh, user, name, admin, server, companies [{id, number, name,
// role, perms}]. The access token is never stored.
#include "app/online.h"

#include <filesystem>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <system_error>

#include "app/app.h"
#include "app/protected_file.h"
#include "cloud/office.h"
#include "core/capture.h"
#include "core/company.h"

namespace fs = std::filesystem;

namespace {

Json company_json(const cloud::Company& c)
{
    Json o = Json::make_object();
    o.set("id", Json::make_string(c.id));
    o.set("number", Json::make_number(std::to_string(c.number)));
    o.set("name", Json::make_string(c.name));
    o.set("role", Json::make_string(c.role));
    Json perms = Json::make_array();
    for (const std::string& p : c.perms) perms.items.push_back(Json::make_string(p));  // a set: ascending
    o.set("perms", std::move(perms));
    return o;
}

// A download's documents and what writing them met, on the worker.
struct Download {
    std::vector<docsync::Doc> docs;
    int64_t rev = 0;
    std::string problem;
};

}

bool online_session(const App& app) { return app.account.signed_in && !app.account.pending; }

bool online_configured(App& app)
{
    if (!app.cloud.base_url.empty()) return true;
    app.status(cloud::no_account, true);
    return false;
}

void save_session(App& app)
{
    if (app.account.path.empty()) return;
    const bool current = app.snapshot_session();
    std::lock_guard<std::mutex> writing(app.session_file_lock);
    if (!app.account.signed_in) {
        app.newest_refresh.clear();
        std::error_code ec;
        fs::remove(app.account.path, ec);
        return;
    }
    // A job holding the client may have refreshed the tokens since the copy was taken.
    if (current || app.newest_refresh.empty()) app.newest_refresh = app.account.refresh;
    Json s = Json::make_object();
    s.set("email", Json::make_string(app.account.email));
    s.set("refresh", Json::make_string(app.newest_refresh));
    s.set("user", Json::make_string(app.account.user));
    s.set("name", Json::make_string(app.account.name));
    s.set("admin", Json::make_bool(app.account.admin));
    s.set("server", Json::make_string(app.account.server));
    Json list = Json::make_array();
    for (const cloud::Company& c : app.account.companies) list.items.push_back(company_json(c));
    s.set("companies", std::move(list));
    fs::create_directories(fs::path(app.account.path).parent_path());
    (void)protect_to_file(app.account.path, json_dump(s));
}

namespace {

// Runs on the thread whose request refreshed the tokens, holding the client: the session
// file takes the new refresh token at once, since the server no longer takes the old one
// and the program may end before its next save.
void keep_refreshed_token(App& app)
{
    std::lock_guard<std::mutex> writing(app.session_file_lock);
    app.newest_refresh = app.cloud.refresh_token;
    if (app.account.path.empty() || app.cloud.refresh_token.empty()) return;
    const std::string text = unprotect_from_file(app.account.path);
    if (text.empty()) return;  // no session saved yet: its first save writes the token
    try {
        Json s = json_read(text);
        if (cloud::json_text(s.get("server")) != app.cloud.base_url ||
            cloud::json_text(s.get("user")) != app.cloud.user_id)
            return;
        s.set("refresh", Json::make_string(app.cloud.refresh_token));
        (void)protect_to_file(app.account.path, json_dump(s));
    } catch (const std::exception&) {
    }
}

}

bool load_session(App& app)
{
    App* a = &app;
    app.cloud.on_refresh = [a] { keep_refreshed_token(*a); };
    if (app.account.path.empty()) return false;
    const std::string text = unprotect_from_file(app.account.path);
    if (text.empty()) return false;
    Json s;
    try {
        s = json_read(text);
    } catch (const std::exception&) {
        return false;
    }
    if (s.get("server").kind != Json::Kind::String || s.get("server").text != app.cloud.base_url) return false;
    if (app.cloud.base_url.empty()) return false;
    app.cloud.email = cloud::json_text(s.get("email"));
    app.cloud.refresh_token = cloud::json_text(s.get("refresh"));
    app.cloud.user_id = cloud::json_text(s.get("user"));
    app.cloud.full_name = cloud::json_text(s.get("name"));
    app.cloud.is_admin = cloud::json_flag(s.get("admin"));
    app.cloud.access_token.clear();
    app.cloud.expires_at = 0;
    app.account.companies.clear();
    ++app.account.companies_version;
    const Json& list = s.get("companies");
    if (list.kind == Json::Kind::Array)
        for (const Json& o : list.items) {
            cloud::Company c;
            c.id = cloud::json_text(o.get("id"));
            c.name = cloud::json_text(o.get("name"));
            c.role = cloud::json_text(o.get("role"));
            c.number = cloud::json_int(o.get("number"));
            const Json& perms = o.get("perms");
            if (perms.kind == Json::Kind::Array)
                for (const Json& p : perms.items) c.perms.insert(cloud::json_text(p));
            app.account.companies.push_back(std::move(c));
        }
    app.snapshot_session();
    return !app.cloud.refresh_token.empty() && app.cloud.factor_id.empty();
}

void sign_out(App& app)
{
    if (app.company_open) app.close_company();
    {
        std::unique_lock hold(app.lock);
        cloud::sign_out(app.cloud);
    }
    if (!app.snapshot_session()) {
        // A worker holds the account just now; signed out is known all the same.
        app.account.signed_in = false;
        app.account.refresh.clear();
    }
    app.account.companies.clear();
    ++app.account.companies_version;
    try {
        save_session(app);
    } catch (const std::exception& e) {
        app.status(e.what(), true);
    }
    app.pop_all();
    app.push(app.ui->make_company_select(app));
}

void open_online(App& app, const cloud::Company& company)
{
    // The folder is named by the company's number: only a positive one names a
    // folder of ours.
    if (company.number <= 0 || company.number > 2147483647) {
        app.status("The online company has no valid number (" + std::to_string(company.number) + ")", true);
        return;
    }
    const std::string number = std::to_string(company.number);
    const fs::path folder = fs::path(app.settings.data_dir) / number;
    const std::string path = (folder / "books.db").string();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(folder, ec)) || fs::exists(fs::symlink_status(path, ec))) {
        std::string linked;
        bool found = false;
        for (const CompanyInfo& c : list_companies(app.settings.data_dir))
            if (fs::path(c.path) == fs::path(path)) {
                found = true;
                linked = c.sync_company;
            }
        if (found && !company.id.empty() && linked == company.id) {
            app.open_company(path, &company);
            return;
        }
        app.status("Data folder " + number + " holds a different company. Move it away and try again.", true);
        return;
    }
    if (!app.account.signed_in) {
        app.status("Connect to the internet once to download this company", true);
        return;
    }

    // The download's folder: made here, so it alone is removed when the download fails.
    try {
        CompanyInfo info;
        info.name = company.name;
        create_books(app.settings.data_dir, info, int(company.number));
        Books b;
        b.open(path);
        b.meta_set("sync_company", company.id);
        b.meta_set("sync_rev", "0");
        docsync::clear_outbox(b.db);
        b.db.close();
    } catch (const std::exception& e) {
        app.status(e.what(), true);
        return;
    }

    App* a = &app;
    auto got = std::make_shared<Download>();
    const std::string id = company.id;
    const fs::path made = folder;
    a->busy(
        "Downloading " + company.name,
        [a, got, id, path] {
            got->docs = cloud::pull(a->cloud, id, 0, got->rev);
            // The books are written here too: a large company takes a while.
            a->with_own_books(path, [&](Books& b) {
                // The revision is stored with the documents, below one that failed: the first
                // sync pulls that one again.
                const docsync::ApplyResult r = docsync::apply_docs(b.db, got->docs, got->rev);
                if (!r.problems.empty())
                    got->problem = "Downloaded with " + std::to_string(r.problems.size()) + " problem(s): " + r.problems[0];
            });
            got->docs = {};
        },
        [a, got, company, path] {
            a->open_company(path, &company);
            // A problem is said last, so that "ready" does not hide it.
            if (!got->problem.empty())
                a->status(got->problem, true);
            else if (a->company_open)
                a->status("Company ready: " + a->books.info.name, false);
        },
        [a, made](const std::string& error) {
            // Only the folder this download made, and never through a link.
            std::error_code ec2;
            if (fs::is_directory(fs::symlink_status(made, ec2))) fs::remove_all(made, ec2);
            a->status(error, true);
        });
}
