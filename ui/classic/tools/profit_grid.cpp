// The item-wise profit grid: loading the items' percentages and costs once, the rows of
// the two sections, the lines painted beside the cells, and the save.
#include "ui/classic/tools/profit_grid.h"

#include <stdexcept>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "core/profit.h"
#include "ui/classic/tools/profit_setting.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"
#include "util/utf16.h"

namespace {

// Layout and painting share this height, so the painted texts stay in line with the cells.
constexpr int kRow = 22;
constexpr int kFirstRow = 70;
// The band the title and the hint take; the Editor scrolls a focused row no higher.
constexpr int kTitleBand = 44;

std::string item_key(int64_t id) { return "profit_i_" + std::to_string(id); }

}

ProfitGrid::ProfitGrid(App& app) : app_ref(app) {}

std::vector<KeyButton> ProfitGrid::key_bar() const
{
    return {KeyButton{"Esc", "Back", VK_ESCAPE}, KeyButton{"A", "Save (Ctrl+A)", 'A', true, false}};
}

// Must run before the grid is laid out. The saved text decides an item's section here, so a
// percentage typed later does not move its row until the grid is loaded again. Costs are worked
// out once and kept, so painting only looks them up.
void ProfitGrid::load()
{
    Books& b = app_ref.books;
    values.clear();
    with_profit.clear();
    without_profit.clear();
    avg_cost.clear();
    common_text = b.meta_get("profit_margin", "10");
    margin_on_sale = b.meta_get("profit_basis", "cost") == "sale";
    for (const Item& it : b.items) {
        const std::string text = b.meta_get(item_key(it.id), "");
        values[it.id] = text;
        (trim(text).empty() ? without_profit : with_profit).push_back(it.id);
        avg_cost[it.id] = item_cost_rate(b, it.id, b.today);
    }
}

// Positions are in unscrolled coordinates; painting takes `scroll` off. The cell id, "p" and the
// item id, is what line_percent compares with the focus and paint_body turns back into an item.
void ProfitGrid::layout(std::vector<Cell>& out)
{
    auto add = [this, &out](int64_t id, int y) {
        Cell c;
        c.id = "p" + std::to_string(id);
        c.kind = CELL_NUMBER;
        c.label_x = 560;
        c.value_x = 560;
        c.width = 80;
        c.align = 'r';
        c.y = y;
        c.get = [this, id] { return values[id]; };
        // Stored trimmed, so a cell holding only spaces counts as blank and falls back to the
        // common percentage.
        c.set = [this, id](const std::string& text) { values[id] = trim(text); };
        out.push_back(std::move(c));
    };
    int y = kFirstRow;
    for (int64_t id : with_profit) {
        add(id, y);
        y += kRow;
    }
    // With three items set, rows stand at 70, 92 and 114 and `y` ends at 136, so the second
    // heading is at 144 and its first row at 170. With none set, the heading is at 78 and its
    // first row at 104.
    new_head_y = with_profit.empty() ? 78 : y + 8;
    y = new_head_y + 26;
    for (int64_t id : without_profit) {
        add(id, y);
        y += kRow;
    }
}

std::string ProfitGrid::hint() const
{
    // The same percentage gives different rates: at a cost of 100 and 20%, a margin on the sale
    // gives 125, profit on cost gives 120.
    const std::string rule = margin_on_sale
                                 ? "Sales rate = average cost / (1 - profit %), a margin on the sale value."
                                 : "Sales rate = average cost + profit %.";
    return "Blank = the common profit " + profit_margin_text(leading_number(common_text)) + "%.  " + rule +
           "  Ctrl+A saves.";
}

// While a cell has the focus, its text is still in the editor's UTF-16 buffer and not in `values`.
// Reading it from there lets the sales rate follow the typing. Blank means the common percentage;
// "0" is not blank and stays the item's own.
double ProfitGrid::line_percent(int64_t item) const
{
    std::string text;
    if (focused_id == "p" + std::to_string(item)) {
        text = u16_to_utf8(edit);
    } else if (auto it = values.find(item); it != values.end()) {
        text = it->second;
    }
    return trim(text).empty() ? leading_number(common_text) : leading_number(text);
}

std::string ProfitGrid::rate_text(int64_t item) const
{
    auto it = avg_cost.find(item);
    const double cost = it == avg_cost.end() ? 0.0 : it->second;
    // A cost of zero gives nothing to calculate a rate from, so a dash is shown instead of a rate
    // of 0.
    if (cost == 0) return "-";
    return fmt_amount(to_paise(sale_rate_at(cost, line_percent(item), margin_on_sale)), true);
}

void ProfitGrid::paint_body(Painter& p, const Rect& r)
{
    const Books& b = app_ref.books;
    const int top = r.top;

    auto header = [&](int y, const std::string& title) {
        const int hy = top + y - scroll;
        if (hy <= top + 19 || hy > r.bottom) return;  // scrolled under the title or below
        p.fill(16, hy, 900, kRow, Palette::soft);
        p.text(24, hy, 300, kRow, title, Palette::accent_hover, kFontSmallBold, 'l');
        p.text(360, hy, 150, kRow, "Average cost", Palette::text_secondary, kFontSmallBold, 'r');
        p.text(560, hy, 80, kRow, "Profit %", Palette::text_secondary, kFontSmallBold, 'r');
        p.text(680, hy, 150, kRow, "Sales rate", Palette::text_secondary, kFontSmallBold, 'r');
    };
    header(48, "ITEMS WITH PROFIT SET (" + std::to_string(with_profit.size()) + ")");
    header(new_head_y, "NEW ITEMS - PROFIT NOT SET YET (" + std::to_string(without_profit.size()) + ")");

    for (const Cell& c : cells) {
        // The same limits as for the headings. A row starting at 19 or less ends by 41, fully
        // under the title band of 44, so skipping it hides nothing. Rows that start a little lower
        // are painted, and `paint` then covers their upper part.
        const int y = c.y + top - scroll;
        if (y <= top + 19 || y > r.bottom) continue;
        // "p42" gives 42. This relies on layout making every cell with that form of id; a cell
        // with another kind of id would make `stoll` throw or name the wrong item.
        const int64_t id = std::stoll(c.id.substr(1));
        const Item* it = b.item_by_id(id);
        p.text(24, y, 330, kRow, it ? it->name : std::string(), Palette::text, kFontBody, 'l');
        const double cost = avg_cost.count(id) ? avg_cost.at(id) : 0.0;
        std::string cost_text = "-";
        if (cost != 0) {
            cost_text = fmt_amount(to_paise(cost), true);
            const Unit* u = it ? b.unit_by_id(it->unit) : nullptr;
            if (u) cost_text += " / " + u->symbol;
        }
        p.text(360, y, 150, kRow, cost_text, Palette::text_secondary, kFontBody, 'r');
        p.text(680, y, 150, kRow, rate_text(id), Palette::text, kFontBodyBold, 'r');
    }
}

void ProfitGrid::paint(Painter& p, const Rect& r)
{
    Editor::paint(p, r);
    // The title and the hint stay put: rows scrolled up pass under them.
    p.fill(r.left, r.top, r.width(), kTitleBand, Palette::panel);
    p.text(24, r.top + 6, 900, 24, "Profit Setting - Item-wise profit %", Palette::accent_hover, kFontHeading, 'l');
    p.text(24, r.top + 28, 900, 16, hint(), Palette::text_secondary, kFontSmall, 'l');
}

void ProfitGrid::accept()
{
    App& app = app_ref;
    Books& b = app.books;
    app.require_perm("alter_company");
    // Every changed row is checked before anything is written.
    std::vector<std::pair<int64_t, std::string>> changed_rows;
    // Compared with what is saved now, not with what was loaded. Unchanged texts are neither
    // checked nor written.
    for (const auto& [id, text] : values) {
        if (b.meta_get(item_key(id), "") == text) continue;
        // A blank is a valid change: it is saved as such, and the item uses the common percentage
        // again.
        if (!trim(text).empty()) {
            bool ok = false;
            (void)parse_amount(trim(text), &ok);
            if (!ok) {
                const Item* it = b.item_by_id(id);
                throw std::runtime_error((it ? it->name : std::string()) + ": Not a number: " + text);
            }
        }
        changed_rows.emplace_back(id, text);
    }
    {
        // The block ends the transaction before the screen is popped. The mode is written even if
        // no percentage changed, so saving an untouched grid still switches to item-wise profit.
        Tx tx(b.db);
        for (const auto& [id, text] : changed_rows) b.meta_set(item_key(id), text);
        b.meta_set("profit_mode", "item");
        tx.commit();
    }
    // Only the local `app` is used from here on, so nothing reads the grid's own members after it
    // has left the stack.
    app.pop();
    app.status("Item-wise profit saved (Profit Setting: item-wise)", false);
}

// Loaded before the push, so the first layout already has its sections and percentages.
void open_profit_grid(App& app)
{
    auto grid = std::make_unique<ProfitGrid>(app);
    grid->load();
    app.push(std::move(grid));
}
