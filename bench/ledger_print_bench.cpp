// The ledger account print of Cash with many entries: the layout alone on
// vector pages, and the whole PDF file as ledger_pdf makes it (raster pages).
// Usage: ledger_print_bench [entries] (20000 by default).
#include "core/voucher_io.h"
#include "print/ledger_print.h"
#include "print/pdf_file.h"
#include "print/pdf_page.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "util/dates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

}

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    kit::Company co;
    Books& b = co.books();
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t sales = b.ledger_by_name("Sales")->id;
    const int64_t rent = co.ledger("Rent", "Indirect Expenses");
    const int64_t tax = co.ledger("Output Tax", "Duties & Taxes");
    for (int i = 0; i < count; ++i) {
        const int32_t date = add_days(20260401, static_cast<int>(int64_t(i) * 365 / count));
        const int64_t amount = 10000 + (i * 7919) % 500000;
        Voucher v = i % 3 == 2
                        ? kit::voucher(b, "Payment", date, {kit::line_of(rent, amount), kit::line_of(cash, -amount)})
                        : kit::voucher(b, "Receipt", date,
                                       {kit::line_of(cash, amount + amount / 10), kit::line_of(sales, -amount),
                                        kit::line_of(tax, -(amount / 10))});
        save_voucher(b, v);
    }
    co.set_local_date(20270331);

    auto start = Clock::now();
    PdfPage vector_page;
    ledger_layout(vector_page, b, cash, 20260401, 20270331);
    const double layout_s = seconds_since(start);

    start = Clock::now();
    std::string pdf = make_pdf([&](Page& p) { ledger_layout(p, b, cash, 20260401, 20270331); });
    const double pdf_s = seconds_since(start);

    std::printf("ledger account of Cash, %d entries, %zu pages\n", count, vector_page.pages.size());
    std::printf("  layout on vector pages: %8.2f s   (target: under 5 s)\n", layout_s);
    std::printf("  PDF file (raster pages): %8.2f s   (target: under 60 s), %.1f MB\n", pdf_s,
                double(pdf.size()) / 1e6);
    std::printf("  per page of the PDF:     %8.1f ms\n", pdf_s * 1000 / double(std::max<size_t>(1, vector_page.pages.size())));
    return 0;
}
