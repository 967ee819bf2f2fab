// The settings of one Generate Sales run (`GenSettings`) and one line of its item-wise
// list (`SaleListRow`). Amounts are paise, dates yyyymmdd, ids 64-bit.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace gensales {

// One line of the item-wise list: an item, or an HSN code whose items are picked by what
// was bought, with the quantity and value to sell over the whole period.
struct SaleListRow {
    int64_t item = 0;      // 0 for an HSN line
    std::string hsn{};
    int64_t unit = 0;      // 0: any unit
    double qty = 0;
    int64_t value = 0;     // paise
    bool with_tax = false; // the value includes GST
};

struct GenSettings {
    int32_t from = 0;
    int32_t to = 0;
    int64_t vtype = 0;
    int64_t party = 0;   // the party of invoices not made from a receipt
    int64_t sales = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
    int64_t igst = 0;
    int64_t roundl = 0;  // round-off ledger
    bool round = true;   // round invoice totals
    bool neg = false;    // allow negative stock
    std::string basis = "total"; // "total", "avg", "receipts" or "items"
    int64_t total = 0;
    int32_t count = 0;
    int64_t avg = 0;
    int32_t day_floor = 1;
    int32_t pdmin = 0;
    int32_t pdmax = 0;
    int32_t lmin = 1;
    int32_t lmax = 3;
    bool txro = false;   // taxable values in whole rupees
    bool qdec = false;   // quantities may use the unit's decimals
    double ppct = -1.0;  // one profit % for every item; below 0: not given
    int64_t pamt = 0;    // total profit to reach; 0: not given
    std::vector<SaleListRow> list{};
    int32_t ninv = 0;
    int64_t rledger = 0;  // the cash or bank ledger whose receipts become sales
    bool rparty = true;   // invoice in the name of the party that paid; off: `party`
    int64_t rfrom = 0;
    bool rnet = false;
    int64_t rcap = 0;
    bool rsmall = false;
    int64_t rsmin = 0;
    int64_t rsmax = 0;
    bool skip_sold = true;
    std::set<int32_t> hol{};
    std::set<std::string> off{};
    uint64_t seed = 0;
};

}
