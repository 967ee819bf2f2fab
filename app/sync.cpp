// The shell's hooks for the shared company and for WhatsApp, all on the
// window's thread: a short sync after a run of keys, the documents pulled
// from other users applied once no entry is open, the window thread's copy of
// the online session, and the watch that pastes a shared PDF into WhatsApp.
#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "app/app.h"
#include "app/online.h"
#include "app/painter.h"
#include "app/wait_texts.h"
#include "cloud/office.h"
#include "cloud/sync.h"
#include "core/capture.h"
#include "core/schema.h"
#include "platform/clock.h"
#include "platform/desktop.h"

namespace {

// The pause after the last key before a sync starts, and the paste watch.
constexpr unsigned kSyncDelayMs = 600;
constexpr uint64_t kWhatsAppSteadyMs = 2500;

// Pulled documents from which the apply goes to a worker behind the wait screen: fewer
// take the window's thread well under a tenth of a second on a quiet machine.
constexpr size_t kPulledOnWorker = 500;

// What one apply did, on the status line: each failure once (history keeps them all).
void tell_applied(App& app, const docsync::ApplyResult& result)
{
    if (!result.set_aside.empty())
        app.status("Sync: " + std::to_string(result.set_aside.size()) +
                       " change(s) from other users failed on every try and were set aside - " +
                       result.set_aside.front(),
                   true);
    else if (!result.new_problems.empty())
        app.status("Sync: " + std::to_string(result.new_problems.size()) +
                       " change(s) from other users could not be applied - " + result.new_problems.front(),
                   true);
}

// Pulled documents on their way through a worker; freed there, not on the window's thread.
struct PulledApply {
    std::vector<docsync::Doc> docs;
    docsync::ApplyResult result;
};

}

bool is_whatsapp_title(std::string_view title)
{
    // WhatsApp Web counts unread chats in front of its title: "(3) WhatsApp".
    if (title.size() > 2 && title[0] == '(') {
        size_t close = title.find(") ");
        bool digits = close != std::string_view::npos && close > 1;
        for (size_t i = 1; digits && i < close; ++i)
            digits = title[i] >= '0' && title[i] <= '9';
        if (digits)
            title.remove_prefix(close + 2);
    }
    constexpr std::string_view word = "WhatsApp";
    if (title.substr(0, word.size()) != word)
        return false;
    if (title.size() == word.size())
        return true;
    unsigned char next = static_cast<unsigned char>(title[word.size()]);
    bool word_goes_on = (next >= 'A' && next <= 'Z') || (next >= 'a' && next <= 'z') || (next >= '0' && next <= '9') ||
                        next == '_' || next >= 0x80;
    return !word_goes_on;
}

void App::schedule_sync()
{
    if (waiting()) return; // the wait's end is followed by a key or a reload that asks again
    if (!company_open || company.online.id.empty() || !account.signed_in || account.pending)
        return;
    if (company.pulled_waiting && !any_editing())
        apply_pulled();
    if (!sync_running && docsync::pending_count(books.db) > 0)
        set_timer(kTimerSyncOnce, kSyncDelayMs);
}

void App::apply_pulled()
{
    // Nothing is applied inside a batch's open savepoint: the next key after its commit does
    // it; nor during a wait, whose end is followed by a key or a sync that asks again.
    if (!company.pulled_waiting || !company_open || books.db.in_transaction() || waiting())
        return;
    std::vector<docsync::Doc> docs = std::move(company.pulled);
    company.pulled.clear();
    company.pulled_waiting = false;
    if (docs.size() >= kPulledOnWorker) {
        auto job = std::make_shared<PulledApply>();
        job->docs = std::move(docs);
        const std::string path = books.path;
        const int64_t rev = company.pulled_rev;
        wait_job(
            kPulledWait, kPulledWhy,
            [this, job, path, rev] {
                try {
                    with_own_books(path, [&](Books& own) {
                        job->result = docsync::apply_docs_in_pieces(own.db, job->docs, rev);
                    });
                } catch (...) {
                    std::vector<docsync::Doc>().swap(job->docs);
                    throw;
                }
                std::vector<docsync::Doc>().swap(job->docs);
            },
            [this, job](const std::string& failure) {
                // Pieces may be kept even when a later one failed: the masters are read again.
                try {
                    books.load_masters();
                } catch (const std::exception& e) {
                    status(std::string("Sync: ") + e.what(), true);
                }
                if (Screen* s = top()) s->reload();
                if (!failure.empty())
                    status("Sync: " + failure, true);
                else
                    tell_applied(*this, job->result);
                repaint();
            });
        return;
    }
    try {
        // The revision is stored in the apply's own savepoint, and only up to a document
        // that failed: that one is pulled again by the next sync.
        const docsync::ApplyResult result = docsync::apply_docs(books.db, docs, company.pulled_rev);
        if (result.applied + result.deleted > 0) {
            books.load_masters();
            if (Screen* s = top())
                s->reload();
        }
        tell_applied(*this, result);
    } catch (const std::exception& e) {
        status(std::string("Sync: ") + e.what(), true);
    }
    repaint();
}

namespace {

// What one sync brought back, shared by its job and its completion.
struct SyncOutcome {
    bool sent = false;
    std::vector<docsync::Doc> pulled;
    int64_t top_rev = 0;
    std::string error;
    int32_t status = -1;
    std::vector<cloud::Company> companies;
    bool listed = false;     // the company list was refreshed
    std::string list_error;  // or its refresh failed: what was sent and pulled stands
    int32_t list_status = -1;
};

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
    bool refresh = plat::tick_ms() % 10 == 0;
    try {
        *batch = docsync::read_outbox(books.db, 200, max_id);
        from = docsync::stored_rev(books.db);
        // A company list that could not be refreshed last time is asked for again.
        if (meta_get(books.db, "sync_list_due", "") == "1") refresh = true;
    } catch (const std::exception&) {
        return; // the next trigger tries again
    }
    if (company.pulled_waiting) from = std::max(from, company.pulled_rev);
    const std::string mode = sync_mode;
    const std::string online_id = company.online.id;
    const int64_t serial = books.db.open_serial();
    const uint64_t list_version = account.companies_version;
    auto out = std::make_shared<SyncOutcome>();
    sync_running = true;
    repaint();

    auto work = [this, batch, out, mode, online_id, from, refresh] {
        try {
            if (!batch->empty()) cloud::put_docs(cloud, online_id, *batch, mode);
            out->sent = true; // the server took the batch
            out->pulled = cloud::pull(cloud, online_id, from, out->top_rev);
            if (refresh) {
                // The list rides along with the sync: its failure leaves what was sent and pulled standing.
                try {
                    out->companies = cloud::my_companies(cloud);
                    out->listed = true;
                } catch (const cloud::Error& e) {
                    out->list_error = e.what();
                    out->list_status = e.status;
                } catch (const std::exception& e) {
                    out->list_error = *e.what() ? e.what() : "Unexpected error";
                }
            }
        } catch (const cloud::Error& e) {
            out->error = e.what();
            out->status = e.status;
        } catch (const std::exception& e) {
            out->error = *e.what() ? e.what() : "Unexpected error";
        }
    };
    auto done = [this, batch, out, online_id, from, max_id, serial, list_version](const std::string& failure) {
        sync_running = false;
        if (out->error.empty() && !failure.empty()) out->error = failure;
        // Another company, or the same one opened again: nothing of this sync belongs to it.
        if (!company_open || company.online.id != online_id || books.db.open_serial() != serial) {
            repaint();
            return;
        }
        bool apply_now = false;
        try {
            if (out->sent && max_id != 0) docsync::ack_outbox(books.db, max_id);
            // A list changed since the sync began (a company made online) is newer than the one it brought.
            if (!out->companies.empty() && account.companies_version == list_version) {
                account.companies = out->companies;
                ++account.companies_version;
                for (const cloud::Company& c : out->companies)
                    if (c.id == online_id) company.online = c;
                // The session file keeps the list, as sign-in writes it.
                try {
                    save_session(*this);
                } catch (const std::exception&) {
                }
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
                    apply_now = !any_editing();
                } else if (!company.pulled_waiting) {
                    meta_set(books.db, "sync_rev", std::to_string(std::max(out->top_rev, from)));
                } else {
                    company.pulled_rev = std::max(company.pulled_rev, out->top_rev);
                    apply_now = !any_editing();
                }
                if (docsync::pending_count(books.db) > 0) set_timer(kTimerSyncOnce, 200);
            }
            // A failed list refresh is only noted; the next sync asks again.
            if (!out->list_error.empty()) {
                meta_set(books.db, "sync_list_due", "1");
                books.log_history("Sync", "Company list not refreshed", company.online.name, out->list_error);
                if (out->list_status == 401)
                    status("Session expired - please sign in again (Alt+K > Sign out, then sign in)", true);
            } else if (out->listed && meta_get(books.db, "sync_list_due", "") == "1") {
                meta_set(books.db, "sync_list_due", "0");
            }
            // Last: a long apply puts up the wait screen, after which the window's thread
            // leaves the books alone.
            if (apply_now) apply_pulled();
        } catch (const std::exception&) {
            // The rows stay queued and the stored revision unchanged; the next sync tries again.
        }
        repaint();
    };
    // When no worker can start, run_bg says so; the flag must not keep every later sync out.
    if (!run_bg(work, done, true)) sync_running = false;
}

bool App::snapshot_session()
{
    std::unique_lock<std::shared_mutex> held(lock, std::try_to_lock);
    if (!held.owns_lock())
        return false;
    account.email = cloud.email;
    account.name = cloud.full_name;
    account.user = cloud.user_id;
    account.refresh = cloud.refresh_token;
    account.server = cloud.base_url;
    account.admin = cloud.is_admin;
    account.signed_in = !cloud.refresh_token.empty() && cloud.factor_id.empty();
    return true;
}

void App::arm_whatsapp_paste()
{
    whatsapp_until = plat::tick_ms() + 20000;
    whatsapp_seen = 0;
    set_timer(kTimerWhatsApp, 400);
}

void App::whatsapp_watch()
{
    uint64_t now = plat::tick_ms();
    auto stop = [this] {
        kill_timer(kTimerWhatsApp);
        whatsapp_until = 0;
        whatsapp_seen = 0;
    };
    if (whatsapp_until == 0 || whatsapp_until < now) {
        stop();
        return;
    }
    if (!is_whatsapp_title(plat::desktop().front_title())) {
        whatsapp_seen = 0;
        return;
    }
    if (whatsapp_seen == 0) {
        whatsapp_seen = now;
        return;
    }
    if (now - whatsapp_seen < kWhatsAppSteadyMs)
        return;
    // Looked at again just before the keys go: the user may have switched
    // windows since this tick began.
    if (!is_whatsapp_title(plat::desktop().front_title())) {
        whatsapp_seen = 0;
        return;
    }
    plat::desktop().send_paste();
    stop();
}
