// The GSTR-1 tables as one report table, for printing: the GSTR-1 summary
// followed by nine of its detail tables, each titled without the leading
// "GSTR-1: ". The summary keeps every row (its B2B line included) and loses
// only its note lines; the e-commerce table is not part of it.
#pragma once
#include <cstdint>
#include <functional>

#include "print/page.h"
#include "reports/report.h"

class Books;

// Runs the summary and the nine section reports of the period and joins them.
RTable gstr1_tables_table(Books& books, int32_t from, int32_t to);

// The same with another way of running a report (run_report above).
using ReportRunner = std::function<RTable(Books&, const RQuery&)>;
RTable gstr1_tables_table(Books& books, int32_t from, int32_t to, const ReportRunner& run);

// Draws the joined table across the long side of the company's paper: its
// tables of twelve columns hold GSTINs and amounts in crores whole only there.
void draw_gstr1_tables(Page& page, Books& books, const RTable& joined);
