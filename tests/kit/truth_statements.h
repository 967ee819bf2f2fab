// Bank statements made by other programs, kept with the truth of every row
// (tests/data/statements): each PDF beside a CSV of date (yyyy-mm-dd),
// narration, reference, debit, credit and balance, amounts grouped the Indian
// way, the heading's last cell holding the opening balance.
#pragma once
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/kit/statement_pdf.h"

namespace kit {

struct TruthRow {
    int date = 0;              // yyyymmdd
    std::string narration;
    std::string reference;
    int64_t amount = 0;        // paise, money in positive
};

// The statements' names, each the stem of its .pdf and .csv.
inline const std::vector<std::string>& truth_statements()
{
    static const std::vector<std::string> names = {"s01_hdfc_rl",  "s02_sbi_rl",     "s03_icici_rl", "s04_amt_drcr_rl",
                                                   "s05_pnb_groff", "s06_cc_groff",  "s07_canara_lo", "s08_newest_lo",
                                                   "s09_raw_courier", "s10_middle_rl"};
    return names;
}

inline std::string truth_statement_path(const std::string& name, const std::string& ext)
{
    return std::string(TAMSO_TEST_DATA) + "/statements/" + name + "." + ext;
}

// The cells of one CSV line: quoted cells may hold commas and doubled quotes.
inline std::vector<std::string> csv_cells(const std::string& line)
{
    std::vector<std::string> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            out.back() += '"';
            ++i;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            out.emplace_back();
        } else if (c != '\r') {
            out.back() += c;
        }
    }
    return out;
}

// The rows of a statement's CSV, in its order.
inline std::vector<TruthRow> truth_rows(const std::string& name)
{
    std::ifstream in(truth_statement_path(name, "csv"));
    std::vector<TruthRow> rows;
    std::string line;
    std::getline(in, line);   // the heading
    while (std::getline(in, line)) {
        const std::vector<std::string> c = csv_cells(line);
        if (c.size() < 6) continue;
        TruthRow r;
        r.date = std::stoi(c[0].substr(0, 4)) * 10000 + std::stoi(c[0].substr(5, 2)) * 100 + std::stoi(c[0].substr(8, 2));
        r.narration = c[1];
        r.reference = c[2];
        r.amount = c[3].empty() ? paise_of(c[4]) : -paise_of(c[3]);
        rows.push_back(std::move(r));
    }
    return rows;
}

}
