// Saving the rows of the grid of many masters: each filled row (when altering,
// each changed row) becomes a group, ledger, stock group or stock item saved
// through the books, all rows in one savepoint. Openings are rewritten only
// when their own cells changed, and never where the grid cannot show them whole.
// An item's changed GST rate or HSN/SAC goes into its GST history from the date
// the grid asked for, as the item form enters it.
#include <charconv>
#include <optional>
#include <stdexcept>

#include "app/app.h"
#include "core/bills.h"
#include "core/books.h"
#include "core/master_batch.h"
#include "core/save_masters.h"
#include "core/stock.h"
#include "ui/classic/masters/form_parts.h"
#include "ui/classic/masters/gst_history.h"
#include "ui/classic/masters/multi_master.h"
#include "util/money.h"
#include "util/typed_values.h"

namespace {

std::string text_of(const GridRow& row, const char* key)
{
    auto it = row.find(key);
    return it == row.end() ? std::string() : it->second;
}

// The id of the stored master, or 0 for a new row. The whole text has to be a number: an empty
// text, "12x" or a negative number gives 0.
int64_t row_id(const GridRow& row)
{
    const std::string t = text_of(row, "_id");
    int64_t id = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), id);
    if (ec != std::errc() || end != t.data() + t.size() || id < 0) return 0;
    return id;
}

// Starts from the stored group, so the fields that the grid does not show keep their values; a new
// row starts from a default Group.
void save_group_row(Books& b, const GridRow& row, int64_t id)
{
    Group g;
    if (id != 0) {
        const Group* stored = b.group_by_id(id);
        if (!stored) throw std::runtime_error("this group no longer exists");
        g = *stored;
    }
    g.name = text_of(row, "name");
    g.alias = text_of(row, "alias");
    const std::string under = text_of(row, "under");
    if (under == "Primary") {
        // A new group takes its nature from the group above it, and "Primary" has none to give. An
        // existing group may stand at the top and keeps the nature it had.
        if (id == 0) throw std::runtime_error("new groups go under an existing group here");
        g.parent = 0;
    } else {
        const Group* parent = b.group_by_name(under);
        if (under.empty() || !parent) throw std::runtime_error("select Under");
        g.parent = parent->id;
        // A group moved to another branch takes the nature of that branch's primary group;
        // otherwise it would keep the nature of the old one.
        if (const Group* top = b.group_by_id(b.primary_group(parent->id))) g.nature = top->nature;
    }
    save_group(b, g);
}

// The opening bills of a ledger row: nullptr keeps the stored ones.
const std::vector<BillAlloc>* ledger_bills(Books& b, const Ledger& l, const Ledger* stored,
                                           std::vector<BillAlloc>& out)
{
    // nullptr leaves the stored bills alone, while a pointer to `out` replaces them, even when
    // `out` is empty.
    if (!l.billwise) return nullptr;
    // Compared in paise, so retyping the same amount in another form is no change. As this comes
    // before the count of bills, a ledger with a split opening can still be renamed or moved here.
    if (stored && stored->opening == l.opening) return nullptr;  // the opening cells did not change
    out.clear();
    std::vector<BillAlloc> had;
    if (stored) had = opening_bills(b, l.id);
    if (had.size() > 1)
        throw std::runtime_error("its opening balance is split into " + std::to_string(had.size()) +
                                 " bills - change it in the Ledger form");
    // With no opening left the empty list is handed over, so that no old bill remains beside a
    // zero balance.
    if (l.opening == 0) return &out;
    BillAlloc bill;
    bill.kind = "New Ref";
    bill.name = "Opening";
    if (had.size() == 1) {  // the one bill keeps its name and due date
        bill.name = had[0].name;
        bill.due = had[0].due;
    }
    // The one bill carries the whole signed opening, so bills and balance agree: a bill for 500 Dr
    // changed to 800 Cr keeps its name and due date and becomes -80000 paise.
    bill.amount = l.opening;
    out.push_back(bill);
    return &out;
}

void save_ledger_row(Books& b, const GridRow& row, int64_t id)
{
    Ledger l;
    const Ledger* found = id != 0 ? b.ledger_by_id(id) : nullptr;
    if (id != 0 && !found) throw std::runtime_error("this ledger no longer exists");
    // A copy, because `l` is about to take the row's cells and ledger_bills() needs the opening as
    // it was before.
    std::optional<Ledger> stored;
    if (found) {
        stored = *found;
        l = *found;
    }
    l.name = text_of(row, "name");
    const Group* g = b.group_by_name(text_of(row, "under"));
    // An empty Under and a name that matches no group both end here, so a ledger is not saved
    // without a group.
    if (!g) throw std::runtime_error("select Under");
    l.grp = g->id;
    l.opening = parse_amount(text_of(row, "open"));
    // The amount cell holds the size and the side cell the sign: "500" with "Cr" is saved as
    // -50000 paise. Any other side counts as debit.
    if (text_of(row, "side") == "Cr") l.opening = -l.opening;
    // These settings follow from the group only when the ledger is created. An altered ledger
    // keeps its own, even when it moves to another group. The group tests need l.grp, which is set
    // above.
    if (!stored) {
        if (b.group_is_under(l.grp, "Sundry Debtors") || b.group_is_under(l.grp, "Sundry Creditors"))
            l.billwise = feature_on(b, "billwise");
        if (b.group_is_under(l.grp, "Sales Accounts") || b.group_is_under(l.grp, "Purchase Accounts"))
            l.inventory = true;
    }
    std::vector<BillAlloc> bills;
    const std::vector<BillAlloc>* pass = ledger_bills(b, l, stored ? &*stored : nullptr, bills);
    b.save_ledger(l, pass);
}

void save_sgroup_row(Books& b, const GridRow& row, int64_t id)
{
    StockGroup g;
    // Holds for new stock groups only; for an existing one the stored copy below replaces the
    // whole record.
    g.addable = true;
    if (id != 0) {
        const StockGroup* stored = b.stock_group_by_id(id);
        if (!stored) throw std::runtime_error("this stock group no longer exists");
        g = *stored;
    }
    g.name = text_of(row, "name");
    const StockGroup* parent = b.stock_group_by_name(text_of(row, "under"));
    // Parent 0 is the top level. "Primary" gives it even if a stock group bears that name, and so
    // does a name that is not found.
    g.parent = parent && text_of(row, "under") != "Primary" ? parent->id : 0;
    save_stock_group(b, g);
}

// The row's item read over the stored one (a new Item for a new row); only the
// grid's own columns are taken, the openings apart.
Item item_of_row(Books& b, const GridRow& row, int64_t id)
{
    // Used both for asking about the GST dates and for saving, so the two judge a change on the
    // same values.
    Item it;
    if (id != 0) {
        const Item* stored = b.item_by_id(id);
        if (!stored) throw std::runtime_error("this stock item no longer exists");
        it = *stored;
    }
    it.name = text_of(row, "name");
    it.hsn = text_of(row, "hsn");
    it.gst_rate = leading_number(text_of(row, "gst"));
    return it;
}

// -1 in `from` means not yet answered and 0 in `to` means onwards, as in the grid's own two
// fields.
struct GstDates {
    int32_t from = -1, to = 0, today = 0;
};

void save_item_row(Books& b, const GridRow& row, const GridRow* was, int64_t id, const GstDates& dates)
{
    Item it = item_of_row(b, row, id);
    // item_of_row() has already thrown if the item is gone, so the lookup below can be
    // dereferenced. A new item has no earlier details to compare and needs no date.
    if (id != 0) {
        // A changed rate or code goes into the history, as the item form enters it.
        const Item before = *b.item_by_id(id);
        if (!item_gst_change(it, before).empty()) {
            if (dates.from <= 0) throw std::runtime_error("say from when the new GST details apply (Ctrl+A)");
            enter_item_gst_change(it, before, dates.from, dates.to, dates.today);
        }
    }
    const std::string under = text_of(row, "under");
    const StockGroup* g = under == "Primary" ? nullptr : b.stock_group_by_name(under);
    it.grp = g ? g->id : 0;
    const Unit* u = b.unit_by_symbol(text_of(row, "unit"));
    it.unit = u ? u->id : 0;
    // The grid has no column for the item's kind, so the exemption for "Services" rests on the
    // stored item or, in a new row, on Item's default.
    if (!u && it.kind != "Services") throw std::runtime_error("'" + it.name + "' has no unit - select one");

    const double q = leading_number(text_of(row, "oq"));
    const int64_t rate = parse_amount(text_of(row, "orate"));
    // Compared with the cells as they were loaded, not with the stored rows, because the shown
    // rate can be a rounded average. 3 pieces worth 100.00 show 33.33; taking that as a new rate
    // would turn the value into 99.99 although nobody touched it. Numbers are compared, not texts,
    // and a new row always counts as changed.
    const bool opening_changed = !was || q != leading_number(text_of(*was, "oq")) ||
                                 rate != parse_amount(text_of(*was, "orate"));
    std::vector<ItemOpening> openings;
    if (!opening_changed) {
        save_item(b, it, nullptr);  // the stored opening rows stay as they are
        return;
    }
    // A new opening goes into the first godown, or 0 when there is none; a stored single row
    // overrides this below.
    int64_t godown = b.godowns.empty() ? 0 : b.godowns.front().id;
    if (id != 0) {
        const std::vector<ItemOpening> had = item_openings(b, id);
        // One line cannot say how a new total is spread over several rows or batches, so the
        // change is refused and not guessed.
        if (had.size() > 1 || (had.size() == 1 && !had[0].batch.empty()) || it.batches)
            throw std::runtime_error("its opening stock is kept in several rows or by batch - change it in the "
                                     "Stock Item form");
        if (had.size() == 1) godown = had[0].godown;  // the one row stays in its godown
    }
    // A zero quantity hands over an empty list, not nullptr, which save_item() is given above to
    // keep the stored rows.
    if (q != 0) {
        ItemOpening o;
        o.godown = godown;
        o.qty = q;
        o.rate = double(rate) / 100.0;
        // The value is worked out from quantity and rate: 12.5 at 40.20 gives 502.50, or 50250
        // paise.
        o.amount = to_paise(o.rate * q);
        openings.push_back(o);
    }
    save_item(b, it, &openings);
}

}

std::string multi_master_gst_change(App& app, const MultiMaster& grid)
{
    if (!grid.alter || grid.kind == "group" || grid.kind == "ledger" || grid.kind == "sgroup") return "";
    Books& b = app.books;
    std::string what;
    for (const GridRow& row : grid.rows) {
        // Passes over the same rows as save_multi_master(), so no date is asked for a row that
        // will not be saved.
        if (text_of(row, "name").empty() || text_of(row, "_dirty") != "1") continue;
        const int64_t id = row_id(row);
        const Item* stored = id != 0 ? b.item_by_id(id) : nullptr;
        // New rows have no earlier details. An item deleted meanwhile is passed over here and
        // reported by the save.
        if (!stored) continue;
        const std::string change = item_gst_change(item_of_row(b, row, id), *stored);
        // A changed rate outranks a changed code, so it ends the search; any other change is kept
        // in case a later row has a changed rate.
        if (change == "GST rate") return change;
        if (!change.empty()) what = change;
    }
    return what;
}

void save_multi_master(App& app, MultiMaster& grid)
{
    Books& b = app.books;
    const GstDates dates{grid.gst_from, grid.gst_to, typed_date_default(app)};
    b.check_perm("manage_masters");
    int count = 0;
    // An exception from any row leaves the lambda, so the rows saved before it are undone with it.
    save_masters_together(b, [&] {
        for (const GridRow& row : grid.rows) {
            const std::string name = text_of(row, "name");
            if (name.empty()) continue;
            if (grid.alter && text_of(row, "_dirty") != "1") continue;
            const int64_t id = row_id(row);
            try {
                if (grid.kind == "group") {
                    save_group_row(b, row, id);
                } else if (grid.kind == "ledger") {
                    save_ledger_row(b, row, id);
                } else if (grid.kind == "sgroup") {
                    save_sgroup_row(b, row, id);
                } else {
                    // Only items need the cells as loaded, to tell whether the opening was edited;
                    // the ledger row compares with the stored ledger instead.
                    const GridRow* was = nullptr;
                    if (id != 0) {
                        auto it = grid.loaded.find(text_of(row, "_id"));
                        if (it != grid.loaded.end()) was = &it->second;
                    }
                    save_item_row(b, row, was, id, dates);
                }
            } catch (const std::exception& e) {
                // Puts the master's name before the message, since one message stands for the
                // whole grid, and throws on so that the remaining rows are not tried.
                throw std::runtime_error("'" + name + "': " + e.what());
            }
            ++count;
        }
    });
    // Reached only when the whole batch went through, so the count is never that of a partial
    // save.
    app.status(std::to_string(count) + (grid.alter ? " master(s) altered" : " master(s) created"), false);
}
