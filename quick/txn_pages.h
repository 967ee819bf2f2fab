// A document list of the Modern screens (sales, purchases and their returns) read by the
// page: where each position of the list falls comes from the Day Book's figures kept per
// date and type, so a page is read from its own date on, never counting the year; the
// list's count and amount come from the same kept figures, its pending amount from each
// party's kept nets (quick/doc_pending.h). A search reads the period's numbers and parties
// once, keeps the ids that match and sums their totals in the same pass. Rows, order and
// figures are those of txn_list (newest first, expense entries left out); a document's
// pending in the totals is its own party's open amount on it. Nothing here writes but the
// kept figures.
#pragma once
#include "quick/open_bills.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class Books;

namespace quick {

struct DocListTotals {
    int64_t count = 0;
    int64_t amount = 0;
    int64_t pending = 0;

    bool operator==(const DocListTotals&) const = default;
};

// Where the rows of a document list lie: without a search, per date (newest first) the
// number of its rows; with one, the ids that match, in list order.
struct DocIndex {
    int32_t from = 0, to = 0;
    std::string base{};
    bool searched = false;
    std::vector<std::pair<int32_t, int64_t>> days{};
    std::vector<int64_t> ids{};
    int64_t count = 0;
    bool stopped = false; // a search its progress stopped: nothing of it holds
};

// Told every few thousand documents a search reads: those read of `total`; false stops it.
using DocSearchProgress = std::function<bool(int64_t done, int64_t total)>;

// The rows of the base's documents in the period; `q` (lower-cased, trimmed) keeps those
// whose lower-cased "party number" contains it, empty keeps all. With totals, the list's
// totals too.
// A search tells `progress` how far it read of `total` documents (the count of the list
// without it).
DocIndex doc_index(Books& books, int32_t from, int32_t to, const std::string& base, const std::string& q,
                   DocListTotals* totals, const DocSearchProgress& progress = nullptr, int64_t total = 0);
// The rows first .. first + n - 1 of the list (fewer at its end), with their pending amounts.
std::vector<Txn> doc_page(Books& books, const DocIndex& index, size_t first, size_t n);

}
