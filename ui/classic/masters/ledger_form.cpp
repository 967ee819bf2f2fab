// FIXME: see ledger_form.h. Saves the name, alias and group; every other
// particular of an existing ledger stays as stored.
#include "ui/classic/masters/ledger_form.h"

#include "core/books.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/pick_sources.h"

namespace {

void save_ledger_form(App& app, const std::string& kind, int64_t id, const NameDone& done, FormEditor& f)
{
    Books& b = app.books;
    Ledger l;
    if (id != 0) {
        const Ledger* stored = b.ledger_by_id(id);
        if (!stored) throw std::runtime_error("This ledger no longer exists");
        l = *stored;
    }
    l.name = f.values["name"];
    l.alias = f.values["alias"];
    const std::string under = f.values["under"];
    if (!under.empty() || id == 0) {
        const Group* g = b.group_by_name(under);
        if (!g) throw std::runtime_error("Select a group (Under)");
        l.grp = g->id;
    }
    b.save_ledger(l);
    if (id == 0) last_ledger_under()[kind] = under;
    after_master_save(app, kind, id == 0, f.values["name"], done);
}

}

std::unique_ptr<FormEditor> ledger_form(App& app, const std::string& kind, int64_t id, NameDone done,
                                        const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    f->title_text = master_form_title(kind == "payhead" ? "Pay Head" : "Ledger", id);
    Ledger l;
    std::string under;
    if (id != 0) {
        const Ledger* stored = b.ledger_by_id(id);
        if (!stored) throw std::runtime_error("This ledger no longer exists");
        l = *stored;
        if (const Group* g = b.group_by_id(l.grp)) under = g->name;
    } else {
        l.name = name;
        const std::string& last = last_ledger_under()["ledger"];
        if (b.group_by_name(last)) under = last;
    }
    f->values["name"] = l.name;
    f->values["alias"] = l.alias;
    f->values["under"] = under;

    App* a = &app;
    f->add("name", "Name", CELL_TEXT, 0);
    f->add("alias", "(alias)", CELL_TEXT, 0);
    FormField& g = f->add("under", "Under", CELL_LIST, 0);
    g.list = [a] { return ledger_group_choices(*a); };
    g.list_title = "List of Groups";

    f->on_accept = [a, kind, id, done](FormEditor& form) { save_ledger_form(*a, kind, id, done, form); };
    attach_delete(app, *f, "ledger", id);
    return f;
}
