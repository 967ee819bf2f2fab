// The voucher screen's list sources: ledgers and stock items with their
// closing figures (kept in one program-wide cache rebuilt only when the books,
// the company, its current date or the period changed), e-commerce
// operators, the side of a ledger row, the batches of an item row and the
// godowns of an order row.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/classic/framework/picklist.h"

class App;
class VoucherScreen;
struct Ledger;

struct ClosingCache {
    std::map<int64_t, std::string> ledger_balances;
    std::map<int64_t, std::vector<std::string>> item_figures;  // HSN, GST %, closing, avg rate, value
    int64_t change_count = -1;
    int64_t connection = 0;  // the connection's open serial: a reopened company never matches
    std::string folder;
    int today = 0;
    int period_start = 0;
    int builds = 0;  // how many times the figures were built
};

// The cache, rebuilt first when anything it depends on changed.
ClosingCache& closing_cache(App& app);

// The ledger list of a ledger cell: a heading row, then every ledger that `keep` accepts.
// A role without "view_reports" gets the rows with empty balance cells.
std::vector<Opt> ledger_choices(const VoucherScreen& s, const std::function<bool(const Ledger&)>& keep);
// The choices of the e-commerce operator GSTIN cell.
std::vector<Opt> eco_operator_choices(const VoucherScreen& s);
// "Dr"/"Cr", or "By"/"To" under meta "f_toby" = "1".
std::vector<Opt> side_choices(const VoucherScreen& s);
// The batches of the row's item with stock in its godown (all godowns when none) at the voucher date;
// their quantities only for a role with "view_reports".
std::vector<Opt> batch_choices(const VoucherScreen& s, size_t row);
// "Any" and the godowns.
std::vector<Opt> order_godown_choices(const VoucherScreen& s);
