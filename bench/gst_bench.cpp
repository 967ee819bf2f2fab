// GSTR-3B over a month of many invoices: the report as the report screen asks for it
// (figures, registration note and the GST checks), and its parts alone. The invoices are
// sales within and across states with one to three items and freight, credit notes,
// purchases and reverse-charge purchases. Usage: gst_bench [invoices] (50000 by default).
#include "bench/bench_kit.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "gst/checks.h"
#include "gst/gstr3b.h"
#include "reports/run.h"
#include "tests/kit/gst_fixture.h"
#include "util/dates.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::ms_since;
using benchkit::Timing;

// The target text is printed straight after the figures, so a caller supplies its own leading
// spaces.
void print(const char* what, const Timing& t, const char* target = "")
{
    std::printf("%-36s %7.1f ms (processor %7.1f ms)%s\n", what, t.wall, t.cpu, target);
}

}

int main(int argc, char** argv)
{
    // Text that is no number reads as 0 and is raised to 1; the default of 50000 applies only when
    // the argument is absent.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    kit::GstCompany g;
    Books& b = g.books();

    std::vector<int64_t> customers, suppliers;
    const char* states[] = {"Rajasthan", "Maharashtra", "Gujarat", "Delhi", "Punjab"};
    // Every third customer has a GSTIN and is Regular; the others are Unregistered with a blank
    // one.
    for (int i = 0; i < 200; ++i)
        customers.push_back(g.party("Customer " + std::to_string(i), states[i % 5],
                                    i % 3 ? "" : kit::make_gstin(i % 5 ? "27" : "08", "AAPFC" + std::to_string(1000 + i) + "K"),
                                    i % 3 ? "Unregistered" : "Regular"));
    for (int i = 0; i < 50; ++i)
        suppliers.push_back(g.party("Supplier " + std::to_string(i), states[i % 2],
                                    kit::make_gstin(i % 2 ? "27" : "08", "AAPFS" + std::to_string(1000 + i) + "K"),
                                    "Regular", "Sundry Creditors"));
    const std::vector<int64_t> items = {g.rice, g.fan, g.phone, g.book, g.repair};

    // The clock starts after the parties are made, so the saving time covers the invoices and
    // their commit alone.
    const auto start = Clock::now();
    {
        Tx tx(b.db);
        for (int i = 0; i < count; ++i) {
            // The offset runs from 0 to at most 30 days, so no date leaves May: of 50000 invoices,
            // number 25000 gets 15 and falls on 16 May.
            const int32_t date = add_days(20260501, i * 31 / count);
            // Amounts stay within 10000 to 509999. The product is worked in 64 bits because it
            // passes the int range once i exceeds 271181.
            const int64_t amount = 10000 + (int64_t(i) * 7919) % 500000;
            kit::GstInvoice inv;
            inv.date = date;
            // Invoice 5 has an amount of 49595 and gets three lines: rice 49595, fan 24797 and
            // phone 16531.
            for (int n = 0; n <= i % 3; ++n) inv.items.push_back({items[(i + n) % items.size()], amount / (n + 1)});
            switch (i % 10) {
            case 7: // a purchase
                inv.type = "Purchase";
                // The 50 suppliers are a multiple of the ten cases, so these purchases reach only
                // odd-numbered suppliers, all in Maharashtra, and the reverse-charge ones only
                // even-numbered, all in Rajasthan. Changing either count shifts that mix.
                inv.party = suppliers[i % suppliers.size()];
                break;
            case 8: // a purchase on reverse charge
                inv.type = "Purchase";
                inv.party = suppliers[i % suppliers.size()];
                inv.rcm = true;
                break;
            case 9: // a credit note
                inv.type = "Credit Note";
                // By the same arithmetic every credit note goes to a customer in Punjab.
                inv.party = customers[i % customers.size()];
                break;
            default: // a sale, some with freight
                inv.party = customers[i % customers.size()];
                // In each twenty invoices, numbers 0, 4, 12 and 16 carry freight; number 8 is a
                // reverse-charge purchase instead.
                if (i % 4 == 0) inv.charges.push_back({g.freight, 5000});
            }
            g.post(inv);
        }
        tx.commit();
    }
    std::printf("saved %d invoices in %.1f s\n", count, ms_since(start) / 1000);

    const int32_t from = 20260501, to = 20260531;
    RQuery q;
    q.kind = "gstr3b";
    q.from = from;
    q.to = to;
    size_t vouchers = 0, issues = 0;
    const Timing read = benchkit::best_of(5, [&] {
        vouchers = load_gst_vouchers(b, from, to).vouchers.size();
    });
    const Timing figures = benchkit::best_of(5, [&] { gstr3b_compute(b, from, to); });
    const Timing checks = benchkit::best_of(5, [&] { issues = gst_voucher_checks(b, from, to).size(); });
    RTable t;
    // The table is kept for the 3.1(a) line printed at the end.
    const Timing report = benchkit::best_of(5, [&] { t = run_report(b, q); });

    std::printf("May 2026: %zu GST vouchers, %zu corrections listed\n", vouchers, issues);
    print("read the month's vouchers:", read);
    print("gstr3b_compute:", figures);
    print("gst_voucher_checks:", checks);
    print("GSTR-3B report (one read, checks):", report, "   target: well under 1000 ms");
    print("read again:", benchkit::best_of(5, [&] { load_gst_vouchers(b, from, to); }));
    // The cells are read by fixed position, IGST in 2 before CGST in 3, so this line must follow
    // any change to the report's columns.
    std::printf("3.1(a): %s taxable, %s CGST, %s IGST\n", t.sections[0].rows[0].cells[1].c_str(),
                t.sections[0].rows[0].cells[3].c_str(), t.sections[0].rows[0].cells[2].c_str());
    return 0;
}
