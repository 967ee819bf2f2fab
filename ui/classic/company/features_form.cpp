// The features form: its switches and fields, the GST details map it owns,
// and its accept.
#include "ui/classic/company/features_form.h"

#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/company/gst_details_form.h"
#include "util/money.h"
#include "util/typed_values.h"

namespace {

// The switches stored as "f_" + key, in storing order.
const char* const kFeatureKeys[] = {"billwise", "costcentre", "interest", "payroll", "cdnotes",
                                    "optional", "godowns",    "batches",  "orders",  "tracking",
                                    "rejections", "discount", "gst",      "rcm",     "eco"};

// The other switches: form key, meta key, default.
struct Flag {
    const char* key;
    // Kept apart from the form key because the two do not always differ just by the prefix:
    // "partybal" is stored as "f_party_bal".
    const char* meta;
    // Used only when reading a company that has no stored value yet; the accept writes every
    // switch in the table.
    const char* def;
};
const Flag kFlags[] = {
    {"tds", "f_tds", "0"},
    {"tcs", "f_tcs", "0"},
    {"toby", "f_toby", "0"},
    {"partybal", "f_party_bal", "1"},
};

const char* yes_no(bool on) { return on ? "Yes" : "No"; }

bool valid_pan(const std::string& pan)
{
    if (pan.size() != 10) return false;
    for (size_t i = 0; i < 10; ++i) {
        const char c = pan[i];
        const bool letter = c >= 'A' && c <= 'Z';
        const bool digit = c >= '0' && c <= '9';
        // Positions 0 to 4 and 9 must be capital letters and 5 to 8 digits, as in ABCDE1234F.
        // Small letters fail, so the text goes through clean_pan first.
        if ((i < 5 || i == 9) ? !letter : !digit) return false;
    }
    return true;
}

std::string clean_pan(const std::string& typed)
{
    std::string pan;
    for (char c : typed) {
        // Blanks are dropped wherever they stand and small letters raised: "abcde 1234f" becomes
        // "ABCDE1234F". Other characters are kept for valid_pan to refuse.
        if (c == ' ') continue;
        pan += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    }
    return pan;
}

// The GST details map from the open company.
std::shared_ptr<GstMap> gst_map_of(const Books& b)
{
    // A working copy shared by the form's callbacks; the company's record is not touched through
    // it until the accept. Blank settings get starting values: Regular, Monthly, a composition
    // rate of 1, and the books' beginning as the GST start.
    auto map = std::make_shared<GstMap>();
    const CompanyInfo& c = b.info;
    (*map)["state"] = c.state;
    (*map)["reg"] = c.gst_reg_type.empty() ? std::string("Regular") : c.gst_reg_type;
    (*map)["gstin"] = c.gstin;
    (*map)["from"] = fmt_typed_date(c.gst_from != 0 ? c.gst_from : c.books_from);
    (*map)["period"] = c.gst_period.empty() ? std::string("Monthly") : c.gst_period;
    (*map)["regfrom"] = fmt_typed_date(b.today);
    (*map)["comp"] = c.gst_comp_rate == 0 ? std::string("1") : fmt_qty(c.gst_comp_rate);
    (*map)["hist_text"] = gst_hist_line(c.gst_reg_hist);
    return map;
}

}

void FeatForm::reload()
{
    // Brings the GST summary up to date before the base class reloads. The test covers a form
    // whose refresh was not set.
    if (refresh) refresh();
    FormEditor::reload();
}

std::unique_ptr<FeatForm> make_features(App& app)
{
    Books& b = app.books;
    auto f = std::make_unique<FeatForm>();
    // The form's own callbacks hold this raw pointer; they are members of the form and so go with
    // it.
    FeatForm* self = f.get();
    auto map = gst_map_of(b);

    f->title_text = "Company Features - " + b.info.name;
    // The right column starts where the left one's Yes/No boxes end, so its
    // 260-wide boxes (PAN, CIN, the GST summary) stay inside the panel on a
    // 1366-wide screen; the captions take the room that leaves, whole.
    f->label_width = 400;
    f->right_x = 520;
    f->right_label_width = 420;

    auto& v = f->values;
    for (const char* key : kFeatureKeys) v[key] = yes_no(feature_on(b, key));
    // This switch lives in the company record, not among the "f_" settings, so it is read and
    // saved apart from the tables.
    v["inventory"] = yes_no(b.info.f_inventory);
    for (const Flag& fl : kFlags) v[fl.key] = yes_no(b.meta_get(fl.meta, fl.def) == "1");
    // Starts at No each time and is not stored: the field only serves to open the GST details.
    v["gstset"] = "No";
    v["gstinfo"] = gst_summary(map.get());
    v["tan"] = b.info.tan;
    v["pan"] = b.info.pan;
    v["cin"] = b.info.cin;
    const std::vector<InvoiceLedger> slots = b.invoice_ledgers();
    for (const InvoiceLedger& s : slots) v["inv_" + s.key] = yes_no(s.on);

    // Builds a show_if test that reads the value each time it is called, so fields appear and
    // vanish as switches change. It keeps the bare pointer to the key, so pass literals only, not
    // the text of a temporary string.
    auto yes = [self](const char* key) { return [self, key] { return self->values[key] == "Yes"; }; };
    // Captures the local owner by reference, so this helper must not be kept beyond make_features.
    auto yn = [&f](const char* key, const char* label, uint32_t column) -> FormField& {
        FormField& field = f->add(key, label, CELL_YESNO, column);
        field.width = 70;
        return field;
    };

    yn("billwise", "Maintain bill-wise details", 0).hint = "Accounting Features";
    yn("costcentre", "Maintain cost centres", 0);
    yn("interest", "Activate interest calculation", 0);
    yn("cdnotes", "Use debit and credit notes", 0);
    yn("optional", "Use reversing journals and optional vouchers", 0);
    yn("payroll", "Maintain payroll", 0);
    yn("toby", "Use To/By instead of Dr/Cr in vouchers", 0);
    yn("partybal", "Parties as Debtors / Creditors by their balance", 0);
    yn("inventory", "Integrate accounts and inventory", 0).hint = "Inventory Features";
    yn("godowns", "Maintain multiple godowns", 0).show_if = yes("inventory");
    yn("batches", "Maintain batch-wise details", 0).show_if = yes("inventory");
    yn("orders", "Enable purchase / sales order processing", 0).show_if = yes("inventory");
    yn("tracking", "Use tracking numbers (delivery/receipt notes)", 0).show_if = yes("inventory");
    yn("rejections", "Use rejection inward and outward notes", 0).show_if = yes("inventory");
    yn("discount", "Use separate discount column in invoices", 0).show_if = yes("inventory");

    yn("gst", "Enable Goods and Services Tax (GST)", 1).hint = "Statutory & Taxation";
    App* a = &app;
    FormField& gstset = yn("gstset", "Set/alter GST details", 1);
    gstset.show_if = yes("gst");
    gstset.after_commit = [a, self, map] { gstset_action(*a, *self, map); };
    FormField& info = f->add("gstinfo", "  GST", CELL_DISPLAY, 1);
    info.show_if = yes("gst");
    yn("rcm", "Use reverse charge (RCM) in sales / purchase", 1).show_if = yes("gst");
    yn("eco", "Sales through e-commerce operators (Amazon, Flipkart...)", 1).show_if = yes("gst");
    yn("tds", "Enable Tax Deducted at Source (TDS)", 1);
    yn("tcs", "Enable Tax Collected at Source (TCS)", 1);
    // The TAN serves both taxes, so either switch shows it.
    f->add("tan", "TAN registration number", CELL_TEXT, 1).show_if = [self] {
        return self->values["tds"] == "Yes" || self->values["tcs"] == "Yes";
    };
    f->add("pan", "PAN/Income tax no.", CELL_TEXT, 1).hint = "Tax Information";
    f->add("cin", "Corporate Identity No. (CIN)", CELL_TEXT, 1);
    bool first_slot = true;
    for (const InvoiceLedger& s : slots) {
        const std::string key = "inv_" + s.key;
        const std::string label = "Use " + s.label + (s.tax ? " (worked out)" : " (amount typed)");
        FormField& field = f->add(key, label, CELL_YESNO, 1);
        field.width = 70;
        if (first_slot) field.hint = "Lines in every invoice";
        first_slot = false;
        // The three GST lines follow the GST switch; the other invoice lines stay visible without
        // it.
        if (s.key == "cgst" || s.key == "sgst" || s.key == "igst") field.show_if = yes("gst");
    }

    // The summary is derived from the map and not typed, so it is rebuilt both here, for reload,
    // and after each change in on_change.
    f->refresh = [self, map] { self->values["gstinfo"] = gst_summary(map.get()); };
    f->on_change = [map](FormEditor& form, const std::string&) { form.values["gstinfo"] = gst_summary(map.get()); };

    std::vector<std::string> slot_keys;
    // The accept saves exactly the invoice lines the form was built with.
    for (const InvoiceLedger& s : slots) slot_keys.push_back(s.key);
    f->on_accept = [a, map, slot_keys](FormEditor& form) {
        Books& books = a->books;
        // Changes are collected in a copy, so a refused PAN leaves the open company's record
        // unaltered.
        CompanyInfo record = books.info;
        record.f_inventory = form.is_yes("inventory");
        store_gst_details(books, record, *map);
        const std::string pan = clean_pan(form.values["pan"]);
        // A blank PAN is allowed; only a typed one must have the right form.
        if (!pan.empty() && !valid_pan(pan))
            throw std::runtime_error("PAN should be like ABCDE1234F (5 letters, 4 digits, 1 letter)");
        record.pan = pan;
        record.cin = form.values["cin"];
        record.tan = form.values["tan"];

        // The record, the switches and the tax ledgers stand or fall together.
        const CompanyInfo before = books.info;
        try {
            // Lives inside the try block: on an exception it is destroyed uncommitted before the
            // handler runs, so load_masters there reads the restored data.
            Tx tx(books.db);
            books.alter_company(record);
            for (const char* key : kFeatureKeys) books.meta_set(std::string("f_") + key, form.is_yes(key) ? "1" : "0");
            for (const Flag& fl : kFlags) books.meta_set(fl.meta, form.is_yes(fl.key) ? "1" : "0");
            for (const std::string& key : slot_keys) books.meta_set("inv_" + key, form.is_yes("inv_" + key) ? "1" : "0");
            books.ensure_tax_ledgers();
            tx.commit();
        } catch (...) {
            books.info = before;
            try {
                books.load_masters();
            } catch (...) {
                // The rolled-back database is what counts; the next open reads it.
            }
            // Passed on after the clean-up, so the status message and the pop are skipped and the
            // form stays open.
            throw;
        }
        a->status("Features saved", false);
        a->pop();
    };
    return f;
}
