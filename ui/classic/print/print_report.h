// The print form of a report ("Print: <title>", or "Print selected: <title>"):
// the report as shown, the selected lines, a ledger account, the voucher on
// the current line, the selected vouchers or all the report's vouchers, to
// the printer, the preview or a PDF file.
#pragma once
#include <cstdint>
#include <vector>

#include <optional>

#include "reports/report.h"
#include "reports/report_pages.h"
#include "ui/classic/framework/picklist.h"

class App;

// What a report screen hands to its print form.
struct ReportPrint {
    RTable table{};                      // the report as shown
    RTable selected{};                   // the report reduced to the selected lines
    bool has_selection = false;
    std::vector<int64_t> line_vouchers{}; // vouchers of the selected lines, else of the current line
    std::vector<int64_t> all_vouchers{};  // vouchers of all body lines, in order
    bool selected_print = false;         // asked for the selected lines (Ctrl+P)
    bool prefer_vouchers = false;        // the form starts on printing the vouchers
    // A long report shown a page at a time: the report as shown is read afresh for its print.
    std::optional<ReportPieces> pieces{};
    // Its lines selected by voucher: those lines read afresh for their print.
    std::optional<ReportPieces> selected_pieces{};
};

// "Ledger Account", "Table".
std::vector<Opt> print_format_choices();

// Pushes the print form of a report.
void print_report(App& app, const ReportPrint& rp);
