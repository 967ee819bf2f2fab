// The account and stock books at the scale of a busy shop: a year of 100,000 vouchers
// (sales and purchases with item lines in five godowns, receipts into the bank, cash
// expenses) over 2,000 stock items in 40 stock groups, then the Day Book of one day and of
// the year (condensed and detailed), the Ledger Vouchers of Cash for the year with its
// details, the Stock Summary and the Godown Summary. Prints each figure beside its target.
// Usage: account_books_bench [vouchers] [items] (100000 2000 by default).
#include "bench/bench_kit.h"
#include "core/voucher_io.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/vouchers.h"
#include "util/dates.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::arg_or;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The best of three runs of a report, in milliseconds, and the lines it made.
double time_report(Books& b, const RQuery& q, size_t& lines)
{
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const auto start = Clock::now();
        const RTable t = run_report(b, q);
        best = std::min(best, seconds_since(start));
        lines = 0;
        for (const RSection& s : t.sections) lines += s.rows.size();
    }
    return best * 1000;
}

void report(Books& b, const char* what, const RQuery& q, double target_ms)
{
    size_t lines = 0;
    const double ms = time_report(b, q, lines);
    if (target_ms > 0)
        std::printf("%-46s %9.1f ms  (target under %.0f ms)%s  %zu lines\n", what, ms, target_ms,
                    ms < target_ms ? "" : "  MISSED", lines);
    else
        std::printf("%-46s %9.1f ms  %zu lines\n", what, ms, lines);
}

}

int main(int argc, char** argv)
{
    const int count = arg_or(argc, argv, 1, 100000);
    const int item_count = arg_or(argc, argv, 2, 2000);
    kit::Company co;
    Books& b = co.books();

    const auto build = Clock::now();
    std::vector<int64_t> parties, suppliers, expenses, items, godowns;
    for (int i = 0; i < 200; ++i) parties.push_back(kit::party(co, "Customer " + std::to_string(i), 30));
    for (int i = 0; i < 50; ++i)
        suppliers.push_back(kit::party(co, "Supplier " + std::to_string(i), 45, "Sundry Creditors"));
    for (int i = 0; i < 20; ++i) expenses.push_back(co.ledger("Expense " + std::to_string(i), "Indirect Expenses"));
    for (int i = 0; i < 5; ++i) godowns.push_back(kit::godown(co, "Godown " + std::to_string(i)));
    {
        Tx tx(b.db);
        for (int g = 0; g < 40; ++g) {
            Stmt st(b.db, "INSERT INTO stock_groups(name,parent) VALUES(?,?)");
            st.bind_text("Group " + std::to_string(g)).bind_int(g < 8 ? 0 : 1 + g % 8);
            st.run();
        }
        const int64_t nos = b.unit_by_symbol("Nos")->id;
        for (int i = 0; i < item_count; ++i) {
            Stmt st(b.db, "INSERT INTO items(name,grp,unit,valuation,kind,gst_app,gst_rate,hsn) "
                          "VALUES(?,?,?,'Avg. Cost','Goods',1,18,'9608')");
            st.bind_text("Item " + std::to_string(i)).bind_int(1 + i % 40).bind_int(nos);
            st.run();
            items.push_back(b.db.last_insert_id());
            Stmt open(b.db, "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,'',100,50,500000)");
            open.bind_int(items.back()).bind_int(godowns[size_t(i) % godowns.size()]);
            open.run();
        }
        tx.commit();
        b.load_masters();
    }
    const int64_t cash = b.ledger_by_name("Cash")->id;
    const int64_t bank = co.ledger("Bank", "Bank Accounts");
    const int64_t sales = b.ledger_by_name("Sales")->id;
    const int64_t purchase = b.ledger_by_name("Purchase")->id;

    {
        Tx tx(b.db); // one commit for the whole year: the savepoints of the saves nest in it
        for (int i = 0; i < count; ++i) {
            const int32_t date = add_days(20260401, static_cast<int>(int64_t(i) * 365 / count));
            const int64_t amount = 10000 + (i * 7919) % 500000;
            auto item_lines = [&](int64_t total) {
                const int64_t first = total / 3;
                InvLine a = kit::stock(items[size_t(i) % items.size()], 2, double(first) / 200.0, first);
                InvLine c = kit::stock(items[size_t(i * 7 + 1) % items.size()], 1, double(total - first) / 100.0, total - first);
                a.godown = godowns[size_t(i) % godowns.size()];
                c.godown = godowns[size_t(i + 1) % godowns.size()];
                return std::vector<InvLine>{a, c};
            };
            Voucher v;
            switch (i % 4) {
            case 0: { // a sale with two item lines and its automatic bill
                const int64_t party = parties[size_t(i) % parties.size()];
                v = kit::voucher(b, "Sales", date, {kit::line_of(party, amount), kit::line_of(sales, -amount)}, party);
                v.entries[1].inv = item_lines(amount);
                break;
            }
            case 1: { // a receipt into the bank
                const int64_t party = parties[size_t(i * 3) % parties.size()];
                v = kit::voucher(b, "Receipt", date, {kit::line_of(bank, amount), kit::line_of(party, -amount)}, party);
                break;
            }
            case 2: { // a purchase with two item lines
                const int64_t supplier = suppliers[size_t(i) % suppliers.size()];
                v = kit::voucher(b, "Purchase", date, {kit::line_of(purchase, amount), kit::line_of(supplier, -amount)},
                                 supplier);
                v.entries[0].inv = item_lines(amount);
                break;
            }
            default: // an expense paid in cash
                v = kit::voucher(b, "Payment", date,
                                 {kit::line_of(expenses[size_t(i) % expenses.size()], amount % 20000 + 100),
                                  kit::line_of(cash, -(amount % 20000 + 100))});
                v.narration = "Paid for the shop, slip " + std::to_string(i);
            }
            save_voucher(b, v);
        }
        tx.commit();
    }
    b.today = 20270331;
    std::printf("built %d vouchers over %d items in %.1f s\n\n", count, item_count, seconds_since(build));

    RQuery day;
    day.kind = "daybook";
    day.from = day.to = 20260915;
    report(b, "Day Book, one day", day, 20);
    RQuery year = day;
    year.from = 20260401;
    year.to = 20270331;
    report(b, "Day Book, the year, condensed", year, 500);
    year.detailed = true;
    year.narr = true;
    report(b, "Day Book, the year, detailed with narrations", year, 0);

    RQuery ledger;
    ledger.kind = "ledger";
    ledger.id = cash;
    ledger.from = 20260401;
    ledger.to = 20270331;
    report(b, "Ledger Vouchers of Cash, the year", ledger, 500);
    ledger.detailed = true;
    ledger.narr = true;
    ledger.running = true;
    report(b, "Ledger Vouchers of Cash, detailed, running", ledger, 500);

    RQuery stock;
    stock.kind = "stock";
    stock.from = 20260401;
    stock.to = 20270331;
    report(b, "Stock Summary, the year", stock, 0);
    stock.detailed = true;
    stock.c_trans = true;
    report(b, "Stock Summary, detailed with movements", stock, 0);

    RQuery godown;
    godown.kind = "godown";
    godown.to = 20270331;
    report(b, "Godown Summary", godown, 0);
    return 0;
}
