// The Modern reports hub and report screen in process: each card opens its
// report over the current period, the party picker, the depth buttons and
// levels, the search, the named periods, the drill kinds, the keys, the
// corrections banner, and Export and Print handing the table over.
#include <gtest/gtest.h>

#include "core/masters.h"
#include "core/voucher_io.h"
#include "reports/run.h"
#include "tests/app/shell_kit.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/recording_screens.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/reports/mreport.h"
#include "ui/modern/reports/reports.h"
#include "util/dates.h"

#include <chrono>

namespace {

using mui::MReport;
using mui::Reports;

// The tests recognise the hub by its title: after Escape they expect the top screen to answer
// "Reports", so the title is set here along with the other fields.
std::unique_ptr<Reports> hub()
{
    auto h = std::make_unique<Reports>();
    h->title_text = "Reports";
    h->home = true;
    return h;
}

// Finds the point of the labelled area on the top screen, clicks there and paints, so the next
// lookup works on the screen the click led to. The ASSERT ends only this helper: when the label is
// absent the failure is recorded, but the calling test runs on and needs its own check of what is
// on top.
void click(test::ModernHost& host, const std::string& label)
{
    int x = 0, y = 0;
    ASSERT_TRUE(host.app().top()->labelled_point(label, x, y)) << label;
    host.app().top()->click(x, y);
    host.paint();
}

// The same lookup as click() but without a failure, which lets a test assert that a label is
// absent.
bool has_area(test::ModernHost& host, const std::string& label)
{
    int x = 0, y = 0;
    return host.app().top()->labelled_point(label, x, y);
}

// Saves a customer ledger and returns its id. The group lookup is dereferenced directly, so the
// books must already hold "Sundry Debtors".
int64_t party(Books& books, const std::string& name)
{
    Ledger l;
    l.name = name;
    l.grp = books.group_by_name("Sundry Debtors")->id;
    return books.save_ledger(l);
}

// A report with one section: a lead row, body rows of levels 0, 1, 2, 0, a
// total and a closing row.
RTable levels_table()
{
    RTable t;
    t.title = "Levels";
    RSection s({"Name", "Amount"}, {3, 1}, "lr");
    s.lead.push_back(RRow({"Opening", ""}));
    s.rows.push_back(RRow({"Assets", "10"}, 0, false, "ledger:1"));
    s.rows.push_back(RRow({"Cash", "4"}, 1));
    s.rows.push_back(RRow({"Petty", "1"}, 2));
    s.rows.push_back(RRow({"Stock", "6"}, 0));
    s.set_total({"Total", "10"});
    s.has_total = true;
    s.closing.push_back(RRow({"Closing", ""}));
    t.sections.push_back(s);
    return t;
}

// An MReport over a table set by the test (the engine is not run again
// until something asks for it).
MReport* viewer(test::ModernHost& host, const RTable& t, bool detailed)
{
    // The query is a real one, of kind "tb", although its result is replaced below. A refresh or a
    // toggle would run it and overwrite the test's table.
    RQuery q;
    q.kind = "tb";
    q.from = host.app().from;
    q.to = host.app().to;
    auto r = mui::make_mreport(host.app(), q);
    // Taken before the move below, because the screen stack then owns the report. The pointer is
    // good only while the report stays on that stack.
    MReport* raw = r.get();
    raw->query.detailed = detailed;
    // Put in place before the push, so the first paint already lays out the test's rows, depth
    // buttons and cursor range.
    raw->table = t;
    host.push(std::move(r));
    return raw;
}

// The first cell of each visible line of section 0, in display order. Lead, total and closing rows
// are among the lines, so the expected lists name them too.
std::vector<std::string> names(const MReport& r)
{
    std::vector<std::string> out;
    for (const MReport::Line& l : r.visible_rows(0)) out.push_back(l.row->cells[0]);
    return out;
}

TEST(ModernReports, EveryCardOpensItsReportOverTheCurrentPeriod)
{
    test::ModernHost host;
    App& app = host.app();
    app.from = 20250501;
    app.to = 20250531;
    // With today inside May, the monthly return period is 1 to 31 May, the same as the app's
    // period. That is why one pair of expected dates serves the GST cards and the others alike.
    app.books.today = 20250515; // the GST returns open on the month holding it
    int cards = 0;
    for (const Reports::Group& g : Reports::groups())
        for (const Reports::Card& c : g.cards) {
            // Counted before the skip below, so the total of 19 includes the party card that this
            // loop does not open.
            ++cards;
            // This card asks for a party before it can open a report; the party statement test
            // follows that path.
            if (std::string(c.kind) == "party") continue;
            host.push(hub());
            click(host, c.title);
            auto* r = dynamic_cast<MReport*>(app.top());
            ASSERT_NE(r, nullptr) << c.title;
            EXPECT_EQ(r->query.kind, c.kind);
            // The card's argument travels to the report as its voucher type, so cards sharing a
            // kind can still open different reports.
            EXPECT_EQ(r->query.vtype, c.arg);
            EXPECT_EQ(r->query.id, 0);
            EXPECT_FALSE(r->query.detailed);
            EXPECT_EQ(r->query.from, 20250501);
            EXPECT_EQ(r->query.to, 20250531);
            EXPECT_FALSE(r->title().empty());
            EXPECT_NE(r->title(), "Unknown report") << c.title;
            host.press(VK_ESCAPE);
            EXPECT_EQ(app.top()->title(), "Reports") << c.title;
            // Drops the hub as well, so each card starts from an empty stack and cannot pass on a
            // screen left by the one before it.
            app.screens.clear();
        }
    EXPECT_EQ(cards, 19);
    host.push(hub());
    EXPECT_EQ(Reports::heading(app), "Reports for 1-May-25 to 31-May-25");
}

// The GST returns open on the return period holding the current date, not the year:
// the month, or the quarter of a quarterly filer; other reports keep the year.
TEST(ModernReports, GstReturnsOpenOnTheReturnPeriodOfToday)
{
    struct Case {
        const char* title;
        const char* period;
        int32_t from, to;
    };
    // Today is 10 June 2025. A monthly filer gets 1 to 30 June; a quarterly filer gets April to
    // June, since June closes that quarter. Trial Balance is the control: it keeps the whole year
    // under the same settings.
    const Case cases[] = {
        {"GSTR-1", "Monthly", 20250601, 20250630},
        {"GSTR-3B", "Monthly", 20250601, 20250630},
        {"GSTR-3B", "Quarterly", 20250401, 20250630},
        {"Trial Balance", "Monthly", 20250401, 20260331},
    };
    test::ModernHost host;
    App& app = host.app();
    app.from = 20250401;
    app.to = 20260331;
    app.books.today = 20250610;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + " " + c.period);
        // Set before the click, because the report's dates are fixed from the filing period when
        // the card opens it.
        app.books.info.gst_period = c.period;
        host.push(hub());
        click(host, c.title);
        auto* r = dynamic_cast<MReport*>(app.top());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->query.from, c.from);
        EXPECT_EQ(r->query.to, c.to);
        app.screens.clear();
    }
}

TEST(ModernReports, FiveCardsTakeTwoRowsAndPushTheNextSectionDown)
{
    test::ModernHost host;
    host.push(hub());
    int x1 = 0, y1 = 0, x5 = 0, y5 = 0, xs = 0, ys = 0;
    Screen* s = host.app().top();
    ASSERT_TRUE(s->labelled_point("Profit & Loss", x1, y1));
    ASSERT_TRUE(s->labelled_point("Ratio Analysis", x5, y5));
    ASSERT_TRUE(s->labelled_point("Stock Summary", xs, ys));
    // The fifth card of the section has the same x as the first, so a row holds four cards and the
    // fifth wraps to the start of a second row, 84 pixels lower.
    EXPECT_EQ(x5, x1);
    EXPECT_EQ(y5 - y1, 84);
    // The difference is positive, so the Stock Summary section stands above Profit & Loss, at a
    // distance of 84 + 14 + 30 = 128 pixels.
    EXPECT_EQ(y1 - ys, 84 + 14 + 30); // one row of cards, the gap, the next section's name
}

TEST(ModernReports, PartyStatementAsksForThePartyAndLeavesTheHubUnderTheReport)
{
    test::ModernHost host;
    App& app = host.app();
    host.push(hub());
    // With no party in the books there is nothing to choose from: a message appears and the stack
    // still holds the hub alone.
    click(host, "Party Statement");
    EXPECT_EQ(app.status_line.text, "No parties yet");
    EXPECT_EQ(app.screens.size(), 1u);

    // Beta is saved before Alpha, yet the menu must list Alpha first. Choosing the second entry
    // and comparing the id then shows that the sorted labels kept their own ledgers.
    const int64_t beta = party(app.books, "Beta Stores");
    party(app.books, "Alpha Traders");
    click(host, "Party Statement");
    auto* menu = dynamic_cast<kit::RecordedMenu*>(app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Party Statement - choose the party");
    ASSERT_EQ(menu->entries().size(), 2u);
    EXPECT_EQ(menu->entries()[0].label, "Alpha Traders");
    EXPECT_EQ(menu->entries()[1].label, "Beta Stores");
    // Running the entry's action must leave two screens, the hub and the report. The menu does not
    // stay between them, so a single Escape returns to the hub.
    menu->entries()[1].action();
    host.paint();
    ASSERT_EQ(app.screens.size(), 2u);
    auto* r = dynamic_cast<MReport*>(app.top());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->query.kind, "ledger");
    EXPECT_EQ(r->query.id, beta);
    EXPECT_EQ(r->query.from, app.from);
    host.press(VK_ESCAPE);
    EXPECT_EQ(app.top()->title(), "Reports");
}

// A level of n shows the body rows whose own level is below n: 1 leaves Assets and Stock, 2 adds
// Cash, and 99 shows everything. Lead, total and closing rows stay at each depth.
TEST(ModernReport, DepthButtonsAndLevelKeys)
{
    test::ModernHost host;
    MReport* r = viewer(host, levels_table(), true);
    // The deepest row, Petty, is at level 2, so there are buttons 1, 2 and All but no 3.
    EXPECT_EQ(r->max_level(), 2);
    EXPECT_TRUE(has_area(host, "1"));
    EXPECT_TRUE(has_area(host, "2"));
    EXPECT_TRUE(has_area(host, "All"));
    EXPECT_FALSE(has_area(host, "3"));
    EXPECT_EQ(names(*r), (std::vector<std::string>{"Opening", "Assets", "Cash", "Petty", "Stock", "Total", "Closing"}));

    // From 99 the first step down lands on the deepest level, 2, and not on 98, so one key press
    // already hides Petty.
    host.type("-");
    EXPECT_EQ(r->level, 2);
    EXPECT_EQ(names(*r), (std::vector<std::string>{"Opening", "Assets", "Cash", "Stock", "Total", "Closing"}));
    // One step above the deepest level goes straight back to 99, the value that All sets.
    host.type("+");
    EXPECT_EQ(r->level, 99);
    click(host, "1");
    EXPECT_EQ(r->level, 1);
    EXPECT_EQ(names(*r), (std::vector<std::string>{"Opening", "Assets", "Stock", "Total", "Closing"}));
    // Level 1 is the floor; going lower would hide even the top rows.
    host.type("-");
    EXPECT_EQ(r->level, 1);
    click(host, "All");
    EXPECT_EQ(r->level, 99);

    // Condensed: no depth buttons, and + and - take nothing.
    r->query.detailed = false;
    host.paint();
    EXPECT_FALSE(has_area(host, "All"));
    host.type("-");
    EXPECT_EQ(r->level, 99);
}

TEST(ModernReport, SearchKeepsLeadTotalAndClosingRows)
{
    test::ModernHost host;
    MReport* r = viewer(host, levels_table(), false);
    // A cursor on a line gives the search something to reset. The filter renumbers the lines, so
    // an old position would point at another row.
    r->cursor = 2;
    r->form.focus_key("q");
    // The spaces around the word and its case are ignored. Cash is found although it is a level 1
    // row, and its parent Assets is not brought along with it.
    host.type("  CASH ");
    EXPECT_EQ(r->cursor, -1);
    EXPECT_EQ(names(*r), (std::vector<std::string>{"Opening", "Cash", "Total", "Closing"}));
    // No body row matches, yet the lead, total and closing rows are still listed.
    host.type("zzz");
    EXPECT_EQ(names(*r), (std::vector<std::string>{"Opening", "Total", "Closing"}));
}

TEST(ModernReport, CursorKeysWithAndWithoutLines)
{
    test::ModernHost host;
    RTable empty_body;
    empty_body.title = "Empty";
    // A section without rows, lead or total gives a report with zero lines, which is the edge case
    // for the keys below.
    empty_body.sections.push_back(RSection({"Name"}, {1}, "l"));
    MReport* r = viewer(host, empty_body, false);
    host.press(VK_DOWN);
    EXPECT_EQ(r->cursor, -1);
    host.press(VK_RETURN);
    EXPECT_EQ(host.app().top(), r);
    host.press(VK_UP);
    EXPECT_EQ(r->cursor, 0);
    host.press(VK_RETURN);
    EXPECT_EQ(host.app().top(), r);

    r->table = levels_table();
    r->cursor = -1;
    // The cursor starts at -1, meaning no line, so the first Down reaches Opening at 0 and the
    // second reaches Assets at 1.
    host.press(VK_DOWN);
    host.press(VK_DOWN);
    EXPECT_EQ(r->cursor, 1); // "Assets", a drill to the ledger's monthly summary
    // A page is longer than this table, so PgDn stops at the last of the seven lines, index 6, and
    // PgUp at 0.
    host.press(VK_NEXT);
    EXPECT_EQ(r->cursor, 6);
    host.press(VK_PRIOR);
    EXPECT_EQ(r->cursor, 0);
}

TEST(ModernReport, ATableWithoutSectionsTakesNoReportKey)
{
    test::ModernHost host;
    RTable none;
    none.title = "Report";
    MReport* r = viewer(host, none, false);
    auto* rec = kit::recording(host.app());
    ASSERT_NE(rec, nullptr);
    // With no section there is nothing to hand over or to expand, so the export, print and detail
    // keys leave the recorder and the query untouched.
    host.press('E', false, false, true);
    host.press('P', false, false, true);
    host.press(VK_F1, false, false, true);
    EXPECT_FALSE(rec->was_asked("export_report"));
    EXPECT_FALSE(rec->was_asked("print_report"));
    EXPECT_FALSE(r->query.detailed);
    // Refresh is the exception: it needs no section, since it runs the query again.
    host.press(VK_F5, false, false, true);
    EXPECT_EQ(host.app().status_line.text, "Refreshed");
}

TEST(ModernReport, ExportAndPrintHandOverTheTable)
{
    test::ModernHost host;
    App& app = host.app();
    RQuery q;
    q.kind = "tb";
    q.from = app.from;
    q.to = app.to;
    // Unlike viewer(), this keeps the table that the engine produced, so the recorder sees a real
    // report with its kind and title.
    host.push(mui::make_mreport(app, q));
    auto* rec = kit::recording(app);
    click(host, "Export");
    EXPECT_TRUE(rec->was_asked("export_report Trial Balance"));
    EXPECT_EQ(rec->report.kind, "tb");
    // Cleared between the steps because each request is made twice, by button and by key. Without
    // this the second check could be met by the first request.
    rec->asked.clear();
    host.press('P', false, false, true);
    EXPECT_TRUE(rec->was_asked("print_report Trial Balance"));
    rec->asked.clear();
    click(host, "Print");
    EXPECT_TRUE(rec->was_asked("print_report Trial Balance"));
    rec->asked.clear();
    host.press('E', false, false, true);
    EXPECT_TRUE(rec->was_asked("export_report Trial Balance"));

    host.press(VK_F1, false, false, true);
    EXPECT_EQ(app.status_line.text, "Detailed - + / - : more / fewer levels");
    auto* r = dynamic_cast<MReport*>(app.top());
    EXPECT_TRUE(r->query.detailed);
    // The button names the state it would switch to, so a detailed report offers "Condensed".
    EXPECT_TRUE(has_area(host, "Condensed"));
    host.press(VK_F1, false, false, true);
    EXPECT_EQ(app.status_line.text, "Condensed");
    host.press('R', false, true, false);
    EXPECT_EQ(app.status_line.text, "Refreshed");
}

TEST(ModernReport, NamedPeriodsAndTypedDates)
{
    test::ModernHost host; // today 10-Jun-25, period 1-Apr-25 to 31-Mar-26
    App& app = host.app();
    RQuery q;
    q.kind = "daybook";
    q.from = app.from;
    q.to = app.to;
    host.push(mui::make_mreport(app, q));
    auto* r = dynamic_cast<MReport*>(app.top());
    EXPECT_EQ(r->form.value("period"), "Custom");
    // Sets the field and calls its change handler by hand, as a choice in the picker would.
    // Setting the value alone would not move the dates.
    auto choose = [&](const std::string& v) {
        mui::Field* f = r->form.find("period");
        f->value = v;
        f->on_change(*f);
        host.paint();
    };
    // Worked from today, 10 June 2025: last month is May, the quarter is April to June and the
    // financial year runs to 31 March 2026. "All" ends on the later of the period's end and today,
    // here 31 March 2026.
    struct Case {
        const char* choice;
        int32_t from, to;
    } cases[] = {
        {"This Month", 20250601, 20250630},
        {"Last Month", 20250501, 20250531},
        {"This Quarter", 20250401, 20250630},
        {"This Financial Year", 20250401, 20260331},
        {"All", 20250401, 20260331}, // the period's end, later than today
    };
    for (const Case& c : cases) {
        choose(c.choice);
        EXPECT_EQ(r->query.from, c.from) << c.choice;
        EXPECT_EQ(r->query.to, c.to) << c.choice;
        // The table carries the dates it was built for, so this shows that the report was run
        // again and not merely that the query changed.
        EXPECT_EQ(r->table.to, c.to) << c.choice;
        EXPECT_EQ(r->form.value("to"), fmt_date(c.to)) << c.choice;
    }
    app.to = 20250430;
    app.books.today = 20250610;
    choose("All");
    EXPECT_EQ(r->query.to, 20250610); // today, later than the period's end

    // A typed date makes the period "Custom"; an impossible one changes nothing.
    r->form.focus_key("from");
    // February has no 31st. The report keeps its old start, and the named period stays "All"
    // because no date was taken.
    host.type("31-2-25");
    host.press(VK_RETURN);
    EXPECT_EQ(r->query.from, 20250401);
    EXPECT_EQ(r->form.value("period"), "All");
    r->form.focus_key("from");
    host.type("5-5-25");
    host.press(VK_RETURN);
    EXPECT_EQ(r->query.from, 20250505);
    EXPECT_EQ(r->table.from, 20250505);
    EXPECT_EQ(r->form.value("period"), "Custom");
}

TEST(ModernReport, DrillKinds)
{
    test::ModernHost host;
    App& app = host.app();
    const int64_t p = party(app.books, "P One");
    // Cash is not a party ledger, while "P One" is. The same "lalter" drill answers differently
    // for the two: a hint in the status line for Cash, another screen for the party.
    const int64_t cash = app.books.ledger_by_name("Cash")->id;
    MReport* r = viewer(host, levels_table(), false);
    r->open_line("lalter:" + std::to_string(cash));
    EXPECT_EQ(app.status_line.text, "Ledger details: Classic mode (Ctrl+Alt+T) > Alter");
    EXPECT_EQ(app.top(), r);
    // Three drills that open nothing here: a group, a voucher and an empty one. The report must
    // stay on top after them.
    r->open_line("galter:" + std::to_string(cash));
    r->open_line("valter:1");
    r->open_line("");
    EXPECT_EQ(app.top(), r);
    r->open_line("lalter:" + std::to_string(p));
    EXPECT_NE(app.top(), r);
    app.pop();
    host.paint();
    // With 0 and 0 after the id, the new report starts on the same date as the report it was
    // opened from.
    r->open_line("ledgerv:" + std::to_string(cash) + ":0:0");
    auto* next = dynamic_cast<MReport*>(app.top());
    ASSERT_NE(next, nullptr);
    ASSERT_NE(next, r);
    EXPECT_EQ(next->query.kind, "ledger");
    EXPECT_EQ(next->query.id, cash);
    EXPECT_EQ(next->query.from, r->query.from);
}

// The banner appears only for a count above zero. A subtitle, when there is one, goes in after a
// colon and before the pointer to the corrections report.
TEST(ModernReport, CorrectionsBanner)
{
    RTable t;
    EXPECT_EQ(mui::corrections_banner(t), "");
    t.corrections = 0;
    EXPECT_EQ(mui::corrections_banner(t), "");
    t.corrections = 2;
    EXPECT_EQ(mui::corrections_banner(t), "2 GST correction(s) needed before filing  -  Reports > GST Corrections");
    t.subtitle = "1 missing GSTIN, 1 missing HSN";
    EXPECT_EQ(mui::corrections_banner(t),
              "2 GST correction(s) needed before filing: 1 missing GSTIN, 1 missing HSN  -  Reports > GST Corrections");
}

TEST(ModernReport, AReturnWithTwoProblemsShowsTheBanner)
{
    test::ModernHost host;
    App& app = host.app();
    kit::GstCompany g(app.books);
    for (int day = 1; day <= 3; ++day) g.post({.date = 20250500 + day, .party = g.jaipur, .items = {{g.fan, 1000}}});
    // The three invoices are dated 1, 2 and 3 May. Blanking the numbers up to 2 May leaves two
    // without a number, hence the count of 2 below. The update goes straight to the table, past
    // the voucher writer.
    g.exec("UPDATE vouchers SET number='' WHERE date<=20250502");
    app.books.today = 20250520; // the return opens on the month of today
    host.push(hub());
    click(host, "GSTR-3B");
    auto* r = dynamic_cast<MReport*>(app.top());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->table.corrections, 2);
    EXPECT_EQ(mui::corrections_banner(r->table),
              "2 GST correction(s) needed before filing: voucher no. missing 2  -  Reports > GST Corrections");
}

TEST(ModernReport, TwoSectionsScrollTogether)
{
    test::ModernHost host;
    RTable t;
    t.title = "Two";
    // Two sections of 60 rows are far more than the window can show, so there is room to scroll by
    // whole pages.
    for (int s = 0; s < 2; ++s) {
        RSection sec({"Name", "Amount"}, {3, 1}, "lr");
        for (int i = 0; i < 60; ++i) sec.rows.push_back(RRow({"Row " + std::to_string(i), "1"}));
        t.sections.push_back(sec);
    }
    MReport* r = viewer(host, t, false);
    host.press(VK_NEXT);
    // The report has one scroll offset for both sections. A page is 12 lines here, so it goes 0,
    // 12, 24 and back to 12.
    EXPECT_EQ(r->top, 12);
    host.press(VK_NEXT);
    EXPECT_EQ(r->top, 24);
    host.press(VK_PRIOR);
    EXPECT_EQ(r->top, 12);
    // One notch of the wheel upwards moves three lines: 12 - 3 = 9.
    r->wheel(120);
    EXPECT_EQ(r->top, 9);
}

}

namespace {

// Payments of 1.00, 2.00, ... from Cash to an expense, one a day from 1 April 2025 (a few
// on each date).
void pay_out(Books& b, int count)
{
    Ledger rent;
    rent.name = "Rent";
    rent.grp = b.group_by_name("Indirect Expenses")->id;
    const int64_t expense = b.save_ledger(rent);
    const int64_t cash = b.ledger_by_name("Cash")->id;
    for (int i = 1; i <= count; ++i) {
        // Whole-number division puts vouchers 1 and 2 on 1 April, then three on each day: 3, 4 and
        // 5 fall on 2 April. Number 700 falls 233 days after the start, on 20 November 2025, still
        // inside the year the test reports on. Amounts are in hundredths and the two lines cancel
        // out.
        Voucher v = kit::voucher(b, "Payment", add_days(20250401, i / 3),
                                 {kit::line_of(expense, 100 * i), kit::line_of(cash, -100 * i)});
        save_voucher(b, v);
    }
}

}

// A long Day Book shows its first page with the whole period's total, builds longer pages
// as the cursor nears the page's end, and is built whole for a search, Export and Print.
TEST(ModernReport, ALongDayBookIsBuiltAPageAtATime)
{
    test::ModernHost host;
    App& app = host.app();
    pay_out(app.books, 700);
    RQuery q;
    q.kind = "daybook";
    q.from = app.from;
    q.to = app.to;
    RQuery all = q;
    // The same report run directly through the engine has no page limit, so it is the reference
    // for the rows and the total of the screen's first page.
    const RTable whole = run_report(app.books, all);
    ASSERT_EQ(whole.sections.at(0).rows.size(), 700u);

    MReport* r = host.push(mui::make_mreport(app, q));
    ASSERT_EQ(r->table.sections.size(), 1u);
    EXPECT_EQ(r->table.sections[0].rows.size(), size_t(kReportFirstPage));
    // The count of rows left out is exact for a day book, so the rows shown and the rows left out
    // add up to 700.
    EXPECT_EQ(r->table.unlisted, 700 - kReportFirstPage);
    EXPECT_EQ(r->table.sections[0].total.cells, whole.sections[0].total.cells);
    for (int i = 0; i < kReportFirstPage; ++i)
        EXPECT_EQ(r->table.sections[0].rows[size_t(i)].cells, whole.sections[0].rows[size_t(i)].cells);

    // Down and PgDn through the page: a longer page comes before its end is reached.
    int steps = 0;
    while (r->cursor < kReportFirstPage + 10 && steps++ < 100) host.press(VK_NEXT);
    // The cursor cannot stand beyond the first page unless more rows were built while the keys
    // were pressed. The loop gives up after 100 presses, so a page that never grows fails here and
    // does not hang.
    EXPECT_GT(r->cursor, kReportFirstPage);
    EXPECT_EQ(r->table.sections[0].rows.size(), 700u);
    EXPECT_EQ(r->table.unlisted, 0);

    // A search finds lines past the first page.
    MReport* s = host.push(mui::make_mreport(app, q));
    EXPECT_EQ(s->table.unlisted, 700 - kReportFirstPage);
    s->form.focus_key("q");
    // Only voucher 699 is for 699.00, and by date it is next to last, outside the first page.
    // Finding it requires the whole list, so nothing may remain unlisted.
    host.type("699.00");
    EXPECT_EQ(s->table.unlisted, 0);
    EXPECT_EQ(names(*s).size(), 2u); // the voucher and the total
}

// Bills Payable with many open bills shows its oldest bills first, a page of them, with the
// total of them all; a longer page comes as the cursor nears its end, and a search builds
// the whole list.
TEST(ModernReport, LongBillsPayableAreBuiltAPageAtATime)
{
    test::ModernHost host;
    App& app = host.app();
    Books& b = app.books;
    Ledger supplier;
    supplier.name = "Mill Supplies";
    supplier.grp = b.group_by_name("Sundry Creditors")->id;
    const int64_t mill = b.save_ledger(supplier);
    Ledger stationery;
    stationery.name = "Stationery";
    stationery.grp = b.group_by_name("Indirect Expenses")->id;
    const int64_t purchases = b.save_ledger(stationery);
    const int64_t cash = b.ledger_by_name("Cash")->id;
    // Bill i is for i.00, so the 700 bills come to 245,350.00. Each seventh step also pays out one
    // and a half times its bill, 10.50 at i = 7, and these 100 payments come to 53,025.00. Most of
    // the value stays unpaid, which leaves a list long enough to be paged.
    for (int i = 1; i <= 700; ++i) {
        Voucher v = kit::voucher(b, "Journal", add_days(20250401, i / 3),
                                 {kit::line_of(purchases, 100 * i), kit::line_of(mill, -100 * i)}, mill);
        save_voucher(b, v);
        if (i % 7 == 0) { // part paid
            Voucher p = kit::voucher(b, "Payment", add_days(20250401, i / 3),
                                     {kit::line_of(mill, 150 * i), kit::line_of(cash, -150 * i)}, mill);
            save_voucher(b, p);
        }
    }
    RQuery q;
    q.kind = "payable";
    q.from = app.from;
    q.to = app.to;
    q.today = b.today; // asked on the same day as the screen asks it
    const RTable whole = run_report(b, q);
    // The number of open bills is read from the full run, since it depends on how the payments are
    // set against the bills.
    const size_t open = whole.sections.at(0).rows.size();
    // The list must go well past the first page, because the loop below moves the cursor more than
    // ten rows beyond it.
    ASSERT_GT(open, size_t(kReportFirstPage) + 100);

    MReport* r = host.push(mui::make_mreport(app, q));
    ASSERT_EQ(r->table.sections.size(), 1u);
    EXPECT_EQ(r->table.sections[0].rows.size(), size_t(kReportFirstPage));
    // Here -1 means that more bills follow but their number is not known, unlike the exact count
    // of the day book. The total must cover the bills left out all the same.
    EXPECT_EQ(r->table.unlisted, -1);
    EXPECT_EQ(r->table.sections[0].total.cells, whole.sections[0].total.cells);
    for (int i = 0; i < kReportFirstPage; ++i)
        EXPECT_EQ(r->table.sections[0].rows[size_t(i)].cells, whole.sections[0].rows[size_t(i)].cells);

    int steps = 0;
    while (r->cursor < kReportFirstPage + 10 && steps++ < 100) host.press(VK_NEXT);
    EXPECT_GT(r->cursor, kReportFirstPage);
    EXPECT_EQ(r->table.sections[0].rows.size(), open);
    EXPECT_EQ(r->table.unlisted, 0);

    MReport* s = host.push(mui::make_mreport(app, q));
    EXPECT_EQ(s->table.unlisted, -1);
    s->form.focus_key("q");
    // The text comes from the last row, which the first page does not hold, so the search has to
    // build the rest.
    host.type(whole.sections[0].rows.back().cells[1]);
    EXPECT_EQ(s->table.unlisted, 0);
    // The search filters what is displayed; the table itself keeps all the open bills.
    EXPECT_EQ(s->table.sections[0].rows.size(), open);
}

// On books where the whole list of bills is built behind the wait screen, Export and Print
// hand over the whole list once it is built, without being asked again.
TEST(ModernReport, ExportAndPrintOfALongBillListActWhenItIsBuilt)
{
    shellkit::CompanyApp c;
    constexpr int kBills = 60000;
    shellkit::add_bulk_bills(c.company(), kBills);
    c.open();
    App& app = c.app();
    auto settled = [&] { return shellkit::done_waiting(app); };
    // Opening the company may itself put up a wait, so the app is pumped until that is over.
    // Otherwise the waiting check below could see the wrong wait.
    ASSERT_TRUE(shellkit::pump(app, settled, std::chrono::seconds(60)));
    auto* rec = kit::recording(app);
    ASSERT_NE(rec, nullptr);

    RQuery q;
    q.kind = "payable";
    q.from = 20260401;
    q.to = 20270331;
    // Each pass pushes a new report that starts again from its first page. Keeping the first one
    // would give the second key a list already built, with nothing to wait for.
    for (const char key : {'E', 'P'}) {
        SCOPED_TRACE(std::string(1, key));
        rec->asked.clear();
        app.push(mui::make_mreport(app, q));
        auto* r = dynamic_cast<MReport*>(app.top());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->table.unlisted, -1);
        r->key(Key{.vk = key, .alt = true});
        // The key starts the build and returns. Nothing may reach the recorder yet, as the table
        // at hand is only the first page.
        EXPECT_TRUE(app.waiting());
        EXPECT_TRUE(rec->asked.empty());
        const std::string asked = std::string(key == 'E' ? "export_report" : "print_report") + " Bills Payable";
        // The key is not sent again: the request must be remembered and carried out when the build
        // ends. Both conditions are needed, the wait over and the request recorded.
        ASSERT_TRUE(shellkit::pump(app, [&] { return settled() && rec->was_asked(asked); }, std::chrono::seconds(120)));
        EXPECT_EQ(rec->report.sections.at(0).rows.size(), size_t(kBills));
        EXPECT_EQ(rec->report.unlisted, 0);
        app.pop();
    }
}
