// What the GSTR-1 summary and its section tables share: the company line and the cells.
#pragma once
#include "core/books.h"
#include "reports/report.h"

#include <string>

// The company, its GSTIN and the period.
std::string gstr1_company_line(const Books& books, const RQuery& q);
// Rupees as an amount cell: Indian grouping, "(-)" before negatives, empty for zero.
std::string gst_amount_cell(double rupees);
// A rate or quantity: empty for zero, whole where whole.
std::string gst_qty_cell(double q);
