// Printing a long report that a screen shows a page of: the report is read afresh on a
// worker, a piece at a time through books of its own, behind a wait that counts how far it
// got and stops on Esc. To the printer its pages are drawn into the job's document as they
// are read; to a PDF file, written page by page into the exports folder; to the preview,
// laid out on the worker, which keeps where each page begins, and each page drawn when it
// is shown from the piece of the report it begins in.
#pragma once
#include <string>

#include "reports/report_pages.h"

class App;

// `to` as the print form has it: "Printer", "Preview...", else a PDF file.
void print_report_pieces(App& app, const std::string& title, const ReportPieces& pieces, const std::string& to);
