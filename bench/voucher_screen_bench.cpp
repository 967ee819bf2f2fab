// The Classic voucher screen in a large company: 20,000 ledgers, 2,000 stock
// items and 100,000 vouchers. Times the layout and the paint of a 10-row
// Sales invoice (balance texts and stock notes are read at every paint), the
// first ledger list after a save (the balances of what it touched read again),
// and on a new working date (every balance read again), and each key typed
// into that list. Usage: voucher_screen_bench [vouchers] [folder]: with a
// folder, the company is made there once and each run works on a copy of it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/bench_kit.h"
#include "bench/screen_bench.h"
#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "core/company.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "ui/classic/classic_screens.h"
#include "ui/classic/vouchers/voucher_pickers.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/dates.h"
#include "util/utf16.h"

namespace {

using benchkit::Clock;
using benchkit::ms_since;

std::string make_company(const std::string& dir, int count)
{
    CompanyInfo info;
    info.name = "Bench Traders";
    info.f_inventory = true;
    const std::string path = create_books(dir, info, 0);
    Books b;
    b.open(path);
    {
        Tx tx(b.db);
        const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
        const int64_t expenses = b.group_by_name("Indirect Expenses")->id;
        Stmt l(b.db, "INSERT INTO ledgers(name,grp,billwise,state) VALUES(?,?,1,'Rajasthan')");
        for (int i = 0; i < 20000; ++i) {
            l.bind_text("Ledger " + std::to_string(i)).bind_int(i % 2 ? debtors : expenses);
            l.run();
            l.reset();
        }
        Stmt it(b.db, "INSERT INTO items(name,unit,valuation,kind,gst_app,gst_rate,hsn) "
                      "VALUES(?,(SELECT id FROM units WHERE symbol='Nos'),'Avg. Cost','Goods',1,18,'8471')");
        for (int i = 0; i < 2000; ++i) {
            it.bind_text("Item " + std::to_string(i));
            it.run();
            it.reset();
        }
        tx.commit();
    }
    b.load_masters();
    const int64_t sales = b.ledger_by_name("Sales")->id;
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const auto start = Clock::now();
    for (int i = 0; i < count; i += 1000) {
        Tx tx(b.db);
        for (int j = i; j < std::min(count, i + 1000); ++j) {
            const int32_t date = add_days(20260401, int(int64_t(j) * 365 / count));
            const int64_t amount = 10000 + (j * 7919) % 500000;
            const int64_t party = b.ledgers[size_t(j * 13) % b.ledgers.size()].id;
            Voucher v;
            if (j % 2 == 0) {
                v = kit::voucher(b, "Sales", date, {kit::line_of(party, amount), kit::line_of(sales, -amount)}, party);
                v.entries[1].inv = {kit::stock(b.items[size_t(j) % b.items.size()].id, 2, amount / 200.0, amount)};
            } else {
                v = kit::voucher(b, "Journal", date, {kit::line_of(party, amount), kit::line_of(cash, -amount)});
            }
            save_voucher(b, v);
        }
        tx.commit();
    }
    std::printf("company: 20,000 ledgers, 2,000 items, %d vouchers saved in %.1f s\n", count, ms_since(start) / 1000);
    return path;
}


void report(const char* what, double ms, const char* target) { std::printf("%-58s %9.2f ms   target %s\n", what, ms, target); }

}

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    plat::register_fonts();
    kit::TempDir dir;
    std::string path;
    if (argc > 2) {
        // The kept company, made once for this count, copied into the run's own folder.
        namespace fs = std::filesystem;
        const fs::path kept = fs::path(argv[2]) / ("voucher_screen_" + std::to_string(count));
        if (!fs::exists(kept / "done")) {
            fs::remove_all(kept);
            const std::string made = make_company((kept / "Data").string(), count);
            std::FILE* f = std::fopen((kept / "done").c_str(), "w");
            if (f) {
                std::fputs(fs::relative(made, kept).c_str(), f);
                std::fclose(f);
            }
        }
        std::string rel(4096, '\0');
        std::FILE* f = std::fopen((kept / "done").c_str(), "r");
        rel.resize(f ? std::fread(rel.data(), 1, rel.size(), f) : 0);
        if (f) std::fclose(f);
        const fs::path from = kept / rel;
        const fs::path to = fs::path(dir.path()) / rel;
        fs::create_directories(to.parent_path());
        fs::copy_file(from, to);
        path = to.string();
    } else {
        path = make_company(dir.path() + "/Data", count);
    }

    App app;
    app.set_program_dir(dir.path());
    app.settings.sounds = false;
    app.settings.classic = true;
    app.ui = std::make_unique<ClassicOnly>();
    app.open_company(path);
    app.books.today = 20270331;

    // A 10-row Sales invoice on screen.
    app.push(make_voucher_screen(app, "Sales", 0));
    auto* v = dynamic_cast<VoucherScreen*>(app.top());
    if (!v) {
        std::fprintf(stderr, "no voucher screen: %s\n", app.status_line.text.c_str());
        return 1;
    }
    v->party_text = "Ledger 1";
    v->sales_ledger_text = "Sales";
    for (int i = 0; i < 10; ++i) {
        ItemLine l;
        l.item = "Item " + std::to_string(i * 7);
        l.qty = "5";
        l.rate = "120.00";
        v->items.push_back(l);
    }
    plat::Canvas canvas(1366, 690);
    const Rect area{0, 0, 1366, 690};
    {
        Painter p(canvas, 1.0);
        v->paint(p, area);  // warm-up
    }
    const int rounds = 20;
    auto t = Clock::now();
    for (int i = 0; i < rounds; ++i) v->relayout();
    report("layout of a 10-row Sales invoice", ms_since(t) / rounds, "16 ms (one frame)");
    t = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        Painter p(canvas, 1.0);
        v->paint(p, area);
    }
    report("paint of the same invoice (balances, stock notes)", ms_since(t) / rounds, "50 ms");

    // The first ledger list after a save, then each key typed into it.
    Ledger fresh;
    fresh.name = "Fresh Ledger";
    fresh.grp = app.books.group_by_name("Sundry Debtors")->id;
    app.books.save_ledger(fresh);
    v->relayout();
    v->focus("party");
    const int builds = closing_cache(app).builds;
    const int rebuilds = closing_cache(app).ledger_rebuilds;
    app.books.save_ledger(fresh);  // a second save: the figures are stale again
    t = Clock::now();
    std::vector<Opt> rows = v->list_rows();
    report("first ledger list after a ledger's save", ms_since(t), "1000 ms");
    std::printf("list rows %zu, figure builds %d, of every ledger %d\n", rows.size(), closing_cache(app).builds - builds,
                closing_cache(app).ledger_rebuilds - rebuilds);
    // Every ledger's balance read again: the working date moved.
    ++app.books.today;
    t = Clock::now();
    rows = v->list_rows();
    report("first ledger list on a new working date (all read)", ms_since(t), "1000 ms");
    --app.books.today;
    rows = v->list_rows();
    const std::string typed = "Ledger 1999";
    double worst = 0, total = 0;
    for (char c : typed) {
        v->edit += char16_t(c);
        v->fresh = false;
        t = Clock::now();
        rows = v->list_rows();
        const double ms = ms_since(t);
        worst = std::max(worst, ms);
        total += ms;
    }
    report("each key typed into the list (mean)", total / double(typed.size()), "50 ms");
    report("each key typed into the list (worst)", worst, "100 ms");
    std::printf("rows for \"%s\": %zu\n", typed.c_str(), rows.size());

    // A Sales invoice with stock saved, then the next voucher's first ledger list and its
    // first item list: the stock figures are worked out again only for the items it sold.
    v->item_choices(); // the item figures as they stand before the save
    for (int round = 0; round < 3; ++round) {
        Books& b = app.books;
        const int64_t party = b.ledger_by_name("Ledger 1")->id;
        const int64_t sales = b.ledger_by_name("Sales")->id;
        Voucher sale = kit::voucher(b, "Sales", 20270330, {kit::line_of(party, 50000), kit::line_of(sales, -50000)}, party);
        sale.entries[1].inv = {kit::stock(b.items[size_t(round * 11)].id, 2, 250, 50000)};
        t = Clock::now();
        save_voucher(b, sale);
        report("saving a Sales invoice with one stock line", ms_since(t), "3 ms");
        v->edit.clear();
        t = Clock::now();
        rows = ledger_choices(*v, [](const Ledger&) { return true; });
        report("the next voucher's first ledger list after the save", ms_since(t), "50 ms");
        t = Clock::now();
        rows = v->item_choices();
        report("the next voucher's first item list after the save", ms_since(t), "50 ms");
    }
    app.screens.clear();
    return 0;
}
