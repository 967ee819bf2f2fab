// The stock of one item: its opening rows, its movements up to a date (the item's
// stock ledger), quantities per godown and batch, and its valuation over a period by
// FIFO, average cost, last purchase cost or standard cost; and the closing value of all
// items together. One item's calls read the company's tables afresh; the valuations of
// all items together read every stock line once and keep it until the books change.
// Values are exact: quantities in thousandths, paise, rounded once (core/stock_valuer.h).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class Books;

// One opening stock row of an item (entered on the item form).
struct ItemOpening {
    int64_t id = 0;
    int64_t item = 0;
    int64_t godown = 0;
    std::string batch = {};
    double qty = 0;
    double rate = 0;    // rupees per unit as entered
    int64_t amount = 0; // paise

    bool operator==(const ItemOpening&) const = default;
};

// One line of an item's stock ledger.
struct StockMove {
    int32_t date = 0;        // 0 for an opening row
    int64_t voucher = 0;     // 0 for an opening row
    std::string type_name;   // the voucher type's name, or "Opening"
    std::string number;
    int64_t party = 0;
    int64_t item = 0;
    int64_t godown = 0;
    std::string batch;
    double qty = 0;          // signed: + into stock, - out; a count's difference for a physical line
    int64_t amount = 0;      // the line's amount; 0 for a physical count
    bool physical = false;   // a line of a "Physical Stock" voucher
    double counted = 0;      // the quantity typed on the line (a count's counted figure)
    std::string base;        // the voucher base, or "Opening"
    int32_t role = 0;        // a stock or manufacturing journal's side: 1 source, 2 destination
};

// The valuation of one item for a period.
struct StockValue {
    double open_qty = 0;
    int64_t open_value = 0;
    double in_qty = 0;
    int64_t in_value = 0;   // amounts of the lines received in the period
    double out_qty = 0;     // positive
    int64_t out_value = 0;  // amounts of the lines issued (sale amounts, not their cost)
    double close_qty = 0;
    int64_t close_value = 0; // close_qty by the item's valuation method
    // Closing quantity per (godown, batch) at the end of the period.
    std::map<std::pair<int64_t, std::string>, double> by_place;
};

std::vector<ItemOpening> item_openings(Books& b, int64_t item);
// How many vouchers use the item.
int64_t item_use_count(Books& b, int64_t item);
// Whether a counting statement with the id bound as its only parameter counts above 0.
bool any_rows(Books& b, int64_t id, const char* counting_sql);

// The item's stock ledger up to and including the date; optional and cancelled
// vouchers move nothing, nor an invoice line whose delivery or receipt note did.
std::vector<StockMove> item_movements(Books& b, int64_t item, int32_t to);

// item_movements of every item at once (two queries), by item id; items without a
// movement have no entry.
std::unordered_map<int64_t, std::vector<StockMove>> all_item_movements(Books& b, int32_t to);

// Quantity on hand; godown 0 means every godown, an empty batch every batch.
double stock_qty(Books& b, int64_t item, int64_t godown, const std::string& batch, int32_t date);
// Quantity per batch (zero and negative batches included); godown 0 means every godown.
std::map<std::string, double> batch_stock(Books& b, int64_t item, int64_t godown, int32_t date);

StockValue stock_valuation(Books& b, int64_t item, int32_t from, int32_t to);
// The sum of every item's closing value from the books' beginning to the date.
int64_t closing_stock_value(Books& b, int32_t date);
// closing_stock_value at each of the dates (in their order), all valued in one pass.
std::vector<int64_t> closing_stock_values(Books& b, const std::vector<int32_t>& dates);
// stock_valuation of every item for the period, in the order of the item list, from one
// pass over all stock.
std::vector<StockValue> all_stock_valuations(Books& b, int32_t from, int32_t to);
// Quantities per (godown, batch).
using StockPlaces = std::map<std::pair<int64_t, std::string>, double>;
// The by_place of all_stock_valuations from the books' beginning to `to` (on or after it),
// without valuing the stock.
std::vector<StockPlaces> all_stock_places(Books& b, int32_t to);
// Whether all_stock_places reads every item from steps already in memory, or from kept steps
// of at most `bytes` in all with no item marked; false where it would read the stock lines.
bool stock_places_read_within(Books& b, int64_t bytes);
