// The Modern parties list at scale: the busy year of busy_books.h (100,000 vouchers by
// default) with parties added up to 5,000. A keystroke in the search box filtered and
// painted, and a newly selected party's pane (its record, transactions and running
// balances) read and painted. Beside each time on the wall, the processor time.
// Usage: modern_masters_bench [vouchers] [parties]
#include "app/app.h"
#include "app/painter.h"
#include "bench/bench_kit.h"
#include "bench/busy_books.h"
#include "bench/modern_screens.h"
#include "bench/screen_bench.h"
#include "core/db.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "tests/kit/company.h"
#include "ui/classic/classic_screens.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/masters/master.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

using benchkit::Took;
using benchkit::median;
using benchkit::target_line;
using benchkit::timed;

}

// Fills a scratch company, hands it to an App, opens the parties screen on a canvas and drives it
// with synthetic keys, so each time covers the key's handling and the full repaint after it.
int main(int argc, char** argv)
{
    const int voucher_count = benchkit::arg_or(argc, argv, 1, 100000);
    const int party_count = benchkit::arg_or(argc, argv, 2, 5000);
    plat::register_fonts();

    kit::Company co;
    benchkit::make_busy_books(co, voucher_count, 2000);
    {
        Books& b = co.books();
        const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
        // One transaction holds all the inserts, so they are committed together and not row by
        // row.
        Tx tx(b.db);
        Stmt add(b.db, "INSERT INTO ledgers(name,grp,billwise,phone) VALUES(?,?,1,?)");
        // Numbering starts at 600: with the default 5000 this adds 4,400 parties, and with 600 or
        // fewer it adds none. Party 600 gets the phone 9810000600, always ten digits at this
        // scale.
        for (int i = 600; i < party_count; ++i) {
            add.bind_text("Party " + std::to_string(i)).bind_int(debtors).bind_text("98" + std::to_string(10000000 + i));
            add.run();
        }
        tx.commit();
        // The rows went in by plain SQL, past the Books object, so its masters are loaded again.
        b.load_masters();
    }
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
    app.push(mui::open_section(app, "parties"));
    paint();
    // The cast is unchecked: it relies on the parties section being a Master on top of the stack.
    // The pointer is used until the screens are cleared.
    auto* m = static_cast<mui::Master*>(app.top());
    std::printf("  parties listed: %zu\n", m->party_rows.size());

    auto press = [&](int32_t vk, char16_t ch) {
        Key k;
        k.vk = vk;
        k.ch = ch;
        app.top()->key(k);
        paint();
    };
    std::vector<Took> keystroke, pane;
    const std::u16string typed = u"customer 1";
    for (int run = 0; run < 5; ++run) {
        for (char16_t c : typed) keystroke.push_back(timed([&] { press(0, c); }));
        // As many backspaces as letters empty the search again, so every run starts from the full
        // list. Ten letters and ten backspaces over five runs give 100 samples.
        for (size_t i = 0; i < typed.size(); ++i) keystroke.push_back(timed([&] { press(VK_BACK, 0); }));
    }
    // The selection keeps moving down, so each press has another party's pane to read.
    for (int run = 0; run < 20; ++run) pane.push_back(timed([&] { press(VK_DOWN, 0); }));
    std::printf("  last pane rows: %zu\n", m->txns.size());
    std::printf("\n%d vouchers, %zu parties (median)\n", voucher_count, m->party_rows.size());
    target_line("a keystroke in the search filtered and painted", median(keystroke), 16);
    target_line("a newly selected party's pane read and painted", median(pane), 50);
    app.screens.clear();
    return 0;
}
