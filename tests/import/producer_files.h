// The producer statements kept in tests/data/statements with the truth of
// every row (tests/import/statements/make_producer_statements.py wrote them):
// their names and CSV rows, and the party a UPI row names.
#pragma once
#include <cctype>
#include <string>
#include <vector>

#include "tests/kit/tempdir.h"

namespace producerfiles {

struct Fixture {
    const char* name;
    const char* what;
};

inline const std::vector<Fixture>& fixtures()
{
    static const std::vector<Fixture> all = {
        {"wk_hdfc", "wkhtmltopdf: blanks mapped to TAB, a row broken across pages without headings, a total line"},
        {"chrome_sbi", "Chromium: justified narrations cut anywhere, the reference a padding's width after them, "
                       "Date under Value on every page, a total line"},
        {"weasy_axis", "WeasyPrint: kerned blanks, a total line"},
        {"latex_pnb", "pdflatex longtable: justified narrations, two-line headings on every page, a total line"},
        {"rl_kotak", "ReportLab table in narrow columns"},
        {"lo_canara", "LibreOffice Writer without cell padding: a full narration line up to the reference"},
    };
    return all;
}

inline std::string path_of(const std::string& name, const char* ext)
{
    return std::string(TAMSO_TEST_DATA) + "/statements/" + name + ext;
}

using Fields = std::vector<std::string>;
enum { c_date, c_narration, c_ref, c_debit, c_credit, c_balance };

// The rows of a CSV file, the heading first: fields split at commas outside double quotes.
inline std::vector<Fields> read_csv(const std::string& path)
{
    const std::string text = kit::read_file(path);
    std::vector<Fields> rows;
    Fields row;
    std::string field;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += text[++i];
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',' || c == '\n') {
            row.push_back(std::move(field));
            field.clear();
            if (c == '\n') {
                rows.push_back(std::move(row));
                row.clear();
            }
        } else if (c != '\r') {
            field += c;
        }
    }
    return rows;
}

inline int date_of(const Fields& row)
{
    const std::string& d = row[c_date];   // yyyy-mm-dd
    return std::stoi(d.substr(0, 4) + d.substr(5, 2) + d.substr(8, 2));
}

// The row's amount in paise: money in positive.
inline int64_t amount_of(const Fields& row)
{
    auto paise = [](const std::string& s) {
        int64_t v = 0;
        for (char c : s)
            if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
        return v;
    };
    return row[c_debit].empty() ? paise(row[c_credit]) : -paise(row[c_debit]);
}

// The UPI party's name in title case: "UPI/CR/<number>/<NAME>/..."; empty for other rows.
inline std::string upi_party(const std::string& narration)
{
    if (narration.rfind("UPI/", 0) != 0) return {};
    std::vector<std::string> fields;
    for (std::size_t i = 0, j; i <= narration.size(); i = j + 1) {
        j = std::min(narration.find('/', i), narration.size());
        fields.push_back(narration.substr(i, j - i));
    }
    if (fields.size() < 4) return {};
    std::string out;
    bool start = true;
    for (char c : fields[3]) {
        out += start ? c : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return out;
}

}
