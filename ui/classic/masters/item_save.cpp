// The stock item form's accept action: the texts into an Item, the "applies
// from" question once per form when an item's GST rate or HSN/SAC changes,
// the GST history, a typed category created when new, the opening rows
// settled, and the write.
#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/save_masters.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/gst_history.h"
#include "ui/classic/masters/item_form.h"
#include "ui/classic/masters/opening_grids.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

void save_item_form(App& app, const ItemSave& s, FormEditor& f)
{
    Books& b = app.books;
    Item it;
    if (s.id != 0) {
        const Item* stored = b.item_by_id(s.id);
        if (!stored) throw std::runtime_error("This stock item no longer exists");
        it = *stored;
    }
    const Item before = it;
    auto& v = f.values;
    it.name = v["name"];
    it.alias = v["alias"];
    it.part_no = v["part"];
    it.hsn = v["hsn"];
    it.gst_rate = leading_number(v["gst"]);

    const std::string& hist_value = v["__hist"];
    const std::string changed = item_gst_change(it, before);
    if (s.id != 0 && *s.from < 0 && hist_value.empty() && !changed.empty()) {
        App* a = &app;
        FormEditor* form = &f;
        auto from = s.from, to = s.to;
        ask_applicable(app, changed, [a, form, from, to](int32_t d, int32_t t) {
            *from = d;
            *to = t;
            rerun_accept(*a, *form);
        });
        return;
    }
    if (!hist_value.empty()) {
        it.gst_hist = hist_value == "-" ? std::string() : hist_value;
        const std::vector<std::string> fields = hist_at(it.gst_hist, typed_date_default(app));
        if (!fields.empty()) {
            it.gst_rate = leading_number(fields[0]);
            if (fields.size() > 1) it.hsn = fields[1];
        }
    } else if (*s.from > 0 && !changed.empty()) {
        enter_item_gst_change(it, before, *s.from, *s.to, typed_date_default(app));
    }

    const std::string under = v["under"];
    it.grp = under_id(under, b.stock_group_by_name(under));
    const Unit* u = b.unit_by_symbol(v["unit"]);
    it.unit = u ? u->id : 0;
    if (!u && v["kind"] != "Services") {
        f.focus("unit");
        throw std::runtime_error("Select the unit (Alt+C creates one)");
    }
    it.batches = f.is_yes("batches");
    it.expiry = f.is_yes("expiry");
    it.valuation = v["val"].empty() ? std::string("Avg. Cost") : v["val"];
    it.std_rate = leading_number(v["std"]);
    it.reorder = leading_number(v["reorder"]);
    it.kind = v["kind"] == "Services" ? "Services" : "Goods";
    it.category = v["cat"] == "Not Applicable" ? std::string() : trim(v["cat"]);
    it.gst_app = v["gstapp"] != "Not Applicable";
    it.cess_rate = it.gst_app ? leading_number(v["cess"]) : 0;
    it.cess_qty = it.gst_app ? leading_number(v["cessq"]) : 0;

    // The save takes what the form shows; openings of several rows were edited
    // in their grid (the form shows them read-only) and stay as it left them.
    std::vector<ItemOpening> rows = *s.openings;
    if (rows.size() <= 1) rows = form_opening_rows(app, f, rows);

    if (!it.category.empty() && !b.category_by_name(it.category)) {
        StockCategory c;
        c.name = it.category;
        save_category(b, c);
    }
    save_item(b, it, &rows);
    after_master_save(app, "item", s.id == 0, it.name, s.done);
}
