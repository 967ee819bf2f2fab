// The report catalogue: the reports that menus and the go-to box open by
// title, in their fixed listing order, each with its kind of the dispatch table, the
// voucher type of a register, and the heading it is listed under.
#pragma once
#include <string>
#include <vector>

struct ReportEntry {
    std::string title;
    std::string kind;
    std::string vtype;  // the voucher type of a register
    std::string section;
};

const std::vector<ReportEntry>& report_catalogue();
// The title of the first entry of `kind`; the kind itself when none has it.
std::string report_title(const std::string& kind);
