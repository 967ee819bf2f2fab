// The Profit Setting menu and form. The four keys are written in one savepoint after
// the permission and the typed percentage are checked, so a refusal or a failed write
// leaves the setting as it was.
#include "ui/classic/tools/profit_setting.h"

#include <cmath>
#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/menus/menu_builders.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/tools/profit_grid.h"
#include "util/money.h"
#include "util/typed_values.h"

namespace {

// These labels are both what the form shows and what it holds as values. Saving compares the
// form's text with the same constants, so a new wording must go through them.
constexpr const char* kItemWise = "Item-wise profit %";
constexpr const char* kSameForAll = "Same profit % on all items";
constexpr const char* kOfCost = "Cost";
constexpr const char* kOfSale = "Sale value (margin)";

std::vector<Opt> choices(std::initializer_list<const char*> labels)
{
    std::vector<Opt> out;
    for (const char* l : labels) {
        Opt o;
        o.label = l;
        out.push_back(o);
    }
    return out;
}

}

// Adds the sign itself and formats only the absolute value: -2.5 becomes "-" followed by
// fmt_qty(2.5).
std::string profit_margin_text(double pct)
{
    // Written so that it reads back: a negative figure with a plain minus sign.
    return pct < 0 ? "-" + fmt_qty(-pct) : fmt_qty(pct);
}

void open_profit_setting(App& app)
{
    Books& b = app.books;
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Profit Setting";
    f->popup = true;
    f->panel_width = 860;
    f->label_width = 360;
    // The books hold short keys and the form holds labels, so the stored value is translated here
    // and back in save_profit_setting. A key not yet stored falls back to its default: same for
    // all, 10, cost, no suggestion.
    f->values["mode"] = b.meta_get("profit_mode", "same") == "item" ? kItemWise : kSameForAll;
    f->values["pct"] = b.meta_get("profit_margin", "10");
    f->values["basis"] = b.meta_get("profit_basis", "cost") == "sale" ? kOfSale : kOfCost;
    f->values["on"] = b.meta_get("profit_suggest", "0") == "1" ? "Yes" : "No";

    // The reference returned by add is used up before the next field is added, so nothing here
    // relies on it staying valid across a later add.
    FormField& mode = f->add("mode", "Profit", CELL_LIST, 0);
    mode.list = [] { return choices({kSameForAll, kItemWise}); };
    mode.list_title = "Profit";
    f->add("pct", "Common profit % (items without their own)", CELL_NUMBER, 0);
    FormField& basis = f->add("basis", "The % is of", CELL_LIST, 0);
    basis.list = [] { return choices({kOfCost, kOfSale}); };
    basis.list_title = "Profit % of";
    f->add("on", "Suggest sales rate = average cost + profit % in Sales", CELL_YESNO, 0);

    f->notes = {"Item-wise: set each item's % in 'Item-wise profit %'; items left blank use the common %.",
                "Of cost: cost 100 + 10% = sale 110 (9.09% of the sale). Of sale value: cost 90 sells at 100 (10% "
                "of the sale).",
                "Generate Sales (Auto Entry) and the Sales rate suggestion both use these."};
    f->show_notes = true;
    // The accept handler runs after this function has returned, so it captures a pointer to the
    // App and not the local references.
    App* a = &app;
    f->on_accept = [a](FormEditor& form) { save_profit_setting(*a, form); };
    app.push(std::move(f));
}

void save_profit_setting(App& app, FormEditor& form)
{
    app.require_perm("alter_company");
    const bool item_wise = form.values["mode"] == kItemWise;
    const double pct = leading_number(form.values["pct"]);
    // Stops infinity and NaN before the transaction opens, so neither can reach the stored
    // percentage.
    if (!std::isfinite(pct)) throw std::runtime_error("Not a number: " + form.values["pct"]);

    Books& b = app.books;
    {
        // The inner block ends the transaction before the screens change. If a write throws,
        // commit is never reached, and the form is still open because the pop comes later.
        Tx tx(b.db);
        b.meta_set("profit_mode", item_wise ? "item" : "same");
        b.meta_set("profit_margin", profit_margin_text(pct));
        b.meta_set("profit_suggest", form.values["on"] == "Yes" ? "1" : "0");
        b.meta_set("profit_basis", form.values["basis"] == kOfCost ? "cost" : "sale");
        tx.commit();
    }
    app.pop();
    app.status("Profit setting saved", false);
    // Opened after the form is popped, so the grid does not lie on top of a finished form. The
    // mode was read into item_wise earlier because form must not be used after the pop.
    if (item_wise) open_profit_grid(app);
}
