/*
 * Edits one stock item or service in a dialog. The constructor turns the record into text fields,
 * draw places those that the F12 settings and the chosen type call for, and record turns the text
 * back into an item for save. Prices are held before GST and pass through a GST factor on the way
 * into the fields and out again when they are typed with GST. Saving and deleting close the form
 * when they succeed and leave a message in its toast when they fail.
 */
#include "ui/modern/masters/item_form.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "quick/foundations.h"
#include "ui/modern/framework/fixed_lists.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/masters/form_marks.h"
#include "ui/modern/masters/master_texts.h"
#include "ui/modern/settings/config_form.h"
#include "ui/modern/settings/mcfg.h"
#include "util/money.h"
#include "util/text.h"

namespace mui {

namespace {

Field pick(const std::string& key, const std::string& label, const std::string& value, ChoiceList (*list)())
{
    Field f = make_field(FK::pick, key, label, value);
    f.choices = list;
    f.side_list = false;
    f.end_row = false;
    return f;
}

Field number(const std::string& key, const std::string& label, const std::string& value)
{
    Field f = make_field(FK::number, key, label, value);
    f.align = 'r';
    return f;
}

// atof stops at the first character that is not part of a number, so the rate field's "18 %" reads
// as 18. Empty text reads as 0, which is why the form can show zero amounts as empty fields.
double num(const std::string& text) { return std::atof(text.c_str()); }

// A rate typed without picking it ("0.125", "12%"): taken when it is a rate of the
// law, else the rate stays as it was and the user is told.
std::string take_typed_rate(Field& f, const std::string& typed)
{
    std::string refusal;
    // The accepted rate is stored in the same form the constructor gives the field, number then "
    // %", so num reads typed and picked rates alike. When no rate comes back the field is left
    // alone and only the refusal is returned.
    if (const std::optional<double> rate = typed_gst_rate(typed, f.value, gst_rate_of_law, refusal))
        f.value = rate_field_text(*rate) + " %";
    return refusal;
}

// The text of a price scaled by m, taken through whole paise so the field carries no finer
// fraction: 100 rupees at m = 1.18 is 11800 paise, shown as 118 rupees. Zero gives an empty field.
std::string price_text(double rupees, double m)
{
    if (rupees == 0) return {};
    return amount_field_text(static_cast<double>(to_paise(rupees * m)) / 100.0);
}

}

ItemFormS::ItemFormS(App& a, int64_t item, const std::string& name, ItemSaved on_saved)
    : id(item), saved(std::move(on_saved))
{
    app = &a;
    form.app = &a;
    popup = true;
    dialog_w = 800;
    dialog_h = 630;
    // Kept for the life of the form, so record divides by the same kind of factor the constructor
    // multiplied by, even if the setting is changed with F12 while the form is open.
    incl = mcfg_on(a, "item", "incl");
    quick::Item r;
    if (id != 0) {
        r = quick::load_item(a.books, id);
        quick::require(r.id != 0, "Item not found");
        opening_locked = quick::opening_read_only(a.books, id);
        title_text = "Edit Item";
    } else {
        r.name = name;
        title_text = "Add Item";
    }
    loaded = r;
    // Prices in the record are before GST. With the setting on, an 18 % item gets the factor 1.18
    // for its price fields; otherwise the factor is 1 and they show the stored figures.
    const double m = incl ? 1 + r.gst_rate / 100 : 1;
    const char* with = incl ? " (with GST)" : " (before GST)";

    form.fields.push_back(make_field(FK::text, "name", "Item name *", r.name));
    form.fields.push_back(pick("type", "Type", r.services ? "Service" : "Product", item_type_choices));
    Field unit = make_field(FK::pick_or_text, "unit", "Unit", r.unit.empty() ? "Nos" : r.unit);
    Books* books = &a.books;
    // Captures the books and not the form, and builds the list from the units at each call.
    unit.choices = [books] {
        ChoiceList out;
        for (const Unit& u : books->units) out.push_back(Choice{u.symbol, u.formal, u.id, {}});
        return out;
    };
    form.fields.push_back(std::move(unit));
    form.fields.push_back(make_field(FK::text, "hsn", "HSN / SAC", r.hsn));
    Field gst = pick("gst", "GST rate", rate_field_text(r.gst_rate) + " %", item_gst_choices);
    gst.take_typed = take_typed_rate;
    form.fields.push_back(std::move(gst));
    form.fields.push_back(number("sale", std::string("Sale price") + with, price_text(r.sale_price, m)));
    form.fields.push_back(number("purchase", std::string("Purchase price") + with, price_text(r.purchase_price, m)));
    Field oqty = number("oqty", "Opening stock (quantity)", r.opening_qty == 0 ? std::string() : qty(r.opening_qty));
    Field orate = number("orate", "Opening stock - cost per unit (before GST)",
                         r.opening_rate == 0 ? std::string() : amount_field_text(r.opening_rate));
    // Locked opening fields are shown but cannot be typed in, and record leaves their loaded
    // values as they are.
    oqty.read_only = orate.read_only = opening_locked;
    form.fields.push_back(std::move(oqty));
    form.fields.push_back(std::move(orate));
    form.fields.push_back(number("low", "Low-stock alert at", r.reorder == 0 ? std::string() : qty(r.reorder)));
    form.fields.push_back(number("cess", "Cess % (on value)", r.cess_rate == 0 ? std::string() : rate_field_text(r.cess_rate)));
    form.fields.push_back(number("cessu", "Cess per unit (\u20B9 on quantity)",
                                 r.cess_qty == 0 ? std::string() : amount_field_text(r.cess_qty)));
    form.fields.push_back(pick("batches", "Batch / serial numbers",
                               r.serials   ? "Serial no. (each piece)"
                               : r.batches ? "Batch"
                                           : "No",
                               tracking_choices));
    form.fields.push_back(pick("expiry", "Expiry dates", r.expiry ? "Yes" : "No", no_yes_choices));
    mark_changes(*this, m_opened);
    // "type", "unit" and "gst" change only what the form shows.
    for (const char* key : {"type", "unit", "gst"})
        if (Field* f = form.find(key)) f->on_change = nullptr;
    want_save([this] { save(); });
    form.focus_key("name");
}

// Worked out from the current text of the price and rate fields, so it follows edits before they
// are saved. At 5 %, a typed 210 gives 200.00 before GST, or a typed 200 gives 210.00 with GST.
// Without a sale price the hint is empty.
std::string ItemFormS::price_hint()
{
    const double s = num(form.value("sale"));
    if (s == 0) return {};
    const double r = num(form.value("gst"));
    return incl ? "before GST " + money(to_paise(s / (1 + r / 100)), false)
                : "with GST " + money(to_paise((1 + r / 100) * s), false);
}

void ItemFormS::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    // The 104 is the two side margins of 28 and three gaps of 16. At a width of 800 the inner
    // width iw is 744, a half column cw is 364 and a quarter column q is 174; four quarters and
    // three gaps make 744 again.
    const int x0 = d.left + 28, iw = d.width() - 56, cw = iw / 2 - 8, t = d.top, q = (d.width() - 104) / 4;
    const int x1 = x0 + cw + 16, half = cw / 2 - 8;
    App& a = *app;
    p.text(x0, t + 22, iw, 30, title(), text(), kFontTitle, 'l');
    p.text(x0 + iw - 260, t + 26, 260, 24, "F12: what this form asks", muted(), kFontSmall, 'r');
    form.labelled(p, "name", x0, t + 68, cw, 34);
    form.labelled(p, "type", x1, t + 68, cw, 34);
    const bool unit = mcfg_on(a, "item", "unit");
    if (unit) form.labelled(p, "unit", x0, t + 138, half, 34);
    // The HSN field moves to the left edge when the unit is not asked, so no hole is left in the
    // row.
    if (mcfg_on(a, "item", "hsn")) form.labelled(p, "hsn", unit ? x0 + 8 + cw / 2 : x0, t + 138, half, 34);
    form.labelled(p, "gst", x1, t + 138, cw, 34);
    form.labelled(p, "sale", x0, t + 208, cw, 34);
    if (mcfg_on(a, "item", "purchase")) form.labelled(p, "purchase", x1, t + 208, cw, 34);
    p.text(x0, t + 264, cw, 18, price_hint(), text2(), kFontSmall, 'l');

    const bool goods = form.value("type") != "Service";
    int y = t + 288;
    if (goods) {
        bool any = false;
        if (mcfg_on(a, "item", "opening")) {
            form.labelled(p, "oqty", x0, y, half, 34);
            form.labelled(p, "orate", x0 + 8 + cw / 2, y, half, 34);
            any = true;
        }
        if (mcfg_on(a, "item", "low")) {
            form.labelled(p, "low", x1, y, cw, 34);
            any = true;
        }
        // The next row moves down only if an opening or low-stock field was drawn; otherwise the
        // cess and tracking fields take this row's place.
        if (any) y = t + 360;
    }
    int x = x0;
    // Puts a quarter-width field at x and moves on, starting a new row when the field would pass
    // the right edge. At a width of 800 the four possible fields just fit: the last starts at x0 +
    // 570 and ends at x0 + 744.
    auto place = [&](const char* key) {
        if (x + q > x0 + iw) {
            x = x0;
            y += 72;
        }
        form.labelled(p, key, x, y, q, 34);
        x += q + 16;
    };
    if (mcfg_on(a, "item", "cess")) {
        place("cess");
        place("cessu");
    }
    if (goods) {
        if (mcfg_on(a, "item", "batch")) place("batches");
        if (mcfg_on(a, "item", "expiry")) place("expiry");
    }
    if (opening_locked && goods)
        p.text(x0, d.bottom - 96, iw, 20, "The opening stock has several rows - change it in Classic mode", text2(),
               kFontSmall, 'l');

    const int by = d.bottom - 66;
    form.button(p, x0 + iw - 140, by, 140, 42, "Save", kPrimary, [this] { save(); });
    form.button(p, x0 + iw - 260, by, 110, 42, "Cancel", kNeutral, [this] { back(); });
    App* ap = app;
    form.button(p, x0 + iw - 390, by, 120, 42, "Configure", kNeutral, [ap] { open_config_form(*ap, "item"); });
    if (id != 0) form.button(p, x0, by, 110, 42, "Delete", kRedOutline, [this] { remove(); });
}

bool ItemFormS::on_key(const Key& k)
{
    if (k.ch == 0 && k.vk == VK_F12 && !k.ctrl && !k.alt) {
        open_config_form(*app, "item");
        return true;
    }
    if (!is_save_key(k)) return false;
    form.commit();
    save();
    return true;
}

// An existing item starts from the loaded record, so whatever is not assigned below keeps its
// stored value; a new one starts from the defaults.
quick::Item ItemFormS::record()
{
    App& a = *app;
    quick::Item r = id != 0 ? loaded : quick::Item{};
    r.id = id;
    r.name = form.value("name");
    r.services = form.value("type") == "Service";
    r.unit = form.value("unit");
    r.hsn = form.value("hsn");
    r.gst_rate = num(form.value("gst"));
    // Uses the rate now in the field, not the loaded one. With GST included, a typed 118 is stored
    // as 100 at 18 %, but as about 112.38 if the rate is changed to 5 % and the price text is left
    // alone.
    const double m = incl ? 1 + r.gst_rate / 100 : 1;
    r.sale_price = num(form.value("sale")) / m;
    r.purchase_price = num(form.value("purchase")) / m;
    if (!opening_locked) {
        r.opening_qty = num(form.value("oqty"));
        r.opening_rate = num(form.value("orate"));
    }
    r.reorder = num(form.value("low"));
    // Cess, batch and expiry are taken over only while the configuration asks for them. Switching
    // one off therefore does not wipe what the item already has.
    if (mcfg_on(a, "item", "cess")) {
        r.cess_rate = num(form.value("cess"));
        r.cess_qty = num(form.value("cessu"));
    }
    if (mcfg_on(a, "item", "batch")) {
        const std::string b = form.value("batches");
        // The serial choice sets both flags, since its text is not "No" either; "Batch" sets only
        // batches. The constructor tests serials first for this reason.
        r.serials = b.rfind("Serial", 0) == 0;
        r.batches = b != "No";
    }
    if (mcfg_on(a, "item", "expiry")) r.expiry = form.value("expiry") == "Yes";
    // Opening stock without a cost is valued at the purchase price. This must follow the division
    // above, as the cost is before GST: a purchase price of 118 typed with 18 % GST gives a cost
    // of 100.
    if (!opening_locked && r.opening_qty != 0 && r.opening_rate == 0) r.opening_rate = r.purchase_price;
    return r;
}

void ItemFormS::save()
{
    try {
        const quick::Item r = record();
        quick::require(!trim(r.name).empty(), "Enter the item name");
        const int64_t saved_id = quick::save_item(app->books, r);
        unsaved = false;
        // Everything needed after the pop is copied first, because the form may be gone once it
        // leaves the screen stack. The callback comes last, with the list screen on top again.
        App* a = app;
        ItemSaved cb = saved;
        const std::string name = trim(r.name);
        a->pop();
        a->status("Item saved: " + name, false);
        if (cb) cb(saved_id, name);
    } catch (const std::exception& e) {
        save_failed(*this, e.what());
    }
}

void ItemFormS::remove()
{
    delete_from_form(*this, "Delete this item?", "item", id, "Item deleted");
}

void open_item_form(App& app, int64_t id, const std::string& name, ItemSaved saved)
{
    app.push(std::make_unique<ItemFormS>(app, id, name, std::move(saved)));
}

}
