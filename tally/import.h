// Importing Tally XML (export files or the answers of a running Tally) into the open
// company: masters the company lacks are created in one savepoint, then vouchers saved
// in short batches, each voucher whole or not at all. Each master or voucher that cannot
// be imported becomes one issue and the import goes on; what escapes the masters (a
// refused stock group, godown or cost centre, a refused change of the books beginning)
// rolls the whole run back; what escapes the vouchers keeps the batches written before.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Books;

struct TallyImportResult {
    int32_t groups = 0;
    int32_t ledgers = 0;
    int32_t units = 0;
    int32_t stock_groups = 0;
    int32_t godowns = 0;
    int32_t items = 0;
    int32_t vtypes = 0;
    int32_t cost_centres = 0;
    int32_t vouchers = 0;
    int32_t skipped = 0;
    int32_t failed = 0;
    std::vector<std::string> issues{};
    // Stopped before its last voucher: the vouchers read before the stop are in the books
    // (counted above); the rest were not read.
    bool stopped = false;
};

using TallyProgress = std::function<void(const std::string&)>;

inline constexpr const char* kNotTallyXml = "Tally did not answer with XML. Is this the Tally HTTP port?";

// What an import would make, for the rights it needs: whether it creates or alters any
// master, and the bases of the voucher types of its vouchers.
struct TallyMakes {
    bool masters = false;
    std::set<std::string> voucher_bases{};
};
// Called with what an import will make before it writes anything; throws to refuse it.
using TallyCheck = std::function<void(const TallyMakes&)>;

// How import_tally_file takes a file.
struct TallyFileRules {
    bool tally_answer = false;          // an answer of Tally: without "<ENVELOPE", kNotTallyXml
    bool day_book = false;              // without "<VOUCHER" nothing is imported
    size_t piece = size_t(8) << 20;     // bytes of text read at a time
    TallyCheck check{};                 // asked before the first write
    // Told the vouchers read and their number as the voucher pass goes; answering false
    // stops it after the voucher in hand (what was saved stays).
    std::function<bool(int64_t done, int64_t total)> vouchers{};
};

// The masters are read from the text at once and each voucher when its turn comes; the
// text is released when the vouchers are done. The progress function may be empty.
TallyImportResult import_tally_text(Books& books, std::string text, const TallyProgress& progress);
// The file is decoded into a file of its own in the company's folder and read from there a
// piece at a time: the masters are held, each voucher read when its turn comes, so a file
// of up to 4 GB never stands in memory whole. Decoding fails before anything is imported
// ("Cannot open <path>", or too large), and so does a rule that is not met.
TallyImportResult import_tally_file(Books& books, const std::string& path, const TallyProgress& progress,
                                    const TallyFileRules& rules = {});
// What importing the file would make, read as import_tally_file reads it; writes nothing.
TallyMakes tally_file_makes(Books& books, const std::string& path, const TallyFileRules& rules = {});
// "Groups 1, Ledgers 2, ... Vouchers 5 (skipped 0, failed 1)".
std::string tally_import_summary(const TallyImportResult& result);

// One import of a run, for the list of its issues: the file or request it read.
struct TallyImportPart {
    std::string source{};
    const TallyImportResult* result = nullptr;
};
// The file that lists the issues of the company's imports, in the exports folder.
std::string tally_issues_file(const std::string& folder, std::string_view company);
// Writes the source, summary and every issue of each part, in order, into that file (made
// whole, replacing the last run's) and gives its path. Raises "Cannot write " + path.
std::string write_tally_issues(const std::string& folder, std::string_view company,
                               const std::vector<TallyImportPart>& parts);
// "3 issues listed in <path>" once they are written; "" when there are none (or no folder); what went
// wrong when they cannot be written (the import stands either way).
std::string tally_issues_note(const std::string& folder, std::string_view company,
                              const std::vector<TallyImportPart>& parts);
