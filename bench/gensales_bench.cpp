// Generate Sales at the scale of a busy shop: 2,000 items bought over a year, then a run
// of 10,000 invoices of 1 to 3 lines over the year: the set-up, the planning (and its
// slowest 50-slot step), one profit estimate, the save of every invoice and the resident
// memory; then the same run with 20,000 invoices, and an item list of every item over
// the year. Prints the figures.
// Usage: gensales_bench [items] [invoices] (2000 10000 by default).
#include "bench/bench_kit.h"
#include "core/books.h"
#include "core/save_masters.h"
#include "core/sales_saver.h"
#include "core/voucher_io.h"
#include "gensales/planner.h"
#include "tests/kit/gst_fixture.h"
#include "util/dates.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::arg_or;
using benchkit::ms_since;

long resident_peak_kb()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

struct Figures {
    double setup = 0, plan = 0, worst_step = 0;
    size_t made = 0;
    uint64_t digest = 0;
};

// A fingerprint of a plan: every invoice's figures and lines, so two builds can be
// compared for the same plan.
uint64_t plan_digest(const std::vector<PlannedSale>& list)
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](int64_t v) {
        h ^= static_cast<uint64_t>(v);
        h *= 1099511628211ull;
    };
    for (const PlannedSale& ps : list) {
        mix(ps.voucher.date);
        mix(ps.voucher.party);
        mix(ps.total);
        mix(ps.taxable);
        mix(ps.tax);
        mix(ps.cost);
        for (const Entry& e : ps.voucher.entries) {
            mix(e.ledger);
            mix(e.amount);
            for (const InvLine& l : e.inv) {
                mix(l.item);
                mix(static_cast<int64_t>(l.qty * 1000.0 + 0.5));
                mix(static_cast<int64_t>(l.rate * 100.0 + 0.5));
                mix(l.amount);
            }
        }
    }
    return h;
}

Figures plan_run(Books& b, const gensales::GenSettings& s, std::shared_ptr<gensales::SalesPlanner>* out)
{
    Figures f;
    auto start = Clock::now();
    auto p = gensales::plan_generated_sales(b, s);
    f.setup = ms_since(start);
    bool more = true;
    while (more) {
        const auto t = Clock::now();
        more = p->step(50);
        f.worst_step = std::max(f.worst_step, ms_since(t));
    }
    f.plan = ms_since(start);
    f.made = p->list.size();
    f.digest = plan_digest(p->list);
    if (out) *out = p;
    return f;
}

}

int main(int argc, char** argv)
{
    const int item_count = arg_or(argc, argv, 1, 2000);
    const int invoices = arg_or(argc, argv, 2, 10000);

    kit::GstCompany g;
    Books& b = g.books();
    const char* rates[] = {"5", "12", "18", "0"};
    std::vector<int64_t> items;
    {
        Tx tx(b.db);
        for (int i = 0; i < item_count; ++i) {
            Item it;
            it.name = "Stock " + std::to_string(i);
            it.gst_hist = std::string("20260401|") + rates[i % 4] + "|" + std::to_string(1000 + i % 9000);
            items.push_back(save_item(b, it));
        }
        tx.commit();
    }
    // Purchases over the year: 10 buys of 200 units per item, 5 items a voucher.
    benchkit::Lcg rng;
    {
        Tx tx(b.db);
        const int buys = item_count * 10 / 5;
        for (int v = 0; v < buys; ++v) {
            kit::GstInvoice inv{.type = "Purchase", .date = add_days(20260401, v * 360 / buys), .party = g.supplier};
            for (int l = 0; l < 5; ++l) {
                const int64_t rate = 1000 + rng.below(50000);
                inv.items.push_back({items[static_cast<size_t>((v * 5 + l) % item_count)], rate * 200, 200});
            }
            g.post(inv);
        }
        tx.commit();
    }
    b.today = 20270331;

    gensales::GenSettings s;
    s.from = 20260401;
    s.to = 20270331;
    s.vtype = b.vtype_by_name("Sales")->id;
    s.party = g.walkin;
    s.sales = g.sales;
    s.cgst = g.cgst;
    s.sgst = g.sgst;
    s.igst = g.igst;
    s.roundl = b.ledger_by_name("Round Off")->id;
    s.count = invoices;
    s.total = static_cast<int64_t>(invoices) * 150000;
    s.lmin = 1;
    s.lmax = 3;
    s.seed = 42;

    std::shared_ptr<gensales::SalesPlanner> planner;
    const Figures one = plan_run(b, s, &planner);
    auto start = Clock::now();
    gensales::estimate_profit(s, b, 12.0, nullptr, planner->shared_moves());
    const double estimate = ms_since(start);

    start = Clock::now();
    SalesSaver saver(b, planner->list);
    while (saver.step(100)) {
    }
    const double save = ms_since(start);
    const long rss = resident_peak_kb();

    gensales::GenSettings twice = s;
    twice.count = invoices * 2;
    twice.total = s.total * 2;
    Tx undo(b.db); // the second run plans over the books as they were saved
    const Figures two = plan_run(b, twice, nullptr);

    std::printf("items %d, invoices asked %d, made %zu\n", item_count, invoices, one.made);
    std::printf("plan digest     %016llx  (twice: %016llx)\n", static_cast<unsigned long long>(one.digest),
                static_cast<unsigned long long>(two.digest));
    std::printf("set-up          %8.1f ms  (target 300 ms)\n", one.setup);
    std::printf("planning        %8.1f ms  (target 3000 ms)\n", one.plan);
    std::printf("worst 50 slots  %8.1f ms  (target 40 ms)\n", one.worst_step);
    std::printf("one estimate    %8.1f ms  (a plan: %.1f ms)\n", estimate, one.plan);
    std::printf("save            %8.1f ms  (target 5000 ms)\n", save);
    std::printf("resident peak   %8.1f MB  (target 150 MB)\n", static_cast<double>(rss) / 1024.0);
    std::printf("twice the run   %8.1f ms  (%.2fx, target under 2.2x; made %zu)\n", two.plan, two.plan / one.plan,
                two.made);

    // The item list: 300 of every item over the year, most of it bought within the year.
    gensales::GenSettings listed = s;
    listed.basis = "items";
    listed.ninv = invoices;
    for (int64_t id : items) listed.list.push_back({.item = id, .qty = 300, .value = 300 * 40000});
    std::shared_ptr<gensales::SalesPlanner> by_list;
    const Figures three = plan_run(b, listed, &by_list);
    double asked = 0, placed = 0;
    for (const auto& l : by_list->listed) {
        asked += l.asked;
        placed += l.placed;
    }
    std::printf("item list       %8.1f ms  (worst 50 slots %.1f ms; made %zu, placed %.0f of %.0f)\n", three.plan,
                three.worst_step, three.made, placed, asked);
    return 0;
}
