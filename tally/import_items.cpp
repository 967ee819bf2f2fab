// The stock items of a Tally text that the company lacks, with their group, unit,
// valuation, HSN code and integrated GST rate (the latest dated details win) and their
// opening stock by godown and batch. An item of a compound unit is kept in its smallest
// unit, its opening read in it.
#include "core/books.h"
#include "core/save_masters.h"
#include "tally/import_run.h"
#include "tally/values.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <cmath>
#include <stdexcept>

namespace {

// The first fragment found decides, and the match minds upper and lower case. Text that holds none
// of them, the empty text included, comes out as "Avg. Cost", so a new item without a costing
// method gets that one.
std::string valuation_of(const std::string& method)
{
    if (method.find("FIFO") != std::string::npos) return "FIFO";
    if (method.find("Last Purchase") != std::string::npos) return "Last Purchase Cost";
    if (method.find("Std") != std::string::npos) return "Std. Cost";
    return "Avg. Cost";
}

// Writes only the fields the details give and leaves the rest of item as it came, so item_record
// hands it a blank Item and takes whatever differs from blank.
void read_gst_details(const XNode& e, Item& item)
{
    // Two dates are kept because the newest GST details may carry rates but no HSN code: latest
    // guards the rates, hsn_from remembers which date the code in hand came from.
    int latest = -1, hsn_from = -1;
    for (const XNode* d : e.children_named("GSTDETAILS.LIST")) {
        const int from = tally_date(d->child_text("APPLICABLEFROM"));
        // Only an older entry is passed over, so of two with one date the later in the text wins.
        // With entries of 2017, 2019 and 2018 in that order, the third is skipped and the 2019
        // values stand.
        if (from < latest) continue;
        // An entry without a code leaves the earlier code and its date standing; a blank must not
        // wipe out a code that still holds.
        if (const std::string hsn = d->child_text("HSNCODE"); !hsn.empty()) {
            item.hsn = hsn;
            hsn_from = from;
        }
        // Each matching row overwrites the one before, across all states, so the last IGST row of
        // the entry gives the rate.
        for (const XNode* state : d->children_named("STATEWISEDETAILS.LIST"))
            for (const XNode* rate : state->children_named("RATEDETAILS.LIST")) {
                const std::string head = gst_duty_head(rate->child_text("GSTRATEDUTYHEAD"));
                if (head == "IGST") {
                    item.gst_rate = tally_number(rate->child_text("GSTRATE"));
                } else if (head == "Cess") {
                    // A cess on the quantity is rupees a unit; any other is a percentage of the value.
                    if (lower(rate->child_text("GSTRATEVALUATIONTYPE")).find("quantity") != std::string::npos)
                        item.cess_qty = tally_number(rate->child_text("GSTRATEPERUNIT"));
                    else
                        item.cess_rate = tally_number(rate->child_text("GSTRATE"));
                }
            }
        latest = from;
    }
    // The HSN details of the latest date, whatever their order; on one date they win over
    // the GST details, and the later of two.
    for (const XNode* d : e.children_named("HSNDETAILS.LIST")) {
        const std::string hsn = d->child_text("HSNCODE");
        const int from = tally_date(d->child_text("APPLICABLEFROM"));
        // Compares with the date of the code, not of the latest GST details. With a code dated
        // 2017 in hand, an HSN entry of 2016 is passed over, and one of 2017 or later replaces it.
        if (hsn.empty() || from < hsn_from) continue;
        item.hsn = hsn;
        hsn_from = from;
    }
}

// Both the tag in the text and the key of the record's parts: item_record files the rows under it,
// openings_of and alter_item read them back. The keys below begin with "#", which no XML name can,
// so they never clash with a tag.
constexpr std::string_view kBatch = "BATCHALLOCATIONS.LIST";
// The HSN code and integrated rate that the dated GST details and the HSN details give.
constexpr std::string_view kHsn = "#hsn", kGstRate = "#gstrate", kCess = "#cess", kCessQty = "#cessqty";

// Writes the shortest text that reads back as the very same double, 18 as "18" and 0.1 as "0.1",
// so a rate passes through the record and number_of unchanged and can be compared exactly with the
// stored one.
std::string number_text(double v)
{
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, static_cast<size_t>(end - buf));
}

// from_chars leaves v alone when it finds no number, so a key the record lacks, read as empty
// text, gives 0.
double number_of(const std::string& text)
{
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// The item's unit as its messages name it: its compound, else the books' unit.
struct ItemUnit {
    // Null for an item of a simple unit. Otherwise it points at a chain held elsewhere, which must
    // outlive this object.
    const TallyUnitChain* chain = nullptr;
    std::string name{};

    // Throws on text that cannot be read rather than returning 0. The callers build the openings
    // inside a try, so the item is refused as a whole and the message becomes its issue.
    double qty(const std::string& item, const std::string& text) const
    {
        double q = 0;
        if (!tally_item_qty(text, chain, q))
            throw std::runtime_error(tally_item_value_problem(text, TallyValue::Quantity, item, name));
        return q;
    }
    double rate(const std::string& item, const std::string& text) const
    {
        double r = 0;
        if (!tally_item_rate(text, chain, r))
            throw std::runtime_error(tally_item_value_problem(text, TallyValue::Rate, item, name));
        return r;
    }
};

// An allocation to a godown the company lacks is left out with an issue, and the item's
// own opening is then not put anywhere else either. Batch rows that do not come to the
// item's own opening are kept and named.
std::vector<ItemOpening> openings_of(TallyRun& run, const TallyRecord& e, const Item& item, const ItemUnit& unit)
{
    std::vector<ItemOpening> rows;
    // Set when a row is dropped for its godown. From then on the rows are known to be incomplete,
    // so neither the fallback to the item's own opening nor the comparison of totals below may
    // run.
    bool left_out = false;
    double batches = 0;
    for (const TallyRecord& a : e.parts(kBatch)) {
        ItemOpening row;
        row.qty = unit.qty(item.name, a.text("OPENINGBALANCE"));
        // Tested before the godown is looked up, so a row without quantity raises no issue about a
        // missing godown.
        if (row.qty == 0) continue;
        row.batch = tally_batch(item.batches, tally_ref(a.text("BATCHNAME")));
        row.godown = run.godown_named(a.text("GODOWNNAME"));
        if (row.godown == 0) {
            run.issue("Item " + item.name + ": godown '" + tally_ref(a.text("GODOWNNAME")) + "' not found, opening of " +
                      trim(a.text("OPENINGBALANCE")) + (row.batch.empty() ? "" : " in batch " + row.batch) +
                      " not imported");
            left_out = true;
            continue;
        }
        row.rate = unit.rate(item.name, a.text("OPENINGRATE"));
        // The sign of the value is dropped: "-500.00" and "500.00" both give 50000 paise. The
        // quantity keeps its sign.
        row.amount = std::llabs(tally_paise_checked(a.text("OPENINGVALUE")));
        batches += row.qty;
        rows.push_back(row);
    }
    // Without usable batch rows the item's own opening goes to the main godown as one row. A row
    // dropped for its godown rules this out, or its stock would turn up in the wrong place.
    if (rows.empty() && !left_out) {
        ItemOpening row;
        row.qty = unit.qty(item.name, e.text("OPENINGBALANCE"));
        if (row.qty != 0) {
            row.godown = run.main_godown();
            row.batch = tally_batch(item.batches, "");
            row.rate = unit.rate(item.name, e.text("OPENINGRATE"));
            row.amount = std::llabs(tally_paise_checked(e.text("OPENINGVALUE")));
            rows.push_back(row);
        }
    } else if (!left_out && !e.text("OPENINGBALANCE").empty()) {
        const double own = unit.qty(item.name, e.text("OPENINGBALANCE"));
        // The allowance grows with the quantity, since sums of fractions are not exact in binary.
        // For an opening of 1000 it is 0.000001; for openings of 1 or less it stays at
        // 0.000000001.
        if (std::fabs(own - batches) > 1e-9 * std::max(1.0, std::fabs(own))) {
            // The symbol is that of the unit the item is saved in, which for a compound is the
            // smallest, and both totals are already in it.
            const Unit* u = run.books.unit_by_id(item.unit);
            const std::string symbol = u ? u->symbol : std::string();
            auto shown = [&](double q) { return q == 0 ? "0" + (symbol.empty() ? "" : " " + symbol) : fmt_qty(q, symbol); };
            run.issue("Item " + item.name + ": opening of " + shown(own) + ", its batch rows come to " + shown(batches) +
                      ": the batch rows kept");
        }
    }
    return rows;
}
}

// Cuts the node down to what import_items and alter_item read later. The dated GST and HSN details
// are settled here, so the record holds one code and one rate of each kind instead of the dated
// lists.
TallyRecord item_record(const XNode& e)
{
    TallyRecord r;
    r.keep(e, {"PARENT", "BASEUNITS", "ISBATCHWISEON", "ISPERISHABLEON", "COSTINGMETHOD", "OPENINGBALANCE",
               "OPENINGRATE", "OPENINGVALUE"});
    // A scratch item that is never saved; only its HSN code and three rates are used.
    Item gst;
    read_gst_details(e, gst);
    if (!gst.hsn.empty()) r.add(kHsn, gst.hsn);
    if (gst.gst_rate != 0 || std::signbit(gst.gst_rate)) r.add(kGstRate, number_text(gst.gst_rate));
    if (gst.cess_rate != 0) r.add(kCess, number_text(gst.cess_rate));
    if (gst.cess_qty != 0) r.add(kCessQty, number_text(gst.cess_qty));
    // A row of no quantity is passed over; one whose quantity cannot be read is kept to fail.
    for (const XNode* a : e.children_named("BATCHALLOCATIONS.LIST")) {
        double qty = 0;
        if (tally_read(a->child_text("OPENINGBALANCE"), TallyValue::Quantity, qty) && qty == 0) continue;
        TallyRecord row;
        row.keep(*a, {"OPENINGBALANCE", "GODOWNNAME", "BATCHNAME", "OPENINGRATE", "OPENINGVALUE"});
        r.add_part(kBatch, row);
    }
    return r;
}

// Creates only; an item whose name the books already have is left untouched. Stock groups, units
// and run.compounds must be in place before, as items find them by name.
void import_items(TallyRun& run)
{
    Books& b = run.books;
    for (const TallyRecord& e : run.elements("STOCKITEM")) {
        run.at = e.at();
        const std::string name = e.name();
        if (name.empty() || b.item_by_name(name)) continue;
        Item item;
        item.name = name;
        // A group or unit that neither the books nor the file have is left out, with an issue.
        std::vector<std::string> changes;
        const std::string group = tally_ref(e.text("PARENT"));
        // An empty parent or "Primary" is no error: the group stays at its default and no issue is
        // raised.
        if (const StockGroup* g = b.stock_group_by_name(group)) item.grp = g->id;
        else if (!group.empty() && lower(group) != "primary")
            changes.push_back("Item " + name + ": stock group '" + group + "' not found, put under Primary");
        // An item of a compound unit is kept in its smallest unit.
        const std::string given_unit = tally_ref(e.text("BASEUNITS"));
        // Holds the name as the text gives it, so a message about a bad quantity names the
        // compound and not its smallest unit.
        ItemUnit unit{nullptr, given_unit};
        std::string unit_symbol = given_unit;
        // Compounds are keyed by lower-case name, and the last link of a chain is the smallest
        // unit. An item whose chain ends in Nos is therefore saved in Nos, while the chain is used
        // to read its quantities.
        if (const auto c = run.compounds.find(lower(given_unit)); c != run.compounds.end() && !c->second.empty()) {
            unit.chain = &c->second;
            unit_symbol = c->second.back().first;
        }
        if (const Unit* u = b.unit_by_symbol(unit_symbol)) item.unit = u->id;
        else if (!unit_symbol.empty())
            changes.push_back("Item " + name + ": unit '" + unit_symbol + "' not found, saved without a unit");
        // Must be set before openings_of runs, which hands it to tally_batch for each row.
        item.batches = tally_yes(e.text("ISBATCHWISEON"));
        item.expiry = tally_yes(e.text("ISPERISHABLEON"));
        item.valuation = valuation_of(e.text("COSTINGMETHOD"));
        item.hsn = e.text(kHsn);
        item.gst_rate = number_of(e.text(kGstRate));
        item.cess_rate = number_of(e.text(kCess));
        item.cess_qty = number_of(e.text(kCessQty));
        try {
            // Built before anything is saved, so an opening that cannot be read keeps the whole
            // item out.
            const std::vector<ItemOpening> rows = openings_of(run, e, item, unit);
            for (const ItemOpening& row : rows)
                if (!row.batch.empty()) run.batches = true;
            const int64_t id = save_item(b, item, &rows);
            // The chain is filed under the item's id, which exists only after the save.
            if (unit.chain) run.keep_item_chain(id, *unit.chain);
            ++run.result.items;
            // The group and unit substitutions are told only now, because they mean nothing for an
            // item that failed to save.
            for (const std::string& change : changes) run.issue(change);
            // A batch-wise item turns this on even when none of its opening rows names a batch.
            if (item.batches) run.batches = true;
        } catch (const std::exception& ex) {
            run.issue("Item " + name + ": " + ex.what());
        }
    }
    run.save_item_chains();
}

// Works on a copy of the stored item: a field changes only where the record gives it, and nothing
// reaches the books before save_item. What differed is gathered along the way for the closing
// issue.
void alter_item(TallyRun& run, const TallyRecord& e, const Item& stored)
{
    Books& b = run.books;
    Item item = stored;
    std::vector<std::string> changed;
    auto differs = [&changed](bool d, const char* what) {
        if (d) changed.push_back(what);
    };
    if (e.has("PARENT")) {
        const std::string group = tally_ref(e.text("PARENT"));
        const StockGroup* g = b.stock_group_by_name(group);
        if (!g && !group.empty() && lower(group) != "primary") {
            run.issue("Item " + stored.name + ": stock group '" + group + "' not found, its group left as it is");
        } else {
            // An empty parent or "Primary" moves the item to the top level: one in group 7 gets
            // grp 0, and "stock group" is listed as changed.
            differs((g ? g->id : 0) != item.grp, "stock group");
            item.grp = g ? g->id : 0;
        }
    }
    // Starts from the chain the item already has, so openings given without a unit are still read
    // in its compound.
    ItemUnit unit{run.item_chain(stored.id), {}};
    if (const std::string given = tally_ref(e.text("BASEUNITS")); !given.empty()) {
        std::string symbol = given;
        const TallyUnitChain* chain = nullptr;
        if (const auto c = run.compounds.find(lower(given)); c != run.compounds.end() && !c->second.empty()) {
            chain = &c->second;
            symbol = c->second.back().first;
        }
        if (const Unit* u = b.unit_by_symbol(symbol)) {
            differs(u->id != item.unit, "unit");
            item.unit = u->id;
            // A simple unit sets the chain to null, so the openings are no longer read through the
            // former compound. A unit that is not found leaves both unit and chain as they were.
            unit.chain = chain;
        } else {
            run.issue("Item " + stored.name + ": unit '" + symbol + "' not found, its unit left as it is");
        }
    }
    // Comes after the unit is settled, so that messages name the one in force.
    if (const Unit* u = b.unit_by_id(item.unit)) unit.name = unit.chain ? tally_chain_name(*unit.chain) : u->symbol;
    for (const auto& [tag, field, what] : {std::tuple{"ISBATCHWISEON", &item.batches, "batches"},
                                           std::tuple{"ISPERISHABLEON", &item.expiry, "expiry dates"}}) {
        if (!e.has(tag)) continue;
        // A tag that is absent was skipped above and leaves the field alone; one that is present
        // but not a yes clears it.
        const bool v = tally_yes(e.text(tag));
        differs(v != *field, what);
        *field = v;
    }
    if (e.has("COSTINGMETHOD")) {
        const std::string v = valuation_of(e.text("COSTINGMETHOD"));
        differs(v != item.valuation, "valuation");
        item.valuation = v;
    }
    if (const std::string hsn = e.text(kHsn); !hsn.empty()) {
        differs(hsn != item.hsn, "HSN");
        item.hsn = hsn;
    }
    for (const auto& [key, field, what] : {std::tuple{kGstRate, &item.gst_rate, "GST rate"},
                                           std::tuple{kCess, &item.cess_rate, "cess"},
                                           std::tuple{kCessQty, &item.cess_qty, "cess a unit"}}) {
        // item_record adds no key for a rate it did not find, and the stored rate then stays.
        if (!e.has(key)) continue;
        const double v = number_of(e.text(key));
        differs(v != *field, what);
        *field = v;
    }
    try {
        // Openings the text gives take the place of the stored ones.
        std::vector<ItemOpening> rows;
        // Either the item's own opening or a batch row counts as giving openings. An opening of 0
        // without batch rows leaves rows empty, and that empty list is still passed to save_item,
        // not null.
        const bool openings = e.has("OPENINGBALANCE") || !e.parts(kBatch).empty();
        if (openings) {
            rows = openings_of(run, e, item, unit);
            // Listed without comparing it to the stored openings, so "nothing differed" is said
            // only when the text gives none.
            changed.push_back("opening");
        }
        save_item(b, item, openings ? &rows : nullptr);
        if (unit.chain) run.keep_item_chain(item.id, *unit.chain);
        run.save_item_chains();
        std::string what;
        for (const std::string& c : changed) what += (what.empty() ? "" : ", ") + c;
        run.issue("Item " + stored.name + ": altered as the file asks" +
                  (what.empty() ? ", nothing differed" : " (" + what + ")"));
    } catch (const std::exception& ex) {
        run.issue("Item " + stored.name + ": the file asks to alter it: not altered: " + ex.what());
    }
}
