// Saving a prepared list of vouchers all together or not at all: `SalesSaver` writes them
// in slices inside one savepoint that stays open from the first slice to the last, and
// drops everything when it ends unfinished. Generate Sales and the bank-statement import
// save through it. A Generate Sales save links every sale in `gen_links` (receipt 0 when
// the sale came from no receipt), so a receipt is not sold twice and every generated sale
// can be found again.
#pragma once
#include "core/db.h"
#include "core/voucher.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Books;

// One voucher ready to save, with the figures a preview shows for it.
struct PlannedSale {
    Voucher voucher{};
    int64_t taxable = 0;  // paise: the inventory lines' amounts
    int64_t tax = 0;      // paise: the tax entries' credits, positive
    int64_t total = 0;    // paise: the party's entry, debit positive
    int64_t cost = 0;     // paise: the goods' cost as planned
    int32_t lines = 0;
    int64_t receipt = 0;  // the receipt voucher the sale was made from; 0 when none
};

class SalesSaver {
public:
    // Opens the savepoint; raises its failure (then no saver is made).
    SalesSaver(Books& books, const std::vector<PlannedSale>& list);
    // Rolls the savepoint back unless the save finished; never raises.
    ~SalesSaver();
    SalesSaver(const SalesSaver&) = delete;
    SalesSaver& operator=(const SalesSaver&) = delete;

    // Saves up to n further vouchers; true while some remain. The step that finds none
    // left writes the summary history row and releases the savepoint. A failure leaves
    // `next` at the failing voucher and is raised.
    bool step(int32_t n);
    // Rolls everything back now (a stopped save); the saver then does nothing more.
    void stop();

    std::string title = "Generate Sales";
    int64_t next = 0;
    bool finished() const { return !m_guard; }

private:
    void finish();

    Books& m_books;
    const std::vector<PlannedSale>* m_list;
    std::unique_ptr<Tx> m_guard;
};

// The receipts whose generated sale still exists.
std::set<int64_t> generated_receipts(Books& books);
