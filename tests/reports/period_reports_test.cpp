// Funds Flow, Ledger Monthly Summary, Cost Centre Summary and Breakup, Item-wise Gross
// Profit, Statistics, Budget Variance and Cash Flow Projection over the test company.
#include "tests/kit/vouchers.h"
#include "tests/reports/named_cases.h"

#include "core/save_masters.h"
#include "reports/builders.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "util/money.h"

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

using kit::BalanceBooks;
using kit::with;

// Runs period reports over the small test company and compares them with expected text, or with
// figures that a plain SQL query sums from the stored voucher lines. Setups post vouchers through
// the kit and use direct SQL for budgets and for a date moved outside the books. Amounts are
// integers in hundredths with debits positive. Where the working date matters, a setup changes it
// in the books before the report runs, since it decides which post-dated vouchers count. The last
// item profit test also counts database steps, to prove where the figures were read from.
TEST(FundsFlow, Cases) {
    const std::string head = "[Month 4l|Opening WC 3r|Closing WC 3r|Funds Flow 3r]\n";
    // Each month opens with the closing figure of the one before. A zero position prints as 0.00,
    // whereas a zero flow is left empty.
    kit::run_cases({
        {"1 15 April to 10 June: three months, the first opening on 14 April",
         kit::period_query("fundsflow", 20260415, 20260610),
         "Funds Flow\nTest Traders  15-Apr-26 to 10-Jun-26\n" + head +
             "0... Apr-26|70,000.00|68,000.00|(-)2,000.00\n"
             "0... May-26|68,000.00|68,000.00|\n"
             "0... Jun-26|68,000.00|68,000.00|\n"},
        {"2 from after to: no month", kit::period_query("fundsflow", 20260501, 20260430),
         "Funds Flow\nTest Traders  1-May-26 to 30-Apr-26\n" + head},
        {"3 no working capital shows 0.00; a negative one (-)", kit::period_query("fundsflow", 20260401, 20260531),
         "Funds Flow\nTest Traders  1-Apr-26 to 31-May-26\n" + head +
             "0... Apr-26|0.00|0.00|\n"
             "0... May-26|0.00|(-)700.00|(-)700.00\n",
         [](BalanceBooks& fx) {
             // Rent is an expense and stays out of working capital; only the 700.00 owed counts,
             // so May closes at (-)700.00.
             const int64_t rent = fx.co.ledger("Rent", "Indirect Expenses");
             const int64_t due = fx.co.ledger("Rent Due", "Current Liabilities");
             fx.post("Journal", 20260510, rent, due, 70000);
         },
         true},
    });
}

// Working capital where it is easy to get wrong: a voucher dated before the books begin,
// stock in two godowns, optional, cancelled and post-dated vouchers, and periods cut
// inside months on both ends.
TEST(FundsFlow, UnpostedVouchersGodownsAndTheBooksStart) {
    const auto setup = [](BalanceBooks& fx) {
        Books& b = fx.b;
        // The working date lies inside case 1's period, so one post-dated payment falls on each
        // side of it.
        b.today = 20260612;
        using kit::line_of;
        const int64_t annexe = fx.co.godown("Annexe");
        const int64_t soap = fx.stock_item("Soap", 10, 100); // 1,000.00 in the main godown
        // Oil opens in the annexe with 5 × 200.00 = 1,000.00. With Soap's 1,000.00 in the main
        // godown, the opening working capital holds 2,000.00 of stock, which a report reading a
        // single godown would miss.
        Item oil;
        oil.name = "Oil";
        oil.unit = b.unit_by_symbol("Nos")->id;
        ItemOpening o;
        o.godown = annexe;
        o.qty = 5;
        o.rate = 200;
        o.amount = 100000;
        const std::vector<ItemOpening> openings{o};
        const int64_t oil_id = save_item(b, oil, &openings);

        // Soap bought on credit into the annexe, sold from the main godown; oil sold from the annexe.
        Voucher buy = kit::voucher(b, "Purchase", 20260505,
                                   {line_of(fx.purchase, 120000), line_of(fx.shyam, -120000)}, fx.shyam);
        // Buying on credit adds 1,200.00 to stock and the same to creditors, so the purchase alone
        // does not move working capital.
        buy.entries[0].inv = {kit::stock(soap, 10, 120, 120000)};
        buy.entries[0].inv[0].godown = annexe;
        save_voucher(b, buy);
        // The cost averages over both godowns: (1,000.00 + 1,200.00) / 20 = 110.00 each. Selling 4
        // for 600.00 gives up 440.00 of stock, which is May's 160.00.
        fx.sell(soap, 20260520, 4, 150);
        Voucher sale = kit::voucher(b, "Sales", 20260608, {line_of(fx.ram, 50000), line_of(fx.sales, -50000)}, fx.ram);
        // Stock lines hang on the sales entry, which is the second one here. Two pieces costing
        // 400.00 go for 500.00 and add 100.00 to June.
        sale.entries[1].inv = {kit::stock(oil_id, 2, 250, 50000)};
        sale.entries[1].inv[0].godown = annexe;
        save_voucher(b, sale);

        // Never counted: an optional receipt and a cancelled payment.
        Voucher optional =
            kit::voucher(b, "Receipt", 20260515, {line_of(fx.cash, 50000), line_of(fx.commission, -50000)});
        optional.optional = true;
        save_voucher(b, optional);
        // The payment is saved first and then cancelled by its id, so the case covers a voucher
        // that was once posted.
        cancel_voucher(b, fx.post("Payment", 20260516, fx.rent, fx.cash, 30000));
        // Post-dated: counted when on or before the working date (12 June).
        for (const auto& [date, amount] : {std::pair{20260610, 70000}, std::pair{20260614, 20000}}) {
            // Only the 700.00 of 10 June counts. With the gain of 100.00 on oil it makes June's
            // (-)600.00; the 200.00 of 14 June lies within case 1's period but after the working
            // date.
            Voucher later = kit::voucher(b, "Payment", date, {line_of(fx.rent, amount), line_of(fx.cash, -amount)});
            later.postdated = true;
            save_voucher(b, later);
        }
        // Lies after the end of both periods. If a report took the whole of June, its closing
        // would be 900.00 lower.
        fx.post("Payment", 20260620, fx.rent, fx.cash, 90000);
        // Dated before the books begin, as an import may leave it.
        const int64_t early = fx.post("Receipt", 20260425, fx.cash, fx.commission, 200000);
        // Posted with an April date and then moved by SQL, without going through save_voucher
        // again. Its 2,000.00 must show as March's flow, from 62,000.00 to 64,000.00.
        fx.co.exec("UPDATE vouchers SET date=20260320 WHERE id=" + std::to_string(early));
    };
    const std::string head = "[Month 4l|Opening WC 3r|Closing WC 3r|Funds Flow 3r]\n";
    // Case 2 starts after the purchase of 5 May and before the sale of 20 May, so it opens at the
    // same 72,000.00 as the whole month and still shows the 160.00.
    kit::run_cases({
        {"1 from before the books begin to the middle of June", kit::period_query("fundsflow", 20260301, 20260615),
         "Funds Flow\nTest Traders  1-Mar-26 to 15-Jun-26\n" + head +
             "0... Mar-26|62,000.00|64,000.00|2,000.00\n"
             "0... Apr-26|64,000.00|72,000.00|8,000.00\n"
             "0... May-26|72,000.00|72,160.00|160.00\n"
             "0... Jun-26|72,160.00|71,560.00|(-)600.00\n",
         setup},
        {"2 from the middle of May to the working date", kit::period_query("fundsflow", 20260516, 20260612),
         "Funds Flow\nTest Traders  16-May-26 to 12-Jun-26\n" + head +
             "0... May-26|72,000.00|72,160.00|160.00\n"
             "0... Jun-26|72,160.00|71,560.00|(-)600.00\n",
         setup},
    });
}

TEST(LedgerMonthly, Cases) {
    // The ledger is given by name and turned into an id once the books exist, which is why this
    // test has its own loop.
    struct Case {
        const char* id;
        const char* ledger;
        int32_t from, to;
        std::string expected;
    };
    const std::string head = "[Particulars 4l|Debit 2r|Credit 2r|Closing Balance 3r]\n";
    // Builds the eleven rows from May to March for a ledger that does not move after April: empty
    // debit and credit, the same balance, and a key with the month's own dates.
    auto carried = [](const char* balance, const char* ledger) {
        std::string s;
        const char* months[] = {"May 2026", "June 2026", "July 2026", "August 2026", "September 2026",
                                "October 2026", "November 2026", "December 2026", "January 2027",
                                "February 2027", "March 2027"};
        // Runs parallel to the month names above. The loop reads 11 entries from both, so a change
        // to one array needs the same change to the other and to the bound.
        const char* spans[] = {"20260501:20260531", "20260601:20260630", "20260701:20260731",
                               "20260801:20260831", "20260901:20260930", "20261001:20261031",
                               "20261101:20261130", "20261201:20261231", "20270101:20270131",
                               "20270201:20270228", "20270301:20270331"};
        for (int i = 0; i < 11; ++i)
            s += std::string("0... ") + months[i] + "|||" + balance + " -> ledgerv:" + ledger + ":" + spans[i] + "\n";
        return s;
    };
    // Ram Stores opens at 10,000.00; April adds 25,000.00 and takes off 20,000.00, leaving
    // 15,000.00. In case 2 the sale lies before 15 April, so it moves into the opening of
    // 35,000.00 and drops out of the debit total.
    const std::vector<Case> cases = {
        {"1 a year: twelve months, the empty ones carrying the balance", "Ram Stores", 20260401, 20270331,
         "Ledger Monthly Summary\nLedger: Ram Stores   1-Apr-26 to 31-Mar-27\n" + head +
             "<0b.. Opening Balance|||10,000.00 Dr\n"
             "0... April 2026|25,000.00|20,000.00|15,000.00 Dr -> ledgerv:Ram Stores:20260401:20260430\n" +
             carried("15,000.00 Dr", "Ram Stores") +
             "=Total|25,000.00|20,000.00|\n"
             ">0b.. Closing Balance|||15,000.00 Dr\n"},
        {"2 from the 15th: the first month starts there, its key too", "Ram Stores", 20260415, 20260510,
         "Ledger Monthly Summary\nLedger: Ram Stores   15-Apr-26 to 10-May-26\n" + head +
             "<0b.. Opening Balance|||35,000.00 Dr\n"
             "0... April 2026||20,000.00|15,000.00 Dr -> ledgerv:Ram Stores:20260415:20260430\n"
             "0... May 2026|||15,000.00 Dr -> ledgerv:Ram Stores:20260501:20260510\n"
             "=Total||20,000.00|\n"
             ">0b.. Closing Balance|||15,000.00 Dr\n"},
        {"3 only an opening balance", "Owner", 20260401, 20260531,
         "Ledger Monthly Summary\nLedger: Owner   1-Apr-26 to 31-May-26\n" + head +
             "<0b.. Opening Balance|||60,000.00 Cr\n"
             "0... April 2026|||60,000.00 Cr -> ledgerv:Owner:20260401:20260430\n"
             "0... May 2026|||60,000.00 Cr -> ledgerv:Owner:20260501:20260531\n"
             "=Total|||\n"
             ">0b.. Closing Balance|||60,000.00 Cr\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BalanceBooks fx;
        RQuery q = kit::period_query("lmonth", c.from, c.to);
        q.id = fx.b.ledger_by_name(c.ledger)->id;
        const RTable t = run_report(fx.b, q);
        // name_keys replaces only the number right after "ledgerv:", so the dates behind it stay
        // in the text and are checked too.
        EXPECT_EQ(kit::name_keys(fx.b, kit::dump_table(fx.b, t)), c.expected);
        // The table must carry back the report kind and ledger id it was asked for.
        EXPECT_EQ(t.kind, "lmonth");
        EXPECT_EQ(t.id, q.id);
    }
}

// A shop (cost centre) and an employee; Rent and Commission take cost centres.
void cost_centres(BalanceBooks& fx)
{
    const int64_t shop = fx.co.cost_centre("Shop");
    const int64_t asha = fx.co.cost_centre("Asha", "", true);
    // Never gets an allocation, so only the detailed summary may list it.
    fx.co.cost_centre("Godown Work");
    // Rent and Commission are changed on copies and saved before any voucher below allocates them
    // to a centre.
    for (int64_t id : {fx.rent, fx.commission}) {
        Ledger l = *fx.b.ledger_by_id(id);
        l.cost_centres = true;
        fx.b.save_ledger(l);
    }
    // The allocations add up to the line: 700.00 for Shop and 300.00 for Asha out of 1,000.00.
    Entry rent = kit::line_of(fx.rent, 100000);
    rent.cc_allocs = {{shop, 70000}, {asha, 30000}};
    fx.post("Payment", 20260405, {rent, kit::line_of(fx.cash, -100000)});
    // A refund credits Rent, with a negative allocation. Shop must then show 700.00 debit beside
    // 200.00 credit, not just a net debit of 500.00.
    Entry back = kit::line_of(fx.rent, -20000);
    back.cc_allocs = {{shop, -20000}};
    fx.post("Receipt", 20260406, {kit::line_of(fx.cash, 20000), back});
}

TEST(CostCentres, Cases) {
    const RQuery sum = kit::period_query("ccsum", 20260401, 20260430);
    const std::string head = "[Particulars 6l|Debit 2r|Credit 2r|Closing Balance 2r]\n";
    // The grand total adds each column by itself: debits 700.00 + 300.00, credits 200.00, closing
    // 800.00 Dr. Centres come in order of name, although Shop is created first.
    kit::run_named_cases({
        {"1 700.00 debit and 200.00 credit; an employee", sum,
         "Cost Centre Summary\nTest Traders  1-Apr-26 to 30-Apr-26\n" + head +
             "0... Asha  (Employee)|300.00||300.00 Dr -> cc:Asha\n"
             "0... Shop|700.00|200.00|500.00 Dr -> cc:Shop\n"
             "=Grand Total|1,000.00|200.00|800.00 Dr\n",
         cost_centres},
        {"2 detailed: also the centres without allocations", with(sum, [](RQuery& q) { q.detailed = true; }),
         "Cost Centre Summary\nTest Traders  1-Apr-26 to 30-Apr-26\n" + head +
             "0... Asha  (Employee)|300.00||300.00 Dr -> cc:Asha\n"
             "0... Godown Work||| -> cc:Godown Work\n"
             "0... Shop|700.00|200.00|500.00 Dr -> cc:Shop\n"
             "=Grand Total|1,000.00|200.00|800.00 Dr\n",
         cost_centres},
        {"3 no allocations in the period", with(sum, [](RQuery& q) { q.from = q.to = 20260501; }),
         "Cost Centre Summary\nTest Traders  1-May-26 to 1-May-26\n" + head + "=Grand Total|||\n", cost_centres},
        {"4 an optional voucher is left out", sum,
         "Cost Centre Summary\nTest Traders  1-Apr-26 to 30-Apr-26\n" + head +
             "0... Asha  (Employee)|300.00||300.00 Dr -> cc:Asha\n"
             "0... Shop|700.00|200.00|500.00 Dr -> cc:Shop\n"
             "=Grand Total|1,000.00|200.00|800.00 Dr\n",
         [](BalanceBooks& fx) {
             cost_centres(fx);
             // If this optional 500.00 counted, Shop's debit would be 1,200.00; the expected text
             // is that of case 1.
             Entry e = kit::line_of(fx.rent, 50000);
             e.cc_allocs = {{fx.b.cost_centre_by_name("Shop")->id, 50000}};
             Voucher v = kit::voucher(fx.b, "Payment", 20260407, {e, kit::line_of(fx.cash, -50000)});
             v.optional = true;
             save_voucher(fx.b, v);
         }},
    });

    // The breakup needs the id of Shop, so it runs on its own books outside the case table.
    BalanceBooks fx;
    cost_centres(fx);
    // Gives Shop a second ledger with a credit balance. The total is then 500.00 Dr on Rent less
    // 100.00 Cr on Commission, or 400.00 Dr.
    Entry e = kit::line_of(fx.commission, -10000);
    e.cc_allocs = {{fx.b.cost_centre_by_name("Shop")->id, -10000}};
    fx.post("Receipt", 20260408, {kit::line_of(fx.cash, 10000), e});
    RQuery breakup = kit::period_query("cc", 20260401, 20260430);
    breakup.id = fx.b.cost_centre_by_name("Shop")->id;
    EXPECT_EQ(kit::dump_table(fx.b, run_report(fx.b, breakup)),
              "Cost Centre Breakup\nShop  1-Apr-26 to 30-Apr-26\n" + head +
                  "0... Rent|700.00|200.00|500.00 Dr -> ledger:Rent\n"
                  "0... Commission||100.00|100.00 Cr -> ledger:Commission\n"
                  "=Grand Total|700.00|300.00|400.00 Dr\n")
        << "one line per ledger, by ledger id";
    // An unknown centre still yields the table, with an empty name and a note in place of rows.
    breakup.id = 9999;
    EXPECT_EQ(kit::dump_table(fx.b, run_report(fx.b, breakup)),
              "Cost Centre Breakup\n  1-Apr-26 to 30-Apr-26\n" + head +
                  "=Grand Total|||\nnote: Cost centre not found\n");
}

TEST(ItemProfit, Cases) {
    const RQuery may = kit::period_query("profit", 20260501, 20260531);
    const std::string head = "Item-wise Gross Profit\nTest Traders   1-May-26 to 31-May-26\n"
                             "[Stock Item 5l|Sold Qty 2r|Sales Value 2r|Avg Cost 2r|Cost of Sales 2r|"
                             "Gross Profit 2r|% on Cost 1r|% on Sale 1r]\n";
    // Ten pens at 100.00 in the opening and ten bought at 120.00 make an average cost of 2,200.00
    // / 20 = 110.00. Returns the item id so that a case can go on to sell it.
    auto pen = [](BalanceBooks& fx) {
        const int64_t item = fx.stock_item("Pen", 10, 100);
        fx.buy(item, 20260502, 10, 120);
        return item;
    };
    // Profit is sales less quantity × average cost. Case 1: 750.00 - 5 × 110.00 = 200.00, which is
    // 36.36% of cost and 26.67% of sales. Ink has no cost at all, so its % on cost is a dash and
    // its whole value is profit.
    kit::run_named_cases({
        {"1 average cost of opening and purchases; an item never bought", may,
         head + "0... Pen|5 Nos|750.00|110.00|550.00|200.00|36.36|26.67 -> item:Pen colours=     g\n"
                "0... Ink|2 Nos|100.00|||100.00|-|100.00 -> item:Ink colours=     g\n"
                "=Total||850.00||550.00|300.00|54.55|35.29\n",
         [pen](BalanceBooks& fx) {
             const int64_t p = pen(fx);
             const int64_t ink = fx.co.item("Ink");
             fx.sell(p, 20260510, 5, 150);
             fx.sell(ink, 20260511, 2, 50);
         }},
        {"2 sold below cost: a red loss", may,
         head + "0... Pen|1 Nos|100.00|110.00|110.00|(-)10.00|-9.09|-10.00 -> item:Pen colours=     r\n"
                "=Total||100.00||110.00|(-)10.00|-9.09|-10.00\n",
         [pen](BalanceBooks& fx) { fx.sell(pen(fx), 20260510, 1, 100); }},
        {"3 returns come off the sales and, taken back into stock, count as inward", may,
         head + "0... Pen|3 Nos|450.00|113.64|340.91|109.09|32.00|24.24 -> item:Pen colours=     g\n"
                "=Total||450.00||340.91|109.09|32.00|24.24\n",
         [pen](BalanceBooks& fx) {
             const int64_t p = pen(fx);
             fx.sell(p, 20260510, 5, 150);
             // Two pens come back at 150.00, so 3 remain sold for 450.00. The return also enters
             // the average as inward stock: (2,200.00 + 300.00) / 22 = 113.64, and three of those
             // cost 340.91.
             Voucher v = kit::voucher(fx.b, "Credit Note", 20260512,
                                      {kit::line_of(fx.sales, 30000), kit::line_of(fx.ram, -30000)}, fx.ram);
             v.entries[0].inv = {kit::stock(p, 2, 150, 30000)};
             v.entries[0].inv[0].godown = fx.b.godowns.front().id;
             save_voucher(fx.b, v);
         }},
        {"4 no sales", may, head + "=Total|||||0.00|-|-\n"},
    });
}

// Whatever else moves stock or is left out of the books, each item's sold quantity and
// sales value are those of its posted sale lines less its sales returns, over any period.
TEST(ItemProfit, SalesAreThoseOfTheSaleLines) {
    using Change = std::function<void(BalanceBooks&, int64_t pen)>;
    // Posts a sale to Ram that the caller can still alter, for instance to mark it optional.
    auto sale = [](BalanceBooks& fx, int64_t item, int32_t date, double qty, int64_t amount, auto&& change) {
        Voucher v = kit::voucher(fx.b, "Sales", date, {kit::line_of(fx.ram, amount), kit::line_of(fx.sales, -amount)},
                                 fx.ram);
        // The rate is worked back from the amount, 9000 for one piece giving 90.00; a quantity of
        // 0 gets a rate of 0 instead of a division by zero.
        v.entries[1].inv = {kit::stock(item, qty, qty > 0 ? double(amount) / 100.0 / qty : 0, amount)};
        v.entries[1].inv[0].godown = fx.b.godowns.front().id;
        // Runs before saving, because the flags it sets have to be on the voucher when
        // save_voucher stores it.
        change(v);
        save_voucher(fx.b, v);
    };
    const std::vector<std::pair<std::string, Change>> changes{
        {"only sales and purchases", [](BalanceBooks&, int64_t) {}},
        {"a purchase line of no quantity",
         [](BalanceBooks& fx, int64_t pen) {
             // Adds 40.00 to the purchase value and no pieces. That may change the cost of a pen,
             // but not what was sold.
             Voucher v = kit::voucher(fx.b, "Purchase", 20260512,
                                      {kit::line_of(fx.purchase, 4000), kit::line_of(fx.shyam, -4000)}, fx.shyam);
             v.entries[0].inv = {kit::stock(pen, 0, 0, 4000)};
             v.entries[0].inv[0].godown = fx.b.godowns.front().id;
             save_voucher(fx.b, v);
         }},
        {"a sale line of no quantity",
         [&](BalanceBooks& fx, int64_t pen) { sale(fx, pen, 20260513, 0, 2500, [](Voucher&) {}); }},
        {"optional, cancelled and post-dated sales",
         [&](BalanceBooks& fx, int64_t pen) {
             // The working date comes before the sale of 25 May, so that post-dated sale is left
             // out even in periods that include its date.
             fx.b.today = 20260520;
             sale(fx, pen, 20260514, 1, 9000, [](Voucher& v) { v.optional = true; });
             sale(fx, pen, 20260515, 1, 9100, [](Voucher& v) { v.cancelled = true; });
             sale(fx, pen, 20260525, 1, 9200, [](Voucher& v) { v.postdated = true; });
         }},
        {"a delivery note",
         [](BalanceBooks& fx, int64_t pen) {
             // Takes pens out of stock without a sale, so a report that took every outward
             // movement as sold would show two too many.
             Voucher v = kit::voucher(fx.b, "Delivery Note", 20260516, {}, fx.ram);
             v.inv = {kit::stock(pen, 2, 150, 30000)};
             v.inv[0].godown = fx.b.godowns.front().id;
             save_voucher(fx.b, v);
         }},
    };
    // Every change gets new books with the same sales, and four periods are then read from them.
    for (const auto& [name, change] : changes) {
        BalanceBooks fx;
        const int64_t pen = fx.stock_item("Pen", 10, 100);
        const int64_t ink = fx.stock_item("Ink", 5, 40);
        fx.buy(pen, 20260502, 10, 120);
        fx.sell(pen, 20260510, 5, 150);
        fx.sell(ink, 20260511, 2, 50);
        fx.sell(pen, 20260620, 1, 160);
        change(fx, pen);
        // A full month, a span inside one, a whole quarter, and a June in which Pen alone is sold.
        for (const auto& [from, to] : std::vector<std::pair<int32_t, int32_t>>{
                 {20260501, 20260531}, {20260505, 20260515}, {20260401, 20260630}, {20260601, 20260630}}) {
            SCOPED_TRACE(name + " " + std::to_string(from) + " to " + std::to_string(to));
            // Works the figures out independently from the stored lines: Sales count plus, Credit
            // Notes minus. Unposted, optional and cancelled vouchers are left out, and post-dated
            // ones count only up to the working date.
            Stmt st(fx.b.db, "SELECT i.item, SUM(CASE WHEN t.base='Sales' THEN i.qty ELSE -i.qty END), "
                             "SUM(CASE WHEN t.base='Sales' THEN i.amount ELSE -i.amount END) FROM inv i "
                             "JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
                             "WHERE t.base IN ('Sales','Credit Note') AND v.date BETWEEN ? AND ? AND v.posting=1 AND "
                             "v.optional=0 AND v.cancelled=0 AND (v.postdated=0 OR v.date<=?) GROUP BY i.item");
            // The values bind in the order of the question marks: from, to, then the working date.
            st.bind_int(from).bind_int(to).bind_int(fx.b.today);
            std::vector<std::vector<std::string>> expected;
            while (st.step())
                expected.push_back({fx.b.item_by_id(st.column_int(0))->name,
                                    fmt_qty(st.column_double(1), fx.b.item_unit(st.column_int(0))),
                                    fmt_amount(st.column_int(2), true)});
            const RTable t = run_report(fx.b, kit::period_query("profit", from, to));
            std::vector<std::vector<std::string>> got;
            // Takes only the name, quantity and value; cost and profit may differ from change to
            // change. Both lists are compared in order, so the report's row order matters as well.
            for (const RRow& r : t.sections.at(0).rows) got.push_back({r.cells.at(0), r.cells.at(1), r.cells.at(2)});
            EXPECT_EQ(got, expected);
        }
    }
}

// A period with returns, notes, stock journals, counts or post-dated sales takes its sales from
// the stock's kept figures less what those few vouchers moved: figures as the sale lines give
// them, read without the sale lines.
TEST(ItemProfit, OtherStockVouchersComeOffTheKeptFigures) {
    using Change = std::function<void(BalanceBooks&, int64_t pen, int64_t ink)>;
    // Saves a voucher that has stock lines but no ledger entries. Each tuple is item, quantity,
    // amount in hundredths, and the role stored on the line.
    auto stock_voucher = [](BalanceBooks& fx, const std::string& type, int32_t date,
                            std::vector<std::tuple<int64_t, double, int64_t, int32_t>> lines, int64_t party = 0) {
        Voucher v = kit::voucher(fx.b, type, date, {}, party);
        for (const auto& [item, qty, amount, role] : lines) {
            InvLine l = kit::stock(item, qty, qty > 0 ? double(amount) / 100.0 / qty : 0, amount);
            l.godown = fx.b.godowns.front().id;
            l.role = role;
            v.inv.push_back(l);
        }
        save_voucher(fx.b, v);
    };
    // Builds any of four invoice-like vouchers, with the stock on the sales or purchase entry.
    auto note = [](BalanceBooks& fx, const std::string& type, int32_t date, int64_t item, double qty,
                   int64_t amount, const std::string& tracking = "") {
        const bool ours = type == "Credit Note" || type == "Sales";
        const int64_t party = ours ? fx.ram : fx.shyam;
        const int64_t other = ours ? fx.sales : fx.purchase;
        // Credit notes and purchases debit the sales or purchase account, sales and debit notes
        // credit it; the party takes the opposite sign. A credit note of 30000 thus puts 30000 on
        // Sales and -30000 on Ram.
        const int64_t sign = type == "Credit Note" || type == "Purchase" ? 1 : -1;
        Voucher v = kit::voucher(fx.b, type, date,
                                 {kit::line_of(party, -sign * amount), kit::line_of(other, sign * amount)}, party);
        // Divides by the quantity without a check, so callers must pass more than 0.
        v.entries[1].inv = {kit::stock(item, qty, double(amount) / 100.0 / qty, amount)};
        v.entries[1].inv[0].godown = fx.b.godowns.front().id;
        v.entries[1].inv[0].tracking_no = tracking;
        save_voucher(fx.b, v);
    };
    const std::vector<std::pair<std::string, Change>> changes{
        {"sales returns",
         [&](BalanceBooks& fx, int64_t pen, int64_t ink) {
             // One return in May for Pen and one in June for Ink, so the May and June periods each
             // have a different item to correct.
             note(fx, "Credit Note", 20260512, pen, 2, 30000);
             note(fx, "Credit Note", 20260612, ink, 1, 5000);
         }},
        {"a debit note", [&](BalanceBooks& fx, int64_t pen, int64_t) { note(fx, "Debit Note", 20260514, pen, 1, 12000); }},
        {"a stock journal",
         [&](BalanceBooks& fx, int64_t pen, int64_t ink) {
             // Moves both items without selling either, so no sales figure may change.
             stock_voucher(fx, "Stock Journal", 20260516, {{pen, 1, 11000, 1}, {ink, 2, 11000, 2}});
         }},
        {"physical counts",
         [&](BalanceBooks& fx, int64_t pen, int64_t ink) {
             // Counts that differ from the books move stock by the difference; none of that may be
             // read as sales. The second count lets June have one too.
             stock_voucher(fx, "Physical Stock", 20260518, {{pen, 3, 0, 0}, {ink, 500, 0, 0}});
             stock_voucher(fx, "Physical Stock", 20260615, {{pen, 1, 0, 0}});
         }},
        {"a post-dated sale",
         [&](BalanceBooks& fx, int64_t pen, int64_t) {
             // The working date applies to this flagged sale only: the ordinary sales dated later,
             // up to 28 June, still count.
             fx.b.today = 20260520;
             Voucher v = kit::voucher(fx.b, "Sales", 20260525, {kit::line_of(fx.ram, 9200), kit::line_of(fx.sales, -9200)},
                                      fx.ram);
             v.entries[1].inv = {kit::stock(pen, 1, 92, 9200)};
             v.entries[1].inv[0].godown = fx.b.godowns.front().id;
             v.postdated = true;
             save_voucher(fx.b, v);
         }},
        {"notes and rejections, and a sale invoicing a delivery note",
         [&](BalanceBooks& fx, int64_t pen, int64_t ink) {
             stock_voucher(fx, "Delivery Note", 20260513, {{pen, 2, 30000, 0}}, fx.ram);
             stock_voucher(fx, "Rejections In", 20260514, {{pen, 1, 15000, 0}}, fx.ram);
             stock_voucher(fx, "Rejections Out", 20260515, {{ink, 1, 4000, 0}}, fx.shyam);
             stock_voucher(fx, "Receipt Note", 20260516, {{ink, 3, 12000, 0}}, fx.shyam);
             // The number is given on saving, so it is read back for use as the tracking number.
             // These books hold a single delivery note, so the first row is the right one.
             Stmt st(fx.b.db, "SELECT v.number FROM vouchers v JOIN vtypes t ON t.id=v.vtype "
                              "WHERE t.base='Delivery Note'");
             // On failure this leaves only the lambda, not the test. It also needs a function
             // returning void, as Change does.
             ASSERT_TRUE(st.step());
             const std::string dn = st.column_text(0);
             // The delivery already noted these two pens. Only this invoice counts as a sale: 2
             // pieces for 310.00.
             note(fx, "Sales", 20260517, pen, 2, 31000, dn);
         }},
    };
    for (const auto& [name, change] : changes) {
        BalanceBooks fx;
        const int64_t pen = fx.stock_item("Pen", 10, 100);
        const int64_t ink = fx.stock_item("Ink", 5, 40);
        // Ample stock for the loop below, which sells 150 pens and 300 inks.
        fx.buy(pen, 20260502, 400, 120);
        fx.buy(ink, 20260502, 400, 30);
        // Enough sales that reading their lines shows beside the few other vouchers'.
        for (int k = 0; k < 150; ++k) {
            // The remainders keep the dates real: pens run from 3 to 27 May and inks from 1 to 28
            // June, six sales or fewer a day. May is thus mostly Pen and June only Ink, before the
            // change is applied.
            fx.sell(pen, 20260503 + k % 25, 1, 150);
            fx.sell(ink, 20260601 + k % 28, 2, 50);
        }
        change(fx, pen, ink);
        for (const auto& [from, to] : std::vector<std::pair<int32_t, int32_t>>{
                 {20260501, 20260531}, {20260505, 20260515}, {20260401, 20260630}, {20260601, 20260630}}) {
            SCOPED_TRACE(name + " " + std::to_string(from) + " to " + std::to_string(to));
            const RQuery q = kit::period_query("profit", from, to);
            // Without this first run the measured one would also pay for working out the kept
            // figures, and the step comparison below would be meaningless.
            run_report(fx.b, q); // the stock's figures worked out and kept
            // The counter runs on for the whole connection, so the cost of a run is the difference
            // between two readings.
            int64_t steps = fx.b.db.vm_steps();
            const RTable t = run_report(fx.b, q);
            steps = fx.b.db.vm_steps() - steps;
            // Asks the report's own choice of method; the step count below checks that the run
            // really behaves that way.
            EXPECT_FALSE(item_profit_reads_lines(fx.b, q));

            // The same sums read from the sale lines serve as the yardstick, so the limit grows
            // with the data and needs no fixed number.
            int64_t read_steps = fx.b.db.vm_steps();
            // The block ends the statement before the counter is read again.
            std::vector<std::vector<std::string>> expected;
            {
                Stmt st(fx.b.db, "SELECT i.item, SUM(CASE WHEN t.base='Sales' THEN i.qty ELSE -i.qty END), "
                                 "SUM(CASE WHEN t.base='Sales' THEN i.amount ELSE -i.amount END) FROM inv i "
                                 "JOIN vouchers v ON v.id=i.voucher JOIN vtypes t ON t.id=v.vtype "
                                 "WHERE t.base IN ('Sales','Credit Note') AND v.date BETWEEN ? AND ? AND "
                                 "v.posting=1 AND v.optional=0 AND v.cancelled=0 AND (v.postdated=0 OR v.date<=?) "
                                 "GROUP BY i.item");
                st.bind_int(from).bind_int(to).bind_int(fx.b.today);
                while (st.step())
                    expected.push_back({fx.b.item_by_id(st.column_int(0))->name,
                                        fmt_qty(st.column_double(1), fx.b.item_unit(st.column_int(0))),
                                        fmt_amount(st.column_int(2), true)});
            }
            read_steps = fx.b.db.vm_steps() - read_steps;
            std::vector<std::vector<std::string>> got;
            for (const RRow& r : t.sections.at(0).rows) got.push_back({r.cells.at(0), r.cells.at(1), r.cells.at(2)});
            // Being cheap is not enough: the figures must still be those of the sale lines.
            EXPECT_EQ(got, expected);
            EXPECT_LT(steps, read_steps) << "the report read the sale lines";
        }
    }
}

TEST(Statistics, Cases) {
    const RQuery april = kit::period_query("stats", 20260401, 20260430);
    // The standard company rather than the bare one, since its April vouchers are what gets
    // counted.
    BalanceBooks fx;
    // An optional voucher counts, a cancelled one does not.
    Voucher opt = kit::voucher(fx.b, "Journal", 20260426, {kit::line_of(fx.rent, 5000), kit::line_of(fx.cash, -5000)});
    opt.optional = true;
    save_voucher(fx.b, opt);
    Voucher gone = kit::voucher(fx.b, "Journal", 20260427, {kit::line_of(fx.rent, 7000), kit::line_of(fx.cash, -7000)});
    gone.cancelled = true;
    save_voucher(fx.b, gone);

    const RTable t = run_report(fx.b, april);
    // Built from the sizes of the lists in the books, so new default groups, units or voucher
    // types do not break the test. Only the stock items are fixed at 0.
    const std::string masters = "[Types of Accounts 6l|Count 1r]\n0... Groups|" + std::to_string(fx.b.groups.size()) +
                                "\n0... Ledgers|" + std::to_string(fx.b.ledgers.size()) + "\n0... Stock Items|0\n" +
                                "0... Units|" + std::to_string(fx.b.units.size()) + "\n0... Voucher Types|" +
                                std::to_string(fx.b.vtypes.size()) + "\n";
    // The total adds up counts only: 1 + 1 + 2 + 1 + 2 + 1 = 8. The amount columns have no total.
    EXPECT_EQ(kit::dump_table(fx.b, t), "Statistics\nTest Traders  1-Apr-26 to 30-Apr-26\n"
                                        "[Types of Vouchers 6l|Count 1r|Debit 2r|Credit 2r]\n"
                                        "0... Contra|1|5,000.00| -> register~Contra\n"
                                        "0... Journal|1|50.00| -> register~Journal\n"
                                        "0... Payment|2|13,000.00| -> register~Payment\n"
                                        "0... Purchase|1||15,000.00 -> register~Purchase\n"
                                        "0... Receipt|2|21,000.00| -> register~Receipt\n"
                                        "0... Sales|1|25,000.00| -> register~Sales\n"
                                        "=Total|8||\n" +
                                            masters);

    RQuery detailed = april;
    // A single day without vouchers, so any row must come from the detailed switch.
    detailed.from = detailed.to = 20260501;
    detailed.detailed = true;
    const RTable d = run_report(fx.b, detailed);
    // Stops the test here if a section is missing, before sections[0] is used.
    ASSERT_EQ(d.sections.size(), 2u);
    EXPECT_EQ(d.sections[0].rows.size(), fx.b.vtypes.size()) << "detailed: every type, without vouchers too";
    for (const RRow& r : d.sections[0].rows) {
        ASSERT_EQ(r.cells.size(), 4u);
        // Joining the three cells checks in one comparison that the count, debit and credit are
        // all empty.
        EXPECT_EQ(r.cells[1] + r.cells[2] + r.cells[3], "") << r.cells[0];
    }
    // The same day without the switch: the types disappear, the total count prints 0, and the
    // masters do not depend on the period.
    detailed.detailed = false;
    EXPECT_EQ(kit::dump_table(fx.b, run_report(fx.b, detailed)),
              "Statistics\nTest Traders  1-May-26 to 1-May-26\n[Types of Vouchers 6l|Count 1r|Debit 2r|Credit 2r]\n"
              "=Total|0||\n" + masters);
}

// Budget 1 over the financial year: a closing-balance line for Sales and nett-transaction
// lines for Rent and the Indirect Expenses group.
void budget(BalanceBooks& fx)
{
    // Together with the 25,000.00 already in the company this brings Sales to 80,000.00, which is
    // 80% of its budget.
    fx.post("Sales", 20260420, fx.ram, fx.sales, 5500000, fx.ram);
    const int64_t indirect = fx.b.group_by_name("Indirect Expenses")->id;
    // Written straight into the tables with a fixed id, which the queries below use. Rent's
    // 36,500.00 is 100.00 for each of the 365 days, so a 30-day April gets 3,000.00. Commission
    // has a budget of 0 to test the percentage without a divisor.
    fx.co.exec("INSERT INTO budgets(id,name,from_d,to_d) VALUES(1,'Plan 26-27',20260401,20270331);"
               "INSERT INTO budget_lines(budget,kind,ref,btype,amount) VALUES"
               "(1,'ledger'," + std::to_string(fx.sales) + ",'On Closing Balance',10000000),"
               "(1,'ledger'," + std::to_string(fx.rent) + ",'On Nett Transactions',3650000),"
               "(1,'group'," + std::to_string(indirect) + ",'On Nett Transactions',120000000),"
               "(1,'ledger'," + std::to_string(fx.commission) + ",'On Closing Balance',0)");
}

TEST(BudgetVariance, Cases) {
    RQuery april = kit::period_query("budget", 20260401, 20260430);
    april.id = 1;
    const std::string head = "[Particulars 5l|Type 2l|Budget 2r|Actual 2r|Variance 2r|% 1r]\n";
    // Closing lines keep their full budget, nett lines get their share of days: for the group
    // 12,00,000.00 × 30/365 = 98,630.14, of which 3,000.00 is 3.04%. In case 2 April 2027 shares
    // no day with the budget, so the nett lines have none and show a dash.
    kit::run_cases({
        {"1 a month of a yearly budget", april,
         "Budget Variance\nPlan 26-27   1-Apr-26 to 30-Apr-26\n" + head +
             "0... Sales|Closing|1,00,000.00|80,000.00|(-)20,000.00|80.00% -> ledger:Sales\n"
             "0... Rent|Nett Trans.|3,000.00|3,000.00||100.00% -> ledger:Rent\n"
             "0... Indirect Expenses|Nett Trans.|98,630.14|3,000.00|(-)95,630.14|3.04% -> group:Indirect Expenses\n"
             "0... Commission|Closing||1,000.00|1,000.00|- -> ledger:Commission\n",
         budget},
        {"2 a period outside the budget's: no budget for nett lines; the year's incomes start afresh",
         with(april, [](RQuery& q) { q.from = 20270401, q.to = 20270430; }),
         "Budget Variance\nPlan 26-27   1-Apr-27 to 30-Apr-27\n" + head +
             "0... Sales|Closing|1,00,000.00||(-)1,00,000.00|0.00% -> ledger:Sales\n"
             "0... Rent|Nett Trans.||500.00|500.00|- -> ledger:Rent\n"
             "0... Indirect Expenses|Nett Trans.||500.00|500.00|- -> group:Indirect Expenses\n"
             "0... Commission|Closing||||- -> ledger:Commission\n",
         [](BalanceBooks& fx) {
             budget(fx);
             // The only rent of the new year, so the actual figure is 500.00 and does not include
             // the 3,000.00 of the year before.
             fx.post("Payment", 20270410, fx.rent, fx.cash, 50000);
         }},
        {"3 a budget without a period of its own pro-rates nothing", april,
         "Budget Variance\nPlan 26-27   1-Apr-26 to 30-Apr-26\n" + head +
             "0... Sales|Closing|1,00,000.00|80,000.00|(-)20,000.00|80.00% -> ledger:Sales\n"
             "0... Rent|Nett Trans.||3,000.00|3,000.00|- -> ledger:Rent\n"
             "0... Indirect Expenses|Nett Trans.||3,000.00|3,000.00|- -> group:Indirect Expenses\n"
             "0... Commission|Closing||1,000.00|1,000.00|- -> ledger:Commission\n",
         [](BalanceBooks& fx) {
             budget(fx);
             // Runs after budget, since it needs the row to exist. The actual figures stay as in
             // case 1; only the nett budgets go.
             fx.co.exec("UPDATE budgets SET from_d=0 WHERE id=1");
         }},
        {"4 an unknown budget", with(april, [](RQuery& q) { q.id = 7; }), "Budget Variance\nBudget not found\n",
         budget},
    });
}

TEST(CashFlowProjection, Cases) {
    // The first column runs from the start date to the end of its month and five whole months
    // follow. The query's end date plays no part: case 2 ends on its first day and still gets six
    // columns.
    const std::string cols = "[Particulars 4l|15-May-26 to 31-May-26 3r|1-Jun-26 to 30-Jun-26 3r|"
                             "1-Jul-26 to 31-Jul-26 3r|1-Aug-26 to 31-Aug-26 3r|1-Sep-26 to 30-Sep-26 3r|"
                             "1-Oct-26 to 31-Oct-26 3r]\n";
    // Each column starts from the nett balance of the one before: 58,000.00 + 5,000.00 = 63,000.00
    // opens June, and 63,000.00 - 2,000.00 = 61,000.00 opens July.
    kit::run_cases({
        {"1 bills by due date: overdue ones in the first column, advances nowhere",
         kit::period_query("cfproj", 20260515, 20260531),
         "Cash Flow Projection\nTest Traders  from 15-May-26\n" + cols +
             "0b.. A. Current Balance|58,000.00|63,000.00|61,000.00|61,000.00|61,000.00|61,000.00\n"
             "0... B. Receivables|5,000.00|||||\n"
             "0b.. Total (A+B)|63,000.00|63,000.00|61,000.00|61,000.00|61,000.00|61,000.00\n"
             "0... C. Payables||2,000.00||||\n"
             "0b.. Nett Balance (A+B-C)|63,000.00|61,000.00|61,000.00|61,000.00|61,000.00|61,000.00\n",
         [](BalanceBooks& fx) {
             const int64_t mohan = kit::party(fx.co, "Mohan", 0);
             const int64_t gopal = kit::party(fx.co, "Gopal", 0, "Sundry Creditors");
             // Due on 15 April, a month before the start, so it counts as money expected in the
             // first column.
             fx.post("Sales", 20260410,
                     {kit::line_of(mohan, 500000, {kit::bill("New Ref", "S1", 500000, 20260415)}),
                      kit::line_of(fx.sales, -500000)},
                     mohan);
             // Due on 20 June, so it is the payable in the second column.
             fx.post("Purchase", 20260420,
                     {kit::line_of(fx.purchase, 200000),
                      kit::line_of(gopal, -200000, {kit::bill("New Ref", "P1", -200000, 20260620)})},
                     gopal);
             // Due on 1 December, after the last column ends on 31 October, so it must not appear
             // at all.
             fx.post("Sales", 20260425,
                     {kit::line_of(mohan, 300000, {kit::bill("New Ref", "S2", 300000, 20261201)}),
                      kit::line_of(fx.sales, -300000)},
                     mohan);
             // An advance to the creditor, with a date inside the first column. It is expected
             // neither as a receivable nor as a cut in payables.
             fx.post("Payment", 20260516,
                     {kit::line_of(gopal, 10000, {kit::bill("Advance", "A1", 10000, 20260520)}),
                      kit::line_of(fx.cash, -10000)});
         }},
        {"2 from 15 April: the rest of April, then May to September; no bills",
         kit::period_query("cfproj", 20260415, 20260415),
         "Cash Flow Projection\nTest Traders  from 15-Apr-26\n"
         "[Particulars 4l|15-Apr-26 to 30-Apr-26 3r|1-May-26 to 31-May-26 3r|1-Jun-26 to 30-Jun-26 3r|"
         "1-Jul-26 to 31-Jul-26 3r|1-Aug-26 to 31-Aug-26 3r|1-Sep-26 to 30-Sep-26 3r]\n"
         "0b.. A. Current Balance|10,000.00|10,000.00|10,000.00|10,000.00|10,000.00|10,000.00\n"
         "0... B. Receivables||||||\n"
         "0b.. Total (A+B)|10,000.00|10,000.00|10,000.00|10,000.00|10,000.00|10,000.00\n"
         "0... C. Payables||||||\n"
         "0b.. Nett Balance (A+B-C)|10,000.00|10,000.00|10,000.00|10,000.00|10,000.00|10,000.00\n",
         [](BalanceBooks& fx) { fx.set_opening(fx.cash, 1000000); }, true},
    });
}

}
