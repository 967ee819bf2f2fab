// Bank statements for the import screens' tests: the statement maker's rows moved to
// dates inside the test company's year, with UPI parties (ids after the bank code),
// NEFT and IMPS transfers, ATM cash, bank charges, interest and an EMI; and the two
// ledgers a company needs to take them (the bank's, and Suspense A/c).
#pragma once
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "core/books.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"
#include "tests/import/statement_files.h"
#include "util/dates.h"

namespace banktest {

// What sqlite3 prints for the query on the company file, columns parted by '|'.
inline std::string sql(const std::string& db, const std::string& query)
{
    std::string out;
    kit::run_tool("sqlite3 -separator '|' '" + db + "' \"" + query + "\"", &out);
    return out;
}

inline std::vector<std::string> lines_of(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

inline std::string statement_date(int d)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", d % 100, d / 100 % 100, d / 10000);
    return text;
}

// n rows (and the heading), ten a day from first (yyyymmdd).
inline std::vector<kit::CsvRow> import_rows(int n, unsigned seed = 7, int first = 20261001)
{
    std::vector<kit::CsvRow> rows = kit::bank_rows(n, seed);
    bool emi = false;
    for (size_t i = 1; i < rows.size(); ++i) {
        kit::CsvRow& r = rows[i];
        r[0] = statement_date(add_days(first, int((i - 1) / 10)));
        const bool out = !r[3].empty();
        const std::string& narration = r[1];
        const size_t a = narration.find('/'), b = narration.find('/', a + 1);
        const std::string kind = narration.substr(0, a), ref = narration.substr(a + 1, b - a - 1),
                          party = narration.substr(b + 1);
        std::string handle;
        for (char c : party.substr(0, party.find(' '))) handle += char(std::tolower(static_cast<unsigned char>(c)));
        if (out && i % 40 == 7)
            r[1] = "SMS ALERT CHARGES " + ref.substr(8);
        else if (!out && i % 70 == 5)
            r[1] = "CREDIT INTEREST " + ref.substr(8);
        else if (out && !emi && i > 150)
            r[1] = "ACH D- CITY FINANCE LTD", emi = true;
        else if (kind == "UPI")
            r[1] = std::string(out ? "UPI/DR/" : "UPI/CR/") + ref.substr(8) + "/" + party + "/OKSB/" + handle + "@okx";
        else if (kind == "ATM WDL" && !out)
            r[1] = "BY CASH DEP/" + ref;
    }
    return rows;
}

inline bool write_statement(const std::string& path, const std::vector<kit::CsvRow>& rows)
{
    return kit::write_bank_statement_pdf(path, rows, kit::BankLayout::columns);
}

// "State Bank of India" under Bank Accounts (opening in paise, debit positive) and
// "Suspense A/c" under its group.
inline void add_import_ledgers(Books& books, int64_t bank_opening = 0)
{
    Ledger bank;
    bank.name = "State Bank of India";
    bank.grp = books.group_by_name("Bank Accounts")->id;
    bank.opening = bank_opening;
    books.save_ledger(bank);
    Ledger suspense;
    suspense.name = "Suspense A/c";
    suspense.grp = books.group_by_name("Suspense A/c")->id;
    books.save_ledger(suspense);
}

// The test company of a program folder with the ledgers above: the program's
// company maker for a statement import.
inline std::string import_company(const kit::ProgramFolder& f)
{
    const std::string db = kit::create_test_traders(f);
    Books b;
    b.open(db);
    add_import_ledgers(b);
    return db;
}

}
