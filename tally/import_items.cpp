// The stock items of a Tally text that the company lacks, with their group, unit,
// valuation, HSN code and integrated GST rate (the latest dated details win) and their
// opening stock by godown and batch.
#include "core/books.h"
#include "core/save_masters.h"
#include "tally/import_run.h"
#include "tally/values.h"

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

std::vector<ItemOpening> openings_of(TallyRun& run, const XNode& e)
{
    Books& b = run.books;
    std::vector<ItemOpening> rows;
    for (const XNode* a : e.children_named("BATCHALLOCATIONS.LIST")) {
        ItemOpening row;
        row.qty = tally_qty(a->child_text("OPENINGBALANCE"));
        if (row.qty == 0) continue;
        const Godown* g = b.godown_by_name(tally_ref(a->child_text("GODOWNNAME")));
        row.godown = g ? g->id : run.first_godown();
        row.batch = tally_ref(a->child_text("BATCHNAME"));
        row.rate = tally_rate(a->child_text("OPENINGRATE"));
        row.amount = std::llabs(tally_paise_checked(a->child_text("OPENINGVALUE")));
        rows.push_back(row);
    }
    if (rows.empty()) {
        ItemOpening row;
        row.qty = tally_qty(e.child_text("OPENINGBALANCE"));
        if (row.qty != 0) {
            row.godown = run.first_godown();
            row.rate = tally_rate(e.child_text("OPENINGRATE"));
            row.amount = std::llabs(tally_paise_checked(e.child_text("OPENINGVALUE")));
            rows.push_back(row);
        }
    }
    return rows;
}

}

void import_items(TallyRun& run)
{
    Books& b = run.books;
    for (const XNode* e : run.elements("STOCKITEM")) {
        const std::string name = e->master_name();
        if (name.empty() || b.item_by_name(name)) continue;
        Item item;
        item.name = name;
        if (const StockGroup* g = b.stock_group_by_name(tally_ref(e->child_text("PARENT")))) item.grp = g->id;
        if (const Unit* u = b.unit_by_symbol(e->child_text("BASEUNITS"))) item.unit = u->id;
        item.batches = tally_yes(e->child_text("ISBATCHWISEON"));
        item.expiry = tally_yes(e->child_text("ISPERISHABLEON"));
        item.valuation = valuation_of(e->child_text("COSTINGMETHOD"));
        read_gst_details(*e, item);
        try {
            std::vector<ItemOpening> rows = openings_of(run, *e);
            if (item.batches)
                for (ItemOpening& row : rows)
                    if (row.batch.empty()) row.batch = "Primary Batch";
            save_item(b, item, &rows);
            ++run.result.items;
        } catch (const std::exception& ex) {
            run.issue("Item " + name + ": " + ex.what());
        }
    }
}
