// FIXME: see vtype_form.h. Every other particular of an existing type, its
// tax ledgers included, stays as stored.
#include "ui/classic/masters/vtype_form.h"

#include "core/books.h"
#include "core/save_masters.h"
#include "core/seed.h"
#include "core/voucher.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/pick_sources.h"

namespace {

void save_vtype_form(App& app, int64_t id, const NameDone& done, FormEditor& f)
{
    Books& b = app.books;
    VoucherType t;
    if (id != 0) {
        const VoucherType* stored = b.vtype_by_id(id);
        if (!stored) throw std::runtime_error("This voucher type no longer exists");
        t = *stored;
    }
    t.name = f.values["name"];
    t.base = f.values["base"];
    t.abbr = f.values["abbr"];
    if (id == 0) t.single_entry = base_single_entry(t.base);
    save_vtype(b, t);
    after_master_save(app, "vtype", id == 0, f.values["name"], done);
}

}

std::unique_ptr<FormEditor> vtype_form(App& app, int64_t id, NameDone done, const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    f->title_text = master_form_title("Voucher Type", id);
    VoucherType t;
    if (id != 0) {
        const VoucherType* stored = b.vtype_by_id(id);
        if (!stored) throw std::runtime_error("This voucher type no longer exists");
        t = *stored;
    } else {
        t.name = name;
    }
    f->values["name"] = t.name;
    f->values["base"] = t.base;
    f->values["abbr"] = t.abbr;
    f->values["tcgst"] = t.tax_cgst;
    f->values["tsgst"] = t.tax_sgst;
    f->values["tigst"] = t.tax_igst;
    f->values["tround"] = t.tax_round;

    App* a = &app;
    f->add("name", "Name", CELL_TEXT, 0);
    FormField& base = f->add("base", "Select type of voucher", id == 0 ? CELL_LIST : CELL_DISPLAY, 0);
    base.list = [] { return choice_list(voucher_bases()); };
    base.list_title = "List of Voucher Types";
    f->add("abbr", "Abbreviation", CELL_TEXT, 0);
    // The fixed tax ledgers of the type: kept, never shown.
    const std::pair<const char*, const char*> heads[] = {{"tcgst", "CGST"}, {"tsgst", "SGST/UTGST"}, {"tigst", "IGST"}};
    for (const auto& [key, head] : heads) {
        FormField& tax = f->add(key, head, CELL_LIST, 0);
        const std::string h = head;
        tax.list = [a, h] { return tax_ledger_choices(a->books, h); };
        tax.show_if = [] { return false; };
    }
    FormField& round = f->add("tround", "Round Off", CELL_LIST, 0);
    round.list = [a] { return roundoff_ledger_choices(a->books); };
    round.show_if = [] { return false; };

    f->on_accept = [a, id, done](FormEditor& form) { save_vtype_form(*a, id, done, form); };
    attach_delete(app, *f, "vtype", id);
    return f;
}
