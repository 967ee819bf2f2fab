// The stock item form: values from the stored item and its opening rows,
// fields, the change action, the HSN/SAC description and the rate list.
#include "ui/classic/masters/item_form.h"

#include <algorithm>
#include <map>

#include "core/books.h"
#include "core/gst.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/gst_history.h"
#include "ui/classic/masters/opening_grids.h"
#include "ui/classic/masters/pick_sources.h"
#include "util/dates.h"
#include "util/hsn.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// Turns a stock item and its opening rows into texts in the form's values map, and hangs callbacks
// on the form that read those texts back. The texts are filled once, when the form opens; after
// that the show, list and check callbacks look at the current texts, and one change action fills
// the fields that depend on HSN/SAC, quantity, rate or value. The opening rows sit in one shared
// vector used by the read-only tests, the opening grid and the save. Accepting passes the form,
// with an ItemSave, to save_item_form.
constexpr const char* kOpeningRowsNote =
    "kept in several godown or batch rows: Enter on Opening Value opens them to change";

std::string yes_no(bool on) { return on ? "Yes" : "No"; }

// Rates are told apart by their formatted label, not as doubles, so two that print alike give one
// choice. The first note for a rate wins, which makes the order of the calls the order of
// preference.
void add_rate_choice(std::vector<Opt>& out, std::vector<std::string>& listed, double rate, const std::string& note)
{
    const std::string label = fmt_qty(rate);
    for (const std::string& l : listed)
        if (l == label) return;
    listed.push_back(label);
    Opt o;
    o.label = label;
    o.tag = note;
    out.push_back(std::move(o));
}

}

// Looks for the whole code first, then cuts two digits at a time and shows which shorter code
// matched.
std::string hsn_description(const std::string& typed)
{
    const std::string code = trim(typed);
    if (code.empty() || !hsn_loaded()) return "";
    if (const HsnEntry* e = hsn_find(code)) return e->description;
    // n is the length before the cut: 84713010 tries 847130, then 8471, and stops at n = 4.
    // Stopping below 6 keeps prefixes at four characters or more and the unsigned n from wrapping.
    for (size_t n = code.size(); n >= 6; n -= 2) {
        const std::string prefix = code.substr(0, n - 2);
        if (const HsnEntry* e = hsn_find(prefix)) return e->description + "  (" + prefix + ")";
    }
    return "Not in the GST HSN/SAC list";
}

// Collects rates from the nearest evidence outwards: items with the same code, items sharing its
// first four digits, the chapter's rates, then a fixed list. A rate found in an earlier step keeps
// that step's note.
std::vector<Opt> item_gst_rate_choices(App& app, FormEditor& form, int64_t id)
{
    Books& b = app.books;
    const std::string code = form.values["hsn"];
    const int today = typed_date_default(app);
    std::vector<Opt> out;
    std::vector<std::string> listed;
    if (code.size() >= 4) {
        // Counts items per rate; the maps are sorted, so within a step the lower rate is offered
        // first.
        std::map<double, int> same, near;
        for (const Item& it : b.items) {
            // The item being altered is no evidence for its own rate. A new item has id 0 and
            // skips nothing.
            if (it.id == id && id != 0) continue;
            if (!it.gst_app) continue;
            const std::string theirs = trim(item_hsn(it, today));
            const double rate = item_gst_rate(it, today);
            if (theirs == code)
                ++same[rate];
            else if (theirs.size() >= 4 && theirs.compare(0, 4, code, 0, 4) == 0)
                ++near[rate];
        }
        for (const auto& [rate, n] : same)
            add_rate_choice(out, listed, rate, "on " + std::to_string(n) + " item(s) with HSN " + code);
        for (const auto& [rate, n] : near)
            add_rate_choice(out, listed, rate, "on " + std::to_string(n) + " item(s) under " + code.substr(0, 4));
    }
    // Only the first rate of the chapter is called usual. If an item already listed it, its
    // earlier note stays and the others still read "also in chapter".
    bool first = true;
    for (double rate : hsn_rates(code)) {
        add_rate_choice(out, listed, rate, (first ? "usual for chapter " : "also in chapter ") + code.substr(0, 2));
        first = false;
    }
    if (out.empty())
        for (double rate : {18.0, 5.0, 0.0, 40.0, 3.0}) add_rate_choice(out, listed, rate, "");
    return out;
}

// Runs after a field has changed and writes the dependent texts straight into the form's values;
// keys not named here change nothing.
void item_form_changed(App& app, FormEditor& form, const std::string& key)
{
    auto& v = form.values;
    if (key == "hsn") {
        // Drops spaces and dots, so "8471.30 10" becomes "84713010". This comes first because the
        // description and the comparison with other items below use the cleaned code.
        std::string code;
        for (char c : v["hsn"])
            if (c != ' ' && c != '.') code += c;
        v["hsn"] = code;
        v["hsndesc"] = hsn_description(code);
        // Codes starting with 99 are services. Other codes leave the type of supply as it was
        // chosen.
        if (code.size() >= 2 && code.starts_with("99")) v["kind"] = "Services";
        // A rate is filled in only while the field is blank, so a typed one is not overwritten.
        if (trim(v["gst"]).empty() && code.size() >= 4) {
            const int today = typed_date_default(app);
            std::vector<double> rates;
            for (const Item& it : app.books.items) {
                if (!it.gst_app || trim(item_hsn(it, today)) != code) continue;
                const double r = item_gst_rate(it, today);
                if (std::find(rates.begin(), rates.end(), r) == rates.end()) rates.push_back(r);
            }
            // Items of this code must agree: with 18 on every one, 18 is filled in; with 5 on one
            // and 18 on another the field stays blank.
            if (rates.size() == 1) v["gst"] = fmt_qty(rates.front());
        }
    } else if (key == "oq" || key == "orate") {
        v["oval"] = stock_row_value(v["oq"], v["orate"]);
    } else if (key == "oval") {
        const double q = leading_number(v["oq"]);
        // Without a quantity there is no rate to work out, so the rate text is left alone.
        if (q == 0) return;
        const int64_t value = parse_amount(v["oval"]);
        // The value was typed, so the rate gives way to it; a zero value clears the rate.
        v["orate"] = value != 0 ? opening_rate_text(q, value) : std::string();
    }
}

// An id of 0 makes a new item that starts with the given name; any other id must still be in the
// books, or this throws.
std::unique_ptr<FormEditor> item_form(App& app, int64_t id, NameDone done, const std::string& name)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    // The callbacks below live inside the form and keep this plain pointer. It stays good after
    // the return, since handing over the unique_ptr does not move the form itself.
    FormEditor* self = f.get();
    f->title_text = master_form_title("Stock Item", id);
    // Shared, not copied: rows changed in the opening grid must be the ones the read-only tests
    // and the save see.
    auto openings = std::make_shared<std::vector<ItemOpening>>();
    Item it;
    if (id != 0) {
        const Item* stored = b.item_by_id(id);
        if (!stored) throw std::runtime_error("This stock item no longer exists");
        it = *stored;
        *openings = item_openings(b, id);
    } else {
        it.name = name;
    }
    // The form has one line for the opening stock, so the rows are summed: quantities 10 and 30
    // show as 40.
    double q = 0;
    int64_t amount = 0;
    for (const ItemOpening& o : *openings) {
        q += o.qty;
        amount += o.amount;
    }
    const StockGroup* g = b.stock_group_by_id(it.grp);
    const Unit* u = b.unit_by_id(it.unit);
    auto& v = f->values;
    v["name"] = it.name;
    v["alias"] = it.alias;
    v["under"] = g ? g->name : std::string("Primary");
    v["unit"] = u ? u->symbol : std::string();
    v["part"] = it.part_no;
    v["hsn"] = it.hsn;
    v["gst"] = fmt_qty(it.gst_rate);
    v["batches"] = yes_no(it.batches);
    v["expiry"] = yes_no(it.expiry);
    v["val"] = it.valuation;
    v["std"] = fmt_qty(it.std_rate);
    v["reorder"] = fmt_qty(it.reorder);
    v["oq"] = fmt_qty(q);
    // A single row passes on its own stored rate; several rows have no one rate, so 0 goes in its
    // place.
    v["orate"] = opening_rate_text(q, amount, openings->size() == 1 ? openings->front().rate : 0);
    v["oval"] = fmt_amount(amount, true);
    v["kind"] = it.kind.empty() ? std::string("Goods") : it.kind;
    v["cat"] = it.category.empty() ? std::string("Not Applicable") : it.category;
    v["cess"] = fmt_qty(it.cess_rate);
    v["cessq"] = fmt_qty(it.cess_qty);
    v["gstapp"] = it.gst_app ? "Applicable" : "Not Applicable";
    v["hsndesc"] = hsn_description(it.hsn);

    App* a = &app;
    const bool f_batches = feature_on(b, "batches");
    auto gst_shown = [self] { return self->values["gstapp"] != "Not Applicable"; };

    f->add("name", "Name", CELL_TEXT, 0);
    f->add("alias", "(alias)", CELL_TEXT, 0);
    // The reference is finished with before the next add, as with the other fields here, so it
    // need not outlive a growing field list.
    FormField& under = f->add("under", "Under", CELL_LIST, 0);
    under.list = [a] { return master_pick_source(*a, "sgroup+primary"); };
    under.create_kind = "sgroup";
    under.list_title = "List of Stock Groups";
    FormField& unit = f->add("unit", "Units", CELL_LIST, 0);
    unit.list = [a] { return master_pick_source(*a, "unit"); };
    unit.create_kind = "unit";
    unit.list_title = "List of Units";
    FormField& cat = f->add("cat", "Category", CELL_LIST, 0);
    // Puts "Not Applicable" ahead of the categories; the save turns that text back into an empty
    // category.
    cat.list = [a] {
        std::vector<Opt> rows = master_pick_source(*a, "category");
        Opt none;
        none.label = "Not Applicable";
        rows.insert(rows.begin(), none);
        return rows;
    };
    cat.create_kind = "category";
    cat.list_title = "List of Stock Categories";
    f->add("kind", "Type of supply", CELL_LIST, 0).list = [] { return choice_list({"Goods", "Services"}); };
    f->add("part", "Part No.", CELL_TEXT, 0);
    FormField& batches = f->add("batches", "Maintain in batches", CELL_YESNO, 0);
    batches.hint = "Behaviour";
    // With the feature off the field still shows for an item already kept in batches, so that it
    // can be switched off.
    batches.show_if = [f_batches, self] { return f_batches || self->values["batches"] == "Yes"; };
    f->add("expiry", "Track date of mfg/expiry", CELL_YESNO, 0).show_if = [self] { return self->values["batches"] == "Yes"; };
    f->add("val", "Costing / valuation method", CELL_LIST, 0).list = [] {
        return choice_list({"Avg. Cost", "FIFO", "Last Purchase Cost", "Std. Cost"});
    };
    f->add("std", "Standard cost", CELL_NUMBER, 0).show_if = [self] { return self->values["val"] == "Std. Cost"; };
    f->add("reorder", "Reorder level", CELL_NUMBER, 0);
    FormField& gstapp = f->add("gstapp", "GST applicability", CELL_LIST, 1);
    gstapp.list = [] { return choice_list({"Applicable", "Not Applicable"}); };
    gstapp.hint = "Statutory Details";
    f->add("hsn", "HSN/SAC", CELL_TEXT, 1).show_if = gst_shown;
    f->add("hsndesc", "Description", CELL_DISPLAY, 1).show_if = [self] {
        return self->values["gstapp"] != "Not Applicable" && !self->values["hsndesc"].empty();
    };
    FormField& gst = f->add("gst", "GST Rate %", CELL_LIST_FREE, 1);
    gst.show_if = gst_shown;
    // Built when the list is asked for, so it follows the HSN/SAC in the form at that moment.
    gst.list = [a, self, id] { return item_gst_rate_choices(*a, *self, id); };
    gst.list_title = "GST Rates for this HSN";
    f->add("cess", "Cess % (on value)", CELL_NUMBER, 1).show_if = gst_shown;
    f->add("cessq", "Cess per unit (Rs)", CELL_NUMBER, 1).show_if = gst_shown;
    const std::string on = "(on " + fmt_date(b.info.books_from) + ")";
    // Openings of several rows (godowns, batches) are changed in their grid only:
    // the totals are shown read-only, and Enter on the value opens the grid.
    auto several = [openings] { return openings->size() > 1; };
    f->add("oq", "Opening Quantity " + on, CELL_NUMBER, 2).read_only = several;
    f->add("orate", "Opening Rate", CELL_AMOUNT, 2).read_only = several;
    FormField& oval = f->add("oval", "Opening Value", CELL_AMOUNT, 2);
    // The value is not made read-only for several rows, because committing it is what opens their
    // grid.
    oval.after_commit = [a, self, openings] { opening_allocations(*a, *self, openings); };
    // With several rows the typed value has to come to the shown amount; any other returns the
    // note, as a new total could not be split among the rows.
    oval.check = [self, openings](const std::string& typed) {
        if (openings->size() <= 1 || parse_amount(typed) == parse_amount(self->values["oval"])) return std::string();
        return std::string(kOpeningRowsNote);
    };
    FormField& rows_note = f->add("orows", "Opening stock", CELL_DISPLAY, 2);
    rows_note.show_if = several;
    rows_note.width = 560;
    v["orows"] = kOpeningRowsNote;

    f->on_change = [a](FormEditor& form, const std::string& key) { item_form_changed(*a, form, key); };
    if (id != 0) {
        // Only a stored item has a history to edit. It is looked up by id on each call, so no
        // pointer into the books is kept.
        f->keys.push_back(FormKey{"Alt+W", "GST History", 'W', false, true, true, [a, self, id] {
                                      edit_history(*a, *self, {{"rate", "GST rate %"}, {"hsn", "HSN/SAC"}}, [a, id] {
                                          const Item* i = a->books.item_by_id(id);
                                          return i ? i->gst_hist : std::string();
                                      });
                                  }});
    }
    ItemSave s;
    s.id = id;
    s.done = std::move(done);
    s.openings = openings;
    // Both dates are behind shared pointers because the accept action runs twice when the question
    // is asked: the answer replaces the -1, and the second run finds it and goes on to save. A
    // "to" of 0 means onwards.
    s.from = std::make_shared<int32_t>(-1);
    s.to = std::make_shared<int32_t>(0);
    f->on_accept = [a, s](FormEditor& form) { save_item_form(*a, s, form); };
    attach_delete(app, *f, "item", id);
    return f;
}
