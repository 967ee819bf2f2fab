// The balance reports over a busy year: 100,000 vouchers (sales and purchases with two
// stock lines each, receipts, payments, expenses, contras) among 2,000 stock items and
// about 650 ledgers, written straight into a fresh company's tables. Times the Trial
// Balance, the Balance Sheet and the Profit & Loss A/c through run_report (best of five
// runs, and the first), and the other balance reports for reference; then writes the same
// postings as a ledger-cli journal and times `ledger bal` on it when ledger is installed.
// Usage: balance_reports_bench [vouchers] [items] (100000 2000 by default).
#include "bench/bench_kit.h"
#include "core/books.h"
#include "core/stock.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "util/dates.h"
#include "util/money.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace {

using benchkit::Clock;
using benchkit::ms_since;
using benchkit::cpu_ms;
using benchkit::arg_or;
using benchkit::Lcg;

struct Posting {
    int64_t ledger;
    int64_t amount; // paise, debit positive
};

struct Txn {
    int32_t date;
    std::vector<Posting> postings;
};

std::string rupees(int64_t paise)
{
    char buf[32];
    const int64_t a = paise < 0 ? -paise : paise;
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", paise < 0 ? "-" : "", static_cast<long long>(a / 100),
                  static_cast<long long>(a % 100));
    return buf;
}

// Runs the program with the arguments, its output discarded; the exit status, or -1 when
// it cannot be started. With cpu, the child's processor time in milliseconds.
int run_quietly(const std::vector<std::string>& args, double* cpu = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) < 0) return -1;
    if (cpu)
        *cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
               static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Timing {
    double first = 0; // the first run, on the wall
    double best = 0;  // the best of five, on the wall
    double cpu = 0;   // the best of five, processor time
};

Timing time_report(Books& b, const std::string& kind, int32_t from, int32_t to)
{
    RQuery q;
    q.kind = kind;
    q.from = from;
    q.to = to;
    if (kind == "group") q.id = b.group_by_name("Current Assets")->id;
    Timing t{0, 1e12, 1e12};
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        const double cpu_start = cpu_ms();
        const RTable table = run_report(b, q);
        const double ms = ms_since(start);
        t.cpu = std::min(t.cpu, cpu_ms() - cpu_start);
        if (run == 0) t.first = ms;
        t.best = std::min(t.best, ms);
        if (table.sections.empty()) std::printf("  (%s gave no sections)\n", kind.c_str());
    }
    return t;
}

}

int main(int argc, char** argv)
{
    const int voucher_count = arg_or(argc, argv, 1, 100000);
    const int item_count = arg_or(argc, argv, 2, 2000);
    constexpr int32_t kFrom = 20260401;
    constexpr int32_t kTo = 20270331;

    kit::Company co;
    Books& b = co.books();
    Lcg rng;

    // Ledgers through the saver, with their openings; the owner's capital balances them.
    std::vector<int64_t> customers, suppliers, expenses;
    std::map<int64_t, std::string> account; // ledger-cli account of each ledger
    std::map<int64_t, int64_t> openings;
    auto add_ledger = [&](const std::string& name, const char* group, const std::string& path, int64_t opening) {
        const int64_t id = co.ledger(name, group, opening);
        account[id] = path;
        if (opening != 0) openings[id] = opening;
        return id;
    };
    int64_t opening_sum = 0;
    for (int i = 0; i < 500; ++i) {
        const int64_t o = 100000 + rng.below(5000000);
        opening_sum += o;
        customers.push_back(add_ledger("Customer " + std::to_string(i), "Sundry Debtors",
                                       "Assets:Debtors:Customer " + std::to_string(i), o));
    }
    for (int i = 0; i < 100; ++i) {
        const int64_t o = -(100000 + rng.below(5000000));
        opening_sum += o;
        suppliers.push_back(add_ledger("Supplier " + std::to_string(i), "Sundry Creditors",
                                       "Liabilities:Creditors:Supplier " + std::to_string(i), o));
    }
    for (int i = 0; i < 40; ++i)
        expenses.push_back(add_ledger("Expense " + std::to_string(i), i < 30 ? "Indirect Expenses" : "Direct Expenses",
                                      "Expenses:Expense " + std::to_string(i), 0));
    const int64_t cash = b.ledger_by_name("Cash")->id;
    account[cash] = "Assets:Cash";
    const int64_t bank = add_ledger("City Bank", "Bank Accounts", "Assets:Bank", 50000000);
    opening_sum += 50000000;
    const int64_t sales = b.ledger_by_name("Sales")->id;
    account[sales] = "Income:Sales";
    const int64_t purchase = b.ledger_by_name("Purchase")->id;
    account[purchase] = "Expenses:Purchase";
    add_ledger("Owner", "Capital Account", "Equity:Owner", -opening_sum);

    // Stock items with an opening of 200 units each, straight into the tables.
    auto start = Clock::now();
    std::vector<int64_t> items;
    std::vector<double> rates;
    const int64_t godown = b.godowns.front().id;
    {
        Tx tx(b.db);
        Stmt item(b.db, "INSERT INTO items(name,unit,valuation,kind,gst_app) VALUES(?,0,?,'Goods',1)");
        Stmt open(b.db, "INSERT INTO item_openings(item,godown,batch,qty,rate,amount) VALUES(?,?,'',?,?,?)");
        const char* methods[] = {"Avg. Cost", "FIFO", "Avg. Cost", "Last Purchase Cost"};
        for (int i = 0; i < item_count; ++i) {
            item.bind_text("Item " + std::to_string(i)).bind_text(methods[i % 4]);
            item.run();
            const int64_t id = b.db.last_insert_id();
            const double rate = 10 + rng.below(990);
            open.bind_int(id).bind_int(godown).bind_double(200).bind_double(rate).bind_int(to_paise(200 * rate));
            open.run();
            items.push_back(id);
            rates.push_back(rate);
        }
        tx.commit();
    }
    b.load_masters();

    // The year's vouchers.
    std::vector<Txn> journal;
    journal.reserve(static_cast<size_t>(voucher_count));
    int64_t inv_lines = 0;
    {
        Tx tx(b.db);
        Stmt vch(b.db, "INSERT INTO vouchers(vtype,number,date,party,posting) VALUES(?,?,?,?,1)");
        Stmt ent(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
        Stmt inv(b.db, "INSERT INTO inv(voucher,entry,seq,item,godown,batch,qty,rate,amount,tracking_no) "
                       "VALUES(?,?,?,?,?,'',?,?,?,'')");
        auto type_id = [&](const char* name) { return b.vtype_by_name(name)->id; };
        const int64_t t_sales = type_id("Sales"), t_purchase = type_id("Purchase"), t_receipt = type_id("Receipt"),
                      t_payment = type_id("Payment"), t_contra = type_id("Contra");
        for (int i = 0; i < voucher_count; ++i) {
            const int32_t date = add_days(kFrom, static_cast<int>(int64_t(i) * 365 / voucher_count));
            const int kind = rng.below(100);
            Txn txn{date, {}};
            int64_t vtype = t_payment, party = 0;
            struct Line {
                int64_t item;
                double qty;
                double rate;
                int64_t amount;
            };
            std::vector<Line> lines;
            if (kind < 60) { // an invoice of two stock lines
                const bool sale = kind < 35;
                for (int l = 0; l < 2; ++l) {
                    const int k = rng.below(item_count);
                    const double qty = sale ? 1 + rng.below(6) : 5 + rng.below(20);
                    const double rate = rates[static_cast<size_t>(k)] * (sale ? 1.25 : 1.0);
                    lines.push_back({items[static_cast<size_t>(k)], qty, rate, to_paise(qty * rate)});
                }
                int64_t amount = 0;
                for (const Line& l : lines) amount += l.amount;
                if (sale) {
                    vtype = t_sales;
                    party = customers[static_cast<size_t>(rng.below(500))];
                    txn.postings = {{party, amount}, {sales, -amount}};
                } else {
                    vtype = t_purchase;
                    party = suppliers[static_cast<size_t>(rng.below(100))];
                    txn.postings = {{purchase, amount}, {party, -amount}};
                }
            } else {
                const int64_t amount = 10000 + rng.below(2000000);
                if (kind < 75) {
                    vtype = t_receipt;
                    party = customers[static_cast<size_t>(rng.below(500))];
                    txn.postings = {{bank, amount}, {party, -amount}};
                } else if (kind < 85) {
                    party = suppliers[static_cast<size_t>(rng.below(100))];
                    txn.postings = {{party, amount}, {bank, -amount}};
                } else if (kind < 95) {
                    txn.postings = {{expenses[static_cast<size_t>(rng.below(40))], amount / 10}, {cash, -amount / 10}};
                } else {
                    vtype = t_contra;
                    txn.postings = {{cash, amount}, {bank, -amount}};
                }
            }
            vch.bind_int(vtype).bind_text(std::to_string(i + 1)).bind_int(date).bind_int(party);
            vch.run();
            const int64_t id = b.db.last_insert_id();
            int seq = 0;
            for (const Posting& p : txn.postings) {
                ent.bind_int(id).bind_int(seq++).bind_int(p.ledger).bind_int(p.amount);
                ent.run();
                // The stock lines sit on the sales or purchase ledger's entry.
                const bool trading = p.ledger == sales || p.ledger == purchase;
                if (!trading) continue;
                const int64_t entry = b.db.last_insert_id();
                int line_seq = 0;
                for (const Line& l : lines) {
                    inv.bind_int(id).bind_int(entry).bind_int(line_seq++).bind_int(l.item).bind_int(godown);
                    inv.bind_double(l.qty).bind_double(l.rate).bind_int(l.amount);
                    inv.run();
                    ++inv_lines;
                }
            }
            journal.push_back(std::move(txn));
        }
        tx.commit();
    }
    sql_exec(b.db, "ANALYZE");
    std::printf("database: %lld pages of %lld bytes\n", static_cast<long long>(b.db.scalar_int("PRAGMA page_count")),
                static_cast<long long>(b.db.scalar_int("PRAGMA page_size")));
    b.today = kTo;
    std::printf("books: %d vouchers, %lld stock lines, %d items, %zu ledgers, written in %.1f s\n", voucher_count,
                static_cast<long long>(inv_lines), item_count, b.ledgers.size(), ms_since(start) / 1000);

    // What the statements are made of.
    start = Clock::now();
    double cpu = cpu_ms();
    const size_t n = all_ledger_totals(b, kFrom, kTo).size();
    std::printf("all_ledger_totals over %zu ledgers:  %8.1f ms (cpu %.1f ms)\n", n, ms_since(start), cpu_ms() - cpu);
    start = Clock::now();
    cpu = cpu_ms();
    const int64_t stock = closing_stock_value(b, kTo);
    std::printf("closing_stock_value of %d items:  %8.1f ms (cpu %.1f ms; value %s)\n", item_count, ms_since(start),
                cpu_ms() - cpu, fmt_amount(stock).c_str());

    // The target is judged on the processor time, which a loaded machine inflates less.
    struct Target {
        const char* kind;
        const char* name;
        double target; // 0: no target
    } targets[] = {
        {"tb", "Trial Balance", 50},     {"bs", "Balance Sheet", 500}, {"pl", "Profit & Loss A/c", 500},
        {"group", "Group Summary", 0},   {"cashbank", "Cash/Bank Summary", 0}, {"cashflow", "Cash Flow", 0},
        {"ratio", "Ratio Analysis", 0},
    };
    auto print = [](const char* name, const Timing& tm, double target) {
        char verdict[32] = "-";
        if (target > 0) std::snprintf(verdict, sizeof verdict, "%.0f %s", target, tm.cpu <= target ? "met" : "MISSED");
        std::printf("%-22s %9.1f %9.1f %9.1f %12s\n", name, tm.first, tm.best, tm.cpu, verdict);
    };
    // Every report of the year, then the statements of a later quarter, which also value
    // the stock of the day before it; the Trial Balance's timing is returned.
    auto table = [&](const char* heading) {
        std::printf("\n%s\n%-22s %9s %9s %9s %12s\n", heading, "report (year)", "first ms", "best ms", "cpu ms",
                    "target ms");
        Timing tb{};
        for (const Target& t : targets) {
            const Timing tm = time_report(b, t.kind, kFrom, kTo);
            if (std::string(t.kind) == "tb") tb = tm;
            print(t.name, tm, t.target);
        }
        print("Balance Sheet (Q3)", time_report(b, "bs", 20261001, 20261231), 500);
        print("Profit & Loss (Q3)", time_report(b, "pl", 20261001, 20261231), 500);
        return tb;
    };
    const Timing tb = table("With the connection as the program opens it (SQLite's default 2 MB page cache):");
    // The stock valuation reads every item's lines apart, touching the vouchers all over
    // the file: with a page cache that holds the books it no longer reads them again.
    sql_exec(b.db, "PRAGMA cache_size=-65536");
    const Timing tb_cached = table("With a 64 MB page cache (PRAGMA cache_size=-65536):");

    // The same postings for ledger-cli.
    const std::string path = co.data() + "/postings.ledger";
    {
        std::ofstream out(path);
        out << "2026/04/01 Opening balances\n";
        int64_t sum = 0;
        for (auto [id, o] : openings) {
            out << "    " << account[id] << "  " << rupees(o) << "\n";
            sum += o;
        }
        if (sum != 0) out << "    Equity:Difference  " << rupees(-sum) << "\n";
        for (size_t i = 0; i < journal.size(); ++i) {
            const Txn& t = journal[i];
            out << t.date / 10000 << "/" << (t.date / 100 % 100) << "/" << (t.date % 100) << " V" << (i + 1) << "\n";
            for (const Posting& p : t.postings) out << "    " << account[p.ledger] << "  " << rupees(p.amount) << "\n";
        }
    }
    if (run_quietly({"ledger", "--version"}) != 0) {
        std::printf("\nledger bal: ledger-cli is not installed; no comparison\n");
        return 0;
    }
    double ledger_best = 1e12, ledger_cpu = 1e12;
    for (int run = 0; run < 3; ++run) {
        const auto t = Clock::now();
        double child = 0;
        if (run_quietly({"ledger", "-f", path, "bal"}, &child) != 0) {
            std::printf("\nledger bal failed on %s\n", path.c_str());
            return 1;
        }
        ledger_best = std::min(ledger_best, ms_since(t));
        ledger_cpu = std::min(ledger_cpu, child);
    }
    std::printf("\nledger bal (ledger-cli, same postings): %.1f ms, cpu %.1f ms (best of 3)\n", ledger_best, ledger_cpu);
    std::printf("Trial Balance / ledger bal:             %.3f on the wall, %.3f in processor time "
                "(64 MB cache: %.3f, %.3f)\n",
                tb.best / ledger_best, tb.cpu / ledger_cpu, tb_cached.best / ledger_best, tb_cached.cpu / ledger_cpu);
    return 0;
}
