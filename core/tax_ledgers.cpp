// Creates the ledgers the invoice screens need when they are missing: the default
// Sales and Purchase ledgers and one ledger per switched-on invoice slot that no
// ledger serves yet. Each goes through `save_ledger`, so it is checked and audited
// like any ledger the user makes; running it again creates nothing.
#include "core/books.h"
#include "core/tax_ledgers.h"

#include <array>
#include <string>

namespace {

struct SlotLedger {
    const char* key;
    const char* name;
    const char* group;
    const char* duty_head; // nullptr: not a duty ledger
    const char* cess_type;
    bool roundoff;
};

constexpr std::array<SlotLedger, 8> kSlotLedgers{{
    {"discount", "Discount", "Indirect Expenses", nullptr, nullptr, false},
    {"labour", "Labour Charges", "Indirect Incomes", nullptr, nullptr, false},
    {"freight", "Freight Charges", "Indirect Expenses", nullptr, nullptr, false},
    {"cgst", "CGST", "Duties & Taxes", "CGST", nullptr, false},
    {"sgst", "SGST", "Duties & Taxes", "SGST/UTGST", nullptr, false},
    {"igst", "IGST", "Duties & Taxes", "IGST", nullptr, false},
    {"cess", "Cess", "Duties & Taxes", "Cess", "On Value", false},
    {"roundoff", "Round Off", "Indirect Expenses", nullptr, nullptr, true},
}};

const SlotLedger* slot_ledger(const std::string& key)
{
    for (const SlotLedger& s : kSlotLedgers)
        if (key == s.key) return &s;
    return nullptr;
}

}

bool item_needs_tax_ledgers(const Item& item) { return item.cess_rate > 0 || item.cess_qty > 0; }

void Books::ensure_tax_ledgers()
{
    // The default trading ledger of a group, unless the group already has one.
    auto ensure_trading = [this](const char* group_name, const char* ledger_name) {
        for (const Ledger& l : ledgers)
            if (group_is_under(l.grp, group_name)) return;
        const Group* g = group_by_name(group_name);
        if (!g || ledger_by_name(ledger_name)) return;
        Ledger l;
        l.name = ledger_name;
        l.grp = g->id;
        l.inventory = true;
        save_ledger(l);
    };
    ensure_trading("Sales Accounts", "Sales");
    ensure_trading("Purchase Accounts", "Purchase");

    auto any_cess_item = [this] {
        for (const Item& it : items)
            if (item_needs_tax_ledgers(it)) return true;
        return false;
    };

    for (const InvoiceLedger& slot : invoice_ledgers()) {
        if (!slot.on || slot.ledger != 0) continue;
        if (slot.key == "cess" && !any_cess_item()) continue;
        const SlotLedger* def = slot_ledger(slot.key);
        if (!def) continue;
        const Group* g = group_by_name(def->group);
        if (!g || ledger_by_name(def->name)) continue;
        Ledger l;
        l.name = def->name;
        l.grp = g->id;
        if (def->duty_head) {
            l.tax_type = "GST";
            l.duty_head = def->duty_head;
        }
        if (def->cess_type) l.cess_type = def->cess_type;
        l.roundoff = def->roundoff;
        save_ledger(l);
    }
}
