// Large Excel imports: a plan saved in steps inside one savepoint (stopped, dropped or
// failing part way, the file stays byte for byte as it was and the masters in memory
// follow it), the bound on a sheet's rows, and texts longer than a form's field cut
// with a note.
#include <gtest/gtest.h>

#include "core/books.h"
#include "core/text_limits.h"
#include "import/excel/plan.h"
#include "tests/kit/company.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/same_masters.h"

#include <stdexcept>

using import_xl::Plan;
using import_xl::PlanSave;

namespace {

std::string dump(const std::string& db)
{
    std::string out;
    EXPECT_EQ(kit::run_tool("sqlite3 '" + db + "' .dump", &out), 0) << out;
    return out;
}

import_xl::SheetRows parties(int n, const std::string& last = "")
{
    import_xl::SheetRows rows{{"Name", "Alias", "Group", "Opening Balance"}};
    for (int i = 1; i <= n; ++i)
        rows.push_back({"Party " + std::to_string(i), i == 1 ? "Zed" : "", "Debtors", std::to_string(i)});
    if (!last.empty()) rows.push_back({last, "", "Debtors", ""});
    return rows;
}

}

TEST(ExcelSteps, StoppedDroppedOrFailingPartWayKeepsNothing)
{
    kit::Company co;
    Books& b = co.books();
    co.ledger("Ram Stores", "Sundry Debtors");
    Books fresh;
    fresh.open(co.db_path());
    const std::string before = dump(co.db_path());
    const int64_t ledgers = co.scalar("SELECT COUNT(*) FROM ledgers");
    const Plan plan = import_xl::ledger_rules(b, parties(450));
    // The last row's name is the alias the first row brings: only the save finds it.
    const Plan failing = import_xl::ledger_rules(b, parties(450, "Zed"));
    ASSERT_EQ(failing.rows.back().action, "Create");

    enum class End { stop, drop, fail };
    for (End end : {End::stop, End::drop, End::fail}) {
        SCOPED_TRACE(int(end));
        {
            auto save = std::make_unique<PlanSave>(b, end == End::fail ? failing : plan);
            EXPECT_EQ(save->total(), end == End::fail ? 451 : 450);
            EXPECT_TRUE(save->step(200));
            EXPECT_EQ(save->passed(), 200);
            EXPECT_EQ(save->saved(), 200);
            // Inside the open savepoint the rows are there.
            EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers") - ledgers, 200);
            if (end == End::stop) {
                save->stop();
                EXPECT_TRUE(save->finished());
                EXPECT_FALSE(save->step(200));
            } else if (end == End::drop) {
                save.reset();
            } else {
                EXPECT_TRUE(save->step(200));
                try {
                    save->step(200);
                    ADD_FAILURE() << "no error";
                } catch (const std::runtime_error& e) {
                    EXPECT_STREQ(e.what(), "Row 452 (Zed): Name 'Zed' is already the alias of ledger 'Party 1'");
                }
                EXPECT_TRUE(save->finished());
            }
        }
        EXPECT_EQ(dump(co.db_path()), before);
        EXPECT_FALSE(b.quiet);
        fresh.load_masters();
        kit::expect_same_masters(b, fresh, {"Party 1", "Party 200"}, "after the unfinished save");
    }

    // Saved to the end: every row, one history row, the masters in memory as the file's.
    PlanSave save(b, plan);
    int steps = 0;
    while (save.step(200)) ++steps;
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(save.finished());
    EXPECT_EQ(save.saved(), 450);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM ledgers") - ledgers, 450);
    EXPECT_EQ(co.scalar("SELECT opening FROM ledgers WHERE name='Party 450'"), 45000);
    EXPECT_EQ(co.scalar("SELECT COUNT(*) FROM history WHERE action='Imported' AND name='450 from Excel'"), 1);
    fresh.load_masters();
    kit::expect_same_masters(b, fresh, {}, "after the whole save");
    ASSERT_NE(b.ledger_by_name("party 17"), nullptr);
}

TEST(ExcelSteps, ASheetPastTheBoundIsRefusedBeforeItsRows)
{
    kit::Company co;
    Books& b = co.books();
    // Blank rows do not count: the bound's own number of rows under many blank ones passes.
    import_xl::SheetRows rows{{"Name", "Group"}};
    rows.resize(size_t(import_xl::kMostSheetRows) + 11, {"", " "});
    rows.push_back({"Last Party", "Debtors"});
    EXPECT_EQ(import_xl::ledger_rules(b, rows).rows.size(), 1u);
    for (int i = 0; i < import_xl::kMostSheetRows - 1; ++i) rows[size_t(i) + 1] = {"", "x"};
    EXPECT_EQ(import_xl::ledger_rules(b, rows).rows.size(), size_t(import_xl::kMostSheetRows));
    rows.push_back({"One Too Many", "Debtors"});
    for (bool items : {false, true}) {
        try {
            items ? import_xl::item_rules(b, rows) : import_xl::ledger_rules(b, rows);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "The sheet has 1,00,001 rows below its headings; an import takes at most 1,00,000 - "
                                   "split it into smaller sheets and import each");
        }
    }
}

TEST(ExcelSteps, LongTextsAreCutWithANote)
{
    kit::Company co;
    Books& b = co.books();
    const std::string limit = std::to_string(kFieldTextLimit);
    // A rupee sign is one unit, a character beyond U+FFFF two.
    const std::string name = "Long " + std::string(kFieldTextLimit, 'n');
    std::string wide;
    for (size_t i = 0; i < kFieldTextLimit; ++i) wide += "\xF0\x9F\x98\x80";
    const std::string half(kFieldTextLimit / 2 + 10, 'a');
    const import_xl::SheetRows rows{{"Name", "Address", "City", "Email", "", "Group"},
                                    {name, "\xE2\x82\xB9" + half, half, "a@b.in", std::string(5000, 'x'), "Debtors"},
                                    {"Emoji Stores", wide, "", "", "", "Debtors"},
                                    {"Fits", std::string(kFieldTextLimit, 'f'), "", "", "", "Debtors"}};
    const Plan p = import_xl::ledger_rules(b, rows);
    ASSERT_EQ(p.rows.size(), 3u);
    EXPECT_EQ(p.rows[0].action, "Create");
    EXPECT_EQ(p.rows[0].name, name.substr(0, kFieldTextLimit));
    // The unread column E is cut without a note; the joined address past the bound is cut too.
    EXPECT_EQ(p.rows[0].notes, "Name cut to " + limit + " characters; Address cut to " + limit + " characters");
    EXPECT_EQ(text_units(p.rows[0].ledger.address), kFieldTextLimit);
    EXPECT_EQ(p.rows[0].ledger.address.rfind("\xE2\x82\xB9" "aaa", 0), 0u);
    EXPECT_EQ(p.rows[1].notes, "Address cut to " + limit + " characters");
    EXPECT_EQ(p.rows[1].ledger.address, wide.substr(0, kFieldTextLimit * 2)); // whole characters, two units each
    EXPECT_EQ(p.rows[2].notes, "");
    EXPECT_EQ(p.rows[2].ledger.address.size(), kFieldTextLimit);

    EXPECT_EQ(import_xl::apply_plan(b, p), 3);
    EXPECT_EQ(co.scalar("SELECT MAX(length(name)) FROM ledgers"), int64_t(kFieldTextLimit));
    EXPECT_EQ(co.scalar("SELECT length(address) FROM ledgers WHERE name='Emoji Stores'"), int64_t(kFieldTextLimit / 2));
}
