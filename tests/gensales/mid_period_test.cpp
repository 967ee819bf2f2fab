// Generate Sales over April with goods bought on 16-Apr-26 into one godown of three (the
// Shop): rice and fans were also in the other two from 1-Apr-26, books only arrive then,
// and lamps are kept in batches (L1 from 1-Apr-26, L2 from 16-Apr-26). A real sale after
// the period takes 20 of the Shop's fans, so only 28 fans may be sold in April. On the
// item list every line is met, or what could not be placed is said item by item; on every
// basis (the receipts of the cash among them) the saved books, read by sqlite3 alone, have
// no godown and no batch below 0, and an invoice the goods could not make names the item.
#include "gensales/planner.h"

#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "tests/gensales/gen_fixture.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/run_tool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

namespace {

struct MidPeriod {
    kit::GstCompany g;
    Books& b = g.books();
    int64_t main = 0, back = 0, shop = 0, lamp = 0, cash = 0;

    struct Bought {
        int64_t item;
        double qty;
        int64_t rate; // paise
        int64_t godown;
        std::string batch{};
    };

    MidPeriod()
    {
        main = b.godowns.front().id;
        for (const char* name : {"Back Room", "Shop"}) {
            Godown room;
            room.name = name;
            save_godown(b, room);
        }
        back = b.godown_by_name("Back Room")->id;
        shop = b.godown_by_name("Shop")->id;
        lamp = g.item("Lamp", "9405", 12);
        Item rec = *b.item_by_id(lamp);
        rec.batches = true;
        save_item(b, rec);

        post("Purchase", 20260401,
             {{g.rice, 40, 5000, main}, {g.rice, 30, 5000, back}, {g.fan, 10, 100000, main},
              {g.fan, 8, 100000, back}, {lamp, 20, 30000, main, "L1"}});
        post("Purchase", 20260416,
             {{g.rice, 100, 5200, shop}, {g.fan, 30, 104000, shop}, {g.book, 80, 10000, shop},
              {lamp, 60, 31000, shop, "L2"}});
        post("Sales", 20260505, {{g.fan, 20, 150000, shop}});
        // Receipts into the cash, for the receipts basis.
        cash = b.ledger_by_name("Cash")->id;
        const int64_t parties[] = {g.walkin, g.jaipur, g.mumbai};
        for (int i = 0; i < 10; ++i) {
            Voucher v;
            v.vtype = b.vtype_by_name("Receipt")->id;
            v.date = 20260402 + i * 3;
            v.entries.push_back(Entry{.ledger = cash, .amount = 120000 + i * 23456});
            v.entries.push_back(Entry{.ledger = parties[i % 3], .amount = -(120000 + i * 23456)});
            save_voucher(b, v);
        }
        b.today = 20260531;
    }

    void post(const std::string& type, int32_t date, const std::vector<Bought>& lines)
    {
        kit::GstInvoice inv{.type = type, .date = date, .party = type == "Sales" ? g.jaipur : g.supplier};
        for (const Bought& l : lines)
            inv.items.push_back({l.item, static_cast<int64_t>(l.qty * static_cast<double>(l.rate)), l.qty});
        Voucher v = g.build(inv);
        for (Entry& e : v.entries)
            for (size_t i = 0; i < e.inv.size(); ++i) {
                e.inv[i].godown = lines[i].godown;
                e.inv[i].batch = lines[i].batch;
            }
        save_voucher(b, v);
    }

    gensales::GenSettings settings(const std::string& basis, uint64_t seed)
    {
        gensales::GenSettings s = gentest::april(g, seed % 2 == 0);
        s.basis = basis;
        s.ppct = 15;
        s.seed = seed;
        s.total = 5000000; // 50,000.00
        s.count = 30;
        s.avg = 150000;    // 1,500.00 a day
        s.lmin = 1;
        s.lmax = 3;
        s.ninv = 30;
        s.rledger = cash;
        s.list = {{.item = g.rice, .qty = 150, .value = 900000},
                  {.item = g.fan, .qty = 45, .value = 6300000},
                  {.item = g.book, .qty = 60, .value = 720000},
                  {.item = lamp, .qty = 70, .value = 2450000}};
        return s;
    }

    std::shared_ptr<gensales::SalesPlanner> run(const gensales::GenSettings& s)
    {
        auto plan = gensales::plan_generated_sales(b, s);
        while (plan->step(50)) {
        }
        SalesSaver saver(b, plan->list);
        while (saver.step(100)) {
        }
        return plan;
    }

    // What sqlite3 reads in the saved file: godowns or batches below 0 (empty when none).
    std::string below_zero() const
    {
        std::string out;
        EXPECT_EQ(kit::run_tool("sqlite3 -bail '" + b.path + "' < " TAMSO_TEST_DATA "/../gensales/godown_floor.sql",
                                &out),
                  0)
            << out;
        return out;
    }

    // The generated quantity of each item, by sqlite3.
    std::map<int64_t, double> sold() const
    {
        std::string out;
        EXPECT_EQ(kit::run_tool("sqlite3 -separator ' ' '" + b.path +
                                    "' \"SELECT i.item, SUM(i.qty) FROM inv i JOIN vouchers v ON v.id=i.voucher "
                                    "WHERE v.narration='Sale (generated)' GROUP BY i.item\"",
                                &out),
                  0);
        std::map<int64_t, double> by_item;
        std::istringstream in(out);
        int64_t item = 0;
        double qty = 0;
        while (in >> item >> qty) by_item[item] = qty;
        return by_item;
    }
};

TEST(MidPeriod, ItemListIsMetOrItsShortfallSaid)
{
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        MidPeriod co;
        const gensales::GenSettings s = co.settings("items", seed);
        auto plan = co.run(s);
        EXPECT_EQ(co.below_zero(), "") << plan->notes;
        const std::map<int64_t, double> sold = co.sold();
        // Rice, books and lamps are all in stock by the period's end: met exactly.
        for (int64_t item : {co.g.rice, co.g.book, co.lamp}) {
            const auto it = sold.find(item);
            ASSERT_NE(it, sold.end()) << co.b.item_by_id(item)->name << "\n" << plan->notes;
            for (const auto& row : s.list) {
                if (row.item == item) {
                    EXPECT_NEAR(it->second, row.qty, 1e-9) << co.b.item_by_id(item)->name << "\n" << plan->notes;
                }
            }
        }
        // Only 28 fans may go: the 17 others are said, by item, in the notes and the remark.
        EXPECT_NEAR(sold.at(co.g.fan), 28, 1e-9) << plan->notes;
        EXPECT_NE(plan->notes.find("Not placed: Fan 17 of 45 (not in stock on the invoices' dates)\n"), std::string::npos) << plan->notes;
        EXPECT_EQ(plan->unplaced, "Fan 17 of 45");
        // Every list line is met but the fans: the taxable value is the list's less the fans' shortfall.
        int64_t taxable = 0;
        for (const PlannedSale& p : plan->list) taxable += p.taxable;
        EXPECT_EQ(taxable, 900000 + 6300000 * 28 / 45 + 720000 + 2450000) << plan->notes;
    }
}

TEST(MidPeriod, AmountBasesKeepEveryGodownAndBatchAboveZero)
{
    for (const char* basis : {"total", "avg", "receipts"})
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::string(basis) + " seed " + std::to_string(seed));
            MidPeriod co;
            auto plan = co.run(co.settings(basis, seed));
            EXPECT_EQ(co.below_zero(), "") << plan->notes;
            EXPECT_GE(plan->list.size(), basis == std::string("receipts") ? 8u : 20u) << plan->notes;
            // An invoice stopped by the goods names the item and what it lacked.
            std::istringstream lines(plan->notes);
            for (std::string line; std::getline(lines, line);) {
                EXPECT_EQ(line.find("not enough stock for "), std::string::npos) << line;
                if (line.find(" not made - ") == std::string::npos) continue;
                bool named = false;
                for (const char* item : {"Rice: ", "Fan: ", "Book: ", "Lamp: ", "Rice ", "Fan ", "Book ", "Lamp "})
                    named = named || line.find(std::string("- ") + item) != std::string::npos ||
                            line.find(std::string(": ") + item) != std::string::npos;
                EXPECT_TRUE(named) << line;
            }
        }
}

// One item an invoice: a slot that the item picked first (fans, bought the most) cannot
// meet in one line, falling between two fans' and three fans' prices, is met by another.
TEST(MidPeriod, SingleItemInvoicesAreMetByAnItemThatFits)
{
    for (uint64_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        MidPeriod co;
        // From the first day, in the Back Room: rice enough for every invoice, and many more
        // fans, so that fans are picked first though they cannot meet every amount.
        co.post("Purchase", 20260401, {{co.g.rice, 600, 5000, co.back}, {co.g.fan, 3000, 100000, co.back}});
        gensales::GenSettings s = co.settings("total", seed);
        s.lmin = s.lmax = 1;
        // Rounded: one line's total at 5% GST moves in steps of a paisa or three.
        s.round = true;
        s.roundl = co.b.ledger_by_name("Round Off")->id;
        s.total = 4179 * 100 * 8;
        s.count = 8;
        auto plan = co.run(s);
        EXPECT_EQ(co.below_zero(), "") << plan->notes;
        EXPECT_EQ(plan->unmade, 0) << plan->notes;
    }
}

}

namespace {

// A batch that a later voucher draws on keeps what it needs: the May sale takes 18 lamps of
// batch L1 from the main godown, where L2 also came on 16-Apr-26, so April may sell only 2
// of L1 there though the godown holds plenty.
TEST(MidPeriod, ABatchKeepsWhatLaterVouchersTakeFromIt)
{
    for (const char* basis : {"items", "total"})
        for (uint64_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE(std::string(basis) + " seed " + std::to_string(seed));
            MidPeriod co;
            co.post("Purchase", 20260416, {{co.lamp, 40, 31000, co.main, "L2"}});
            co.post("Sales", 20260505, {{co.lamp, 18, 45000, co.main, "L1"}});
            gensales::GenSettings s = co.settings(basis, seed);
            s.list = {{.item = co.lamp, .qty = 100, .value = 3500000}};
            auto plan = co.run(s);
            EXPECT_EQ(co.below_zero(), "") << plan->notes;
            if (std::string(basis) == "items") {
                // 2 of L1 and 60 + 40 of L2, less nothing else: 100 placed.
                EXPECT_NEAR(co.sold()[co.lamp], 100, 1e-9) << plan->notes;
            }
        }
}

}

namespace {

// An invoice the goods cannot make names the item and what it lacked: with only ten fans
// in stock (1,180.00 to 1,534.00 each with tax, at 15% profit and up to twice it), one
// fan a invoice cannot come to 2,000.00, and ten cannot come to 20,000.00.
TEST(MidPeriod, AnInvoiceNotMadeNamesTheItemAndWhatItLacked)
{
    const std::pair<int64_t, const char*> cases[] = {
        {200000, "1-Apr-26: 2,000.00 not made - Fan x 1 comes to 1,534.00 at most and x 2 to 2,360.00 at least, "
                 "and no other item in stock comes between\n"},
        {100000, "1-Apr-26: 1,000.00 not made - Fan x 1 comes to 1,180.00 at least, and no other item in stock "
                 "comes between\n"},
        {2000000, "1-Apr-26: 20,000.00 not made - not enough stock: Fan 10 (15,340.00 at most)\n"},
    };
    for (const auto& [total, note] : cases) {
        kit::GstCompany g;
        g.post({.type = "Purchase", .date = 20260401, .party = g.supplier, .items = {{g.fan, 1000000, 10}}});
        g.books().today = 20260531;
        gensales::GenSettings s = gentest::april(g, false);
        s.ppct = 15;
        s.lmin = s.lmax = 1;
        s.count = 1;
        s.total = total;
        s.seed = 1;
        auto plan = gensales::plan_generated_sales(g.books(), s);
        while (plan->step(50)) {
        }
        EXPECT_EQ(plan->list.size(), 0u);
        EXPECT_EQ(plan->notes, note);
    }
}

}
