// The built-in chart of a new company and the standard masters seeded on every open:
// the reserved groups, the default voucher types (one per base, plus the asset and
// expense purchase types), the standard units, the default feature switches, and the
// eight invoice charge and tax slots. `Books` members in seed.cpp use these tables.
#pragma once
#include <span>
#include <string>

struct DefaultGroup {
    const char* name;
    const char* parent; // nullptr for a primary group
    char nature;
    bool gross;
    bool subledger;
    int sortkey;
};

struct StandardUnit {
    const char* symbol;
    const char* formal;
    const char* uqc;
    int decimals;
};

// One invoice slot: its key (the meta switch is "inv_" + key), caption, default switch,
// tax flag, and the words a charge ledger's name must hold (empty for the tax slots).
struct InvoiceSlot {
    const char* key;
    const char* label;
    const char* def;
    bool tax;
    std::span<const char* const> words;
};

// The 28 reserved groups in insertion order (a parent always comes before its children).
std::span<const DefaultGroup> default_groups();
// The 45 standard units.
std::span<const StandardUnit> standard_units();
// The eight invoice slots in their order.
std::span<const InvoiceSlot> invoice_slots();

// The default abbreviation of a base voucher type: its first four characters.
std::string base_abbr(const std::string& base);
// Single entry mode is the default for Payment, Receipt and Contra only.
bool base_single_entry(const std::string& base);
