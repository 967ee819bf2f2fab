// The Item Setting grid. Rows are read afresh at each opening; the save is all or nothing.
#include "ui/classic/tools/item_setting.h"

#include <set>
#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/db.h"
#include "gensales/item_limits.h"
#include "ui/classic/framework/grid_popup.h"
#include "ui/classic/framework/picklist.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// Only shown in the grid; save_rows stores it as an empty text, and the grid shows an empty text
// as this again.
const char* const kAsTheRun = "As the run says";

// The reverse of quantity_of: no limit is 0 in the settings and a blank cell in the grid.
std::string qty_text(double q) { return q > 0 ? fmt_qty(q) : std::string(); }

// A blank text gives 0; anything that is not a number is refused.
double quantity_of(const std::string& item, const std::string& text, const char* what)
{
    const std::string t = trim(text);
    if (t.empty()) return 0;
    bool ok = false;
    const double q = parse_rate(t, &ok);
    if (!ok || q < 0) throw std::runtime_error(item + ": '" + what + "' is not a quantity (" + t + ")");
    return q;
}

// Gathers the rows to write and the items to clear, and only then opens the transaction, so a
// refused row throws before anything has changed. If an item stands in two rows, both are written
// in order and the later one holds.
void save_rows(GridPopup& grid)
{
    Books& b = grid.app->books;
    b.check_perm("alter_company");

    // Every row is checked before the first write.
    std::vector<std::pair<int64_t, gensales::ItemLimits>> rows;
    std::set<int64_t> kept;
    for (size_t i = 0; i < grid.rows.size(); ++i) {
        const Item* item = b.item_by_name(trim(grid.cell_text(int(i), "item")));
        if (!item) continue;
        gensales::ItemLimits l;
        l.min = quantity_of(item->name, grid.cell_text(int(i), "min"), "at least");
        l.max = quantity_of(item->name, grid.cell_text(int(i), "max"), "at most");
        // A maximum of 0 means no limit, so "at least" 5 with a blank "at most" passes, while 5
        // with 3 is refused.
        if (l.max > 0 && l.max < l.min) throw std::runtime_error(item->name + ": 'at least' is more than 'at most'");
        const std::string dec = grid.cell_text(int(i), "dec");
        l.dec = dec == "Yes" || dec == "No" ? dec : "";
        rows.emplace_back(item->id, l);
        kept.insert(item->id);
    }
    // Items without a row in the grid that still have saved limits. Removing a row is therefore
    // how a user clears an item; items that had nothing saved are not written.
    std::vector<int64_t> cleared;
    for (const Item& it : b.items) {
        if (kept.count(it.id)) continue;
        const gensales::ItemLimits l = gensales::load_item_limits(b, it.id);
        if (l.min > 0 || l.max > 0 || !l.dec.empty()) cleared.push_back(it.id);
    }

    // New limits and clearings share one transaction, so neither is committed without the other.
    Tx tx(b.db);
    for (const auto& [id, l] : rows) gensales::save_item_limits(b, id, l);
    for (int64_t id : cleared) gensales::save_item_limits(b, id, {});
    tx.commit();
}

}

void item_setting_grid(App& app)
{
    Books& b = app.books;
    auto grid = std::make_unique<GridPopup>();
    GridPopup& g = *grid;
    g.title_text = "Item Setting for Generate Sales - quantity in one invoice (blank = no limit)";
    App* a = &app;
    GridCol item{"item", "Stock Item", CELL_LIST, 300, 'l', nullptr, "", ""};
    item.list = [a](int) {
        std::vector<std::string> names;
        for (const Item& it : a->books.items) names.push_back(it.name);
        return choice_list(names);
    };
    item.list_title = "Stock Items";
    GridCol dec{"dec", "Decimals", CELL_LIST, 150, 'l', nullptr, "", ""};
    dec.list = [](int) { return choice_list({kAsTheRun, "Yes", "No"}); };
    dec.list_title = "Quantity in decimals";
    g.cols = {item, GridCol{"min", "At least", CELL_NUMBER, 90, 'r', nullptr, "", ""},
              GridCol{"max", "At most", CELL_NUMBER, 90, 'r', nullptr, "", ""}, dec};
    for (const Item& it : b.items) {
        const gensales::ItemLimits l = gensales::load_item_limits(b, it.id);
        // Only items with something set get a row. This has to match the test for `cleared` in
        // save_rows: an item with limits that was not shown here would lose them at the next save.
        if (l.min <= 0 && l.max <= 0 && l.dec.empty()) continue;
        g.rows.push_back({{"item", it.name},
                          {"min", qty_text(l.min)},
                          {"max", qty_text(l.max)},
                          {"dec", l.dec.empty() ? kAsTheRun : l.dec}});
    }
    g.on_accept = [](GridPopup& self) { save_item_setting(self); };
    app.push(std::move(grid));
}

// The message goes to the status line and the exception is thrown on, so the caller also learns
// that the accept failed.
void save_item_setting(GridPopup& grid)
{
    try {
        save_rows(grid);
    } catch (const std::exception& e) {
        grid.app->status(e.what(), true);
        throw;
    }
    grid.app->status("Item setting saved", false);
}
