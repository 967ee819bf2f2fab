// The Modern dashboard and the sale list at scale, over the busy year of busy_books.h
// (100,000 vouchers by default): back on Home after an entry closes (the entry popped,
// Home read again and painted), a year of Sale Invoices read and painted, and a repaint
// of the loaded Home and list. Beside each time on the wall, the processor time.
// Usage: modern_home_bench [vouchers] [items]
#include "app/app.h"
#include "app/painter.h"
#include "bench/bench_kit.h"
#include "bench/modern_screens.h"
#include "bench/screen_bench.h"
#include "bench/busy_books.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "tests/kit/company.h"
#include "ui/classic/classic_screens.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/lists/txn_list.h"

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
    const int voucher_count = benchkit::arg_or(argc, argv, 1, 100000);
    const int item_count = benchkit::arg_or(argc, argv, 2, 2000);
    plat::register_fonts();

    kit::Company co;
    benchkit::make_busy_books(co, voucher_count, item_count);
    App app;
    const std::string path = hand_over(co, app, false, std::make_unique<ModernScreens>());
    plat::Canvas canvas(1366, 690);
    auto paint = [&] {
        Painter p(canvas, 1.0);
        app.top()->paint(p, Rect{0, 0, 1366, 690});
    };
    app.open_company(path);
    app.books.today = 20270331;
    app.from = 20260401;
    app.to = 20270331;
    app.pop_all();
    app.push(mui::open_section(app, "home"));
    paint();

    std::vector<Took> back_home, sale_list, home_paint, list_paint;
    for (int run = 0; run < 5; ++run) {
        mui::open_doc_form(app, quick::Kind::Sale, 0);
        paint();
        // An entry saved in between changes the books, so Home reads them afresh.
        app.books.meta_set("bench.touch", std::to_string(run));
        back_home.push_back(timed([&] {
            app.pop();
            paint();
        }));
        home_paint.push_back(timed(paint));
        sale_list.push_back(timed([&] {
            app.push(mui::open_section(app, "sale"));
            paint();
        }));
        list_paint.push_back(timed(paint));
        std::printf("  sale list rows: %zu\n", static_cast<mui::TxnList*>(app.top())->rows.size());
        app.pop();
        paint();
    }
    std::printf("\n%d vouchers (median of 5)\n", voucher_count);
    target_line("back on Home after an entry closes", median(back_home), 100);
    target_line("a year of Sale Invoices read and painted", median(sale_list), 300);
    target_line("loaded Home painted again", median(home_paint), 16);
    target_line("loaded sale list painted again", median(list_paint), 16);
    app.screens.clear();
    return 0;
}
