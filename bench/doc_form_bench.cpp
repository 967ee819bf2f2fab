// The Modern sale form at scale: a new invoice of 50 item rows over the busy year of
// busy_books.h (100,000 vouchers by default), and the time from a keystroke in a row's
// quantity (the totals worked out again by the quick-entry model) to the repainted form.
// Usage: doc_form_bench [vouchers] [items]
#include "app/app.h"
#include "app/painter.h"
#include "bench/bench_kit.h"
#include "bench/modern_screens.h"
#include "bench/screen_bench.h"
#include "bench/busy_books.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "quick/lists.h"
#include "tests/kit/company.h"
#include "ui/classic/classic_screens.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/home/sections.h"

#include <cstdio>
#include <string>
#include <vector>

using benchkit::Took;
using benchkit::median;
using benchkit::target_line;
using benchkit::timed;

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
    app.settings.classic = false;
    app.pop_all();
    mui::open_doc_form(app, quick::Kind::Sale, 0);
    auto* form = static_cast<mui::DocForm*>(app.top());

    const std::vector<quick::ItemRow> items = quick::item_list(app.books, 20270331);
    for (size_t i = 0; i < 50 && i < items.size(); ++i) {
        const int n = form->rows.back();
        mui::Field* f = form->form.find(mui::row_key("i", n));
        f->id = items[i].id;
        f->value = items[i].name;
        form->form.find(mui::row_key("p", n))->value = "125.50";
        form->item_changed(n);
    }
    std::printf("rows: %zu, bill %lld paise\n", form->rows.size() - 1, static_cast<long long>(form->totals.bill));
    form->form.focus_key(mui::row_key("q", form->rows[25]));
    paint();

    std::vector<Took> keystroke;
    for (int run = 0; run < 21; ++run) {
        Key k;
        k.ch = static_cast<char16_t>(u'1' + run % 9);
        keystroke.push_back(timed([&] {
            app.dispatch_key(k);
            paint();
        }));
    }
    std::printf("\n%d vouchers (median of 21)\n", voucher_count);
    target_line("a keystroke in a 50-row invoice, repainted", median(keystroke), 20);
    app.screens.clear();
    return 0;
}
