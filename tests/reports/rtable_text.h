// A report table as plain text, so a test compares a whole table (or one line) with what
// the user would read. One line per table line:
//
//     Ledger Vouchers                         title
//     Ledger: Cash   1-Apr-26 to 30-Apr-26    company line
//     [Date 2l|Particulars 6l|...]            headers with width weights and alignment
//     lead 0B |Opening Balance||...           lead, body ("row"), "total" and "closing" lines:
//     row 1I |    Pen   2 Nos ...              level, B bold, I second style, H heading,
//     row 0 |1-Apr-26|Ram|... -> voucher:7    then the cells, the drill key, {colours}
//     note ...                                 note lines
#pragma once
#include "reports/report.h"

#include <string>
#include <vector>

namespace rtext {

std::string row(const RRow& r);
// A row's cells alone, joined by "|".
std::string cells(const RRow& r);
// The cells of each body row of the section, joined by "|".
std::vector<std::string> cell_rows(const RSection& s);
// The section's body rows, one text each.
std::vector<std::string> rows(const RSection& s);
std::string section(const RSection& s);
std::string table(const RTable& t);

}
