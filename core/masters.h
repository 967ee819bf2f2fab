// The nine master records of a company, one per row of their tables, as the open
// company (`Books`) holds them in memory. Plain values: copying one copies its texts.
// Field order is the declaration order the loader fills; ids are SQLite row ids
// (0 = not saved yet, or none in a reference field); money is paise, dates yyyymmdd.
#pragma once
#include <cstdint>
#include <string>

// An account group: a node of the chart of accounts.
struct Group {
    int64_t id = 0;
    std::string name{};
    std::string alias{};
    int64_t parent = 0;    // 0 for a primary group
    char nature = 'A';     // 'A' assets, 'L' liabilities, 'I' income, 'E' expenses
    bool gross = false;    // affects gross profit
    bool reserved = false; // predefined: parent and nature fixed
    bool subledger = false;
    int32_t sortkey = 0;   // the group list is ordered by sortkey, then name
};

// A ledger account.
struct Ledger {
    int64_t id = 0;
    std::string name{};
    std::string alias{};
    int64_t grp = 0;       // group id; 0 only for a reserved ledger without a group
    int64_t opening = 0;   // paise, debit positive
    bool billwise = false;
    bool cost_centres = false;
    bool interest = false;
    bool inventory = false;
    bool roundoff = false; // used for invoice rounding
    bool reserved = false; // predefined, cannot be deleted
    int32_t credit_days = 0;
    double int_rate = 0;   // per cent per 365 days
    std::string address{};
    std::string state{};
    std::string gstin{};     // upper case
    std::string pan{};
    std::string reg_type{};  // "Regular", "Composition", "Consumer", "Unregistered", ...
    std::string hsn{};
    std::string tax_type{};  // "GST" for a GST duty ledger
    std::string duty_head{}; // "CGST", "SGST/UTGST" (or "SGST"), "IGST", "Cess" or empty
    std::string payhead_type{};
    std::string payhead_calc{};
    std::string bank_acno{};
    std::string ifsc{};
    std::string phone{};
    std::string email{};
    bool gst_applicable = false;
    double gst_rate = 0;   // per cent; 0 = as per the items
    double duty_rate = 0;
    bool dep_on = false;
    double dep_rate = 0;   // per cent per year
    std::string dep_method = "WDV"; // "WDV" or "SLM"
    bool dep_half = true;  // half rate for additions used under 180 days
    std::string gst_hist{};  // dated GST history: rate|HSN|registration type|GSTIN entries
    std::string eco_gstin{};
    std::string cess_type{};
    double cess_unit = 0;  // rupees per unit
    std::string upi{};       // UPI ids separated by commas
};

// A voucher type; `base` is one of the 21 voucher bases and never changes once saved.
// The four tax fields hold ledger NAMES; renaming a ledger rewrites them.
struct VoucherType {
    int64_t id = 0;
    std::string name{};
    std::string base{};
    std::string abbr{};
    std::string numbering = "Automatic";
    std::string prefix{};
    std::string suffix{};
    int32_t width = 0;     // width of the numerical part, 0 = free
    int32_t start = 1;
    bool prevent_dup = true;
    bool active = true;
    bool effective_date = false;
    bool common_narr = true;
    bool narr_each = false;
    bool print_after = false;
    bool single_entry = true;
    std::string inv_mode{};
    std::string tax_igst{};
    std::string tax_cgst{};
    std::string tax_sgst{};
    std::string tax_round{};
};

// A unit of measure; the symbol plays the part of the name.
struct Unit {
    int64_t id = 0;
    std::string symbol{};
    std::string formal{};
    int32_t decimals = 0;  // 0 to 4
    std::string uqc{};       // GST unit quantity code, empty for none
};

struct StockGroup {
    int64_t id = 0;
    std::string name{};
    int64_t parent = 0;
    bool addable = false;  // quantities of the items under it add up
};

struct StockCategory {
    int64_t id = 0;
    std::string name{};
    int64_t parent = 0;
};

struct Godown {
    int64_t id = 0;
    std::string name{};
    int64_t parent = 0;
    std::string address{};
};

// A stock item. `category` is the category's NAME; renaming the category rewrites it.
struct Item {
    int64_t id = 0;
    std::string name{};
    std::string alias{};
    int64_t grp = 0;       // stock group id
    int64_t unit = 0;      // unit id
    std::string hsn{};
    std::string valuation = "Avg. Cost";
    std::string part_no{};
    double gst_rate = 0;
    double std_rate = 0;   // rupees per unit
    double reorder = 0;    // quantity
    bool batches = false;
    bool expiry = false;
    std::string gst_hist{};  // dated GST history: rate|HSN entries
    std::string kind = "Goods"; // "Goods" or "Services"
    std::string category{};
    double cess_rate = 0;  // per cent of value
    double cess_qty = 0;   // rupees per unit
    bool gst_app = true;
};

// A cost centre, or a payroll employee when `employee` is set (one list for both).
struct CostCentre {
    int64_t id = 0;
    std::string name{};
    int64_t parent = 0;
    bool employee = false;
    int32_t joining = 0;
    int32_t dob = 0;
    std::string designation{};
    std::string emp_no{};
    std::string gender{};
    std::string pan{};
    std::string aadhaar{};
    std::string uan{};
    std::string pf{};
    std::string esi{};
    std::string bank{};
    std::string phone{};
    std::string email{};
    std::string address{};
};
