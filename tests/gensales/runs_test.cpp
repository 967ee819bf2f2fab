// Whole Generate Sales runs over many seeds and the three bases, with a real sale after
// the period: equal seeds plan alike; every planned voucher balances, carries the books'
// own tax and stays inside the period; saved runs read back as planned, never take an
// item below 0 on any date, and pass an outside check of the saved file.
#include "gensales/planner.h"

#include "core/gst.h"
#include "core/stock.h"
#include "core/voucher_io.h"
#include "tests/gensales/gen_fixture.h"
#include "tests/kit/run_tool.h"

#include <cmath>
#include <map>

namespace {

using gensales::GenSettings;
using gensales::plan_generated_sales;

// The May sale makes stock a matter of dates: goods on hand in April may be promised to a later
// voucher, and a run that looked only at the stock of the day would oversell them.
struct RunsTest : gentest::GenFixture {
    void SetUp() override
    {
        GenFixture::SetUp();
        // A real sale after the period takes 150 of the 200 bags of rice.
        g.post({.date = 20260515, .party = g.jaipur, .items = {{g.rice, 900000, 150}}});
        const int64_t parties[] = {g.walkin, g.jaipur, g.mumbai};
        // Nine receipts, three days apart from 2 to 26 April, rise by 234.56 from 1,500.00 to
        // 3,376.48. Most have odd paise, and the parties take turns so that both kinds of GST
        // occur.
        for (int i = 0; i < 9; ++i) receipt(20260402 + i * 3, 150000 + i * 23456, cash, parties[i % 3]);
    }

    // Fills in the inputs of all three bases at once; the name decides which of them the plan
    // follows.
    GenSettings basis(const std::string& name, uint64_t seed)
    {
        GenSettings s = settings();
        s.seed = seed;
        s.basis = name;
        s.total = 6000000;
        s.count = 20;
        s.rledger = cash;
        s.ninv = 12;
        // One line names an item, one only an HSN with its value including tax, and one an item
        // without GST.
        s.list = {{.item = g.rice, .qty = 40, .value = 240000},
                  {.hsn = "8414", .qty = 10, .value = 1300000, .with_tax = true},
                  {.item = g.book, .qty = 100, .value = 1100000}};
        return s;
    }

    // The sizes are compared first, so the loop can index both lists. Cost, taxable value and
    // receipt are compared apart because they lie outside the voucher.
    static bool same_plan(const gensales::SalesPlanner& a, const gensales::SalesPlanner& c)
    {
        if (a.notes != c.notes || a.list.size() != c.list.size()) return false;
        for (size_t i = 0; i < a.list.size(); ++i)
            if (!(a.list[i].voucher == c.list[i].voucher) || a.list[i].taxable != c.list[i].taxable ||
                a.list[i].cost != c.list[i].cost || a.list[i].receipt != c.list[i].receipt)
                return false;
        return true;
    }

    void check_voucher(const Voucher& v, const GenSettings& s)
    {
        int64_t sum = 0;
        for (const Entry& e : v.entries) {
            sum += e.amount;
            if (e.ledger == g.cgst || e.ledger == g.sgst || e.ledger == g.igst) {
                // Tax entries are credits, so the sign is turned before comparing with the tax the
                // books work out for that ledger.
                EXPECT_EQ(-e.amount, tax_on_voucher(b, v, e.ledger));
            }
        }
        EXPECT_EQ(sum, 0);
        EXPECT_GE(v.date, s.from);
        EXPECT_LE(v.date, s.to);
        EXPECT_LE(v.date, b.today);
        EXPECT_EQ(validate_voucher(b, v), "");
    }

    // The least stock of each item at the end of any date.
    void expect_no_negative_stock()
    {
        for (const Item& it : b.items) {
            // Moves are added up by day before the running total, so a sale entered ahead of a
            // purchase of the same day is not a shortage. The map keeps the days in order, and the
            // far end date brings in the May sale.
            std::map<int32_t, double> by_date;
            for (const StockMove& m : item_movements(b, it.id, 29991231)) by_date[m.date] += m.qty;
            double held = 0;
            for (const auto& [date, q] : by_date) {
                held += q;
                // The small allowance is for fractions left by adding doubles.
                EXPECT_GE(held, -1e-9) << it.name << " on " << date;
            }
        }
    }
};

TEST_F(RunsTest, ManySeedsThreeBases)
{
    for (const char* name : {"total", "receipts", "items"}) {
        for (uint64_t seed = 1; seed <= 200; ++seed) {
            SCOPED_TRACE(std::string(name) + " seed " + std::to_string(seed));
            const GenSettings s = basis(name, seed);
            // Two planners from the same settings must agree in full; any choice not drawn from
            // the seed would show as a difference.
            auto a = plan_generated_sales(b, s), c = plan_generated_sales(b, s);
            while (a->step(50)) {
            }
            while (c->step(50)) {
            }
            ASSERT_TRUE(same_plan(*a, *c));
            ASSERT_FALSE(a->list.empty()) << a->notes;
            for (const PlannedSale& p : a->list) check_voucher(p.voucher, s);
            // Saving is slower than planning, so only seeds 50, 100, 150 and 200 of each basis go
            // through the database.
            if (seed % 50 != 0) continue;

            // Saved and read back, then taken out again for the next seed.
            Tx outer(b.db);
            SalesSaver saver(b, a->list);
            while (saver.step(100)) {
            }
            // Links are read in the order they were written, which pairs ids[i] with a->list[i].
            const auto ids = [&] {
                std::vector<int64_t> out;
                Stmt st(b.db, "SELECT sale FROM gen_links ORDER BY rowid");
                while (st.step()) out.push_back(st.column_int(0));
                return out;
            }();
            ASSERT_EQ(ids.size(), a->list.size());
            for (size_t i = 0; i < ids.size(); ++i) {
                Voucher back = load_voucher(b, ids[i]);
                const Voucher& plan = a->list[i].voucher;
                EXPECT_EQ(back.date, plan.date);
                EXPECT_EQ(back.party, plan.party);
                EXPECT_EQ(back.narration, plan.narration);
                ASSERT_EQ(back.entries.size(), plan.entries.size());
                for (size_t e = 0; e < plan.entries.size(); ++e) {
                    EXPECT_EQ(back.entries[e].ledger, plan.entries[e].ledger);
                    EXPECT_EQ(back.entries[e].amount, plan.entries[e].amount);
                    ASSERT_EQ(back.entries[e].inv.size(), plan.entries[e].inv.size());
                    for (size_t l = 0; l < plan.entries[e].inv.size(); ++l) {
                        const InvLine &x = back.entries[e].inv[l], &y = plan.entries[e].inv[l];
                        EXPECT_EQ(x.item, y.item);
                        EXPECT_DOUBLE_EQ(x.qty, y.qty);
                        EXPECT_EQ(x.amount, y.amount);
                        EXPECT_EQ(x.batch, y.batch);
                    }
                }
            }
            // Has to run while the transaction is open, since the saved sales are gone after it.
            expect_no_negative_stock();
        }
    }
}

TEST_F(RunsTest, SavedRunPassesTheOutsideCheck)
{
    // The three runs are saved one on top of the other, so each later one must plan around the
    // stock the earlier ones took.
    for (const char* name : {"total", "receipts", "items"}) {
        std::string notes;
        EXPECT_GT(gensales::run_generate_sales(b, basis(name, 99), notes), 0) << name << ": " << notes;
    }
    std::string out;
    // The script opens the company's file by its path and reports by its exit status; its output
    // is shown when that is not 0.
    EXPECT_EQ(kit::run_tool("python3 " TAMSO_TEST_DATA "/../gensales/check_run.py '" + g.books().path + "'", &out), 0)
        << out;
}

}
