// Depreciation Schedule: the fixed assets with depreciation for the financial year that
// holds the date, from their written-down value at the start to the one at the end.
#include "reports/builders.h"
#include "reports/drill.h"

#include "core/balances.h"
#include "core/depreciation.h"
#include "util/dates.h"
#include "util/money.h"

// Turns the depreciation rows worked out in core for the financial year holding the date into a
// one-section table, a row per asset with a drill key to its ledger, closed by a total of the
// depreciation alone.
RTable depreciation_schedule(Books& books, int32_t date)
{
    const int32_t fy = fy_start(books, date);
    // Dates are whole numbers in yyyymmdd form, so adding 10000 moves one year on: 20240401 gives
    // 20250401, and a day less is 20250331.
    const int32_t fy_end = add_days(fy + 10000, -1);

    RTable t;
    t.title = "Depreciation Schedule";
    t.company = books.info.name + "   " + fmt_date(fy) + " to " + fmt_date(fy_end);
    RSection s({"Asset", "Method", "Rate %", "Opening WDV", "Additions (180+ days)", "Additions (<180 days)",
                "Deletions", "Depreciation", "Closing WDV"},
               {4, 1, 1, 2, 2, 2, 2, 2, 2}, "lccrrrrrr");

    int64_t total = 0;
    // The three-argument overload from core, not a recursion.
    for (const DepRow& r : depreciation_schedule(books, fy, fy_end)) {
        // A ledger that is not found leaves the name, method and rate blank; its amounts are still
        // shown and totalled.
        const Ledger* l = books.ledger_by_id(r.ledger);
        // Opening 1000, additions 200 and 100, deletions 50 and depreciation 150 close at 1100.
        const int64_t closing = r.opening + r.add_full + r.add_half - r.deletions - r.depreciation;
        s.rows.emplace_back(std::vector<std::string>{l ? l->name : std::string(), l ? l->dep_method : std::string(),
                                                     l ? fmt_qty(l->dep_rate) : std::string(),
                                                     fmt_amount(r.opening, true), fmt_amount(r.add_full, true),
                                                     fmt_amount(r.add_half, true), fmt_amount(r.deletions, true),
                                                     fmt_amount(r.depreciation, true), fmt_amount(closing, true)},
                            0, false, drill_key("ledger", r.ledger));
        total += r.depreciation;
    }
    if (s.rows.empty())
        s.rows.emplace_back(std::vector<std::string>{
            "No asset has depreciation on (Fixed Assets ledger > Activate depreciation = Yes)", "", "", "", "", "",
            "", "", ""});
    s.set_total({"Total", "", "", "", "", "", "", fmt_amount(total, true), ""});
    // The section is moved from here, so its rows and total must be complete before this.
    t.sections.push_back(std::move(s));
    return t;
}
