// The balance reports' grand total: how a line's closing balance reaches the two closing
// sides, the total line's cells in each column layout, and group captions.
#include "core/save_masters.h"
#include "reports/balance_tree.h"
#include "tests/kit/company.h"

#include <gtest/gtest.h>

namespace {

using Cells = std::vector<std::string>;

// Checks the grand total in three steps that the reports take in turn: adding a ledger's figures
// into the running totals, turning those totals into cells for the chosen columns, and captioning
// a group. The closing of a line is opening + debit - credit, and its sign decides which closing
// side grows: -100 + 50 - 20 = -70 adds 70 to the credit side. Both sides are kept as positive
// amounts and are not set off against each other, which is why they are stored apart from the
// other three figures.
TEST(BalanceTree, ClosingSides) {
    struct Case {
        const char* id;
        LedgerTotals line;
        BalanceTotals expected;
    } cases[] = {
        {"1 a debit closing", {100, 50, 20}, {100, 50, 20, 130, 0}},
        {"2 a credit closing", {-100, 50, 20}, {-100, 50, 20, 0, 70}},
        {"3 a zero closing adds to neither side", {100, 0, 100}, {100, 0, 100, 0, 0}},
        {"4 one paisa of credit", {0, 0, 1}, {0, 0, 1, 0, 1}},
        {"5 one paisa of debit", {1, 0, 0}, {1, 0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new total for each case, so the sides show the effect of one line only.
        BalanceTotals t;
        t.add(c.line);
        EXPECT_EQ(t.opening, c.expected.opening);
        EXPECT_EQ(t.debit, c.expected.debit);
        EXPECT_EQ(t.credit, c.expected.credit);
        EXPECT_EQ(t.closing_debit, c.expected.closing_debit);
        EXPECT_EQ(t.closing_credit, c.expected.closing_credit);
    }
}

// Shows when the closing is split in two and when it is one netted figure. Alone it stays split,
// 1,500.00 and 400.00; beside another column it becomes 150000 - 40000 = 110000, which agrees with
// the opening plus the net, 20000 + 90000.
TEST(BalanceTree, TotalCells) {
    // Closing sides kept apart: 1,500.00 Dr and 400.00 Cr; opening 200.00 Dr, debit
    // 1,000.00, credit 100.00 (net 900.00 Dr, closing 1,100.00 Dr).
    const BalanceTotals totals{20000, 100000, 10000, 150000, 40000};
    // Takes the switches in the order opening, transactions, net, closing; the cases below rely on
    // that order.
    auto cols = [](bool open, bool trans, bool net, bool close) {
        RQuery q;
        q.c_open = open;
        q.c_trans = trans;
        q.c_net = net;
        q.c_close = close;
        return balance_cols(q);
    };
    struct Case {
        const char* id;
        BalanceCols cols;
        Cells cells;
    } cases[] = {
        {"1 split closing", cols(false, false, false, true), {"Grand Total", "1,500.00", "400.00"}},
        {"2 no switch at all is split closing too", cols(false, false, false, false),
         {"Grand Total", "1,500.00", "400.00"}},
        {"3 every column", cols(true, true, true, true),
         {"Grand Total", "200.00 Dr", "1,000.00", "100.00", "900.00 Dr", "1,100.00 Dr"}},
        {"4 net alone", cols(false, false, true, false), {"Grand Total", "900.00 Dr"}},
        {"5 opening and closing", cols(true, false, false, true), {"Grand Total", "200.00 Dr", "1,100.00 Dr"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(balance_total_cells(c.cols, "Grand Total", totals), c.cells);
        RSection s;
        balance_columns(c.cols, s);
        // Headers and cells come from two functions, so their counts are compared to catch a
        // column added to only one of them; the caption counts as a column too.
        EXPECT_EQ(s.headers.size(), c.cells.size());
    }
    // Zero totals give empty cells, not 0.00.
    EXPECT_EQ(balance_total_cells(cols(false, false, false, true), "Grand Total", BalanceTotals{}),
              (Cells{"Grand Total", "", ""}));
}

TEST(BalanceTree, GroupCaption) {
    kit::Company co;
    Books& b = co.books();
    // A copy is changed and then saved; the id in it stays that of the existing group, so this
    // alters the group and does not add one.
    Group debtors = *b.group_by_name("Sundry Debtors");
    debtors.alias = "SD";
    save_group(b, debtors);
    const int64_t sd = debtors.id;
    // This group is left without an alias, to show modes 1 and 2 falling back to the plain name.
    const int64_t cl = b.group_by_name("Current Liabilities")->id;
    // Mode 0 gives the name, 1 the alias, 2 the name with the alias in brackets. An unknown id and
    // the id 0 give an empty caption and no error.
    struct Case {
        const char* id;
        int64_t group;
        int mode;
        const char* caption;
    } cases[] = {
        {"1 the name", sd, 0, "Sundry Debtors"},
        {"2 the alias", sd, 1, "SD"},
        {"3 name and alias", sd, 2, "Sundry Debtors (SD)"},
        {"4 no alias: the name in mode 1", cl, 1, "Current Liabilities"},
        {"5 no alias: the name in mode 2", cl, 2, "Current Liabilities"},
        {"6 no such group", 99999, 0, ""},
        {"7 no group", 0, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(group_caption(b, c.group, c.mode), c.caption);
    }
}

}
