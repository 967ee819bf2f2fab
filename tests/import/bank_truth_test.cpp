// Statements made by other programs (ReportLab canvases and tables, groff with
// tbl, LibreOffice, a PDF written by hand in Courier), read and compared with
// the truth of every row: narrations cut every so many characters, long
// tokens split wherever the cell ends, text blocks broken by .br, cells
// centred vertically. Every date, amount and direction is right, every party
// name the narration gives is whole, and at most one narration or reference
// in fifty differs from what the bank wrote. And a blank put where a line
// broke with nothing to tell is recorded, so that no party ledger is named by it.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "import/bank/matching.h"
#include "import/bank/statement.h"
#include "import/pdf/page_text.h"
#include "tests/import/bank_pages.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/truth_statements.h"

namespace {

struct Differences {
    std::vector<std::string> wrong;     // a row missing, extra, or with a wrong date, amount or direction
    std::vector<std::string> texts;     // narration or reference
    std::vector<std::string> parties;   // party names
};

// Rows are paired by date and amount (a statement may print newest first);
// among rows of one date and amount, the one that reads the same.
Differences compare(const bank::Statement& st, const std::vector<kit::TruthRow>& truth)
{
    Differences out;
    std::multimap<std::pair<int, int64_t>, const bank::Row*> read;
    for (const bank::Row& r : st.rows) read.emplace(std::pair{r.date, r.amount}, &r);
    for (const kit::TruthRow& want : truth) {
        const std::string at = std::to_string(want.date) + " " + want.narration + " | " + want.reference + ":";
        auto [from, to] = read.equal_range({want.date, want.amount});
        if (from == to) {
            out.wrong.push_back(at + " not read");
            continue;
        }
        auto best = from;
        for (auto it = from; it != to; ++it)
            if (it->second->narration == want.narration && it->second->reference == want.reference) best = it;
        const bank::Row& row = *best->second;
        read.erase(best);
        std::string what;
        if (row.narration != want.narration) what += " narration [" + row.narration + "]";
        if (row.reference != want.reference) what += " reference [" + row.reference + "]";
        if (!what.empty()) out.texts.push_back(at + what);
        const std::string party = bank::narration_party_name(want.narration);
        if (!party.empty() && bank::narration_party_name(row.narration) != party)
            out.parties.push_back(at + " party [" + bank::narration_party_name(row.narration) + "] for [" + party + "]");
    }
    for (const auto& [key, row] : read)
        out.wrong.push_back("read, not in the statement: " + std::to_string(row->date) + " " + row->narration);
    return out;
}

}

TEST(BankTruth, EachStatementRowForRow)
{
    std::size_t rows = 0, texts = 0;
    for (const std::string& name : kit::truth_statements()) {
        SCOPED_TRACE(name);
        const std::vector<kit::TruthRow> truth = kit::truth_rows(name);
        ASSERT_FALSE(truth.empty());
        const bank::Statement st =
            bank::parse_statement(read_pdf(kit::read_file(kit::truth_statement_path(name, "pdf")), ""), 20261214);
        const Differences d = compare(st, truth);
        for (const std::string& w : d.wrong) ADD_FAILURE() << w;
        for (const std::string& w : d.parties) ADD_FAILURE() << w;
        for (const std::string& w : d.texts) std::printf("  %s\n", w.c_str());
        // At most one narration or reference in fifty differs, in each statement.
        EXPECT_LE(50 * d.texts.size(), truth.size()) << d.texts.size() << " of " << truth.size() << " differ";
        std::printf("%s: %zu rows, %zu wrong, %zu narrations or references differ, %zu party names differ\n",
                    name.c_str(), truth.size(), d.wrong.size(), d.texts.size(), d.parties.size());
        rows += truth.size();
        texts += d.texts.size();
    }
    std::printf("all: %zu rows, %zu narrations or references differ (%.1f%%)\n", rows, texts,
                rows ? 100.0 * static_cast<double>(texts) / static_cast<double>(rows) : 0.0);
    EXPECT_LE(50 * texts, rows);
}

// A narration over two lines where nothing else on the page is wrapped: what
// the seam's own text tells. Fields that hold no blank join; elsewhere a
// blank stays, recorded as guessed, and a party name split by it names no
// party ledger.
TEST(BankTruth, SeamsByWhatTheFieldsHold)
{
    using banktest::FixLine;
    struct Case {
        const char* first;
        const char* second;
        const char* narration;
        bool guessed;
        bool party_guessed;
    };
    const Case cases[] = {
        {"UPI/CR/5732/NARESH PAT", "IL/PUNB/np30@paytm/Sent", "UPI/CR/5732/NARESH PAT IL/PUNB/np30@paytm/Sent", true,
         true},
        {"UPI/CR/5732/NARESH PATIL/PU", "NB/np30@paytm/Sent", "UPI/CR/5732/NARESH PATIL/PUNB/np30@paytm/Sent", false,
         false},
        {"UPI/DR/5732/OM SAI/UTIB/omsai", "9@oksbi/UPI", "UPI/DR/5732/OM SAI/UTIB/omsai9@oksbi/UPI", false, false},
        {"NEFT-SBINH01880", "80394436-FATIMA BEGUM", "NEFT-SBINH0188080394436-FATIMA BEGUM", false, false},
        {"NEFT-RAVI", "KUMAR-ADVANCE", "NEFT-RAVI KUMAR-ADVANCE", true, true},
        {"IMPS/P2A/6063013/RAVI", "KUMAR/Kotak Bank", "IMPS/P2A/6063013/RAVI KUMAR/Kotak Bank", true, true},
        {"NEFT-X1-RAVI-PAYMENT-72442-SBIN00009", "60", "NEFT-X1-RAVI-PAYMENT-72442-SBIN0000960", false, false},
        {"NEFT-X1-RAVI-SALARY-95112-I", "CIC0000722", "NEFT-X1-RAVI-SALARY-95112-ICIC0000722", false, false},
        {"ATM WDL-ATM CASH 3019", "ANDHERI EAST", "ATM WDL-ATM CASH 3019 ANDHERI EAST", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.narration);
        const std::vector<FixLine> lines = {
            {92, {{36, "Date"}, {96, "Narration"}, {400, "Withdrawal"}, {465, "Deposit"}, {530, "Balance"}}},
            {105, {{36, "01/04/2026"}, {96, c.first}, {460, "6,711.00"}, {525, "16,711.00"}}},
            {118, {{96, c.second}}},
            {135, {{36, "02/04/2026"}, {96, "CASH DEPOSIT"}, {460, "100.00"}, {525, "16,811.00"}}},
        };
        const bank::Statement st = bank::parse_statement({banktest::page(lines)}, 20261214);
        ASSERT_EQ(st.rows.size(), 2u);
        EXPECT_EQ(st.rows[0].narration, c.narration);
        EXPECT_EQ(st.rows[0].guessed_blanks.empty(), !c.guessed);
        EXPECT_EQ(bank::party_name_guessed(st.rows[0]), c.party_guessed);
        EXPECT_TRUE(st.rows[1].guessed_blanks.empty());
    }
}
