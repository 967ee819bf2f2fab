// FIXME: see share.h.
#include "ui/modern/share/share.h"

#include "app/app.h"
#include "ui/modern/home/not_there_yet.h"

namespace mui {

void share_whatsapp(App& app, const std::string&, const std::string&, const std::string&)
{
    push_not_there_yet(app, "Share", "share", 0);
}

void share_party_reminder(App& app, const std::string&, const std::string&, int64_t)
{
    push_not_there_yet(app, "Share", "share", 0);
}

void share_party_statement(App& app, int64_t ledger, const std::string&, const std::string&, int64_t)
{
    push_not_there_yet(app, "Share", "share", ledger);
}

std::string invoice_message(App&, int64_t) { return {}; }

void share_invoice_pdf(App& app, int64_t voucher, const std::string&)
{
    push_not_there_yet(app, "Share", "share", voucher);
}

void share_invoice_text(App& app, int64_t voucher, const std::string&)
{
    push_not_there_yet(app, "Share", "share", voucher);
}

void share_voucher(App& app, const quick::Txn& row) { push_not_there_yet(app, "Share", "share", row.voucher); }

}
