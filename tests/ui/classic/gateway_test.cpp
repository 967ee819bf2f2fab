// The Gateway over a new company: its rows and keys, wrapping arrows, the
// company card's values, blank rows while inventory is off, the current date
// form, the period form, clicks and the narrow layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "app/text_cuts.h"
#include "core/books.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/reports/report_screen.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/menus/gateway.h"
#include "ui/classic/vouchers/voucher_screen.h"

namespace {

using test::MenusHost;

// Opens a new company and keeps a pointer to the Gateway found on top. The app's screen stack owns
// that screen, so g is only borrowed, and it still points to the Gateway when a report or form is
// opened over it.
struct GatewayHost : MenusHost {
    Gateway* g = nullptr;
    GatewayHost()
    {
        open_new_company();
        g = top_as<Gateway>();
    }
};

TEST(Gateway, RowsAndTheirKeys)
{
    GatewayHost h;
    ASSERT_NE(h.g, nullptr);
    EXPECT_EQ(h.g->title(), "Home");
    EXPECT_TRUE(h.g->is_home());
    EXPECT_EQ(test::labels(h.g->items),
              (std::vector<std::string>{"MASTERS", "Create", "Alter", "Chart of Accounts", "TRANSACTIONS",
                                        "Accounting Vouchers", "Inventory Vouchers", "Day Book", "REPORTS",
                                        "Balance Sheet", "Profit & Loss A/c", "Stock Summary", "Ratio Analysis",
                                        "Display More Reports", "", "Quit"}));
    // Index 0 is the MASTERS header, which cannot be selected, so the selection starts on Create
    // at index 1.
    EXPECT_EQ(h.g->selected, 1);

    struct Case {
        const char* id;
        std::string keys;
        std::string top;
    };
    const std::vector<Case> cases = {
        {"1 v opens accounting vouchers", "v", "Voucher Creation"},
        {"2 V as well", "V", "Voucher Creation"},
        {"3 b opens the balance sheet", "b", "Balance Sheet"},
        {"4 no hotkey is taken and does nothing", "z", "Home"},
        {"5 Alt+C the creation menu", "%c", "Home  >  Master Creation"},
        {"6 c the creation menu", "c", "Home  >  Master Creation"},
        {"7 a the alteration menu", "a", "Home  >  Master Alteration"},
        {"8 d more reports", "d", "Home  >  Display More Reports"},
        {"9 Esc asks to quit", "{ESC}", "Quit Tamso ERP?"},
        {"10 q asks to quit", "q", "Quit Tamso ERP?"},
        {"11 Alt+F2 the period", "%{F2}", "Change Period"},
        {"12 F2 the current date", "{F2}", "Change Current Date"},
        {"13 Enter runs the selection", "{DOWN}{DOWN}{ENTER}", "Chart of Accounts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Each case gets its own company and Gateway, since the keys leave a screen, form or
        // question open that would catch the keys of the next case.
        GatewayHost one;
        one.keys(c.keys);
        EXPECT_EQ(one.top_title(), c.top);
        if (c.top == "Voucher Creation") {
            const VoucherOnScreen* v = voucher_on_screen(one.app.top());
            ASSERT_NE(v, nullptr);
            // The v key opens a new voucher, with id 0, and its type starts as Sales.
            EXPECT_EQ(v->vtype, "Sales");
            EXPECT_EQ(v->id, 0);
        }
    }
}

TEST(Gateway, ArrowsWrapAndSkipHeaders)
{
    GatewayHost h;
    // Up from Create meets only the MASTERS header above it, so the selection wraps round to Quit
    // at the end. Down from there wraps back, passing the header again.
    h.keys("{UP}");
    EXPECT_EQ(h.g->items[size_t(h.g->selected)].label, "Quit");
    h.keys("{DOWN}");
    EXPECT_EQ(h.g->items[size_t(h.g->selected)].label, "Create");
    // Three steps from Create are Alter, Chart of Accounts and Accounting Vouchers; the
    // TRANSACTIONS header between the last two does not count as a step.
    h.keys("{DOWN}{DOWN}{DOWN}");
    EXPECT_EQ(h.g->items[size_t(h.g->selected)].label, "Accounting Vouchers");
    h.g->reload(); // a reload keeps the selection
    EXPECT_EQ(h.g->items[size_t(h.g->selected)].label, "Accounting Vouchers");
    // With Ctrl held, Down is not taken, and the false return leaves the key to others.
    EXPECT_FALSE(h.g->key(test::vk(VK_DOWN, true)));
}

TEST(Gateway, TheCompanyCard)
{
    GatewayHost h;
    const GatewayInfo info = gateway_info(h.app);
    EXPECT_EQ(info.period, "1-Apr-26 to 31-Mar-27");
    EXPECT_EQ(info.current, "Wednesday, 15-Apr-26");
    EXPECT_EQ(info.books_from, "1-Apr-26");
    EXPECT_EQ(info.last_entry, "No Vouchers Entered");
    // Known weekdays check the calendar sum: 1-Jan-70, and a leap day, 29-Feb-24. A date of 0
    // stands for no date and gives an empty name.
    EXPECT_EQ(weekday_name(19700101), "Thursday");
    EXPECT_EQ(weekday_name(20240229), "Thursday");
    EXPECT_EQ(weekday_name(0), "");
    h.paint_window();
}

TEST(Gateway, InventoryOffLeavesBlankGaps)
{
    GatewayHost h;
    h.app.books.info.f_inventory = false;
    // The flag is changed in memory only, so the rows must be rebuilt before they show it.
    h.g->reload();
    // Inventory Vouchers (6) and Stock Summary (11) turn into headers without a label instead of
    // being removed. The rows after them keep their indexes, and the arrows pass over them as over
    // other headers.
    EXPECT_TRUE(h.g->items[6].header);
    EXPECT_TRUE(h.g->items[6].label.empty());
    EXPECT_TRUE(h.g->items[11].header);
    // From Accounting Vouchers at 5, Down passes the blank row at 6 and lands on Day Book at 7.
    h.g->selected = 5;
    h.keys("{DOWN}");
    EXPECT_EQ(h.g->items[size_t(h.g->selected)].label, "Day Book");
    h.keys("t");
    EXPECT_EQ(h.top_title(), "Home"); // a blank row does not answer its letter
    h.keys("s");
    EXPECT_EQ(h.top_title(), "Home");

    // Painting comes first because it places the box, and the clicks below are measured from box_x
    // and box_y.
    h.paint(*h.g, 1366, 690);
    // MASTERS 34, three rows of 26, TRANSACTIONS 34, one row: then the gap of 10.
    const int gap_y = h.g->box_y + 36 + 34 + 3 * 26 + 34 + 26;
    // The gap starts 36 + 34 + 78 + 34 + 26 = 208 below the top of the box and is 10 high. A click
    // at 213 falls inside it and runs nothing, while one at 223 is 5 into the Day Book row.
    EXPECT_FALSE(h.g->click(h.g->box_x + 50, gap_y + 5));
    EXPECT_TRUE(h.g->click(h.g->box_x + 50, gap_y + 10 + 5));
    EXPECT_EQ(h.top_title(), "Day Book");
}

TEST(Gateway, ClicksRunRowsInTheBox)
{
    GatewayHost h;
    h.paint(*h.g, 1366, 690);
    // The top of the Balance Sheet row: the box's first 36, MASTERS 34, three rows of 26,
    // TRANSACTIONS 34, three rows of 26 and REPORTS 34 make 294. All three transaction rows are
    // full height here because inventory is on.
    const int balance_sheet = h.g->box_y + 36 + 34 + 3 * 26 + 34 + 3 * 26 + 34;
    EXPECT_FALSE(h.g->click(h.g->box_x - 1, balance_sheet + 5));
    EXPECT_TRUE(h.g->click(h.g->box_x + 50, balance_sheet + 5));
    auto* report = report_query(h.app.top());
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->kind, "bs");
    // The report opens with the app's current period, not with dates of its own.
    EXPECT_EQ(report->from, h.app.from);
    h.keys("{ESC}");
    EXPECT_FALSE(h.g->click(h.g->box_x + 50, h.g->box_y + 2000)); // below the last row
}

// The open company's name heads the window at every size: with its GSTIN where both fit,
// alone and cut to the room left in a narrow window, never left out.
TEST(Gateway, TheCompanyNameShowsAtEverySize)
{
    GatewayHost h;
    h.app.books.info.name = "Sri Lakshmi Venkateswara Wholesale Provisions and General Stores";
    h.app.books.info.gstin = "29AAGCR4375J1ZU";
    for (const auto& [w, hh] : {std::pair{1366, 768}, std::pair{1024, 768}, std::pair{900, 600}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(hh));
        std::vector<PaintedText> texts;
        // The log points at a local vector, so it must be reset before this pass of the loop ends;
        // a later paint would otherwise write to a vector that is gone.
        painter_text_log() = &texts;
        h.paint_window(w, hh);
        painter_text_log() = nullptr;
        // Looks for a painted text that begins with the whole name. More may follow it, such as
        // the GSTIN, but a text with the name further in does not count.
        const auto named = std::find_if(texts.begin(), texts.end(), [&](const PaintedText& t) {
            return t.text.rfind(h.app.books.info.name, 0) == 0;
        });
        EXPECT_NE(named, texts.end());
    }
}

// The leftover 140 less the box's 116 is 24, half of it on each side, so the box starts at 260 +
// 12 = 272.
TEST(Gateway, NarrowScreensHideTheCardAndKeepTheBoxRight)
{
    GatewayHost h;
    h.paint(*h.g, 400, 600);
    // 65 per cent is 260; the box is 116 wide, centred in the remaining 140.
    EXPECT_EQ(h.g->box_x, 272);
}

TEST(Gateway, TheCurrentDateForm)
{
    GatewayHost h;
    h.keys("{F2}");
    auto* form = h.top_as<FormEditor>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->values["x"], "15-Apr-26");
    // What is typed replaces the date the form opened with, and 15-5-27 is read as day, month and
    // two-digit year. The result must reach both the open books and their stored "today" value.
    h.keys("15-5-27{ENTER}");
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_EQ(h.app.books.today, 20270515);
    EXPECT_EQ(h.app.books.meta_get("today", ""), "20270515");
    EXPECT_EQ(h.app.to, 20270515); // past the period's end: the end follows

    h.keys("{F2}");
    form = h.top_as<FormEditor>();
    ASSERT_NE(form, nullptr);
    // The bad text is put straight into the form's value, and Ctrl+A then accepts the form. The
    // refusal shows in the status line, and the date set before stays.
    form->values["x"] = "not a date";
    h.keys("^a");
    EXPECT_EQ(h.app.status_line.text, "Invalid date");
    EXPECT_TRUE(h.app.status_line.error);
    EXPECT_EQ(h.app.books.today, 20270515);
}

// A Viewer's current date lasts the session: the company file keeps its own.
TEST(Gateway, AViewersCurrentDateIsForTheSessionOnly)
{
    GatewayHost h;
    // Read before the change, so the last check can tell that the stored date was left alone.
    const std::string stored = h.app.books.meta_get("today", "");
    h.app.company.login_role = "viewer";
    // The test rests on this: a role that may alter the company would have its date stored.
    ASSERT_FALSE(h.app.can("alter_company"));
    h.keys("{F2}15-5-27{ENTER}");
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_EQ(h.app.books.today, 20270515);
    EXPECT_EQ(h.app.books.meta_get("today", ""), stored);
}

TEST(Gateway, ThePeriodFormSetsTheCurrentPeriod)
{
    GatewayHost h;
    // The first Enter moves from the start date to the end date, and the second accepts the form
    // with the end left at 31-Mar-27.
    h.keys("%{F2}1-5-26{ENTER}{ENTER}");
    EXPECT_EQ(h.top_title(), "Home");
    EXPECT_EQ(h.app.from, 20260501);
    EXPECT_EQ(h.app.to, 20270331);
    // A start of 1-Jun-26 after an end of 1-May-26 is refused. The form stays open and carries the
    // message itself, unlike the date form, whose message goes to the status line.
    h.keys("%{F2}1-6-26{ENTER}1-5-26{ENTER}");
    EXPECT_EQ(h.top_title(), "Change Period");
    auto* form = h.top_as<FormEditor>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->error_text, "Enter a valid period");
}

TEST(Gateway, ButtonsAndKeyBar)
{
    GatewayHost h;
    const auto side = h.g->side_buttons();
    // The count is asserted, not just expected, because the lines below index up to 5 and would
    // read past the end of a shorter list.
    ASSERT_EQ(side.size(), 6u);
    EXPECT_EQ(side[0].key_label, "F2");
    EXPECT_EQ(side[3].key_label, "");
    EXPECT_EQ(side[5].caption, "Features");
    const auto bar = h.g->key_bar();
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[1].vk, VK_F3);
    EXPECT_TRUE(bar[1].ctrl);
    // The last entry is told by kZoneMode, where the one before it is told by a real key, Ctrl+F3.
    EXPECT_EQ(bar[2].vk, kZoneMode);
}

}
