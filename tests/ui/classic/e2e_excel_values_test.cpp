// The Excel import of the real program, headless, on workbooks written by openpyxl (every
// cell a text, as a person types it): opening balances read to the right paise or the
// row left out, a text longer than a form's field cut, a sheet past the import's bound
// refused before any preview, and Esc during a long save leaving the books as they were.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/text_limits.h"
#include "import/excel/plan.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/run_tool.h"
#include "tests/ui/classic/excel_books.h"

namespace fs = std::filesystem;

namespace {

std::string sql(const std::string& db, const std::string& query)
{
    std::string out;
    kit::run_tool("sqlite3 '" + db + "' \"" + query + "\"", &out);
    return out;
}

using exceltest::books_dump;
using exceltest::openpyxl_book;

// Writing the status line out and leaving the program.
const std::string kQuit = "^{F11}{ESC}{ESC}{ESC}{ESC}y{WAIT}{WAIT}x";

// Alt+O, "Excel and bank statements", "Ledgers from Excel (.xlsx)".
const std::string kOpenLedgers = "test{ENTER}%oe{WAIT}{ENTER}{WAIT}";

// Test Traders in a program whose file picker gives a workbook written from the CSV
// text; started and left once first, so that `before` holds the books as every start
// leaves them.
struct Started {
    kit::TempDir made;
    kit::ClassicProgram p{[](const kit::ProgramFolder& f) { return kit::create_test_traders(f); }};
    std::string before;

    explicit Started(const std::string& csv)
    {
        const std::string book = openpyxl_book(made, "sheet.xlsx", csv);
        EXPECT_TRUE(fs::exists(book));
        p.program.set_env("QV_PICK_FILE", book);
        EXPECT_EQ(p.play("test{ENTER}" + kQuit, 120000).exit_status, 0);
        before = books_dump(p.db);
    }
};

}

TEST(ProgramExcelValues, OpeningTextsAreReadRightOrLeftOut)
{
    struct Opening {
        const char* text;
        const char* group;
        const char* paise; // "" when the row is left out
    };
    const Opening table[] = {
        {"Rs. 500", "Sundry Debtors", "50000"},
        {"\xE2\x82\xB9" "1,00,000.50", "Sundry Debtors", "10000050"},
        {"1,234,567.25 Cr", "Sundry Debtors", "-123456725"},
        {"(1,200)", "Sundry Debtors", "-120000"},
        {"-750", "Sundry Debtors", "-75000"},
        {"1e5", "Sundry Debtors", "10000000"},
        {"Dr 300", "Sundry Creditors", "30000"},
        {"2,500", "Sundry Creditors", "-250000"},
        {"1200 credit", "Sundry Debtors", "-120000"},
        {"INR -40.25", "Sundry Debtors", "-4025"},
        {"01/04/2026", "Sundry Debtors", ""},
        {"five hundred", "Sundry Debtors", ""},
        {"1E+20", "Sundry Debtors", ""},
        {"12,34", "Sundry Debtors", ""},
        {"500 rupees", "Sundry Debtors", ""},
    };
    std::string csv = "Name,Group,Opening Balance,Address\n", want;
    int n = 0;
    for (const Opening& o : table) {
        char name[16];
        std::snprintf(name, sizeof name, "Open %02d", ++n);
        csv += std::string(name) + "," + o.group + ",\"" + o.text + "\",\n";
        if (*o.paise) want += std::string(name) + "=" + o.paise + "\n";
    }
    // A text longer than the form's field is cut to it.
    csv += "Long Address,Sundry Debtors,100," + std::string(kFieldTextLimit + 900, 'a') + "\n";
    want += "Long Address=10000\n";
    kit::TempDir made;
    const std::string book = openpyxl_book(made, "openings.xlsx", csv);
    ASSERT_TRUE(fs::exists(book));

    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f); });
    p.program.set_env("QV_PICK_FILE", book);
    const kit::ProgramRun run = p.play(kOpenLedgers + "^a{WAIT}" + kQuit, 120000);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(p.crash_log(), "");
    EXPECT_EQ(p.status(), "11 ledger(s) imported from Excel");
    EXPECT_EQ(sql(p.db, "SELECT name || '=' || opening FROM ledgers WHERE name LIKE 'Open %' OR name='Long Address' "
                        "ORDER BY name='Long Address', name"),
              want);
    EXPECT_EQ(sql(p.db, "SELECT length(address) FROM ledgers WHERE name='Long Address'"),
              std::to_string(kFieldTextLimit) + "\n");
    EXPECT_EQ(sql(p.db, "SELECT name FROM history WHERE action='Imported'"), "11 from Excel\n");
}

TEST(ProgramExcelValues, ASheetPastTheBoundIsRefusedBeforeThePreview)
{
    std::string csv = "Name,Group\n";
    csv.reserve(size_t(import_xl::kMostSheetRows) * 24);
    for (int i = 1; i <= import_xl::kMostSheetRows + 1; ++i) csv += "Party " + std::to_string(i) + ",Debtors\n";
    Started s(csv);
    const kit::ProgramRun run = s.p.play(kOpenLedgers + kQuit, 300000);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(s.p.crash_log(), "");
    EXPECT_EQ(s.p.status(), "The sheet has 1,00,001 rows below its headings; an import takes at most 1,00,000 - split "
                            "it into smaller sheets and import each");
    EXPECT_EQ(books_dump(s.p.db), s.before);
}

TEST(ProgramExcelValues, EscDuringALongSaveLeavesTheBooksAsTheyWere)
{
    std::string csv = "Name,Group,Opening Balance\n";
    for (int i = 1; i <= 20000; ++i) csv += "Party " + std::to_string(i) + ",Debtors,\"1,000\"\n";
    Started s(csv);
    // A few slices of the save run, then Esc and "y" stop it; the preview left open is
    // discarded with Esc, y (it takes every key, Ctrl+F11 too).
    const kit::ProgramRun run =
        s.p.play(kOpenLedgers + "^a{WAIT}{WAIT}{WAIT}{WAIT}{WAIT}{ESC}y{WAIT}{ESC}y{WAIT}" + kQuit, 300000);
    EXPECT_EQ(run.exit_status, 0);
    EXPECT_EQ(s.p.crash_log(), "");
    // Only a stopped save leaves the preview to discard: a finished one closes it, and one
    // still running would have been stopped by the second Esc, y.
    EXPECT_EQ(s.p.status(), "Discarded - nothing was saved");
    EXPECT_EQ(books_dump(s.p.db), s.before);
    EXPECT_EQ(sql(s.p.db, "SELECT COUNT(*) FROM ledgers WHERE name LIKE 'Party %'"), "0\n");
}
