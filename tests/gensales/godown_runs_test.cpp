// Whole Generate Sales runs on stock kept in two godowns, with a later purchase at another
// cost and real sales after the period that take most of one godown's fans, over several
// seeds, the total and receipts bases and rounding on and off. Each run is saved and its
// file checked by an outside program reading it with sqlite3: no godown of any item below
// 0 on any date, every invoice its slot's amount to the paisa and every receipt's invoices
// the receipt's, at most the run's lines, and every price between cost and cost + twice
// the profit. Runs on the item-list basis, with more books bought into the main godown
// late in the period, are checked by sqlite3 alone: no godown of any item below 0 on any
// date.
#include "gensales/planner.h"

#include "core/save_masters.h"
#include "core/voucher_io.h"
#include "tests/gensales/gen_fixture.h"
#include "tests/kit/gst_fixture.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct Stocked {
    kit::GstCompany g;
    Books& b = g.books();
    int64_t main = 0, back = 0, cash = 0;

    Stocked()
    {
        main = b.godowns.front().id;
        Godown room;
        room.name = "Back Room";
        save_godown(b, room);
        back = b.godown_by_name("Back Room")->id;
        cash = b.ledger_by_name("Cash")->id;
        // Bought on 1-Apr-26 into both godowns; rice again on 12-Apr-26 at a higher cost.
        buy(20260401, {{g.rice, 250, 5000, main}, {g.rice, 150, 5000, back}, {g.fan, 90, 100000, main},
                       {g.fan, 60, 100000, back}, {g.book, 300, 10000, main}, {g.book, 300, 10000, back}});
        buy(20260412, {{g.rice, 100, 6500, back}});
        // Sold by hand after the period: most of the fans of the main godown.
        Voucher later = g.build({.date = 20260515, .party = g.jaipur, .items = {{g.fan, 9000000, 75}}});
        for (Entry& e : later.entries)
            for (InvLine& l : e.inv) l.godown = main;
        save_voucher(b, later);
        b.today = 20260531;
        const int64_t parties[] = {g.walkin, g.jaipur, g.mumbai};
        for (int i = 0; i < 8; ++i) receipt(20260403 + i * 3, 1500037 + i * 234567, parties[i % 3]);
    }

    struct Bought {
        int64_t item;
        double qty;
        int64_t rate; // paise
        int64_t godown;
    };
    void buy(int32_t date, const std::vector<Bought>& lines)
    {
        kit::GstInvoice inv{.type = "Purchase", .date = date, .party = g.supplier};
        for (const Bought& l : lines) inv.items.push_back({l.item, static_cast<int64_t>(l.qty * l.rate), l.qty});
        Voucher v = g.build(inv);
        for (Entry& e : v.entries)
            for (size_t i = 0; i < e.inv.size(); ++i) e.inv[i].godown = lines[i].godown;
        save_voucher(b, v);
    }

    void receipt(int32_t date, int64_t amount, int64_t from)
    {
        Voucher v;
        v.vtype = b.vtype_by_name("Receipt")->id;
        v.date = date;
        v.entries.push_back(Entry{.ledger = cash, .amount = amount});
        v.entries.push_back(Entry{.ledger = from, .amount = -amount});
        save_voucher(b, v);
    }

    gensales::GenSettings settings(const std::string& basis, bool round, uint64_t seed)
    {
        gensales::GenSettings s = gentest::april(g, round);
        s.basis = basis;
        s.total = 20000050; // 2,00,000.50
        s.count = 40;
        s.rledger = cash;
        s.rcap = 4999900;
        s.ppct = 15;
        s.lmin = 1;
        s.lmax = 3;
        s.seed = seed;
        return s;
    }
};

TEST(GodownRuns, SavedRunsPassTheOutsideCheck)
{
    for (const char* basis : {"total", "receipts"})
        for (bool round : {true, false})
            for (uint64_t seed : {3u, 11u, 29u, 4242u}) {
                SCOPED_TRACE(std::string(basis) + (round ? " rounded" : " exact") + " seed " + std::to_string(seed));
                Stocked co;
                auto plan = gensales::plan_generated_sales(co.b, co.settings(basis, round, seed));
                while (plan->step(50)) {
                }
                ASSERT_GE(plan->list.size(), basis == std::string("total") ? 30u : 7u) << plan->notes;
                kit::TempDir dir;
                const std::string slots = dir.file("slots.txt");
                {
                    std::ofstream out(slots);
                    for (const gensales::SaleSlot& s : plan->slots)
                        out << s.date << ' ' << s.amount << ' ' << s.receipt << '\n';
                }
                SalesSaver saver(co.b, plan->list);
                while (saver.step(100)) {
                }
                std::string out;
                EXPECT_EQ(kit::run_tool("python3 " TAMSO_TEST_DATA "/../gensales/check_generated.py '" +
                                            co.b.path + "' '" + slots + "' 15 3",
                                        &out),
                          0)
                    << out << plan->notes;
                // Both godowns gave goods.
                int64_t godowns = 0;
                {
                    Stmt st(co.b.db, "SELECT COUNT(DISTINCT i.godown) FROM inv i JOIN vouchers v ON v.id=i.voucher "
                                     "WHERE v.narration='Sale (generated)'");
                    if (st.step()) godowns = st.column_int(0);
                }
                EXPECT_EQ(godowns, 2);
            }
}

TEST(GodownRuns, ItemListRunsKeepEveryGodownAboveZero)
{
    for (uint64_t seed = 1; seed <= 32; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Stocked co;
        // The main godown's books grow from 300 to 700 only on 20-Apr-26.
        co.buy(20260420, {{co.g.book, 400, 10000, co.main}});
        gensales::GenSettings s = co.settings("items", seed % 2 == 0, seed);
        s.ninv = 40;
        s.list = {{.item = co.g.rice, .qty = 450, .value = 2700000},
                  {.item = co.g.fan, .qty = 120, .value = 15600000},
                  {.item = co.g.book, .qty = 900, .value = 10800000}};
        auto plan = gensales::plan_generated_sales(co.b, s);
        while (plan->step(50)) {
        }
        ASSERT_GE(plan->list.size(), 30u) << plan->notes;
        SalesSaver saver(co.b, plan->list);
        while (saver.step(100)) {
        }
        std::string out;
        EXPECT_EQ(kit::run_tool("sqlite3 -bail '" + co.b.path + "' < " TAMSO_TEST_DATA "/../gensales/godown_floor.sql",
                                &out),
                  0)
            << out;
        EXPECT_EQ(out, "") << plan->notes;
        // Most of the list was sold, from both godowns.
        Stmt st(co.b.db, "SELECT COUNT(DISTINCT i.godown), SUM(i.qty) FROM inv i JOIN vouchers v ON v.id=i.voucher "
                         "WHERE v.narration='Sale (generated)'");
        ASSERT_TRUE(st.step());
        EXPECT_EQ(st.column_int(0), 2);
        EXPECT_GE(st.column_double(1), 1100.0) << plan->notes;
    }
}

}
