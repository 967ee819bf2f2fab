// Bank statements laid out by the programs banks' software hands its pages to:
// a word processor's table (LibreOffice Writer, from an HTML page), groff's
// tables in boxed cells under the mom and me macros, and a fixed-width print
// of a passbook (groff in Courier, one amount column marked Dr or Cr, page
// headers and footers on every page), and a PDF library's table (Cairo) with
// justified narrations in a serif font. The generator writes each document's
// source from one CSV; the producer breaks the lines.
#pragma once
#include <string>
#include <vector>

#include "tests/kit/flowed_statement.h"

namespace kit {

// n rows (and the heading) in the columns of flowed_rows, two or three a day
// from first (yyyymmdd), the balance never below zero: UPI (reference, name,
// UPI id, bank, remark, "NA" among them), NEFT with its UTR, IMPS, ATM cash,
// cheques, "BY TRANSFER", NACH, interest and charges for a period of two
// dates; party names long and short.
std::vector<CsvRow> producer_rows(int n, unsigned seed = 1, int first = 20260401);

enum class Producer {
    writer_html,
    groff_mom_boxed,
    groff_me_marks,
    groff_passbook,
    cairo_justified,
    cairo_justified_narrow
};

const char* producer_name(Producer p);

// Whether the program the producer needs (LibreOffice with Writer, groff) is
// missing; then it says that the statement is skipped.
bool producer_missing(Producer p);

// The reference the producer's layout prints for the row (the me layout's
// column holds cheque numbers only).
std::string producer_reference(Producer p, const CsvRow& row);

// The statement made by the producer in dir: the PDF's path, empty when the
// producer failed (what it said in *said).
std::string producer_statement(Producer p, const std::string& dir, const std::vector<CsvRow>& rows,
                               std::string* said = nullptr);

// The party ledger the import names for a row: the UPI party's name in title
// case; empty for the other rows.
std::string producer_party(const std::string& narration);

}
