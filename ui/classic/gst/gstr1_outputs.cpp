#include "ui/classic/gst/gstr1_outputs.h"

#include "core/books.h"
#include "gst/gstr1.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_workbook.h"
#include "print/report_layout.h"
#include "reports/report.h"
#include "util/dates.h"

#include <stdexcept>

namespace {

// The portal takes GSTR-1 of one return period: a calendar month, or a quarter
// (April, July, October or January and the two months after) for a quarterly
// filer. The file names its period by the last month, so any longer stretch
// would be filed as that month.
void require_return_period(const Books& books, int32_t from, int32_t to)
{
    const bool quarterly = books.info.gst_period == "Quarterly";
    const int month = from / 100 % 100;
    bool one = is_valid_date(from) && from % 100 == 1;
    if (one && quarterly)
        one = month % 3 == 1 && to == month_end(from / 10000 * 10000 + (month + 2) * 100 + 1);
    else if (one)
        one = to == month_end(from);
    if (!one)
        throw std::runtime_error(quarterly ? "Choose one quarter (F2) for the GSTR-1 file"
                                           : "Choose one month (F2) for the GSTR-1 file");
}

}

std::string gstr1_offline_workbook(Books& books, int32_t from, int32_t to)
{
    require_return_period(books, from, to);
    return gstr1_workbook(books, gstr1_compute(books, from, to));
}

std::string gstr1_portal_json(Books& books, int32_t from, int32_t to)
{
    require_return_period(books, from, to);
    return gstr1_json(books, gstr1_compute(books, from, to));
}

void print_report_table(Page& page, Books& books, const RTable& table) { draw_report(page, books, table); }
