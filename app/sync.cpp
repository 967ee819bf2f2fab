// FIXME: stand-ins for the sync and WhatsApp hooks of the shell.
#include <mutex>

#include "app/app.h"
#include "app/painter.h"

// FIXME: sync and WhatsApp hooks.
void App::schedule_sync() {}

void App::sync_now()
{
    // A batch keeps its savepoint open between steps; what it may still roll back is
    // never sent, so no sync runs until it ends.
    if (company_open && books.db.in_transaction()) return;
}

// The window's copy of the session, taken only when no job holds the client.
void App::snapshot_session()
{
    std::unique_lock hold(lock, std::try_to_lock);
    if (!hold.owns_lock()) return;
    account.email = cloud.email;
    account.name = cloud.full_name;
    account.user = cloud.user_id;
    account.refresh = cloud.refresh_token;
    account.server = cloud.base_url;
    account.admin = cloud.is_admin;
    account.signed_in = !cloud.refresh_token.empty() && cloud.factor_id.empty();
}

void App::whatsapp_watch()
{
    kill_timer(kTimerWhatsApp);
    whatsapp_until = 0;
    whatsapp_seen = 0;
}
