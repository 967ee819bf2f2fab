// The company creation and alteration form and its accept.
#include "ui/classic/company/company_form.h"

#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/company.h"
#include "ui/classic/company/company_delete.h"
#include "ui/classic/company/features_form.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/company/gst_details_form.h"
#include "app/online.h"
#include "gst/states.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/gst/gstin_fetch.h"
#include "ui/classic/tally/tally_screens.h"
#include "platform/clock.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// These two texts are at once the picklist's choices, the value fill_values puts in the field and
// the text accept_company compares with. The accept tests for kAccountsOnly alone, so anything
// else in the field turns inventory on.
constexpr const char* kAccountsOnly = "Accounts only";
constexpr const char* kWithInventory = "Accounts with Inventory";

// The 1 April that begins the financial year running today.
int32_t year_running_today()
{
    // Dates are yyyymmdd integers, so the remainder by 10000 is month and day. 20250331 leaves
    // 331, below 401, and gives 20240401; 20250401 leaves 401 and gives 20250401 itself.
    const int32_t today = plat::local_today();
    return (today % 10000 >= 401 ? today / 10000 : today / 10000 - 1) * 10000 + 401;
}

void fill_values(FormEditor& f, App& app, const CompanyInfo& c)
{
    auto& v = f.values;
    v["dir"] = app.settings.data_dir;
    v["name"] = c.name;
    v["mailing"] = c.mailing;
    v["address"] = c.address;
    v["state"] = c.state;
    v["country"] = c.country;
    v["pin"] = c.pin;
    v["phone"] = c.phone;
    v["email"] = c.email;
    v["fy"] = fmt_typed_date(c.fy_from);
    v["bb"] = fmt_typed_date(c.books_from);
    v["maintain"] = c.f_inventory ? kWithInventory : kAccountsOnly;
    v["prop"] = c.proprietor;
    v["city"] = c.city;
    v["branch"] = c.branch;
    v["bizid"] = c.business_id;
    v["gstin"] = c.gstin;
    // No field shows this key. company_form_fill sets it after a GSTIN fetch and accept_company
    // reads it; blank means nothing was fetched, and the record's own registration type then
    // stands.
    v["regtype"] = "";
}

void add_fields(FormEditor& f, bool alter)
{
    // For display only: accept_company takes the folder from the settings again, not from this
    // value.
    if (!alter) f.add("dir", "Directory", CELL_DISPLAY, 0);
    f.add("name", "Data name (in lists)", CELL_TEXT, 0);
    f.add("mailing", "Mailing name (on prints)", CELL_TEXT, 0);
    f.add("address", "Address", CELL_TEXT, 0);
    FormField& state = f.add("state", "State", CELL_LIST, 0);
    state.list = state_choices;
    state.list_title = "List of States";
    f.add("country", "Country", CELL_TEXT, 0);
    f.add("pin", "Pincode", CELL_TEXT, 0);
    f.add("city", "City", CELL_TEXT, 0);
    f.add("phone", "Telephone", CELL_TEXT, 0);
    f.add("email", "E-mail", CELL_TEXT, 0);
    f.add("gstin", "GSTIN/UIN  (Alt+L: fetch)", CELL_TEXT, 0);
    f.add("prop", "Proprietor / Owner", CELL_TEXT, 0);
    f.add("branch", "Branch", CELL_TEXT, 0);
    f.add("bizid", "Business ID / Code", CELL_TEXT, 0);
    FormField& maintain = f.add("maintain", "Maintain", CELL_LIST, 1);
    maintain.list = [] { return choice_list({kAccountsOnly, kWithInventory}); };
    maintain.list_title = "Maintain";
    maintain.hint = "Books and Financial Year Details";
    f.add("fy", "Financial year beginning from", CELL_DATE, 1);
    f.add("bb", "Books beginning from", CELL_DATE, 1);
}

// The accept: builds the record, checks it, then creates or alters.
void accept_company(App* a, bool alter, std::shared_ptr<bool> dates_confirmed, FormEditor& form)
{
    auto& v = form.values;
    // An alteration starts from a copy of the open company's record, so that what this form does
    // not show, such as the GST period and the PAN, is carried through alter_company unchanged.
    CompanyInfo record = alter ? a->books.info : CompanyInfo{};
    record.name = trim(v["name"]);
    record.mailing = v["mailing"];
    record.address = v["address"];
    record.state = v["state"];
    record.country = v["country"];
    record.pin = v["pin"];
    record.phone = clean_phones(v["phone"]);
    record.email = clean_emails(v["email"]);

    const std::string g = trim(v["gstin"]);
    // An empty refusal means accepted. The check and the others that throw below come before
    // anything is written, so a refused form leaves the company as it was.
    const std::string refusal = company_gstin_refusal(g, record.state);
    if (!refusal.empty()) throw std::runtime_error(refusal);
    // The PAN is derived only when the GSTIN differs from the stored one, so a PAN typed in the
    // features form survives an alteration that leaves the GSTIN alone. Blanking the GSTIN keeps
    // the PAN too.
    if (g != record.gstin) {
        record.gstin = g;
        if (!g.empty()) {
            // Characters 3 to 12 of a GSTIN are the holder's PAN: 27ABCDE1234F1Z5 gives
            // ABCDE1234F.
            record.pan = g.substr(2, 10);
            if (!alter && !v["regtype"].empty()) record.gst_reg_type = v["regtype"];
        }
    }
    record.proprietor = trim(v["prop"]);
    record.city = trim(v["city"]);
    record.branch = trim(v["branch"]);
    record.business_id = trim(v["bizid"]);
    if (record.name.empty()) throw std::runtime_error("Name cannot be blank");

    // The year is parsed first because it is then passed as the reference for the books date. Zero
    // from either parse counts as an invalid date.
    const int32_t fy = parse_typed_date(v["fy"], alter ? a->books.info.fy_from : year_running_today());
    const int32_t bb = parse_typed_date(v["bb"], fy);
    if (fy == 0 || bb == 0) throw std::runtime_error("Enter valid dates");
    // Equal dates pass, and books may begin inside the year: 20240401 with 20240701 is accepted,
    // the reverse is not.
    if (fy > bb) throw std::runtime_error("Books cannot begin before the financial year");
    record.fy_from = fy;
    record.books_from = bb;
    record.f_inventory = v["maintain"] != kAccountsOnly;

    if (!alter) {
        // With an online session the whole creation is handed over here, and the local steps below
        // are not run.
        if (online_session(*a)) {
            create_online_company(*a, record, nullptr);
            return;
        }
        const std::string name = record.name;
        const std::string path = create_books(a->settings.data_dir, record, 0);
        a->open_company(path);
        a->status("Company created: " + name, false);
        // The features form reads the open company's books, so it is offered only if open_company
        // really left a company open.
        if (a->company_open)
            a->confirm("Set GST and other features now (F11)?", [a] { a->push(make_features(*a)); }, {});
        return;
    }

    Books& b = a->books;
    // The first accept with changed dates saves nothing: it asks and returns. Yes sets the shared
    // flag and runs the accept again, which rebuilds the record from the form and now passes this
    // test.
    if (!*dates_confirmed && (fy != b.info.fy_from || bb != b.info.books_from)) {
        const int64_t total = b.db.scalar_int("SELECT COUNT(*) FROM vouchers");
        // The comparison is strict: with books from 20240701 a voucher of 20240630 is counted and
        // one of 20240701 is not.
        const int64_t before = b.db.scalar_int("SELECT COUNT(*) FROM vouchers WHERE date<?", bb);
        std::string question = "Dates change all data (" + std::to_string(total) + " vouchers)";
        if (before != 0) question += " - " + std::to_string(before) + " fall before books beginning";
        question += ". Continue?";
        FormEditor* self = &form;
        a->confirm(question,
                   [a, self, dates_confirmed] {
                       *dates_confirmed = true;
                       // The form may be gone by the time the question is answered, so the raw
                       // pointer is used only while the stack still holds it.
                       if (!a->on_stack(self)) return;
                       try {
                           // This call comes from the question's callback, so a failure is caught
                           // here and shown as the form's error text.
                           self->on_accept(*self);
                       } catch (const std::exception& e) {
                           self->error_text = e.what();
                           a->repaint();
                       }
                   },
                   {});
        return;
    }
    // If this throws, the pop below is not reached and the form stays with what was typed.
    b.alter_company(record);
    a->status("Company altered", false);
    a->pop();
}

}

void company_form_fill(FormEditor& form, const GstinDetails& d)
{
    auto& v = form.values;
    // Each of the two names stands in for the other when one is missing: the trade name is
    // preferred for lists, the legal name for prints.
    v["name"] = d.trade_name.empty() ? d.legal_name : d.trade_name;
    v["mailing"] = d.legal_name.empty() ? d.trade_name : d.legal_name;
    v["gstin"] = d.gstin;
    // From here on a blank in the fetched details leaves what the form already holds.
    if (!d.address.empty()) v["address"] = d.address;
    if (!d.state.empty()) v["state"] = d.state;
    if (!d.pin.empty()) v["pin"] = d.pin;
    if (!d.city.empty()) v["city"] = d.city;
    if (!d.legal_name.empty() && contains_nocase(d.constitution, "proprietor")) v["prop"] = d.legal_name;
    v["regtype"] = contains_nocase(d.taxpayer_type, "composition") ? "Composition" : "Regular";
    // Writing to the values directly does not run on_change, so the change is marked by hand and
    // the State had to be set above.
    form.changed = true;
    form.relayout();
    form.focus("name");
}

std::unique_ptr<FormEditor> make_company_form(App& app, bool alter)
{
    auto f = std::make_unique<FormEditor>();
    FormEditor* self = f.get();
    App* a = &app;
    f->title_text = alter ? "Company Alteration" : "Company Creation";
    f->right_label_width = 220;  // room for "Financial year beginning from"
    CompanyInfo fresh;
    // A new company's year is the one running today.
    fresh.fy_from = fresh.books_from = year_running_today();
    fill_values(*f, app, alter ? app.books.info : fresh);
    add_fields(*f, alter);

    if (alter) f->keys.push_back(FormKey{"Alt+D", "Delete Company", 'D', false, true, true, [a] { delete_company(*a); }});
    f->keys.push_back(FormKey{"Alt+L", "Fetch GSTIN Details", 'L', false, true, true, [a, self] {
                                  open_gstin_fetch(*a, self->values["gstin"], [a, self](const GstinDetails& d) {
                                      // The fetch may answer after the form was closed; its
                                      // details are then dropped.
                                      if (a->on_stack(self)) company_form_fill(*self, d);
                                  });
                              }});

    f->on_change = [alter](FormEditor& form, const std::string& key) {
        auto& v = form.values;
        // The mailing name is copied only while blank, so renaming later does not overwrite it.
        if (key == "name" && v["mailing"].empty()) v["mailing"] = v["name"];
        // A new company's State follows the GSTIN's state code, as a party's does; an existing
        // company's State is never changed by a GSTIN typed (a mismatch is refused on saving).
        if (key == "gstin" && (!alter || v["state"].empty()))
            if (const std::string s = gstin_state_name(trim(v["gstin"])); !s.empty()) v["state"] = s;
        // Changing the year also replaces a books date already typed, which is why that field
        // comes after the year.
        if (key == "fy") v["bb"] = v["fy"];
    };
    // One flag for each form, shared by its accept and the date question's callback.
    auto confirmed = std::make_shared<bool>(false);
    f->on_accept = [a, alter, confirmed](FormEditor& form) { accept_company(a, alter, confirmed, form); };
    return f;
}
