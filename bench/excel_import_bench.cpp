// The Excel import at the size of a large party list: plans a ledger sheet of N rows
// (name, group, state, phone, GSTIN, opening) with ledger_rules and writes it with
// apply_plan into a fresh company, for N and 2N rows, then the save of a sheet of L rows
// in steps as the import screen runs it. Prints the figures, the ratio and the targets.
// Usage: excel_import_bench [rows] [large] (5000 and 100000 by default).
#include "bench/bench_kit.h"
#include "core/books.h"
#include "import/excel/plan.h"
#include "tests/kit/company.h"

#include <cstdio>
#include <string>

namespace {

import_xl::SheetRows ledger_sheet(int rows)
{
    const char* groups[] = {"Sundry Debtors", "Debtors", "Creditors", "Sundry Creditors", "Customers"};
    const char* states[] = {"Rajasthan", "Gujarat", "Orissa", "27", "Kerala"};
    import_xl::SheetRows sheet{{"Name", "Group", "State", "Phone", "GSTIN", "Opening Balance", "Dr/Cr"}};
    for (int i = 0; i < rows; ++i) {
        char phone[16];
        std::snprintf(phone, sizeof phone, "98%08d", i);
        sheet.push_back({"Party " + std::to_string(i), groups[i % 5], states[i % 5], phone,
                         i % 7 == 0 ? "27AAPFU0939F1ZV" : "", std::to_string(100 + i % 900), i % 2 ? "Dr" : "Cr"});
    }
    return sheet;
}

struct Figures {
    double plan_ms = 0, plan_cpu = 0;
    double apply_ms = 0, apply_cpu = 0;
};

// The plan of a sheet of that many rows, then its save: by apply_plan at once, or in
// slices of rows as the import screen saves it.
Figures run(int rows, bool in_steps = false)
{
    const import_xl::SheetRows sheet = ledger_sheet(rows);
    kit::Company co;
    Figures f;
    auto start = benchkit::Clock::now();
    double cpu = benchkit::cpu_ms();
    const import_xl::Plan plan = import_xl::ledger_rules(co.books(), sheet);
    f.plan_ms = benchkit::ms_since(start);
    f.plan_cpu = benchkit::cpu_ms() - cpu;
    start = benchkit::Clock::now();
    cpu = benchkit::cpu_ms();
    int32_t saved = 0;
    if (in_steps) {
        import_xl::PlanSave save(co.books(), plan);
        while (save.step(200)) {
        }
        saved = save.saved();
    } else {
        saved = import_xl::apply_plan(co.books(), plan);
    }
    f.apply_ms = benchkit::ms_since(start);
    f.apply_cpu = benchkit::cpu_ms() - cpu;
    if (saved != rows) std::printf("only %d of %d rows saved\n", saved, rows);
    return f;
}

}

int main(int argc, char** argv)
{
    const int rows = benchkit::arg_or(argc, argv, 1, 5000);
    const int large = benchkit::arg_or(argc, argv, 2, 100000);
    const Figures one = run(rows);
    const Figures two = run(rows * 2);
    std::printf("%d rows: plan %.0f ms (cpu %.0f; target < 300), apply %.0f ms (cpu %.0f; target < 3000)\n", rows,
                one.plan_ms, one.plan_cpu, one.apply_ms, one.apply_cpu);
    std::printf("%d rows: plan %.0f ms (cpu %.0f), apply %.0f ms (cpu %.0f); cpu ratio %.2f (target < 2.2)\n",
                rows * 2, two.plan_ms, two.plan_cpu, two.apply_ms, two.apply_cpu,
                (two.plan_cpu + two.apply_cpu) / (one.plan_cpu + one.apply_cpu));
    const Figures big = run(large, true);
    std::printf("%d ledgers in steps: plan %.0f ms, save %.0f ms (cpu %.0f), together %.0f ms (target < 10000)\n",
                large, big.plan_ms, big.apply_ms, big.apply_cpu, big.plan_ms + big.apply_ms);
    return 0;
}
