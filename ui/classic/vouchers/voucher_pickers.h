// The voucher screen's list sources: ledgers and stock items with their
// closing figures (kept in one program-wide cache rebuilt only when the books,
// the company, its current date or the period changed), e-commerce
// operators, the side of a ledger row, the batches of an item row and the
// godowns of an order row.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ui/classic/framework/picklist.h"

class App;
class VoucherScreen;
struct Ledger;

// What the figures were built for; equal keys: nothing they show changed.
struct ClosingKey {
    int64_t change_count = -1;
    int64_t connection = 0;  // the connection's open serial: a reopened company never matches
    int64_t data_version = -1; // another connection's commits
    std::string folder;
    int today = 0;
    int period_start = 0;
    bool operator==(const ClosingKey&) const = default;
};

// What an item's figure texts are made of.
struct ItemFigureSource {
    bool gst_app = false;
    double gst_rate = 0;
    std::string hsn, gst_hist, unit;
    double close_qty = 0;
    int64_t close_value = 0;
    bool operator==(const ItemFigureSource&) const = default;
};

struct ClosingCache {
    std::map<int64_t, std::string> ledger_balances;
    std::map<int64_t, std::vector<std::string>> item_figures;  // HSN, GST %, closing, avg rate, value
    ClosingKey ledgers_key, items_key;
    std::map<int64_t, ItemFigureSource> item_sources;
    int builds = 0;       // how many times figures were built, either part
    int item_builds = 0;  // how many times the item figures were
    int ledger_rebuilds = 0; // how many times every ledger's balance was read, not only touched ones
};

enum ClosingParts : unsigned { kLedgerFigures = 1, kItemFigures = 2 };

// The cache, the parts asked for built again first when anything they depend on changed.
// Item figures come from the valuation of all items at once; only the items whose stock or
// master changed get new texts. After this connection's own writes only the ledgers they
// touched get new balances.
ClosingCache& closing_cache(App& app, unsigned parts = kLedgerFigures | kItemFigures);

// An item's closing quantity at the date as the item list's figures give it, when they are
// current (nothing written since they were read) and were read for that date; nothing
// otherwise.
std::optional<double> listed_closing_qty(App& app, int64_t item, int date);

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
