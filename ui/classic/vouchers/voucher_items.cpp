// The item table of invoices, stock journals and physical stock counts: the
// columns, one section per side with its empty last row, the cells of a row,
// the stock item and pending-link lists and the heading band of a section.
#include "ui/classic/vouchers/voucher_screen.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "core/bills.h"
#include "core/books.h"
#include "core/gst.h"
#include "ui/classic/masters/pick_sources.h"
#include "ui/classic/vouchers/voucher_pickers.h"
#include "util/money.h"
#include "util/typed_values.h"

// Works in three steps: the columns are chosen from the voucher's type, options and features,
// their widths are fitted to the screen, then their x is set. Cells, headings and
// layout_invoice_rows take their positions from the result, so a column left out here gets neither
// a heading nor cells.
void VoucherScreen::build_columns()
{
    Books& b = books();
    const bool invoice = mode == EntryMode::invoice;
    const bool physical = mode == EntryMode::physical_stock;
    const bool order = is_order_base(base);
    const bool priced_invoice = invoice && !is_inventory_base(base) && !accounting_invoice;

    // The feature, or a single batch-keeping item on the voucher, brings the column. Without the
    // second test such an item would have no batch cell while the feature is off.
    bool batches = feature_on(b, "batches");
    for (size_t i = 0; !batches && i < items.size(); ++i) {
        const Item* it = items[i].item.empty() ? nullptr : b.item_by_name(items[i].item);
        batches = it && it->batches;
    }

    columns.clear();
    auto add = [this](const char* key, const char* head, int width, char align) {
        columns.push_back(ItemColumn{key, head, 0, width, align});
    };
    add("sr", "Sr", 34, 'c');
    // Width 0 keeps the item column out of the sum below apart from its gap; it gets what is left
    // over at the end.
    add("item", mode == EntryMode::stock_journal ? "" : "Name of Item", 0, 'l');
    if (b.godowns.size() > 1) add("god", "Godown", 120, 'c');
    if (batches && !order) add("batch", "Batch", 100, 'c');
    if (invoice && feature_on(b, "gst")) {
        add("hsn", "HSN/SAC", 84, 'c');
        add("gst", "GST %", 56, 'c');
    }
    add("qty", physical ? "Counted Qty" : "Quantity", 104, 'c');
    if (priced_invoice && opt("inclrate", true)) add("irate", "Rate (incl. tax)", 104, 'c');
    if (!physical) add("rate", "Rate", 100, 'c');
    if (priced_invoice && opt("disc", true)) add("disc", "Disc %", 60, 'c');
    if (order && !physical) add("due", "Due on", 92, 'c');
    if (!physical) add("amt", "Amount", 130, 'r');

    int total = 16;
    for (const ItemColumn& c : columns) total += c.width + 8;
    // A narrow screen narrows the figure columns (to half at the least) so that the
    // item column keeps 140 and the table stays on the screen.
    const int short_by = 140 - (content_width() - total);
    int figures = 0;
    for (const ItemColumn& c : columns)
        if (c.key != "item" && c.key != "sr") figures += c.width;
    if (short_by > 0 && figures > 0) {
        // Say HSN, GST, Quantity, Rate and Amount make 474 and the whole table 580. On a width of
        // 700 the item column is 20 short, so keep is 454 / 474 and the figures shrink to 451 in
        // whole pixels, which leaves the item column 143. The floor of 0.5 also covers a shortage
        // larger than the figures, which would give negative widths.
        const double keep = std::max(0.5, double(figures - short_by) / figures);
        for (ItemColumn& c : columns) {
            if (c.key == "item" || c.key == "sr") continue;
            total -= c.width;
            c.width = int(c.width * keep);
            total += c.width;
        }
    }
    for (ItemColumn& c : columns)
        if (c.key == "item") c.width = std::max(content_width() - total, 140);
    int x = 12;
    for (ItemColumn& c : columns) {
        c.x = x;
        x += c.width + 8;
    }
}

// Null means the column isn't shown for this voucher, which lets callers leave cells out or fall
// back. The pointer lasts until build_columns clears the vector again.
const ItemColumn* VoucherScreen::find_column(const std::string& key) const
{
    for (const ItemColumn& c : columns)
        if (c.key == key) return &c;
    return nullptr;
}

// Lays out one section for side 0, or two for a stock journal: side 1 consumed, side 2 produced.
// The columns are built first, even for an accounting invoice without item rows, because
// layout_invoice_rows looks them up too.
void VoucherScreen::layout_item_table(std::vector<Cell>& out, int& y)
{
    build_columns();
    if (mode == EntryMode::invoice && accounting_invoice) {
        body_top = y;
        y += 20;
        return;
    }
    if (mode != EntryMode::stock_journal) {
        layout_item_section(out, y, 0, "items");
        return;
    }
    source_top = y;
    layout_item_section(out, y, 1, "src");
    y += 10;
    dest_top = y;
    layout_item_section(out, y, 2, "dst");
    if (base == "Manufacturing Journal") {
        Cell& c = add_cell(out, "addl", CELL_NUMBER, 270, y + 12, 80, [this] { return addl_cost_text; },
                           [this](const std::string& s) { addl_cost_text = s; }, 'r');
        c.label = "Additional cost (% of consumption)";
        c.label_x = 16;
        y += 36;
    }
}

// The sides share the one items vector, so cells carry the index in items and not the position in
// the section. Erasing a row makes the later indexes stale until the next layout.
void VoucherScreen::layout_item_section(std::vector<Cell>& out, int& y, int side, const std::string& group)
{
    y += 28;
    std::vector<size_t> rows;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].side == side) rows.push_back(i);
    // A section ends in one row without an item, the place to type the next. It is appended before
    // the loop below takes references, because push_back may move the vector.
    if (rows.empty() || !items[rows.back()].item.empty()) {
        ItemLine fresh;
        fresh.side = side;
        items.push_back(std::move(fresh));
        rows.push_back(items.size() - 1);
    }
    const bool links = mode == EntryMode::invoice && !link_choices().empty();
    const ItemColumn* item_col = find_column("item");
    const bool order = is_order_base(base);
    const int W = content_width();

    // A null return means there is no such column and no cell was added, so the price cells below
    // need no test of their own for voucher type or options.
    auto under = [&](const char* key, const std::string& id, uint32_t kind, std::function<std::string()> get,
                     std::function<void(const std::string&)> set) -> Cell* {
        const ItemColumn* c = find_column(key);
        if (!c) return nullptr;
        return &add_cell(out, id, kind, c->x, y, c->width, std::move(get), std::move(set), c->align == 'r' ? 'r' : 'c');
    };

    for (size_t n : rows) {
        const std::string p = "i" + std::to_string(n) + ":";
        ItemLine& row = items[n];
        int ix = item_col->x, iw = item_col->width;
        bool indented = false;
        // The link comes before the item: a row that got its item without a link shows no link
        // cell, and an empty row shows the link cell alone.
        if (links && (row.item.empty() || !row.link.empty())) {
            Cell& link = add_cell(out, p + "link", CELL_LIST, ix, y, iw, [this, n] { return items[n].link; },
                                  [this, n](const std::string& s) {
                                      // Emptying the link removes the row, unless it is the last
                                      // in items, which goes to set_link. The return matters:
                                      // after the erase, n names another row.
                                      if (s.empty() && n + 1 < items.size()) {
                                          items.erase(items.begin() + std::ptrdiff_t(n));
                                          return;
                                      }
                                      set_link(n, s);
                                  },
                                  'l');
            link.group = group;
            link.end_of_list = true;
            link.list_title = "Pending Tracking / Orders";
            link.list = [this] { return link_choices(); };
            y += 22;
            if (row.link.empty() && row.item.empty()) continue;
            ix += 12;
            iw -= 12;
            indented = true;
        }
        Cell& item = add_cell(out, p + "item", CELL_LIST, ix, y, iw, [this, n] { return items[n].item; },
                              [this, n](const std::string& s) { set_item_name(n, s); }, 'l');
        item.list_title = "List of Stock Items";
        item.create_kind = "item";
        item.list = [this] { return item_choices(); };
        if (!indented) {
            item.group = group;
            item.end_of_list = true;
        }
        if (row.item.empty()) {
            y += 22;
            continue;
        }
        if (Cell* c = under("god", p + "god", CELL_LIST, [this, n] { return items[n].godown; },
                            [this, n](const std::string& s) { items[n].godown = s; })) {
            c->list_title = "List of Godowns";
            c->create_kind = "godown";
            if (order)
                c->list = [this] { return order_godown_choices(*this); };
            else
                c->list = [this] { return master_pick_source(*app, "godown"); };
        }
        const Item* stock = books().item_by_name(row.item);
        // The column can be there for another row's sake, so the item itself has to keep batches.
        // Testing for the column here also means the pointer from under() can't be null.
        if (find_column("batch") && stock && stock->batches && !order) {
            Cell* c = under("batch", p + "batch", CELL_LIST_FREE, [this, n] { return items[n].batch; },
                            [this, n](const std::string& s) { items[n].batch = s; });
            c->list_title = "List of Active Batches";
            c->list = [this, n] { return batch_choices(*this, n); };
        }
        if (Cell* c = under("qty", p + "qty", CELL_NUMBER, [this, n] { return items[n].qty; },
                            [this, n](const std::string& s) { set_item_qty(n, s); }))
            c->width -= 34;
        if (mode == EntryMode::physical_stock) {
            y += 22;
            continue;
        }
        under("irate", p + "irate", CELL_AMOUNT, [this, n] { return irate_text(n); },
              [this, n](const std::string& s) { set_item_irate(n, s); });
        under("rate", p + "rate", CELL_AMOUNT, [this, n] { return items[n].rate; },
              [this, n](const std::string& s) { set_item_rate(n, s); });
        under("disc", p + "disc", CELL_NUMBER, [this, n] { return items[n].disc; },
              [this, n](const std::string& s) { set_item_disc(n, s); });
        under("due", p + "due", CELL_DATE, [this, n] { return items[n].due; },
              [this, n](const std::string& s) { items[n].due = s; });
        under("amt", p + "amt", CELL_AMOUNT, [this, n] { return items[n].amount; },
              [this, n](const std::string& s) { set_item_amount(n, s); });
        if (std::find(names_below.begin(), names_below.end(), row.item) != names_below.end()) y += 17;
        if (mode == EntryMode::invoice && opt("descr", false)) {
            y += 22;
            Cell& d = add_cell(out, p + "descr", CELL_TEXT, item_col->x + 120, y, W - item_col->x - 160,
                               [this, n] { return items[n].descr; },
                               [this, n](const std::string& s) { items[n].descr = s; }, 'l');
            d.label = "Description";
            d.label_x = item_col->x + 24;
        }
        y += 22;
    }
}

void VoucherScreen::set_item_name(size_t index, const std::string& text)
{
    if (index >= items.size()) return;
    ItemLine& row = items[index];
    if (text.empty()) {
        // Clearing the name erases the row if the next one in items belongs to the same side.
        // Otherwise the row stays, emptied of its name, as the place to type in.
        if (index + 1 < items.size() && items[index + 1].side == row.side)
            items.erase(items.begin() + std::ptrdiff_t(index));
        else
            row.item.clear();
        return;
    }
    if (text == row.item) return;
    row.item = text;
    Books& b = books();
    // Godown and rate are filled in just where they are blank, so typed values survive a change of
    // item.
    if (row.godown.empty() && !b.godowns.empty()) row.godown = b.godowns.front().name;
    if (row.rate.empty()) row.rate = rate_suggestion(text);
    if (mode == EntryMode::physical_stock) row.rate.clear();
}

namespace {

double item_rate_at(const Books& b, const std::string& name, int date)
{
    const Item* it = b.item_by_name(name);
    return it ? item_gst_rate(*it, date) : 0;
}

}

// Derived on demand, not stored: a rate of 100.00 at 18% reads 118.00. An empty rate gives an
// empty cell and not a zero.
std::string VoucherScreen::irate_text(size_t index) const
{
    if (index >= items.size() || items[index].rate.empty()) return {};
    const double g = item_rate_at(books(), items[index].item, voucher_date());
    const double rupees = double(parse_amount(items[index].rate)) / 100.0 * (1.0 + g / 100.0);
    return fmt_amount(to_paise(rupees), true);
}

void VoucherScreen::set_item_irate(size_t index, const std::string& text)
{
    if (index >= items.size() || text.empty()) return;
    const int64_t typed = parse_amount(text);
    // Leaving the cell as it was must not clear amount_fixed, which would give up a typed amount.
    if (irate_text(index) == fmt_amount(typed, true)) return;
    const double g = item_rate_at(books(), items[index].item, voucher_date());
    // The reverse of irate_text: 118.00 at 18% gives a rate of 100.00.
    const std::string rate = fmt_amount(to_paise(double(typed) / 100.0 / (1.0 + g / 100.0)), true);
    // The limit is checked on the new rate before the row is changed, so an exception from the
    // check would leave the row as it was.
    check_item_limit(index, items[index].qty, rate, items[index].disc);
    items[index].rate = rate;
    items[index].amount_fixed = false;
}

// Keeps the last party's lists in m_pending, since link_choices asks for them at each layout of an
// invoice section and again when the list opens. The party's id is the key; a later call for
// another party replaces what the returned reference shows.
const VoucherScreen::PendingLinks& VoucherScreen::pending_links() const
{
    Books& b = books();
    const Ledger* party = b.ledger_by_name(party_text);
    const int64_t id = party ? party->id : 0;
    if (m_pending.party == id) return m_pending;
    m_pending = PendingLinks{};
    m_pending.party = id;
    if (!party) return m_pending;
    std::string tracking_base, order_base;
    // A sale looks for delivery notes and sales orders, a delivery note for sales orders alone,
    // and a credit note for delivery notes alone; the purchase side mirrors this.
    if (base == "Sales" || base == "Credit Note") tracking_base = "Delivery Note";
    if (base == "Purchase" || base == "Debit Note") tracking_base = "Receipt Note";
    if (base == "Sales" || base == "Delivery Note") order_base = "Sales Order";
    if (base == "Purchase" || base == "Receipt Note") order_base = "Purchase Order";
    if (!tracking_base.empty() && feature_on(b, "tracking"))
        m_pending.tracking = pending_tracking(b, tracking_base, id, 30000101);
    if (!order_base.empty() && feature_on(b, "orders"))
        m_pending.orders = pending_orders(b, order_base, id, 30000101);
    return m_pending;
}

std::vector<Opt> VoucherScreen::link_choices() const
{
    Books& b = books();
    const PendingLinks& pending = pending_links();
    std::vector<Opt> out;
    auto add = [&](const char* prefix, const OrderRow& r) {
        const Item* it = b.item_by_id(r.item);
        const Unit* u = it ? b.unit_by_id(it->unit) : nullptr;
        Opt o;
        o.label = prefix + r.number + " | " + (it ? it->name : std::string());
        // Shows what is still open: a quantity of 10 with 4 done gives 6 with the unit's symbol,
        // or the bare number if the unit isn't found.
        o.tag = fmt_qty(r.qty - r.done, u ? u->symbol : std::string());
        o.note = std::to_string(r.voucher);
        out.push_back(std::move(o));
    };
    for (const OrderRow& r : pending.tracking) add("Tracking ", r);
    for (const OrderRow& r : pending.orders) add("Order ", r);
    // An empty list tells layout_item_section to show no link cells, so "Not Applicable" is added
    // just when there is something to decline.
    if (out.empty()) return out;
    Opt na;
    na.label = "Not Applicable";
    out.insert(out.begin(), std::move(na));
    return out;
}

std::vector<Opt> VoucherScreen::item_choices() const
{
    Books& b = books();
    const ClosingCache& c = closing_cache(*app, kItemFigures);
    const bool figures = app->can("view_reports");
    std::vector<Opt> out;
    Opt heads;
    heads.tag = COLUMN_HEADS_TAG;
    heads.columns = {"HSN|62", "GST|44", "Closing|92", "Avg Rate|78", "Value|96"};
    out.push_back(std::move(heads));
    for (const Item& it : b.items) {
        Opt o;
        o.label = it.name;
        o.alias = it.alias;
        const auto f = c.item_figures.find(it.id);
        if (f != c.item_figures.end()) {
            o.columns = f->second;
            // HSN and GST rate stay; stock, rate and value need the right to read the books.
            if (!figures)
                for (size_t i = 2; i < o.columns.size(); ++i) o.columns[i].clear();
            // Column 0 is the HSN, so the search text holds it and the part number. It is read
            // from the cached figures, which therefore need at least that one column. An item
            // missing from the cache goes without columns and is searched by its own HSN.
            o.search = f->second[0] + " " + it.part_no;
        } else {
            o.search = it.hsn;
        }
        out.push_back(std::move(o));
    }
    return out;
}

// item_head replaces the head of the item column alone; build_columns leaves that one blank for a
// stock journal. The band takes 26 of the 28 that layout_item_section reserves.
void VoucherScreen::paint_column_heads(Painter& p, int y, const std::string& item_head) const
{
    const int W = content_width();
    p.fill(0, y + 1, W, 24, Palette::soft);
    for (const ItemColumn& c : columns) {
        const std::string& head = (c.key == "item" && !item_head.empty()) ? item_head : c.head;
        p.text(c.x, y + 2, c.width, 22, head, Palette::text_secondary, kFontSmallBold, c.align);
    }
    p.hline(0, W, y + 25, Palette::border);
}
