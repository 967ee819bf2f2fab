// The cost centre and employee form. Dates are shown so that reading them back
// gives the same day (four-digit years outside 2000-2099). On alteration the
// record keeps its employee flag whichever kind opened it; only a creation
// takes the flag from the kind.
#include "ui/classic/masters/cc_form.h"

#include "core/aadhaar.h"
#include "core/books.h"
#include "core/save_masters.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/master_choices.h"
#include "ui/classic/masters/pick_sources.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// On alteration the record is read from the books again and the form's values are laid over it, so
// whatever the form does not hold survives. All sixteen particulars are written whichever kind is
// open, including those without a field on screen, so each needs its value filled in by cc_form.
void save_cc_form(App& app, const std::string& kind, int64_t id, const NameDone& done, FormEditor& f)
{
    Books& b = app.books;
    CostCentre c;
    if (id != 0) {
        const CostCentre* stored = b.cost_centre_by_id(id);
        // The record was there when the form opened but may have been deleted since; the save then
        // stops here and does not create it anew.
        if (!stored) throw std::runtime_error("This cost centre no longer exists");
        // A copy: if a later step throws, such as an Under that is gone, the stored record has not
        // been touched.
        c = *stored;
    } else {
        c.employee = kind == "employee";
    }
    auto v = [&f](const char* key) { return f.values[key]; };
    c.name = v("name");
    const std::string under = v("under");
    // under_id looks at the text before the pointer, so "Primary" gives 0 whatever the lookup
    // found; a null pointer is refused only for some other name.
    c.parent = under_id(under, b.cost_centre_by_name(under));
    const int def = typed_date_default(app);
    c.joining = parse_typed_date(v("join"), def);
    // The birth date is read by parse_past_date, in step with the past_dates flag on its field;
    // the joining date is read as an ordinary typed date.
    c.dob = parse_past_date(v("dob"), def);
    c.designation = v("desig");
    c.emp_no = v("empno");
    c.gender = v("gender");
    c.pan = v("pan");
    c.aadhaar = v("aadhaar");
    c.uan = v("uan");
    c.pf = v("pf");
    c.esi = v("esi");
    c.bank = v("bank");
    c.phone = v("phone");
    c.email = v("email");
    c.address = v("address");
    save_cost_centre(b, c);
    // Passes on the kind that opened the form, not the record's employee flag, which can differ on
    // alteration.
    after_master_save(app, kind, id == 0, v("name"), done);
}

}

std::unique_ptr<FormEditor> cc_form(App& app, const std::string& kind, int64_t id, NameDone done,
                                    const std::string& name)
{
    Books& b = app.books;
    // Decides the title and which fields are added. It does not limit the values: these are filled
    // for both kinds because the save reads them all.
    const bool employee = kind == "employee";
    auto f = std::make_unique<FormEditor>();
    f->title_text = master_form_title(employee ? "Employee" : "Cost Centre", id);
    CostCentre c;
    if (id != 0) {
        const CostCentre* stored = b.cost_centre_by_id(id);
        if (!stored) throw std::runtime_error("This cost centre no longer exists");
        c = *stored;
    } else {
        c.name = name;
    }
    const CostCentre* parent = b.cost_centre_by_id(c.parent);
    auto& v = f->values;
    v["name"] = c.name;
    // Without a parent the field shows "Primary", which under_id turns back into 0 on save.
    v["under"] = parent ? parent->name : std::string("Primary");
    v["join"] = fmt_typed_date(c.joining);
    v["desig"] = c.designation;
    v["empno"] = c.emp_no;
    v["gender"] = c.gender;
    v["dob"] = fmt_typed_date(c.dob);
    v["pan"] = c.pan;
    v["aadhaar"] = c.aadhaar;
    v["uan"] = c.uan;
    v["pf"] = c.pf;
    v["esi"] = c.esi;
    v["bank"] = c.bank;
    v["phone"] = c.phone;
    v["email"] = c.email;
    v["address"] = c.address;

    App* a = &app;
    f->add("name", "Name", CELL_TEXT, 0);
    // The list is built when the function is called, not when the form is made, so it can offer
    // masters added in the meantime.
    f->add("under", "Under", CELL_LIST, 0).list = [a] { return master_pick_source(*a, "cc+primary"); };
    if (employee) {
        f->add("join", "Date of joining", CELL_DATE, 0);
        f->add("empno", "Employee Number", CELL_TEXT, 0).hint = "General Information";
        f->add("desig", "Designation", CELL_TEXT, 0);
        f->add("gender", "Gender", CELL_LIST, 0).list = gender_choices;
        f->add("dob", "Date of birth", CELL_DATE, 0).past_dates = true;
        f->add("phone", "Phone no.", CELL_TEXT, 0);
        f->add("email", "E-mail", CELL_TEXT, 0);
        f->add("address", "Address", CELL_TEXT, 0).width = 320;
        f->add("pan", "Income Tax Number (PAN)", CELL_TEXT, 1).hint = "Statutory Details";
        // This reference is finished with before the next add, so it does not matter if adding a
        // field moves the earlier ones. Keep that order when inserting fields.
        FormField& aadhaar = f->add("aadhaar", "Aadhaar number", CELL_TEXT, 1);
        // A typed number is checked; one already stored passes as it is.
        FormEditor* self = f.get();
        // An empty answer lets the text pass; any other answer is the reason for refusing it.
        aadhaar.check = [self](const std::string& typed) {
            const std::string t = trim(typed);
            // Blank is allowed, as is the number the form already holds, compared without outer
            // spaces. An old number that fails aadhaar_ok therefore does not block a change to
            // some other field.
            if (t.empty() || t == trim(self->values["aadhaar"]) || aadhaar_ok(t)) return std::string();
            return std::string("Aadhaar number must be 12 digits with a valid check digit");
        };
        f->add("uan", "Universal Account Number (UAN)", CELL_TEXT, 1);
        f->add("pf", "PF account number", CELL_TEXT, 1);
        f->add("esi", "ESI number", CELL_TEXT, 1);
        f->add("bank", "Bank A/c / IFSC", CELL_TEXT, 1).hint = "Bank Details";
        // A role that may not manage masters only sees the employee: the
        // identity numbers and bank details are shown masked, as a ledger's are.
        if (!app.can("manage_masters"))
            for (FormField& field : f->fields)
                if (field.key == "pan" || field.key == "aadhaar" || field.key == "uan" || field.key == "pf" ||
                    field.key == "esi" || field.key == "bank")
                    field.masked = true;
    }

    // The kind, id and callback are captured by value because this function has returned long
    // before the form is accepted. The save gets the id and not a record pointer, so it looks the
    // record up again.
    f->on_accept = [a, kind, id, done](FormEditor& form) { save_cc_form(*a, kind, id, done, form); };
    // Deleted as "cc" for either kind, since employees are stored as cost centres.
    attach_delete(app, *f, "cc", id);
    return f;
}
