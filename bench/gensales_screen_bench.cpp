// The Generate Sales screens at scale: the preview of a planned run of 10,000 invoices
// (made: its totals worked out; painted: one frame at 1366 x 690), and the item-wise
// profit grid over 2,000 stock items bought over a year (opened: every item's
// percentage and average cost read, then one frame painted). Median of 5 runs, the
// processor time beside the time on the wall.
// Usage: gensales_screen_bench [items] [invoices] (2000 10000 by default).
#include "app/app.h"
#include "app/painter.h"
#include "bench/bench_kit.h"
#include "bench/screen_bench.h"
#include "core/save_masters.h"
#include "gensales/planner.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "tests/kit/company.h"
#include "tests/kit/gst_fixture.h"
#include "ui/classic/classic_screens.h"
#include "ui/classic/tools/gensales_preview.h"
#include "ui/classic/tools/profit_grid.h"
#include "util/dates.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using benchkit::Took;
using benchkit::median;
using benchkit::target_line;
using benchkit::timed;

}

int main(int argc, char** argv)
{
    const int item_count = benchkit::arg_or(argc, argv, 1, 2000);
    const int invoices = benchkit::arg_or(argc, argv, 2, 10000);
    plat::register_fonts();

    kit::Company co(kit::gst_company_info());
    int64_t walkin = 0, sales = 0, cgst = 0, sgst = 0, igst = 0;
    {
        kit::GstCompany g(co.books());
        Books& b = co.books();
        walkin = g.walkin, sales = g.sales, cgst = g.cgst, sgst = g.sgst, igst = g.igst;
        const char* rates[] = {"5", "12", "18", "0"};
        std::vector<int64_t> items;
        Tx tx(b.db);
        for (int i = 0; i < item_count; ++i) {
            Item it;
            it.name = "Stock " + std::to_string(i);
            it.gst_hist = std::string("20260401|") + rates[i % 4] + "|" + std::to_string(1000 + i % 9000);
            items.push_back(save_item(b, it));
        }
        // Purchases over the year: 10 buys of 200 units per item, 5 items a voucher.
        benchkit::Lcg rng;
        const int buys = item_count * 10 / 5;
        for (int v = 0; v < buys; ++v) {
            kit::GstInvoice inv{.type = "Purchase", .date = add_days(20260401, v * 360 / buys), .party = g.supplier};
            for (int l = 0; l < 5; ++l) {
                const int64_t rate = 1000 + rng.below(50000);
                inv.items.push_back({items[static_cast<size_t>((v * 5 + l) % item_count)], rate * 200, 200});
            }
            g.post(inv);
        }
        // A third of the items with a percentage of their own.
        for (int i = 0; i < item_count; i += 3) b.meta_set("profit_i_" + std::to_string(items[size_t(i)]), "15");
        tx.commit();
    }
    App app;
    const std::string path = hand_over(co, app, true, std::make_unique<ClassicOnly>());
    app.open_company(path);
    app.books.today = 20270331;
    app.from = 20260401;
    app.to = 20270331;

    gensales::GenSettings s;
    s.from = 20260401;
    s.to = 20270331;
    s.vtype = app.books.vtype_by_name("Sales")->id;
    s.party = walkin;
    s.sales = sales;
    s.cgst = cgst;
    s.sgst = sgst;
    s.igst = igst;
    s.roundl = app.books.ledger_by_name("Round Off")->id;
    s.count = invoices;
    s.total = static_cast<int64_t>(invoices) * 150000;
    s.seed = 42;
    auto plan = gensales::plan_generated_sales(app.books, s);
    while (plan->step(50)) {
    }
    std::printf("items %d, invoices asked %d, planned %zu\n\n", item_count, invoices, plan->list.size());

    plat::Canvas canvas(1366, 690);
    std::vector<Took> made, painted, grid;
    for (int run = 0; run < 5; ++run) {
        std::unique_ptr<Screen> pv;
        made.push_back(timed([&] { pv = open_gensales_preview(app, plan, s); }));
        app.push(std::move(pv));
        painted.push_back(timed([&] {
            Painter p(canvas, 1.0);
            app.top()->paint(p, Rect{0, 0, 1366, 690});
        }));
        app.pop();
        app.destroy_retired();
        grid.push_back(timed([&] {
            open_profit_grid(app);
            Painter p(canvas, 1.0);
            app.top()->paint(p, Rect{0, 0, 1366, 690});
        }));
        app.pop();
        app.destroy_retired();
    }
    target_line("preview of the run made", median(made), 50);
    target_line("preview painted", median(painted), 20);
    target_line("item-wise profit grid opened and painted", median(grid), 300);
    app.screens.clear();
    return 0;
}
