// The voucher bases table. The table is one constant
// array, so the predicates are pure lookups and `voucher_bases` is built once
// (a function-local static: thread-safe on first use, read-only afterwards).
#include "core/voucher.h"

#include <array>
#include <string_view>

namespace {

// The rows of kBases fill these fields by position, so reordering them silently changes the
// meaning of the flags.
struct BaseInfo {
    std::string_view name;
    bool accounting;
    bool takes_items;
    bool inventory;
    int direction;
    bool order;
};

// The row order is the order voucher_bases() gives out. A row with inventory false is validated by
// its ledger entries even when accounting is false, as for Memorandum: its entries must balance,
// yet it is saved with posting 0.
constexpr std::array<BaseInfo, 21> kBases{{
    {"Contra", true, false, false, 0, false},
    {"Payment", true, false, false, 0, false},
    {"Receipt", true, false, false, 0, false},
    {"Journal", true, false, false, 0, false},
    {"Sales", true, true, false, -1, false},
    {"Purchase", true, true, false, +1, false},
    {"Credit Note", true, true, false, +1, false},
    {"Debit Note", true, true, false, -1, false},
    {"Memorandum", false, false, false, 0, false},
    {"Reversing Journal", false, false, false, 0, false},
    {"Sales Order", false, true, true, 0, true},
    {"Purchase Order", false, true, true, 0, true},
    {"Delivery Note", false, true, true, -1, false},
    {"Receipt Note", false, true, true, +1, false},
    {"Rejections In", false, true, true, +1, false},
    {"Rejections Out", false, true, true, -1, false},
    {"Stock Journal", false, false, true, 0, false},
    {"Manufacturing Journal", false, false, true, 0, false},
    {"Physical Stock", false, false, true, 0, false},
    {"Payroll", true, false, false, 0, false},
    {"Quotation", false, true, true, 0, false},
}};

// The pointer is into the constant table, so it stays valid; null means an unknown name, which
// each predicate turns into false or 0.
const BaseInfo* find_base(const std::string& base)
{
    for (const BaseInfo& b : kBases)
        if (b.name == base) return &b;
    return nullptr;
}

}

const std::vector<std::string>& voucher_bases()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const BaseInfo& b : kBases) v.emplace_back(b.name);
        return v;
    }();
    return names;
}

bool is_accounting_base(const std::string& base)
{
    const BaseInfo* b = find_base(base);
    return b && b->accounting;
}

// False for the stock journals and Physical Stock, though they hold item lines: check_inventory
// demands a party only where this is true.
bool base_takes_items(const std::string& base)
{
    const BaseInfo* b = find_base(base);
    return b && b->takes_items;
}

// Chooses between check_inventory and check_accounting in validate_voucher. Sales is false here,
// since it must have ledger entries and its items are checked under them.
bool is_inventory_base(const std::string& base)
{
    const BaseInfo* b = find_base(base);
    return b && b->inventory;
}

bool is_order_base(const std::string& base)
{
    const BaseInfo* b = find_base(base);
    return b && b->order;
}

// 0 does not mean an unknown base only: orders, Quotation and the stock journals give it too.
int stock_direction(const std::string& base)
{
    const BaseInfo* b = find_base(base);
    return b ? b->direction : 0;
}
