// Importing Tally XML: a Day Book of 100,000 vouchers (UTF-16, as Tally writes it) into a
// company, with peak memory beside the file's size; decoding and parsing alone beside
// "xmllint --stream --noout" on the same file; and 5,000 ledgers with 10,000 items.
// Targets: the Day Book under 60 s with peak memory under the file + 200 MB; parsing at
// most twice xmllint; the masters under 15 s.
// Usage: tally_import_bench [vouchers] [ledgers] [items] (100000 5000 10000 by default).
#include "bench/bench_kit.h"
#include "core/books.h"
#include "tally/import.h"
#include "tally/xml_reader.h"
#include "tests/kit/company.h"
#include "tests/kit/run_tool.h"
#include "tests/kit/tempdir.h"
#include "tests/tally/tally_xml.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The kernel keeps ru_maxrss as a high-water mark in kilobytes on Linux: it never falls when
// memory is given back, so a reading covers everything the process did before it.
long peak_rss_mb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// Processor time of the finished child processes.
double children_cpu_ms()
{
    rusage u{};
    // Counts only children that have ended and been waited for, summed over all of them so far;
    // one run's cost is the difference between readings taken before and after it.
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

// Lays the masters in the first block, because the vouchers after it name those ledgers. Each
// voucher adds up to zero: the tax is the rounded-down total less the sale, not a percentage of
// its own. For 101 rupees the total is 101 * 118 / 100 = 119, so the entries are -119, 101 and 18.
std::string day_book(int vouchers, int parties)
{
    std::string masters;
    for (int p = 0; p < parties; ++p) masters += tx::ledger("Party " + std::to_string(p), "Sundry Debtors");
    masters += tx::ledger("Sales GST", "Sales Accounts") + tx::ledger("Output IGST", "Duties & Taxes");
    std::vector<std::string> blocks{masters};
    benchkit::Lcg rng;
    for (int i = 1; i <= vouchers; ++i) {
        const int rupees = 100 + rng.below(100000);
        const std::string party = "Party " + std::to_string(rng.below(parties));
        // Stays within 1 to 28 April 2026, so each date is real: i = 27 gives 20260428 and i = 28
        // goes back to 20260401.
        const int date = 20260401 + (i % 28);
        blocks.push_back(tx::voucher(
            "Sales", std::to_string(date), std::to_string(i),
            "<PARTYLEDGERNAME>" + party + "</PARTYLEDGERNAME><NARRATION>Goods sold on credit</NARRATION>" +
                tx::entry(party, "-" + std::to_string(rupees * 118 / 100) + ".00") +
                tx::entry("Sales GST", std::to_string(rupees) + ".00") +
                tx::entry("Output IGST", std::to_string(rupees * 118 / 100 - rupees) + ".00"),
            "bench-guid-" + std::to_string(i)));
    }
    return tx::envelope(blocks);
}

// The unit goes first since the items name it as their base unit. An item's opening value agrees
// with its quantity and rate: 10 at 5.00 makes 50.00, written with a minus as the party's entry is
// in day_book.
std::string masters_text(int ledgers, int items)
{
    std::vector<std::string> blocks;
    blocks.push_back("<UNIT NAME=\"Pcs\"><DECIMALPLACES>0</DECIMALPLACES></UNIT>");
    for (int i = 0; i < ledgers; ++i)
        blocks.push_back(tx::ledger("Customer " + std::to_string(i), "Sundry Debtors",
                                    "<OPENINGBALANCE>-" + std::to_string(i) + ".00</OPENINGBALANCE>"));
    for (int i = 0; i < items; ++i)
        blocks.push_back("<STOCKITEM NAME=\"Item " + std::to_string(i) +
                         "\"><BASEUNITS>Pcs</BASEUNITS><OPENINGBALANCE>10 Pcs</OPENINGBALANCE>"
                         "<OPENINGRATE>5.00/Pcs</OPENINGRATE><OPENINGVALUE>-50.00</OPENINGVALUE></STOCKITEM>");
    return tx::envelope(blocks);
}

}

// The import alone, in a process of its own so its peak memory is its own.
int import_only(const std::string& path)
{
    // Made before the clock starts, so creating the company is left out of the time, though its
    // memory still counts in the peak.
    kit::Company co;
    const auto start = benchkit::Clock::now();
    const double cpu = benchkit::cpu_ms();
    const TallyImportResult r = import_tally_file(co.books(), path, {});
    const double ms = benchkit::ms_since(start);
    std::printf("%s\n", tally_import_summary(r).c_str());
    std::printf("  import                 %10.1f ms wall %8.1f ms cpu (target < 60000 ms)\n", ms,
                benchkit::cpu_ms() - cpu);
    std::printf("  peak memory            %10ld MB\n", peak_rss_mb());
    return 0;
}

int main(int argc, char** argv)
{
    // The child started further down comes in here, and must leave before the arguments are read
    // as counts.
    if (argc == 3 && std::string(argv[1]) == "--import") return import_only(argv[2]);
    const int vouchers = benchkit::arg_or(argc, argv, 1, 100000);
    const int ledgers = benchkit::arg_or(argc, argv, 2, 5000);
    const int items = benchkit::arg_or(argc, argv, 3, 10000);
    kit::TempDir dir;

    const std::string book_path = dir.file("DayBook.xml");
    {
        const std::string bytes = tx::utf16le(day_book(vouchers, 500), true);
        kit::write_file(book_path, bytes);
    }
    const long file_mb = static_cast<long>(kit::read_file(book_path).size() / (1024 * 1024));

    const benchkit::Timing parse = benchkit::best_of(3, [&] {
        // Read and decoded again in each round, so that the timing holds both decoding and
        // parsing.
        const std::string text = read_tally_file(book_path);
        size_t blocks = 0, pos = 0;
        while ((pos = text.find("<TALLYMESSAGE", pos)) != std::string::npos) {
            const size_t stop = text.find("</TALLYMESSAGE>", pos);
            if (stop == std::string::npos) break;
            XNode root;
            // Parsing begins just past the opening tag's ">" and ends at the closing tag, so only
            // what lies inside the block is parsed.
            size_t p = text.find('>', pos) + 1;
            parse_xml_nodes(text, p, stop, root);
            blocks += root.children.size();
            // The search can go on from the closing tag itself: its "</" does not match
            // "<TALLYMESSAGE".
            pos = stop;
        }
        if (blocks == 0) std::printf("nothing parsed\n");
    });
    // Starts far above any real run so that the first one replaces it. The least processor time is
    // kept apart from the best wall time, and the two may come from different rounds.
    double lint_cpu = 1e9;
    const benchkit::Timing lint = benchkit::best_of(3, [&] {
        const double before = children_cpu_ms();
        kit::run_tool("xmllint --stream --noout '" + book_path + "'", nullptr);
        lint_cpu = std::min(lint_cpu, children_cpu_ms() - before);
    });

    std::string imported;
    // The path carries this process's number because "/proc/self" would mean whichever process
    // opens it, not this program. The output is held back to be printed under the day book's
    // heading.
    kit::run_tool("/proc/" + std::to_string(getpid()) + "/exe --import '" + book_path + "'", &imported);

    kit::Company co2;
    // Built ahead of the clock and imported from memory, so this figure has no file reading in it.
    const std::string masters = masters_text(ledgers, items);
    const auto mstart = benchkit::Clock::now();
    const double mcpu = benchkit::cpu_ms();
    const TallyImportResult m = import_tally_text(co2.books(), masters, {});
    const double masters_ms = benchkit::ms_since(mstart);
    const double masters_cpu = benchkit::cpu_ms() - mcpu;

    std::printf("day book: %d vouchers, %ld MB UTF-16 (peak memory target: under %ld MB)\n%s", vouchers, file_mb,
                file_mb + 200, imported.c_str());
    std::printf("  decode + parse         %10.1f ms wall %8.1f ms cpu (target at most 2x xmllint)\n", parse.wall,
                parse.cpu);
    std::printf("  xmllint --stream       %10.1f ms wall %8.1f ms cpu (same file, for comparison)\n", lint.wall,
                lint_cpu);
    std::printf("masters: %d ledgers, %d items; %s\n", ledgers, items, tally_import_summary(m).c_str());
    std::printf("  import                 %10.1f ms wall %8.1f ms cpu (target < 15000 ms)\n", masters_ms,
                masters_cpu);
    // Targets are only printed beside the figures; a missed one does not change the exit code.
    return 0;
}
