// Ctrl+P and Alt+P on a report screen: the report print form over the table as shown.
#include <charconv>

#include "ui/classic/print/print_report.h"
#include "ui/classic/reports/report_view.h"

ReportPrint ReportScreen::print_record(bool ctrl) const
{
    ReportPrint rp;
    rp.table = table;
    rp.selected = selection_table();
    rp.has_selection = any_selected();
    rp.line_vouchers = target_vouchers();
    for (const auto& s : table.sections)
        for (const auto& r : s.rows) {
            if (r.drill.rfind("voucher:", 0) != 0) continue;
            int64_t id = 0;
            auto res = std::from_chars(r.drill.data() + 8, r.drill.data() + r.drill.size(), id);
            if (res.ec == std::errc()) rp.all_vouchers.push_back(id);
        }
    rp.pieces = long_report();
    rp.selected_pieces = picked_report();
    // The vouchers of a long report's lines are not all at hand: none are offered to print.
    if (rp.pieces || rp.selected_pieces) rp.all_vouchers.clear();
    rp.selected_print = ctrl;
    rp.prefer_vouchers = false;
    return rp;
}

void ReportScreen::print(bool ctrl) { print_report(app_ref, print_record(ctrl)); }

std::optional<ReportPieces> ReportScreen::long_report() const
{
    if (!loaded || building || whole || !error.empty() || !pages_as_cursor_moves() || table.unlisted == 0) return {};
    // Lines selected or hidden, or left out for showing no amount: the table as shown. Lines
    // selected by voucher leave the report as shown whole.
    if ((!by_voucher() && !selected.empty()) || !hidden.empty() || !opt_flag("zero", true)) return {};
    ReportPieces pieces;
    pieces.query = query;
    pieces.query.page = 0;
    pieces.numbered = opt_flag("sr", true);
    if (!hidden_picks.empty()) pieces.hidden = std::make_shared<const VoucherPicks>(hidden_picks);
    return pieces;
}

std::optional<ReportPieces> ReportScreen::picked_report() const
{
    if (!by_voucher() || picks.empty() || !loaded || building || !error.empty()) return {};
    ReportPieces pieces;
    pieces.query = query;
    pieces.query.page = 0;
    pieces.numbered = opt_flag("sr", true);
    pieces.picked = std::make_shared<const VoucherPicks>(picks);
    if (!hidden_picks.empty()) pieces.hidden = std::make_shared<const VoucherPicks>(hidden_picks);
    // A voucher of one line each, none hidden: the lines selected are the vouchers picked;
    // else they are counted.
    pieces.picked_lines =
        !query.detailed && !query.narr && !query.invdet && hidden_picks.empty() ? picks.count() : -1;
    return pieces;
}
