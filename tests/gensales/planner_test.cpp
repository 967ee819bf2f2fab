// The Generate Sales planner on a real company: the set-up's checks and working days,
// slots from a total, prices at cost plus profit, the invoice total brought to its
// target, GST by the party's state, receipts split under a cap and followed as UPI
// samples, receipts sold once, the profit solve and the per-item limits.
#include "gensales/planner.h"

#include "core/gst.h"
#include "core/sales_saver.h"
#include "core/voucher_io.h"
#include "tests/gensales/gen_fixture.h"
#include "tests/kit/errors.h"
#include "tests/kit/vouchers.h"
#include "util/money.h"

#include <cmath>

namespace {

using gensales::GenSettings;
using gensales::SalesPlanner;
using gensales::plan_generated_sales;
using gentest::GenFixture;

using kit::error_of;

using PlannerTest = GenFixture;

// Every case spoils a fresh copy of settings the planner otherwise accepts, so the message
// compared belongs to that one change.
TEST_F(PlannerTest, SetUpRefusesBadSettings)
{
    struct Case {
        const char* id;
        std::function<void(GenSettings&)> change;
        const char* message;
    };
    // Case 1.3 gives a receipts ledger so that the missing party is what gets refused: with rparty
    // off the invoices need the chosen party. In 1.4 the whole period is 5 April 2026, a Sunday,
    // and Sunday is a day off.
    const std::vector<Case> cases = {
        {"1.1", [](GenSettings& s) { s.vtype = 0; }, "Choose the sales voucher type and the sales ledger"},
        {"1.2", [](GenSettings& s) { s.party = 0; }, "Choose the party (e.g. Cash) for the invoices"},
        {"1.3", [](GenSettings& s) { s.basis = "receipts"; s.rledger = 1; s.party = 0; s.rparty = false; },
         "Choose the party (e.g. Cash) for the invoices"},
        {"1.4", [](GenSettings& s) { s.from = s.to = 20260405; s.off = {"Sunday"}; }, "No working day in these dates"},
        {"1.5", [](GenSettings& s) { s.to = 20260601; }, "Sales cannot be generated after the current date (F2)"},
        {"1.6", [](GenSettings& s) { s.total = 0; }, "Give the amount of sales"},
        {"1.7", [](GenSettings& s) { s.basis = "receipts"; }, "Choose the cash / bank ledger whose receipts become sales"},
        {"1.8", [](GenSettings& s) { s.basis = "items"; }, "List the items (or HSN) with their quantity and value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        GenSettings s = settings();
        c.change(s);
        EXPECT_EQ(error_of([&] { plan_generated_sales(b, s); }), c.message);
    }
    // The same one-day period is accepted when Sunday is not a day off, so 1.4 is refused for the
    // day off and not for the length of the period.
    GenSettings sunday = settings();
    sunday.from = sunday.to = 20260405;
    EXPECT_EQ(plan_generated_sales(b, sunday)->slots.size(), 2u);
}

// 1 January 1970 was a Thursday, so a count of days from that date needs Thursday as its day 0.
// The next day shows that the count moves forward, and 5 April 2026 is the Sunday the set-up cases
// rely on.
TEST_F(PlannerTest, WeekdaysCountFromAThursday)
{
    EXPECT_EQ(gensales::weekday_name(19700101), "Thursday");
    EXPECT_EQ(gensales::weekday_name(19700102), "Friday");
    EXPECT_EQ(gensales::weekday_name(20260405), "Sunday");
}

// Invoices are spread over the period and not bunched at its start: three of them in a period
// ending on 10 April fall on the 1st, 4th and 7th, three days apart.
TEST_F(PlannerTest, SlotsFromATotal)
{
    GenSettings s = settings();
    s.to = 20260410;
    s.count = 3;
    // Amounts are in paise, so this is 1,000.50. The odd 50 paise cannot be shared in whole
    // rupees: the first two slots stay whole and the last one takes the rest, which keeps the sum
    // exact.
    s.total = 100050;
    auto p = plan_generated_sales(b, s);
    ASSERT_EQ(p->slots.size(), 3u);
    EXPECT_EQ(p->slots[0].date, 20260401);
    EXPECT_EQ(p->slots[1].date, 20260404);
    EXPECT_EQ(p->slots[2].date, 20260407);
    int64_t sum = 0;
    for (size_t i = 0; i < 3; ++i) {
        sum += p->slots[i].amount;
        if (i < 2) {
            EXPECT_EQ(p->slots[i].amount % 100, 0);
        }
    }
    EXPECT_EQ(sum, 100050);
    EXPECT_EQ(p->slots[2].amount % 100, 50);

    // Seed 0 plans as seed 12345.
    s.seed = 0;
    // Copied after the seed is set to 0, so the two settings differ in the seed alone.
    GenSettings t = s;
    t.seed = 12345;
    auto a = plan_generated_sales(b, s), c = plan_generated_sales(b, t);
    ASSERT_EQ(a->slots.size(), c->slots.size());
    for (size_t i = 0; i < a->slots.size(); ++i) EXPECT_EQ(a->slots[i].amount, c->slots[i].amount);
}

// One item of the company at a cost of 100.00 and no GST: the rate of its only line.
TEST_F(PlannerTest, RatesAtCostPlusProfit)
{
    struct Case {
        const char* id;
        double ppct;
        const char* basis;
        int64_t total;
        double rate;
    };
    // 25% on cost is 100.00 x 1.25 = 125.00; 25% on sale is 100.00 / 0.75 = 133.33. A profit of
    // 150% of the sale price has no possible price, and there the expected 250.00 is the cost plus
    // 150% of the cost. The totals suit whole quantities: 2 x 125.00, 2 x 250.00, and 3 x 133.33 =
    // 399.99, a paisa short of 400.00.
    const std::vector<Case> cases = {
        {"2.1", 25, "cost", 25000, 125.00},
        {"2.2", 25, "sale", 40000, 133.33},
        {"2.3", 150, "sale", 50000, 250.00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The profit basis is kept with the company and not in GenSettings, so it is set before
        // the plan is made.
        b.meta_set("profit_basis", c.basis);
        GenSettings s = settings();
        // One day, one invoice and one line leave a single rate to look at.
        s.from = s.to = 20260402;
        s.count = 1;
        s.total = c.total;
        s.ppct = c.ppct;
        s.lmin = s.lmax = 1;
        auto p = plan_generated_sales(b, s);
        // This has to come between planning and the first step: the stock is there once the plan
        // exists, and stepping then chooses goods from it.
        for (auto& [id, st] : p->stock)
            if (id != g.book) st.moves = nullptr; // only the book is in stock
        p->step(10);
        ASSERT_EQ(p->list.size(), 1u) << p->notes;
        // Entry 1 of a planned voucher carries the goods; tax and round-off entries come from
        // index 2 on.
        const InvLine& line = p->list[0].voucher.entries[1].inv.at(0);
        EXPECT_EQ(line.item, g.book);
        EXPECT_DOUBLE_EQ(line.rate, c.rate);
        EXPECT_EQ(p->list[0].total, c.total);
    }
}

TEST_F(PlannerTest, TotalsBroughtToTheirTarget)
{
    struct Case {
        const char* id;
        const char* basis;
        int64_t party;
        int64_t built;   // the lines' amount (books carry no GST)
        int64_t target;
        int64_t round;   // the round-off entry (credit negative)
        int64_t total;
    };
    // A target of 0 means the nearest rupee. 1,234.50 goes up to 1,235.00 with a credit of 50
    // paise, so a half rounds up; 1,234.49 goes down to 1,234.00 with a debit of 49. With a target
    // of 5,000.00, lines of 4,999.30 need a credit of 70.
    const std::vector<Case> cases = {
        {"3.1", "total", 0, 123450, 0, -50, 123500},
        {"3.2", "total", 0, 123449, 0, 49, 123400},
        {"3.3", "receipts", 0, 499930, 500000, -70, 500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        GenSettings s = settings();
        s.basis = c.basis;
        // The planner is built directly, without slots, so that finish_sale can be given lines of
        // a known amount. What it makes is appended to the list.
        SalesPlanner p(b, s, gensales::read_run_moves(b));
        // The rate is in rupees and the amount in paise, hence the division by 100.
        std::vector<InvLine> lines = {kit::stock(g.book, 1, static_cast<double>(c.built) / 100.0, c.built)};
        ASSERT_TRUE(p.finish_sale(20260410, g.walkin, lines, c.target, 0, 0)) << p.notes;
        const Voucher& v = p.list.back().voucher;
        EXPECT_EQ(v.narration, "Sale (generated)");
        ASSERT_EQ(v.entries.size(), 3u);
        EXPECT_EQ(v.entries[2].ledger, round_off);
        EXPECT_EQ(v.entries[2].amount, c.round);
        EXPECT_EQ(p.list.back().total, c.total);
    }
}

// An invoice made for an amount comes to it to the paisa: a round-off entry takes less than
// a rupee, and without rounding the total must meet it exactly.
TEST_F(PlannerTest, AnInvoiceForAnAmountIsMadeOnlyToThePaisa)
{
    struct Case {
        const char* id;
        bool round;
        int64_t built;
        bool made;
    };
    // With rounding, 4,999.01 and 5,000.99 are each 99 paise from 5,000.00 and pass, while
    // 4,999.00 is a full rupee short and is refused. Without rounding even one paisa short is
    // refused.
    const std::vector<Case> cases = {
        {"4.1", true, 499901, true}, {"4.2", true, 499900, false}, {"4.3", true, 500099, true},
        {"4.4", false, 499999, false}, {"4.5", false, 500000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        GenSettings s = settings();
        s.round = c.round;
        // The ledger is cleared together with the switch, so the cases without rounding have
        // nowhere to post a difference.
        s.roundl = c.round ? round_off : 0;
        SalesPlanner p(b, s, gensales::read_run_moves(b));
        std::vector<InvLine> lines = {kit::stock(g.book, 1, static_cast<double>(c.built) / 100.0, c.built)};
        // A refusal is a false result with a note, not an exception, so a run can go on to its
        // next invoice.
        EXPECT_EQ(p.finish_sale(20260410, g.walkin, lines, 500000, 0, 0), c.made) << p.notes;
        if (c.made) EXPECT_EQ(p.list.back().total, 500000);
        else EXPECT_EQ(p.notes, "10-Apr-26: 5,000.00 cannot be met to the paisa - not made\n");
    }
}

TEST_F(PlannerTest, GstByThePartysState)
{
    GenSettings s = settings();
    SalesPlanner p(b, s, gensales::read_run_moves(b));
    for (int64_t party : {g.mumbai, g.jaipur}) {
        // Two fans at 1,000.00 are 2,000.00, and 18% of that is 360.00: one IGST entry for the
        // Mumbai party, two halves of 180.00 for the Jaipur one. The total of 2,360.00 is already
        // whole rupees, so no round-off entry adds to the counts below.
        std::vector<InvLine> lines = {kit::stock(g.fan, 2, 1000, 200000)};
        ASSERT_TRUE(p.finish_sale(20260410, party, lines, 0, 0, 0)) << p.notes;
    }
    const Voucher& other = p.list[0].voucher;
    ASSERT_EQ(other.entries.size(), 3u);
    EXPECT_EQ(other.entries[2].ledger, g.igst);
    // Credits are negative in a voucher while tax_on_voucher gives the tax as a positive amount,
    // hence the minus sign.
    EXPECT_EQ(-other.entries[2].amount, tax_on_voucher(b, other, g.igst));
    EXPECT_EQ(other.entries[2].amount, -36000);
    const Voucher& own = p.list[1].voucher;
    ASSERT_EQ(own.entries.size(), 4u);
    EXPECT_EQ(own.entries[2].ledger, g.cgst);
    EXPECT_EQ(own.entries[3].ledger, g.sgst);
    EXPECT_EQ(own.entries[2].amount, -18000);
    EXPECT_EQ(p.list[1].tax, 36000);

    // Goods with GST and no duty ledger make no invoice.
    s.cgst = 0;
    // A second planner starts with an empty list and empty notes, so both checks below speak of
    // this one refusal.
    SalesPlanner q(b, s, gensales::read_run_moves(b));
    std::vector<InvLine> lines = {kit::stock(g.fan, 2, 1000, 200000)};
    EXPECT_FALSE(q.finish_sale(20260405, g.jaipur, lines, 0, 0, 0));
    EXPECT_TRUE(q.list.empty());
    EXPECT_EQ(q.notes, "5-Apr-26: choose the CGST and SGST ledgers (the goods carry GST)\n");
}

TEST_F(PlannerTest, BigReceiptSplitOnItsOwnDate)
{
    receipt(20260410, 12000000, cash, g.jaipur);
    GenSettings s = settings();
    s.basis = "receipts";
    s.rledger = cash;
    // 1,20,000.00 over a cap of 49,999.00 is a little more than 2.4, so three invoices are needed.
    // Since 10 April 2026 is a Friday, the days off below leave the receipt's own date open, and
    // every piece stays on it.
    s.rcap = 4999900;
    s.off = {"Thursday", "Wednesday"};
    auto p = plan_generated_sales(b, s);
    ASSERT_EQ(p->slots.size(), 3u);
    int64_t sum = 0;
    for (const auto& slot : p->slots) {
        EXPECT_EQ(slot.date, 20260410);
        EXPECT_LE(slot.amount, 4999900);
        EXPECT_EQ(slot.party, g.jaipur);
        sum += slot.amount;
    }
    EXPECT_EQ(sum, 12000000);

    // Invoices in the name of the chosen party when "rparty" is off.
    s.rparty = false;
    auto q = plan_generated_sales(b, s);
    for (const auto& slot : q->slots) EXPECT_EQ(slot.party, g.walkin);
}

// A receipt is sold whole or not at all: with stock for only some of its pieces, none is
// kept, the goods go back for the next receipt, and every piece counts as not made.
TEST_F(PlannerTest, AReceiptIsSoldWholeOrNotAtAll)
{
    receipt(20260410, 12000000, cash, g.jaipur); // more than all the stock
    receipt(20260411, 300000, cash, g.walkin);
    GenSettings s = settings();
    s.basis = "receipts";
    s.rledger = cash;
    s.rcap = 4999900;
    s.ppct = 10;
    auto p = plan_generated_sales(b, s);
    // Three pieces of the big receipt and one for the small one.
    ASSERT_EQ(p->slots.size(), 4u);
    // step returns true while work is left; the list and the counts are final only once it returns
    // false.
    while (p->step(50)) {
    }
    ASSERT_EQ(p->list.size(), 1u) << p->notes;
    EXPECT_EQ(p->list[0].total, 300000);
    // Pieces that did find goods count too, because they are dropped along with the ones that did
    // not.
    EXPECT_EQ(p->unmade, 3);
    // The number of failed pieces, which stands between these two texts, is left open: it depends
    // on how far the stock reaches.
    EXPECT_NE(p->notes.find("10-Apr-26: receipt of 1,20,000.00: "), std::string::npos) << p->notes;
    EXPECT_NE(p->notes.find(" of its 3 invoices could not be made - not sold\n"), std::string::npos) << p->notes;
    // Nothing of it is saved, so it stays on offer.
    SalesSaver saver(b, p->list);
    while (saver.step(100)) {
    }
    auto again = plan_generated_sales(b, s);
    // The small receipt is now linked to its saved sale and gone from the plan, so the three slots
    // are those of the big one.
    EXPECT_EQ(again->slots.size(), 3u);
}

// A cap that makes more invoices than a run may is refused before any slot is made.
TEST_F(PlannerTest, ACapOfAPaisaIsRefused)
{
    receipt(20260410, 1200000, cash, g.jaipur);
    GenSettings s = settings();
    s.basis = "receipts";
    s.rledger = cash;
    // A cap of one paisa turns 12,000.00 into 12,00,000 invoices, twelve times what a run may
    // make.
    s.rcap = 1;
    EXPECT_EQ(error_of([&] { plan_generated_sales(b, s); }),
              "One invoice at most 0.01 makes 12,00,000 invoices: a run makes at most 1,00,000");
    GenSettings t = settings();
    // The same limit holds for a count typed in, with a message that blames the settings and not
    // the cap.
    t.count = 2000000;
    EXPECT_EQ(error_of([&] { plan_generated_sales(b, t); }),
              "These settings make 20,00,000 invoices: a run makes at most 1,00,000");
}

TEST_F(PlannerTest, TooFewUpiSamples)
{
    // The bank receipts are samples of amounts, while the cash receipt is the one to be sold. Four
    // samples are refused and the fifth, added below, is enough.
    for (int i = 0; i < 4; ++i) receipt(20260402 + i, 50000 + i * 100, bank, g.jaipur);
    receipt(20260410, 200000, cash, g.walkin);
    GenSettings s = settings();
    s.basis = "receipts";
    s.rledger = cash;
    s.rsmall = true;
    EXPECT_EQ(error_of([&] { plan_generated_sales(b, s); }),
              "Too few UPI receipts to follow: give the invoice amount range (from - to)");
    receipt(20260406, 60000, bank, g.jaipur);
    auto p = plan_generated_sales(b, s);
    int64_t sum = 0;
    for (const auto& slot : p->slots) sum += slot.amount;
    // Exactly the cash receipt of 2,000.00: the samples shape the amounts and are not sold
    // themselves.
    EXPECT_EQ(sum, 200000);
}

TEST_F(PlannerTest, AReceiptIsSoldOnce)
{
    receipt(20260410, 300000, cash, g.walkin);
    GenSettings s = settings();
    s.basis = "receipts";
    s.rledger = cash;
    std::string notes;
    // The run also records the receipt beside its sale in gen_links, and the next plan leaves out
    // receipts found there.
    EXPECT_EQ(gensales::run_generate_sales(b, s, notes), 1);
    auto again = plan_generated_sales(b, s);
    EXPECT_TRUE(again->slots.empty());
    EXPECT_EQ(again->notes, "1 receipt(s) already sold earlier - left out (delete their sale to sell them again)\n");
    EXPECT_EQ(g.scalar("SELECT COUNT(*) FROM gen_links WHERE receipt<>0"), 1);
}

// The run without a screen asks the rights of Sales invoices before it writes anything.
TEST_F(PlannerTest, TheRunWithoutAScreenAsksTheRightsOfSales)
{
    // Each right is refused alone, so a run that asks for only one of the two would fail here.
    for (const std::string right : {"enter_vouchers", "sales"}) {
        SCOPED_TRACE(right);
        const int64_t before = g.scalar("SELECT COUNT(*) FROM vouchers");
        b.perm_check = [right](const std::string& p) {
            if (p == right) throw std::runtime_error("Your role cannot make this entry");
        };
        std::string notes;
        EXPECT_EQ(error_of([&] { gensales::run_generate_sales(b, settings(), notes); }),
                  "Your role cannot make this entry");
        b.perm_check = nullptr;
        EXPECT_EQ(g.scalar("SELECT COUNT(*) FROM vouchers"), before);
        EXPECT_EQ(g.scalar("SELECT COUNT(*) FROM gen_links"), 0);
    }
}

TEST_F(PlannerTest, ProfitSolve)
{
    GenSettings s = settings();
    s.total = 6000000;
    s.count = 20;
    int64_t taxable = 0;
    // First learns the sale value without tax. Asking for exactly that as profit would leave
    // nothing for cost, so the limit itself must be refused and not only amounts above it.
    gensales::estimate_profit(s, b, 10.0, &taxable);
    ASSERT_GT(taxable, 0);
    s.pamt = taxable;
    EXPECT_EQ(error_of([&] { plan_generated_sales(b, s); }),
              "The profit (" + fmt_amount(taxable, true) + ") must be less than the sale value without tax (" +
                  fmt_amount(taxable, true) + ")");
    // A profit some percentage reaches.
    s.pamt = static_cast<int64_t>(gensales::estimate_profit(s, b, 14.0));
    auto p = plan_generated_sales(b, s);
    while (p->step(50)) {
    }
    int64_t sale = 0, cost = 0;
    for (const auto& ps : p->list) {
        sale += ps.taxable;
        cost += ps.cost;
    }
    // Whole quantities and rounded rates keep the real profit from matching to the paisa, so half
    // a percent either way is allowed.
    EXPECT_NEAR(static_cast<double>(sale - cost), static_cast<double>(s.pamt), 0.005 * static_cast<double>(s.pamt))
        << p->profit_pct;
}

TEST_F(PlannerTest, ItemLimitsReadBackExactly)
{
    // 1234567 has seven digits: a default stream would write it as 1.23457e+06 and read back
    // another number. The stored text is checked as well as the value.
    gensales::save_item_limits(b, g.rice, {.min = 2.5, .max = 1234567, .dec = "Yes"});
    EXPECT_EQ(b.meta_get("gen_imin_" + std::to_string(g.rice), "?"), "2.5");
    EXPECT_EQ(b.meta_get("gen_imax_" + std::to_string(g.rice), "?"), "1234567");
    const gensales::ItemLimits l = gensales::load_item_limits(b, g.rice);
    EXPECT_EQ(l.min, 2.5);
    EXPECT_EQ(l.max, 1234567.0);
    EXPECT_EQ(l.dec, "Yes");
    gensales::save_item_limits(b, g.fan, {});
    // An empty text and not the fallback "?": limits left at their defaults are stored as blanks,
    // not as 0.
    EXPECT_EQ(b.meta_get("gen_imin_" + std::to_string(g.fan), "?"), "");
    EXPECT_EQ(gensales::load_item_limits(b, g.book).max, 0.0);
}

TEST_F(PlannerTest, ItemListLinesCutToTheStock)
{
    // 150 of the 200 bags of rice go in May: April may sell only 50.
    g.post({.date = 20260515, .party = g.jaipur, .items = {{g.rice, 900000, 150}}});
    GenSettings s = settings();
    s.basis = "items";
    // A single invoice must take the whole line, so the shortage shows in one quantity.
    s.ninv = 1;
    // 3,600.00 for 60 bags is 60.00 a bag, so the 50 bags that can go are worth 3,000.00. The
    // price holds and only the quantity is cut; the other 10 are reported.
    s.list = {{.item = g.rice, .qty = 60, .value = 360000}};
    auto p = plan_generated_sales(b, s);
    while (p->step(50)) {
    }
    ASSERT_EQ(p->list.size(), 1u) << p->notes;
    EXPECT_EQ(p->list[0].voucher.entries[1].inv.at(0).qty, 50);
    EXPECT_EQ(p->list[0].taxable, 300000);
    EXPECT_EQ(p->notes, "Not placed: Rice 10 of 60 (not in stock on the invoices' dates)\n");
    EXPECT_EQ(p->unplaced, "Rice 10 of 60");
}

}
