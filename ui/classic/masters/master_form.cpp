// Master form dispatch: the form builder of each kind, the options, GST hiding
// and name checks every built form gets, the step after every save, the
// display variant, and opening a master by name.
#include "ui/classic/masters/master_form.h"

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/key_help.h"
#include "ui/classic/masters/budget_form.h"
#include "ui/classic/masters/cc_form.h"
#include "ui/classic/masters/group_forms.h"
#include "ui/classic/masters/item_form.h"
#include "ui/classic/masters/ledger_form.h"
#include "ui/classic/masters/name_check.h"
#include "ui/classic/masters/simple_forms.h"
#include "ui/classic/masters/vtype_form.h"

namespace {

// The fields hidden while the company does not use GST.
const char* const kGstFields[] = {"gstapp", "hsn", "hsndesc", "gst", "gstrate", "cess", "cessq", "regtype", "gstin", "eco"};

// Pay heads share the ledger's builder and employees the cost centre's; these two builders also
// get the kind to tell them apart. Null for an unknown kind lets make_master_form choose the
// fallback.
std::unique_ptr<FormEditor> build_form(App& app, const std::string& kind, int64_t id, const NameDone& done,
                                       const std::string& name)
{
    if (kind == "group") return group_form(app, id, done, name);
    if (kind == "ledger" || kind == "payhead") return ledger_form(app, kind, id, done, name);
    if (kind == "vtype") return vtype_form(app, id, done, name);
    if (kind == "unit") return unit_form(app, id, done, name);
    if (kind == "sgroup") return sgroup_form(app, id, done, name);
    if (kind == "godown") return godown_form(app, id, done, name);
    if (kind == "category") return category_form(app, id, done, name);
    if (kind == "item") return item_form(app, id, done, name);
    if (kind == "cc" || kind == "employee") return cc_form(app, kind, id, done, name);
    if (kind == "budget") return budget_form(app, id, done, name);
    return nullptr;
}

// The id of the master of `kind` named `name`; 0 when there is none.
int64_t master_id_by_name(const Books& b, const std::string& kind, const std::string& name)
{
    // Takes a pointer to any record type with an id and turns a failed lookup into 0.
    auto id_of = [](const auto* rec) -> int64_t { return rec ? rec->id : 0; };
    // Pay heads are stored as ledgers, and employees below as cost centres, so each pair shares
    // one lookup. A kind not listed here gives 0.
    if (kind == "ledger" || kind == "payhead") return id_of(b.ledger_by_name(name));
    if (kind == "group") return id_of(b.group_by_name(name));
    if (kind == "item") return id_of(b.item_by_name(name));
    if (kind == "unit") return id_of(b.unit_by_symbol(name));
    if (kind == "godown") return id_of(b.godown_by_name(name));
    if (kind == "sgroup") return id_of(b.stock_group_by_name(name));
    if (kind == "category") return id_of(b.category_by_name(name));
    if (kind == "cc" || kind == "employee") return id_of(b.cost_centre_by_name(name));
    if (kind == "vtype") return id_of(b.vtype_by_name(name));
    return 0;
}

}

// One map shared by the whole program, handed out for writing: save_ledger_form sets the entry
// under "ledger" or "payhead" after a creation.
std::map<std::string, std::string>& last_ledger_under()
{
    static std::map<std::string, std::string> under;
    return under;
}

// Each entry gives an option's key, its label, its default and the field keys it governs. The
// field keys must match those of the built form; apply_gates passes over one that matches nothing
// without a word.
const std::map<std::string, std::vector<MasterGate>>& master_gates()
{
    static const std::map<std::string, std::vector<MasterGate>> gates = {
        {"group",
         {
             {"alias", "Show alias", "Yes", {"alias"}},
             {"gross", "Ask 'affects gross profit'", "Yes", {"gross"}},
             {"sub", "Show 'behaves like sub-ledger'", "Yes", {"sub"}},
         }},
        {"ledger",
         {
             {"alias", "Show alias", "Yes", {"alias"}},
             {"mailing", "Show mailing details", "Yes", {"address", "state", "phone", "email"}},
             {"upi", "Show UPI ID", "Yes", {"upi"}},
             {"tax", "Show GSTIN / PAN details", "Yes", {"regtype", "gstin", "pan"}},
             {"bank", "Show bank details", "Yes", {"acno", "ifsc"}},
             {"gst", "Show GST on income/expense ledgers", "Yes", {"gstapp", "hsn", "gstrate"}},
             {"interest", "Show interest settings", "Yes", {"interest", "rate"}},
             {"credit", "Show default credit period", "Yes", {"credit"}},
             {"eco", "Show e-commerce operator GSTIN (sales ledgers)", "Yes", {"eco"}},
             {"opening", "Show opening balance", "Yes", {"open", "side"}},
         }},
        {"item",
         {
             {"alias", "Show alias", "Yes", {"alias"}},
             {"part", "Show part number", "Yes", {"part"}},
             {"category", "Show stock category", "Yes", {"cat"}},
             {"kind", "Show type of supply (goods / services)", "Yes", {"kind"}},
             {"gstapp", "Show GST applicability", "Yes", {"gstapp"}},
             {"gst", "Show HSN/SAC and GST rate", "Yes", {"hsn", "hsndesc", "gst"}},
             {"cess", "Show cess", "Yes", {"cess", "cessq"}},
             {"valuation", "Show costing method", "Yes", {"val", "std"}},
             {"reorder", "Show reorder level", "Yes", {"reorder"}},
             {"opening", "Show opening balance", "Yes", {"oq", "orate", "oval"}},
             {"batches", "Show batch / expiry options", "Yes", {"batches", "expiry"}},
         }},
    };
    return gates;
}

void apply_gates(App& app, FormEditor& form, const std::string& kind)
{
    const auto& gates = master_gates();
    auto it = gates.find(kind);
    if (it == gates.end()) return;
    form.opt_prefix = "master." + kind;
    App* a = &app;
    for (const MasterGate& g : it->second) {
        // The option is offered even when the form has none of its fields.
        form.opts.push_back(ConfigOpt{g.key, g.label, g.def, {}});
        for (const std::string& key : g.fields) {
            for (FormField& f : form.fields) {
                if (f.key != key) continue;
                // Read at every layout, so a change made with F12 shows at once.
                f.show_if = [a, prefix = form.opt_prefix, opt = g.key, def = g.def, own = f.show_if] {
                    // The option can only hide: at "Yes" the field's earlier condition, copied
                    // before it was replaced, still decides. A field listed under two options
                    // would need both at "Yes", since each wraps the one before.
                    if (a->screen_option(prefix, opt, def) != "Yes") return false;
                    return !own || own();
                };
            }
        }
    }
}

// The order matters. The options wrap the show conditions first and the GST step then replaces
// them outright, so with GST off no option can bring a GST field back. In the other order the
// result would hang on the wrapping.
void dress_master_form(App& app, FormEditor& form, const std::string& kind, int64_t id)
{
    // An empty kind matches no entry in master_gates, so a pay head gets neither options nor a
    // prefix.
    apply_gates(app, form, kind == "payhead" ? std::string() : kind);

    // Without an open company there are no features to ask about, so the fields stay as built.
    if (app.company_open && !feature_on(app.books, "gst"))
        for (FormField& f : form.fields)
            for (const char* key : kGstFields)
                if (f.key == key) f.show_if = [] { return false; };

    App* a = &app;
    FormEditor* self = &form;
    for (FormField& f : form.fields) {
        if (f.key != "name" && f.key != "alias") continue;
        // The former text is copied now, while the form still holds the values it was built with,
        // so typing does not alter it. The check belongs to a field of the form it points to, and
        // thus does not outlast it.
        f.check = [a, self, kind, id, field = f.key, former = form.values[f.key]](const std::string& text) {
            return check_master_name(a->books, kind, id, former, field, *self, text);
        };
    }
}

std::unique_ptr<Screen> make_master_form(App& app, const std::string& kind, int64_t id, NameDone done,
                                         const std::string& name)
{
    std::unique_ptr<FormEditor> form = build_form(app, kind, id, done, name);
    // An unknown kind gives a help screen instead of null, so callers can push the result without
    // a test.
    if (!form) return std::make_unique<Help>();
    dress_master_form(app, *form, kind, id);
    return form;
}

// Built as a normal alteration form, so options, GST hiding and field order match it; the accept
// and delete actions are then taken away.
std::unique_ptr<Screen> make_master_display(App& app, const std::string& kind, int64_t id)
{
    std::unique_ptr<Screen> screen = make_master_form(app, kind, id, nullptr, "");
    if (auto* form = dynamic_cast<FormEditor*>(screen.get())) {
        form->display_only = true;
        form->on_accept = nullptr;
        form->on_delete = nullptr;
        const std::string alteration = " Alteration";
        // The last occurrence is replaced together with all that follows it: "Ledger Alteration"
        // becomes "Ledger Display". A title without the word is left alone.
        const size_t at = form->title_text.rfind(alteration);
        if (at != std::string::npos) form->title_text = form->title_text.substr(0, at) + " Display";
    }
    return screen;
}

// The pop comes first, so done runs with the screen that opened the form back on top. done is
// taken by value and so outlives the accept action that held it.
void after_master_save(App& app, const std::string& kind, bool created, const std::string& name, NameDone done)
{
    app.pop();
    if (done) {
        done(name);
        return;
    }
    app.status((created ? "Created: " : "Altered: ") + name, false);
    // A new empty form lets the user enter one master after another; an alteration returns to the
    // screen below.
    if (created) app.push(make_master_form(app, kind, 0, nullptr, ""));
}

void open_master_by_name(App& app, const std::string& kind, const std::string& name)
{
    const int64_t id = master_id_by_name(app.books, kind, name);
    // This stop is needed because id 0 means creation to make_master_form: going on would open an
    // empty form for a name that does not exist.
    if (id == 0) {
        app.status("Select a master first", true);
        return;
    }
    if (app.can("manage_masters"))
        app.push(make_master_form(app, kind, id, nullptr, ""));
    else
        app.push(make_master_display(app, kind, id));
}
