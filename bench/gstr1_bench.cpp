// GSTR-1 over a year of many invoices: the year's vouchers read once, the return computed
// from that read, and the portal JSON and the offline-tool workbook written from it. The
// invoices are sales within and across states to registered and unregistered parties
// with one to three items and freight, through an operator now and then, and credit and
// debit notes. Usage: gstr1_bench [invoices] (50000 by default).
#include "bench/bench_kit.h"
#include "core/db.h"
#include "gst/gstr1.h"
#include "gst/gstr1_json.h"
#include "gst/gstr1_workbook.h"
#include "tests/kit/gst_fixture.h"
#include "util/dates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::ms_since;
using benchkit::Timing;

// The target text is appended straight after the closing parenthesis, so a caller passes its own
// leading spaces.
void print(const char* what, const Timing& t, const char* target = "")
{
    std::printf("%-44s %8.1f ms (processor %8.1f ms)%s\n", what, t.wall, t.cpu, target);
}

}

int main(int argc, char** argv)
{
    // Text that is not a number gives 0 from atoi, which the max raises to one invoice.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    kit::GstCompany g;
    Books& b = g.books();

    std::vector<int64_t> customers;
    const char* states[] = {"Rajasthan", "Maharashtra", "Gujarat", "Delhi", "Punjab"};
    // Runs parallel to states: one index, i % 5, picks both, so the two lists must keep the same
    // order and length.
    const char* codes[] = {"08", "27", "24", "07", "03"};
    // Every third customer is registered. As 3 and 5 share no factor, each state gets both kinds:
    // 20 registered and 40 unregistered.
    for (int i = 0; i < 300; ++i)
        customers.push_back(g.party("Customer " + std::to_string(i), states[i % 5],
                                    i % 3 ? "" : kit::make_gstin(codes[i % 5], "AAPFC" + std::to_string(1000 + i) + "K"),
                                    i % 3 ? "Unregistered" : "Regular"));
    const std::string operator_gstin = kit::make_gstin("29", "AAPFE1234K");
    g.party("Shop Portal", "Karnataka", operator_gstin, "Regular");
    const std::vector<int64_t> items = {g.rice, g.fan, g.phone, g.book, g.repair};

    const int32_t from = 20260401, to = 20270331;
    const auto start = Clock::now();
    {
        // One transaction spans the whole load, and its block closes before anything is read back.
        Tx tx(b.db);
        for (int i = 0; i < count; ++i) {
            kit::GstInvoice inv;
            // Spreads the invoices evenly in date order: with 50000, the last gives 49999 * 365 /
            // 50000 = 364 days, which is 31 March 2027. The 64-bit product keeps large counts from
            // overflowing.
            inv.date = add_days(from, int(int64_t(i) * 365 / count));
            // Now and then one above Rs 1,00,000: B2C (large) across states.
            const int64_t amount = i % 50 == 1 ? 12000000 : 10000 + (int64_t(i) * 7919) % 1500000;
            // One to three items, taken from neighbouring places in the list of five, so none
            // repeats within an invoice.
            for (int n = 0; n <= i % 3; ++n) inv.items.push_back({items[(i + n) % items.size()], amount / (n + 1), 1.0 + n});
            // The large amounts (i % 50 == 1) fall on customers 1, 51, 101, 151, 201 and 251, all
            // in Maharashtra; 51 and 201 are registered, the other four are not.
            inv.party = customers[i % customers.size()];
            // In every twenty: two credit notes, one debit note, one sale through the operator,
            // and five sales with freight (0, 4, 8, 12 and 16).
            switch (i % 20) {
            case 7:
            case 11: inv.type = "Credit Note"; break;
            case 13: inv.type = "Debit Note"; break;
            case 5: inv.eco = operator_gstin; break;
            default:
                if (i % 4 == 0) inv.charges.push_back({g.freight, 5000});
            }
            g.post(inv);
        }
        tx.commit();
    }
    std::printf("saved %d invoices and notes in %.1f s\n", count, ms_since(start) / 1000);

    // Kept outside the lambdas because each stage works on what the last repeat of the stage
    // before left here.
    GstVouchers read;
    Gstr1Data data;
    std::string json, book;
    const Timing t_read = benchkit::best_of(3, [&] { read = load_gstr1_vouchers(b, from, to, {"Sales", "Credit Note", "Debit Note"}); });
    const Timing t_compute = benchkit::best_of(3, [&] { data = gstr1_compute(b, read); });
    const Timing t_json = benchkit::best_of(3, [&] { json = gstr1_json(b, data); });
    // Starts from the books again instead of reusing read, so this one figure covers the whole
    // path.
    const Timing t_all = benchkit::best_of(3, [&] {
        json = gstr1_json(b, gstr1_compute(b, load_gstr1_vouchers(b, from, to, {"Sales", "Credit Note", "Debit Note"})));
    });
    const Timing t_book = benchkit::best_of(3, [&] { book = gstr1_workbook(b, data); });

    std::printf("the year: %zu vouchers; b2b %zu, b2cl %zu, cdnr %zu, cdnur %zu, b2cs %zu, hsn %zu + %zu rows\n",
                read.vouchers.size(), data.b2b.size(), data.b2cl.size(), data.cdnr.size(), data.cdnur.size(),
                data.b2cs.size(), data.hsn_b2b.size(), data.hsn_b2c.size());
    std::printf("JSON %.1f MB, workbook %.1f MB\n", double(json.size()) / 1e6, double(book.size()) / 1e6);
    print("read the year's vouchers once:", t_read);
    print("GSTR-1 computed from that read:", t_compute);
    print("portal JSON written:", t_json);
    // Judged on wall time, not processor time; a miss is only printed, and the exit code stays 0.
    print("JSON from the books (read + compute + write):", t_all, t_all.wall < 2000 ? "   target < 2000 ms: met"
                                                                                 : "   target < 2000 ms: MISSED");
    print("offline-tool workbook written:", t_book);
    return 0;
}
