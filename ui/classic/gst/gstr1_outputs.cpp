// FIXME: see gstr1_outputs.h.
#include "ui/classic/gst/gstr1_outputs.h"

#include <stdexcept>

#include "core/books.h"
#include "reports/report.h"

std::string gstr1_offline_workbook(Books&, int32_t, int32_t)
{
    throw std::runtime_error("The GSTR-1 workbook for the GST offline tool is not available in this version yet");
}

std::string gstr1_portal_json(Books&, int32_t, int32_t)
{
    throw std::runtime_error("The GSTR-1 JSON for the portal is not available in this version yet");
}

void print_report_table(Page&, Books&, const RTable&)
{
    throw std::runtime_error("Printing a report as PDF is not available in this version yet");
}
