// Books at scale: a year of vouchers written in bulk (one transaction, the database's own
// triggers keeping the monthly totals), then the figures the report screens need, each
// printed beside its target:
//   - Trial Balance figures (all_ledger_totals) for the year and for a quarter, and the
//     same postings as a ledger-cli journal timed with `ledger bal` (when installed);
//   - one ledger's vouchers, and the first page of the year's Day Book;
//   - saves through save_voucher into the company, one at a time.
// Every figure is checked against the plain grouped query before it is timed.
// Usage: books_scale_bench [vouchers] [big]   (100000 and 1000000 by default; big 0 skips)
// BENCH_KEEP=file keeps a copy of the first company; BENCH_OPEN=file reads the figures of
// such a copy again without generating.
#include "bench/bench_kit.h"
#include "core/balances.h"
#include "core/bills.h"
#include "core/capture.h"
#include "core/voucher_io.h"
#include "reports/run.h"
#include "tests/kit/company.h"
#include "tests/kit/tempdir.h"
#include "tests/kit/vouchers.h"
#include "util/dates.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using benchkit::Clock;
using benchkit::ms_since;

// The time this thread spent on the processor, in ms: what a figure costs apart from the
// waits a busy machine adds (other programs, the disk).
double cpu_ms() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
double last_cpu_median = 0; // of the last median_ms

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
    return v[i];
}

// The median wall time of several runs after one to warm the caches; the median processor
// time goes to last_cpu_median.
double median_ms(int runs, const std::function<void()>& f) {
    f();
    std::vector<double> t, cpu;
    for (int i = 0; i < runs; ++i) {
        const double c = cpu_ms();
        const auto s = Clock::now();
        f();
        t.push_back(ms_since(s));
        cpu.push_back(cpu_ms() - c);
    }
    last_cpu_median = percentile(cpu, 0.5);
    return percentile(t, 0.5);
}

// One figure (wall time, and processor time when known) beside its target; a figure shown
// for comparison only has none.
void report(const char* what, double ms, const char* target = nullptr, double limit_ms = 0, double cpu = -1) {
    char c[32] = "";
    if (cpu >= 0) std::snprintf(c, sizeof c, "(cpu %.3f)", cpu);
    if (!target) std::printf("  %-56s %9.3f ms %-14s\n", what, ms, c);
    else std::printf("  %-56s %9.3f ms %-14s target %-9s %s\n", what, ms, c, target, ms < limit_ms ? "met" : "MISSED");
}
// The same for the figure median_ms has just measured.
void report_median(const char* what, double ms, const char* target = nullptr, double limit_ms = 0) {
    report(what, ms, target, limit_ms, last_cpu_median);
}

constexpr int32_t year_from = 20260401, year_to = 20270331;
constexpr int32_t today = 20270331;

struct Books100 {
    std::vector<int64_t> parties, expenses;
    int64_t key_customer = 0, cash = 0, bank = 0, sales = 0, purchase = 0, cgst = 0, sgst = 0, round_off = 0;
    int64_t t_sales = 0, t_purchase = 0, t_receipt = 0, t_payment = 0, t_journal = 0;
};

Books100 find_masters(Books& b);

// Masters as rows, then one reload: a thousand bill-wise parties, twenty expense heads.
Books100 masters(kit::Company& co) {
    Books& b = co.books();
    const int64_t debtors = b.group_by_name("Sundry Debtors")->id;
    const int64_t expenses = b.group_by_name("Indirect Expenses")->id;
    const int64_t banks = b.group_by_name("Bank Accounts")->id;
    {
        Tx tx(b.db);
        Stmt ins(b.db, "INSERT INTO ledgers(name,grp,billwise,credit_days) VALUES(?,?,?,30)");
        ins.bind_text(std::string("Key Customer")).bind_int(debtors).bind_int(1).run();
        for (int i = 0; i < 1000; ++i) ins.bind_text("Customer " + std::to_string(i)).bind_int(debtors).bind_int(1).run();
        for (int i = 0; i < 20; ++i) ins.bind_text("Expense " + std::to_string(i)).bind_int(expenses).bind_int(0).run();
        ins.bind_text(std::string("HDFC Bank")).bind_int(banks).bind_int(0).run();
        tx.commit();
    }
    b.load_masters();
    return find_masters(b);
}

// The masters of a company made by masters(), found by name.
Books100 find_masters(Books& b) {
    Books100 m;
    m.key_customer = b.ledger_by_name("Key Customer")->id;
    for (int i = 0; i < 1000; ++i) m.parties.push_back(b.ledger_by_name("Customer " + std::to_string(i))->id);
    for (int i = 0; i < 20; ++i) m.expenses.push_back(b.ledger_by_name("Expense " + std::to_string(i))->id);
    m.cash = b.ledger_by_name("Cash")->id;
    m.bank = b.ledger_by_name("HDFC Bank")->id;
    m.sales = b.ledger_by_name("Sales")->id;
    m.purchase = b.ledger_by_name("Purchase")->id;
    m.cgst = b.ledger_by_name("CGST")->id;
    m.sgst = b.ledger_by_name("SGST")->id;
    m.round_off = b.ledger_by_name("Round Off") ? b.ledger_by_name("Round Off")->id : m.cash;
    m.t_sales = kit::vtype_id(b, "Sales");
    m.t_purchase = kit::vtype_id(b, "Purchase");
    m.t_receipt = kit::vtype_id(b, "Receipt");
    m.t_payment = kit::vtype_id(b, "Payment");
    m.t_journal = kit::vtype_id(b, "Journal");
    return m;
}

struct Line {
    int64_t ledger;
    int64_t amount;
};

// Voucher i of n: its type, party and lines. One voucher in 83 belongs to the key
// customer (about 1,200 of 100,000); the rest spread over a thousand parties.
void make_voucher(const Books100& m, int64_t i, int64_t& vtype, int64_t& party, std::vector<Line>& lines) {
    lines.clear();
    const int64_t amount = 10000 + (i * 7919) % 5000000;
    const int64_t tax = amount * 9 / 100;
    const bool key = i % 83 == 0;
    party = key ? m.key_customer : m.parties[static_cast<size_t>((i * 2654435761LL) % 1000)];
    switch (key ? i % 8 : i % 10) { // the key customer's are sales, purchases and receipts
    case 0: case 1: case 2: case 3: { // a sale with its GST and sometimes a round-off
        vtype = m.t_sales;
        const int64_t round = (i % 2) ? (i % 100) - 50 : 0;
        lines = {{party, amount + 2 * tax + round}, {m.sales, -amount}, {m.cgst, -tax}, {m.sgst, -tax}};
        if (round) lines.push_back({m.round_off, -round});
        break;
    }
    case 4: case 5: // a purchase
        vtype = m.t_purchase;
        lines = {{m.purchase, amount}, {m.cgst, tax}, {m.sgst, tax}, {party, -(amount + 2 * tax)}};
        break;
    case 6: case 7: // a receipt
        vtype = m.t_receipt;
        lines = {{m.bank, amount}, {party, -amount}};
        break;
    case 8: // an expense paid in cash
        vtype = m.t_payment;
        party = 0;
        lines = {{m.expenses[static_cast<size_t>(i % 20)], amount % 200000 + 100}, {m.cash, -(amount % 200000 + 100)}};
        break;
    default: // a journal over three heads
        vtype = m.t_journal;
        party = 0;
        lines = {{m.expenses[static_cast<size_t>(i % 20)], amount}, {m.bank, -amount / 2}, {m.cash, amount / 2 - amount}};
    }
}

// The fast path: every voucher and entry row in one plain transaction (BEGIN, not a
// savepoint: inside a savepoint SQLite keeps a copy of every page each statement changes,
// for ROLLBACK TO), each voucher with its uid given in order and nothing queued for sync.
// One voucher in a thousand is post-dated; those dated after the working date count
// nowhere yet.
void generate(kit::Company& co, const Books100& m, int64_t count) {
    Books& b = co.books();
    sql_exec(b.db, "BEGIN");
    docsync::set_applying(b.db, true);
    Stmt v(b.db, "INSERT INTO vouchers(vtype,number,date,party,posting,postdated,uid) "
                 "VALUES(?,?,?,?,1,?,printf('bulk%028d',?))");
    Stmt e(b.db, "INSERT INTO entries(voucher,seq,ledger,amount) VALUES(?,?,?,?)");
    std::map<int64_t, int64_t> numbers;
    std::vector<Line> lines;
    for (int64_t i = 0; i < count; ++i) {
        int64_t vtype = 0, party = 0;
        make_voucher(m, i, vtype, party, lines);
        const int32_t date = add_days(year_from, static_cast<int>(i * 365 / count));
        v.bind_int(vtype).bind_text(std::to_string(++numbers[vtype])).bind_int(date).bind_int(party);
        v.bind_int(i % 1000 == 999 ? 1 : 0).bind_int(i).run();
        const int64_t id = b.db.last_insert_id();
        int seq = 0;
        for (const Line& l : lines) e.bind_int(id).bind_int(seq++).bind_int(l.ledger).bind_int(l.amount).run();
    }
    docsync::set_applying(b.db, false);
    sql_exec(b.db, "COMMIT");
    b.db.checkpoint();
}

// The old way, for comparison and as the oracle: one grouped sum over every entry.
std::map<int64_t, LedgerTotals> plain_totals(Books& b, int32_t from, int32_t to) {
    std::map<int64_t, LedgerTotals> totals;
    for (const Ledger& l : b.ledgers) {
        const char n = b.ledger_nature(l.id);
        totals[l.id].opening = ((n == 'I' || n == 'E') && b.info.books_from < fy_start(b, from)) ? 0 : l.opening;
    }
    Stmt q(b.db, "SELECT e.ledger, SUM(CASE WHEN v.date<? THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date<? AND v.date>=? THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date>=? AND e.amount>0 THEN e.amount ELSE 0 END), "
                 "SUM(CASE WHEN v.date>=? AND e.amount<0 THEN -e.amount ELSE 0 END) "
                 "FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id WHERE v.date<=? AND " +
                     posting_filter(b, "v") + " GROUP BY e.ledger");
    q.bind_int(from).bind_int(from).bind_int(fy_start(b, from)).bind_int(from).bind_int(from).bind_int(to);
    while (q.step()) {
        const char n = b.ledger_nature(q.column_int(0));
        LedgerTotals& t = totals[q.column_int(0)];
        t.opening += (n == 'I' || n == 'E') ? q.column_int(2) : q.column_int(1);
        t.debit += q.column_int(3);
        t.credit += q.column_int(4);
    }
    return totals;
}

// Checks all_ledger_totals against the plain grouped sum; ends the run when they differ.
// Returns the time the plain sum took.
double check_against_plain(Books& b, int32_t from, int32_t to) {
    const auto s = Clock::now();
    const auto plain = plain_totals(b, from, to);
    const double ms = ms_since(s);
    if (all_ledger_totals(b, from, to) != plain) {
        std::printf("  !! all_ledger_totals %d-%d differs from the plain grouped sum\n", from, to);
        std::exit(1);
    }
    return ms;
}

// The counted postings as a ledger-cli journal; returns the number of transactions.
int64_t write_journal(Books& b, const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return 0;
    Stmt q(b.db, "SELECT v.id, v.date, e.ledger, e.amount FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id "
                 "WHERE " + posting_filter(b, "v") + " ORDER BY v.id, e.seq");
    int64_t last = 0, n = 0;
    while (q.step()) {
        const int64_t id = q.column_int(0), date = q.column_int(1), amount = q.column_int(3);
        if (id != last) {
            std::fprintf(f, "\n%04lld/%02lld/%02lld V%lld\n", (long long)(date / 10000), (long long)(date / 100 % 100),
                         (long long)(date % 100), (long long)id);
            last = id;
            ++n;
        }
        const int64_t a = amount < 0 ? -amount : amount;
        std::fprintf(f, "    %s  INR %s%lld.%02lld\n", b.ledger_name(q.column_int(2)).c_str(), amount < 0 ? "-" : "",
                     (long long)(a / 100), (long long)(a % 100));
    }
    std::fclose(f);
    return n;
}

// `ledger bal` over the journal: its wall time, and whether every balance it prints is
// the closing balance of the year that all_ledger_totals gives.
double time_ledger_cli(Books& b, const std::string& journal, bool& agrees) {
    agrees = false;
    if (std::system("ledger --version >/dev/null 2>&1") != 0) return -1;
    const std::string cmd = "ledger -f '" + journal + "' bal --flat --no-total -F '%(account)|%(quantity(scrub(display_total)))\\n'";
    std::string out;
    const auto s = Clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    if (pclose(p) != 0) return -1;
    const double ms = ms_since(s);

    std::map<std::string, int64_t> theirs;
    for (size_t at = 0; at < out.size();) {
        size_t end = out.find('\n', at);
        if (end == std::string::npos) end = out.size();
        const std::string row = out.substr(at, end - at);
        at = end + 1;
        const size_t bar = row.rfind('|');
        if (bar == std::string::npos) continue;
        std::string num = row.substr(bar + 1);
        const bool neg = !num.empty() && num[0] == '-';
        if (neg) num.erase(0, 1);
        num.erase(std::remove(num.begin(), num.end(), ','), num.end());
        const size_t dot = num.find('.');
        std::string frac = dot == std::string::npos ? "" : num.substr(dot + 1);
        frac.resize(2, '0');
        const int64_t paise = std::atoll(num.substr(0, dot).c_str()) * 100 + std::atoll(frac.c_str());
        theirs[row.substr(0, bar)] = neg ? -paise : paise;
    }
    std::map<std::string, int64_t> ours;
    for (const auto& [id, t] : all_ledger_totals(b, year_from, year_to)) {
        const int64_t closing = t.opening + t.debit - t.credit;
        if (closing != 0) ours[b.ledger_name(id)] = closing;
    }
    agrees = !theirs.empty() && theirs == ours;
    return ms;
}

void figures_at(kit::Company& co, const Books100& m, int64_t count, bool saves, const kit::TempDir& dir) {
    Books& b = co.books();
    b.today = today;
    std::printf("\n%lld vouchers, %lld entry lines, %zu ledgers\n",
                (long long)b.db.scalar_int("SELECT COUNT(*) FROM vouchers"),
                (long long)b.db.scalar_int("SELECT COUNT(*) FROM entries"), b.ledgers.size());
    const bool big = count >= 1000000;
    const double plain_ms = check_against_plain(b, year_from, year_to);
    check_against_plain(b, 20261001, 20261231);
    check_against_plain(b, 20260401, 20261115);

    double tb_year = 0;
    report_median("Trial Balance figures, the year (all_ledger_totals)",
           tb_year = median_ms(15, [&] { all_ledger_totals(b, year_from, year_to); }), big ? "< 100 ms" : "< 20 ms",
           big ? 100 : 20);
    report_median("Trial Balance figures, a quarter",
           median_ms(15, [&] { all_ledger_totals(b, 20261001, 20261231); }), big ? "< 100 ms" : "< 10 ms",
           big ? 100 : 10);
    report_median("  the year to a mid-month day (one edge month read)",
           median_ms(5, [&] { all_ledger_totals(b, 20260401, 20261115); }));
    report("  the plain grouped sum over every entry, the year (once)", plain_ms);
    report_median("one ledger's totals (ledger_totals), the year",
           median_ms(15, [&] { ledger_totals(b, m.key_customer, year_from, year_to); }));

    size_t rows = 0;
    char what[128];
    const double list_ms = median_ms(15, [&] { rows = list_vouchers(b, year_from, year_to, "", m.key_customer, 0).size(); });
    std::snprintf(what, sizeof what, "one ledger's vouchers (%zu of %lld)", rows, (long long)count);
    if (big) report_median(what, list_ms);
    else report_median(what, list_ms, "< 10 ms", 10);
    report_median("first page (50) of the year's Day Book",
           median_ms(15, [&] { list_vouchers(b, year_from, year_to, "", 0, 0, VoucherPage{50}); }), "< 5 ms", 5);
    {
        const auto mid = list_vouchers(b, year_from, year_to, "", 0, 0, VoucherPage{1, static_cast<size_t>(count / 2)});
        report_median("  a page from the middle, continued after its row",
               median_ms(15, [&] { list_vouchers(b, year_from, year_to, "", 0, 0, VoucherPage::after(mid.at(0), 50)); }),
               nullptr);
        report_median("  first page of one ledger's vouchers",
               median_ms(15, [&] { list_vouchers(b, year_from, year_to, "", m.key_customer, 0, VoucherPage{50}); }));
    }

    if (!big) {
        const std::string journal = dir.file("books.ledger");
        const auto s = Clock::now();
        const int64_t n = write_journal(b, journal);
        std::printf("  ledger-cli journal of %lld transactions written in %.0f ms\n", (long long)n, ms_since(s));
        bool agrees = false;
        const double cli = time_ledger_cli(b, journal, agrees);
        if (cli < 0) {
            std::printf("  ledger-cli not installed: no comparison\n");
        } else {
            std::printf("  %-58s %9.1f ms   balances %s\n", "ledger bal (ledger-cli 3.3)", cli,
                        agrees ? "agree to the paisa" : "DIFFER");
            std::printf("  %-58s %9.0fx      target >= 50x %s\n", "  Trial Balance of the year, times faster", cli / tb_year,
                        cli / tb_year >= 50 ? "met" : "MISSED");
            // A short run as a whole: open the company, build the Trial Balance report, close.
            const double short_run = median_ms(5, [&] {
                Books other;
                other.open(co.db_path());
                RQuery q;
                q.kind = "tb";
                q.from = year_from;
                q.to = year_to;
                run_report(other, q);
            });
            report_median("open + Trial Balance report + close (in process)", short_run);
            std::printf("  %-58s %9.0fx      target >= 50x %s\n", "  open + Trial Balance + close, times faster", cli / short_run,
                        cli / short_run >= 50 ? "met" : "MISSED");
        }
    }

    if (saves) {
        // Ten thousand saves through save_voucher, each timed on its own: first with an idle
        // moment after each (when the program copies the log back), then back to back.
        std::vector<Line> lines;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<double> t, cpu;
            for (int64_t i = 0; i < 10000; ++i) {
                int64_t vtype = 0, party = 0;
                make_voucher(m, count + i + pass * 10000, vtype, party, lines);
                Voucher v;
                v.vtype = vtype;
                v.party = party;
                v.date = add_days(year_from, static_cast<int>((i * 37) % 365));
                for (const Line& l : lines) v.entries.push_back(kit::line_of(l.ledger, l.amount));
                const double c = cpu_ms();
                const auto s = Clock::now();
                save_voucher(b, v);
                t.push_back(ms_since(s));
                cpu.push_back(cpu_ms() - c);
                if (pass == 0) b.db.checkpoint();
            }
            std::printf("  saves %s:\n", pass == 0 ? "with an idle moment after each (as the program runs)"
                                                   : "back to back, no idle moment at all");
            report("    median of 10,000 saves", percentile(t, 0.5), "< 1 ms", 1, percentile(cpu, 0.5));
            report("    99th percentile", percentile(t, 0.99), "< 3 ms", 3, percentile(cpu, 0.99));
            report("    slowest", percentile(t, 1.0), nullptr, 0, percentile(cpu, 1.0));
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    const int64_t count = argc > 1 ? std::max(1LL, std::atoll(argv[1])) : 100000;
    const int64_t big = argc > 2 ? std::atoll(argv[2]) : 1000000;
    kit::TempDir dir;
    if (const char* open = std::getenv("BENCH_OPEN")) {
        // Figures over a company kept by an earlier run (BENCH_KEEP), without generating.
        kit::Company co;
        co.close();
        std::system(("cp '" + std::string(open) + "' '" + co.db_path() + "'; rm -f '" + co.db_path() + "-wal'").c_str());
        co.reopen();
        const Books100 m = find_masters(co.books());
        figures_at(co, m, co.books().db.scalar_int("SELECT COUNT(*) FROM vouchers"), false, dir);
        return 0;
    }
    {
        kit::Company co;
        const Books100 m = masters(co);
        const auto s = Clock::now();
        generate(co, m, count);
        std::printf("generated %lld vouchers in %.1f s (one transaction, totals kept by triggers)\n", (long long)count,
                    ms_since(s) / 1000);
        if (const char* keep = std::getenv("BENCH_KEEP")) {
            Stmt q(co.books().db, "VACUUM INTO ?");
            q.bind_text(std::string(keep)).run();
        }
        figures_at(co, m, count, true, dir);
    }
    if (big > 0) {
        kit::Company co;
        const Books100 m = masters(co);
        const auto s = Clock::now();
        generate(co, m, big);
        std::printf("\ngenerated %lld vouchers in %.1f s (one transaction, totals kept by triggers)\n", (long long)big,
                    ms_since(s) / 1000);
        figures_at(co, m, big, false, dir);
    }
    return 0;
}
