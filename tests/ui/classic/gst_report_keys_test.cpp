// The GSTR-3B report reached by keys, headless: the period set with Alt+F2, then the
// Gateway's Display More Reports, GST Reports, GSTR-3B. The report screen opens the
// request for that month; its rows are those the engine builds for the same request.
#include <gtest/gtest.h>

#include "reports/run.h"
#include "tests/kit/gst_fixture.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/reports/report_screen.h"

namespace {

using test::MenusHost;

TEST(GstReportKeys, Gstr3bForAMonthFromTheGateway)
{
    MenusHost h;
    h.open_new_company("GST Traders");
    kit::GstCompany g(h.app.books);
    g.post({.date = 20260410, .party = g.jaipur, .items = {{g.book, 50000}, {g.fan, 100000}}});
    g.post({.date = 20260510, .party = g.jaipur, .items = {{g.fan, 900000}}}); // another month

    h.keys("%{F2}1-4-26{ENTER}30-4-26{ENTER}");
    ASSERT_EQ(h.app.from, 20260401);
    ASSERT_EQ(h.app.to, 20260430);
    h.keys("dg3");
    const RQuery* q = report_query(h.app.top());
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->kind, "gstr3b");
    EXPECT_EQ(q->from, 20260401);
    EXPECT_EQ(q->to, 20260430);

    // The rows of the report asked for, as its builder gives them.
    const RTable t = run_report(h.app.books, *q);
    EXPECT_EQ(t.title, "GSTR-3B");
    ASSERT_EQ(t.sections.size(), 1u);
    const auto& rows = t.sections[0].rows;
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{
                                 "3.1(a) Outward taxable supplies (other than zero rated, nil rated and exempted)",
                                 "1,000.00", "", "90.00", "90.00", ""}));
    EXPECT_EQ(rows[1].cells, (std::vector<std::string>{"3.1(c) Other outward supplies (nil rated, exempted)", "500.00",
                                                       "", "", "", ""}));
    EXPECT_EQ(t.corrections, 0);

    // Esc goes back to the GST menu.
    h.keys("{ESC}");
    EXPECT_EQ(report_query(h.app.top()), nullptr);
}

}
