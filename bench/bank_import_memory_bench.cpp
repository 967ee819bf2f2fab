// The memory a long bank statement takes through the real program: a plain
// statement of 50 rows a page (Cairo and Pango, as banks' files are) is read,
// previewed and saved by the import (Alt+O) in the Classic mode, and the
// program's peak resident memory is set beside that of the same import of a
// statement of 4,000 rows, every row dated inside the company's year.
// Target: the import adds under 200 MB beside the file.
// Usage: bank_import_memory_bench [rows [copy.pdf]] (100000 by default; the
// statement is kept as copy.pdf when given).
#include "bench/bench_kit.h"
#include "core/books.h"
#include "tests/kit/classic_program.h"
#include "tests/kit/statement_pdf.h"
#include "tests/kit/tempdir.h"
#include "tests/ui/classic/bank_statements.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct Imported {
    long long peak_kb = -1;
    std::string status;
    double wall_s = 0;
    long long file_kb = 0;
};

Imported import_rows(int rows, const char* keep = nullptr)
{
    kit::TempDir dir;
    const std::string path = dir.file("statement.pdf");
    kit::StatementLayout layout;
    layout.row_h = 14.2;   // 50 rows a page
    // Every row inside the company's year: dated from 1 Apr 2026 on, in order.
    std::vector<kit::CsvRow> csv = kit::bank_rows(rows);
    for (int i = 1; i < static_cast<int>(csv.size()); ++i) {
        const int day = (i - 1) * 240 / rows;   // 8 months of 30 days
        char date[32];
        std::snprintf(date, sizeof date, "%02d/%02d/2026", 1 + day % 30, 4 + day / 30);
        csv[static_cast<std::size_t>(i)][0] = date;
    }
    if (!kit::write_statement_pdf(path, csv, layout)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::exit(1);
    }
    if (keep) kit::write_file(keep, kit::read_file(path));
    kit::ClassicProgram p(banktest::import_company);
    setenv("QV_PICK_FILE", path.c_str(), 1);
    std::string script = "test{ENTER}%oe{UP}{ENTER}{WAIT}^a{WAIT}^a";
    for (int i = 0; i < 400; ++i) script += "{WAIT}";
    const auto start = benchkit::Clock::now();
    const kit::ProgramRun run = p.play(script + "^{F11}", 3'600'000);
    unsetenv("QV_PICK_FILE");
    Imported out;
    out.peak_kb = run.peak_kb;
    out.status = p.status();
    out.wall_s = benchkit::ms_since(start) / 1000;
    out.file_kb = static_cast<long long>(kit::read_file(path).size() / 1024);
    return out;
}

}

int main(int argc, char** argv)
{
    const int rows = benchkit::arg_or(argc, argv, 1, 100000);
    const Imported small = import_rows(4000);
    const Imported large = import_rows(rows, argc > 2 ? argv[2] : nullptr);
    std::printf("bank statement import through the program (read, preview, save)\n");
    std::printf("  %6d rows, %6lld KB file: peak %7.1f MB resident, %6.1f s  (%s)\n", 4000, small.file_kb,
                static_cast<double>(small.peak_kb) / 1024, small.wall_s, small.status.c_str());
    std::printf("  %6d rows, %6lld KB file: peak %7.1f MB resident, %6.1f s  (%s)\n", rows, large.file_kb,
                static_cast<double>(large.peak_kb) / 1024, large.wall_s, large.status.c_str());
    std::printf("  added beside the file: %.1f MB   (target < 200 MB)\n",
                static_cast<double>(large.peak_kb - small.peak_kb - large.file_kb) / 1024);
    return 0;
}
