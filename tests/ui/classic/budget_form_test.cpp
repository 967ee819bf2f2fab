// The budget form: its defaults, the grid of lines it opens, the save of the
// budget with its lines in one go (groups before ledgers, default type, lines
// of masters that are gone dropped), refused periods and names writing
// nothing, alteration and deletion.
#include <gtest/gtest.h>

#include "core/books.h"
#include "core/budgets.h"
#include "core/delete_masters.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/grid_popup.h"
#include "ui/classic/masters/budget_form.h"
#include "ui/classic/masters/master_form.h"

namespace {

using test::MenusHost;
using test::vk;

// Each test builds its own host, so budgets saved in one are not there in the next. The helpers
// drive the form by keys as a user would, then read the tables directly, so the checks don't lean
// on the form's own view of what it saved.
struct BudgetHost : MenusHost {
    BudgetHost() { open_new_company(); }
    Books& b() { return app.books; }

    // Id 0 gives the creation form, another id the alteration form of that budget. The returned
    // pointer is to a screen the app holds, so it must not be used once that screen is popped.
    FormEditor* open(int64_t id = 0)
    {
        app.push(make_master_form(app, "budget", id, nullptr, ""));
        auto* f = top_as<FormEditor>();
        if (f) f->first_field();
        return f;
    }
    // Opens the lines grid from the form's "lines" field.
    GridPopup* lines(FormEditor& f)
    {
        // Enter acts on the focused field, so the focus goes to "lines" first. The form has to be
        // the top screen, as that is where the keys go.
        f.focus("lines");
        keys("{ENTER}");
        return top_as<GridPopup>();
    }
    // Accepts whatever screen is on top: with the grid open that is the grid, so saving a budget
    // after editing its lines takes a second call.
    void ctrl_a() { key(vk('A', true)); }
    // Closing the grid moves past the form's last field, which asks "Accept?": No.
    void not_yet()
    {
        // A failed ASSERT leaves this helper before "n" is typed, but not the calling test, which
        // runs on.
        ASSERT_EQ(top_title(), "Accept?");
        keys("n");
    }
    // Serves for any query with a single integer result; the tests also fetch ids and dates with
    // it.
    int64_t count(const std::string& sql) { return b().db.scalar_int(sql); }
    // The stored lines as "kind:ref:type:amount", in order.
    std::string stored_lines(int64_t budget)
    {
        std::string s;
        // Ordering by id gives the order of insertion, which lets a test check that groups were
        // written before ledgers.
        Stmt st(b().db, "SELECT kind,ref,btype,amount FROM budget_lines WHERE budget=? ORDER BY id");
        st.bind_int(budget);
        while (st.step())
            s += (s.empty() ? "" : "|") + st.column_text(0) + ":" + std::to_string(st.column_int(1)) + ":" +
                 st.column_text(2) + ":" + std::to_string(st.column_int(3));
        return s;
    }
};

TEST(BudgetForm, NewBudgetDefaults)
{
    BudgetHost h;
    FormEditor* f = h.open();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Budget Creation");
    EXPECT_EQ(f->values["from"], "1-Apr-26");
    EXPECT_EQ(f->values["to"], "31-Mar-27");
    EXPECT_EQ(f->values["lines"], "0 line(s)");
    std::string labels;
    // Joined into one string, so a single comparison covers the fields' keys, labels, order and
    // number.
    for (const FormField& fld : f->fields) labels += fld.key + "=" + fld.label + ";";
    EXPECT_EQ(labels, "name=Name;from=Period of budget: From;to=To;lines=Set budgets of Groups / Ledgers;");
    // A budget not yet saved has nothing to delete; the alteration form does set this handler.
    EXPECT_FALSE(bool(f->on_delete));
}

TEST(BudgetForm, YearEnd)
{
    // The end is the day before the same date a year later. From 20280301 that is 28 Feb 2029, but
    // from 20270301 it is 29 Feb 2028, a leap day. A start on 29 Feb 2028 ends on 28 Feb 2029.
    const std::pair<int, int> cases[] = {
        {20260401, 20270331}, {20260101, 20261231}, {20280301, 20290228}, {20280229, 20290228}, {20270301, 20280229},
    };
    for (const auto& [from, to] : cases) EXPECT_EQ(budget_year_end(from), to) << from;
}

TEST(BudgetForm, LinesGridKeepsItsRowsInTheForm)
{
    BudgetHost h;
    FormEditor* f = h.open();
    h.keys("Annual{ENTER}");
    GridPopup* g = h.lines(*f);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->title(), "Budgets under 'Annual'");
    ASSERT_EQ(g->cols.size(), 3u);
    EXPECT_EQ(g->cols[0].list_title, "Groups and Ledgers");
    EXPECT_EQ(g->cols[1].list_title, "Budget Type");
    EXPECT_EQ(g->cols[2].kind, CELL_AMOUNT);
    // Of these four rows the one without a name doesn't count, though it has a type. "Sundry
    // Debtors" counts with neither type nor amount, which makes 3.
    g->rows = {{{"name", "Cash"}, {"type", ""}, {"amt", "100.00"}},
               {{"name", ""}, {"type", "On Closing Balance"}},
               {{"name", "Sundry Debtors"}},
               {{"name", "Sales Accounts"}, {"amt", "5.00"}}};
    g->relayout();
    h.ctrl_a();
    h.not_yet();
    ASSERT_EQ(h.top_as<FormEditor>(), f);
    EXPECT_EQ(f->values["lines"], "3 line(s)");

    // Reopened, the grid shows what was accepted; accepted empty, nothing stays.
    g = h.lines(*f);
    ASSERT_NE(g, nullptr);
    ASSERT_GE(g->rows.size(), 3u);
    // This was the third row when entered; it is second now because the nameless row before it was
    // dropped.
    EXPECT_EQ(g->rows[1]["name"], "Sundry Debtors");
    g->rows.clear();
    g->relayout();
    h.ctrl_a();
    h.not_yet();
    EXPECT_EQ(f->values["lines"], "0 line(s)");
}

TEST(BudgetForm, SaveWritesTheBudgetAndItsLines)
{
    BudgetHost h;
    Books& b = h.b();
    // A ledger that bears a group's name, as an import may leave one.
    const int64_t cash_group = b.group_by_name("Cash-in-Hand")->id;
    sql_exec(b.db, "INSERT INTO ledgers(name,grp) VALUES('Sundry Debtors'," + std::to_string(cash_group) + ")");
    b.load_masters();
    // The name now fits both a group and a ledger. The stored line must carry this group's id,
    // which shows that groups are looked up first.
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    const int64_t cash = b.ledger_by_name("Cash")->id;

    FormEditor* f = h.open();
    h.keys("Annual{ENTER}1-4{ENTER}31-3-27{ENTER}");
    GridPopup* g = h.lines(*f);
    ASSERT_NE(g, nullptr);
    // A blank type is stored as "On Nett Transactions" and a blank amount as 0. "Nobody" fits no
    // master, so its row is left out without an error.
    g->rows = {{{"name", "Sundry Debtors"}, {"type", ""}, {"amt", ""}},
               {{"name", "Cash"}, {"type", "On Closing Balance"}, {"amt", "1,500.00"}},
               {{"name", "Nobody"}, {"amt", "9.00"}}};
    g->relayout();
    h.ctrl_a();
    h.not_yet();
    // The first Ctrl+A accepted the grid, this one saves the form.
    h.ctrl_a();
    EXPECT_EQ(h.app.status_line.text, "Created: Annual");
    EXPECT_EQ(h.top_title(), "Budget Creation");  // the next empty form

    const int64_t id = h.count("SELECT id FROM budgets WHERE name='Annual'");
    ASSERT_NE(id, 0);
    EXPECT_EQ(h.count("SELECT from_d FROM budgets WHERE id=" + std::to_string(id)), 20260401);
    EXPECT_EQ(h.count("SELECT to_d FROM budgets WHERE id=" + std::to_string(id)), 20270331);
    // Amounts are stored in paise: 1,500.00 becomes 150000.
    EXPECT_EQ(h.stored_lines(id), "group:" + std::to_string(debtors) + ":On Nett Transactions:0|ledger:" +
                                      std::to_string(cash) + ":On Closing Balance:150000");
}

TEST(BudgetForm, RefusedSavesWriteNothing)
{
    struct Case {
        const char* name;
        const char* from;
        const char* to;
        const char* message;
    };
    // Each case has one thing wrong, so the message has one cause. In the first the period ends
    // the day before it starts; in the last the name is nothing but spaces.
    const Case cases[] = {
        {"Annual", "1-Apr-26", "31-Mar-26", "Enter a valid budget period"},
        {"Annual", "xyz", "31-Mar-27", "Enter a valid budget period"},
        {"Annual", "1-Apr-26", "", "Enter a valid budget period"},
        {"  ", "1-Apr-26", "31-Mar-27", "Name cannot be blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        // A new host for each case keeps the count of budgets at 0 and carries over no earlier
        // error text.
        BudgetHost h;
        FormEditor* f = h.open();
        // The values are set straight in the form, so "xyz" gets to the save without passing
        // through the typing of a date.
        f->values["name"] = c.name;
        f->values["from"] = c.from;
        f->values["to"] = c.to;
        h.ctrl_a();
        ASSERT_EQ(h.top_as<FormEditor>(), f);
        EXPECT_EQ(f->error_text, c.message);
        EXPECT_EQ(h.count("SELECT COUNT(*) FROM budgets"), 0);
    }

    // A name another budget has, in any letter case, is refused by the books.
    BudgetHost h;
    Budget first;
    first.name = "Annual";
    first.from = 20260401;
    first.to = 20270331;
    first.lines = {BudgetLine{"ledger", h.b().ledger_by_name("Cash")->id, "", 100}};
    save_budget(h.b(), first);
    FormEditor* f = h.open();
    f->values["name"] = "ANNUAL";
    h.ctrl_a();
    // rfind from position 0 tests for a prefix; the wording after "step: " is left open and
    // printed on failure.
    EXPECT_EQ(f->error_text.rfind("step: ", 0), 0u) << f->error_text;
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM budgets"), 1);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM budget_lines"), 1);

    // A role without the right to manage masters writes nothing.
    h.b().perm_check = [](const std::string& p) { throw std::runtime_error("refused: " + p); };
    // The name is free this time, which leaves the permission check as the reason for refusal. The
    // text it throws is what the form shows.
    f->values["name"] = "Other";
    h.ctrl_a();
    EXPECT_EQ(f->error_text, "refused: manage_masters");
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM budgets"), 1);
}

TEST(BudgetForm, AlterationShowsGoneMastersEmptyAndDropsThem)
{
    BudgetHost h;
    Books& b = h.b();
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    Ledger old;
    old.name = "Old Party";
    old.grp = debtors;
    const int64_t old_id = b.save_ledger(old);
    Budget bud;
    bud.name = "Annual";
    bud.from = 20260401;
    bud.to = 20270331;
    bud.lines = {BudgetLine{"ledger", old_id, "On Nett Transactions", 5000},
                 BudgetLine{"group", debtors, "On Closing Balance", 250000},
                 BudgetLine{"ledger", cash, "", 0}};
    const int64_t id = save_budget(b, bud);
    delete_master(b, "ledger", old_id);  // its budget line stays behind

    FormEditor* f = h.open(id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Budget Alteration");
    EXPECT_EQ(f->values["name"], "Annual");
    // The line of the deleted ledger is still counted: opening the form drops nothing, the save
    // does.
    EXPECT_EQ(f->values["lines"], "3 line(s)");
    EXPECT_TRUE(bool(f->on_delete));
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM budget_lines WHERE ref=" + std::to_string(old_id)), 1);
    f->values["to"] = "30-Sep-26";
    h.ctrl_a();
    EXPECT_EQ(h.app.status_line.text, "Altered: Annual");
    EXPECT_EQ(h.count("SELECT to_d FROM budgets WHERE id=" + std::to_string(id)), 20260930);
    // The cash line was given no type and now has the default one.
    EXPECT_EQ(h.stored_lines(id), "group:" + std::to_string(debtors) + ":On Closing Balance:250000|ledger:" +
                                      std::to_string(cash) + ":On Nett Transactions:0");

    // Reopened, the lines show their names; the gone one shows empty before the save.
    sql_exec(b.db, "INSERT INTO budget_lines(budget,kind,ref,btype,amount) VALUES(" + std::to_string(id) +
                       ",'group',999999,'On Nett Transactions',1)");
    f = h.open(id);
    GridPopup* g = h.lines(*f);
    ASSERT_NE(g, nullptr);
    ASSERT_GE(g->rows.size(), 3u);
    EXPECT_EQ(g->rows[0]["name"], "Sundry Debtors");
    // 250000 paise shown in rupees; the zero amount of the next row shows as an empty cell.
    EXPECT_EQ(g->rows[0]["amt"], "2,500.00");
    EXPECT_EQ(g->rows[1]["name"], "Cash");
    EXPECT_EQ(g->rows[1]["amt"], "");
    EXPECT_EQ(g->rows[2]["name"], "");
    h.keys("{ESC}");  // the grid's Esc accepts it, without the empty row
    h.not_yet();
    EXPECT_EQ(f->values["lines"], "2 line(s)");
    // The form goes without a save, so the line with ref 999999 is still stored when the budget is
    // deleted below.
    h.app.pop();

    // Alt+D deletes the budget and its lines with it.
    f = h.open(id);
    f->on_delete();
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM budgets"), 0);
    EXPECT_EQ(h.count("SELECT COUNT(*) FROM budget_lines"), 0);
}

TEST(BudgetForm, DatesOutsideThisCenturyKeepTheirYear)
{
    BudgetHost h;
    Budget old{0, "Millennium", 19990401, 20000331, {}};
    const int64_t id = save_budget(h.b(), old);
    FormEditor* f = h.open(id);
    // Two digits are read as a year of this century, as "00" is for 2000, so 1999 has to be
    // written in full to survive the save.
    EXPECT_EQ(f->values["from"], "1-Apr-1999");
    EXPECT_EQ(f->values["to"], "31-Mar-00");
    // Saved with nothing edited: both dates must come back from their text as the same numbers.
    h.ctrl_a();
    EXPECT_EQ(h.app.status_line.text, "Altered: Millennium");
    EXPECT_EQ(h.count("SELECT from_d FROM budgets WHERE id=" + std::to_string(id)), 19990401);
    EXPECT_EQ(h.count("SELECT to_d FROM budgets WHERE id=" + std::to_string(id)), 20000331);
}

}
