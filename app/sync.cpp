// FIXME: stand-ins for the sync and WhatsApp hooks of the shell.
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

void App::snapshot_session() {}

void App::whatsapp_watch()
{
    kill_timer(kTimerWhatsApp);
    whatsapp_until = 0;
    whatsapp_seen = 0;
}
