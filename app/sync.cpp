// FIXME: stand-ins for the sync and WhatsApp hooks of the shell.
#include "app/app.h"
#include "app/painter.h"
#include "cloud/office.h"
#include "core/capture.h"
#include "core/schema.h"
#include "platform/clock.h"

#include <memory>

// FIXME: sync and WhatsApp hooks.
void App::schedule_sync() {}

namespace {

// What one sync brought back, shared by its job and its completion.
struct SyncOutcome {
    bool sent = false;
    std::vector<docsync::Doc> pulled;
    int64_t top_rev = 0;
    std::string error;
    int32_t status = -1;
    std::vector<cloud::Company> companies;
};

// Applies the parked documents and stores their revision in the same savepoint; a
// document that failed keeps the stored revision below it, so it comes again.
void apply_parked(App& app)
{
    if (!app.company_open || !app.company.pulled_waiting || app.books.db.in_transaction()) return;
    std::vector<docsync::Doc> docs = std::move(app.company.pulled);
    app.company.pulled.clear();
    app.company.pulled_waiting = false;
    try {
        const docsync::ApplyResult r = docsync::apply_docs(app.books.db, docs, app.company.pulled_rev);
        if (r.applied > 0 || r.deleted > 0) {
            app.books.load_masters();
            if (app.top()) app.top()->reload();
        }
        // Each failure is shown once; history keeps them all.
        if (!r.new_problems.empty())
            app.status(std::to_string(r.new_problems.size()) + " change(s) from the server could not be applied: " +
                           r.new_problems.front(),
                       true);
    } catch (const std::exception& e) {
        app.status(e.what(), true);
    }
    app.repaint();
}

// A push refused for lack of permission: every change made here (the refused batch and
// what still waits) is kept aside with its data before the queue is emptied, and the
// copy is pulled again from the start.
void keep_aside(App& app, const std::vector<docsync::Doc>& batch, const std::string& message)
{
    Db& db = app.books.db;
    std::vector<docsync::Doc> all = batch;
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& d : all) seen.insert({d.kind, d.uid});
    int64_t max_id = 0;
    for (const auto& d : docsync::read_outbox(db, 1 << 30, max_id))
        if (seen.insert({d.kind, d.uid}).second) all.push_back(d);
    Tx tx(db);
    docsync::keep_refused(db, all, message);
    docsync::clear_outbox(db);
    meta_set(db, "sync_rev", "0");
    tx.commit();
    app.status("Not saved online: " + message + ". Your copy was refreshed from the server; " +
                   std::to_string(all.size()) + " change(s) made here were kept aside, not sent.",
               true);
    app.set_timer(kTimerSyncOnce, 300);
}

}

void App::sync_now()
{
    if (sync_running || !account.signed_in || company.online.id.empty() || !company_open) return;
    // A batch keeps its savepoint open between steps; what it may still roll back is never
    // sent, and nothing is applied inside it: the sync waits for the commit.
    if (books.db.in_transaction()) {
        set_timer(kTimerSyncOnce, 600);
        return;
    }
    auto batch = std::make_shared<std::vector<docsync::Doc>>();
    int64_t max_id = 0, from = 0;
    try {
        *batch = docsync::read_outbox(books.db, 200, max_id);
        from = docsync::stored_rev(books.db);
    } catch (const std::exception&) {
        return; // the next trigger tries again
    }
    if (company.pulled_waiting) from = std::max(from, company.pulled_rev);
    const std::string mode = sync_mode;
    const std::string online_id = company.online.id;
    const int64_t serial = books.db.open_serial();
    const bool refresh = plat::tick_ms() % 10 == 0;
    auto out = std::make_shared<SyncOutcome>();
    sync_running = true;
    repaint();

    auto work = [this, batch, out, mode, online_id, from, refresh] {
        try {
            if (!batch->empty()) cloud::put_docs(cloud, online_id, *batch, mode);
            out->sent = true; // the server took the batch
            out->pulled = cloud::pull(cloud, online_id, from, out->top_rev);
            if (refresh) out->companies = cloud::my_companies(cloud);
        } catch (const cloud::Error& e) {
            out->error = e.what();
            out->status = e.status;
        } catch (const std::exception& e) {
            out->error = *e.what() ? e.what() : "Unexpected error";
        }
    };
    auto done = [this, batch, out, online_id, from, max_id, serial](const std::string& failure) {
        sync_running = false;
        if (out->error.empty() && !failure.empty()) out->error = failure;
        // Another company, or the same one opened again: nothing of this sync belongs to it.
        if (!company_open || company.online.id != online_id || books.db.open_serial() != serial) {
            repaint();
            return;
        }
        try {
            if (out->sent && max_id != 0) docsync::ack_outbox(books.db, max_id);
            if (!out->companies.empty()) {
                account.companies = out->companies;
                for (const cloud::Company& c : out->companies)
                    if (c.id == online_id) company.online = c;
            }
            if (!out->error.empty()) {
                if (out->error.rfind("No permission", 0) == 0) keep_aside(*this, *batch, out->error);
                else if (out->status == 401) status("Session expired - please sign in again (Alt+K > Sign out, then sign in)", true);
            } else {
                if (docsync::pending_count(books.db) == 0) sync_mode = "edit";
                if (!out->pulled.empty()) {
                    company.pulled_rev = company.pulled_waiting ? std::max(company.pulled_rev, out->top_rev) : out->top_rev;
                    for (auto& d : out->pulled) company.pulled.push_back(std::move(d));
                    company.pulled_waiting = true;
                    if (!any_editing()) apply_parked(*this);
                } else if (!company.pulled_waiting) {
                    meta_set(books.db, "sync_rev", std::to_string(std::max(out->top_rev, from)));
                } else {
                    company.pulled_rev = std::max(company.pulled_rev, out->top_rev);
                    if (!any_editing()) apply_parked(*this);
                }
                if (docsync::pending_count(books.db) > 0) set_timer(kTimerSyncOnce, 200);
            }
        } catch (const std::exception&) {
            // The rows stay queued and the stored revision unchanged; the next sync tries again.
        }
        repaint();
    };
    // When no worker can start, run_bg says so; the flag must not keep every later sync out.
    if (!run_bg(work, done, true)) sync_running = false;
}

void App::snapshot_session() {}

void App::whatsapp_watch()
{
    kill_timer(kTimerWhatsApp);
    whatsapp_until = 0;
    whatsapp_seen = 0;
}
