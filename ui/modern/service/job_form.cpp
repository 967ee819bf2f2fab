/*
 * Turns one service job into form fields, paints them in a dialog and writes them back. The
 * constructor loads the job and its log, or starts an empty job, and from then on the fields hold
 * the working state. save loads the stored job again, puts the field values over it and passes it
 * to quick::save_job. The customer and product fields carry an id beside their text, and the link
 * counts only while the text is still the linked name. Fields are found by key, so the keys added
 * in the constructor must agree with those used in draw, save and message.
 */
#include "ui/modern/service/job_form.h"

#include <algorithm>
#include <exception>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "quick/lists.h"
#include "quick/modes.h"
#include "ui/modern/entry/choices.h"
#include "ui/modern/entry/doc_choices.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/framework/shared.h"
#include "ui/modern/masters/party_form.h"
#include "ui/modern/share/share.h"
#include "util/dates.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace mui {

namespace {

ChoiceList status_rows()
{
    ChoiceList rows;
    for (const std::string& s : quick::job_statuses()) rows.push_back({s, "", 0, ""});
    return rows;
}

// The picked ledger when its name is still exactly the field's text, else 0.
int64_t picked_party(Books& books, const Field* f)
{
    // The id alone does not prove a link. If the id belongs to a ledger named "North Depot" but
    // the text now reads "North", the result is 0 and save keeps "North" as a customer name
    // without a party.
    if (!f || f->id == 0) return 0;
    const Ledger* l = books.ledger_by_id(f->id);
    return l && l->name == f->value ? l->id : 0;
}

}

JobForm::JobForm(App& a, int64_t id) : job_id(id)
{
    app = &a;
    form.app = &a;
    popup = true;
    dialog_w = 1060;
    dialog_h = 660;
    Books& books = a.books;
    quick::Job job;
    if (job_id != 0) {
        job = quick::load_job(books, job_id);
        log = quick::job_log(books, job_id);
        title_text = "Service Job " + job.no;
    } else {
        // A new job takes the company's last entry date, and the application's entry date only
        // when there is no last one (0).
        job.date = a.company.last_entry_date != 0 ? a.company.last_entry_date : a.entry_date();
        title_text = "Service Job - New";
    }
    auto changed = [this](Field&) { unsaved = true; };
    // The returned reference points into form.fields, so it must be used before the next add,
    // which may move the fields. The handler set here marks the form as changed; a field that sets
    // its own on_change has to do that itself.
    auto add = [&](FK kind, const char* key, const char* label, std::string value) -> Field& {
        Field f = make_field(kind, key, label, std::move(value));
        f.on_change = changed;
        form.fields.push_back(std::move(f));
        return form.fields.back();
    };
    App* ap = &a;
    add(FK::pick_or_text, "kind", "Job type", job.kind).choices = [] { return job_kind_choices(); };
    add(FK::date, "date", "Date", fmt_typed_date(job.date));
    {
        const Ledger* l = job.party != 0 ? books.ledger_by_id(job.party) : nullptr;
        // A linked ledger shows its present name. When there is no link, or the ledger is not
        // found, the customer text stored in the job is shown and the field gets no id.
        Field& f = add(FK::pick_or_text, "party", "Customer", l ? l->name : job.customer);
        f.hint = "Name or mobile no.";
        if (l) f.id = l->id;
        f.choices = [ap] { return party_choices(*ap); };
        f.group = "Customers";
        f.create_label = "Add Party";
        f.on_create = [this](const std::string& name) {
            open_party_form(*app, 0, name, [this](int64_t nid, const std::string&) { party_created(nid); }, 0);
        };
        f.on_change = [this](Field& self) {
            unsaved = true;
            const int64_t pid = picked_party(app->books, &self);
            Field* phone = form.find("phone");
            // Only an empty phone is filled in, so a number already typed survives picking a
            // customer. The ledger lookup cannot fail here, because picked_party has just found
            // the same id.
            if (pid != 0 && phone && trim(phone->value).empty()) phone->value = app->books.ledger_by_id(pid)->phone;
        };
    }
    add(FK::text, "phone", "Phone", job.phone);
    {
        Field& f = add(FK::pick_or_text, "product", "Product / item", job.product);
        if (job.item != 0) f.id = job.item;
        f.choices = [ap] { return item_choices(*ap, true); };
        f.group = "Items";
    }
    add(FK::text, "serial", "Serial / IMEI no.", job.serial);
    add(FK::text, "problem", "Problem / work to do", job.problem);
    add(FK::pick_or_text, "callby", "Call / complaint taken by", job.call_by).choices = [ap] { return staff_choices(*ap); };
    add(FK::pick_or_text, "assigned", "Given to (technician)", job.assigned).choices = [ap] {
        return staff_choices(*ap);
    };
    {
        // A short fixed list: a drop-down under the field, clear of the history and the buttons.
        Field& f = add(FK::pick, "status", "Status", job.status);
        f.choices = [] { return status_rows(); };
        f.side_list = false;
    }
    add(FK::number, "charges", "Charges", job.charges != 0 ? amount_field_text(job.charges) : std::string()).align = 'r';
    add(FK::text, "notes", "Note (what was done)", job.notes);

    want_save([this] { save(); });
    form.focus_key(job_id != 0 ? "status" : "kind");
}

// Sets the id and the name together, so that picked_party accepts the new ledger when the job is
// saved. Unlike picking a customer from the list, this replaces a phone number that is already
// there. The values are written straight into the fields, so unsaved is set by hand.
void JobForm::party_created(int64_t id)
{
    Books& books = app->books;
    const Ledger* l = books.ledger_by_id(id);
    if (Field* f = form.find("party")) {
        f->id = id;
        f->value = l ? l->name : std::string();
    }
    if (Field* phone = form.find("phone"); phone && l) phone->value = l->phone;
    unsaved = true;
    form.close_list();
    form.focus(form.index_of("phone"));
}

void JobForm::save()
{
    App& a = *app;
    Books& books = a.books;
    // An existing job is loaded again rather than started empty, so whatever has no field on this
    // form, such as its number, goes back unchanged.
    quick::Job job = job_id != 0 ? quick::load_job(books, job_id) : quick::Job{};
    job.kind = trim(form.value("kind"));
    job.date = parse_typed_date(form.value("date"), a.entry_date());
    job.party = picked_party(books, form.find("party"));
    // The text is kept even when a party is linked; the constructor falls back on it if the ledger
    // cannot be found later.
    job.customer = trim(form.value("party"));
    job.phone = trim(form.value("phone"));
    job.product = trim(form.value("product"));
    // The item link is dropped first and restored only if the field's id still leads to an item
    // with exactly the text shown. An edited product name is thus saved as plain text.
    job.item = 0;
    if (const Field* f = form.find("product"); f && f->id != 0) {
        const Item* it = books.item_by_id(f->id);
        if (it && it->name == f->value) job.item = it->id;
    }
    job.serial = trim(form.value("serial"));
    job.problem = trim(form.value("problem"));
    job.call_by = trim(form.value("callby"));
    job.assigned = trim(form.value("assigned"));
    job.status = form.value("status");
    job.charges = text_to_paise(form.value("charges"));
    job.notes = trim(form.value("notes"));
    // When saving is refused the form stays open, still marked as unsaved, and shows the reason.
    try {
        quick::save_job(books, job, a.company.login_user);
    } catch (const std::exception& e) {
        form.toast = e.what();
        a.sound(1);
        return;
    }
    unsaved = false;
    a.pop();
    a.status("Service job " + job.no + " saved - " + job.status, false);
}

void JobForm::ask_delete()
{
    App* a = app;
    // The books refuse a role without "service" and "delete_vouchers"; say so before asking.
    if (!a->can("service") || !a->can("delete_vouchers")) {
        a->status("Your role cannot delete entries", true);
        return;
    }
    const int64_t id = job_id;
    // The form closes only if it is the top screen again, so the pop cannot close some other
    // screen instead.
    a->confirm("Delete this service job?", [a, id, this] {
        quick::delete_job(a->books, id);
        unsaved = false;
        if (a->top() == this) a->pop();
        a->status("Deleted", false);
    }, nullptr);
}

std::string JobForm::message() const
{
    const std::string serial = form.value("serial");
    const int64_t charges = text_to_paise(form.value("charges"));
    // 12 is the length of "Service Job ", so the title "Service Job 45" yields "45". A change to
    // the title's wording in the constructor must be matched here.
    std::string m = "*" + app->books.info.name + "*\nService job " + (title_text.size() > 12 ? title_text.substr(12) : "") +
                    "\n" + form.value("product") + (serial.empty() ? "" : " (" + serial + ")") +
                    "\nStatus: " + form.value("status");
    if (charges != 0) m += "\nCharges: " + money(charges, false);
    return m + "\nThank you!";
}

bool JobForm::on_key(const Key& k)
{
    if (!is_save_key(k)) return false;
    form.commit();
    save();
    return true;
}

void JobForm::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    const int L = d.left, T = d.top, W = d.width(), H = d.height();
    // The fields take 64 percent of the width inside the margins and the history the rest. At a
    // width of 1060 that is C = 642, with columns of 203 (three) or 313 (two), and 342 for the
    // history after a gap of 20.
    const int C = (W - 56) * 64 / 100, third = (C - 32) / 3, half = (C - 16) / 2;
    const int x0 = L + 28;
    p.text(x0, T + 22, C, 30, title(), text(), kFontTitle, 'l');
    form.labelled(p, "kind", x0, T + 68, third, 34);
    form.labelled(p, "date", x0 + third + 16, T + 68, third, 34);
    form.labelled(p, "status", x0 + 2 * third + 32, T + 68, third, 34);
    form.labelled(p, "party", x0, T + 138, half, 34);
    form.labelled(p, "phone", x0 + half + 16, T + 138, half, 34);
    form.labelled(p, "product", x0, T + 208, half, 34);
    form.labelled(p, "serial", x0 + half + 16, T + 208, half, 34);
    form.labelled(p, "problem", x0, T + 278, C, 34);
    form.labelled(p, "callby", x0, T + 348, third, 34);
    form.labelled(p, "assigned", x0 + third + 16, T + 348, third, 34);
    form.labelled(p, "charges", x0 + 2 * third + 32, T + 348, third, 34);
    form.labelled(p, "notes", x0, T + 418, C, 34);

    const int px = x0 + C + 20, pw = W - 56 - C - 20, ph = H - 150;
    card(p, px, T + 68, pw, ph);
    p.text(px + 16, T + 76, pw - 32, 24, "History", text(), kFontHeading, 'l');
    if (log.empty()) {
        p.text(px + 16, T + 108, pw - 32, 24, "Saved changes show here: who, when, what", muted(), kFontItalic, 'l');
    } else if (T + 68 + ph > T + 151) {
        // The condition above is the loop's own stopping rule applied to the first entry, which
        // starts at T + 108 and needs 43 below that: T + 151 must lie above the bottom.
        const int bottom = T + 68 + ph;
        int y = T + 108;
        // Walks the log backwards, so the last line of the log is shown at the top and the earlier
        // ones are cut off when the room runs out.
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            std::string head = it->at.substr(0, 16);
            if (!it->by.empty()) head += "  -  " + it->by;
            p.text(px + 16, y, pw - 32, 18, head, text2(), kFontSmall, 'l');
            const int lines = p.wrap_text(px + 16, y + 18, pw - 32, 18, 2, it->text, text(), kFontSmall);
            // 26 is the 18 of the heading line plus a gap of 8. An entry with two lines of text
            // moves y on by 62.
            y += lines * 18 + 26;
            if (y + 43 >= bottom) break;
        }
    }

    const int by = T + H - 66;
    form.button(p, L + W - 28 - 140, by, 140, 42, "Save", kPrimary, [this] {
        form.commit();
        save();
    });
    form.button(p, L + W - 28 - 260, by, 110, 42, "Cancel", kNeutral, [this] { back(); });
    // These buttons need a stored job: deletion works by its id, and the message takes the job
    // number from the title.
    if (job_id != 0) {
        form.button(p, L + 28, by, 110, 42, "Delete", kRedOutline, [this] { ask_delete(); });
        form.button(p, L + 150, by, 170, 42, "Sale invoice", kAccentOutline,
                    [this] { open_doc_form(*app, quick::Kind::Sale, 0); });
        form.button(p, L + 332, by, 120, 42, "WhatsApp", kGreen,
                    [this] { share_whatsapp(*app, form.value("phone"), message(), ""); });
    }
}

}
