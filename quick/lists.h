// The Modern lists and the home dashboard: parties with their balances, items with their
// stock, the fixed-asset register and the figures of the month. Nothing here writes.
// Balances are opening + debits - credits from the books' beginning to the date.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Books;

namespace quick {

struct PartyRow {
    int64_t id = 0;
    std::string name{};
    std::string phone{};
    std::string email{};
    std::string gstin{};
    std::string state{};
    std::string address{};
    int64_t balance = 0; // debit positive: receivable

    bool operator==(const PartyRow&) const = default;
};

struct ItemRow {
    int64_t id = 0;
    std::string name{};
    std::string unit{};
    std::string hsn{};
    double gst_rate = 0;
    double sale_price = 0;
    double purchase_price = 0;
    double closing_qty = 0;
    int64_t closing_value = 0;
    bool services = false;
    double reorder = 0;

    bool operator==(const ItemRow&) const = default;
};

struct AssetRow {
    int64_t id = 0;
    std::string name{};
    int32_t first_addition = 0;
    int64_t opening = 0;
    int64_t additions = 0;
    int64_t reductions = 0;
    int64_t closing = 0;
    double dep_rate = 0;
    std::string dep_method{};
    int32_t addition_count = 0;

    bool operator==(const AssetRow&) const = default;
};

struct Summary {
    int64_t receivable = 0;
    int64_t payable = 0;
    int64_t sales = 0;
    int64_t purchases = 0;
    int64_t expenses = 0;
    int64_t cash = 0;
    int64_t bank = 0;
    int64_t stock_value = 0;
    int32_t low_stock = 0;
    std::vector<std::pair<std::string, int64_t>> monthly_sales{}; // six months, oldest first

    bool operator==(const Summary&) const = default;
};

// Debtors and creditors (not "Walk-in Customer") in name order.
std::vector<PartyRow> party_list(Books& books, int32_t date);
// Every stock item in name order; goods valued at the date in one pass over the stock.
std::vector<ItemRow> item_list(Books& books, int32_t date);
// The party lines of the base's posted vouchers in the period, without sign.
int64_t party_turnover(Books& books, int32_t from, int32_t to, const std::string& base);
// The dashboard at the date. The figures are kept and handed out again until a write
// changes the books, here or through another copy (or the date or working date differs).
Summary home_summary(Books& books, int32_t date);
// Fixed-asset ledgers with a balance or a movement in the period.
std::vector<AssetRow> asset_register(Books& books, int32_t from, int32_t to);

}
