// The unit, godown and stock category forms, each with its save.
#include "ui/classic/masters/simple_forms.h"

#include "core/books.h"
#include "core/save_masters.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/master_choices.h"
#include "ui/classic/masters/pick_sources.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// Runs when the unit form is accepted. It looks the unit up again by id instead of relying on what
// the form loaded, and throws if the unit has gone since; an id of 0 means a new unit.
void save_unit_form(App& app, int64_t id, const NameDone& done, FormEditor& f)
{
    Books& b = app.books;
    Unit u;
    if (id != 0) {
        const Unit* stored = b.unit_by_id(id);
        if (!stored) throw std::runtime_error("This unit no longer exists");
        // Starting from a copy of the stored unit keeps the fields that the form does not edit,
        // and leaves the unit in memory untouched until save_unit is called.
        u = *stored;
    }
    u.symbol = f.values["symbol"];
    u.formal = f.values["formal"];
    u.decimals = leading_integer(f.values["dec"]);
    u.uqc = f.values["uqc"];
    save_unit(b, u);
    // Comes after the save, so an exception from save_unit skips it and done is not passed on. The
    // id tells a creation (0) from an alteration.
    after_master_save(app, "unit", id == 0, f.values["symbol"], done);
}

// Works like save_unit_form: a fresh copy of the stored godown, the form's values over it, then
// the save. The parent is kept as an id, so the name chosen under Under has to be looked up first.
void save_godown_form(App& app, int64_t id, const NameDone& done, FormEditor& f)
{
    Books& b = app.books;
    Godown g;
    if (id != 0) {
        const Godown* stored = b.godown_by_id(id);
        if (!stored) throw std::runtime_error("This godown no longer exists");
        g = *stored;
    }
    g.name = f.values["name"];
    const std::string under = f.values["under"];
    g.parent = under_id(under, b.godown_by_name(under));
    g.address = f.values["address"];
    save_godown(b, g);
    after_master_save(app, "godown", id == 0, f.values["name"], done);
}

// Saves the category and, where needed, its parent before it. The Under list also offers names
// that only stock items carry, so the chosen name may have no category behind it yet.
void save_category_form(App& app, int64_t id, const NameDone& done, FormEditor& f)
{
    Books& b = app.books;
    StockCategory c;
    if (id != 0) {
        const StockCategory* stored = b.category_by_id(id);
        if (!stored) throw std::runtime_error("This stock category no longer exists");
        c = *stored;
    }
    c.name = f.values["name"];
    const std::string under = f.values["under"];
    // Cleared first because c may be a copy that still holds its old parent; a blank Under or
    // "Primary" then leaves it at the top level.
    c.parent = 0;
    if (!under.empty() && under != "Primary") {
        if (const StockCategory* p = b.category_by_name(under)) {
            c.parent = p->id;
        } else {
            // A name only stock items carry: the category comes into being first.
            StockCategory parent;
            parent.name = under;
            // The parent must be saved before the child, because the child stores the id that
            // save_category returns. If items carry "Paints" and no such category exists, choosing
            // it creates "Paints" here and then places c under it.
            c.parent = save_category(b, parent);
        }
    }
    save_category(b, c);
    after_master_save(app, "category", id == 0, f.values["name"], done);
}

}

// Fills the form from the stored unit, or from defaults with name as the symbol when id is 0; name
// is not used for an existing unit. Nothing is written until on_accept passes the values to
// save_unit_form.
std::unique_ptr<FormEditor> unit_form(App& app, int64_t id, NameDone done, const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    f->title_text = master_form_title("Unit", id);
    Unit u;
    if (id != 0) {
        const Unit* stored = b.unit_by_id(id);
        if (!stored) throw std::runtime_error("This unit no longer exists");
        u = *stored;
    } else {
        u.symbol = name;
    }
    // Display only: save_unit_form does not read this value.
    f->values["type"] = "Simple";
    f->values["symbol"] = u.symbol;
    f->values["formal"] = u.formal;
    f->values["uqc"] = u.uqc.empty() ? std::string("Not Applicable") : u.uqc;
    f->values["dec"] = std::to_string(u.decimals);

    f->add("type", "Type", CELL_DISPLAY, 0);
    f->add("symbol", "Symbol", CELL_TEXT, 0);
    f->add("formal", "Formal name", CELL_TEXT, 0);
    FormField& uqc = f->add("uqc", "Unit Quantity Code (UQC)", CELL_LIST, 0);
    uqc.list = unit_uqc_choices;
    uqc.list_title = "List of UQCs";
    f->add("dec", "Number of decimal places", CELL_NUMBER, 0);
    f->notes.push_back("UQC is the GST unit code printed in the HSN summary of GSTR-1 (e.g. NOS, KGS, BOX).");

    // The callbacks run after this function has returned, so they hold the App by pointer and
    // copies of id and done. The App has to outlive the form.
    App* a = &app;
    f->on_change = [a](FormEditor& form, const std::string& key) {
        // Only a change of the symbol counts, and only while no UQC is chosen, so a code the user
        // picked is not overwritten.
        if (key != "symbol" || form.values["uqc"] != "Not Applicable") return;
        const std::string typed = lower(form.values["symbol"]);
        // Case is ignored and units without a UQC are passed over. Typing "nos" when a unit "Nos"
        // has the UQC "NOS" fills in "NOS"; if several units match, the last one decides.
        for (const Unit& known : a->books.units)
            if (lower(known.symbol) == typed && !known.uqc.empty()) form.values["uqc"] = known.uqc;
    };
    f->on_accept = [a, id, done](FormEditor& form) { save_unit_form(*a, id, done, form); };
    attach_delete(app, *f, "unit", id);
    return f;
}

// Same course as unit_form, with name going into the Name field of a new godown.
std::unique_ptr<FormEditor> godown_form(App& app, int64_t id, NameDone done, const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    f->title_text = master_form_title("Godown", id);
    Godown g;
    if (id != 0) {
        const Godown* stored = b.godown_by_id(id);
        if (!stored) throw std::runtime_error("This godown no longer exists");
        g = *stored;
    } else {
        g.name = name;
    }
    // The parent is stored as an id but shown by name; when no godown has that id, the form shows
    // "Primary".
    const Godown* parent = b.godown_by_id(g.parent);
    f->values["name"] = g.name;
    f->values["under"] = parent ? parent->name : std::string("Primary");
    f->values["address"] = g.address;

    App* a = &app;
    f->add("name", "Name", CELL_TEXT, 0);
    f->add("under", "Under", CELL_LIST, 0).list = [a] {
        std::vector<Opt> rows = master_pick_source(*a, "godown");
        // master_pick_source gives no rows for "godown+primary", so the "Primary" row is put in
        // front here, after the godowns have been sorted. The list is built anew at each call and
        // so includes godowns added while the form is open.
        rows.insert(rows.begin(), choice_list({"Primary"}).front());
        return rows;
    };
    f->add("address", "Address", CELL_TEXT, 0).width = 400;

    f->on_accept = [a, id, done](FormEditor& form) { save_godown_form(*a, id, done, form); };
    attach_delete(app, *f, "godown", id);
    return f;
}

// Same course as godown_form. The saving side differs: save_category_form may have to create the
// chosen parent as well.
std::unique_ptr<FormEditor> category_form(App& app, int64_t id, NameDone done, const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    f->title_text = master_form_title("Stock Category", id);
    StockCategory c;
    if (id != 0) {
        const StockCategory* stored = b.category_by_id(id);
        if (!stored) throw std::runtime_error("This stock category no longer exists");
        c = *stored;
    } else {
        c.name = name;
    }
    const StockCategory* parent = b.category_by_id(c.parent);
    f->values["name"] = c.name;
    f->values["under"] = parent ? parent->name : std::string("Primary");

    App* a = &app;
    f->add("name", "Name", CELL_TEXT, 0);
    FormField& under = f->add("under", "Under", CELL_LIST, 0);
    // This key leads with "Primary" and includes the categories that only stock items name, which
    // is why save_category_form must handle a parent without a master.
    under.list = [a] { return master_pick_source(*a, "category+primary"); };
    under.list_title = "List of Stock Categories";

    f->on_accept = [a, id, done](FormEditor& form) { save_category_form(*a, id, done, form); };
    attach_delete(app, *f, "category", id);
    return f;
}
