// The report screen's load: options read per screen, dropped zero lines, the
// percentage column, a failing run, the permission to view reports on every
// route, and painting without a fault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/painter.h"
#include "app/palette.h"
#include "app/text_cuts.h"
#include "core/db.h"
#include "platform/canvas.h"
#include "core/party_nets.h"
#include "reports/day_figures.h"
#include "reports/run.h"
#include "tests/app/shell_kit.h"
#include "tests/ui/classic/report_host.h"
#include "ui/classic/config/config_form.h"
#include "ui/classic/framework/form_editor.h"
#include "util/text.h"

namespace {

using test::ReportHost;

bool has_drill_rows(const RTable& t)
{
    for (const auto& s : t.sections)
        for (const auto& r : s.rows)
            if (!r.drill.empty()) return true;
    return false;
}

TEST(ReportLoad, OpensOverTheCurrentPeriodCondensed)
{
    ReportHost r;
    RQuery q;
    q.kind = "daybook";
    q.detailed = true;
    r.app.push(make_report_screen(r.app, q));
    ReportScreen* rs = r.top();
    ASSERT_NE(rs, nullptr);
    EXPECT_FALSE(rs->loaded);  // nothing runs before the first use
    EXPECT_EQ(rs->query.from, r.app.from);
    EXPECT_EQ(rs->query.to, r.app.to);
    EXPECT_FALSE(rs->query.detailed);
    EXPECT_EQ(rs->title(), "Day Book");
    EXPECT_TRUE(rs->loaded);
}

TEST(ReportLoad, ZeroLinesTrialBalanceDropsDayBookKeeps)
{
    ReportHost r;
    r.pay(20260411, 10000);
    r.post("Journal", 20260412, r.cash, r.rent, 10000);  // Rent back to nothing
    ReportScreen* tb = r.open("tb");
    ASSERT_EQ(tb->table.sections.size(), 1u);
    const auto& h = tb->table.sections[0].headers;
    EXPECT_EQ(std::vector<std::string>(h.end() - 2, h.end()), (std::vector<std::string>{"Debit", "Credit"}));

    // The Group Summary drops Rent, whose amounts are all nil, until told to show it.
    RQuery q;
    q.kind = "group";
    q.id = r.app.books.group_by_name("Indirect Expenses")->id;
    r.app.push(make_report_screen(r.app, q));
    ReportScreen* g = r.top();
    g->load();
    EXPECT_FALSE(has_drill_rows(g->table));
    r.app.books.meta_set("cfg.report.group.zero", "Yes");
    g->load();
    EXPECT_TRUE(has_drill_rows(g->table));

    // The day book's option defaults to showing them.
    ReportScreen* db = r.open("daybook");
    bool zero_default = false;
    for (const auto& o : db->options())
        if (o.key == "zero") zero_default = o.def == "Yes";
    EXPECT_TRUE(zero_default);
    EXPECT_TRUE(has_drill_rows(db->table));
}

TEST(ReportOptions, RunningBalanceOfTheSalesRegisterOnly)
{
    ReportHost r;
    r.sale(20260405, 10000);
    open_register(r.app, "Sales");
    ReportScreen* rs = r.top();
    ASSERT_NE(rs, nullptr);
    EXPECT_EQ(rs->options_prefix(), "report.daybook.Sales");
    r.keys("{F12}");
    auto* f = dynamic_cast<FormEditor*>(r.app.top());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->values["running"], "No");
    f->values["running"] = "Yes";
    f->first_field();
    r.keys("^a");
    EXPECT_EQ(r.top(), rs);
    EXPECT_EQ(r.app.books.meta_get("cfg.report.daybook.Sales.running", "?"), "Yes");
    EXPECT_TRUE(rs->query.running);
    EXPECT_EQ(r.app.books.meta_get("cfg.report.daybook.Purchase.running", "unset"), "unset");
    r.app.pop();
    open_register(r.app, "Purchase");
    r.top()->load();
    EXPECT_FALSE(r.top()->query.running);
    // The month-wise register runs with the balance unless told otherwise.
    RQuery q;
    q.kind = "register";
    q.vtype = "Sales";
    r.app.push(make_report_screen(r.app, q));
    r.top()->load();
    EXPECT_TRUE(r.top()->query.running);
}

TEST(ReportOptions, ProfitAndLossPercentagesOfSales)
{
    ReportHost r;
    r.sale(20260405, 20000000);  // 2,00,000.00
    r.buy(20260406, 5000000);    // 50,000.00
    r.app.books.meta_set("cfg.report.pl.pct", "Yes");
    ReportScreen* rs = r.open("pl");
    rs->load();
    ASSERT_TRUE(rs->error.empty()) << rs->error;
    bool found = false;
    for (const auto& s : rs->table.sections) {
        ASSERT_EQ(s.headers.back(), "%");
        for (const auto& row : s.rows) {
            if (row.cells.size() < 2) continue;
            const std::string& amount = row.cells[row.cells.size() - 2];
            if (amount == "50,000.00") {
                EXPECT_EQ(row.cells.back(), "25.00%");
                found = true;
            }
            if (amount == "2,00,000.00") {
                EXPECT_EQ(row.cells.back(), "100.00%");
            }
            if (trim(amount).empty()) {
                EXPECT_EQ(row.cells.back(), "");
            }
        }
    }
    EXPECT_TRUE(found);
}

TEST(ReportLoad, AFailingRunShowsTheTitleAndTheMessage)
{
    ReportHost r;
    r.pay(20260405, 10000);
    ReportScreen* rs = r.open("daybook", 20260401, 20260430);
    sql_exec(r.app.books.db, "ALTER TABLE vouchers RENAME TO vouchers_away");
    rs->load();
    EXPECT_EQ(rs->title(), "Day Book");
    EXPECT_TRUE(rs->table.sections.empty());
    EXPECT_NE(rs->error.find("vouchers"), std::string::npos) << rs->error;
    // The message is drawn in red under the header.
    plat::Canvas canvas(1366, 690);
    Painter painter(canvas, 1.0);
    rs->paint(painter, Rect{0, 0, 1366, 690});
    int red = 0;
    for (int y = 50; y < 72; ++y)
        for (int x = 20; x < 600; ++x) red += canvas.pixel(x, y) == Palette::error;
    EXPECT_GT(red, 20);
    // The screen stays usable: the next period loads once the books are right again.
    sql_exec(r.app.books.db, "ALTER TABLE vouchers_away RENAME TO vouchers");
    r.keys("{PGUP}");
    EXPECT_TRUE(rs->error.empty());
    EXPECT_EQ(rs->query.from, 20260301);
    EXPECT_EQ(r.top(), rs);
}

TEST(ReportLoad, ViewingReportsNeedsThePermissionOnEveryRoute)
{
    ReportHost r;
    r.app.company.login_role = "data_entry";
    r.app.company.online.perms = {"enter_vouchers"};
    RQuery q;
    q.kind = "tb";
    EXPECT_THROW(make_report_screen(r.app, q), std::runtime_error);
    EXPECT_THROW(open_register(r.app, "Sales"), std::runtime_error);
    const Screen* before = r.app.top();
    // Go To: the refusal reaches the status line.
    r.keys("%gTrial Balance{ENTER}");
    EXPECT_EQ(r.top(), nullptr);
    EXPECT_NE(r.status().find("cannot view reports"), std::string::npos) << r.status();
    while (r.app.top() != before) r.app.pop();

    r.app.company.online.perms.insert("view_reports");
    EXPECT_NO_THROW(make_report_screen(r.app, q));
}

// A long Day Book or ledger account opens on its first page with the whole total; the
// first key (but Esc) builds the rest, and the screen stays whole after that.
TEST(ReportLoad, ALongRegisterOpensOnItsFirstPageAndAKeyBuildsTheRest)
{
    ReportHost r;
    const int count = 850; // more than four pages: a ledger with fewer is read whole
    for (int i = 0; i < count; ++i) r.pay(20260401 + i % 28, 1000 + i);
    for (const char* kind : {"daybook", "ledger"}) {
        SCOPED_TRACE(kind);
        RQuery q;
        q.kind = kind;
        q.id = std::string(kind) == "ledger" ? r.cash : 0;
        q.from = 20260401;
        q.to = 20260430;
        RTable whole = run_report(r.app.books, q);
        r.app.push(make_report_screen(r.app, q));
        ReportScreen* rs = r.top();
        rs->load();
        const RSection& first = rs->table.sections[0];
        EXPECT_GT(rs->table.unlisted, 0);
        EXPECT_EQ(int64_t(first.rows.size()) + rs->table.unlisted, count);
        EXPECT_EQ(std::vector<std::string>(first.total.cells.begin() + 1, first.total.cells.end()),
                  whole.sections[0].total.cells);
        EXPECT_EQ(first.rows[0].cells[0], "1");
        r.h.paint(*rs, 1366, 690);
        r.keys("{DOWN}");
        EXPECT_EQ(rs->table.unlisted, 0);
        EXPECT_EQ(int(rs->table.sections[0].rows.size()), count);
        EXPECT_EQ(rs->cursor[0], 1);
        rs->resume();
        EXPECT_EQ(int(rs->table.sections[0].rows.size()), count);
        r.app.pop();
    }
}

// The Sales Register that Go To opens (the last month with a sale) opens on its first page
// too, with the whole month's total, and a key builds the rest.
TEST(ReportLoad, TheRegisterOfGoToOpensOnItsFirstPage)
{
    ReportHost r;
    const int count = 230;
    for (int i = 0; i < count; ++i) {
        r.sale(20260501 + i % 31, 1000 + i);
        r.pay(20260501 + i % 31, 500 + i);
    }
    for (int i = 0; i < 5; ++i) r.sale(20260410 + i, 700);
    open_register(r.app, "Sales");
    ReportScreen* rs = r.top();
    ASSERT_NE(rs, nullptr);
    rs->title();
    EXPECT_EQ(rs->query.from, 20260501);
    EXPECT_EQ(rs->query.to, 20260531);
    RQuery q = rs->query;
    const RTable whole = run_report(r.app.books, q);
    const RSection& first = rs->table.sections[0];
    EXPECT_EQ(rs->table.unlisted, count - 200);
    EXPECT_EQ(int64_t(first.rows.size()) + rs->table.unlisted, count);
    EXPECT_EQ(std::vector<std::string>(first.total.cells.begin() + 1, first.total.cells.end()),
              whole.sections[0].total.cells);
    r.h.paint(*rs, 1366, 690);
    r.keys("{DOWN}");
    EXPECT_EQ(rs->table.unlisted, 0);
    EXPECT_EQ(int(rs->table.sections[0].rows.size()), count);
    r.app.pop();
}

// Bills Payable of many open bills opens on its first page with the whole total; moving
// through it and typing build no more than a page, a longer one comes as the cursor nears the
// page's end, and End builds the whole list.
TEST(ReportLoad, LongBillsPayablePageAsTheCursorMoves)
{
    ReportHost r;
    const int64_t mill = r.ledger("Mill Supplies", "Sundry Creditors");
    Books& b = r.app.books;
    for (int i = 1; i <= 900; ++i) {
        const int32_t date = add_days(20260401, i / 3);
        Voucher bill = kit::voucher(b, "Journal", date, {kit::line_of(r.rent, 100 * i), kit::line_of(mill, -100 * i)}, mill);
        save_voucher(b, bill);
        if (i % 30 == 0) {
            Voucher paid = kit::voucher(b, "Payment", date, {kit::line_of(mill, 10 * i), kit::line_of(r.cash, -10 * i)}, mill);
            save_voucher(b, paid);
        }
    }
    RQuery q;
    q.kind = "payable";
    q.from = 20260401;
    q.to = 20270331;
    q.today = r.app.books.today; // asked on the same day as the screen asks it
    const RTable whole = run_report(r.app.books, q);
    const size_t open = whole.sections.at(0).rows.size();
    ASSERT_GT(open, size_t(kReportFirstPage) * 4);

    ReportScreen* rs = r.open("payable", q.from, q.to);
    ASSERT_NE(rs, nullptr);
    auto rows = [&] { return rs->table.sections.at(0).rows.size(); };
    EXPECT_EQ(rows(), size_t(kReportFirstPage));
    EXPECT_EQ(rs->table.unlisted, -1);
    const std::vector<std::string> total = rs->table.sections[0].total.cells;
    EXPECT_EQ(std::vector<std::string>(total.begin() + 1, total.end()), whole.sections[0].total.cells);
    r.h.paint(*rs, 1366, 690);

    // Down, Ctrl+PgDn, Home, a letter and Shift: still the first page.
    r.keys("{DOWN}{DOWN}^{PGDN}{HOME}{DOWN}a");
    EXPECT_EQ(rows(), size_t(kReportFirstPage));
    EXPECT_EQ(rs->table.unlisted, -1);
    EXPECT_EQ(rs->cursor[0], 1);
    for (int i = 0; i < kReportFirstPage; ++i)
        EXPECT_EQ(std::vector<std::string>(rs->table.sections[0].rows[size_t(i)].cells.begin() + 1,
                                           rs->table.sections[0].rows[size_t(i)].cells.end()),
                  whole.sections[0].rows[size_t(i)].cells);

    // Near the page's end a longer page comes, the cursor where it was.
    int steps = 0;
    while (rs->cursor[0] < kReportFirstPage + 10 && steps++ < 100) r.keys("^{PGDN}");
    EXPECT_GT(rs->cursor[0], kReportFirstPage);
    EXPECT_EQ(rows(), size_t(kReportFirstPage) * 4);
    EXPECT_EQ(rs->table.unlisted, -1);

    // End shows the whole list's last page, without building the rest, on its last line.
    auto tail_equals_whole = [&] {
        const size_t n = rows();
        for (size_t i = 0; i < n; ++i)
            EXPECT_EQ(std::vector<std::string>(rs->table.sections[0].rows[i].cells.begin() + 1,
                                               rs->table.sections[0].rows[i].cells.end()),
                      whole.sections[0].rows[open - n + i].cells)
                << i;
    };
    r.keys("{END}");
    EXPECT_EQ(rows(), size_t(kReportFirstPage));
    EXPECT_EQ(rs->table.unlisted, -1);
    EXPECT_EQ(rs->cursor[0], kReportFirstPage - 1);
    tail_equals_whole();
    EXPECT_EQ(std::vector<std::string>(rs->table.sections[0].total.cells.begin() + 1,
                                       rs->table.sections[0].total.cells.end()),
              whole.sections[0].total.cells);
    r.h.paint(*rs, 1366, 690);

    // Near its top a longer page from the end comes, the cursor on the same line.
    const std::vector<std::string> at_line = rs->table.sections[0].rows[kReportFirstPage - 1 - 140].cells;
    r.keys("^{PGUP}^{PGUP}^{PGUP}^{PGUP}^{PGUP}^{PGUP}^{PGUP}");
    EXPECT_EQ(rows(), size_t(kReportFirstPage) * 4);
    EXPECT_EQ(rs->cursor[0], kReportFirstPage * 4 - 1 - 140);
    EXPECT_EQ(rs->table.sections[0].rows[size_t(rs->cursor[0])].cells, at_line);
    tail_equals_whole();

    // Home goes back to the first page; End again to the last line.
    r.keys("{HOME}");
    EXPECT_EQ(rows(), size_t(kReportFirstPage));
    EXPECT_EQ(rs->cursor[0], 0);
    EXPECT_EQ(rs->table.sections[0].rows[0].cells[0], "1");
    r.keys("{END}");
    EXPECT_EQ(rs->cursor[0], kReportFirstPage - 1);
    tail_equals_whole();

    // A key that works on the whole list builds it, the cursor on the same line.
    r.keys("{UP}");
    const std::vector<std::string> last_but_one = whole.sections[0].rows[open - 2].cells;
    rs->key(Key{.vk = VK_SPACE, .ctrl = true}); // select all
    EXPECT_EQ(rows(), open);
    EXPECT_EQ(rs->table.unlisted, 0);
    EXPECT_EQ(rs->cursor[0], int(open) - 2);
    EXPECT_EQ(rs->table.sections[0].rows[open - 2].cells[0], std::to_string(open - 1));
    r.app.pop();
}

// Bills Payable of a party with more open bills than a screen builds at once: its first and
// last pages come at once; the whole list, which a key that works on all of it asks for, is
// built behind the wait screen, and the key acts when it is, the cursor where it was.
TEST(ReportLoad, TheWholeOfALongBillListIsBuiltBehindTheWaitScreen)
{
    shellkit::CompanyApp c;
    constexpr int kBills = 60000;
    shellkit::add_bulk_bills(c.company(), kBills);
    c.open();
    App& app = c.app();
    auto settled = [&] { return shellkit::done_waiting(app); };
    ASSERT_TRUE(shellkit::pump(app, settled, std::chrono::seconds(60)));

    RQuery q;
    q.kind = "payable";
    q.from = 20260401;
    q.to = 20270331;
    app.push(make_report_screen(app, q));
    auto* rs = dynamic_cast<ReportScreen*>(app.top());
    ASSERT_NE(rs, nullptr);
    rs->title();
    auto rows = [&] { return rs->table.sections.empty() ? size_t(0) : rs->table.sections[0].rows.size(); };
    EXPECT_FALSE(app.waiting());
    EXPECT_EQ(rows(), size_t(kReportFirstPage));
    rs->key(Key{.vk = VK_END});
    rs->key(Key{.vk = VK_UP});
    EXPECT_FALSE(app.waiting());
    EXPECT_EQ(rows(), size_t(kReportFirstPage));
    ASSERT_EQ(rs->cursor[0], kReportFirstPage - 2);
    const std::vector<std::string>& at = rs->table.sections[0].rows[size_t(kReportFirstPage - 2)].cells;
    const std::vector<std::string> line(at.begin() + 1, at.end());

    rs->key(Key{.vk = VK_SPACE, .ctrl = true}); // select all
    EXPECT_TRUE(app.waiting());
    EXPECT_TRUE(rs->selected.empty());
    ASSERT_TRUE(shellkit::pump(app, [&] { return settled() && !rs->building && rows() > 0; }, std::chrono::seconds(120)));
    ASSERT_EQ(rows(), size_t(kBills));
    EXPECT_EQ(rs->table.unlisted, 0);
    EXPECT_EQ(rs->selected.size(), size_t(kBills));
    ASSERT_EQ(rs->cursor[0], kBills - 2);
    const std::vector<std::string>& now = rs->table.sections[0].rows[size_t(kBills - 2)].cells;
    EXPECT_EQ(std::vector<std::string>(now.begin() + 1, now.end()), line);
    app.pop();
}

TEST(ReportPaint, SideBySideBalanceSheetAndALongDayBook)
{
    ReportHost r;
    for (int i = 0; i < 60; ++i) r.pay(20260401 + i % 28, 1000 + i);
    r.sale(20260410, 500000);
    ReportScreen* bs = r.open("bs");
    r.h.paint(*bs);
    EXPECT_TRUE(bs->side_by_side());
    r.keys("{RIGHT}");
    EXPECT_EQ(bs->section, 1);
    r.app.books.meta_set("cfg.report.bs.vertical", "Yes");
    EXPECT_FALSE(bs->side_by_side());
    r.app.pop();

    ReportScreen* db = r.open("daybook", 20260401, 20260430);
    r.h.paint(*db, 1366, 690);
    // Moving past the last visible row scrolls by one.
    const int v = ReportScreen::visible_rows(db->table.sections[0], 690 - 48);
    ASSERT_LT(v, 60);
    for (int i = 0; i < v; ++i) r.keys("{DOWN}");
    r.h.paint(*db, 1366, 690);
    EXPECT_EQ(db->top[0], 1);
    r.keys("{END}");
    r.h.paint(*db, 1366, 690);
    EXPECT_EQ(db->cursor[0], int(db->table.sections[0].rows.size()) - 1);
    r.app.pop();

    // A ledger's own header, a stacked Balance Sheet moving as one list, a GST return's banner.
    RQuery q;
    q.kind = "ledger";
    q.id = r.cash;
    r.app.push(make_report_screen(r.app, q));
    r.h.paint(*r.top());
    r.app.pop();
    ReportScreen* vertical = r.open("bs");
    EXPECT_FALSE(vertical->per_section());
    r.keys("{END}");
    r.h.paint(*vertical);
    EXPECT_EQ(size_t(vertical->flat_cursor), vertical->all_lines().size() - 1);
    r.app.pop();
    ReportScreen* gst = r.open("gstr3b");
    EXPECT_GE(gst->table.corrections, 0);
    r.h.paint(*gst);
}

}

namespace {

// Bills Receivable opened on a day inside the period ages the bills as at that day:
// a bill of that day is not overdue, one of 4-Apr-26 by the days since.
TEST(ReportLoad, BillsReceivableAgesAsAtTodayWithinThePeriod)
{
    ReportHost r;
    const int64_t ram = r.ledger("Ram Stores", "Sundry Debtors");
    r.post("Sales", 20260404, ram, r.sales, 10000);
    r.post("Sales", 20261217, ram, r.sales, 20000);
    r.app.books.today = 20261217;
    ReportScreen* rs = r.open("receivable");
    ASSERT_NE(rs, nullptr);
    ASSERT_EQ(rs->table.sections.size(), 1u);
    std::vector<std::string> got;
    for (const RRow& row : rs->table.sections[0].rows) got.push_back(row.cells[1] + "|" + row.cells.back());
    EXPECT_EQ(got, (std::vector<std::string>{"4-Apr-26|257", "17-Dec-26|"}));
}

// Party names of about ninety characters, alike but for their end, read whole in
// the Day Book's particulars at two window sizes in both colour sets: on one
// line, or uncut on lines one under the other at the same left edge.
TEST(ReportPaint, NinetyCharacterNamesShowWholeInTheDayBook)
{
    const std::string patil = "Patil Brothers Wholesale Grocery and General Merchants Pune Maharashtra Market Yard";
    const std::vector<std::string> names = {patil + " Branch 1", patil + " Branch 2"};
    ReportHost r;
    for (const std::string& n : names) r.post("Sales", 20260405, r.ledger(n, "Sundry Debtors"), r.sales, 12345678);
    auto whole = [](const std::vector<PaintedText>& texts, const std::string& name) {
        for (size_t i = 0; i < texts.size(); ++i) {
            if (texts[i].cut || name.rfind(texts[i].text, 0) != 0) continue;
            std::string joined = texts[i].text;
            for (size_t j = i + 1; j < texts.size() && joined.size() < name.size(); ++j) {
                const PaintedText& b = texts[j];
                if (b.cut || b.x != texts[i].x || b.y <= texts[j - 1].y || name.rfind(joined + " " + b.text, 0) != 0) break;
                joined += " " + b.text;
            }
            if (joined == name) return true;
        }
        return false;
    };
    ReportScreen* db = r.open("daybook", 20260401, 20260430);
    ASSERT_NE(db, nullptr);
    const struct {
        int w, h;
    } sizes[] = {{1366, 768}, {900, 600}};
    for (const auto& size : sizes)
        for (bool dark : {false, true}) {
            const std::string tag =
                std::string(dark ? "dark-" : "light-") + std::to_string(size.w) + "x" + std::to_string(size.h);
            SCOPED_TRACE(tag);
            apply_theme("Default", dark);
            plat::Canvas canvas(size.w, size.h);
            std::vector<PaintedText> texts;
            painter_text_log() = &texts;
            r.app.paint(canvas, size.w, size.h);
            painter_text_log() = nullptr;
            if (const char* dir = std::getenv("TAMSO_GALLERY_DIR"))
                canvas.save_png(std::string(dir) + "/classic-daybook-" + tag + ".png");
            for (const std::string& n : names) EXPECT_TRUE(whole(texts, n)) << n;
        }
    apply_theme("Default", false);
    r.app.pop();
}

}
