// The account group and stock group forms: each fills its value map from the
// record once, adds its fields, and saves through the books on accept. Hidden
// fields keep their values and are read by the save all the same.
#include "ui/classic/masters/group_forms.h"

#include "core/books.h"
#include "core/save_masters.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/master_choices.h"
#include "ui/classic/masters/pick_sources.h"

namespace {

// The reverse of nature_letter: 'L' becomes "Liabilities" and is saved as 'L' again. The words are
// also compared in the condition that shows the gross profit field, so a changed wording must
// change there too. A letter without a case of its own shows as "Assets".
std::string nature_text(char letter)
{
    switch (letter) {
    case 'L': return "Liabilities";
    case 'I': return "Income";
    case 'E': return "Expenses";
    default: return "Assets";
    }
}

// Text that is none of the three words, empty text included, is stored as 'A'.
char nature_letter(const std::string& text)
{
    if (text == "Liabilities") return 'L';
    if (text == "Income") return 'I';
    if (text == "Expenses") return 'E';
    return 'A';
}

std::string yes_no(bool on) { return on ? "Yes" : "No"; }

// Lays the form's values over a fresh copy of the stored group, or over a blank one for id 0. Each
// check that can throw runs before save_group, so a refused form changes nothing in the books.
void save_group_form(App& app, int64_t id, const NameDone& done, FormEditor& f)
{
    Books& b = app.books;
    Group g;
    if (id != 0) {
        const Group* stored = b.group_by_id(id);
        if (!stored) throw std::runtime_error("This group no longer exists");
        g = *stored;  // keeps the reserved flag and the sort key
    }
    g.name = f.values["name"];
    g.alias = f.values["alias"];
    const std::string under = f.values["under"];
    // Must come before under_id, which takes empty text for "Primary". Without it, an Under left
    // blank would quietly make a primary group.
    if (under.empty()) throw std::runtime_error("Select Under (parent group)");
    // The field holds only a name, so the parent is looked up again at save time; a name that no
    // longer finds a group is refused.
    g.parent = under_id(under, b.group_by_name(under));
    // Read even when the field is hidden: a group moved from "Primary" to under another group
    // keeps the nature last held in the form.
    g.nature = nature_letter(f.values["nature"]);
    g.gross = f.is_yes("gross");
    g.subledger = f.is_yes("sub");
    save_group(b, g);
    after_master_save(app, "group", id == 0, f.values["name"], done);
}

// Unlike the account group's save, this one accepts an empty Under: under_id gives 0 and the stock
// group becomes a primary one.
void save_sgroup_form(App& app, int64_t id, const NameDone& done, FormEditor& f)
{
    Books& b = app.books;
    StockGroup g;
    if (id != 0) {
        const StockGroup* stored = b.stock_group_by_id(id);
        if (!stored) throw std::runtime_error("This stock group no longer exists");
        g = *stored;
    }
    g.name = f.values["name"];
    const std::string under = f.values["under"];
    g.parent = under_id(under, b.stock_group_by_name(under));
    g.addable = f.is_yes("add");
    save_stock_group(b, g);
    after_master_save(app, "sgroup", id == 0, f.values["name"], done);
}

}

std::unique_ptr<FormEditor> group_form(App& app, int64_t id, NameDone done, const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    // The conditions below read the form through this pointer. The form's own fields hold them,
    // and the object does not move when the unique_ptr is returned.
    FormEditor* self = f.get();
    f->title_text = master_form_title("Group", id);
    Group g;
    if (id != 0) {
        const Group* stored = b.group_by_id(id);
        if (!stored) throw std::runtime_error("This group no longer exists");
        g = *stored;
        const Group* parent = b.group_by_id(g.parent);
        // Three cases: parent id 0 shows "Primary", a parent that is found shows its name, and an
        // id that finds no group leaves the field empty. The save refuses the empty one, so a lost
        // parent has to be chosen again and does not turn into "Primary".
        f->values["under"] = g.parent == 0 ? std::string("Primary") : parent ? parent->name : std::string();
    } else {
        g.name = name;
        // Left blank so that the parent is a deliberate choice; the save refuses the form until
        // one is made.
        f->values["under"] = "";
    }
    f->values["name"] = g.name;
    f->values["alias"] = g.alias;
    f->values["nature"] = nature_text(g.nature);
    f->values["gross"] = yes_no(g.gross);
    f->values["sub"] = yes_no(g.subledger);

    App* a = &app;
    f->add("name", "Name", CELL_TEXT, 0);
    f->add("alias", "(alias)", CELL_TEXT, 0);
    FormField& under = f->add("under", "Under", CELL_LIST, 0);
    under.list = [a] { return master_pick_source(*a, "group+primary"); };
    under.list_title = "List of Groups";
    FormField& nature = f->add("nature", "Nature of Group", CELL_LIST, 0);
    nature.list = group_nature_choices;
    // Looks at the current value each time it is called, so the field comes and goes as Under
    // changes. The word must stay the same as the one under_id tests for.
    nature.show_if = [self] { return self->values["under"] == "Primary"; };
    FormField& gross = f->add("gross", "Does it affect Gross Profits", CELL_YESNO, 0);
    // Both parts are needed, because a hidden nature keeps its value: with "Income" still held but
    // Under set to another group, this field must be hidden as well.
    gross.show_if = [self] {
        const std::string& n = self->values["nature"];
        return self->values["under"] == "Primary" && (n == "Income" || n == "Expenses");
    };
    f->add("sub", "Group behaves like a sub-ledger", CELL_YESNO, 0);

    f->on_accept = [a, id, done](FormEditor& form) { save_group_form(*a, id, done, form); };
    attach_delete(app, *f, "group", id);
    return f;
}

std::unique_ptr<FormEditor> sgroup_form(App& app, int64_t id, NameDone done, const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    f->title_text = master_form_title("Stock Group", id);
    StockGroup g;
    // The default for a new stock group. An existing record overwrites it with its own setting
    // when it is copied in below.
    g.addable = true;
    if (id != 0) {
        const StockGroup* stored = b.stock_group_by_id(id);
        if (!stored) throw std::runtime_error("This stock group no longer exists");
        g = *stored;
    } else {
        g.name = name;
    }
    const StockGroup* parent = b.stock_group_by_id(g.parent);
    f->values["name"] = g.name;
    // No parent shows as "Primary", which the save stores as 0 again.
    f->values["under"] = parent ? parent->name : std::string("Primary");
    f->values["add"] = yes_no(g.addable);

    App* a = &app;
    f->add("name", "Name", CELL_TEXT, 0);
    FormField& under = f->add("under", "Under", CELL_LIST, 0);
    under.list = [a] { return master_pick_source(*a, "sgroup+primary"); };
    under.list_title = "List of Stock Groups";
    f->add("add", "Should quantities of items be added", CELL_YESNO, 0);

    f->on_accept = [a, id, done](FormEditor& form) { save_sgroup_form(*a, id, done, form); };
    attach_delete(app, *f, "sgroup", id);
    return f;
}
