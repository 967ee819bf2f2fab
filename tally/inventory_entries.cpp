// The stock lines of a Tally voucher: one inventory entry split over godowns and
// batches, hung on the ledger entry its value is allocated to (or on the voucher itself
// when it posts to no ledger), with the allocated amounts posted to those entries. Stock
// written inside a ledger entry is that entry's. Batches that do not come to their entry's
// quantity are named.
#include "core/books.h"
#include "tally/import_run.h"
#include "tally/values.h"
#include "tally/voucher_build.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <cmath>

// Builds the ledger entries and stock lines of one voucher from its XML nodes, gathering them in a
// shared VoucherBuild. Entries are found by ledger through entry_at, which holds positions in
// voucher.entries; a ledger seen for the first time appends an entry, which can invalidate
// references handed out earlier. Stock nodes are first turned into lines, then hung on an entry or
// on the voucher, and posted amounts take the opposite sign to the one read. Failures do not
// throw: problem keeps the latest one while the work carries on, and changes collects what was
// left out or differs. Dropping empty entries comes last.
Entry& VoucherBuild::entry_for_ledger(int64_t ledger)
{
    if (const auto it = entry_at.find(ledger); it != entry_at.end()) return voucher.entries[it->second];
    Entry e;
    e.ledger = ledger;
    voucher.entries.push_back(e);
    entry_at[ledger] = voucher.entries.size() - 1;
    return voucher.entries.back();
}

// A failed read is recorded in problem and the caller still gets a number back, so a result counts
// only while problem is unset.
double VoucherBuild::value(const std::string& text, TallyValue kind)
{
    double v = 0;
    if (!tally_read(text, kind, v)) problem = tally_value_problem(text, kind);
    return v;
}

// Rounds after scaling to paise and keeps the sign: an amount read as -1180.00 gives -118000.
int64_t VoucherBuild::paise(const std::string& text) { return tally_round_paise(value(text, TallyValue::Amount) * 100.0); }

int64_t VoucherBuild::godown(const std::string& text)
{
    const int64_t id = run.godown_named(text);
    if (id == 0) problem = "Godown '" + tally_ref(text) + "' not found";
    return id;
}

// Allocations sit two levels down, under a category. One without a name is reported in changes and
// skipped, while an unknown name sets problem; in both cases the remaining allocations are still
// read.
void VoucherBuild::add_cost_centres(const XNode& holder, int64_t ledger)
{
    for (const XNode* cat : holder.children_named("CATEGORYALLOCATIONS.LIST"))
        for (const XNode* a : cat->children_named("COSTCENTREALLOCATIONS.LIST")) {
            const std::string name = a->child_text("NAME");
            if (name.empty()) {
                const Ledger* l = run.books.ledger_by_id(ledger);
                changes.push_back("a cost-centre allocation of " + fmt_amount(std::llabs(paise(a->child_text("AMOUNT")))) +
                                  " to " + (l ? l->name : std::string("a ledger")) + " names no cost centre, left out");
                continue;
            }
            const CostCentre* cc = run.books.cost_centre_by_name(name);
            if (!cc) {
                problem = "Cost centre '" + name + "' not found";
                continue;
            }
            const int64_t id = cc->id;
            // The sign is turned as it is for the ledger amount, so an entry and its cost-centre
            // split stay on the same side.
            entry_for_ledger(ledger).cc_allocs.push_back({id, -paise(a->child_text("AMOUNT"))});
        }
}

namespace {

// The quantity text of an entry or batch: ACTUALQTY, else BILLEDQTY.
std::string qty_text(const XNode& e)
{
    std::string actual = e.child_text("ACTUALQTY");
    return actual.empty() ? e.child_text("BILLEDQTY") : actual;
}

// Drops the sign, so stock lines carry magnitudes only.
int64_t amount_of(VoucherBuild& build, const XNode& e)
{
    return std::llabs(build.paise(e.child_text("AMOUNT")));
}

// "10 Nos"; "0 Nos" for none.
std::string qty_words(double q, const std::string& unit)
{
    const std::string shown = fmt_qty(q, unit);
    return shown.empty() ? "0" + (unit.empty() ? std::string() : " " + unit) : shown;
}

}

// Reads a quantity or rate through the item's unit chain, which may be null. The failure message
// names the chain if there is one, else the item's unit symbol, else no unit.
double VoucherBuild::item_value(const std::string& text, TallyValue kind, const Item& item)
{
    const TallyUnitChain* chain = run.item_chain(item.id);
    double v = 0;
    const bool read = kind == TallyValue::Quantity ? tally_item_qty(text, chain, v) : tally_item_rate(text, chain, v);
    if (!read) {
        const Unit* u = run.books.unit_by_id(item.unit);
        problem = tally_item_value_problem(text, kind, item.name,
                                           chain ? tally_chain_name(*chain) : u ? u->symbol : std::string());
    }
    return v;
}

// Returns false for a node without an item name, which is passed over with no problem set, and for
// an unknown item, which sets one. The caller passes lines empty, because the quantity check and
// the final loop run over everything in it.
bool stock_lines(VoucherBuild& build, const XNode& e, int role, std::vector<InvLine>& lines)
{
    Books& b = build.run.books;
    const std::string item_name = e.child_text("STOCKITEMNAME");
    if (item_name.empty()) return false;
    const Item* found = b.item_by_name(item_name);
    if (!found) {
        build.problem = "Stock item '" + item_name + "' not found";
        return false;
    }
    // A copy, so nothing below depends on the found pointer staying valid while the build and the
    // books are used.
    const Item item = *found;
    const double rate = build.item_value(e.child_text("RATE"), TallyValue::Rate, item);
    const double disc = tally_number(e.child_text("DISCOUNT"));
    const std::string entry_qty_text = qty_text(e);
    const double entry_qty = std::fabs(build.item_value(entry_qty_text, TallyValue::Quantity, item));

    const std::vector<const XNode*> batches = e.children_named("BATCHALLOCATIONS.LIST");
    for (const XNode* a : batches) {
        InvLine line;
        line.item = item.id;
        line.role = role;
        line.rate = rate;
        line.disc = disc;
        line.godown = build.godown(a->child_text("GODOWNNAME"));
        line.batch = tally_ref(a->child_text("BATCHNAME"));
        const std::string q = qty_text(*a);
        // A lone batch that gives no quantity holds the entry's, and its value when it gives none.
        if (q.empty() && batches.size() == 1) {
            line.qty = entry_qty;
            line.amount = a->child_text("AMOUNT").empty() ? amount_of(build, e) : amount_of(build, *a);
        } else {
            line.qty = std::fabs(build.item_value(q, TallyValue::Quantity, item));
            line.amount = amount_of(build, *a);
        }
        line.order_no = tally_ref(a->child_text("ORDERNO"));
        line.tracking_no = tally_ref(a->child_text("TRACKINGNUMBER"));
        line.due = tally_date(a->child_text("ORDERDUEDATE"));
        lines.push_back(line);
    }
    // Without batches the entry itself becomes the single line, with its own godown, quantity and
    // value and no batch name.
    if (batches.empty()) {
        InvLine line;
        line.item = item.id;
        line.role = role;
        line.rate = rate;
        line.disc = disc;
        line.godown = build.godown(e.child_text("GODOWNNAME"));
        line.qty = entry_qty;
        line.amount = amount_of(build, e);
        // An entry that states no quantity has nothing to compare the batches with. A mismatch is
        // only noted in changes; the lines keep the batch quantities.
        lines.push_back(line);
    } else if (!entry_qty_text.empty()) {
        double sum = 0;
        for (const InvLine& line : lines) sum += line.qty;
        // The tolerance absorbs floating-point error in the sum and grows with the quantity: 5000
        // allows 0.000005, while anything up to 1 allows 0.000000001.
        if (std::fabs(sum - entry_qty) > 1e-9 * std::max(1.0, entry_qty)) {
            const Unit* u = b.unit_by_id(item.unit);
            const std::string unit = u ? u->symbol : std::string();
            build.changes.push_back("the batches of " + item.name + " come to " + qty_words(sum, unit) +
                                    ", its entry to " + qty_words(entry_qty, unit) + ": the batches kept");
        }
    }
    for (InvLine& line : lines) {
        // The batch names are settled here for both kinds of line, and one name left non-empty
        // marks the whole run as using batches.
        line.batch = tally_batch(item.batches, line.batch);
        if (!line.batch.empty()) build.run.batches = true;
        // On an order the voucher is itself the order, so its number replaces any ORDERNO read
        // from a batch. The voucher number must be set before this runs.
        if (build.base == "Sales Order" || build.base == "Purchase Order") line.order_no = build.voucher.number;
    }
    return true;
}

void import_inventory_entry(VoucherBuild& build, const XNode& e, int role)
{
    Books& b = build.run.books;
    std::vector<InvLine> lines;
    if (!stock_lines(build, e, role, lines)) return;

    const std::vector<const XNode*> allocations = e.children_named("ACCOUNTINGALLOCATIONS.LIST");
    if (build.inventory_only || allocations.empty()) {
        build.voucher.inv.insert(build.voucher.inv.end(), lines.begin(), lines.end());
        return;
    }
    // The first allocation's ledger will hold the stock, so it is resolved before anything is
    // posted; if it is unknown, neither amounts nor lines are added.
    const std::string first_name = allocations.front()->child_text("LEDGERNAME");
    const Ledger* first = b.ledger_by_name(first_name);
    if (!first) {
        build.problem = "Ledger '" + first_name + "' not found";
        return;
    }
    const int64_t first_id = first->id;
    for (const XNode* a : allocations) {
        const std::string name = a->child_text("LEDGERNAME");
        const Ledger* l = b.ledger_by_name(name);
        if (!l) {
            build.problem = "Ledger '" + name + "' not found";
            continue;
        }
        const int64_t id = l->id;
        // Allocations to the same ledger add up in one entry: -600.00 and -400.00 post as 100000
        // paise.
        add_paise(build.entry_for_ledger(id).amount, -build.paise(a->child_text("AMOUNT")));
        build.add_cost_centres(*a, id);
    }
    // Fetched only after the loop, since an entry appended there could move the vector and leave
    // an earlier reference dangling. All the lines go to this one ledger, however many share the
    // value.
    std::vector<InvLine>& target = build.entry_for_ledger(first_id).inv;
    target.insert(target.end(), lines.begin(), lines.end());
}

// Adds lines only and leaves the entry's amount alone. The entry is looked up after the lines are
// read, so a node that yields none creates no entry.
void import_ledger_stock(VoucherBuild& build, const XNode& ledger_entry, int64_t ledger)
{
    for (const XNode* a : ledger_entry.children_named("INVENTORYALLOCATIONS.LIST")) {
        std::vector<InvLine> lines;
        if (!stock_lines(build, *a, 0, lines)) continue;
        std::vector<InvLine>& target = build.inventory_only ? build.voucher.inv : build.entry_for_ledger(ledger).inv;
        target.insert(target.end(), lines.begin(), lines.end());
    }
}

// Erasing shifts the later entries, so positions held in entry_at no longer match and
// entry_for_ledger must not be used on this voucher afterwards. A zero amount is kept if bills or
// stock hang on the entry; cost centres alone do not keep it.
void drop_empty_entries(std::vector<Entry>& entries)
{
    std::erase_if(entries, [](const Entry& e) { return e.amount == 0 && e.bills.empty() && e.inv.empty(); });
}
