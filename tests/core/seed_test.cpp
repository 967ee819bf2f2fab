// The built-in chart as loaded into memory, and the invoice charge and tax slots.
#include "core/seed.h"
#include "tests/kit/company.h"

#include <gtest/gtest.h>

namespace {

// Each test starts from a newly made company and reads it through its Books. The first walks the
// built-in group table and looks up each entry by name among the loaded groups, then samples the
// ledgers, voucher types and units. The second adds ledgers that compete for the invoice slots,
// changes a duty head and a setting, and compares the whole slot list with a table in slot order.
TEST(DefaultChart, GroupsCarryTheirParentsAndNatures)
{
    kit::Company co;
    Books& b = co.books();
    // Exact counts, so adding or dropping a built-in group or unit means changing these numbers
    // too.
    ASSERT_EQ(default_groups().size(), 28u);
    ASSERT_EQ(standard_units().size(), 45u);
    for (const DefaultGroup& d : default_groups()) {
        SCOPED_TRACE(d.name);
        const Group* g = b.group_by_name(d.name);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->name, d.name);
        EXPECT_TRUE(g->reserved);
        EXPECT_EQ(g->nature, d.nature);
        EXPECT_EQ(g->gross, d.gross);
        EXPECT_EQ(g->subledger, d.subledger);
        EXPECT_EQ(g->sortkey, d.sortkey);
        // A null parent in the table marks a primary group, which is stored with parent id 0.
        if (d.parent) {
            ASSERT_NE(b.group_by_id(g->parent), nullptr);
            EXPECT_EQ(b.group_by_id(g->parent)->name, d.parent);
            // A subgroup has the nature of its primary group.
            EXPECT_EQ(b.group_by_id(b.primary_group(g->id))->nature, g->nature);
        } else {
            EXPECT_EQ(g->parent, 0);
        }
    }
    // Groups are listed by sort key: the balance-sheet order.
    EXPECT_EQ(b.groups.front().name, "Capital Account");
    EXPECT_EQ(b.groups[1].name, "Reserves & Surplus");
    EXPECT_EQ(b.groups.back().name, "Indirect Expenses");

    const Ledger* pl = b.ledger_by_name("Profit & Loss A/c");
    ASSERT_NE(pl, nullptr);
    EXPECT_TRUE(pl->reserved);
    // Group id 0: this ledger stands outside every group.
    EXPECT_EQ(pl->grp, 0);
    const Ledger* cash = b.ledger_by_name("Cash");
    EXPECT_FALSE(cash->reserved);
    EXPECT_TRUE(b.ledger_is_under(cash->id, "Cash-in-Hand"));

    EXPECT_EQ(base_abbr("Manufacturing Journal"), "Manu");
    EXPECT_EQ(b.vtype_by_name("Expense Purchase")->abbr, "EPur");
    EXPECT_EQ(b.unit_by_symbol("Kg")->uqc, "KGS");
    EXPECT_EQ(b.unit_by_symbol("Kg")->decimals, 3);
    EXPECT_EQ(b.unit_by_symbol("BOU")->formal, "Billion of Units");
}

TEST(InvoiceSlots, SwitchesAndServingLedgers)
{
    kit::Company co;
    Books& b = co.books();
    // Created before "Freight Inward" but sorted after it, so the slot's choice shows order by
    // name, not by id.
    co.ledger("Freight Outward", "Indirect Expenses");
    const int64_t inward = co.ledger("Freight Inward", "Direct Expenses");
    co.ledger("Freight", "Sundry Creditors");      // a party, never a charge ledger
    co.ledger("Transport Paid", "Indirect Incomes"); // serves too, but later by name
    co.ledger("Staff Wages", "Indirect Expenses");
    co.ledger("Trade Discount", "Sundry Debtors"); // wrong group
    co.exec("UPDATE ledgers SET duty_head='Sgst' WHERE name='SGST'");
    // Switches the slot off without taking its ledger away: the cgst row below still expects
    // "CGST".
    b.meta_set("inv_cgst", "0");

    const std::vector<InvoiceLedger> slots = b.invoice_ledgers();
    struct Row {
        const char* key;
        const char* label;
        bool on;
        std::string ledger; // "" = none
        bool tax;
    };
    // With no setting stored, the three charge slots are off and the tax and round-off slots on;
    // cess is on even with no ledger to serve it.
    const std::vector<Row> rows = {
        {"discount", "Discount", false, "", false},
        {"labour", "Labour / Wages", false, "Staff Wages", false},
        {"freight", "Freight / Transport", false, "Freight Inward", false},
        {"cgst", "CGST", false, "CGST", true},
        {"sgst", "SGST / UTGST", true, "", true}, // duty head in another case
        {"igst", "IGST", true, "IGST", true},
        {"cess", "GST Cess", true, "", true},
        {"roundoff", "Round Off", true, "Round Off", true},
    };
    ASSERT_EQ(slots.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE(r.key);
        EXPECT_EQ(slots[i].key, r.key);
        EXPECT_EQ(slots[i].label, r.label);
        EXPECT_EQ(slots[i].on, r.on);
        EXPECT_EQ(b.ledger_name(slots[i].ledger), r.ledger);
        EXPECT_EQ(slots[i].tax, r.tax);
    }
    EXPECT_EQ(slots[2].ledger, inward);

    // "SGST" as a duty head serves the slot as well as "SGST/UTGST".
    co.exec("UPDATE ledgers SET duty_head='SGST' WHERE name='SGST'");
    // Index 4 is the sgst row; the list is fetched again because slots still holds the earlier
    // result.
    EXPECT_EQ(b.ledger_name(b.invoice_ledgers()[4].ledger), "SGST");
    b.meta_set("inv_discount", "1");
    EXPECT_TRUE(b.invoice_ledgers()[0].on);
}

}
