// The print form of a report ("Print: <title>").
// FIXME: a stand-in until report printing is built; it keeps these names.
#pragma once
#include <cstdint>
#include <vector>

#include "reports/report.h"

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
};

// Pushes the print form of a report.
void print_report(App& app, const ReportPrint& rp);
