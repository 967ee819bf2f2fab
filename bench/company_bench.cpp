// Creating companies: times `create_books` over a number of new companies, then the
// steps of one creation taken one by one on a scratch file, so a slow step shows.
// Usage: company_bench [count] (20 by default).
#include "core/books.h"
#include "core/capture.h"
#include "core/company.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count() * 1000; }

// Processor time of this process: on a busy machine it moves less than the wall clock.
double cpu_ms() { return static_cast<double>(std::clock()) * 1000 / CLOCKS_PER_SEC; }

}

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    kit::TempDir dir;

    auto start = Clock::now();
    const double cpu_start = cpu_ms();
    for (int i = 0; i < count; ++i) {
        CompanyInfo info = kit::company_info("Bench Traders " + std::to_string(i));
        create_books(dir.path(), info, 0);
    }
    std::printf("create_books: %d companies, %.2f ms each (processor %.2f ms each)\n", count, ms_since(start) / count,
                (cpu_ms() - cpu_start) / count);

    // The same steps one by one.
    Books b;
    auto step = [&, t = Clock::now()](const char* what) mutable {
        std::printf("  %-22s %8.2f ms\n", what, ms_since(t));
        t = Clock::now();
    };
    b.db.open(dir.path() + "/steps.db");
    step("open");
    b.ensure_schema();
    step("ensure_schema");
    b.create_default_masters();
    step("create_default_masters");
    b.build_indexes();
    step("build_indexes");
    b.alter_company(kit::company_info("Steps"));
    step("alter_company");
    b.load_masters();
    step("load_masters");
    {
        Tx tx(b.db);
        b.quiet = true;
        b.ensure_tax_ledgers();
        b.quiet = false;
        tx.commit();
    }
    step("ensure_tax_ledgers");
    b.db.close();
    step("close");
    return 0;
}
