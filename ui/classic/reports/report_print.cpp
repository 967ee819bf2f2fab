// Ctrl+P and Alt+P on a report screen: the report print form over the table as shown.
#include <charconv>

#include "ui/classic/print/print_report.h"
#include "ui/classic/reports/report_view.h"

ReportPrint ReportScreen::print_record(bool ctrl) const
{
    ReportPrint rp;
    rp.table = table;
    rp.selected = selection_table();
    rp.has_selection = !selected.empty();
    rp.line_vouchers = target_vouchers();
    for (const auto& s : table.sections)
        for (const auto& r : s.rows) {
            if (r.drill.rfind("voucher:", 0) != 0) continue;
            int64_t id = 0;
            auto res = std::from_chars(r.drill.data() + 8, r.drill.data() + r.drill.size(), id);
            if (res.ec == std::errc()) rp.all_vouchers.push_back(id);
        }
    rp.selected_print = ctrl;
    rp.prefer_vouchers = false;
    return rp;
}

void ReportScreen::print(bool ctrl) { print_report(app_ref, print_record(ctrl)); }
