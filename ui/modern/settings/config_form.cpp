// The Modern F12 configuration pop-up (see config_form.h).
#include "ui/modern/settings/config_form.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "core/db.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/home/entry_titles.h"
#include "ui/modern/settings/mcfg.h"
#include "ui/modern/settings/rights.h"

namespace mui {

namespace {

// The sections that the scope field can lead to, found again by their titles. The titles offered
// in build must equal entry_key_title of these keys, because scope_changed falls back to "sale"
// for a title it does not find.
const std::vector<std::string>& scope_keys()
{
    static const std::vector<std::string> keys = {"sale", "purchase", "salert", "purrt", "payin", "payout", "item"};
    return keys;
}

// An option without "only" belongs to every section that lists it; otherwise it appears just in
// the section named there.
bool shown_in(const McfgOption& o, const std::string& section) { return !o.only || *o.only == section; }

ChoiceList texts(const std::vector<std::string>& values)
{
    ChoiceList out;
    for (const std::string& v : values) out.push_back(Choice{v, {}, 0, {}});
    return out;
}

}

// Does nothing for a user who may not alter the company. "all" is not a section of its own and
// opens on the sale settings. The section and both app pointers must be set before build, which
// reads the stored answers through them.
void open_config_form(App& app, const std::string& section)
{
    if (!may_alter_company(app)) return;
    auto f = std::make_unique<ConfigForm>();
    f->section = section == "all" ? "sale" : section;
    f->popup = true;
    f->dialog_w = 780;
    f->dialog_h = 700;
    f->title_text = f->section == "item" ? "Item Configuration (F12)" : "Voucher Configuration (F12)";
    f->app = &app;
    f->form.app = &app;
    f->build();
    app.push(std::move(f));
}

// Runs at opening and again after each change of section, replacing all fields. The focus index
// and the first visible row refer to the old fields, so they are reset as well.
void ConfigForm::build()
{
    form.close_list();
    form.fields.clear();
    form.focused = -1;
    m_rows.first = 0;
    if (section != "item") {
        Field scope = make_field(FK::pick, "scope", "Voucher type", entry_key_title(section));
        scope.choices = [] {
            return texts({"Sale Invoice", "Purchase Bill", "Sale Return", "Purchase Return", "Payment-In", "Payment-Out"});
        };
        // The options of the new section are drawn before the focus moves on.
        scope.relayout = true;
        scope.side_list = false; // under its box: a side panel would lie over the answers and the buttons
        scope.on_change = [this](Field&) { scope_changed(); };
        form.fields.push_back(std::move(scope));
    }
    for (const McfgOption& o : mcfg_options(section)) {
        if (!shown_in(o, section)) continue;
        // The choices decide the kind of field: the single entry "@text" means free text, an empty
        // list means Yes/No, and anything else is offered as it stands.
        const bool free_text = o.choices.size() == 1 && o.choices[0] == "@text";
        Field f = make_field(free_text ? FK::text : FK::pick, o.key, o.label, app ? mcfg_value(*app, section, o.key) : o.def);
        if (free_text) {
            f.caps = true;
        } else {
            const std::vector<std::string> choices = o.choices.empty() ? std::vector<std::string>{"Yes", "No"} : o.choices;
            f.choices = [choices] { return texts(choices); };
            // A drop-down under the answer: a side panel would lie over the column of answers.
            f.side_list = false;
        }
        f.on_change = [this](Field&) { unsaved = true; };
        form.fields.push_back(std::move(f));
    }
    want_save([this] { save(); });
    form.focus(0);
}

void ConfigForm::scope_changed()
{
    const std::string chosen = form.value("scope");
    std::string key = "sale";
    for (const std::string& k : scope_keys())
        if (entry_key_title(k) == chosen) {
            key = k;
            break;
        }
    // Picking the same section again must not rebuild the form, since that would replace the
    // answers entered so far with the stored ones.
    if (key == section) return;
    section = key;
    build();
    // build puts the focus on the first field; this names the scope field outright, so the user
    // stays where the section was chosen.
    form.focus_key("scope");
}

void ConfigForm::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    const int x0 = d.left + 28, w = d.width() - 56;
    p.text(x0, d.top + 22, w, 30, title(), text(), kFontTitle, 'l');
    p.text(x0, d.top + 52, w, 20,
           "Turn on only what you use - the screen stays short. Each voucher type has its own settings.", text2(),
           kFontSmall, 'l');
    int y = d.top + 80;
    if (section != "item") {
        form.labelled(p, "scope", x0, d.top + 80, 300, 34);
        y = d.top + 148;
    }
    std::vector<const McfgOption*> shown;
    // The focused option's place among the shown options, not among the form's fields, which also
    // include the scope. It stays -1 while the focus is on the scope or nowhere, so no row is
    // asked for.
    int focus = -1;
    for (const McfgOption& o : mcfg_options(section))
        if (shown_in(o, section)) {
            if (const Field* f = form.focused_field(); f && f->key == o.key) focus = static_cast<int>(shown.size());
            shown.push_back(&o);
        }
    const int n = static_cast<int>(shown.size());
    // 80 is kept free for the buttons. In a box 700 high with the scope field, room is 700 - 148 -
    // 80 = 472: 10 options would get 47 each and are held to 36, while 20 would get 23, are raised
    // to 24, and only 19 of them fit.
    const int room = d.bottom - y - 80;
    const int h = std::clamp(room / std::max(n, 1), 24, 36);
    // A short window holds fewer rows than there are options: the rows in
    // view follow the focus and the wheel, the others stay in the Tab order.
    m_rows.place(form, focus, std::max(room / h, 1), n);
    m_rows.wheel_area(form, x0, y, w, m_rows.visible * h);
    for (int i = 0; i < n; ++i) {
        const McfgOption& o = *shown[i];
        if (!m_rows.shows(i)) {
            form.out_of_view(o.key);
            continue;
        }
        // Rows are placed relative to the first visible one, so that one is drawn at y whatever
        // its index.
        const int ry = y + (i - m_rows.first) * h;
        p.text(x0, ry, w - 316, h - 4, o.label, text(), kFontBody, 'l');
        form.input(p, o.key, x0 + w - 240, ry, 240, h - 4);
    }
    const int by = d.bottom - 62;
    if (n > m_rows.visible)
        p.text(x0, by, w - 280, 42, std::to_string(n) + " options - Tab / Enter moves through them", muted(),
               kFontSmall, 'l');
    form.button(p, x0 + w - 140, by, 140, 42, "Save", kPrimary, [this] { save(); });
    form.button(p, x0 + w - 260, by, 110, 42, "Cancel", kNeutral, [this] { back(); });
}

bool ConfigForm::on_key(const Key& k)
{
    if (!is_save_key(k)) return false;
    form.commit();
    save();
    return true;
}

void ConfigForm::save()
{
    // The right is checked again at saving, not only when the form is opened, and before the
    // transaction begins.
    require_alter_company(*app);
    // Every answer or none: a failure half-way leaves the stored ones as they were.
    Tx tx(app->books.db);
    // Only options shown for this section are written, each under "mcfg.", the section and its own
    // key, so the same option can have a different answer for each voucher type. Options scrolled
    // out of view have fields too and are saved with the rest.
    for (const McfgOption& o : mcfg_options(section))
        if (const Field* f = form.find(o.key); f && shown_in(o, section))
            app->books.meta_set("mcfg." + section + "." + o.key, f->value);
    tx.commit();
    unsaved = false;
    App* a = app;
    // The text is made before the pop because it reads section, a member of the form that is about
    // to close.
    const std::string saved = "Configuration saved: " + entry_key_title(section);
    a->pop();
    a->status(saved, false);
}

}
