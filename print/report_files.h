// A report table as a file a browser or a spreadsheet program opens: an HTML
// page and an XML Spreadsheet 2003 workbook (the single-file XML that Excel
// 2003 and later read; the export writes it under ".xml" and ".xls" alike).
// The CSV text is report_csv (reports/csv.h). They only format: which rows
// and cells a table holds is the builders' affair. Texts are copied byte for
// byte with the XML escapes only.
//
// In the spreadsheet a cell after the first becomes a Number only when its
// whole trimmed text is one decimal with exactly one point, grouping commas
// allowed and an optional leading "(-)": the amounts fmt_amount writes.
// Whole numbers, dates and voucher numbers such as "1.2.3" stay text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "reports/rtable.h"
#include "reports/report.h"

class Books;

std::string report_html(const Books& books, const RTable& table);
std::string report_xml_2003(const Books& books, const RTable& table);
// One piece of a report read a piece at a time (reports/report_pages.h), as csv_piece
// writes it: the pieces' texts one after another make the whole table's file.
void report_html_piece(std::string& out, const Books& books, const RTable& piece, bool first, bool last);
void report_xml_2003_piece(std::string& out, const Books& books, const RTable& piece, bool first, bool last);

// One row of the page; row_class is "", " class=\"b\"" or " class=\"t\"".
void html_table_rows(std::string& out, const RSection& section, const RRow& row, std::string_view row_class);
// One Row element of the workbook.
void xml_spreadsheet_rows(std::string& out, const RRow& row, bool bold, int level);

// The value of an amount cell's text, or nothing when it is not one.
std::optional<double> spreadsheet_number(std::string_view text);
// The worksheet's name: at most 28 bytes of the title cut at a character's
// start, with * / : ? [ \ ] as blanks; "Report" when nothing is left.
std::string worksheet_name(std::string_view title);
