// The GSTR-1 files and the report print the export form hands out: the
// workbook for the GST offline tool, the JSON for upload on the portal, and
// a report table drawn as printed report pages (the "PDF" of any report and
// the GSTR-1 tables PDF).
#pragma once
#include <cstdint>
#include <string>

#include "print/page.h"

class Books;
struct RTable;

// Both files refuse a period that is not one return period (a month, or a
// quarter for a quarterly filer) with "Choose one month (F2) for the GSTR-1 file".
// The .xlsx bytes of GSTR-1 of the period in the offline tool's layout.
std::string gstr1_offline_workbook(Books& books, int32_t from, int32_t to);
// The JSON text of GSTR-1 of the period for upload on the portal.
std::string gstr1_portal_json(Books& books, int32_t from, int32_t to);
// Draws the table as a printed report; begins and ends every page itself.
void print_report_table(Page& page, Books& books, const RTable& table);
