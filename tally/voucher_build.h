// One Tally voucher being turned into a voucher of the books: its entries kept one per
// ledger, the last problem met (a ledger, stock item, godown or cost centre the company
// lacks) and what the import changed of it.
#pragma once
#include "core/masters.h"
#include "core/voucher.h"
#include "tally/values.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class Books;
struct TallyRun;
struct XNode;

struct VoucherBuild {
    TallyRun& run;
    std::string base{};          // the voucher type's base
    bool inventory_only = false; // a base that posts no ledger amounts
    Voucher voucher{};
    std::string problem{};
    std::vector<std::string> changes{}; // what the import changed of the voucher as the file gives it
    std::unordered_map<int64_t, size_t> entry_at{}; // ledger id -> position in the entries

    // The voucher's one entry for the ledger, appended when first asked for; valid until
    // the next entry is appended.
    Entry& entry_for_ledger(int64_t ledger);
    // A value text read whole (tally_read); one that does not read ("1e20", "5 10 Nos")
    // becomes the problem and reads as 0.
    double value(const std::string& text, TallyValue kind);
    // A quantity or rate text of the item read whole in its unit (tally_item_qty,
    // tally_item_rate); one that does not read becomes the problem and reads as 0.
    double item_value(const std::string& text, TallyValue kind, const Item& item);
    // The paise of an amount text, read as value reads it.
    int64_t paise(const std::string& text);
    // The godown a stock line names (TallyRun::godown_named); a name the company lacks
    // becomes the problem.
    int64_t godown(const std::string& text);
    // The cost-centre allocations under the CATEGORYALLOCATIONS.LIST children of an entry
    // or accounting allocation, added to the ledger's entry; a centre the company lacks
    // becomes the problem, and one without a name is left out as a change.
    void add_cost_centres(const XNode& holder, int64_t ledger);
};

// Role 0 for ordinary lines, 1 for the consumed side and 2 for the produced side of a
// stock or manufacturing journal.
void import_inventory_entry(VoucherBuild& build, const XNode& element, int role);
// The stock lines of an inventory entry, or of an inventory allocation inside a ledger
// entry: one per batch allocation, or one of the entry itself when it has none. False, with
// nothing made, for an entry that names no item, or one the company lacks (the problem).
bool stock_lines(VoucherBuild& build, const XNode& element, int role, std::vector<InvLine>& lines);
// The INVENTORYALLOCATIONS.LIST of a ledger entry: the stock lines of that ledger's entry
// (of the voucher itself when it posts to no ledger). The entry's own AMOUNT is its value.
void import_ledger_stock(VoucherBuild& build, const XNode& ledger_entry, int64_t ledger);
// Removes the entries of amount 0 that hold no bills and no inventory lines.
void drop_empty_entries(std::vector<Entry>& entries);
