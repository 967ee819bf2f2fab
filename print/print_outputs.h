// Ready-made PDF bytes of a report and of a saved voucher's print, without
// any screen. (The PDF files of ledger accounts and reports written into the
// exports folder are ui/classic/print/pdf_outputs.h.)
#pragma once
#include <cstdint>
#include <string>

#include "reports/report.h"

class Books;

// make_pdf of draw_report over the books and table.
std::string pdf_report_for_test(Books& books, const RTable& table);
// make_pdf of the voucher's print with its copies; "Voucher not found" passes on.
std::string pdf_voucher_for_test(Books& books, int64_t voucher_id);
