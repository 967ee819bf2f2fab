// The voucher, the one transaction record of the books, with its ledger lines,
// bill-wise and cost-centre allocations and inventory lines; and the 21 voucher
// bases with the predicates that decide how a voucher of a base posts and moves stock.
// Records are plain values: copying a Voucher copies every child row.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One bill-wise allocation of an entry, or one opening bill of a ledger.
struct BillAlloc {
    int64_t id = 0;
    std::string kind{};  // "New Ref", "Agst Ref", "Advance" or "On Account"
    std::string name{};  // the bill's name or number
    int32_t due = 0;
    int64_t amount = 0; // paise, same sign as its entry

    bool operator==(const BillAlloc&) const = default;
};

// One cost-centre allocation of an entry.
struct CcAlloc {
    int64_t cc = 0;
    int64_t amount = 0;

    bool operator==(const CcAlloc&) const = default;
};

// One inventory line, under the entry it prices (invoices) or the voucher's own.
struct InvLine {
    int64_t id = 0;
    int64_t item = 0;
    int64_t godown = 0;  // 0 = none (main location)
    std::string batch{};
    double qty = 0;      // never negative; the base or the role gives the direction
    double rate = 0;
    double disc = 0;     // discount percentage
    int64_t amount = 0;  // paise
    int32_t role = 0;    // 0 ordinary; stock and manufacturing journals: 1 source, 2 destination
    std::string order_no{};
    std::string tracking_no{};
    int32_t due = 0;
    int32_t mfg = 0;
    int32_t expiry = 0;
    std::string descr{};

    bool operator==(const InvLine&) const = default;
};

// One ledger line of a voucher.
struct Entry {
    int64_t id = 0;
    int64_t ledger = 0;
    int64_t amount = 0;  // paise, debit positive
    std::vector<BillAlloc> bills{};
    std::vector<CcAlloc> cc_allocs{};
    std::vector<InvLine> inv{};

    bool operator==(const Entry&) const = default;
};

// One voucher. `created` and `altered` are stamped by the database and only read back.
// The stored `posting` column is not a field: it follows the base at every save.
struct Voucher {
    int64_t id = 0;
    int64_t vtype = 0;
    std::string number{};
    int32_t date = 0;
    std::string ref_no{};
    int32_t ref_date = 0;
    int64_t party = 0;
    std::string narration{};
    bool optional = false;
    bool postdated = false;
    bool cancelled = false;
    double addl_pct = 0;  // additional cost as a percentage of consumption
    std::string ship_name{};
    std::string ship_addr{};
    std::string ship_state{};
    std::string ship_gstin{};
    bool rcm = false;     // supply under reverse charge
    std::string eco{};      // e-commerce operator's GSTIN
    std::vector<Entry> entries{};
    std::vector<InvLine> inv{}; // lines tied to no entry
    std::string created{};
    std::string altered{};

    bool operator==(const Voucher&) const = default;
};

// The 21 base names in their fixed order.
const std::vector<std::string>& voucher_bases();

// Predicates of a base name, compared exactly (case counts); an unknown name is false / 0.
bool is_accounting_base(const std::string& base); // posts to ledgers; the stored `posting`
bool base_takes_items(const std::string& base);   // item lines for a party
bool is_inventory_base(const std::string& base);  // made of the voucher's own item lines
bool is_order_base(const std::string& base);
int stock_direction(const std::string& base);     // -1 out, +1 in, 0 none of its own
