// The stock items of a Tally text that the company lacks, with their group, unit,
// valuation, HSN code and integrated GST rate (the latest dated details win) and their
// opening stock by godown and batch.
#include "core/books.h"
#include "core/save_masters.h"
#include "tally/import_run.h"
#include "tally/values.h"
#include "util/text.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace {

std::string valuation_of(const std::string& method)
{
    if (method.find("FIFO") != std::string::npos) return "FIFO";
    if (method.find("Last Purchase") != std::string::npos) return "Last Purchase Cost";
    if (method.find("Std") != std::string::npos) return "Std. Cost";
    return "Avg. Cost";
}

void read_gst_details(const XNode& e, Item& item)
{
    int latest = -1;
    for (const XNode* d : e.children_named("GSTDETAILS.LIST")) {
        const int from = tally_date(d->child_text("APPLICABLEFROM"));
        if (from < latest) continue;
        if (const std::string hsn = d->child_text("HSNCODE"); !hsn.empty()) item.hsn = hsn;
        for (const XNode* state : d->children_named("STATEWISEDETAILS.LIST"))
            for (const XNode* rate : state->children_named("RATEDETAILS.LIST"))
                if (gst_duty_head(rate->child_text("GSTRATEDUTYHEAD")) == "IGST")
                    item.gst_rate = tally_number(rate->child_text("GSTRATE"));
        latest = from;
    }
    for (const XNode* d : e.children_named("HSNDETAILS.LIST"))
        if (const std::string hsn = d->child_text("HSNCODE"); !hsn.empty()) item.hsn = hsn;
}

constexpr std::string_view kBatch = "BATCHALLOCATIONS.LIST";
// The HSN code and integrated rate that the dated GST details and the HSN details give.
constexpr std::string_view kHsn = "#hsn", kGstRate = "#gstrate";

// An allocation to a godown the company lacks is left out with an issue, and the item's
// own opening is then not put anywhere else either.
std::vector<ItemOpening> openings_of(TallyRun& run, const TallyRecord& e, const Item& item)
{
    std::vector<ItemOpening> rows;
    bool left_out = false;
    for (const TallyRecord& a : e.parts(kBatch)) {
        ItemOpening row;
        row.qty = tally_qty_checked(a.text("OPENINGBALANCE"));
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
        row.rate = tally_rate_checked(a.text("OPENINGRATE"));
        row.amount = std::llabs(tally_paise_checked(a.text("OPENINGVALUE")));
        rows.push_back(row);
    }
    if (rows.empty() && !left_out) {
        ItemOpening row;
        row.qty = tally_qty_checked(e.text("OPENINGBALANCE"));
        if (row.qty != 0) {
            row.godown = run.main_godown();
            row.batch = tally_batch(item.batches, "");
            row.rate = tally_rate_checked(e.text("OPENINGRATE"));
            row.amount = std::llabs(tally_paise_checked(e.text("OPENINGVALUE")));
            rows.push_back(row);
        }
    }
    return rows;
}

}

TallyRecord item_record(const XNode& e)
{
    TallyRecord r;
    r.keep(e, {"PARENT", "BASEUNITS", "ISBATCHWISEON", "ISPERISHABLEON", "COSTINGMETHOD", "OPENINGBALANCE",
               "OPENINGRATE", "OPENINGVALUE"});
    Item gst;
    read_gst_details(e, gst);
    if (!gst.hsn.empty()) r.add(kHsn, gst.hsn);
    if (gst.gst_rate != 0 || std::signbit(gst.gst_rate)) {
        char buf[32];
        const auto end = std::to_chars(buf, buf + sizeof buf, gst.gst_rate).ptr;
        r.add(kGstRate, std::string_view(buf, static_cast<size_t>(end - buf)));
    }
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
        if (const StockGroup* g = b.stock_group_by_name(group)) item.grp = g->id;
        else if (!group.empty() && lower(group) != "primary")
            changes.push_back("Item " + name + ": stock group '" + group + "' not found, put under Primary");
        const std::string unit = tally_ref(e.text("BASEUNITS"));
        if (const Unit* u = b.unit_by_symbol(unit)) item.unit = u->id;
        else if (!unit.empty()) changes.push_back("Item " + name + ": unit '" + unit + "' not found, saved without a unit");
        item.batches = tally_yes(e.text("ISBATCHWISEON"));
        item.expiry = tally_yes(e.text("ISPERISHABLEON"));
        item.valuation = valuation_of(e.text("COSTINGMETHOD"));
        item.hsn = e.text(kHsn);
        if (const std::string rate = e.text(kGstRate); !rate.empty())
            std::from_chars(rate.data(), rate.data() + rate.size(), item.gst_rate);
        try {
            const std::vector<ItemOpening> rows = openings_of(run, e, item);
            for (const ItemOpening& row : rows)
                if (!row.batch.empty()) run.batches = true;
            save_item(b, item, &rows);
            ++run.result.items;
            for (const std::string& change : changes) run.issue(change);
            if (item.batches) run.batches = true;
        } catch (const std::exception& ex) {
            run.issue("Item " + name + ": " + ex.what());
        }
    }
}
