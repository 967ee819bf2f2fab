// FIXME: stand-ins for the sync and WhatsApp hooks of the shell.
#include "app/app.h"
#include "app/painter.h"

// FIXME: sync and WhatsApp hooks.
void App::schedule_sync() {}

void App::sync_now() {}

void App::snapshot_session() {}

void App::whatsapp_watch()
{
    kill_timer(kTimerWhatsApp);
    whatsapp_until = 0;
    whatsapp_seen = 0;
}
