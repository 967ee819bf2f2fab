/*
 * Builds, draws and saves the dialog for one bank account. The constructor turns the loaded
 * record, or a blank one for id 0, into text fields; draw places those fields by key; save turns
 * their text back into a record, hands it to the books and closes the dialog. An exception while
 * saving leaves the dialog open with the message in its toast, so the caller's callback runs only
 * after a successful save.
 */
#include "ui/modern/masters/bank_form.h"

#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "quick/foundations.h"
#include "quick/masters.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/masters/form_marks.h"
#include "ui/modern/masters/master_texts.h"
#include "util/text.h"

namespace mui {

BankForm::BankForm(App& a, int64_t bank, const std::string& name, bool takes_upi, BankSaved on_saved)
    : id(bank), saved(std::move(on_saved))
{
    app = &a;
    form.app = &a;
    popup = true;
    dialog_w = 720;
    dialog_h = 520;
    quick::Bank r;
    if (id != 0) {
        r = quick::load_bank(a.books, id);
        quick::require(r.id != 0, "Bank account not found");
        title_text = "Bank Account";
    } else {
        r.name = name;
        r.takes_upi = takes_upi;
        title_text = "Add Bank Account";
    }
    form.fields.push_back(make_field(FK::text, "name", "Account name * (e.g. Current Account)", r.name));
    form.fields.push_back(make_field(FK::text, "acno", "Account number", r.account_no));
    form.fields.push_back(make_field(FK::text, "ifsc", "IFSC", r.ifsc));
    // The opening is held in paise and typed in rupees: 150050 paise becomes 1500.50 for the
    // field, and text_to_paise in save turns it back. Zero is shown as an empty field.
    Field open = make_field(FK::number, "open", "Opening balance",
                            r.opening == 0 ? std::string() : amount_field_text(r.opening / 100.0));
    open.align = 'r';
    form.fields.push_back(std::move(open));
    Field upi = make_field(FK::pick, "upi", "UPI / merchant QR comes into it", r.takes_upi ? "Yes" : "No");
    upi.choices = no_yes_choices;
    upi.side_list = false;
    upi.end_row = false;
    upi.relayout = true;
    form.fields.push_back(std::move(upi));
    form.fields.push_back(make_field(FK::text, "upiid", "UPI ID (e.g. shopname@upi)", r.upi));
    form.fields.push_back(make_field(FK::text, "merchant", "Merchant / QR name", r.merchant));
    // Comes after the last push_back, since it hooks only the fields the form has at the time of
    // the call.
    mark_changes(*this, m_opened);
    want_save([this] { save(); });
    form.focus_key("name");
}

void BankForm::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    const int x0 = d.left + 28, iw = d.width() - 56, cw = iw / 2 - 8, t = d.top;
    const int x1 = x0 + cw + 16;
    p.text(x0, t + 22, iw, 30, title(), text(), kFontTitle, 'l');
    form.labelled(p, "name", x0, t + 68, cw, 34);
    form.labelled(p, "acno", x1, t + 68, cw, 34);
    form.labelled(p, "ifsc", x0, t + 138, cw, 34);
    form.labelled(p, "open", x1, t + 138, cw, 34);
    form.labelled(p, "upi", x0, t + 208, cw, 34);
    // The two UPI fields are only left undrawn when the answer is No. Their values stay in the
    // form, and save still reads and stores them.
    if (form.value("upi") == "Yes") {
        form.labelled(p, "upiid", x0, t + 278, cw, 34);
        form.labelled(p, "merchant", x1, t + 278, cw, 34);
    }
    const int by = d.bottom - 66;
    form.button(p, x0 + iw - 140, by, 140, 42, "Save", kPrimary, [this] { save(); });
    form.button(p, x0 + iw - 260, by, 110, 42, "Cancel", kNeutral, [this] { back(); });
}

bool BankForm::on_key(const Key& k)
{
    if (!is_save_key(k)) return false;
    // The commit has to come first, because save reads the fields' values.
    form.commit();
    save();
    return true;
}

void BankForm::save()
{
    try {
        quick::Bank r;
        r.id = id;
        r.name = trim(form.value("name"));
        r.account_no = form.value("acno");
        r.ifsc = form.value("ifsc");
        r.upi = form.value("upiid");
        r.merchant = form.value("merchant");
        r.opening = text_to_paise(form.value("open"));
        r.takes_upi = form.value("upi") == "Yes";
        quick::require(!r.name.empty(), "Enter the account name");
        const int64_t saved_id = quick::save_bank(app->books, r);
        unsaved = false;
        // The app pointer and the callback are copied to locals because the pop takes this form
        // off the screen stack and may end its life. After the pop no member may be touched; r and
        // saved_id are locals too.
        App* a = app;
        BankSaved cb = saved;
        a->pop();
        a->status("Bank account saved: " + r.name, false);
        if (cb) cb(saved_id);
    } catch (const std::exception& e) {
        save_failed(*this, e.what());
    }
}

void open_bank_form(App& app, int64_t id, const std::string& name, bool takes_upi, BankSaved saved)
{
    app.push(std::make_unique<BankForm>(app, id, name, takes_upi, std::move(saved)));
}

}
