// The grid of many masters at the size of a large company: opens the alteration
// grid of 10,000 ledgers, changes one cell as the user types it (five times,
// in five rows), saves (Ctrl+A);
// then saves a creation grid of 1,000 new ledgers under Sundry Debtors with
// openings (bill-wise, so each gets its opening bill). Prints each figure beside
// its target. Usage: multi_master_bench [ledgers] [new ledgers] (10000 1000).
#include "bench/bench_kit.h"
#include "app/app.h"
#include "core/books.h"
#include "core/company.h"
#include "util/money.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "app/painter.h"
#include "tests/kit/tempdir.h"
#include "ui/classic/classic_screens.h"
#include "ui/classic/masters/multi_master.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::ms_since;
using benchkit::arg_or;

// The Classic screens without the Modern ones, which the grid never opens.
class BenchScreens : public ClassicScreens {
public:
    std::unique_ptr<Screen> open_section(App&, const std::string&) override { return nullptr; }
    bool modern_vkey(App&, const Key&) override { return false; }
    bool icon(Painter&, int, int, int, char16_t, Colour) override { return false; }
};

void report(const char* what, double ms, double target_ms)
{
    std::printf("%-58s %9.1f ms   (target %6.0f ms)%s\n", what, ms, target_ms, ms <= target_ms ? "" : "  OVER");
}

void type(App& app, const std::string& text)
{
    for (char c : text) {
        Key k;
        k.ch = char16_t(c);
        app.dispatch_key(k);
    }
    Key enter;
    enter.vk = VK_RETURN;
    app.dispatch_key(enter);
}

}

int main(int argc, char** argv)
{
    const int ledger_count = arg_or(argc, argv, 1, 10000);
    const int new_count = arg_or(argc, argv, 2, 1000);

    plat::register_fonts();
    kit::TempDir dir;
    App app;
    app.set_program_dir(dir.path());
    app.settings.sounds = false;
    app.settings.classic = true;
    app.ui = std::make_unique<BenchScreens>();
    CompanyInfo info;
    info.name = "Bench Traders";
    app.open_company(create_books(app.settings.data_dir, info, 0));
    Books& b = app.books;

    {
        const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
        const int64_t expenses = b.group_by_name("Indirect Expenses")->id;
        Tx tx(b.db);
        Stmt ins(b.db, "INSERT INTO ledgers(name,grp,opening) VALUES(?,?,?)");
        for (int i = 0; i < ledger_count; ++i) {
            ins.bind_text("Ledger " + std::to_string(100000 + i)).bind_int(i % 2 ? debtors : expenses);
            ins.bind_int(int64_t(i % 7) * 10000 * (i % 3 == 0 ? -1 : 1));
            ins.run();
        }
        tx.commit();
        b.load_masters();
    }
    std::printf("%d ledgers in the company, %d typed into a creation grid\n", int(b.ledgers.size()), new_count);

    auto start = Clock::now();
    auto built = make_multi_master(app, "ledger", true);
    const double build_ms = ms_since(start);
    app.push(std::move(built));
    auto* grid = dynamic_cast<MultiMaster*>(app.top());
    grid->body = Rect{0, 0, 1366, 690};
    grid->first_field();
    report("open the alteration grid", ms_since(start), 500);
    std::printf("    of which reading the rows: %.1f ms\n", build_ms);

    // The first paint also lays out the fonts; the second is what every key costs.
    const std::pair<const char*, double> paints[] = {{"paint it (first paint)", 300}, {"paint it again", 50}};
    for (const auto& [what, target] : paints) {
        start = Clock::now();
        plat::Canvas canvas(1366, 690);
        Painter p(canvas, 1.0);
        grid->paint(p, Rect{0, 0, 1366, 690});
        report(what, ms_since(start), target);
    }

    // One cell changed, five times over (rows apart), the middle time reported.
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        const int row = ledger_count / 2 + i * 7;
        grid->focus(std::to_string(row) + ":open");
        start = Clock::now();
        type(app, "1234.50");
        times.push_back(ms_since(start));
    }
    std::sort(times.begin(), times.end());
    report("change one cell (type an opening, Enter), median of 5", times[2], 100);

    start = Clock::now();
    Key ctrl_a;
    ctrl_a.vk = 'A';
    ctrl_a.ctrl = true;
    app.dispatch_key(ctrl_a);
    report("save the changed rows (Ctrl+A)", ms_since(start), 200);
    std::printf("    status: %s\n", app.status_line.text.c_str());

    auto create = make_multi_master(app, "ledger", false);
    MultiMaster* made = create.get();
    for (int i = 0; i < new_count; ++i)
        made->rows.push_back({{"name", "New Party " + std::to_string(i)},
                              {"under", "Sundry Debtors"},
                              {"open", i % 4 ? fmt_amount(int64_t(i) * 100 + 100, true) : ""},
                              {"side", i % 2 ? "Cr" : "Dr"}});
    app.push(std::move(create));
    made->body = Rect{0, 0, 1366, 690};
    made->first_field();
    start = Clock::now();
    app.dispatch_key(ctrl_a);
    report("save a creation grid of new ledgers (Ctrl+A)", ms_since(start), 2000);
    std::printf("    status: %s; opening bills: %lld\n", app.status_line.text.c_str(),
                static_cast<long long>(b.db.scalar_int("SELECT COUNT(*) FROM bills WHERE voucher IS NULL")));

    app.retired.clear();
    app.screens.clear();
    return 0;
}
