// The Generate Sales preview and its save, in-process over plans made by the planner:
// the tiles and the summary of a plan and of an empty one, the paging line, an invoice's
// items, the keys, discarding, and the save in steps of 100 inside one savepoint
// (stopped, failed, finished with the sales register on top); an item list short of
// stock, and a total the stock cannot meet, said in the summary and in the status after
// the save.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/confirm_box.h"
#include "app/painter.h"
#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "tests/kit/books_reader.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "tests/ui/classic/gensales_host.h"
#include "ui/classic/framework/progress_screen.h"
#include "ui/classic/tools/gensales_preview.h"
#include "util/dates.h"
#include "util/money.h"

namespace {

using test::GenHost;

// The preview of a plan, pushed over a stand-in of the settings form.
struct PreviewTest : ::testing::Test {
    GenHost g;
    kit::RecordedScreen* form = nullptr;
    SalesPreview* pv = nullptr;

    void open(std::shared_ptr<gensales::SalesPlanner> plan, const gensales::GenSettings& s)
    {
        auto f = std::make_unique<kit::RecordedScreen>("Generate Sales");
        form = f.get();
        g.app.push(std::move(f));
        g.app.push(open_gensales_preview(g.app, plan, s));
        pv = dynamic_cast<SalesPreview*>(g.app.top());
        ASSERT_NE(pv, nullptr);
        EXPECT_EQ(pv->form, form);  // the form on top when it opened
    }
    bool on_stack(const Screen* s) const
    {
        for (const auto& x : g.app.screens)
            if (x.get() == s) return true;
        return false;
    }
    ProgressScreenBase* progress() const { return dynamic_cast<ProgressScreenBase*>(g.app.top()); }
};

TEST_F(PreviewTest, TilesOfThreeInvoices)
{
    const auto s = g.settings(3, 3000000);
    open(g.plan(s), s);
    ASSERT_EQ(pv->count(), 3);
    const auto t = pv->tiles();
    ASSERT_EQ(t.size(), 7u);
    EXPECT_EQ(t[0], (std::pair<std::string, std::string>{"INVOICES", "3"}));
    EXPECT_EQ(t[4].first, "INVOICE TOTAL");
    EXPECT_EQ(t[4].second, fmt_amount(pv->total, true));
    EXPECT_EQ(t[5].second, fmt_amount(pv->total / 3, true));
    EXPECT_EQ(t[6].first.rfind("PROFIT  ", 0), 0u);
    EXPECT_NE(t[6].first.find("% ON COST"), std::string::npos);
    EXPECT_EQ(pv->vtype_name, "Sales");
    EXPECT_TRUE(pv->editing());
    EXPECT_EQ(pv->title(), "Generated Sales - Preview");
    g.h.paint(*pv);
}

TEST_F(PreviewTest, NoInvoiceShowsADashAndTheReasonInTheErrorColour)
{
    const auto s = g.settings(3, 3000000);
    auto plan = g.plan(s);
    plan->list.clear();
    // Two invoices not made, after a remark that is no failure; the count is of invoices.
    plan->notes = "1 receipt(s) already sold earlier - left out\nNo stock to sell on 01-Apr-26\n"
                  "No stock to sell on 02-Apr-26\n";
    plan->unmade = 2;
    plan->first_unmade = "No stock to sell on 01-Apr-26";
    open(plan, s);
    const auto t = pv->tiles();
    EXPECT_EQ(t[0].second, "0");
    EXPECT_EQ(t[1].second, "0");
    EXPECT_EQ(t[2].second, "");
    EXPECT_EQ(t[4].second, "");
    EXPECT_EQ(t[5], (std::pair<std::string, std::string>{"AVERAGE INVOICE", "-"}));
    EXPECT_EQ(t[6].first, "PROFIT");
    EXPECT_EQ(pv->summary_line(), "0 item line(s)    2 could not be made: No stock to sell on 01-Apr-26");

    // "No invoice could be made" stands in the first row's place, in the error colour.
    plat::Canvas c(1366, 690);
    Painter p(c, 1.0);
    pv->paint(p, Rect{0, 0, 1366, 690});
    int red = 0;
    for (int y = 174; y < 196; ++y)
        for (int x = 24; x < 400; ++x) red += c.pixel(x, y) == Palette::error;
    EXPECT_GT(red, 20);

    g.h.keys("^a");
    EXPECT_EQ(g.status(), "Nothing to save");
    EXPECT_TRUE(g.app.status_line.error);
    EXPECT_EQ(g.app.top(), pv);
    g.h.keys("{ENTER}");  // no invoice: nothing opens
    EXPECT_EQ(g.app.top(), pv);
}

TEST_F(PreviewTest, OneInvoiceMoreThanTheRowsShowsTwoMore)
{
    const int32_t fit = SalesPreview::rows_that_fit(0, 690);
    ASSERT_GT(fit, 2);
    const auto s = g.settings(fit + 1, int64_t(fit + 1) * 40000);
    open(g.plan(s), s);
    ASSERT_EQ(pv->count(), fit + 1);
    EXPECT_EQ(pv->paging_texts(fit),
              (std::pair<std::string, std::string>{"\xE2\x96\xBC 2 more", "Total " + std::to_string(fit + 1) + " invoices"}));
    EXPECT_EQ(pv->paging_texts(fit + 1), (std::pair<std::string, std::string>{}));  // all fit: no paging line

    // Down past the last shown row scrolls by one; End shows the end of the list.
    g.h.paint(*pv);
    for (int i = 0; i < fit - 1; ++i) g.h.keys("{DOWN}");
    g.h.paint(*pv);
    EXPECT_EQ(pv->first, 1);
    g.h.keys("{END}");
    g.h.paint(*pv);
    EXPECT_EQ(pv->sel, fit);
    EXPECT_EQ(pv->paging_texts(fit).first, "\xE2\x96\xB2 end of the list");
    EXPECT_EQ(pv->paging_texts(fit).second, "2 above   |   Total " + std::to_string(fit + 1) + " invoices");
    g.h.keys("{HOME}");
    EXPECT_EQ(pv->sel, 0);
    // A window too short for any row still shows one.
    EXPECT_EQ(SalesPreview::rows_that_fit(0, 174 + 30 + 43), 1);
}

TEST_F(PreviewTest, AnInvoicesItemsNameQuantityUnitRateAndAmount)
{
    Books& b = g.app.books;
    const Unit* kg = b.unit_by_symbol("Kg");
    ASSERT_NE(kg, nullptr);
    Item rice = *b.item_by_id(g.g->rice);
    rice.unit = kg->id;
    save_item(b, rice);
    const int64_t dal = g.g->item("Dal", "0713", 5);
    Item d = *b.item_by_id(dal);
    d.unit = kg->id;
    save_item(b, d);

    const auto s = g.settings(3, 3000000);
    auto plan = g.plan(s);
    ASSERT_FALSE(plan->list.empty());
    PlannedSale& sale = plan->list[0];
    Voucher& v = sale.voucher;
    for (Entry& e : v.entries)
        if (!e.inv.empty()) {
            e.inv.clear();
            e.inv.push_back(InvLine{.item = g.g->rice, .qty = 2.5, .rate = 40, .amount = 10000});
            e.inv.push_back(InvLine{.item = dal, .qty = 1, .rate = 90, .amount = 9000});
            break;
        }
    open(plan, s);
    EXPECT_EQ(pv->items_text(sale), "Rice x 2.5, Dal x 1");
    const auto rows = pv->item_rows(sale);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0], "#" + b.ledger_name(v.party) + "   " + fmt_date(v.date) + "   Total " + fmt_amount(sale.total));
    EXPECT_EQ(rows[1], "Rice    2.5 Kg @ 40.00  =  100.00");
    EXPECT_EQ(rows[2], "Dal    1 Kg @ 90.00  =  90.00");

    g.h.keys("{ENTER}");
    EXPECT_EQ(g.h.top_title(), "Invoice 1 - items");
    EXPECT_TRUE(g.app.top()->is_popup());
}

TEST_F(PreviewTest, KeysThatDoNothingAndDiscard)
{
    const auto s = g.settings(3, 3000000);
    open(g.plan(s), s);
    g.h.key(test::vk('A', true, true));  // Ctrl+Alt+A
    g.h.key(test::vk(VK_ESCAPE, false, true));  // Alt+Esc
    g.h.keys("q");
    EXPECT_EQ(g.app.top(), pv);
    g.h.keys("{ESC}");
    EXPECT_EQ(g.h.top_title(), "Discard the 3 invoices made?");
    g.h.keys("n");
    EXPECT_EQ(g.app.top(), pv);
    const std::string before = g.dump();
    g.h.keys("{ESC}y");
    EXPECT_EQ(g.app.top(), form);
    EXPECT_FALSE(on_stack(pv));
    EXPECT_EQ(g.status(), "Discarded - nothing was saved");
    EXPECT_EQ(g.dump(), before);
}

// The save of 250 planned invoices, one step per timer tick.
struct SaveTest : PreviewTest {
    uint64_t clock = 1000000;
    std::string before;
    int64_t history = 0;

    void SetUp() override
    {
        plat::set_tick_source([this] { return clock += 200; });
        // Stock enough and a wide profit band; a slot the band cannot meet is left out, so
        // more are planned and the first 250 kept.
        g.buy(g.g->book, 1000, 10000);
        g.buy(g.g->rice, 1000, 5000);
        auto s = g.settings(270, 270 * 20000);
        s.ppct = 1000;
        auto plan = g.plan(s);
        ASSERT_GE(plan->list.size(), 250u);
        plan->list.erase(plan->list.begin() + 250, plan->list.end());
        open(plan, s);
        ASSERT_EQ(pv->count(), 250);
        before = g.dump();
        history = g.count("SELECT COUNT(*) FROM history");
    }
    void TearDown() override { plat::set_tick_source(nullptr); }
};

TEST_F(SaveTest, StepsOf100200And250ThenTheSalesRegister)
{
    g.h.keys("^a");
    ASSERT_NE(progress(), nullptr);
    EXPECT_EQ(progress()->title(), "Saving the sales invoices");
    std::vector<int32_t> done;
    while (auto* p = progress()) {
        g.app.step_tick();
        if (progress() == p) {
            done.push_back(p->state.done);
            EXPECT_EQ(p->state.total, 250);
            EXPECT_EQ(p->state.text, "All are saved together: stopping saves none");
        } else {
            done.push_back(250);
        }
    }
    EXPECT_EQ(done, (std::vector<int32_t>{100, 200, 250}));
    EXPECT_EQ(g.status(), "250 sales invoice(s) saved");
    EXPECT_FALSE(g.app.status_line.error);
    EXPECT_EQ(g.h.top_title(), "Sales Register");
    EXPECT_FALSE(on_stack(pv));
    EXPECT_FALSE(on_stack(form));
    EXPECT_EQ(g.count("SELECT COUNT(*) FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE t.name='Sales'"), 250);
    EXPECT_EQ(g.count("SELECT COUNT(*) FROM gen_links"), 250);
    EXPECT_EQ(g.count("SELECT COUNT(*) FROM history"), history + 1);
    EXPECT_FALSE(g.app.books.db.in_transaction());
}

TEST_F(SaveTest, StoppedAfterOneStepSavesNoneAndTheNextSaveSavesAll)
{
    g.h.keys("%a");  // Alt+A saves like Ctrl+A
    ASSERT_NE(progress(), nullptr);
    g.app.step_tick();
    ASSERT_EQ(progress()->state.done, 100);
    g.h.keys("{ESC}");
    EXPECT_EQ(g.h.top_title(), "Stop saving? None of the invoices will be saved");
    g.h.keys("y");
    EXPECT_EQ(g.status(), "Stopped - no invoice was saved");
    EXPECT_TRUE(g.app.status_line.error);
    EXPECT_EQ(g.app.top(), pv);
    EXPECT_EQ(pv->count(), 250);
    EXPECT_FALSE(g.app.books.db.in_transaction());
    EXPECT_EQ(g.dump(), before);

    g.h.keys("^a");
    while (progress()) g.app.step_tick();
    EXPECT_EQ(g.status(), "250 sales invoice(s) saved");
    EXPECT_EQ(g.count("SELECT COUNT(*) FROM gen_links"), 250);
}

TEST_F(SaveTest, AVoucherRefusedAt130LeavesNothingAndItsMessage)
{
    // The 130th invoice no longer balances: the books refuse it.
    Voucher& bad = pv->plan->list[129].voucher;
    bad.entries.front().amount += 100;
    g.h.keys("^a");
    int32_t reached = 0;
    while (auto* p = progress()) {
        reached = p->state.done;
        g.app.step_tick();
    }
    EXPECT_EQ(reached, 100);  // the first step saved 100, the second failed at the 130th
    EXPECT_TRUE(g.app.status_line.error);
    EXPECT_EQ(g.status(), "Debit and Credit totals do not match (difference 1.00)");
    EXPECT_EQ(g.app.top(), pv);
    EXPECT_FALSE(g.app.books.db.in_transaction());
    EXPECT_EQ(g.dump(), before);
}

}

namespace {

// The whole window with the preview on top, light and dark, in both themes; every text
// colour the preview uses must read on its panel. TAMSO_SHOT_DIR keeps the pictures.
TEST_F(PreviewTest, ReadsInLightAndDark)
{
    const auto s = g.settings(40, 40 * 20000);
    auto plan = g.plan(s);
    plan->notes = "No stock to sell on 30-Apr-26\n";
    open(plan, s);
    g.h.keys("{DOWN}{DOWN}");
    for (const char* theme : {"Tamso", "Classic"})
        for (bool dark : {false, true}) {
            SCOPED_TRACE(std::string(theme) + (dark ? " dark" : " light"));
            apply_theme(theme, dark);
            EXPECT_GE(contrast_ratio(Palette::accent_hover, Palette::panel), 3.0);
            EXPECT_GE(contrast_ratio(Palette::text_secondary, Palette::soft), 3.0);
            EXPECT_GE(contrast_ratio(Palette::error, Palette::panel), 3.0);
            EXPECT_GE(contrast_ratio(Palette::selection_text, Palette::selection), 3.0);
            plat::Canvas c(1366, 768);
            g.app.paint(c, 1366, 768);
            if (const char* dir = std::getenv("TAMSO_SHOT_DIR"))
                c.save_png(std::string(dir) + "/gensales_preview_" + theme + (dark ? "_dark" : "_light") + ".png");
        }
    apply_theme("Tamso", false);
    g.h.keys("{ENTER}");
    plat::Canvas c(1366, 768);
    g.app.paint(c, 1366, 768);
    if (const char* dir = std::getenv("TAMSO_SHOT_DIR")) c.save_png(std::string(dir) + "/gensales_items.png");
}

}

namespace {

// An item list over goods bought mid-period into one godown of three: 100 more books reach
// the Shop on 16-Apr-26 and a real sale in May takes 80 of them, so of the 350 books listed
// only 320 may go. The preview says what could not be placed and so does the status after
// the save; sqlite3 finds no godown below 0 in the saved file.
TEST_F(PreviewTest, AnItemListShortOfStockSaysWhatCouldNotBePlaced)
{
    Books& b = g.app.books;
    for (const char* name : {"Back Room", "Shop"}) {
        Godown room;
        room.name = name;
        save_godown(b, room);
    }
    const int64_t shop = b.godown_by_name("Shop")->id;
    auto post_in_shop = [&](const std::string& type, int32_t date, double qty, int64_t paise) {
        Voucher v = g.g->build({.type = type, .date = date, .party = type == "Sales" ? g.g->jaipur : g.g->supplier,
                                .items = {{g.g->book, paise, qty}}});
        for (Entry& e : v.entries)
            for (InvLine& l : e.inv) l.godown = shop;
        save_voucher(b, v);
    };
    post_in_shop("Purchase", 20260416, 100, 1000000);
    post_in_shop("Sales", 20260505, 80, 1200000);

    auto s = g.settings(0, 0);
    s.basis = "items";
    s.ninv = 12;
    s.list = {{.item = g.g->rice, .qty = 150, .value = 900000},
              {.item = g.g->fan, .qty = 40, .value = 5200000},
              {.item = g.g->book, .qty = 350, .value = 4200000}};
    open(g.plan(s), s);
    EXPECT_EQ(pv->plan->unplaced, "Book 30 of 350") << pv->plan->notes;
    const std::string summary = pv->summary_line();
    EXPECT_NE(summary.find("    could not be placed: Book 30 of 350"), std::string::npos) << summary;
    // The list less the 30 books: 9,000.00 + 52,000.00 + 320 x 120.00.
    EXPECT_EQ(pv->taxable, 900000 + 5200000 + 3840000);
    plat::Canvas c(1366, 768);
    g.app.paint(c, 1366, 768);
    if (const char* dir = std::getenv("TAMSO_SHOT_DIR")) c.save_png(std::string(dir) + "/gensales_unplaced.png");

    g.h.keys("^a");
    while (progress()) g.app.step_tick();
    EXPECT_EQ(g.status(), fmt_int(g.count("SELECT COUNT(*) FROM gen_links")) +
                              " sales invoice(s) saved - could not be placed: Book 30 of 350");
    std::string out;
    EXPECT_EQ(kit::run_tool("sqlite3 -bail '" + g.path + "' < " TAMSO_TEST_DATA "/../gensales/godown_floor.sql", &out),
              0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(kit::BooksReader(g.path).text("SELECT SUM(i.qty) FROM inv i JOIN vouchers v ON v.id=i.voucher "
                                            "WHERE v.narration='Sale (generated)' AND i.item=" +
                                            std::to_string(g.g->book)),
              "320.0");
}

}

namespace {

// Twelve invoices of 15,000.00 each out of goods that cost 90,000.00 in all: some cannot be
// made. The preview says how many and why, and so does the status after the save, which
// counts the invoices sqlite3 finds; no godown goes below 0.
TEST_F(PreviewTest, ATotalShortOfStockSaysWhatCouldNotBeMade)
{
    const auto s = g.settings(12, 18000000);
    open(g.plan(s), s);
    const int64_t unmade = pv->plan->unmade;
    ASSERT_GT(unmade, 0) << pv->plan->notes;
    ASSERT_LT(unmade, 12) << pv->plan->notes;
    EXPECT_EQ(pv->count() + unmade, 12);
    const std::string reason = pv->plan->first_unmade;
    ASSERT_FALSE(reason.empty()) << pv->plan->notes;
    const std::string said = fmt_int(unmade) + " could not be made: " + reason;
    EXPECT_NE(pv->summary_line().find("    " + said), std::string::npos) << pv->summary_line();

    g.h.keys("^a");
    while (progress()) g.app.step_tick();
    const int64_t saved = g.count("SELECT COUNT(*) FROM vouchers WHERE narration='Sale (generated)'");
    EXPECT_EQ(saved + unmade, 12);
    EXPECT_EQ(g.status(), fmt_int(saved) + " sales invoice(s) saved - " + said);
    EXPECT_TRUE(g.app.status_line.error);
    std::string out;
    EXPECT_EQ(kit::run_tool("sqlite3 -bail '" + g.path + "' < " TAMSO_TEST_DATA "/../gensales/godown_floor.sql", &out),
              0);
    EXPECT_EQ(out, "");
}

}
