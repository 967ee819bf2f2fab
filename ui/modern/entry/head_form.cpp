// The expense and fixed-asset ledger form (see head_form.h).
#include "ui/modern/entry/head_form.h"

#include <charconv>
#include <exception>
#include <memory>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/framework/kit.h"
#include "util/text.h"

namespace mui {

// Creates an expense or fixed-asset ledger in a small pop-up and hands its id to the form that
// asked for it; rate_of, used by both forms, reads rates as typed. rate_of drops a leading plus,
// which std::from_chars does not accept, and ignores whatever follows the number: "18 %" gives 18,
// while blank text gives 0. HeadForm::save checks the name and group, stores the ledger, leaves
// the screen stack and only then calls back, so that the opener is on top when it receives the id.
double rate_of(const std::string& text)
{
    std::string t = trim(text);
    if (!t.empty() && t[0] == '+') t.erase(0, 1);
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    return r.ec == std::errc() ? v : 0.0;
}

HeadForm::HeadForm(App& a, bool is_asset, const std::string& name, HeadCreated created)
    : asset(is_asset), on_created(std::move(created))
{
    app = &a;
    form.app = &a;
    popup = true;
    dialog_w = 680;
    dialog_h = 430;
    title_text = asset ? "Create Fixed Asset Ledger" : "Create Expense Ledger";
    auto changed = [this](Field&) { unsaved = true; };

    Field f = make_field(FK::text, "name",
                         asset ? "Asset name * (e.g. Furniture, Computer, Car)" : "Expense name * (e.g. Rent, Electricity)",
                         name);
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    f = make_field(FK::pick, "grp", "Under (group)", asset ? "Fixed Assets" : "Indirect Expenses");
    f.choices = [is_asset] { return head_group_choices(is_asset); };
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    f = make_field(FK::pick, "gst", "GST applicable (bills with GST / ITC)", "Yes");
    f.choices = [] { return yes_no_choices(); };
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    // This field is made for both kinds of ledger, but draw shows it and save uses it only for an
    // asset.
    f = make_field(FK::number, "dep", "Depreciation % a year (optional)");
    f.hint = "e.g. 15";
    f.align = 'r';
    f.on_change = changed;
    form.fields.push_back(std::move(f));

    want_save([this] { save(); });
    form.focus_key("name");
}

void HeadForm::save()
{
    Books& books = app->books;
    const std::string name = trim(form.value("name"));
    int64_t id = 0;
    try {
        if (name.empty()) throw std::runtime_error("Enter the name");
        // Ledgers are looked up by name elsewhere, so a second one with the same name is refused.
        // Like the other refusals in this block, it lands in the handler below and leaves the
        // pop-up open.
        if (books.ledger_by_name(name)) throw std::runtime_error(name + " is already there - pick it from the list");
        Ledger l;
        l.name = name;
        const std::string grp = form.value("grp");
        const Group* g = books.group_by_name(grp);
        // The group is chosen by name but stored by id, so a name the books do not know has to
        // stop the save.
        if (!g) throw std::runtime_error("Group " + grp + " is missing");
        l.grp = g->id;
        l.gst_applicable = form.value("gst") == "Yes";
        const double rate = rate_of(form.value("dep"));
        // A blank or unreadable rate reads as 0 and leaves the ledger's depreciation settings at
        // their defaults.
        if (asset && rate > 0) {
            l.dep_on = true;
            l.dep_rate = rate;
        }
        id = books.save_ledger(l);
    } catch (const std::exception& e) {
        form.toast = e.what();
        app->sound(1);
        return;
    }
    unsaved = false;
    App* a = app;
    HeadCreated created = on_created; // the form is gone after the pop
    // Popping comes before the callback because the opener ignores the new id unless it is the top
    // screen.
    a->pop();
    a->status("Ledger created: " + name, false);
    if (created) created(id);
}

void HeadForm::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    const int L = d.left, T = d.top, W = d.width(), H = d.height();
    // Two halves share the row with a gap of 16: at a width of 680 each is 304, and the second
    // ends 28 short of the edge.
    const int half = (W - 56) / 2 - 8;
    p.text(L + 28, T + 22, W - 56, 30, title(), text(), kFontTitle, 'l');
    form.labelled(p, "name", L + 28, T + 68, W - 56, 34);
    form.labelled(p, "grp", L + 28, T + 138, half, 34);
    form.labelled(p, "gst", L + 28 + half + 16, T + 138, half, 34);
    if (asset) form.labelled(p, "dep", L + 28, T + 208, half, 34);
    form.button(p, L + W - 28 - 140, T + H - 66, 140, 42, "Save", kPrimary, [this] { save(); });
    form.button(p, L + W - 28 - 260, T + H - 66, 110, 42, "Cancel", kNeutral, [this] { back(); });
}

bool HeadForm::on_key(const Key& k)
{
    if (!is_save_key(k)) return false;
    // The commit has to come first, since save reads the values held in the fields.
    form.commit();
    save();
    return true;
}

void open_head_form(App& app, bool asset, const std::string& name, HeadCreated created)
{
    app.push(std::make_unique<HeadForm>(app, asset, name, std::move(created)));
}

}
