// Statements made once by producers the generated tests cannot run everywhere
// (wkhtmltopdf, headless Chromium, WeasyPrint, pdflatex with longtable, a
// ReportLab table), kept with the truth of every row in tests/data/statements
// (tests/import/statements/make_producer_statements.py wrote them). Each is
// read as the import reads it and compared row for row: every date, amount and
// direction right, no control character in a text, the party name of every UPI
// row right, and at most one narration or reference in fifty differing.
#include <gtest/gtest.h>

#include "import/bank/matching.h"
#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/kit/tempdir.h"
#include "util/text.h"

namespace {

using Fields = std::vector<std::string>;

// The rows of a CSV file: fields split at commas outside double quotes.
std::vector<Fields> read_csv(const std::string& text)
{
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
        } else if (c == ',') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\n') {
            row.push_back(std::move(field));
            field.clear();
            rows.push_back(std::move(row));
            row.clear();
        } else if (c != '\r') {
            field += c;
        }
    }
    return rows;
}

enum { c_date, c_narration, c_ref, c_debit, c_credit };

int64_t paise(const std::string& s)
{
    int64_t v = 0;
    for (char c : s)
        if (c >= '0' && c <= '9') v = v * 10 + (c - '0');
    return v;
}

// The UPI party's name in title case: "UPI/CR/<number>/<NAME>/...".
std::string upi_party(const std::string& narration)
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

bool has_control(const std::string& s)
{
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

struct Fixture {
    const char* name;
    const char* what;
};

}

TEST(BankProducerFiles, EachStatementRowForRow)
{
    const Fixture fixtures[] = {
        {"wk_hdfc", "wkhtmltopdf: blanks mapped to TAB, a two-line heading on every page, a total line"},
        {"chrome_sbi", "Chromium: justified narrations cut anywhere, the reference a padding's width after them"},
        {"weasy_axis", "WeasyPrint: kerned blanks, a total line"},
        {"latex_pnb", "pdflatex longtable: justified narrations, two-line headings on every page, a total line"},
        {"rl_kotak", "ReportLab table in narrow columns"},
        {"lo_canara", "LibreOffice Writer without cell padding: a full narration line up to the reference"},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(std::string(f.name) + " - " + f.what);
        const std::string dir = std::string(TAMSO_TEST_DATA) + "/statements/";
        const std::vector<Fields> csv = read_csv(kit::read_file(dir + f.name + ".csv"));
        const std::string pdf = kit::read_file(dir + f.name + ".pdf");
        ASSERT_GT(csv.size(), 50u);
        ASSERT_FALSE(pdf.empty());
        const bank::Statement st = bank::parse_statement(read_pdf(pdf, ""), 20261214);
        ASSERT_EQ(st.rows.size(), csv.size() - 1);
        std::size_t texts = 0;
        std::vector<std::string> differing;
        for (std::size_t i = 1; i < csv.size(); ++i) {
            const bank::Row& row = st.rows[i - 1];
            const Fields& want = csv[i];
            const std::string at = "row " + std::to_string(i) + " " + want[c_narration] + ":";
            const int64_t amount = want[c_debit].empty() ? paise(want[c_credit]) : -paise(want[c_debit]);
            EXPECT_EQ(row.date, std::stoi(want[c_date].substr(0, 4) + want[c_date].substr(5, 2) + want[c_date].substr(8, 2)))
                << at;
            EXPECT_EQ(row.amount, amount) << at;
            EXPECT_FALSE(has_control(row.narration) || has_control(row.reference)) << at << " [" << row.narration << "]";
            std::string what;
            if (row.narration != want[c_narration]) what += " narration [" + row.narration + "]";
            if (row.reference != want[c_ref]) what += " reference [" + row.reference + "]";
            if (!what.empty()) differing.push_back(at + what);
            texts += what.empty() ? 0 : 1;
            const std::string party = upi_party(want[c_narration]);
            if (!party.empty()) {
                EXPECT_EQ(bank::narration_party_name(row.narration), party) << at;
            }
        }
        const bool few = 50 * texts <= csv.size() - 1;
        for (const std::string& d : differing) {
            if (few) std::printf("%s\n", d.c_str());
            else ADD_FAILURE() << d;
        }
        std::printf("%s: %zu rows, %zu narrations or references differ\n", f.name, csv.size() - 1, texts);
    }
}
