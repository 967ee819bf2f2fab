// Report screens at scale: the time from the key to the first paint of the Classic report
// screen (the screen made, its report built, one frame painted) for the Balance Sheet,
// Profit & Loss, Stock Summary, the year's Ledger Vouchers of Cash and the year's Day
// Book, over the busy year of busy_books.h (100,000 vouchers, 2,000 stock items by
// default). Cold is the first report after opening the company (a fresh connection: no
// page cache of its own, no stock read yet; the system's file cache stays warm); warm is
// the same report opened again. Also the opening of the company itself. Beside each time on
// the wall, the processor time of the same run, which a machine busy with other work
// inflates far less.
// Usage: report_screen_bench [vouchers] [items]
// BENCH_KEEP=file keeps a copy of the company; BENCH_OPEN=file times such a copy again
// without writing the books (the counts given are then only for the targets).
#include "app/app.h"
#include "app/painter.h"
#include "bench/bench_kit.h"
#include "bench/screen_bench.h"
#include "bench/busy_books.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "reports/report.h"
#include "tests/kit/company.h"
#include "ui/classic/classic_screens.h"
#include "ui/classic/reports/report_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::Took;
using benchkit::median;
using benchkit::target_line;
using benchkit::timed;
using benchkit::ms_since;

// Push the report's screen and paint its first frame, as a key that opens it does.
Took first_paint(App& app, plat::Canvas& canvas, const RQuery& q)
{
    const Took took = timed([&] {
        app.push(make_report_screen(app, q));
        Painter p(canvas, 1.0);
        app.top()->paint(p, Rect{0, 0, 1366, 690});
    });
    app.pop();
    return took;
}

// One more sale with a stock line, as a save writes it, so whatever the books keep goes stale.
void add_sale(Books& b, int n)
{
    Tx tx(b.db);
    const int64_t item = b.items[size_t(n * 7919) % b.items.size()].id;
    const int64_t party = b.ledger_by_name("Customer 1")->id, sales = b.ledger_by_name("Sales")->id;
    Stmt(b.db, "INSERT INTO vouchers(vtype,number,date,party,posting) VALUES(?,?,?,?,1)")
        .bind_int(b.vtype_by_name("Sales")->id)
        .bind_text("extra " + std::to_string(n))
        .bind_int(20261015)
        .bind_int(party)
        .run();
    const int64_t v = b.db.last_insert_id();
    Stmt(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,1,?,50000),(?,2,?,-50000)")
        .bind_int(v).bind_int(party).bind_int(v).bind_int(sales).run();
    Stmt(b.db, "INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,amount,tracking_no) "
               "VALUES(?,NULL,1,?,?,'',1,500,50000,'')")
        .bind_int(v).bind_int(item).bind_int(b.godowns.front().id).run();
    tx.commit();
}

}

int main(int argc, char** argv)
{
    const int voucher_count = benchkit::arg_or(argc, argv, 1, 100000);
    const int item_count = benchkit::arg_or(argc, argv, 2, 2000);
    const double target = voucher_count >= 1000000 ? 300 : 100;
    plat::register_fonts();

    kit::Company co;
    benchkit::BusyBooks busy;
    if (const char* open = std::getenv("BENCH_OPEN")) {
        // The books of an earlier run kept with BENCH_KEEP, read again without writing them.
        co.close();
        std::system(("cp '" + std::string(open) + "' '" + co.db_path() + "'; rm -f '" + co.db_path() + "-wal'").c_str());
        co.reopen();
        busy.cash = co.books().ledger_by_name("Cash")->id;
        std::printf("books: %s\n", open);
    } else {
        const auto made = Clock::now();
        busy = benchkit::make_busy_books(co, voucher_count, item_count);
        std::printf("books: %d vouchers, %lld stock lines, %d items, written in %.1f s\n", voucher_count,
                    static_cast<long long>(busy.inv_lines), item_count, ms_since(made) / 1000);
    }
    App app;
    const std::string path = hand_over(co, app, true, std::make_unique<ClassicOnly>());
    if (const char* keep = std::getenv("BENCH_KEEP"))
        std::system(("cp '" + path + "' '" + std::string(keep) + "'").c_str());
    plat::Canvas canvas(1366, 690);

    struct Report {
        const char* name;
        const char* kind;
        int64_t id;
        const char* vtype = "";
        int32_t to = 20270331;
    } reports[] = {
        {"Balance Sheet", "bs", 0},
        {"Profit & Loss", "pl", 0},
        {"Stock Summary", "stock", 0},
        {"Ledger Vouchers (Cash, the year)", "ledger", busy.cash},
        {"Day Book (the year)", "daybook", 0},
        {"Sales Register (month-wise, the year)", "register", 0, "Sales"},
        {"Sales Register (the first month)", "daybook", 0, "Sales", 20260430},
    };

    std::vector<Took> opens;
    int extra = 0;
    std::printf("\nfirst paint after the key, %d vouchers (cold and warm: median of 4 later opens)\n", voucher_count);
    for (const Report& r : reports) {
        RQuery q;
        q.kind = r.kind;
        q.id = r.id;
        q.vtype = r.vtype;
        q.from = 20260401;
        q.to = r.to;
        std::vector<Took> cold, warm, changed;
        for (int run = 0; run < 5; ++run) {
            app.close_company();
            opens.push_back(timed([&] { app.open_company(path); }));
            app.books.today = 20270331;
            app.from = q.from;
            app.to = q.to;
            cold.push_back(first_paint(app, canvas, q));
            warm.push_back(first_paint(app, canvas, q));
        }
        for (int run = 0; run < 5; ++run) {
            add_sale(app.books, ++extra);
            changed.push_back(first_paint(app, canvas, q));
        }
        target_line((std::string(r.name) + ", cold, first after writing").c_str(), cold.front(), target);
        cold.erase(cold.begin());
        target_line((std::string(r.name) + ", cold").c_str(), median(cold), target);
        target_line((std::string(r.name) + ", warm").c_str(), median(warm), target);
        target_line((std::string(r.name) + ", after a new voucher").c_str(), median(changed), target);
    }
    std::printf("\n");
    target_line("opening the company (App::open_company, median)", median(opens), 20);
    app.screens.clear();
    return 0;
}
