/*
 * Gives a company its online counterpart, either by making both or by moving the open one. Both
 * paths first create the online company in the background, because its number names the local
 * folder. The window's thread then makes or renames that folder, the books are linked and queued
 * whole, and the company is opened together with its online record. Once the online company exists
 * it joins the account's list even when a later local step fails, and the status line then tells
 * the user where to open it.
 */
#include "ui/classic/tally/online_company.h"

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

#include "app/app.h"
#include "app/online.h"
#include "cloud/office.h"
#include "core/capture.h"
#include "core/company.h"

namespace fs = std::filesystem;

namespace {

// Links the books to the online company and queues every record for upload, all or nothing.
void link_books(Books& b, const cloud::Company& online)
{
    Tx tx(b.db);
    b.meta_set("sync_company", online.id);
    b.meta_set("sync_rev", "0");
    // Emptied before queueing, so the outbox holds only what queue_all puts there and nothing left
    // from earlier.
    docsync::clear_outbox(b.db);
    docsync::queue_all(b.db);
    tx.commit();
}

// Links books the window has not opened yet, through a Books of its own that is closed again
// before the caller opens the company.
void link_books(const std::string& path, const cloud::Company& online)
{
    Books b;
    b.open(path);
    link_books(b, online);
    b.db.close();
}

// The online company joins the account's list (kept in the session file).
void remember(App& app, const cloud::Company& online)
{
    app.account.companies.push_back(online);
    ++app.account.companies_version;
    try {
        // The list in memory has already changed by now, so a session file that cannot be written
        // only puts its error on the status line and the caller carries on.
        save_session(app);
    } catch (const std::exception& e) {
        app.status(e.what(), true);
    }
}

std::string stays_online(const std::string& error, const cloud::Company& online)
{
    return error + "; " + online.name + " stays online as No. " + std::to_string(online.number) +
           ": open it from the online list";
}

// A folder name of ours: a positive number.
int folder_number(const cloud::Company& online)
{
    // The upper bound is the largest 32-bit int, so the cast below cannot change the number:
    // 2147483648 throws, as do 0 and negatives.
    if (online.number <= 0 || online.number > 2147483647)
        throw std::runtime_error("The online account gave no valid company number (" + std::to_string(online.number) +
                                 ")");
    return int(online.number);
}

}

Json company_info_json(const CompanyInfo& info)
{
    Json j = Json::make_object();
    j.set("state", Json::make_string(info.state));
    j.set("gstin", Json::make_string(info.gstin));
    j.set("fy_from", Json::make_number(std::to_string(info.fy_from)));
    j.set("books_from", Json::make_number(std::to_string(info.books_from)));
    return j;
}

// Without an online configuration it returns at once. `done` runs only after the books are made
// and linked, not after a failure.
void create_online_company(App& app, CompanyInfo info, std::function<void()> done)
{
    if (!online_configured(app)) return;
    App* a = &app;
    const Json details = company_info_json(info);
    // Shared by both callbacks: the background work fills it and the window's callback reads it
    // after this function has returned.
    auto made = std::make_shared<cloud::Company>();
    const std::string name = info.name;
    a->busy(
        "Creating " + name + " online", [a, made, name, details] { *made = cloud::create_company(a->cloud, name, details); },
        [a, made, info, done]() mutable {
            const cloud::Company online = *made;
            std::string path;
            try {
                path = create_books(a->settings.data_dir, info, folder_number(online));
                link_books(path, online);
            } catch (const std::exception& e) {
                remember(*a, online);
                a->status(stays_online(e.what(), online), true);
                return;
            }
            remember(*a, online);
            a->company.online = online;
            a->open_company(path, &online);
            a->status("Company created online: " + info.name + " (No. " + std::to_string(online.number) + ")", false);
            if (done) done();
        },
        nullptr);
}

void upload_company(App& app)
{
    if (!app.company_open || !app.company.online.id.empty()) return;
    if (!online_session(app)) {
        app.status("Sign in first", true);
        return;
    }
    App* a = &app;
    const CompanyInfo info = app.books.info;
    const Json details = company_info_json(info);
    auto made = std::make_shared<cloud::Company>();
    a->busy(
        "Moving " + info.name + " online",
        [a, made, name = info.name, details] { *made = cloud::create_company(a->cloud, name, details); },
        [a, made] {
            const cloud::Company online = *made;
            // The whole folder around the database moves, not just the database file.
            const fs::path old_db = a->books.info.path;
            const fs::path old_dir = old_db.parent_path();
            fs::path new_dir;
            bool closed = false;
            try {
                new_dir = fs::path(a->settings.data_dir) / std::to_string(folder_number(online));
                // The target is checked before anything closes or moves.
                std::error_code ec;
                // symlink_status does not follow links, so even a link whose target is gone counts
                // as taken.
                if (fs::exists(fs::symlink_status(new_dir, ec)))
                    throw std::runtime_error("Data folder " + std::to_string(online.number) + " already exists");
                // The database is closed before the rename because Windows does not let a folder
                // move while a file in it is open.
                a->books.db.close();
                a->company_open = false;
                closed = true;
                fs::rename(old_dir, new_dir, ec);
                if (ec) throw std::runtime_error("Could not move the data folder: " + ec.message());
            } catch (const std::exception& e) {
                // Only a failed rename gets here with the books closed; the folder is then still
                // in its old place, so the old path opens again.
                if (closed) a->open_company(old_db.string());
                remember(*a, online);
                a->status(stays_online(e.what(), online), true);
                return;
            }
            // Every record is queued on a worker: a large company takes a while.
            const std::string path = (new_dir / "books.db").string();
            a->wait_job(
                "Moving " + online.name + " online", kUploadWhy,
                [a, path, online] { a->with_own_books(path, [&](Books& b) { link_books(b, online); }); },
                [a, online, path, old_db, old_dir, new_dir](const std::string& failure) {
                    if (failure.empty()) {
                        if (a->sync_mode == "edit") a->sync_mode = "import";
                        remember(*a, online);
                        a->company.online = online;
                        a->open_company(path, &online);
                        a->status("Uploading " + a->books.info.name + " - it stays usable while it uploads", false);
                    } else {
                        std::error_code ec;
                        // The folder takes its old name back before the reopening, since old_db
                        // points into it.
                        fs::rename(new_dir, old_dir, ec);
                        a->open_company(old_db.string());
                        remember(*a, online);
                        a->status(stays_online(failure, online), true);
                    }
                    a->repaint();
                });
        },
        nullptr);
}
