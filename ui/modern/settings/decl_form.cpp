// The invoice declaration pop-up (see decl_form.h).
#include "ui/modern/settings/decl_form.h"

#include "app/app.h"
#include "app/painter.h"
#include "core/db.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/settings/rights.h"
#include "util/text.h"

namespace mui {

namespace {

// The constructor fills one choice field and four text fields from the company's meta, draw places
// them by key, and save reads them back by the same keys. The keys "show" and "d1" to "d4"
// therefore have to agree in all three places. An edit sets unsaved, and a completed save clears
// it before the screen is popped.
constexpr const char* kHints[4] = {
    "We declare that this invoice shows the actual price of the goods described",
    "and that all particulars are true and correct.",
    "e.g. Goods once sold will not be taken back.",
    "e.g. Subject to local jurisdiction.",
};

}

DeclForm::DeclForm(App& a)
{
    app = &a;
    form.app = &a;
    popup = true;
    dialog_w = 820;
    dialog_h = 520;
    title_text = "Invoice Declaration / Terms";
    std::string show = a.books.meta_get("prt.decl_show", "");
    // A company with no stored answer sees "Yes", and the next save stores that answer explicitly.
    Field f = make_field(FK::pick, "show", "Print the declaration", show.empty() ? "Yes" : show);
    f.choices = [] { return ChoiceList{Choice{"Yes", {}, 0, {}}, Choice{"No", {}, 0, {}}}; };
    f.side_list = false;
    f.on_change = [this](Field&) { unsaved = true; };
    form.fields.push_back(std::move(f));
    for (int n = 1; n <= 4; ++n) {
        const std::string num = std::to_string(n);
        Field line = make_field(FK::text, "d" + num, "Line " + num, a.books.meta_get("prt.decl" + num, ""));
        // Line n takes kHints[n - 1], so the hint array needs an entry for every turn of this
        // loop.
        line.hint = kHints[n - 1];
        line.on_change = [this](Field&) { unsaved = true; };
        form.fields.push_back(std::move(line));
    }
    want_save([this] { save(); });
    form.focus_key("d1");
}

void DeclForm::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    const int x = d.left + 28, w = d.width() - 56, y0 = d.top;
    p.text(x, y0 + 22, w, 30, title(), text(), kFontTitle, 'l');
    p.text(x, y0 + 52, w, 20,
           "Blank lines 1 and 2 print the standard GST declaration on sale invoices; lines 3 and 4 can carry your "
           "terms.",
           text2(), kFontSmall, 'l');
    form.labelled(p, "show", x, y0 + 82, 220, 34);
    for (int n = 1; n <= 4; ++n) form.labelled(p, "d" + std::to_string(n), x, y0 + 150 + 62 * (n - 1), w, 34);
    const int by = d.bottom - 62;
    form.button(p, x + w - 140, by, 140, 42, "Save", kPrimary, [this] { save(); });
    form.button(p, x + w - 260, by, 110, 42, "Cancel", kNeutral, [this] { back(); });
}

bool DeclForm::on_key(const Key& k)
{
    if (!is_save_key(k)) return false;
    // The commit comes before save() because save() takes its answers from form.value.
    form.commit();
    save();
    return true;
}

void DeclForm::save()
{
    // This throws for a role without the right, before the transaction opens, so nothing is
    // written and the form is not popped.
    require_alter_company(*app);
    Books& b = app->books;
    // The five values together or none: a failure leaves the stored declaration whole.
    Tx tx(b.db);
    b.meta_set("prt.decl_show", form.value("show"));
    for (int n = 1; n <= 4; ++n) {
        const std::string num = std::to_string(n);
        // Trimming turns a line of spaces into an empty one, so it counts as blank.
        b.meta_set("prt.decl" + num, trim(form.value("d" + num)));
    }
    tx.commit();
    unsaved = false;
    // The local copy lets the status call run without reading a member after pop() has taken this
    // screen off.
    App* a = app;
    a->pop();
    a->status("Declaration saved - it prints on the next invoice", false);
}

}
