// The real program, headless, entering sales by key script in the Modern mode
// and the books read back with sqlite3: walk-in sales and a sale of more lines
// than the window shows here; the party's own bills are typed in doc_form_test
// through the same form.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/kit/modern_company.h"
#include "tests/kit/program.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"

namespace {

struct DocProgram {
    kit::TempDir dir;
    kit::ProgramFolder program{dir.path()};
    std::string db;

    DocProgram()
    {
        db = kit::create_modern_traders(program);
        program.write_settings("Mode=Modern\r\n");
        program.set_today("2026-06-10 10:00:00");
    }
    std::string sql(const std::string& query)
    {
        std::string out;
        EXPECT_EQ(kit::run_tool("sqlite3 '" + db + "' \"" + query + "\"", &out), 0);
        return out;
    }
    std::string status() { return kit::read_file(dir.file("test-status.txt")); }
    void play(const std::string& keys)
    {
        const kit::ProgramRun run = program.play_with_hooks("test{ENTER}{WAIT}{WAIT}" + keys + "{WAIT}^{F11}", 60000);
        ASSERT_TRUE(run.done) << run.done_text;
        EXPECT_EQ(run.done_text.find("click not found"), std::string::npos) << run.done_text;
        EXPECT_FALSE(std::filesystem::exists(dir.file("crash.log"))) << kit::read_file(dir.file("crash.log"));
    }
};

// F8, nothing to save yet, then Widget 3 x 100 paid in cash: 354.00 with its receipt.
TEST(DocProgram, AWalkInSaleTypedByKeysIsSavedWithItsReceipt)
{
    DocProgram d;
    d.play("{F8}{WAIT}^s{WAIT}"                      // refused: no item (the toast), nothing saved
           "{ENTER}{ENTER}"                          // party: End of List (walk-in); the date
           "Widget{ENTER}3{TAB}100{TAB}"             // the item row; a new blank row follows
           "{ENTER}{TAB}"                            // the blank row ends the list; the note
           "Cash{ENTER}{WAIT}{ENTER}{TAB}354^s{WAIT}");
    EXPECT_EQ(d.status(), "Sale Invoice No. 1 saved");
    EXPECT_EQ(d.sql("SELECT t.name, v.number, v.date FROM vouchers v JOIN vtypes t ON t.id=v.vtype ORDER BY v.id"),
              "Sales|1|20260610\nReceipt|1|20260610\n");
    EXPECT_EQ(d.sql("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE e.voucher=1 ORDER BY e.id"),
              "Walk-in Customer|35400\nSales|-30000\nCGST|-2700\nSGST|-2700\n");
}

// Plain 1 x 1000 with cash 600 for a walk-in (Up from the first party to End of
// List): refused, nothing saved.
TEST(DocProgram, AWalkInBillPaidInPartIsRefused)
{
    DocProgram d;
    d.play("{F8}{WAIT}{UP}{ENTER}{ENTER}Plain{ENTER}{TAB}1000{TAB}{ENTER}{TAB}Cash{ENTER}{WAIT}{ENTER}{TAB}600^s{WAIT}");
    EXPECT_NE(d.status(), "Sale Invoice No. 1 saved");
    EXPECT_EQ(d.sql("SELECT count(*) FROM vouchers"), "0\n");
}

// Nine digits of quantity times nine of price: the price is refused at its field (the
// row would pass the amount limit) and nothing is saved; the same quantity at a price
// within the limit saves.
TEST(DocProgram, APricePastTheAmountLimitIsRefusedAndNothingSaved)
{
    DocProgram d;
    d.play("{F8}{WAIT}P One{ENTER}{ENTER}Widget{ENTER}999999999{TAB}999999999{TAB}^s{WAIT}");
    EXPECT_NE(d.status(), "Sale Invoice No. 1 saved");
    EXPECT_EQ(d.sql("SELECT count(*) FROM vouchers"), "0\n");

    DocProgram within;
    within.play("{F8}{WAIT}P One{ENTER}{ENTER}Widget{ENTER}999999999{TAB}100{TAB}^s{WAIT}");
    EXPECT_EQ(within.status(), "Sale Invoice No. 1 saved");
    EXPECT_EQ(within.sql("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger ORDER BY e.id"),
              "P One|11799999988200\nSales|-9999999990000\nCGST|-899999999100\nSGST|-899999999100\n");
}

// The mouse in the real program's 1024 x 768 window: a quantity the pick has
// just filled, clicked and typed over, is replaced (10, not 110); a quantity
// clicked on another row, Backspace and a new figure changes that quantity
// alone and never the row's item.
TEST(DocProgram, AClickedQuantityIsTheFieldTypingAndBackspaceChange)
{
    DocProgram d;
    d.play("{F8}{WAIT}P One{ENTER}{WAIT}{ENTER}"       // the party; the date
           "Widget{ENTER}{WAIT}{CLICK q0}10{TAB}100{TAB}" // quantity 1 clicked: 10 replaces it
           "Plain{ENTER}{WAIT}{TAB}50{TAB}{WAIT}{ESC}"   // a second row; the blank row's list closed
           "{CLICK q1}{BS}3{TAB}"                        // Backspace empties the clicked quantity
           "{WAIT}^s{WAIT}");
    EXPECT_EQ(d.status(), "Sale Invoice No. 1 saved");
    EXPECT_EQ(d.sql("SELECT i.name, v.qty, v.rate, v.amount FROM inv v JOIN items i ON i.id=v.item ORDER BY v.id"),
              "Widget|10.0|100.0|100000\nPlain|3.0|50.0|15000\n");
}

// A description typed, then mended where the caret is put: a click inside the
// text (the box's middle falls in the run of "=") and typing there, Home, End,
// Left and Right, Backspace and Delete each acting at the caret.
TEST(DocProgram, ADescriptionIsMendedWhereTheCaretIsPut)
{
    DocProgram d;
    const std::string run(50, '=');
    d.play("{F8}{WAIT}P One{ENTER}{WAIT}{ENTER}"
           "Widget{ENTER}3{TAB}100{TAB}{ENTER}{WAIT}"   // the blank row ends the list: the description
           "Delivered by tempo " + run + " to the shop{WAIT}"
           "{CLICK note}X"                              // inside the run
           "{HOME}Y{END}Z{LEFT}{LEFT}{BS}W{DEL}"        // "shopZ": "shWZ"
           "{HOME}{RIGHT}{RIGHT}V{WAIT}^s{WAIT}");
    EXPECT_EQ(d.status(), "Sale Invoice No. 1 saved");
    std::string note = d.sql("SELECT narration FROM vouchers");
    ASSERT_FALSE(note.empty());
    note.pop_back();
    const std::string head = "YDVelivered by tempo ", tail = " to the shWZ";
    ASSERT_EQ(note.rfind(head, 0), 0u) << note;
    ASSERT_GT(note.size(), head.size() + tail.size());
    EXPECT_EQ(note.substr(note.size() - tail.size()), tail) << note;
    const std::string middle = note.substr(head.size(), note.size() - head.size() - tail.size());
    const size_t x = middle.find('X');
    ASSERT_NE(x, std::string::npos) << note;
    EXPECT_GT(x, 0u) << note;
    EXPECT_LT(x, run.size()) << note;
    EXPECT_EQ(middle.substr(0, x) + middle.substr(x + 1), run) << note;
}

// Double clicks and clicks on fields that hold the focus with their text
// selected, in a sale numbered by hand: typing after them replaces the text of
// the number (a click keeps it selected, a double click selects it again), the
// date and the price; a double click on an item of the side list picks it once
// and the quantity typed next is the row's quantity, the price kept; "Save &
// Print" double-clicked saves one sale, and a click on "PDF" in "Print to"
// writes its PDF.
TEST(DocProgram, DoubleClicksSelectAFieldAndPickOnceAndPrintToAnswersAClick)
{
    DocProgram d;
    d.sql("INSERT INTO meta(k, v) VALUES('mcfg.sale.numbering', 'Manual')");
    d.play("{F8}{WAIT}{CLICK number}7{DCLICK number}12{TAB}"  // the number: 7, then 12 over it
           "P One{ENTER}{WAIT}{CLICK date}5-6-2026{DCLICK date}6-6-2026{ENTER}{WAIT}"
           "{DCLICK Widget}{WAIT}5{TAB}90{DCLICK p0}95{TAB}{WAIT}"
           "{DCLICK Save & Print}{WAIT}{WAIT}{CLICK PDF (preview, save or print from it)}{WAIT}{WAIT}");
    EXPECT_EQ(d.sql("SELECT number, date FROM vouchers"), "12|20260606\n");
    EXPECT_EQ(d.sql("SELECT i.name, v.qty, v.rate, v.amount FROM inv v JOIN items i ON i.id=v.item ORDER BY v.id"),
              "Widget|5.0|95.0|47500\n");
    const std::string status = d.status();
    ASSERT_EQ(status.rfind("PDF: " + d.dir.file("Exports") + "/", 0), 0u) << status;
    EXPECT_EQ(kit::read_file(status.substr(5)).substr(0, 5), "%PDF-");
}

// Twelve lines typed with Tab and Enter only in a window that shows six of
// them: the lines below the table's view are reached and saved like the rest.
TEST(DocProgram, ASaleOfMoreLinesThanTheTableShowsKeepsEveryLine)
{
    DocProgram d;
    std::string keys = "{F8}{WAIT}P One{ENTER}{WAIT}{ENTER}"; // the party; the date
    for (int n = 1; n <= 12; ++n)
        keys += "Widget{ENTER}" + std::to_string(n) + (n % 2 ? "{TAB}" : "{ENTER}") + "100{ENTER}";
    keys += "{ENTER}^s{WAIT}"; // the blank row ends the list; saved
    d.play(keys);
    EXPECT_EQ(d.status(), "Sale Invoice No. 1 saved");
    EXPECT_EQ(d.sql("SELECT count(*), sum(qty), sum(amount) FROM inv WHERE voucher=1"), "12|78.0|780000\n");
    // 1 + 2 + ... + 12 = 78 pieces at 100.00 with 18% GST.
    EXPECT_EQ(d.sql("SELECT l.name, e.amount FROM entries e JOIN ledgers l ON l.id=e.ledger WHERE e.voucher=1 ORDER BY e.id"),
              "P One|920400\nSales|-780000\nCGST|-70200\nSGST|-70200\n");
}

}
