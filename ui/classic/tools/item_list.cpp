// The item-wise list grid and its Excel import. Edits stay in the grid until it is
// accepted (Esc accepts too); the import only adds rows to the grid.
#include "ui/classic/tools/item_list.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/c_number.h"
#include "core/gst.h"
#include "platform/files.h"
#include "ui/classic/framework/file_picker.h"
#include "ui/classic/framework/picklist.h"
#include "util/money.h"
#include "util/text.h"
#include "util/xlsx.h"

namespace {

// A missing key reads as empty text, so callers need not know whether a row came from the grid or
// from an import that left the key out.
std::string cell_of(const GridRow& row, const char* key)
{
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}

// A row counts only by its "what" cell: one with a quantity or value but no item is dropped.
// Import and accept both pass the grid's rows through here.
std::vector<GridRow> filled(const std::vector<GridRow>& rows)
{
    std::vector<GridRow> out;
    for (const GridRow& r : rows)
        if (!trim(cell_of(r, "what")).empty()) out.push_back(r);
    return out;
}

std::string unit_symbol(const Books& b, const Item& item)
{
    const Unit* u = b.unit_by_id(item.unit);
    return u ? u->symbol : std::string();
}

// Item names come first in the books' order, then the HSN codes. The set leaves one entry for a
// code that several items share and sorts the codes as text. The "HSN " prefix is the same form
// read_item_list writes.
std::vector<Opt> what_choices(const Books& b)
{
    std::vector<std::string> names;
    std::set<std::string> codes;
    for (const Item& it : b.items) {
        names.push_back(it.name);
        if (std::string code = trim(item_hsn(it, b.today)); !code.empty()) codes.insert(code);
    }
    for (const std::string& c : codes) names.push_back("HSN " + c);
    return choice_list(names);
}

// Counts the same rows that `filled` would keep, so the footer agrees with what accepting stores.
// Quantities are added whatever their units; values are added as whole numbers, so the total
// gathers no rounding error.
std::string footer_of(const GridPopup& g)
{
    int64_t n = 0;
    double qty = 0;
    int64_t value = 0;
    for (const GridRow& r : g.rows) {
        if (trim(cell_of(r, "what")).empty()) continue;
        ++n;
        qty += c_atof(cell_of(r, "qty"));
        value += parse_amount(cell_of(r, "value"));
    }
    return std::to_string(n) + " line(s)    quantity " + fmt_qty(qty) + "    value " + fmt_amount(value, true);
}

std::string read_bytes(const std::string& path)
{
    // Opened without waiting and read with the cap: a pipe or a device is refused at once.
    std::string bytes;
    const size_t cap = static_cast<size_t>(kItemListMaxBytes);
    switch (const plat::FileRead read = plat::read_user_file(path, cap, bytes)) {
    case plat::FileRead::ok:
    case plat::FileRead::cannot_open: // no bytes: not a workbook
        break;
    case plat::FileRead::too_large:
        throw std::runtime_error("larger than 50 MB");
    case plat::FileRead::not_regular:
        throw std::runtime_error(plat::file_read_message(read, path, cap));
    }
    return bytes;
}

// Which column of the sheet holds each key, and whether the first row was headings.
struct Columns {
    // The places used for keys that no heading names: a sheet without headings is read as item,
    // unit, quantity, value, tax. Every key is present from the start, so the lookup by `at` in
    // read_item_list cannot throw.
    std::map<std::string, size_t> at{{"what", 0}, {"unit", 1}, {"qty", 2}, {"value", 3}, {"vt", 4}};
    bool headings = false;
};

// One recognised cell is enough to make the first row headings. The order of the tests matters:
// "Value is" also contains "value", so the tax test has to come before the value test. The grid's
// own headings (Item / HSN, Unit, Quantity, Value, Value is) map to columns 0 to 4. If two
// headings match one key, the later column wins.
Columns columns_of(const std::vector<std::string>& first)
{
    Columns c;
    for (size_t i = 0; i < first.size(); ++i) {
        const std::string h = lower(trim(first[i]));
        const auto has = [&h](const char* part) { return h.find(part) != std::string::npos; };
        const char* key = nullptr;
        if (has("item") || has("hsn") || has("name")) key = "what";
        else if (has("unit") || h == "uom") key = "unit";
        else if (has("qty") || has("quantity")) key = "qty";
        else if (has("is") || has("tax")) key = "vt";
        else if (has("value") || has("amount")) key = "value";
        if (!key) continue;
        c.at[key] = i;
        c.headings = true;
    }
    return c;
}

}

ItemListImport read_item_list(const Books& b, const std::string& path)
{
    const std::string bytes = read_bytes(path);
    // An .xlsx file is a zip archive and so begins with "PK". The size test comes first so that
    // the two bytes exist, and it also catches the empty text read_bytes gives for a file that
    // could not be opened.
    if (bytes.size() < 4 || bytes[0] != 'P' || bytes[1] != 'K')
        throw std::runtime_error("This is not an .xlsx workbook (save it in Excel as .xlsx)");
    const XlsxRows sheet = read_xlsx_sheet(bytes, 0);
    if (sheet.empty()) throw std::runtime_error("The sheet is empty");

    const Columns cols = columns_of(sheet[0]);
    ItemListImport out;
    for (size_t r = cols.headings ? 1 : 0; r < sheet.size(); ++r) {
        const std::vector<std::string>& row = sheet[r];
        // Rows may be shorter than the heading row; a cell past the end reads as empty instead of
        // being indexed.
        const auto cell = [&row, &cols](const char* key, bool* present = nullptr) {
            const size_t i = cols.at.at(key);
            if (present) *present = i < row.size();
            return i < row.size() ? trim(row[i]) : std::string();
        };
        const std::string what = cell("what");
        if (what.empty()) continue;
        GridRow g;
        // The item name is tried before the HSN, so an item whose name is all digits is still
        // taken as an item. The row gets the name as the books spell it.
        if (const Item* item = b.item_by_name(what)) {
            g["what"] = item->name;
            g["unit"] = unit_symbol(b, *item);
        } else {
            // Digits are gathered from the whole text, so "HSN 8471.30" becomes "HSN 847130". "HSN
            // 84" has only two digits and goes to the refused names, without stopping the rest of
            // the import.
            std::string digits;
            for (char ch : what)
                if (ch >= '0' && ch <= '9') digits += ch;
            if (digits.size() < 4 || digits.size() > 8) {
                out.refused.push_back(what);
                continue;
            }
            g["what"] = "HSN " + digits;
        }
        // A unit the books know replaces the item's own. An unknown symbol is ignored: an item
        // keeps its unit and an HSN row stays without one.
        if (const std::string unit = cell("unit"); !unit.empty())
            if (const Unit* u = b.unit_by_symbol(unit)) g["unit"] = u->symbol;
        g["qty"] = cell("qty");
        bool ok = false;
        // The value is rewritten in the grid's own format. One that does not parse leaves the cell
        // blank, and the row is still imported.
        const int64_t value = parse_amount(cell("value"), &ok);
        g["value"] = ok ? fmt_amount(value, true) : std::string();
        const std::string vt = lower(cell("vt"));
        g["vt"] = vt.find("with") != std::string::npos || vt.find("incl") != std::string::npos ? "With tax" : "Taxable";
        out.rows.push_back(std::move(g));
    }
    return out;
}

// The callback holds plain pointers, so the grid must still exist when a file is chosen. The file
// is read completely into `got` first, so a failed read leaves the grid's rows untouched.
void import_item_list(App& app, GridPopup& grid)
{
    App* a = &app;
    GridPopup* g = &grid;
    pick_file(app, {{"Excel workbook (*.xlsx)", "*.xlsx"}}, [a, g](const std::string& path) {
        ItemListImport got;
        try {
            got = read_item_list(a->books, path);
        } catch (const std::exception& e) {
            a->status(std::string("Could not read the file: ") + e.what(), true);
            return;
        }
        // Blank rows are dropped before appending, so the imported lines follow directly after the
        // typed ones.
        std::vector<GridRow> rows = filled(g->rows);
        rows.insert(rows.end(), got.rows.begin(), got.rows.end());
        g->rows = std::move(rows);
        g->relayout();
        std::string text = std::to_string(got.rows.size()) + " line(s) imported";
        if (!got.refused.empty()) text += " - not an item or HSN: " + join(got.refused, ", ");
        // Shown as an error when names were refused, although the other lines have been added.
        a->status(text, !got.refused.empty());
    });
}

void open_item_list(App& app, FormEditor& form, ItemListRows rows)
{
    if (!form.is_yes("list")) return;
    // Put back at once, so that choosing "Yes" again opens the grid again.
    form.values["list"] = "No";
    App* a = &app;
    FormEditor* f = &form;
    auto grid = std::make_unique<GridPopup>();
    GridPopup& g = *grid;
    g.title_text = "Item-wise list: what to sell (an item, or an HSN - its items are picked by what was bought)";
    GridCol what{"what", "Item / HSN", CELL_LIST, 260, 'l', nullptr, "", ""};
    what.list = [a](int) { return what_choices(a->books); };
    what.list_title = "Items and HSN";
    GridCol unit{"unit", "Unit", CELL_LIST, 70, 'l', nullptr, "", ""};
    // The empty first choice lets a line go without a unit.
    unit.list = [a](int) {
        std::vector<std::string> names{""};
        for (const Unit& u : a->books.units) names.push_back(u.symbol);
        return choice_list(names);
    };
    unit.list_title = "Units";
    GridCol vt{"vt", "Value is", CELL_LIST, 110, 'l', nullptr, "", ""};
    vt.list = [](int) { return choice_list({"Taxable", "With tax"}); };
    vt.list_title = "Value is";
    g.cols = {what, unit, GridCol{"qty", "Quantity", CELL_NUMBER, 100, 'r', nullptr, "", ""},
              GridCol{"value", "Value", CELL_AMOUNT, 140, 'r', nullptr, "", ""}, vt};
    g.rows = *rows;
    // Only a change of "what" matters here. A known item brings its own unit, replacing the one in
    // the row, while an HSN leaves the unit alone. "Value is" is filled only when blank, so an
    // earlier choice survives a change of item.
    g.on_change = [a](GridPopup& self, int row, const std::string& key) {
        if (key != "what" || row < 0 || size_t(row) >= self.rows.size()) return;
        GridRow& r = self.rows[size_t(row)];
        if (const Item* item = a->books.item_by_name(cell_of(r, "what"))) r["unit"] = unit_symbol(a->books, *item);
        if (cell_of(r, "vt").empty()) r["vt"] = "Taxable";
    };
    // The footer and the import key are stored in the grid they point to. Moving the unique_ptr
    // into `push` does not move the grid itself, so the pointer stays valid.
    GridPopup* gp = &g;
    g.footer = [gp] { return footer_of(*gp); };
    g.on_accept = [f, rows](GridPopup& self) {
        *rows = filled(self.rows);
        f->values["listinfo"] = rows->empty() ? "(no line yet)" : std::to_string(rows->size()) + " line(s)";
        f->relayout();
    };
    FormKey import;
    import.key_label = "Alt+I";
    import.caption = "Import from Excel";
    import.vk = 'I';
    import.alt = true;
    import.action = [a, gp] { import_item_list(*a, *gp); };
    g.keys.push_back(std::move(import));
    app.push(std::move(grid));
}
