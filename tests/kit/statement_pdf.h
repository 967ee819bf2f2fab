// Bank statements as banks send them, for the PDF reader's tests: a CSV of
// rows drawn as a table through Cairo's PDF surface and Pango (so the file holds
// embedded TrueType subsets with ToUnicode maps), or the same CSV converted by
// LibreOffice as a second producer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

// The paise of an amount as a statement's CSV writes it (its digits only).
inline int64_t paise_of(const std::string& text)
{
    int64_t v = 0;
    for (char c : text)
        if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    return v;
}

// yyyymmdd of a dd-mm-yyyy (or dd/mm/yyyy) date.
inline int date_of(const std::string& ddmmyyyy)
{
    return std::stoi(ddmmyyyy.substr(6, 4)) * 10000 + std::stoi(ddmmyyyy.substr(3, 2)) * 100 +
           std::stoi(ddmmyyyy.substr(0, 2));
}


// Paise as a statement prints them, digits grouped the Indian way: "1,00,000.00".
std::string indian_amount(long long paise);

using CsvRow = std::vector<std::string>;

// A statement of n rows (date, narration, reference, withdrawal, deposit,
// balance) with a heading row first, the same for the same seed.
std::vector<CsvRow> statement_rows(int n, unsigned seed = 1);
std::string to_csv(const std::vector<CsvRow>& rows);

struct StatementLayout {
    double page_w = 595;
    double page_h = 842;
    double margin = 36;
    double row_h = 13;
    int font_pt = 8;
    std::vector<double> columns{36, 96, 305, 370, 440, 510};   // left edges of the cells
    std::vector<bool> right_aligned{false, false, false, true, true, true};
    std::vector<double> right_edges{0, 0, 0, 430, 500, 570};
    std::string bank = "STATE BANK OF TESTING";
    std::string account = "Account No: 00001234567890  IFSC: TEST0001234";
};

// Draws the rows (the first is the heading, repeated on every page) into a PDF
// file at path; false when it could not be written.
bool write_statement_pdf(const std::string& path, const std::vector<CsvRow>& rows,
                         const StatementLayout& layout = StatementLayout());

// The five layouts of bank statements the statement reader is tested on:
// columns: Date, Narration, Chq/Ref, Withdrawal, Deposit, Balance;
// value_date_marks: Date, Value Date, Description, Debit, Credit, Balance with
//   "Cr" or "Dr" after the balance;
// amount_marks: one Amount column with "Cr" or "Dr" after it, no balance;
// newest_first: a serial column, the rows newest first;
// wrapped: each narration over three lines (one above the date line, one below),
//   dates as "05 Apr" with the year under them.
enum class BankLayout { columns, value_date_marks, amount_marks, newest_first, wrapped };

// Like statement_rows, but the balance never falls below zero, so that every
// row's direction follows from its balance; ten rows a day from 1 Jan 2026.
std::vector<CsvRow> bank_rows(int n, unsigned seed = 1);
// Draws the rows (date, narration, reference, withdrawal, deposit, balance; the
// first row the heading) in a layout over several pages, the heading repeated
// on each; false when the file could not be written.
bool write_bank_statement_pdf(const std::string& path, const std::vector<CsvRow>& rows, BankLayout layout);

// Converts the CSV file with LibreOffice into a PDF beside it; its path, or
// empty when soffice is missing or failed. With all_text every column is read
// as text (dates and amounts printed as they stand in the file) and the sheet
// is drawn on one page, so that no column goes to a page of its own.
std::string libreoffice_pdf(const std::string& csv_path, bool all_text = false);

}
