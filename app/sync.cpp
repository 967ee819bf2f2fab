// The shell's hooks for the shared company and for WhatsApp, all on the
// window's thread: a short sync after a run of keys, the documents pulled
// from other users applied once no entry is open, the window thread's copy of
// the online session, and the watch that pastes a shared PDF into WhatsApp.
#include <charconv>
#include <exception>
#include <mutex>
#include <string>

#include "app/app.h"
#include "app/docsync_apply.h"
#include "app/painter.h"
#include "core/capture.h"
#include "platform/clock.h"
#include "platform/desktop.h"

namespace {

// The pause after the last key before a sync starts, and the paste watch.
constexpr unsigned kSyncDelayMs = 600;
constexpr uint64_t kWhatsAppSteadyMs = 2500;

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
    if (!company_open || company.online.id.empty() || !account.signed_in || account.pending)
        return;
    if (company.pulled_waiting && !any_editing())
        apply_pulled();
    if (!sync_running && docsync::pending_count(books.db) > 0)
        set_timer(kTimerSyncOnce, kSyncDelayMs);
}

void App::apply_pulled()
{
    if (!company.pulled_waiting || !company_open)
        return;
    std::vector<docsync::Doc> docs = std::move(company.pulled);
    company.pulled.clear();
    company.pulled_waiting = false;
    try {
        docsync::ApplyResult result = docsync::apply_docs(books.db, docs);
        // A change that failed here is pulled again by the next sync: the
        // revision moves on only when every document applied.
        if (result.problems.empty()) {
            char buf[24];
            auto end = std::to_chars(buf, buf + sizeof buf, company.pulled_rev).ptr;
            books.meta_set("sync_rev", std::string(buf, end));
        }
        if (result.applied + result.deleted > 0) {
            books.load_masters();
            if (Screen* s = top())
                s->reload();
        }
        if (!result.problems.empty())
            status("Sync: " + std::to_string(result.problems.size()) +
                       " change(s) from other users could not be applied - " + result.problems.front(),
                   true);
    } catch (const std::exception& e) {
        status(std::string("Sync: ") + e.what(), true);
    }
    repaint();
}

void App::sync_now()
{
    // A batch keeps its savepoint open between steps; what it may still roll back is
    // never sent, so no sync runs until it ends.
    if (company_open && books.db.in_transaction()) return;
}

void App::snapshot_session()
{
    std::unique_lock<std::shared_mutex> held(lock, std::try_to_lock);
    if (!held.owns_lock())
        return;
    // FIXME: the client carries only its base address until the online-account
    // client is built; its e-mail, name, user, refresh token and administrator
    // flag are copied here beside it then.
    account.server = cloud.base;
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
