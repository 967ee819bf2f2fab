// Sharing on WhatsApp: the link with the phone and the text, the messages of a
// document, a party's reminder and statement and a listed voucher, and the PDF
// that goes with them. The system never talks to WhatsApp itself: it opens the
// link (the desktop application's when one is registered, else the web one)
// and, with a PDF, puts the file on the clipboard and has the shell paste it
// once WhatsApp stays in front; sending stays the user's Enter.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "quick/open_bills.h"

class App;

namespace mui {

// The phone's digits for WhatsApp: other characters dropped, a leading "0" of
// eleven digits dropped, "91" put before ten digits; other lengths stay.
std::string whatsapp_digits(std::string_view phone);
// The link for the digits (may be empty) and the message: the desktop
// application's "whatsapp://send?phone=..&text=.." or "https://wa.me/<digits>?text=..".
std::string whatsapp_link(const std::string& digits, const std::string& message, bool desktop_app);

// Opens WhatsApp with the message for the phone; an empty path means no file.
void share_whatsapp(App& app, const std::string& phone, const std::string& message, const std::string& file_path);

// The party pane's WhatsApp button: a balance reminder (balance > 0: the party owes).
std::string reminder_message(App& app, const std::string& name, int64_t balance);
void share_party_reminder(App& app, const std::string& phone, const std::string& name, int64_t balance);
// The party pane's statement button: the ledger account as a PDF with a message.
std::string statement_message(App& app, const std::string& name, int64_t balance);
void share_party_statement(App& app, int64_t ledger, const std::string& name, const std::string& phone,
                           int64_t balance);

// The message of a saved sale, purchase or return.
std::string invoice_message(App& app, int64_t voucher);
// A saved document's "Share PDF" and "WhatsApp" buttons.
void share_invoice_pdf(App& app, int64_t voucher, const std::string& phone);
void share_invoice_text(App& app, int64_t voucher, const std::string& phone);

// The "Share" action of a transaction list row, and its message and phone.
std::string voucher_message(App& app, const quick::Txn& row);
std::string voucher_phone(App& app, int64_t voucher);
void share_voucher(App& app, const quick::Txn& row);

}
