// Bank statements as a PDF library's table draws them: each cell's text flowed
// as a paragraph into the cell's width in a proportional font (Liberation
// Sans through Cairo and Pango), so a line ends wherever the next character or
// word no longer fits and the breaks fall at a different place in every row.
// Made from one CSV: the date, a value date standing close to it, the
// narration, a reference column (NEFT UTRs with letters, cheque numbers, UPI
// RRNs) narrow enough for long references to wrap, and the amounts.
#pragma once
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/kit/statement_pdf.h"

namespace kit {

// Columns of the CSV of flowed_rows.
enum { f_date, f_value_date, f_narration, f_reference, f_out, f_in, f_balance };

struct FlowedLayout {
    // chars: a line takes characters while they fit, a blank at a break is
    // dropped (a paragraph with character wrapping); words: lines break at
    // blanks, a word wider than the cell at the character that no longer fits.
    enum class Wrap { chars, words };
    Wrap wrap = Wrap::chars;
    bool value_date = true;         // a value date column right after the date
    bool words_dates = true;        // "10 Apr 2026"; else "10/04/2026"
    double narration_width = 118;   // points
    double reference_width = 62;    // 0: no reference column
    bool middle = false;            // date and amounts in the middle of the row's cell
    double pad = 4;                 // points between one row's lines and the next row's
    bool newest_first = false;
    int font_pt = 8;
};

// n digits, the first not 0.
std::string random_digits(std::mt19937& rng, int n);
// Each word's first letter a capital, the others small: "Naresh Patil".
std::string title_words(const std::string& s);

// The heading of the rows below: the columns' names.
CsvRow statement_heading();
// The date and value date (yyyymmdd) of row i, day (a day number) moved on
// to the next day two times in five: two or three rows a day, a value date
// one day later one time in four.
std::pair<int, int> next_row_dates(std::mt19937& rng, int& day, int i);

// n rows (and the heading), two or three a day from first (yyyymmdd); the
// balance never falls below zero. Narrations of UPI (two banks' layouts, with
// remarks), NEFT, IMPS, cheques, interest for a period, cash and charges.
std::vector<CsvRow> flowed_rows(int n, unsigned seed = 1, int first = 20260401);

// The statement drawn at path; false when it could not be written.
bool write_flowed_statement(const std::string& path, const std::vector<CsvRow>& rows, const FlowedLayout& layout);

// Where a Calc cell's text stands in a row taller than it.
enum class CalcAnchor { top, middle, bottom };

// LibreOffice Calc's print of the rows as a sheet: every cell text, 8 points,
// wrapped in narrow columns (Calc breaks lines at blanks, slashes and
// hyphens, and a word wider than its cell inside), the dates as "10 Apr 2026",
// in the order given (newest_first: the last row first). The PDF's path,
// written in dir; empty when soffice is missing or failed.
std::string calc_flowed_statement(const std::string& dir, const std::vector<CsvRow>& rows,
                                  CalcAnchor anchor = CalcAnchor::top, bool newest_first = false);

// The party ledger the import names for a row: the UPI, NEFT, IMPS or cheque
// party's name in title case; empty for the other rows.
std::string flowed_party(const std::string& narration);

}
