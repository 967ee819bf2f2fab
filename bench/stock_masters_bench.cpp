// Stock valuation and master saving at the scale of a busy shop: values 2,000 items
// over 100,000 stock lines with closing_stock_value, then saves 10,000 ledgers one after
// another, as an import does, renames them and deletes them, each step reloading its
// record into the masters; and times one full load of the masters. Prints the figures.
// Usage: stock_masters_bench [items] [lines] [ledgers] (2000 100000 10000 by default).
#include "bench/bench_kit.h"
#include "core/books.h"
#include "core/delete_masters.h"
#include "core/save_masters.h"
#include "core/stock.h"
#include "tests/kit/company.h"
#include "tests/kit/stock_rows.h"
#include "util/dates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::arg_or;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}

int main(int argc, char** argv)
{
    const int item_count = arg_or(argc, argv, 1, 2000);
    const int line_count = arg_or(argc, argv, 2, 100000);
    const int ledger_count = arg_or(argc, argv, 3, 10000);

    kit::Company co;
    Books& b = co.books();

    // Items through the saver, with the four valuation methods in turn.
    const char* methods[] = {"Avg. Cost", "FIFO", "Last Purchase Cost", "Std. Cost"};
    std::vector<int64_t> items;
    auto start = Clock::now();
    for (int i = 0; i < item_count; ++i) {
        Item it;
        it.name = "Item " + std::to_string(i);
        it.valuation = methods[i % 4];
        it.std_rate = 10 + i % 50;
        items.push_back(save_item(b, it));
    }
    const double item_secs = seconds_since(start);

    // Stock lines: vouchers of ten lines, purchases twice as often as sales, over one year.
    const int per_voucher = 10;
    const int vouchers = (line_count + per_voucher - 1) / per_voucher;
    start = Clock::now();
    {
        Tx tx(b.db);
        for (int v = 0; v < vouchers; ++v) {
            const int date = add_days(20260401, static_cast<int>(int64_t(v) * 364 / vouchers));
            const bool sale = v % 3 == 2;
            std::vector<kit::StockLine> lines;
            for (int l = 0; l < per_voucher && v * per_voucher + l < line_count; ++l) {
                const size_t n = static_cast<size_t>(v * per_voucher + l) * 7919 % items.size();
                const double qty = 1 + (v + l) % 9;
                lines.push_back({.item = items[n], .qty = qty, .amount = static_cast<int64_t>(qty * (500 + n % 300))});
            }
            kit::stock_voucher(b, sale ? "Sales" : "Purchase", date, lines);
        }
        tx.commit();
    }
    const double line_secs = seconds_since(start);

    start = Clock::now();
    const int64_t closing = closing_stock_value(b, 20270331);
    const double value_secs = seconds_since(start);

    // A later period values every item twice (the opening comes from the months before).
    start = Clock::now();
    int64_t later = 0;
    for (int64_t id : items) later += stock_valuation(b, id, 20261001, 20270331).close_value;
    const double later_secs = seconds_since(start);

    std::printf("items saved: %d in %.2f s (%.3f ms each)\n", item_count, item_secs, item_secs * 1000 / item_count);
    std::printf("stock lines written: %d in %d vouchers in %.2f s\n", line_count, vouchers, line_secs);
    std::printf("closing_stock_value of %d items over %d lines: %.3f s (value %lld paise)\n", item_count, line_count,
                value_secs, static_cast<long long>(closing));
    std::printf("stock_valuation of every item, Oct-Mar: %.3f s (value %lld paise)\n", later_secs,
                static_cast<long long>(later));

    // Ledgers saved one after another, each save reloading its ledger.
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    const int slice = std::max(1, ledger_count / 10);
    start = Clock::now();
    auto slice_start = start;
    double first_slice = 0, last_slice = 0;
    for (int i = 0; i < ledger_count; ++i) {
        Ledger l;
        l.name = "Party " + std::to_string(i);
        l.grp = debtors;
        l.state = "Rajasthan";
        l.phone = "9876543210";
        b.save_ledger(l);
        if ((i + 1) % slice == 0) {
            const double s = seconds_since(slice_start);
            if (i + 1 == slice) first_slice = s;
            last_slice = s;
            slice_start = Clock::now();
        }
    }
    const double ledger_secs = seconds_since(start);

    start = Clock::now();
    const int reloads = 20;
    for (int i = 0; i < reloads; ++i) b.load_masters();
    const double reload_ms = seconds_since(start) * 1000 / reloads;

    std::printf("ledgers saved: %d in %.2f s (%.3f ms each; first %d: %.3f ms each, last %d: %.3f ms each)\n",
                ledger_count, ledger_secs, ledger_secs * 1000 / ledger_count, slice, first_slice * 1000 / slice,
                slice, last_slice * 1000 / slice);
    std::printf("load_masters with %zu ledgers and %zu items: %.3f ms\n", b.ledgers.size(), b.items.size(), reload_ms);

    // Every party renamed (each moves to another place in the list), then deleted.
    std::vector<int64_t> parties;
    for (const Ledger& l : b.ledgers)
        if (l.grp == debtors) parties.push_back(l.id);
    start = Clock::now();
    for (int64_t id : parties) {
        Ledger l = *b.ledger_by_id(id);
        l.name = "Customer " + l.name.substr(6);
        b.save_ledger(l);
    }
    const double rename_secs = seconds_since(start);
    start = Clock::now();
    for (int64_t id : parties) delete_master(b, "ledger", id);
    const double delete_secs = seconds_since(start);
    std::printf("ledgers renamed: %zu in %.2f s; deleted: %zu in %.2f s\n", parties.size(), rename_secs,
                parties.size(), delete_secs);
    return 0;
}
