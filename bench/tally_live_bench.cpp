// Live import from a running Tally: the stub Tally answers the masters and twelve months
// of Day Book, 8,000 vouchers a month (UTF-16LE, as Tally answers), and tally_live_import
// reads them into a new company. The import runs in a process of its own, so its peak
// memory is its own and not the stub's; each answer goes to a file, so that figure stays
// near one month's decoded masters and vouchers, far below the answers' total.
// Target: 96,000 vouchers under 90 s.
// Usage: tally_live_bench [vouchers a month] [months] (8000 12 by default).
#include "bench/bench_kit.h"
#include "core/books.h"
#include "platform/http_client.h"
#include "tally/live.h"
#include "tests/kit/company.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/stub_tally.h"
#include "tests/tally/tally_xml.h"
#include "util/dates.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kFirstMonth = 20250401;
constexpr int kParties = 500;

long peak_rss_mb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

double load_average()
{
    double load[1] = {0};
    std::ifstream in("/proc/loadavg");
    in >> load[0];
    return load[0];
}

std::string masters()
{
    std::vector<std::string> blocks;
    for (int p = 0; p < kParties; ++p)
        blocks.push_back(tx::ledger("Party " + std::to_string(p), "Sundry Debtors"));
    blocks.push_back(tx::ledger("Sales GST", "Sales Accounts"));
    blocks.push_back(tx::ledger("Output IGST", "Duties & Taxes"));
    return tx::envelope(blocks);
}

// One month of sales, numbered on from first.
std::string month(int from, int vouchers, int first)
{
    std::vector<std::string> blocks;
    benchkit::Lcg rng;
    const int days = month_end(from) % 100;
    for (int i = 0; i < vouchers; ++i) {
        const int n = first + i;
        const int rupees = 100 + rng.below(100000);
        const std::string party = "Party " + std::to_string(rng.below(kParties));
        const int date = from + i % days;
        blocks.push_back(tx::voucher(
            "Sales", std::to_string(date), std::to_string(n),
            "<PARTYLEDGERNAME>" + party + "</PARTYLEDGERNAME><NARRATION>Goods sold on credit</NARRATION>" +
                tx::entry(party, "-" + std::to_string(rupees * 118 / 100) + ".00") +
                tx::entry("Sales GST", std::to_string(rupees) + ".00") +
                tx::entry("Output IGST", std::to_string(rupees * 118 / 100 - rupees) + ".00"),
            "live-bench-guid-" + std::to_string(n)));
    }
    return tx::envelope(blocks);
}

// The import, in a process of its own, from the stub at url.
int import_only(const std::string& url, int months)
{
    kit::Company co(kit::company_info("Live Bench"));
    const TallyPost post = [url](const std::u16string& request, const std::string& path) {
        tally_post(url, request, path);
    };
    const tally_live::Company company{"Live Bench", kFirstMonth, kFirstMonth};
    int end = kFirstMonth;
    for (int m = 1; m < months; ++m) end = add_days(month_end(end), 1);
    end = month_end(end);
    const auto start = benchkit::Clock::now();
    const double cpu = benchkit::cpu_ms();
    const TallyImportResult r = tally_live_import(co.books(), post, company, end, {}, TallyDates::FromTally);
    const double ms = benchkit::ms_since(start);
    std::printf("%s\n", tally_import_summary(r).c_str());
    if (!r.issues.empty()) std::printf("  first issue: %s\n", r.issues.front().c_str());
    std::printf("  live import            %10.1f ms wall %8.1f ms cpu (target < 90000 ms)\n", ms,
                benchkit::cpu_ms() - cpu);
    std::printf("  peak memory            %10ld MB\n", peak_rss_mb());
    return r.vouchers > 0 ? 0 : 1;
}

}

int main(int argc, char** argv)
{
    if (argc == 4 && std::string(argv[1]) == "--import") return import_only(argv[2], std::atoi(argv[3]));
    const int per_month = benchkit::arg_or(argc, argv, 1, 8000);
    const int months = benchkit::arg_or(argc, argv, 2, 12);

    std::vector<std::string> answers;
    size_t largest = 0, total = 0;
    for (int m = 0, from = kFirstMonth; m < months; ++m, from = add_days(month_end(from), 1)) {
        answers.push_back(month(from, per_month, m * per_month + 1));
        largest = std::max(largest, answers.back().size());
        total += answers.back().size();
    }
    kit::StubTally tally(
        kit::StubTallyBooks{"<ENVELOPE><COMPANY NAME=\"Live Bench\"><STARTINGFROM>20250401</STARTINGFROM>"
                            "</COMPANY></ENVELOPE>",
                            [] { return masters(); },
                            [&answers](int32_t from, int32_t) {
                                int index = 0;
                                for (int d = kFirstMonth; d < from; d = add_days(month_end(d), 1)) ++index;
                                return index < static_cast<int>(answers.size()) ? answers[index]
                                                                                : std::string("<ENVELOPE/>");
                            }},
        600000);

    const double load_before = load_average();
    std::string out;
    const int rc = kit::run_tool("/proc/" + std::to_string(getpid()) + "/exe --import '" + tally.url() + "' " +
                                     std::to_string(months),
                                 &out);
    std::printf("live import: %d months of %d vouchers (%d), largest answer %zu MB UTF-16, all answers %zu MB "
                "UTF-16\n%s",
                months, per_month, months * per_month, largest * 2 >> 20, total * 2 >> 20, out.c_str());
    std::printf("  requests               %10zu\n", tally.requests().size());
    std::printf("  load average           %10.2f before, %.2f after (%ld processors)\n", load_before, load_average(),
                sysconf(_SC_NPROCESSORS_ONLN));
    return rc;
}
