// The go-to box over a real company: typing filters the catalogue, "(no
// match)" and its refusal, what a chosen row opens (reports for the current
// period, pickers, master forms, vouchers), the voucher-type list, and the
// master pickers (lookup, a new stock category, no Create row for a role
// without master rights).
#include <gtest/gtest.h>

#include "core/books.h"
#include "core/db.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/menus/master_lists.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/framework/goto_box.h"
#include "ui/classic/framework/picklist.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "ui/classic/framework/pickers.h"

namespace {

using test::MenusHost;

// Drives the go-to box and the pickers with simulated keys over a newly made company, then looks
// at whichever screen ends up on top of the application. The box is built in one of two modes, the
// whole catalogue or the voucher types, and ownership passes to the application while the host
// keeps a plain pointer for reading its rows. That pointer serves while the box is open; tests
// that go on after it has closed push a second box and look at the top screen instead. Typing
// narrows the rows, and Enter replaces the box with a report, picker, form or voucher.
struct GoToHost : MenusHost {
    GoTo* box = nullptr;

    explicit GoToHost(const std::string& mode = "goto")
    {
        open_new_company();
        auto g = std::make_unique<GoTo>(mode);
        // The pointer is taken before the move, because g is empty once the application owns the
        // box.
        box = g.get();
        app.push(std::move(g));
    }
    // The labels of the plain rows the list shows now.
    std::vector<std::string> plain_rows()
    {
        std::vector<std::string> out;
        // Headings are filtered out here, so tests can compare labels without counting section
        // rows.
        for (const Opt& o : box->list_rows())
            if (is_plain_row(o)) out.push_back(o.label);
        return out;
    }
    void exec(const std::string& sql)
    {
        // The SQL goes straight to the database, so the masters held in memory have to be loaded
        // again or the screens would still show the former state.
        sql_exec(app.books.db, sql.c_str());
        app.books.load_masters();
    }
};

TEST(GoTo, TypingFiltersTheCatalogue)
{
    struct Case {
        const char* id;
        std::string typed;
        // More rows may follow these; the test compares just the start of the list.
        std::vector<std::string> first; // the first rows, in order
    };
    // Case 2 shows the ranking: "stock" puts labels that begin with it ahead of "List of Stock
    // Items", where it stands further in.
    const std::vector<Case> cases = {
        {"1 a prefix", "trial", {"Trial Balance"}},
        {"2 prefixes before substrings", "stock", {"Stock Summary", "Stock Item Vouchers", "List of Stock Items"}},
        {"2b substrings in order", "flow", {"Cash Flow", "Cash Flow Projection", "Funds Flow"}},
        {"3 registers", "sales reg", {"Sales Register"}},
        {"4 account books", "ledger v", {"Ledger Vouchers"}},
        {"5 vouchers of the company", "create voucher: sal", {"Create Voucher: Sales"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new host per case, so the text typed for one case is not still in the box for the
        // next.
        GoToHost h;
        h.keys(c.typed);
        const std::vector<std::string> rows = h.plain_rows();
        // This has to stop the test when too few rows come back, since the iterator arithmetic
        // below would otherwise run past the end.
        ASSERT_GE(rows.size(), c.first.size());
        EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + long(c.first.size())), c.first);
        for (const Opt& o : h.box->list_rows()) EXPECT_FALSE(o.header); // headers vanish while typing
    }
}

TEST(GoTo, NothingTypedListsEverythingUnderHeadings)
{
    GoToHost h;
    h.paint(*h.box);
    const std::vector<Opt> rows = h.box->list_rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(rows[0].header);
    EXPECT_EQ(rows[0].label, "Reports");
    EXPECT_EQ(rows[1].label, "Balance Sheet");
    // Headings repeat for each run of a section, in catalogue order.
    int statements = 0;
    // The condition is a bool and adds 0 or 1, so this counts the headings with that label.
    for (const Opt& o : rows) statements += o.header && o.label == "Statements of Accounts";
    EXPECT_EQ(statements, 3);
    // Enter at once takes the highlighted first report.
    h.keys("{ENTER}");
    // report_query gives null when the screen is not a report, hence the check before kind is
    // read.
    auto* report = report_query(h.app.top());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->kind, "bs");
}

TEST(GoTo, NoMatchShowsSoAndEnterRefusesWithTheBoxOpen)
{
    GoToHost h;
    h.keys("zzqx");
    EXPECT_TRUE(h.box->list_rows().empty());
    h.paint(*h.box); // draws "(no match)"
    h.keys("{ENTER}");
    // The same object is still on top, so the refusal neither closed nor rebuilt the box.
    EXPECT_EQ(h.app.top(), h.box);
    EXPECT_EQ(h.box->error_text, "'zzqx' is not in the list. Use Alt+C to create.");
    h.paint(*h.box);
    h.keys("{ESC}"); // closes at once, typing or not
    EXPECT_EQ(h.top_title(), "Home");
}

TEST(GoTo, EscClosesWithoutAQuestion)
{
    GoToHost h;
    h.keys("{ESC}");
    EXPECT_EQ(h.top_title(), "Home");
}

TEST(GoTo, AReportOpensForTheCurrentPeriod)
{
    GoToHost h;
    // Dates are whole numbers in year-month-day order. The period is changed after the box was
    // built, so the report has to take it when the row is chosen, not when the box opens.
    h.app.from = 20260501;
    h.app.to = 20260531;
    h.keys("trial{ENTER}");
    auto* report = report_query(h.app.top());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->kind, "tb");
    EXPECT_EQ(report->from, 20260501);
    EXPECT_EQ(report->to, 20260531);
    h.keys("{ESC}");
    EXPECT_EQ(h.top_title(), "Home"); // the box closed before the report opened

    // The first box has closed, so h.box must not be used from here on.
    h.app.push(std::make_unique<GoTo>("goto"));
    h.keys("purchase reg{ENTER}");
    report = report_query(h.app.top());
    ASSERT_NE(report, nullptr);
    // A register is the day book narrowed to one voucher type, so both kind and vtype have to be
    // right.
    EXPECT_EQ(report->kind, "daybook");
    EXPECT_EQ(report->vtype, "Purchase");
}

TEST(GoTo, LedgerVouchersPicksALedgerFirst)
{
    GoToHost h;
    h.keys("ledger vouchers{ENTER}");
    // This report needs a ledger, so the row opens a picker first and the report follows from the
    // choice made there.
    auto* pick = h.top_as<PickOne>();
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->title(), "Select Ledger");
    EXPECT_TRUE(pick->is_popup());
    h.paint(*pick);
    ASSERT_FALSE(pick->cells.empty());
    EXPECT_EQ(pick->cells[0].list_title, "List of Ledger");
    EXPECT_EQ(pick->cells[0].create_kind, "ledger");
    h.keys("cash{ENTER}");
    auto* report = report_query(h.app.top());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->kind, "ledger");
    // The report carries the ledger's id, not the typed text; "cash" in small letters still finds
    // "Cash".
    EXPECT_EQ(report->id, h.app.books.ledger_by_name("Cash")->id);
    EXPECT_EQ(report->from, h.app.from);
    EXPECT_EQ(report->to, h.app.to);
}

TEST(GoTo, MasterRowsOpenFormsAndAlterationLists)
{
    GoToHost h;
    h.keys("create master: stock item{ENTER}");
    EXPECT_EQ(h.top_title(), "Stock Item Creation");
    h.keys("^q");

    h.app.push(std::make_unique<GoTo>("goto"));
    h.keys("alter master: ledger{ENTER}");
    // Altering needs an existing master, so the row leads to a picker, whereas the creation row
    // above went straight to its form.
    EXPECT_EQ(h.top_title(), "Select Ledger");
    h.keys("{ESC}");

    h.app.push(std::make_unique<GoTo>("goto"));
    h.keys("create voucher: receipt{ENTER}");
    auto* v = voucher_on_screen(h.app.top());
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->vtype, "Receipt");
    // Id 0 tells a voucher being created from one already stored.
    EXPECT_EQ(v->id, 0);
}

TEST(GoTo, InactiveVoucherTypesAreNotListed)
{
    GoToHost h;
    // The box is already open when the type is switched off, so its rows have to come from the
    // current masters and not from a copy made at construction.
    h.exec("UPDATE vtypes SET active=0 WHERE name='Contra'");
    h.keys("create voucher: contra");
    EXPECT_TRUE(h.plain_rows().empty());

    GoToHost v("voucher");
    v.exec("UPDATE vtypes SET active=0 WHERE name='Contra'");
    v.exec("INSERT INTO vtypes(name,base,active) VALUES('Cash Sale','Sales',1)");
    EXPECT_EQ(v.box->title(), "Change Voucher Type");
    EXPECT_TRUE(v.box->is_popup());
    // The two tag flags start false and turn true just when the row exists with the expected tag,
    // so a missing row fails the test as well.
    bool contra = false, cash_sale_tag = false, sales_tag_empty = false;
    for (const Opt& o : v.box->box_list()) {
        contra = contra || o.label == "Contra";
        // The tag names the base type where it differs from the label: "Cash Sale" is tagged
        // "Sales", while "Sales" itself has no tag.
        if (o.label == "Cash Sale") cash_sale_tag = o.tag == "Sales";
        if (o.label == "Sales") sales_tag_empty = o.tag.empty();
    }
    EXPECT_FALSE(contra);
    EXPECT_TRUE(cash_sale_tag);
    EXPECT_TRUE(sales_tag_empty);
}

TEST(PickOne, LooksUpByKindAndCreatesAMissingCategory)
{
    MenusHost h;
    h.open_new_company();
    struct Case {
        const char* id;
        std::string kind;
        std::string name;
        bool found;
    };
    const std::vector<Case> cases = {
        {"1 ledger by name", "ledger", "cash", true},
        {"2 group", "group", "Sundry Debtors", true},
        {"3 unknown ledger", "ledger", "Nobody", false},
        {"4 voucher type", "vtype", "Sales", true},
        {"5 no such kind", "planet", "Mars", false},
        {"6 budget without rows", "budget", "Annual", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Zero means nothing was found, and an unknown kind such as "planet" gives the same answer
        // as an unknown name.
        EXPECT_EQ(PickOne::lookup(h.app, c.kind, c.name) != 0, c.found);
    }
    // For a category the lookup also creates: the missing name is stored with its outer spaces
    // trimmed, and the new id is returned.
    const int64_t id = PickOne::lookup(h.app, "category", "  Spares ");
    ASSERT_NE(id, 0);
    const StockCategory* cat = h.app.books.category_by_name("Spares");
    ASSERT_NE(cat, nullptr);
    EXPECT_EQ(cat->id, id);
    // Other capitals find the category just made, so no second one appears.
    EXPECT_EQ(PickOne::lookup(h.app, "category", "spares"), id);
    // A name of spaces trims to nothing and yields 0 instead of a nameless category.
    EXPECT_EQ(PickOne::lookup(h.app, "category", "   "), 0);
}

TEST(PickOne, ARoleWithoutMasterRightsGetsNoCreateRow)
{
    MenusHost h;
    h.open_new_company();
    h.app.company.login_role = "viewer";
    // Starts at -1 because 0 already means "not found"; if it is still -1 at the end, the callback
    // did not run.
    int64_t got = -1;
    open_pick(h.app, "ledger", "Select Ledger", [&got](int64_t id) { got = id; });
    auto* pick = h.top_as<PickOne>();
    ASSERT_NE(pick, nullptr);
    h.paint(*pick);
    // With master rights this cell says "ledger", as in the Ledger Vouchers test; empty, it leaves
    // nothing to create.
    EXPECT_TRUE(pick->cells[0].create_kind.empty());
    h.keys("%c");
    EXPECT_EQ(h.app.top(), pick); // Alt+C opens nothing
    h.keys("nobody{ENTER}");
    EXPECT_EQ(h.app.top(), pick);
    h.keys("{ESC}");
    EXPECT_EQ(got, -1);
    EXPECT_EQ(h.top_title(), "Home");
}

TEST(TypePick, HandsTheChosenNameOver)
{
    MenusHost h;
    h.open_new_company();
    std::string got;
    auto pick = std::make_unique<TypePick>();
    pick->names = {"Sales", "Cash Sale"};
    pick->picked = [&got](const std::string& n) { got = n; };
    h.app.push(std::move(pick));
    EXPECT_EQ(h.top_title(), "Select Voucher Type");
    // "cash" matches the second name, so the result cannot come from merely taking the first row.
    h.keys("cash{ENTER}");
    EXPECT_EQ(got, "Cash Sale");
    EXPECT_EQ(h.top_title(), "Home");

    // A click on a row of the box's list chooses it as Enter does.
    auto again = std::make_unique<TypePick>();
    again->names = {"Sales", "Cash Sale"};
    again->picked = [&got](const std::string& n) { got = n; };
    TypePick* shown = again.get();
    h.app.push(std::move(again));
    h.paint(*shown);
    int x = 0, y = 0;
    ASSERT_TRUE(shown->labelled_point("Sales", x, y));
    // The point is relative to the screen, while click expects window coordinates, so the
    // sidebar's width and the screen's own offset are added to x.
    h.app.click(x + h.app.sidebar_w + h.app.screen_x, y);
    // got still held "Cash Sale" from the first half, so the new value proves that the click ran
    // the callback.
    EXPECT_EQ(got, "Sales");
    EXPECT_EQ(h.top_title(), "Home");
}

}
