// Budgets in the books: a save writes the budget and its lines, an alteration
// replaces every line, a refusal writes nothing; and many masters saved as one
// change, all kept or none (with the masters in memory following the rows).
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/books.h"
#include "core/budgets.h"
#include "core/master_batch.h"
#include "core/save_masters.h"
#include "tests/kit/company.h"

namespace {

// Budgets and batches of ledgers are saved through the core functions, and plain SQL counts then
// show which rows really reached the database. Refused saves are followed by the same counts, so a
// half-written change would show as an extra or altered row. The helper returns the first value of
// any query as a whole number, which lets one test read a stored amount with it too.
int64_t count(Books& b, const std::string& sql) { return b.db.scalar_int(sql); }

TEST(Budgets, SaveLoadAndReplaceLines)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t cash = b.ledger_by_name("Cash")->id;
    Budget bud;
    bud.name = "  Annual ";
    bud.from = 20260401;
    bud.to = 20270331;
    // The first line leaves its type empty and must load as On Nett Transactions; the second names
    // its type.
    bud.lines = {BudgetLine{"ledger", cash, "", 150000}, BudgetLine{"group", 7, "On Closing Balance", -5}};
    const int64_t id = save_budget(b, bud);
    // Saving writes the new id back into the budget passed in. A later save of the same object is
    // then an alteration, not a second budget.
    EXPECT_EQ(bud.id, id);

    Budget got;
    ASSERT_TRUE(load_budget(b, id, got));
    EXPECT_EQ(got.name, "Annual");
    EXPECT_EQ(got.from, 20260401);
    EXPECT_EQ(got.to, 20270331);
    ASSERT_EQ(got.lines.size(), 2u);
    EXPECT_EQ(got.lines[0].btype, "On Nett Transactions");
    EXPECT_EQ(got.lines[0].amount, 150000);
    EXPECT_EQ(got.lines[1].kind, "group");
    EXPECT_EQ(count(b, "SELECT COUNT(*) FROM budget_lines WHERE cc<>0"), 0);

    // The loaded budget keeps its id, so this save replaces both old lines with the one given here
    // and the table ends with 1 row, not 3.
    got.lines = {BudgetLine{"ledger", cash, "On Closing Balance", 1}};
    save_budget(b, got);
    EXPECT_EQ(count(b, "SELECT COUNT(*) FROM budget_lines"), 1);
    EXPECT_FALSE(load_budget(b, id + 1, got));
}

TEST(Budgets, RefusalsWriteNothing)
{
    kit::Company co;
    Books& b = co.books();
    Budget first{0, "Annual", 20260401, 20270331, {BudgetLine{"ledger", 1, "", 100}}};
    const int64_t id = save_budget(b, first);

    struct Case {
        const char* why;
        Budget budget;
        const char* message; // the start of it
    };
    // The first three cases fail on the values themselves. ANNUAL differs from the saved name in
    // case alone and is refused by the database while the statement runs, hence a message starting
    // with step. The last uses an id no budget has.
    const Case cases[] = {
        {"blank name", {0, " ", 20260401, 20270331, {}}, "Name cannot be blank"},
        {"no from", {0, "Other", 0, 20270331, {}}, "Enter a valid budget period"},
        {"to before from", {0, "Other", 20260401, 20260331, {}}, "Enter a valid budget period"},
        {"name in use", {0, "ANNUAL", 20260401, 20270331, {BudgetLine{"ledger", 1, "", 5}}}, "step: "},
        {"gone budget", {id + 5, "Other", 20260401, 20270331, {}}, "This budget no longer exists"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Saving takes a budget it can change, and the table is const, so each case works on a
        // copy.
        Budget bud = c.budget;
        try {
            save_budget(b, bud);
            ADD_FAILURE() << "saved";
        } catch (const std::runtime_error& e) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for a prefix.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
        EXPECT_EQ(count(b, "SELECT COUNT(*) FROM budgets"), 1);
        EXPECT_EQ(count(b, "SELECT COUNT(*) FROM budget_lines"), 1);
    }
    // An alteration whose second line cannot be written keeps the old budget whole.
    sql_exec(b.db, "CREATE TEMP TRIGGER refuse_13 BEFORE INSERT ON budget_lines WHEN NEW.amount=13 "
                   "BEGIN SELECT RAISE(ABORT,'refused line'); END");
    // The line of 1 is accepted and the line of 13 is refused by the trigger. By then the change
    // has begun, so the old name, end date and line survive only if everything is rolled back
    // together.
    Budget bad{id, "Renamed", 20260401, 20260930, {BudgetLine{"ledger", 1, "", 1}, BudgetLine{"ledger", 1, "", 13}}};
    EXPECT_THROW(save_budget(b, bad), std::runtime_error);
    EXPECT_EQ(count(b, "SELECT COUNT(*) FROM budgets WHERE name='Annual' AND to_d=20270331"), 1);
    // Reads the amount and not a count: 100 is the line saved at the start.
    EXPECT_EQ(count(b, "SELECT amount FROM budget_lines"), 100);
    // A role without the right writes nothing either.
    b.perm_check = [](const std::string& p) { throw std::runtime_error("refused " + p); };
    Budget other{0, "Other", 20260401, 20270331, {}};
    EXPECT_THROW(save_budget(b, other), std::runtime_error);
    EXPECT_EQ(count(b, "SELECT COUNT(*) FROM budgets"), 1);
}

TEST(MastersTogether, AllOrNone)
{
    kit::Company co;
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    const size_t before = b.ledgers.size();
    auto add = [&](const std::string& name) {
        Ledger l;
        l.name = name;
        l.grp = debtors;
        b.save_ledger(l);
    };
    // The first two ledgers are valid and get saved before the third fails on a name differing
    // only in case. Their rows and their entries in memory both have to go.
    EXPECT_THROW(save_masters_together(b,
                                       [&] {
                                           add("Asha");
                                           add("Bina");
                                           add("asha");  // refused: the name is taken
                                       }),
                 std::runtime_error);
    // The list in memory is not covered by a database rollback by itself, so its size is checked
    // apart from the rows.
    EXPECT_EQ(b.ledgers.size(), before);
    EXPECT_EQ(b.ledger_by_name("Asha"), nullptr);
    EXPECT_EQ(count(b, "SELECT COUNT(*) FROM ledgers WHERE name IN ('Asha','Bina')"), 0);

    save_masters_together(b, [&] {
        add("Asha");
        add("Bina");
    });
    EXPECT_EQ(b.ledgers.size(), before + 2);
    EXPECT_NE(b.ledger_by_name("Bina"), nullptr);
    // Opening the company again shows that the batch was really committed and not just visible to
    // the connection that wrote it.
    co.reopen();
    EXPECT_EQ(count(co.books(), "SELECT COUNT(*) FROM ledgers WHERE name IN ('Asha','Bina')"), 2);
}

}
