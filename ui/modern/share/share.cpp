// WhatsApp sharing: links, messages and the share buttons' actions.
#include "ui/modern/share/share.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/app.h"
#include "core/balances.h"
#include "core/books.h"
#include "core/voucher_io.h"
#include "platform/desktop.h"
#include "platform/window.h"
#include "quick/doc_voucher.h"
#include "quick/documents.h"
#include "quick/foundations.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/lists/periods.h"
#include "ui/modern/preview/preview.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace mui {
namespace {

// Composes the message for an invoice, reminder, statement or listed voucher, turns it and a phone
// number into a WhatsApp link and has the desktop open that link. The share functions all end in
// share_whatsapp, which settles whether the desktop application or the web link is used and hands
// over to open_whatsapp. A PDF has to be written before that step, because its path is passed
// along and the file travels by clipboard, not in the link. The opener can fail at once or after
// the share has returned, and both cases end in OpenerFailed::open_failed.
constexpr int32_t kOpenEnd = 99991231;

std::string company_name(App& app) { return app.books.info.name; }

// An opener that ended with a failure after the share returned: the message
// goes to the clipboard (in place of any file) and the status says so.
struct OpenerFailed final : PostedTask {
    std::string message;
    void run(App& app) override
    {
        // A paste may already be armed by the time the failure arrives. Clearing the deadline and
        // the timer cancels it, since the clipboard is about to hold the message instead of the
        // file.
        app.whatsapp_until = 0;
        app.kill_timer(kTimerWhatsApp);
        open_failed(app, message);
    }
    // Static so that open_whatsapp can report an immediate failure without posting a task.
    static void open_failed(App& app, const std::string& message)
    {
        plat::desktop().copy_text(message);
        app.status("Could not open WhatsApp - the message is copied, paste it in WhatsApp", true);
    }
};

std::string ledger_name(App& app, int64_t id)
{
    // An id without a ledger gives an empty name, so the message is still built.
    const Ledger* l = app.books.ledger_by_id(id);
    return l ? l->name : std::string();
}

}

std::string whatsapp_digits(std::string_view phone)
{
    std::string digits;
    for (char c : phone)
        if (c >= '0' && c <= '9')
            digits += c;
    if (digits.size() == 11 && digits[0] == '0')
        digits.erase(0, 1);
    // This runs after the leading zero is dropped, so both rules can apply: "01234567890" becomes
    // "1234567890" and then "911234567890". Twelve digits that already start with 91 pass
    // unchanged.
    if (digits.size() == 10)
        digits = "91" + digits;
    return digits;
}

std::string whatsapp_link(const std::string& digits, const std::string& message, bool desktop_app)
{
    // The message holds line breaks, spaces and possibly "&", which would break the query if not
    // encoded. The digits are inserted as they are, so they should come from whatsapp_digits.
    std::string text = url_encode(message);
    // Without digits the phone parameter is left out altogether, and the link carries just the
    // text.
    if (desktop_app)
        return "whatsapp://send?" + (digits.empty() ? std::string() : "phone=" + digits + "&") + "text=" + text;
    return "https://wa.me/" + digits + "?text=" + text;
}

namespace {

// The share once the desktop said whether WhatsApp's own application takes the link.
void open_whatsapp(App& app, const std::string& phone, const std::string& message, const std::string& file_path,
                   bool desktop_app)
{
    plat::Desktop& desk = plat::desktop();
    std::string digits = whatsapp_digits(phone);
    std::string link = whatsapp_link(digits, message, desktop_app);
    // The file goes on the clipboard before the link is opened, so that it is there when the paste
    // comes. If the copy fails, the share continues as a text message and no paste is armed.
    bool pasting = !file_path.empty() && copy_file_to_clipboard(file_path);
    // The opener is started, not waited for: the window goes on at once.
    auto failed = [message] {
        auto task = std::make_unique<OpenerFailed>();
        task->message = message;
        PostedTask* posted = task.get(); // the loop takes it back as a PostedTask
        // Ownership passes to the message loop only when the post succeeds; otherwise the
        // unique_ptr still holds the task and frees it. The lambda copies message because it can
        // run after open_whatsapp has returned.
        if (plat::post_wake(posted)) task.release();
    };
    if (!desk.open_link(link, failed)) {
        OpenerFailed::open_failed(app, message);
        return;
    }
    if (!pasting) {
        app.status(digits.empty() ? std::string("WhatsApp opened - choose the contact")
                                  : "WhatsApp opened for +" + digits,
                   false);
        return;
    }
    // Reached only when the opener was started and the file is on the clipboard, so a plain text
    // share does not trigger a paste.
    app.arm_whatsapp_paste();
    app.status("WhatsApp opening - the PDF is pasted into the chat by itself (or press Ctrl+V); then press Enter to "
               "send",
               false);
}

}

void share_whatsapp(App& app, const std::string& phone, const std::string& message, const std::string& file_path)
{
    bool desktop_app = false;
    // Once the answer is known it arrives through desktop_app, and the share goes through on this
    // call without a worker.
    if (plat::desktop().known_scheme_handler("whatsapp", desktop_app)) {
        open_whatsapp(app, phone, message, file_path, desktop_app);
        return;
    }
    // The first share of a run asks the desktop, which can take a second: on a
    // worker, the window going on meanwhile; the share goes on when it answers.
    auto answer = std::make_shared<bool>(false);
    App* a = &app;
    // The worker writes the answer and the completion reads it after this function has returned,
    // hence the shared pointer and the copied strings. The completion ignores its own string
    // argument: if the check set nothing, the answer stays false and the web link is used.
    const bool started = app.run_bg([answer] { *answer = plat::desktop().has_scheme_handler("whatsapp"); },
                                    [a, phone, message, file_path, answer](const std::string&) {
                                        open_whatsapp(*a, phone, message, file_path, *answer);
                                    },
                                    false);
    // When no worker could be started, the question is asked on this thread: the window waits, but
    // the share still happens.
    if (!started) open_whatsapp(app, phone, message, file_path, plat::desktop().has_scheme_handler("whatsapp"));
}

std::string reminder_message(App& app, const std::string& name, int64_t balance)
{
    std::string line;
    // The asterisks are WhatsApp's marks for bold text.
    if (balance > 0)
        line = "Your balance due to *" + company_name(app) + "* is *" + money(balance, false) +
               "*. Kindly pay at the earliest.";
    else if (balance == 0)
        line = "Your account with " + company_name(app) + " is settled.";
    else
        line = "Our balance payable to you is " + money(balance, false) + ".";
    return "Dear " + name + ",\n" + line + "\nThank you!";
}

void share_party_reminder(App& app, const std::string& phone, const std::string& name, int64_t balance)
{
    share_whatsapp(app, phone, reminder_message(app, name, balance), "");
}

std::string statement_message(App& app, const std::string& name, int64_t balance)
{
    return "Dear " + name + ",\nYour account statement from *" + company_name(app) + "* is attached.\nBalance: " +
           money(balance, false) + (balance > 0 ? " due" : "") + "\nThank you!";
}

void share_party_statement(App& app, int64_t ledger, const std::string& name, const std::string& phone,
                           int64_t balance)
{
    // The share goes on once the file is written (a long ledger behind the counting wait).
    App* a = &app;
    // The message is composed before the PDF is requested and copied into the callback, which may
    // run after this function's references are gone.
    const std::string message = statement_message(app, name, balance);
    app.ui->ledger_pdf(app, ledger, app.books.info.books_from, current_period_end(app),
                       [a, phone, message](const std::string& pdf) { share_whatsapp(*a, phone, message, pdf); });
}

std::string invoice_message(App& app, int64_t voucher)
{
    Books& books = app.books;
    quick::Doc doc = quick::load_doc(books, voucher);
    quick::DocTotals totals = quick::doc_totals(books, doc);
    std::string m = "*" + company_name(app) + "*\n";
    m += quick::kind_title(doc.kind) + " No. " + doc.number + " dated " + fmt_date(doc.date) + "\n";
    if (doc.party)
        m += "To: " + ledger_name(app, doc.party) + "\n";
    m += "\n";
    for (const quick::Line& row : doc.rows) {
        // An item or unit that is not found leaves its part of the line empty; the unit is looked
        // up only when there is an item.
        const Item* item = books.item_by_id(row.item);
        const Unit* unit = item ? books.unit_by_id(item->unit) : nullptr;
        m += "- " + (item ? item->name : std::string()) + "  " + qty(row.qty) + " " +
             (unit ? unit->symbol : std::string()) + " x " + fmt_amount(to_paise(row.rate)) + "\n";
    }
    m += "\nTaxable: " + money(totals.taxable, false) +
         "\nGST: " + money(totals.cgst + totals.sgst + totals.igst + totals.cess, false) +
         "\n*Total: " + money(totals.bill, false) + "*\n";
    if (doc.finance) {
        // The financed part is the bill less the down payment, not below zero: a bill of 50,000
        // with 10,000 down gives 40,000, and a down payment above the bill gives 0.
        m += "\nFinance: " + ledger_name(app, doc.finance_company) +
             (doc.finance_ref.empty() ? std::string() : " (" + doc.finance_ref + ")") +
             "\nDown payment: " + money(doc.down_payment, false) +
             "\nFinance amount: " + money(std::max<int64_t>(0, totals.bill - doc.down_payment), false);
        if (doc.months != 0)
            m += "\nEMI: " + std::to_string(doc.months) + " x " + money(doc.emi, false);
        m += "\n";
    }
    if (doc.party) {
        // The result is used as the part of the bill still open, and the settled part is derived
        // from it: a bill of 1,000 with 400 pending shows 600 received or paid.
        int64_t pending = quick::doc_advance(books, voucher, kOpenEnd);
        m += std::string(doc.kind == quick::Kind::Sale ? "Received: " : "Paid: ") +
             money(totals.bill - pending, false) + "\nPending on this invoice: " + money(pending, false) + "\n";
        LedgerTotals t = ledger_totals(books, doc.party, books.info.books_from, kOpenEnd);
        // Positive means the party owes: opening 500, debit 1,000 and credit 1,200 leave 300.
        int64_t balance = t.opening + t.debit - t.credit;
        // The sign is dropped in print. A negative balance on a sale is explained as an advance;
        // on other documents it is printed without a note.
        m += "Total pending (all bills): " + money(std::llabs(balance), false) +
             (balance < 0 && doc.kind == quick::Kind::Sale ? " (advance with us)" : "") + "\n";
    }
    m += "\nThank you!";
    if (!books.info.phone.empty())
        m += "\n" + company_name(app) + " - " + books.info.phone;
    return m;
}

void share_invoice_pdf(App& app, int64_t voucher, const std::string& phone)
{
    std::string text = invoice_message(app, voucher);
    // voucher_pdf returns the path directly, so unlike the statement no callback is needed.
    std::string path = app.ui->voucher_pdf(app, voucher);
    share_whatsapp(app, phone, text, path);
}

void share_invoice_text(App& app, int64_t voucher, const std::string& phone)
{
    share_whatsapp(app, phone, invoice_message(app, voucher), "");
}

std::string voucher_phone(App& app, int64_t voucher)
{
    Books& books = app.books;
    Voucher v = load_voucher(books, voucher);
    const Ledger* party = books.ledger_by_id(v.party);
    if (party && books.is_party(party->id))
        return party->phone;
    // Reached when the voucher's own party is missing or is not a party ledger. The first entry
    // under either group decides, even if its phone is empty; the voucher's ledger is the last
    // resort.
    for (const Entry& e : v.entries)
        if (books.ledger_is_under(e.ledger, "Sundry Debtors") || books.ledger_is_under(e.ledger, "Sundry Creditors")) {
            const Ledger* l = books.ledger_by_id(e.ledger);
            return l ? l->phone : std::string();
        }
    return party ? party->phone : std::string();
}

std::string voucher_message(App& app, const quick::Txn& row)
{
    Books& books = app.books;
    Voucher v = load_voucher(books, row.voucher);
    const VoucherType* type = books.vtype_by_id(v.vtype);
    // The choice goes by the base type, so a voucher type with its own name but based on "Sales"
    // gets the full invoice text. An unknown type has an empty base and gets the short message,
    // titled "Voucher".
    const std::string base = type ? type->base : std::string();
    if (base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note")
        return invoice_message(app, v.id);
    // The amount comes from the listed row, while the number and date come from the voucher just
    // loaded.
    return "*" + company_name(app) + "*\n" + (type ? type->name : std::string("Voucher")) + " No. " + v.number +
           " dated " + fmt_date(v.date) + "\nAmount: " + money(row.amount, false) + "\nThank you!";
}

void share_voucher(App& app, const quick::Txn& row)
{
    // The phone may be empty; the link then names no number and the user chooses the contact in
    // WhatsApp.
    std::string phone = voucher_phone(app, row.voucher);
    std::string message = voucher_message(app, row);
    std::string pdf = app.ui->voucher_pdf(app, row.voucher);
    share_whatsapp(app, phone, message, pdf);
}

}
