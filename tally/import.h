// Importing Tally XML (export files or the answers of a running Tally) into the open
// company: masters the company lacks are created, vouchers saved, in one savepoint.
// Each master or voucher that cannot be imported becomes one issue and the import goes
// on; what escapes (a refused stock group, godown or cost centre, a refused change of
// the books beginning, the savepoint itself) rolls the whole run back.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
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
};

using TallyProgress = std::function<void(const std::string&)>;

// The masters are read from the text at once and each voucher when its turn comes; the
// text is released when the vouchers are done. The progress function may be empty.
TallyImportResult import_tally_text(Books& books, std::string text, const TallyProgress& progress);
// Reads and decodes the file first ("Cannot open <path>", or too large, before anything).
TallyImportResult import_tally_file(Books& books, const std::string& path, const TallyProgress& progress);
// "Groups 1, Ledgers 2, ... Vouchers 5 (skipped 0, failed 1)".
std::string tally_import_summary(const TallyImportResult& result);
