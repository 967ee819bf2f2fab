// The Excel import of many masters, as the import screen runs it: each workbook of 100,000
// rows (the most one sheet may bring) read with read_xlsx_sheet, planned, and saved in
// steps of 200 rows in one savepoint. 100,000 and 1,000,000 stock items and ledgers, the
// million as ten such workbooks into the same company, each run in a process of its own
// so its peak memory is its own. Each figure of the million stands beside ten times the
// figure of 100,000, its target: linear in the rows.
// Usage: master_import_bench [rows] (100000 by default; the large run is ten times it).
#include "bench/bench_kit.h"
#include "core/books.h"
#include "import/excel/plan.h"
#include "tests/kit/company.h"
#include "util/xlsx.h"
#include "util/xlsx_writer.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kSheetRows = 100000;

std::string workbook(bool items, int first, int rows)
{
    std::vector<std::vector<std::string>> sheet;
    if (items)
        sheet.push_back({"Name", "Alias", "Group", "Unit", "HSN/SAC", "GST Rate %", "Opening Quantity", "Opening Rate"});
    else
        sheet.push_back({"Name", "Alias", "Group", "State", "Phone", "Opening Balance", "Dr/Cr"});
    const char* groups[] = {"Grocery", "Spares", "Stationery"};
    const char* states[] = {"Rajasthan", "Gujarat", "Kerala"};
    for (int i = first; i < first + rows; ++i) {
        const std::string n = std::to_string(i);
        if (items)
            sheet.push_back({"Item " + n, "I" + n, groups[i % 3], i % 2 ? "Kg" : "Nos", "1701", "5",
                             std::to_string(1 + i % 50), std::to_string(10 + i % 90)});
        else {
            char phone[16];
            std::snprintf(phone, sizeof phone, "98%08d", i % 100000000);
            sheet.push_back({"Party " + n, "P" + n, i % 2 ? "Sundry Debtors" : "Sundry Creditors", states[i % 3], phone,
                             std::to_string(100 + i % 900), i % 2 ? "Dr" : "Cr"});
        }
    }
    return make_xlsx(items ? "Stock Items" : "Ledgers", sheet);
}

struct Figures {
    double wall = 0, cpu = 0;   // the imports alone, ms
    double read = 0, plan = 0, save = 0; // their parts, ms on the wall
    long peak_mb = 0;
    int saved = 0;
};

// In the child: `rows` masters in workbooks of at most kSheetRows, each read, planned and
// saved as the import screen does. Prints the figures on one line.
int run_child(bool items, int rows, int per_sheet)
{
    kit::Company co;
    Figures f;
    for (int first = 0; first < rows; first += per_sheet) {
        const int n = std::min(per_sheet, rows - first);
        const std::string bytes = workbook(items, first, n); // made outside the timing
        const double cpu = benchkit::cpu_ms();
        auto start = benchkit::Clock::now();
        const XlsxRows sheet = read_xlsx_sheet(bytes, 0);
        f.read += benchkit::ms_since(start);
        auto at = benchkit::Clock::now();
        const import_xl::Plan plan =
            items ? import_xl::item_rules(co.books(), sheet) : import_xl::ledger_rules(co.books(), sheet);
        f.plan += benchkit::ms_since(at);
        at = benchkit::Clock::now();
        import_xl::PlanSave save(co.books(), plan);
        while (save.step(200)) {
        }
        f.saved += save.saved();
        f.save += benchkit::ms_since(at);
        f.wall += benchkit::ms_since(start);
        f.cpu += benchkit::cpu_ms() - cpu;
    }
    std::printf("%f %f %f %f %f %d\n", f.wall, f.cpu, f.read, f.plan, f.save, f.saved);
    std::fflush(stdout);
    return 0;
}

// The same in a process of its own; its figures and its peak resident memory.
Figures run(const char* self, bool items, int rows, int per_sheet)
{
    Figures f;
    int out[2];
    std::fflush(stdout); // not to be written again by the child
    if (pipe(out) != 0) return f;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        _exit(run_child(items, rows, per_sheet));
    }
    close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    (void)self;
    std::sscanf(text.c_str(), "%lf %lf %lf %lf %lf %d", &f.wall, &f.cpu, &f.read, &f.plan, &f.save, &f.saved);
    f.peak_mb = usage.ru_maxrss / 1024;
    return f;
}

void line(const char* what, int rows, const Figures& f)
{
    std::printf("  %-28s %9.1f s (cpu %7.1f s; read %6.1f, plan %6.1f, save %6.1f), peak %6ld MB, %d saved\n", what,
                f.wall / 1000, f.cpu / 1000, f.read / 1000, f.plan / 1000, f.save / 1000, f.peak_mb, f.saved);
    if (f.saved != rows) std::printf("  only %d of %d saved!\n", f.saved, rows);
}

}

int main(int argc, char** argv)
{
    const int rows = benchkit::arg_or(argc, argv, 1, kSheetRows);
    const int per_sheet = std::min(rows, kSheetRows);
    std::printf("Excel import of many masters (%s)\n", benchkit::load_text().c_str());
    for (const bool items : {true, false}) {
        const char* kind = items ? "stock items" : "ledgers";
        const Figures one = run(argv[0], items, rows, per_sheet);
        const Figures ten = run(argv[0], items, rows * 10, per_sheet);
        line((std::to_string(rows) + " " + kind).c_str(), rows, one);
        line((std::to_string(rows * 10) + " " + kind).c_str(), rows * 10, ten);
        std::fflush(stdout);
        // On a machine shared with other work the processor time shows best what the rows cost.
        std::printf("    ten times %d: %.1f s (cpu %.1f s), %ld MB   -> time %s (%.2f of it; cpu %.2f of it), "
                    "memory %s (%.2f of it)\n",
                    rows, one.wall * 10 / 1000, one.cpu * 10 / 1000, one.peak_mb * 10,
                    ten.wall <= one.wall * 10 * 1.1 ? "met" : "MISSED", ten.wall / (one.wall * 10),
                    ten.cpu / (one.cpu * 10), ten.peak_mb <= one.peak_mb * 10 ? "met" : "MISSED",
                    double(ten.peak_mb) / double(one.peak_mb * 10));
        std::fflush(stdout);
    }
    return 0;
}
