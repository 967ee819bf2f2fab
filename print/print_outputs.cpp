// PDF bytes of a report and of a voucher.
#include "print/print_outputs.h"

#include "print/invoice_layout.h"
#include "print/pdf_file.h"
#include "print/report_layout.h"

std::string pdf_report_for_test(Books& books, const RTable& table)
{
    return make_pdf([&books, &table](Page& p) { draw_report(p, books, table); });
}

std::string pdf_voucher_for_test(Books& books, int64_t voucher_id)
{
    return make_pdf([&books, voucher_id](Page& p) { print_saved_voucher(p, books, voucher_id); });
}
