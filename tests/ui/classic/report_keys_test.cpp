// The report screen's keys: range selection, copying, paging through periods,
// Esc, select all, hiding lines (kept by the line itself), and the side buttons.
#include <SDL.h>
#include <gtest/gtest.h>

#include "core/voucher_delete.h"
#include "platform/clipboard.h"
#include "tests/ui/classic/report_host.h"
#include "ui/classic/print/print_report.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/text.h"

namespace {

using test::ReportHost;

// The clipboard lives with SDL's video subsystem (the offscreen driver here).
class ReportKeys : public ::testing::Test {
protected:
    // SDL counts how often a subsystem is initialised, so this call and the quit in TearDown must
    // stay paired. The fatal assertion keeps the test body from running without video, where the
    // clipboard could not work.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(ReportKeys, DayBookSelectCopyPageAndLeave)
{
    ReportHost r(20250401);
    for (int i = 1; i <= 10; ++i) r.pay(20250400 + i, 10000 * i);
    ReportScreen* rs = r.open("daybook", 20250401, 20260331);
    ASSERT_NE(rs, nullptr);
    ASSERT_GE(rs->table.sections.at(0).rows.size(), 8u);

    // The cursor starts on row 0, so three plain Downs reach row 3. Each Shift+Down then stretches
    // the range by one row, to row 6, which makes 3, 4, 5 and 6, or four lines.
    r.keys("{DOWN}{DOWN}{DOWN}+{DOWN}+{DOWN}+{DOWN}");
    EXPECT_EQ(r.status(), "4 lines selected");
    EXPECT_EQ(rs->selected, (std::set<LineRef>{{0, 3}, {0, 4}, {0, 5}, {0, 6}}));

    r.keys("^c");
    std::string want;
    // Builds the expected copy from the same cells the table holds: trimmed, joined by tabs, with
    // a CRLF after each row including the last.
    for (int row = 3; row <= 6; ++row) {
        const auto& cells = rs->table.sections[0].rows[size_t(row)].cells;
        for (size_t i = 0; i < cells.size(); ++i) want += (i ? "\t" : "") + trim(cells[i]);
        want += "\r\n";
    }
    EXPECT_EQ(plat::clipboard_text(), want);
    EXPECT_NE(want.find("\t4\t"), std::string::npos) << want;  // the serial number column leads
    EXPECT_EQ(r.status(), "4 line(s) copied");

    // A range ends with any other key; the next range adds to the selection.
    r.keys("{DOWN}+{DOWN}");
    // Down goes from row 6 to 7 and Shift+Down on to 8, so rows 7 and 8 join 3 to 6: 4 + 2 = 6.
    EXPECT_EQ(rs->selected.size(), 6u);

    // Esc works in two stages. With lines selected it only clears them and the report stays open;
    // the later Esc, with nothing selected, closes the screen.
    r.keys("{ESC}");
    EXPECT_EQ(r.status(), "Selection cleared");
    EXPECT_EQ(r.top(), rs);
    r.keys("{PGDN}");
    EXPECT_EQ(r.status(), "1-Apr-26 to 31-Mar-27   (Page Up: previous, Page Down: next)");
    r.keys("{ESC}");
    EXPECT_EQ(r.top(), nullptr);
}

TEST(ReportPeriod, PageUpAndDownStepByTheSpan)
{
    struct Case {
        int32_t from, to;
        int dir;
        int32_t want_from, want_to;
    };
    // Ten days step by ten days, so 10 to 19 January is followed by 20 to 29. A period that starts
    // on the first of a month steps by calendar months instead: January leads to February with its
    // 28 days, and 1 April to 15 June counts as three months, so the next one is the full July to
    // September.
    const Case cases[] = {
        {20250401, 20260331, +1, 20260401, 20270331},
        {20260110, 20260119, +1, 20260120, 20260129},
        {20260110, 20260119, -1, 20251231, 20260109},
        {20260101, 20260131, +1, 20260201, 20260228},
        {20260101, 20260131, -1, 20251201, 20251231},
        {20260401, 20260630, +1, 20260701, 20260930},
        {20260401, 20260615, +1, 20260701, 20260930},
        {20260301, 20260331, -1, 20260201, 20260228},
    };
    ReportHost r;
    for (const Case& c : cases) {
        // The host's books begin on 1-Apr-26, yet several cases lie before that or page to dates
        // before it: paging is not clamped to the books' start.
        ReportScreen* rs = r.open("daybook", c.from, c.to);
        r.keys(c.dir > 0 ? "{PGDN}" : "{PGUP}");
        EXPECT_EQ(rs->query.from, c.want_from) << c.from << ".." << c.to;
        EXPECT_EQ(rs->query.to, c.want_to) << c.from << ".." << c.to;
        EXPECT_EQ(r.status(), fmt_date(c.want_from) + " to " + fmt_date(c.want_to) +
                                  "   (Page Up: previous, Page Down: next)");
        r.app.pop();
    }
}

TEST(ReportSelection, SelectAllTwiceAndEsc)
{
    ReportHost r;
    // The remainder keeps the dates within 1 to 28 April. Payments 28, 29 and 30 wrap round to the
    // 1st, 2nd and 3rd, so all thirty fall inside the period opened below.
    for (int i = 1; i <= 30; ++i) r.pay(20260401 + (i % 28), 1000 * i);
    ReportScreen* rs = r.open("daybook", 20260401, 20260430);
    size_t lines = 0;
    for (const auto& s : rs->table.sections) lines += s.rows.size();
    EXPECT_EQ(lines, 30u);
    // Ctrl+Space is a toggle: it selects every line, and pressed again with everything selected it
    // clears them. The first key bar entry changes its caption while a selection exists.
    r.keys("^ ");
    EXPECT_EQ(r.status(), "30 lines selected");
    EXPECT_EQ(rs->key_bar().at(0).caption, "Clear selection");
    r.keys("^ ");
    EXPECT_EQ(r.status(), "Selection cleared");
    EXPECT_TRUE(rs->selected.empty());
    // Space toggles the current line without moving.
    r.keys(" ");
    EXPECT_EQ(rs->selected, (std::set<LineRef>{{0, 0}}));
    EXPECT_EQ(rs->cursor_index(), 0);
}

// Hidden lines stay with the line that was hidden, whatever comes before it later, and
// for as long as the screen is open, through periods that do not list them.
TEST(ReportHide, HiddenLinesFollowTheLineNotThePosition)
{
    ReportHost r;
    const int64_t a = r.pay(20260405, 10000);
    const int64_t b = r.pay(20260406, 20000);
    const int64_t c = r.pay(20260407, 30000);
    ReportScreen* rs = r.open("daybook", 20260401, 20260430);
    // Lists the voucher ids in display order, taken from the text after the eight characters of
    // "voucher:" in each drill target. It reads the table afresh at each call, so it reflects the
    // latest reload.
    auto ids = [&] {
        std::vector<int64_t> out;
        for (const auto& row : rs->table.sections[0].rows)
            if (row.drill.rfind("voucher:", 0) == 0) out.push_back(std::stoll(row.drill.substr(8)));
        return out;
    };
    ASSERT_EQ(ids(), (std::vector<int64_t>{a, b, c}));

    r.keys("{DOWN}^r");  // hides b
    EXPECT_EQ(ids(), (std::vector<int64_t>{a, c}));
    EXPECT_EQ(rs->table.sections[0].rows[1].cells[0], "2");  // renumbered in place

    // A new voucher before b: position 2 now holds a, yet only b stays hidden.
    const int64_t first = r.pay(20260401, 5000);
    // The payment was saved straight through the books, so the open screen shows it only after
    // this reload.
    r.keys("%{F5}");
    EXPECT_EQ(ids(), (std::vector<int64_t>{first, a, c}));
    // So does a filter that still lists it.
    r.keys("^fRent{ENTER}");
    // Each payment here is posted to the Rent ledger, so the filter drops no line, and b can be
    // missing only because it is hidden.
    EXPECT_EQ(rs->query.filter, "Rent");
    EXPECT_EQ(ids(), (std::vector<int64_t>{first, a, c}));

    // Ctrl+U brings it back.
    r.keys("^u");
    EXPECT_EQ(r.status(), "Last hidden line(s) shown again");
    EXPECT_EQ(ids(), (std::vector<int64_t>{first, a, b, c}));

    // Two lines hidden together come back together.
    r.keys("{HOME} {DOWN}{DOWN} ^r");
    // Space marked row 0 (first) and row 2 (b), and a single Ctrl+R hid both. They form one batch,
    // which is why one Ctrl+U restores the pair.
    EXPECT_EQ(ids(), (std::vector<int64_t>{a, c}));
    r.keys("^u");
    EXPECT_EQ(ids(), (std::vector<int64_t>{first, a, b, c}));

    // A hidden line that leaves the report hides nothing else in its place.
    r.keys("{HOME}{DOWN}{DOWN}{DOWN}^r");
    EXPECT_EQ(ids(), (std::vector<int64_t>{first, a, b}));
    delete_voucher(r.app.books, c);
    r.keys("%{F5}");
    EXPECT_EQ(ids(), (std::vector<int64_t>{first, a, b}));
    // Alt+U drops all hiding at once, including the entry for c, which no longer has a line to
    // show. Both the hidden set and the undo batches must end up empty.
    r.keys("%u");
    EXPECT_TRUE(rs->hidden.empty());
    EXPECT_TRUE(rs->hide_batches.empty());
    EXPECT_EQ(ids(), (std::vector<int64_t>{first, a, b}));

    // A period that does not list it keeps it hidden for when it comes back.
    r.keys("{HOME}^r");
    EXPECT_EQ(rs->hidden.size(), 1u);
    // April steps to May, which has no vouchers. The hidden entry must survive that empty load, or
    // the line would reappear on paging back.
    r.keys("{PGDN}");
    EXPECT_EQ(rs->hidden.size(), 1u);
    EXPECT_TRUE(ids().empty());
    r.keys("{PGUP}");
    EXPECT_EQ(ids(), (std::vector<int64_t>{a, b}));
    r.keys("^u");
    EXPECT_EQ(ids(), (std::vector<int64_t>{first, a, b}));
}

TEST(ReportButtons, VoucherKeysOnlyWhereVouchersAre)
{
    ReportHost r;
    r.pay(20260405, 10000);
    auto labels = [](const std::vector<KeyButton>& bs) {
        std::vector<std::string> out;
        for (const auto& b : bs) out.push_back(b.key_label);
        return out;
    };
    ReportScreen* tb = r.open("tb");
    const auto tb_keys = labels(tb->side_buttons());
    EXPECT_EQ(std::count(tb_keys.begin(), tb_keys.end(), "Alt+D"), 0);
    EXPECT_EQ(std::count(tb_keys.begin(), tb_keys.end(), "F6"), 0);
    // With no voucher on the line, Alt+D must refuse with an error instead of asking for
    // confirmation.
    r.keys("%d");
    EXPECT_EQ(r.status(), "No voucher on the selected lines");
    EXPECT_TRUE(r.app.status_line.error);
    r.keys("%2");
    EXPECT_EQ(r.status(), "Alt+2 duplicates a voucher: put the cursor on a voucher line");
    r.app.pop();

    ReportScreen* sales = r.open("daybook", 0, 0, "Payment");
    const auto db_keys = labels(sales->side_buttons());
    // Counting exactly one catches a doubled button as well as a missing one.
    for (const char* k : {"Alt+D", "Alt+2", "F6", "F4", "Alt+A", "Alt+I", "Alt+G", "F12"})
        EXPECT_EQ(std::count(db_keys.begin(), db_keys.end(), k), 1) << k;
    EXPECT_EQ(db_keys.front(), "F2");
    EXPECT_EQ(sales->key_bar().at(0).caption, "Back");
}

}

namespace {

TEST(ReportBanner, UpOnTheFirstLineFocusesTheCorrections)
{
    ReportHost r;
    r.pay(20260405, 1000);
    ReportScreen* rs = r.open("daybook");
    // Set directly on the loaded table, so the banner can be tested without building a faulty
    // return.
    rs->table.corrections = 2;  // as a GST return with two problems reports them
    bool f9 = false;
    for (const auto& b : rs->side_buttons()) f9 |= b.key_label == "F9" && b.caption == "Correction Needed (2)";
    EXPECT_TRUE(f9);
    r.keys("{UP}");
    EXPECT_TRUE(rs->banner_focus);
    r.h.paint(*rs);
    // Down only leaves the banner: the cursor stays on row 0 instead of moving to the next line.
    r.keys("{DOWN}");
    EXPECT_FALSE(rs->banner_focus);
    EXPECT_EQ(rs->cursor_index(), 0);
    // Enter on the focused banner opens the list of corrections and drops the focus, so the report
    // is back on its lines when the user returns.
    r.keys("{UP}{ENTER}");
    EXPECT_FALSE(rs->banner_focus);
    ASSERT_NE(r.top(), rs);
    EXPECT_EQ(r.top()->query.kind, "gstfix_list");
    EXPECT_EQ(r.top()->query.id, 0);
}

TEST(ReportPrintHandOff, WhatThePrintFormIsGiven)
{
    ReportHost r;
    const int64_t a = r.pay(20260405, 1000);
    const int64_t b = r.pay(20260406, 2000);
    ReportScreen* rs = r.open("daybook");
    // The argument comes back as selected_print and is independent of has_selection. With nothing
    // selected, line_vouchers holds the voucher under the cursor, here a on row 0.
    ReportPrint all = rs->print_record(true);
    EXPECT_FALSE(all.has_selection);
    EXPECT_TRUE(all.selected_print);
    EXPECT_FALSE(all.prefer_vouchers);
    EXPECT_EQ(all.line_vouchers, (std::vector<int64_t>{a}));
    EXPECT_EQ(all.all_vouchers, (std::vector<int64_t>{a, b}));
    r.keys("{DOWN} ");
    ReportPrint sel = rs->print_record(false);
    EXPECT_TRUE(sel.has_selection);
    EXPECT_FALSE(sel.selected_print);
    EXPECT_EQ(sel.line_vouchers, (std::vector<int64_t>{b}));
    // The selected copy carries only the marked row, while the full table beside it keeps both, so
    // the form can print either.
    ASSERT_EQ(sel.selected.sections.at(0).rows.size(), 1u);
    EXPECT_NE(sel.selected.company.find("   (1 selected lines)"), std::string::npos);
    EXPECT_EQ(sel.table.sections.at(0).rows.size(), 2u);
    r.keys("^p");
    EXPECT_EQ(r.h.top_title(), "Print selected: Day Book");
    // This closes the print form; the report itself stays open beneath the next one.
    r.app.pop();
    // A report without voucher lines hands none.
    ReportScreen* tb = r.open("tb");
    EXPECT_TRUE(tb->print_record(false).all_vouchers.empty());
    EXPECT_TRUE(tb->print_record(false).line_vouchers.empty());
}

TEST(ReportAddVoucher, AltAOnAVoucherLineStartsOneOfItsTypeAndDate)
{
    ReportHost r;
    r.pay(20260405, 1000);
    r.open("daybook");
    r.keys("%a");
    auto* vs = dynamic_cast<VoucherScreen*>(r.app.top());
    ASSERT_NE(vs, nullptr);
    // Id 0 marks a voucher not saved yet, so the line's own voucher has not been opened for
    // alteration.
    EXPECT_EQ(vs->on_screen()->id, 0);
    EXPECT_EQ(vs->on_screen()->vtype, "Payment");
    // The host's period starts on 1 April, so 5 April shows that the date was taken from the line
    // and not from the start of the period.
    EXPECT_EQ(vs->date_text, fmt_date(20260405));
}

}
