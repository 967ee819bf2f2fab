// A report table as plain text, so a test compares a whole report with one expected
// text. One line per table line:
//
//     Trial Balance                              the title
//     Test Traders  1-Apr-26 to 31-Mar-27        the company line
//     ## Title                                   a section's title, when set
//     [Particulars 6l|Debit 2r|Credit 2r]        headers with width weight and alignment
//     <0b.. Opening|...                          a lead row
//     0b.. Capital Account||500.00 -> group:Capital Account
//     =Grand Total|500.00|500.00                 the total line (when shown)
//     >...                                       a closing row
//     note: Nett Inflow: 0.00                    a note line
//
// A row starts with its level and three flags: b bold, i second style, h heading ('.'
// when off); cells are joined by '|'; a drill key follows " -> ", with the ids of
// "group:" and "ledger:" keys replaced by the record's name.
#pragma once
#include "core/books.h"
#include "reports/report.h"

#include <string>

namespace kit {

std::string dump_table(const Books& books, const RTable& table);

}
