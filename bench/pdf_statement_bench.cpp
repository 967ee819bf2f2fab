// Reading a bank statement PDF: a 20-page statement of 1,000 rows made by Cairo
// and Pango (embedded TrueType subsets with ToUnicode maps, as banks' files are)
// is read and split into rows, beside "pdftotext -layout" on the same file.
// Target: under 150 ms. Usage: pdf_statement_bench [rows] (1000 by default).
#include "bench/bench_kit.h"
#include "import/pdf/text_rows.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/statement_pdf.h"
#include "tests/kit/tempdir.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    const int rows = benchkit::arg_or(argc, argv, 1, 1000);
    kit::TempDir dir;
    const std::string path = dir.file("statement.pdf");
    kit::StatementLayout layout;
    layout.row_h = 14.2;   // 50 rows a page: 20 pages for 1,000 rows
    if (!kit::write_statement_pdf(path, kit::statement_rows(rows), layout)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    const std::string bytes = kit::read_file(path);
    std::size_t pages = 0, lines = 0;
    const benchkit::Timing ours = benchkit::best_of(5, [&] {
        auto read = read_pdf(bytes, "");
        pages = read.size();
        lines = 0;
        for (const auto& p : read)
            for (const auto& r : pdf_lines(p)) lines += !pdf::row_text(r).empty();
    });
    const benchkit::Timing oracle = benchkit::best_of(3, [&] {
        std::string out;
        kit::run_tool("pdftotext -layout '" + path + "' /dev/null", &out);
    });
    std::printf("statement: %d rows, %zu pages, %zu KB; %zu text rows read\n", rows, pages, bytes.size() / 1024, lines);
    std::printf("  read_pdf + pdf_lines   %8.1f ms wall %8.1f ms cpu   (target < 150 ms)\n", ours.wall, ours.cpu);
    std::printf("  pdftotext -layout      %8.1f ms wall                 (same file, for comparison)\n", oracle.wall);
    return 0;
}
