// Sharing on WhatsApp: the link, the messages and what each share button sends.
// FIXME: stand-ins until WhatsApp sharing is built: each says "Not there yet"
// and sends nothing.
#pragma once
#include <cstdint>
#include <string>

#include "quick/open_bills.h"

class App;

namespace mui {

// Opens WhatsApp with the message for the phone; an empty path means no file.
void share_whatsapp(App& app, const std::string& phone, const std::string& message, const std::string& file_path);

// The party pane's WhatsApp button: a balance reminder (balance > 0: the party owes).
void share_party_reminder(App& app, const std::string& phone, const std::string& name, int64_t balance);
// The party pane's statement button: the ledger account as a PDF with a message.
void share_party_statement(App& app, int64_t ledger, const std::string& name, const std::string& phone,
                           int64_t balance);

// The message of a saved sale, purchase or return.
std::string invoice_message(App& app, int64_t voucher);
// A saved document's "Share PDF" and "WhatsApp" buttons.
void share_invoice_pdf(App& app, int64_t voucher, const std::string& phone);
void share_invoice_text(App& app, int64_t voucher, const std::string& phone);

// The "Share" action of a transaction list row.
void share_voucher(App& app, const quick::Txn& row);

}
