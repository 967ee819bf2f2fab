// The 21 voucher bases and their predicates, and the voucher record's deep copy.
#include "core/voucher.h"

#include <gtest/gtest.h>

namespace {

// Pins down the table of voucher kinds that the rest of the program branches on, and the value
// behaviour of a voucher record. One test walks a table of names with the expected answers and
// compares the list order and five predicates. The other builds a nested voucher by hand, copies
// it and changes the copy at several depths. Neither needs a company or saved data.
struct BaseRow {
    const char* id;
    std::string base;
    bool accounting;
    bool takes_items;
    bool inventory;
    // Sign applied to a line's quantity: -1 for goods going out, +1 for goods coming in, 0 where
    // the base alone moves nothing or does not settle the direction.
    int direction;
    bool order;
};

TEST(VoucherBases, EveryPredicateOfEveryBase)
{
    // The first 21 rows must keep the order of voucher_bases(), since they are compared by
    // position. Names that are not bases go after them.
    const std::vector<BaseRow> rows = {
        {"1", "Contra", true, false, false, 0, false},
        {"2", "Payment", true, false, false, 0, false},
        {"3", "Receipt", true, false, false, 0, false},
        {"4", "Journal", true, false, false, 0, false},
        {"5", "Sales", true, true, false, -1, false},
        {"6", "Purchase", true, true, false, +1, false},
        {"7", "Credit Note", true, true, false, +1, false},
        {"8", "Debit Note", true, true, false, -1, false},
        {"9", "Memorandum", false, false, false, 0, false},
        {"10", "Reversing Journal", false, false, false, 0, false},
        {"11", "Sales Order", false, true, true, 0, true},
        {"12", "Purchase Order", false, true, true, 0, true},
        {"13", "Delivery Note", false, true, true, -1, false},
        {"14", "Receipt Note", false, true, true, +1, false},
        {"15", "Rejections In", false, true, true, +1, false},
        {"16", "Rejections Out", false, true, true, -1, false},
        {"17", "Stock Journal", false, false, true, 0, false},
        {"18", "Manufacturing Journal", false, false, true, 0, false},
        {"19", "Physical Stock", false, false, true, 0, false},
        {"20", "Payroll", true, false, false, 0, false},
        {"21", "Quotation", false, true, true, 0, false},
        // Names outside the list, or in another case, answer nothing.
        {"u1", "Sale", false, false, false, 0, false},
        {"u2", "sales", false, false, false, 0, false},
        {"u3", "", false, false, false, 0, false},
        {"u4", "Sales ", false, false, false, 0, false},
    };
    const std::vector<std::string>& bases = voucher_bases();
    // Stops the test on a wrong size, because the loop reads bases[i] for the first 21 positions.
    ASSERT_EQ(bases.size(), 21u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const BaseRow& r = rows[i];
        SCOPED_TRACE(r.id);
        // The table is longer than the base list, so the rows of unknown names skip this
        // comparison and go straight to the predicates.
        if (i < 21) {
            EXPECT_EQ(bases[i], r.base) << "order of the base list";
        }
        EXPECT_EQ(is_accounting_base(r.base), r.accounting);
        EXPECT_EQ(base_takes_items(r.base), r.takes_items);
        EXPECT_EQ(is_inventory_base(r.base), r.inventory);
        EXPECT_EQ(stock_direction(r.base), r.direction);
        EXPECT_EQ(is_order_base(r.base), r.order);
    }
}

TEST(VoucherRecord, DefaultIsEmptyAndCopyIsDeep)
{
    const Voucher empty;
    EXPECT_EQ(empty.id, 0);
    EXPECT_EQ(empty.date, 0);
    EXPECT_FALSE(empty.optional || empty.postdated || empty.cancelled || empty.rcm);
    EXPECT_TRUE(empty.entries.empty() && empty.inv.empty() && empty.number.empty());

    // Nothing validates this record, so its entries need not balance. They are there to fill the
    // nested lists.
    Voucher v{.id = 7, .vtype = 3, .number = "S/12", .date = 20260410, .party = 9, .narration = "goods"};
    Entry party{.ledger = 9, .amount = 11800};
    party.bills.push_back({.kind = "New Ref", .name = "S/12", .due = 20260510, .amount = 11800});
    party.cc_allocs.push_back({.cc = 4, .amount = 11800});
    Entry sales{.ledger = 2, .amount = -10000};
    sales.inv.push_back({.item = 5, .godown = 1, .qty = 2, .rate = 50, .amount = 10000, .descr = "blue"});
    v.entries = {party, sales};
    v.inv.push_back({.item = 6, .qty = 1, .role = 1});

    Voucher copy = v;
    EXPECT_EQ(copy, v);
    // Changes a bill, an item line inside an entry and a line on the voucher itself. If any of
    // these lists were shared between the copies, the original would change too.
    copy.entries[0].bills[0].name = "changed";
    copy.entries[1].inv[0].qty = 3;
    copy.inv[0].role = 2;
    EXPECT_EQ(v.entries[0].bills[0].name, "S/12");
    EXPECT_EQ(v.entries[1].inv[0].qty, 2);
    EXPECT_EQ(v.inv[0].role, 1);
    // Shows that equality looks into the nested lists, since no top-level field of the copy was
    // altered.
    EXPECT_NE(copy, v);
}

}
