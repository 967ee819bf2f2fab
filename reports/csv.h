// A report table as comma-separated text: the title and company lines, then for each
// section an empty line, its headers and its lead, body, total and closing rows, then
// the notes. Every field is quoted; lines end in a single line feed. Layout (widths,
// alignment, indentation, styles, drill keys) is left out. The export writes a UTF-8
// byte-order mark before the text.
//
// Names and narrations can come from imports and other copies, so a field that a
// spreadsheet would read as a formula is written with a leading apostrophe, unless it
// is a plain number or amount ("-16.7%", "+20.0%" stay as they are).
#pragma once
#include "reports/report.h"

#include <string>
#include <string_view>

std::string report_csv(const RTable& table);
// The text of one piece of a report read a piece at a time (reports/report_pages.h): the
// title, company and each section's headers and lead with the first; its body rows; each
// section's total and closing rows and the notes with the last. The pieces' texts one after
// another make report_csv of the whole table.
void csv_piece(std::string& out, const RTable& piece, bool first, bool last);
// Appends one row: cells trimmed and quoted, separated by commas, then a line feed.
void csv_row(std::string& out, const RRow& row);
// The text in double quotes, each double quote doubled; nothing else changes.
std::string csv_quote(std::string_view text);

// The text with an apostrophe in front when it begins with "=", "@", "+", "-", a tab or
// a carriage return and is not a plain number; spreadsheet exports share the rule.
std::string formula_safe(std::string_view text);
