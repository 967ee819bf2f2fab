// FIXME: see item_form.h. Every other particular of an existing item, and its
// opening stock, stays as stored.
#include "ui/classic/masters/item_form.h"

#include "core/books.h"
#include "core/save_masters.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/pick_sources.h"

namespace {

void save_item_form(App& app, int64_t id, const NameDone& done, FormEditor& f)
{
    Books& b = app.books;
    Item it;
    if (id != 0) {
        const Item* stored = b.item_by_id(id);
        if (!stored) throw std::runtime_error("This stock item no longer exists");
        it = *stored;
    }
    it.name = f.values["name"];
    it.alias = f.values["alias"];
    const std::string under = f.values["under"];
    it.grp = under_id(under, b.stock_group_by_name(under));
    const std::string unit = f.values["unit"];
    const Unit* u = b.unit_by_symbol(unit);
    if (!unit.empty() && !u) throw std::runtime_error("Select the unit (Alt+C creates one)");
    it.unit = u ? u->id : 0;
    save_item(b, it);
    after_master_save(app, "item", id == 0, f.values["name"], done);
}

}

std::unique_ptr<FormEditor> item_form(App& app, int64_t id, NameDone done, const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    f->title_text = master_form_title("Stock Item", id);
    Item it;
    if (id != 0) {
        const Item* stored = b.item_by_id(id);
        if (!stored) throw std::runtime_error("This stock item no longer exists");
        it = *stored;
    } else {
        it.name = name;
    }
    const StockGroup* g = b.stock_group_by_id(it.grp);
    const Unit* u = b.unit_by_id(it.unit);
    f->values["name"] = it.name;
    f->values["alias"] = it.alias;
    f->values["under"] = g ? g->name : std::string("Primary");
    f->values["unit"] = u ? u->symbol : std::string();

    App* a = &app;
    f->add("name", "Name", CELL_TEXT, 0);
    f->add("alias", "(alias)", CELL_TEXT, 0);
    FormField& under = f->add("under", "Under", CELL_LIST, 0);
    under.list = [a] { return master_pick_source(*a, "sgroup+primary"); };
    under.list_title = "List of Stock Groups";
    FormField& unit = f->add("unit", "Units", CELL_LIST, 0);
    unit.list = [a] { return master_pick_source(*a, "unit"); };
    unit.list_title = "List of Units";
    unit.create_kind = "unit";

    f->on_accept = [a, id, done](FormEditor& form) { save_item_form(*a, id, done, form); };
    attach_delete(app, *f, "item", id);
    return f;
}
