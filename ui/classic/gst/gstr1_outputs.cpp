#include "ui/classic/gst/gstr1_outputs.h"

#include "core/books.h"
#include "gst/gstr1.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_workbook.h"
#include "print/report_layout.h"
#include "reports/report.h"

std::string gstr1_offline_workbook(Books& books, int32_t from, int32_t to)
{
    return gstr1_workbook(books, gstr1_compute(books, from, to));
}

std::string gstr1_portal_json(Books& books, int32_t from, int32_t to)
{
    return gstr1_json(books, gstr1_compute(books, from, to));
}

void print_report_table(Page& page, Books& books, const RTable& table) { draw_report(page, books, table); }
