// Reading bank statements from page text: 5,000 rows on 100 pages written in
// points (the columns layout of the statement maker), and 10,000 rows on 200.
// Targets: 5,000 rows under 200 ms; 10,000 under 2.2 times as long.
// Usage: bank_statement_bench [rows] (5000 by default).
#include "bench/bench_kit.h"
#include "import/bank/statement.h"
#include "tests/import/bank_pages.h"

#include <cstdio>

namespace {

benchkit::Timing time_rows(int rows, std::size_t& read)
{
    const std::vector<pdf::PageText> pages = banktest::statement_pages(kit::bank_rows(rows, 3), 50);
    return benchkit::best_of(5, [&] { read = bank::parse_statement(pages, 20261214).rows.size(); });
}

}

int main(int argc, char** argv)
{
    const int rows = benchkit::arg_or(argc, argv, 1, 5000);
    std::size_t read_small = 0, read_large = 0;
    const benchkit::Timing small = time_rows(rows, read_small);
    const benchkit::Timing large = time_rows(2 * rows, read_large);
    std::printf("bank statements from page text (50 rows a page)\n");
    std::printf("  %6d rows: %zu read %8.1f ms wall %8.1f ms cpu   (target < 200 ms)\n", rows, read_small, small.wall,
                small.cpu);
    std::printf("  %6d rows: %zu read %8.1f ms wall %8.1f ms cpu   (%.2f times; target < 2.2)\n", 2 * rows, read_large,
                large.wall, large.cpu, large.cpu / small.cpu);
    return 0;
}
