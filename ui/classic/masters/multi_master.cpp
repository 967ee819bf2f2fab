// The grid of many masters: its columns and rows by kind, the change rules
// (changed marks, the Dr/Cr of a new ledger, Under and Units carried down), the
// footer, leaving, the key bar and painting.
#include "ui/classic/masters/multi_master.h"

#include <algorithm>
#include <cstdlib>

#include "app/app.h"
#include "app/confirm_box.h"
#include "app/painter.h"
#include "app/palette.h"
#include "core/books.h"
#include "core/db.h"
#include "core/stock.h"
#include "ui/classic/masters/gst_history.h"
#include "ui/classic/masters/master_choices.h"
#include "ui/classic/masters/pick_sources.h"
#include "util/money.h"
#include "util/utf16.h"

namespace {

// Sets only the plain fields. The list source, create kind and list title keep GridCol's defaults,
// so a CELL_LIST column built here still needs its list from the caller, as pick_col and the
// ledger's side column give it.
GridCol col(const char* key, const char* title, uint32_t kind, int width, char align)
{
    GridCol c;
    c.key = key;
    c.title = title;
    c.kind = kind;
    c.width = width;
    c.align = align;
    return c;
}

GridCol pick_col(App* a, const char* key, const char* title, int width, const std::string& source,
                 const std::string& create, const std::string& list_title)
{
    GridCol c = col(key, title, CELL_LIST, width, 'l');
    // The source name is captured by value because the column outlives this call. The choices are
    // asked for when the list is needed, not stored in the column.
    c.list = [a, source](int) { return master_pick_source(*a, source); };
    c.create_kind = create;
    c.list_title = list_title;
    return c;
}

// A kind that matches none of the three tests counts as stock items, the same fallback that
// columns() and stored_rows() take.
std::string caption(const std::string& kind)
{
    if (kind == "group") return "Group";
    if (kind == "ledger") return "Ledger";
    if (kind == "sgroup") return "Stock Group";
    return "Stock Item";
}

// The column keys are also the keys of the row maps: stored_rows() fills them, cell_changed() and
// the save functions read them by the same words, so a key must be renamed in all of these
// together. "name" stays first because pending_rows() takes cols[0] as the test of a filled row.
std::vector<GridCol> columns(App* a, const std::string& kind)
{
    if (kind == "group")
        return {col("name", "Name of Group", CELL_TEXT, 300, 'l'),
                pick_col(a, "under", "Under", 260, "group+primary", "", "List of Groups"),
                col("alias", "Alias", CELL_TEXT, 200, 'l')};
    if (kind == "ledger") {
        GridCol side = col("side", "Dr/Cr", CELL_LIST, 50, 'l');
        side.list = [](int) { return dr_cr_choices(); };
        side.list_title = "Dr/Cr";
        return {col("name", "Name of Ledger", CELL_TEXT, 300, 'l'),
                pick_col(a, "under", "Under", 240, "group", "group", "List of Groups"),
                col("open", "Opening Balance", CELL_AMOUNT, 150, 'r'), side};
    }
    if (kind == "sgroup")
        return {col("name", "Name of Stock Group", CELL_TEXT, 300, 'l'),
                pick_col(a, "under", "Under", 260, "sgroup+primary", "", "List of Stock Groups")};
    return {col("name", "Name of Item", CELL_TEXT, 260, 'l'),
            pick_col(a, "under", "Under", 180, "sgroup+primary", "sgroup", "List of Stock Groups"),
            pick_col(a, "unit", "Units", 80, "unit", "unit", "List of Units"),
            col("hsn", "HSN/SAC", CELL_TEXT, 90, 'l'),
            col("gst", "GST %", CELL_NUMBER, 60, 'r'),
            col("oq", "Opening Qty", CELL_NUMBER, 90, 'r'),
            col("orate", "Rate", CELL_AMOUNT, 90, 'r')};
}

// Writes the stored masters as cell texts. "_id" is not a column, so it is never shown; it ties
// the row to its master when saving and to its copy in `loaded`.
std::vector<GridRow> stored_rows(Books& b, const std::string& kind)
{
    std::vector<GridRow> rows;
    if (kind == "group") {
        for (const Group& g : b.groups) {
            // Reserved groups get no row, so they cannot be altered through this grid.
            if (g.reserved) continue;
            const Group* parent = g.parent ? b.group_by_id(g.parent) : nullptr;
            rows.push_back({{"_id", std::to_string(g.id)},
                            {"name", g.name},
                            {"under", parent ? parent->name : "Primary"},
                            {"alias", g.alias}});
        }
    } else if (kind == "ledger") {
        for (const Ledger& l : b.ledgers) {
            // A ledger without a group is left out; save_ledger_row() would refuse its row for
            // want of a group.
            if (l.grp == 0) continue;
            const Group* g = b.group_by_id(l.grp);
            // The signed opening is split into a magnitude and a side, which save_ledger_row()
            // joins again: -50000 paise becomes 500 with "Cr". Zero reads "Dr".
            rows.push_back({{"_id", std::to_string(l.id)},
                            {"name", l.name},
                            {"under", g ? g->name : std::string()},
                            {"open", fmt_amount(l.opening < 0 ? -l.opening : l.opening, true)},
                            {"side", l.opening < 0 ? "Cr" : "Dr"}});
        }
    } else if (kind == "sgroup") {
        for (const StockGroup& g : b.stock_groups) {
            const StockGroup* parent = g.parent ? b.stock_group_by_id(g.parent) : nullptr;
            rows.push_back({{"_id", std::to_string(g.id)}, {"name", g.name}, {"under", parent ? parent->name : "Primary"}});
        }
    } else {
        for (const Item& it : b.items) {
            const StockGroup* g = it.grp ? b.stock_group_by_id(it.grp) : nullptr;
            const Unit* u = it.unit ? b.unit_by_id(it.unit) : nullptr;
            // An item can have several opening rows, but the grid has one line for it, so
            // quantities and values are added up. save_item_row() refuses to change such a sum, as
            // it could not be split again.
            double q = 0;
            int64_t value = 0;
            for (const ItemOpening& o : item_openings(b, it.id)) {
                q += o.qty;
                value += o.amount;
            }
            std::string rate;
            // The average rate: paise to rupees, divided by the quantity. 10 at 100.00 and 5 at
            // 130.00 give 165000 paise, 1650 / 15 = 110.00. With no quantity the rate stays blank,
            // which also avoids dividing by zero.
            if (q != 0) rate = fmt_amount(to_paise(double(value) / 100.0 / q), true);
            rows.push_back({{"_id", std::to_string(it.id)},
                            {"name", it.name},
                            {"under", g ? g->name : "Primary"},
                            {"unit", u ? u->symbol : std::string()},
                            {"hsn", it.hsn},
                            {"gst", fmt_qty(it.gst_rate)},
                            {"oq", fmt_qty(q)},
                            {"orate", rate}});
        }
    }
    return rows;
}

// A missing key reads as an empty cell, so differs() sees no change between a cell never set and
// one left blank.
std::string text_of(const GridRow& row, const std::string& key)
{
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}

// Whether a loaded row's columns still read as they were read.
bool differs(const GridRow& row, const GridRow& was, const std::vector<GridCol>& cols)
{
    // Only the columns are compared; "_dirty" and "_id" are not among them, so setting the mark
    // does not itself make a row differ.
    for (const GridCol& c : cols)
        if (text_of(row, c.key) != text_of(was, c.key)) return true;
    return false;
}

// Runs after a cell edit: first renews the row's "_dirty" mark, then fills cells that are still
// empty from the group's nature or from the row above.
void cell_changed(App& app, MultiMaster& m, int r, const std::string& key)
{
    if (r < 0 || r >= int(m.rows.size())) return;
    GridRow& row = m.rows[size_t(r)];
    // A row added by hand has no "_id", is not found in `loaded` and so counts as changed. When
    // creating, `loaded` is empty and the mark is set on any edit, but pending_rows() and the save
    // look at it only when altering.
    auto was = m.loaded.find(text_of(row, "_id"));
    if (was == m.loaded.end() || differs(row, was->second, m.cols))
        row["_dirty"] = "1";
    else
        row.erase("_dirty");  // typed back as it was: nothing to save

    Books& b = app.books;
    // Proposes Dr or Cr only while the side is empty, so a side already chosen survives a later
    // change of Under.
    if (m.kind == "ledger" && key == "under" && text_of(row, "side").empty()) {
        if (const Group* g = b.group_by_name(text_of(row, "under"))) {
            const Group* top = b.group_by_id(b.primary_group(g->id));
            // The nature is taken from the primary group at the top of the branch, or from the
            // group itself if that one is not found. 'L' and 'I' propose "Cr", other natures "Dr".
            const char nature = top ? top->nature : g->nature;
            row["side"] = nature == 'L' || nature == 'I' ? "Cr" : "Dr";
        }
    }
    // Typing a name carries Under, and for items the unit, down from the row above. The first row
    // has none above it, and cells already filled are kept.
    if (key == "name" && r > 0) {
        const GridRow& above = m.rows[size_t(r) - 1];
        if (text_of(row, "under").empty()) row["under"] = text_of(above, "under");
        // Excluding the three named kinds leaves stock items, the one kind with a unit column.
        if (m.kind != "group" && m.kind != "ledger" && m.kind != "sgroup" && text_of(row, "unit").empty())
            row["unit"] = text_of(above, "unit");
    }
}

}

MultiMaster::~MultiMaster() = default;

int MultiMaster::pending_rows() const
{
    // cols[0] is read below, so a grid without columns has to leave here.
    if (cols.empty()) return 0;
    int n = 0;
    // Uses the same tests as save_multi_master(): a filled name and, when altering, the mark. Keep
    // the two in step, or the footer would count rows that are not saved.
    for (const GridRow& row : rows)
        if (!text_of(row, cols[0].key).empty() && (!alter || text_of(row, "_dirty") == "1")) ++n;
    return n;
}

std::unique_ptr<MultiMaster> make_multi_master(App& app, const std::string& kind, bool alter)
{
    auto m = std::make_unique<MultiMaster>();
    // The callbacks below are stored in the grid itself, so this raw pointer lives as long as they
    // do, and it stays valid when the unique_ptr changes hands.
    MultiMaster* self = m.get();
    App* a = &app;
    m->kind = kind;
    m->alter = alter;
    m->title_text = "Multiple " + caption(kind) + (alter ? " Alteration" : " Creation");
    m->cols = columns(a, kind);
    // With no books open an alteration grid starts without rows. The copies in `loaded` are taken
    // before any edit and stay untouched, since they are what cell_changed() and save_item_row()
    // compare with.
    if (alter && app.books.db.is_open()) {
        m->rows = stored_rows(app.books, kind);
        for (const GridRow& row : m->rows) m->loaded.emplace(text_of(row, "_id"), row);
    }
    m->on_accept = [a, self](GridPopup&) { save_multi_master(*a, *self); };
    m->on_change = [a, self](GridPopup&, int r, const std::string& key) { cell_changed(*a, *self, r, key); };
    m->footer = [self] {
        return std::to_string(self->pending_rows()) + (self->alter ? " line(s) changed" : " master(s) to create") +
               "  -  Ctrl+A saves them all";
    };
    return m;
}

bool MultiMaster::fit_columns()
{
    // The natural widths are copied before the first fitting, because cols[i].width is overwritten
    // below. Scaling the fitted widths again would shrink the columns on each call and never widen
    // them when the screen grows.
    if (m_widths.size() != cols.size()) {
        m_widths.clear();
        for (const GridCol& c : cols) m_widths.push_back(c.width);
    }
    // The serial numbers take 60 units; each column is followed by 16.
    const int room = body.width() - 60 - 16 * int(cols.size());
    int total = 0;
    for (int w : m_widths) total += w;
    bool changed = false;
    for (size_t i = 0; i < cols.size(); ++i) {
        // Stock items need 850 units. On a body 852 wide the room is 852 - 60 - 112 = 680, so Name
        // goes from 260 to 260 * 680 / 850 = 208 and GST % from 60 to 48. A body without width, as
        // before the first paint, keeps the natural widths.
        const int w = body.width() <= 0 || total <= room ? m_widths[i] : std::max(40, m_widths[i] * room / total);
        changed = changed || cols[i].width != w;
        cols[i].width = w;
    }
    return changed;
}

void MultiMaster::layout(std::vector<Cell>& out)
{
    // The widths are settled before the base class builds the cells from the columns.
    fit_columns();
    // Thousands of rows: one allocation instead of the list growing step by step.
    out.reserve((rows.size() + 1) * cols.size());
    GridPopup::layout(out);
}

void MultiMaster::escape()
{
    if (pending_rows() == 0) {
        app->pop();
        return;
    }
    // The answer may come after this call has returned, so the callback holds the App and not the
    // grid.
    App* a = app;
    // A question about leaving unsaved work: Ctrl+A and Esc on it keep the rows.
    confirm_leave_stays(*a, "Quit without saving?", [a] { a->pop(); });
}

void MultiMaster::accept()
{
    // The first Ctrl+A of a save with GST changes only asks and returns. The answer sets gst_from
    // and calls accept() again, which then passes this test and saves. The dates stay in the grid,
    // so a second try after a failed row does not ask again.
    if (gst_from < 0) {
        const std::string what = multi_master_gst_change(*app, *this);
        if (!what.empty()) {
            App* a = app;
            ask_applicable(*a, what, [a, this](int32_t from, int32_t to) {
                // The grid may be closed by the time the answer comes. Its address is only
                // compared with the open screens, and its members are touched only once it is
                // found among them.
                for (const auto& s : a->screens)
                    if (s.get() == this) {
                        gst_from = from;
                        gst_to = to;
                        accept();
                        // Leaves the loop at once, so the screens list is not walked further after
                        // accept(), which may change it.
                        return;
                    }
            });
            return;
        }
    }
    GridPopup::accept();
}

std::vector<KeyButton> MultiMaster::key_bar() const
{
    return {KeyButton{"Enter", "Next", 0}, KeyButton{"Ctrl+A", "Accept all", 'A', true, false},
            KeyButton{"Esc", "Quit", VK_ESCAPE}};
}

void MultiMaster::paint(Painter& p, const Rect& r)
{
    // Stored before anything is laid out, because fit_columns() measures this rectangle.
    body = r;
    if (cells.empty())
        first_field();
    else if (fit_columns())
        relayout();  // another width of screen
    const int w = r.right - r.left;
    p.fill(r.left, r.top, w, r.bottom - r.top, Palette::panel);
    p.text(24, r.top + 6, 800, 26, title_text, accent_ink(), kFontHeading, 'l');

    p.fill(r.left, r.top + 38, w, 26, Palette::hover);
    p.text(16, r.top + 38, 40, 26, "S.No", Palette::text_secondary, kFontSmallBold, 'l');
    // The same 60 and 16 that fit_columns() subtracts; a change to one has to be made in the
    // other, or the columns no longer fit the width worked out for them.
    int x = 60;
    for (const GridCol& c : cols) {
        p.text(x, r.top + 38, c.width, 26, c.title, Palette::text_secondary, kFontSmallBold, c.align);
        x += c.width + 16;
    }
    p.hline(r.left, r.right, r.top + 64, Palette::border);

    {
        const int clip_top = r.top + 66;
        // In a very low window the bottom would lie above the top; the maximum leaves an empty
        // strip instead of an inverted rectangle.
        const int clip_bottom = std::max(clip_top, r.bottom - 30);
        Painter::Clip clip(p, Rect{r.left, clip_top, r.right, clip_bottom});
        for (int i = 0; i < int(rows.size()); ++i) {
            // Rows are 22 high and start 76 below the top: the eleventh (i = 10) scrolled by 100
            // lies at 76 + 220 - 100 = 196. The step and start have to agree with the y of the
            // laid-out cells, or the numbers drift from their rows.
            const int y = r.top + 76 + 22 * i - scroll;
            if (y + 22 < clip_top) continue;
            // Numbers run downwards, so the first one below the strip ends the loop. The cells
            // further down are skipped one by one, which does not depend on their order.
            if (y > clip_bottom) break;
            p.text(16, y, 36, 22, std::to_string(i + 1) + ".", Palette::text_secondary, kFontSmall, 'r');
        }
        for (const Cell& c : cells) {
            const int y = c.y + r.top - scroll;
            if (y + 22 < clip_top || y > clip_bottom) continue;
            paint_grid_cell(p, c, y);
        }
    }

    if (footer) p.text(16, r.bottom - 28, 900, 26, footer(), accent_ink(), kFontBodyBold, 'l');
    // Painted after the cells so that the open list lies over them; the error bar comes last and
    // covers the footer's strip.
    if (focused_pick()) paint_list(p, r);
    if (!error_text.empty()) {
        p.fill(r.left, r.bottom - 30, w, 30, Palette::error_bg);
        p.text(16, r.bottom - 30, w - 32, 30, db_failure_words(error_text), Palette::error, kFontBodyBold, 'l');
    }
}
