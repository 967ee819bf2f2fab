// The real program, headless, importing the files with elements left open through
// "Import Tally XML": the status counts every voucher of the files and names the list of
// issues, that list holds every issue, and sqlite3 finds every whole voucher and master.
#include "tests/kit/stub_tally.h"
#include "tests/tally/tally_program.h"

#include <gtest/gtest.h>


namespace {

using tally_program::sqlite;

class ProgramTallyLeftOpen : public testing::TestWithParam<left_open::Case> {};

TEST_P(ProgramTallyLeftOpen, CountsEveryVoucherAndListsEveryIssue)
{
    const left_open::Case& c = GetParam();
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f); });
    tally_program::import_files(p, tx::utf16le(c.masters.text, true), c.masters, tx::utf16le(c.day_book.text, true),
                                c.day_book);
    if (HasFatalFailure()) return;

    std::string whole;
    for (const std::string& n : c.numbers) whole += n + "|2|0|2000\n";
    EXPECT_EQ(sqlite(p.db, "SELECT v.number, COUNT(e.id), SUM(e.amount), SUM(ABS(e.amount)) FROM vouchers v"
                           " JOIN entries e ON e.voucher=v.id GROUP BY v.id ORDER BY v.number"),
              whole);
    for (const std::string& l : c.ledgers)
        EXPECT_EQ(sqlite(p.db, "SELECT l.name||'|'||g.name FROM ledgers l JOIN groups g ON g.id=l.grp WHERE l.name='" +
                                   l.substr(0, l.find('|')) + "'"),
                  l + "\n");
    for (const std::string& name : c.absent)
        EXPECT_EQ(sqlite(p.db, "SELECT (SELECT COUNT(*) FROM ledgers WHERE name='" + name +
                                   "') + (SELECT COUNT(*) FROM groups WHERE name='" + name + "')"),
                  "0\n");
}

// A running Tally whose masters hold a ledger left open before the others and whose April
// holds a voucher left open before a second: the finish counts every voucher and names
// the list, which holds both issues under the address asked.
TEST(ProgramTallyLeftOpenLive, TheFinishListsEveryIssue)
{
    using namespace left_open;
    const std::string april =
        tx::envelope({journal("1"), without_end(journal("2") + journal("3"), "VOUCHER", "")});
    kit::StubTally tally(kit::StubTallyBooks{
        "<ENVELOPE><COMPANY NAME=\"Demo\"><STARTINGFROM>20260401</STARTINGFROM><BOOKSFROM>20260401</BOOKSFROM>"
        "</COMPANY></ENVELOPE>",
        [] { return tx::envelope({without_end(tx::ledger("Hari Traders", "Sundry Debtors"), "LEDGER", "") + kMasters}); },
        [april](int32_t from, int32_t) { return from == 20260401 ? april : tx::envelope({}); }});
    kit::ClassicProgram p([](const kit::ProgramFolder& f) { return kit::create_test_traders(f); });
    const kit::ProgramRun run = tally_program::import_live(p, tally.url());
    ASSERT_TRUE(run.done) << run.progress;
    const std::string status = p.status();
    const std::string list = p.dir.file("Exports/Test_Traders-Import issues.txt");
    EXPECT_EQ(status.find("Imported from Tally: 2 issues listed in " + list + "  Groups 0, Ledgers 2,"), 0u) << status;
    EXPECT_NE(status.find("Vouchers 2 (skipped 0, failed 1)  - first issue: Ledger Hari Traders is not closed: "
                          "not imported"),
              std::string::npos)
        << status;
    const std::string text = kit::read_file(list);
    EXPECT_NE(text.find("Tally at " + tally.url() + "\nGroups 0, Ledgers 2,"), std::string::npos) << text;
    EXPECT_NE(text.find("1. Ledger Hari Traders is not closed: not imported\n"
                        "2. Voucher 10-Apr-26 Journal 2 is not closed: not imported\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(sqlite(p.db, "SELECT GROUP_CONCAT(number) FROM (SELECT number FROM vouchers ORDER BY number)"), "1,3\n");
    EXPECT_EQ(sqlite(p.db, "SELECT COUNT(*) FROM ledgers WHERE name IN ('Ram Traders','Sales GST','Hari Traders')"),
              "2\n");
}

INSTANTIATE_TEST_SUITE_P(Files, ProgramTallyLeftOpen, testing::ValuesIn(left_open::cases()),
                         [](const testing::TestParamInfo<left_open::Case>& info) {
                             return tally_program::test_name(info.param.name);
                         });

}
