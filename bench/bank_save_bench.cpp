// Saving a bank statement as the import's Ctrl+A does: 2,000 matched rows (UPI
// parties to be made, transfers, cash, charges) against 10,000 ledgers, saved a
// hundred vouchers a step inside one savepoint with the ledgers it proposed.
// Target: the save of 2,000 entries under 2 s.
// Usage: bank_save_bench [rows] (2000 by default).
#include "bench/bench_kit.h"
#include "core/books.h"
#include "import/bank/matching.h"
#include "tests/kit/busy_statement.h"
#include "tests/kit/company.h"
#include "ui/classic/import/bank_import.h"

#include <cstdio>

int main(int argc, char** argv)
{
    const int rows = benchkit::arg_or(argc, argv, 1, 2000);
    kit::Company co;
    const kit::BusyStatement busy = kit::busy_statement(co, rows);
    const int64_t bank = busy.bank, suspense = busy.suspense;
    const bank::Statement& st = busy.statement;
    Books& b = co.books();
    bank::MatchResult plan =
        bank::match_statement_rows(b, st, bank, 20260401, 20260430, suspense, suspense, bank::MatchOptions{});
    int proposed = 0;
    for (const bank::Match& m : plan.matches) proposed += !m.proposed.name.empty();

    const auto start = benchkit::Clock::now();
    const double cpu = benchkit::cpu_ms();
    BankSave save(b, plan, "bench.pdf");
    int steps = 0;
    while (save.step(100)) ++steps;
    const double wall = benchkit::ms_since(start), used = benchkit::cpu_ms() - cpu;
    std::printf("bank statement save through the import's saver (%d rows, %d with a ledger to make, %d steps)\n", rows,
                proposed, steps + 1);
    std::printf("  %lld vouchers saved %8.1f ms wall %8.1f ms cpu   (target < 2000 ms)\n",
                static_cast<long long>(co.scalar("SELECT COUNT(*) FROM vouchers")), wall, used);
    return 0;
}
