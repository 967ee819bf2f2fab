// Registers and their keys (month paging, F4 month-wise, F6 another voucher
// type), the tax-ledger tests, drill-down and the actions of correction lines.
#include <gtest/gtest.h>

#include "core/db.h"
#include "tests/ui/classic/report_host.h"
#include "ui/classic/framework/menu_screen.h"
#include "ui/classic/vouchers/voucher_screen.h"

namespace {

using test::ReportHost;

// Adds one for each screen on the stack that holds a report query. A count of 1 after F6 or F4
// shows that the new report replaced the old one; a report pushed on top would make it 2.
int stack_reports(const App& app)
{
    int n = 0;
    for (const auto& s : app.screens) n += report_query(s.get()) != nullptr;
    return n;
}

TEST(Register, OpensTheMonthOfTheLatestVoucherAndPagesByMonth)
{
    ReportHost r(20250401);
    // The period is the whole year while the register shows one month of it. F4 must come back to
    // these two dates, not to the month paged to.
    r.app.from = 20250401;
    r.app.to = 20260331;
    // The purchase in December is later than the last sale, so opening on November shows that the
    // month comes from the vouchers of the type asked for.
    r.sale(20250910, 1000);
    r.sale(20251117, 2000);
    r.buy(20251205, 3000);
    open_register(r.app, "Sales");
    ReportScreen* rs = r.top();
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(r.status(),
              "Sales Register: 1-Nov-25 to 30-Nov-25   (F4: month-wise, F6: other voucher type, PgUp / PgDn: month)");
    EXPECT_EQ(rs->query.kind, "daybook");
    EXPECT_EQ(rs->query.vtype, "Sales");
    r.keys("{PGDN}");
    // Both ends move by calendar month: 30-Nov becomes 31-Dec, not 30-Dec.
    EXPECT_EQ(rs->query.from, 20251201);
    EXPECT_EQ(rs->query.to, 20251231);

    // F6, Purchase: the Purchase day book of the same month in its place.
    r.keys("{F6}");
    auto* menu = dynamic_cast<MenuScreen*>(r.app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Change Voucher Type");
    // Holds menu by reference, so after F6 is pressed again and menu is set anew, the same lambda
    // searches the second menu. The pointer returned points into that menu's rows and must not
    // outlive them.
    auto entry = [&menu](const std::string& label) -> const MenuItem* {
        for (const auto& row : menu->shown)
            if (row.label == label) return &row;
        return nullptr;
    };
    ASSERT_NE(entry("Day Book (all voucher types)"), nullptr);
    ASSERT_NE(entry("Purchase"), nullptr);
    entry("Purchase")->action();
    ReportScreen* pu = r.top();
    ASSERT_NE(pu, nullptr);
    EXPECT_EQ(pu->query.vtype, "Purchase");
    EXPECT_EQ(pu->query.from, 20251201);
    EXPECT_EQ(pu->query.to, 20251231);
    EXPECT_EQ(stack_reports(r.app), 1);

    // F4: the month-wise register of the type over the period, again in its place.
    r.keys("{F4}");
    ReportScreen* reg = r.top();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->query.kind, "register");
    EXPECT_EQ(reg->query.vtype, "Purchase");
    EXPECT_EQ(reg->query.from, 20250401);
    EXPECT_EQ(reg->query.to, 20260331);
    EXPECT_EQ(stack_reports(r.app), 1);

    // F6 on a register, first entry absent; all types turns it into the day book.
    r.keys("{F6}");
    menu = dynamic_cast<MenuScreen*>(r.app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(entry("Day Book (all voucher types)"), nullptr);
    // Called directly because this menu has no such entry. The empty type stands for all types,
    // and the kind must change with it, from register to daybook.
    switch_register_type(r.app, reg, reg->query, "");
    EXPECT_EQ(r.top()->query.kind, "daybook");
    EXPECT_EQ(r.top()->query.vtype, "");
}

TEST(Register, WithoutVouchersTheCompanyDateInsideThePeriod)
{
    struct Case {
        int32_t today, from, to;
    };
    // 5-Aug-25 lies in the period and gives August; 5-Jan-27 is past its end and gives the last
    // month, March 2026; 0, no date set, gives the first month, April 2025.
    const Case cases[] = {{20250805, 20250801, 20250831}, {20270105, 20260301, 20260331}, {0, 20250401, 20250430}};
    for (const Case& c : cases) {
        ReportHost r(20250401);
        r.app.from = 20250401;
        r.app.to = 20260331;
        r.app.books.today = c.today;
        open_register(r.app, "Sales");
        EXPECT_EQ(r.top()->query.from, c.from) << c.today;
        EXPECT_EQ(r.top()->query.to, c.to) << c.today;
    }
}

TEST(Register, ATypeOfItsOwnCountsOnlyItself)
{
    ReportHost r;
    sql_exec(r.app.books.db, "INSERT INTO vtypes(name, base) VALUES('Sales GST', 'Sales')");
    // The type went in by plain SQL, so the books read their types again before a voucher of it is
    // posted.
    r.app.books.reload_vtypes();
    // The Sales voucher is the later one: Sales GST opens on May only if the vouchers of its base
    // type are left out.
    r.sale(20260610, 1000);
    r.post("Sales GST", 20260505, r.cash, r.sales, 2000);
    open_register(r.app, "Sales GST");
    EXPECT_EQ(r.top()->query.from, 20260501);
    r.app.pop();
    open_register(r.app, "Sales");
    EXPECT_EQ(r.top()->query.from, 20260601);
    r.app.pop();
    // A name that is no voucher type opens over its base name (usually empty).
    open_register(r.app, "No Such Type");
    EXPECT_NE(r.top(), nullptr);
}

// The latest voucher of the type is found by seeking, type by type: a register of a type
// without vouchers does not read the period's other vouchers.
TEST(Register, FindsTheLatestVoucherWithoutReadingOtherTypes)
{
    ReportHost r;
    sql_exec(r.app.books.db, "INSERT INTO vtypes(name, base) VALUES('Sales GST', 'Sales')");
    r.app.books.reload_vtypes();
    r.post("Sales GST", 20260505, r.cash, r.sales, 2000);
    r.sale(20260610, 1000);
    const std::string sales = std::to_string(r.app.books.vtype_by_name("Sales")->id);
    // One statement adds 20,000 bare Sales vouchers on 15-Jul-26, which makes July the latest
    // Sales month. ANALYZE then gives the query planner figures that match the lopsided table.
    sql_exec(r.app.books.db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
                             "INSERT INTO vouchers(vtype,number,date) SELECT " + sales + ", 'S'||i, 20260715 FROM n; ANALYZE");
    struct Case {
        const char* type;
        int32_t from;
        bool few_steps; // the month opened holds none of the many
    };
    for (const Case& c : {Case{"Credit Note", 20260401, true}, Case{"Sales GST", 20260501, true},
                          Case{"Sales", 20260701, false}}) {
        // Credit Note has no vouchers, so its month follows this date: 2-Apr-26 opens April.
        r.app.books.today = 20260402;
        // The counter keeps running across cases, so the cost of one opening is the difference of
        // two readings.
        const int64_t before = r.app.books.db.vm_steps();
        open_register(r.app, c.type);
        const int64_t steps = r.app.books.db.vm_steps() - before;
        EXPECT_EQ(r.top()->query.from, c.from) << c.type;
        if (c.few_steps) {
            // Reading the 20,000 added rows takes at least a step for each, so a scan of them
            // cannot stay under this limit.
            EXPECT_LT(steps, 20000) << c.type;
        }
        r.app.pop();
    }
}

TEST(TaxLedgers, DutyHeadsComparedWhole)
{
    struct Case {
        std::string duty;
        bool sgst, as_sgst_utgst, as_sgst, as_cgst;
    };
    // The match goes one way: a SGST ledger counts under SGST/UTGST, but a SGST/UTGST ledger does
    // not count under SGST. Case matters, so sgst matches none of them.
    const Case cases[] = {
        {"SGST/UTGST", true, true, false, false}, {"SGST", true, true, true, false},
        {"sgst", false, false, false, false},     {"CGST", false, false, false, true},
        {"", false, false, false, false},
    };
    for (const Case& c : cases) {
        Ledger l;
        l.duty_head = c.duty;
        EXPECT_EQ(is_sgst_ledger(l), c.sgst) << c.duty;
        EXPECT_EQ(is_duty_head_ledger("SGST/UTGST", l), c.as_sgst_utgst) << c.duty;
        EXPECT_EQ(is_duty_head_ledger("SGST", l), c.as_sgst) << c.duty;
        EXPECT_EQ(is_duty_head_ledger("CGST", l), c.as_cgst) << c.duty;
    }
    Ledger none;
    EXPECT_TRUE(is_duty_head_ledger("", none));
}

TEST(Drill, GroupSummaryFromTheBalanceSheetAndBack)
{
    ReportHost r;
    r.sale(20260410, 500000);
    ReportScreen* bs = r.open("bs");
    bs->load();
    // The second group line of the assets' half.
    ASSERT_TRUE(bs->side_by_side());
    int row = -1;
    const auto& rows = bs->table.sections.at(1).rows;
    // Starts at 1 so that the cursor has to move to reach the line, and stops at the first match.
    // rfind at position 0 tests for a prefix.
    for (size_t i = 1; i < rows.size() && row < 0; ++i)
        if (rows[i].drill.rfind("group:", 0) == 0) row = int(i);
    ASSERT_GE(row, 1);
    r.keys("{RIGHT}");
    for (int i = 0; i < row; ++i) r.keys("{DOWN}");
    r.keys("{ENTER}");
    ReportScreen* g = r.top();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->query.kind, "group");
    EXPECT_EQ(g->query.from, bs->query.from);
    r.keys("{ESC}");
    EXPECT_EQ(r.top(), bs);
    // Esc uncovers the same screen object, with its half and the cursor of that half as they were
    // left.
    EXPECT_EQ(bs->section, 1);
    EXPECT_EQ(bs->cursor[1], row);
}

TEST(Drill, VoucherLinesOpenTheVoucherForAlteration)
{
    ReportHost r;
    {
        Tx tx(r.app.books.db);
        // The days wrap after 28 to stay within April. The 57th voucher has i = 56, so it falls on
        // 1-Apr and not on the last line; that is why its row is looked up by drill key below.
        for (int i = 0; i < 57; ++i) r.pay(20260401 + i % 28, 100 + i);
        tx.commit();
    }
    ASSERT_EQ(r.count("SELECT COUNT(*) FROM vouchers WHERE id=57"), 1);
    ReportScreen* rs = r.open("daybook", 20260401, 20260430);
    rs->load();
    const auto& rows = rs->table.sections.at(0).rows;
    int at = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].drill == "voucher:57") at = int(i);
    ASSERT_GE(at, 0);
    r.keys("{HOME}");
    for (int i = 0; i < at; ++i) r.keys("{DOWN}");
    // The report keeps its cursor while the voucher is open, so the second key acts on the same
    // line without moving there again.
    for (const char* keys : {"{ENTER}", "^{ENTER}"}) {
        r.keys(keys);
        const VoucherOnScreen* v = voucher_on_screen(r.app.top());
        ASSERT_NE(v, nullptr) << keys;
        EXPECT_EQ(v->id, 57);
        r.app.pop();
        ASSERT_EQ(r.top(), rs);
    }
}

TEST(Drill, CorrectionLinesOpenWhatIsWrong)
{
    ReportHost r;
    const int64_t v = r.pay(20260405, 1000);
    ReportScreen* rs = r.open("daybook");
    // No item: the voucher; a code longer than any buffer is read whole and safely.
    for (const std::string& key : {"gstfix:" + std::to_string(v) + ":0:0:nohsn",
                                   "gstfix:" + std::to_string(v) + ":0:0:" + std::string(300, 'x')}) {
        rs->gst_fix(key);
        const VoucherOnScreen* on = voucher_on_screen(r.app.top());
        ASSERT_NE(on, nullptr) << key.substr(0, 40);
        EXPECT_EQ(on->id, v);
        r.app.pop();
    }
    // Reverse charge without GSTIN: a pop-up with the two ways out.
    rs->gst_fix("gstfix:" + std::to_string(v) + ":" + std::to_string(r.rent) + ":0:rcm_nogstin");
    auto* menu = dynamic_cast<MenuScreen*>(r.app.top());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->title(), "Correct: reverse charge without GSTIN");
    // The pop-up has to go before the last check, which expects the report itself on top.
    r.app.pop();
    // Nothing readable: nothing opens.
    rs->gst_fix("gstfix:junk");
    EXPECT_EQ(r.top(), rs);
}

}
