// The report "GST Rate Setup": the company's registration, every stock item's HSN/SAC,
// rate and unit, and every ledger that takes part in GST, from the masters as they are
// now (not their dated history). Items lacking a code or a rate are set in the second
// style; Enter opens the item or ledger for alteration.
#include "reports/builders.h"

#include "reports/drill.h"
#include "util/money.h"

RTable gst_rate_setup_report(Books& books)
{
    RTable out;
    out.title = "GST Rate Setup";
    const CompanyInfo& c = books.info;
    out.company = c.name + "   Registration: " + (c.gst_reg_type.empty() ? "Regular" : c.gst_reg_type) +
                  (c.gstin.empty() ? "   (no GSTIN set - F11)" : "   GSTIN " + c.gstin);

    RSection items({"Stock Item", "HSN/SAC", "GST %", "Unit", "UQC"}, {5, 2, 1, 1, 1}, "llrll");
    for (const Item& it : books.items) {
        const Unit* unit = books.unit_by_id(it.unit);
        RRow row({it.name, it.hsn.empty() ? "(not set)" : it.hsn, it.gst_rate == 0 ? "(not set)" : fmt_qty(it.gst_rate),
                  unit ? unit->symbol : "", unit ? unit->uqc : ""},
                 0, false, drill_key("ialter", it.id));
        row.second = it.hsn.empty() || it.gst_rate == 0;
        items.rows.push_back(std::move(row));
    }

    RSection ledgers({"Ledger", "Group", "GST", "Rate / Head"}, {5, 3, 1, 2}, "lllr");
    for (const Ledger& l : books.ledgers) {
        if (!l.gst_applicable && l.duty_head.empty()) continue;
        const Group* g = books.group_by_id(l.grp);
        std::string rate = !l.duty_head.empty() ? l.duty_head
                           : l.gst_rate != 0    ? fmt_qty(l.gst_rate) + "%"
                                                : "as per items";
        ledgers.rows.emplace_back(std::vector<std::string>{l.name, g ? g->name : "",
                                                           l.duty_head.empty() ? "Applicable" : "Tax ledger", rate},
                                  0, false, drill_key("lalter", l.id));
    }
    out.sections = {std::move(items), std::move(ledgers)};
    return out;
}
