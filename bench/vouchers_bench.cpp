// Saving a year of vouchers into a fresh company, one save at a time as the entry screens
// do, then reading every ledger's totals over them. Prints vouchers saved per second, the
// time of one save as the entry screen makes it (the save, the saved voucher read back, the
// working date and the last voucher type kept, the cash warning's balance) by percentile,
// over the whole run and over its last tenth, and the time of all_ledger_totals.
// After each save the log is copied back into the file, as the program does while the user
// types the next voucher (timed apart); "burst" leaves that out, as an import saves.
// Usage: vouchers_bench [count] [burst] (100000 by default). BENCH_DROP_TRIGGERS=prefix
// saves without the kept figures' triggers of that prefix (what a save cost before them).
#include "core/balances.h"
#include "core/books.h"
#include "core/voucher_io.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "util/dates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The p-th percentile of the times in ms.
double percentile(std::vector<double> ms, double p) {
    if (ms.empty()) return 0;
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(p / 100 * static_cast<double>(ms.size())))];
}

void print_saves(const char* what, const std::vector<double>& ms) {
    const double p99 = percentile(ms, 99);
    std::printf("  %-34s p50 %6.2f  p90 %6.2f  p99 %6.2f  max %7.2f ms   p99 target 3 ms: %s\n", what,
                percentile(ms, 50), percentile(ms, 90), p99, percentile(ms, 100), p99 <= 3 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    const bool idle_checkpoints = !(argc > 2 && std::string(argv[2]) == "burst");
    kit::Company co;
    Books& b = co.books();
    if (const char* prefix = std::getenv("BENCH_DROP_TRIGGERS")) {
        std::vector<std::string> names;
        Stmt st(b.db, "SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE ?||'%'");
        st.bind_text(prefix);
        while (st.step()) names.push_back(st.column_text(0));
        for (const std::string& n : names) sql_exec(b.db, "DROP TRIGGER " + n);
        std::printf("without %zu triggers named %s...\n", names.size(), prefix);
    }

    std::vector<int64_t> parties, suppliers, expenses, items;
    for (int i = 0; i < 200; ++i) parties.push_back(kit::party(co, "Customer " + std::to_string(i), 30));
    for (int i = 0; i < 50; ++i)
        suppliers.push_back(kit::party(co, "Supplier " + std::to_string(i), 45, "Sundry Creditors"));
    for (int i = 0; i < 20; ++i) expenses.push_back(co.ledger("Expense " + std::to_string(i), "Indirect Expenses"));
    for (int i = 0; i < 100; ++i) items.push_back(co.item("Item " + std::to_string(i)));
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t bank = co.ledger("Bank", "Bank Accounts");
    const int64_t sales = b.ledger_by_name("Sales")->id;
    const int64_t purchase = b.ledger_by_name("Purchase")->id;

    std::vector<double> save_ms, checkpoint_ms;
    save_ms.reserve(count);
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        const int32_t date = add_days(20260401, static_cast<int>(int64_t(i) * 365 / count));
        const int64_t amount = 10000 + (i * 7919) % 500000;
        Voucher v;
        switch (i % 4) {
        case 0: { // a sale with two item lines and its automatic bill
            const int64_t party = parties[i % parties.size()];
            v = kit::voucher(b, "Sales", date, {kit::line_of(party, amount), kit::line_of(sales, -amount)}, party);
            const int64_t first = amount / 3;
            v.entries[1].inv = {kit::stock(items[i % items.size()], 2, first / 200.0, first),
                                kit::stock(items[(i + 1) % items.size()], 1, (amount - first) / 100.0, amount - first)};
            break;
        }
        case 1: { // a receipt on account
            const int64_t party = parties[(i * 3) % parties.size()];
            v = kit::voucher(b, "Receipt", date, {kit::line_of(bank, amount), kit::line_of(party, -amount)}, party);
            break;
        }
        case 2: { // a purchase
            const int64_t supplier = suppliers[i % suppliers.size()];
            v = kit::voucher(b, "Purchase", date, {kit::line_of(purchase, amount), kit::line_of(supplier, -amount)},
                             supplier);
            break;
        }
        default: // an expense paid in cash
            v = kit::voucher(b, "Payment", date,
                             {kit::line_of(expenses[i % expenses.size()], amount % 20000 + 100),
                              kit::line_of(cash, -(amount % 20000 + 100))});
        }
        // What the entry screen does on a save.
        const auto one = Clock::now();
        const int64_t id = save_voucher(b, v);
        const Voucher saved = load_voucher(b, id);
        if (saved.date > b.today) {
            b.today = saved.date;
            b.meta_set("today", std::to_string(saved.date));
        }
        b.meta_set("cfg.last_vtype.acc", "Sales");
        if (i % 4 == 3) (void)ledger_totals(b, cash, b.info.books_from, saved.date);
        save_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - one).count());
        // The program copies the log back while the user types the next voucher.
        if (idle_checkpoints) {
            const auto idle = Clock::now();
            b.db.checkpoint();
            checkpoint_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - idle).count());
        }
    }
    const double save_time = seconds_since(start);
    std::printf("saved %d vouchers in %.2f s: %.0f vouchers per second\n", count, save_time, count / save_time);
    std::printf("one save as the entry screen makes it:\n");
    print_saves("every save", save_ms);
    print_saves("the last tenth", std::vector<double>(save_ms.end() - std::max(1, count / 10), save_ms.end()));
    if (idle_checkpoints) {
        std::printf("the log copied back after each save, as the program does while idle (not in the times above):\n");
        std::printf("  p50 %6.2f  p99 %6.2f  max %7.2f ms\n", percentile(checkpoint_ms, 50), percentile(checkpoint_ms, 99),
                    percentile(checkpoint_ms, 100));
    }

    b.today = 20270331;
    for (auto [from, to] : {std::pair{20260401, 20270331}, {20261001, 20261231}}) {
        double best = 1e9;
        size_t ledgers = 0;
        for (int run = 0; run < 5; ++run) {
            const auto t = Clock::now();
            ledgers = all_ledger_totals(b, from, to).size();
            best = std::min(best, seconds_since(t));
        }
        std::printf("all_ledger_totals %s to %s over %zu ledgers: %.1f ms (best of 5)\n", fmt_date(from).c_str(),
                    fmt_date(to).c_str(), ledgers, best * 1000);
    }
    return 0;
}
