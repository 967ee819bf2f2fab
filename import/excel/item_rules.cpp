// The stock-item columns of the Excel import: which headings name which item field,
// and the reading of every column into the row's item, with the unit found in a
// quantity ("100 Kg"), the opening stock worked out from any two of quantity, rate and
// value, and the stock groups and units the sheet names but the company lacks.
#include "import/excel/plan.h"
#include "import/excel/heading_words.h"

#include "core/books.h"
#include "util/hsn.h"
#include "util/money.h"
#include "util/text.h"

#include <cmath>

namespace import_xl {

namespace {

// Tells a unit from a bare sign: "Kg" passes, "%" does not.
bool has_ascii_letter(std::string_view s)
{
    for (char c : s)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

// The last unit whose symbol, formal name or UQC has the key; then, for a plural key,
// the last whose symbol has the singular ("Nos" finds "No").
const Unit* find_unit(const Books& books, const std::string& uk)
{
    // Each match overwrites the one before, which is how the last unit wins. A blank UQC is
    // skipped so that it cannot match a blank key.
    const Unit* found = nullptr;
    for (const Unit& u : books.units)
        if (name_key(u.symbol) == uk || name_key(u.formal) == uk || (!u.uqc.empty() && name_key(u.uqc) == uk))
            found = &u;
    // The singular is tried only when the whole key found nothing, so a unit really called "Nos"
    // is preferred to "No".
    if (found || uk.size() <= 1 || uk.back() != 's') return found;
    const std::string singular = uk.substr(0, uk.size() - 1);
    for (const Unit& u : books.units)
        if (name_key(u.symbol) == singular) found = &u;
    return found;
}

// Sets an id where the company has the group or unit, else keeps only the name in the row. The
// making is left to save_item_row, which looks the name up once more first, so reading a sheet
// adds no masters.
void read_group_and_unit(Books& books, RowContext& ctx)
{
    PlanRow& row = ctx.row;
    Item& it = row.item;
    if (const std::string group = ctx.text("group"); !group.empty()) {
        const std::string key = name_key(group);
        const StockGroup* found = nullptr;
        for (const StockGroup& g : books.stock_groups)
            if (name_key(g.name) == key) found = &g;
        if (found) {
            it.grp = found->id;
        } else {
            row.new_group = title_case(group);
            ctx.warn("new stock group " + row.new_group);
        }
    }
    if (const std::string category = ctx.text("category"); !category.empty()) it.category = category;

    std::string unit_in_qty;
    // The order is the preference: a unit written with the quantity beats one written with the
    // reorder level or the rate. With "100 Kg" as quantity and "5 Box" as reorder level, Kg is
    // kept.
    for (const char* key : {"open_qty", "reorder", "open_rate"}) {
        std::string number, unit;
        split_qty_unit(ctx.text(key), number, unit);
        if (unit_in_qty.empty() && has_ascii_letter(unit)) unit_in_qty = unit;
    }
    // The sheet's own unit column comes before a unit found beside a number. With neither, the
    // item's unit stays as it was, and fill_item decides whether that is an error.
    std::string u = ctx.text("unit");
    if (u.empty()) u = unit_in_qty;
    if (u.empty()) return;
    if (const Unit* found = find_unit(books, name_key(u))) {
        it.unit = found->id;
    } else {
        row.new_unit = u;
        ctx.warn("new unit " + u);
    }
}

void read_kind_and_tax(RowContext& ctx)
{
    Item& it = ctx.row.item;
    const std::string kind = ctx.text("kind");
    if (!kind.empty()) {
        const std::string k = name_key(kind);
        // A word that fits neither test leaves the kind as it stood and only warns, so the row can
        // still be imported.
        if (has(k, "serv") || k == "s" || k == "sac")
            it.kind = "Services";
        else if (has(k, "good") || k == "g" || k == "product")
            it.kind = "Goods";
        else
            ctx.warn("type '" + kind + "' not understood (taken as " + it.kind + ")");
    }
    if (const std::string hsn = ctx.text("hsn"); !hsn.empty()) {
        std::string code;
        // Spaces and dots go first, so "99.83 14" is tested and stored as "998314".
        for (char c : hsn)
            if (c != ' ' && c != '.') code += c;
        // Codes starting with 99 are those of services. They set the kind only when the type cell
        // is blank, so a written type wins over the code. This must come before check_hsn, which
        // is told the kind.
        if (code.size() > 1 && code.rfind("99", 0) == 0 && kind.empty()) it.kind = "Services";
        it.hsn = code;
        if (hsn_loaded())
            if (std::string msg = check_hsn(code, it.kind == "Services"); !msg.empty()) ctx.warn(msg);
    }
    double v = 0;
    if (read_number(ctx, "gst", v, "GST rate")) {
        if (v > 0 && v < 1) v *= 100;
        bool usual = false;
        // Compared within a small margin because a rate worked out in binary fractions may miss
        // its figure: 0.28 * 100 is not exactly 28. A rate outside the list is still stored, with
        // a warning.
        for (double r : usual_gst_rates())
            if (std::fabs(v - r) <= 0.000001) usual = true;
        if (!usual) ctx.warn("GST rate " + fmt_qty(v) + "% is not a usual rate");
        it.gst_rate = v;
    }
    if (read_number(ctx, "cess", v, "Cess")) it.cess_rate = (v > 0 && v < 1) ? v * 100 : v;
    if (read_number(ctx, "cess_qty", v, "Cess per unit")) it.cess_qty = v;
    if (read_number(ctx, "price", v, "Selling price")) it.std_rate = v;
    if (read_number(ctx, "reorder", v, "Reorder level")) it.reorder = v;
    if (const std::string part = ctx.text("part_no"); !part.empty()) it.part_no = part;
}

// False when a cell of the opening was refused (its error names it).
bool read_opening(RowContext& ctx)
{
    PlanRow& row = ctx.row;
    double q = 0, r = 0, v = 0;
    // The count of notes before the three reads shows afterwards whether one of them added a
    // message; if so, the opening is not worked out from the figures that remain.
    const size_t notes = row.notes.size();
    const bool has_q = read_number(ctx, "open_qty", q, "Opening quantity");
    const bool has_r = read_number(ctx, "open_rate", r, "Opening rate");
    const bool has_v = read_number(ctx, "open_value", v, "Opening value");
    if (row.notes.size() != notes) return false;
    // A rate alone makes no opening, so it is dropped without a message.
    if (!has_q && !has_v) return true;
    // Quantity 10 and value 500 give rate 50; quantity 10 and rate 50 give value 500. A value with
    // no quantity gets rate 0, which avoids dividing by zero.
    if (has_v && !has_r)
        r = q != 0 ? v / q : 0;
    else if (!has_v)
        v = r * q;
    // When quantity and value are both zero, save_item_row passes no openings for an existing item
    // and an empty list for a new one.
    row.open_qty = q;
    row.open_rate = r;
    row.open_value = to_paise(v);
    // A gap of up to one rupee passes as rounding: 3 at 33.33 is 99.99 against a value of 100.
    if (has_q && has_r && has_v && std::fabs(r * q - v) > 1.0)
        ctx.warn("opening value is not quantity x rate - the value is kept");
    if (q < 0) add_error(row, "Opening quantity is below zero");
    return true;
}

// Runs for each row, with the kind read before the checks, since the type cell or the HSN code may
// turn the item into a service, which needs neither opening stock nor unit.
void fill_item(Books& books, RowContext& ctx, bool existed)
{
    PlanRow& row = ctx.row;
    Item& it = row.item;
    if (const std::string alias = ctx.text("alias"); !alias.empty()) it.alias = alias;
    read_group_and_unit(books, ctx);
    read_kind_and_tax(ctx);
    const bool opening_read = read_opening(ctx);
    if (it.kind != "Goods") return;
    // An existing item may come without an opening. After a refused cell these checks are skipped,
    // as that cell already has its own error.
    if (!existed && opening_read) {
        if (row.open_qty <= 0)
            add_error(row, "Opening quantity is blank - not created");
        else if (row.open_value <= 0)
            add_error(row, "Opening value is blank - not created");
    }
    // A unit still to be made counts as present, because save_item_row will create it and set its
    // id.
    if (it.unit == 0 && row.new_unit.empty())
        add_error(row, "Unit is blank - not created (a Unit column, or the unit with the quantity: 100 Kg)");
}

}

// The tests overlap, so the narrower rules stand before the wider ones: "cessperunit" meets
// cess_qty, cess and unit, and "itemname" or "groupname" would both pass the name test, which is
// last. Keep that order when adding a rule.
std::vector<ColumnRule> item_column_rules()
{
    using K = const std::string&;
    return {
        {"alias", [](K k) { return has(k, "alias"); }},
        {"group", [](K k) { return has(k, "group") || is_one_of(k, {"under", "parent"}); }},
        {"category", [](K k) { return has(k, "categ"); }},
        {"kind", [](K k) { return is_one_of(k, {"type", "itemtype", "nature", "supplytype"}) ||
                                  has_any(k, {"goodsservice", "goodsorservice"}); }},
        {"hsn", [](K k) { return has_any(k, {"hsn", "sac"}); }},
        {"cess_qty", [](K k) { return has(k, "cess") && has_any(k, {"unit", "qty", "quantity"}); }},
        {"cess", [](K k) { return has(k, "cess"); }},
        {"gst", [](K k) { return (has(k, "gst") && !has(k, "gstin")) || has(k, "taxrate") ||
                                 is_one_of(k, {"tax", "igst"}); }},
        {"unit", [](K k) { return has(k, "unit") || is_one_of(k, {"uom", "uqc", "units"}); }},
        {"open_qty", [](K k) { return (has(k, "opening") && has_any(k, {"qty", "quantity", "stock"})) ||
                                      is_one_of(k, {"qty", "quantity", "stock", "opqty"}); }},
        {"open_rate", [](K k) { return (has(k, "opening") && has(k, "rate")) ||
                                       is_one_of(k, {"rate", "oprate", "costprice", "cost"}); }},
        {"open_value", [](K k) { return (has(k, "opening") && has_any(k, {"value", "amount", "bal"})) ||
                                        is_one_of(k, {"value", "amount", "opvalue"}); }},
        {"price", [](K k) { return has_any(k, {"selling", "salerate", "salesrate", "saleprice", "standardrate",
                                               "stdrate"}) || is_one_of(k, {"mrp", "price"}); }},
        {"part_no", [](K k) { return has_any(k, {"partno", "partnumber"}) || is_one_of(k, {"sku", "code", "itemcode"}); }},
        {"reorder", [](K k) { return has_any(k, {"reorder", "minimumstock", "minstock"}); }},
        {"name", [](K k) { return has(k, "name") ||
                                  is_one_of(k, {"particulars", "item", "product", "stockitem", "description"}); }},
    };
}

Plan item_rules(Books& books, const SheetRows& rows, const CellMarks& marks)
{
    // The lambda binds the books, which build_plan's row callback does not receive, and borrows
    // them by reference for the length of this call.
    return build_plan(
        books, rows, "items", item_column_rules(),
        [&books](RowContext& ctx, bool existed) { fill_item(books, ctx, existed); }, marks);
}

// The wording must go on meeting item_column_rules: "Cess per Unit" needs both "cess" and "unit"
// to be told from "Cess %". A reorder level is read from a sheet that has one, though it has no
// heading here.
std::vector<std::string> item_headings()
{
    return {"Name", "Alias", "Group", "Category", "Unit", "Type (Goods/Services)", "HSN/SAC", "GST Rate %",
            "Cess %", "Cess per Unit", "Opening Quantity", "Opening Rate", "Opening Value", "Selling Price",
            "Part No"};
}

const std::vector<double>& usual_gst_rates()
{
    // In percent, not fractions. Built on the first call and shared after that, so the returned
    // reference stays valid.
    static const std::vector<double> rates{0, 0.1, 0.25, 1, 1.5, 3, 5, 6, 7.5, 12, 18, 28, 40};
    return rates;
}

}
