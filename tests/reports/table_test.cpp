// Report records: rows and sections, the balance cell, the request and result defaults,
// and the balance columns every balance report derives from the four column switches.
#include "reports/report.h"

#include <gtest/gtest.h>

namespace {

using Cells = std::vector<std::string>;

// Checks the report records by themselves, without books: construction and defaults first, then
// the balance text, then the two steps of a balance report. In those steps balance_cols turns the
// query switches into a column choice, balance_columns writes that choice into a section's layout,
// and balance_cells builds a line to match it. The table-driven tests loop over local cases and
// name the running one through SCOPED_TRACE. Amounts are whole paise, with debit positive and
// credit negative.
TEST(ReportTable, RowsAndSections) {
    const RRow r({"Cash", "1.00"}, 2, true, "ledger:7");
    EXPECT_EQ(r.cells, (Cells{"Cash", "1.00"}));
    EXPECT_EQ(r.level, 2);
    EXPECT_TRUE(r.bold);
    EXPECT_EQ(r.drill, "ledger:7");
    EXPECT_FALSE(r.second);
    EXPECT_EQ(r.colours, "");
    EXPECT_FALSE(r.heading);

    RSection s({"Particulars", "Amount"}, {6, 2}, "lr");
    EXPECT_EQ(s.title, "");
    EXPECT_TRUE(s.rows.empty() && s.lead.empty() && s.closing.empty());
    EXPECT_FALSE(s.has_total);
    EXPECT_TRUE(s.total.cells.empty());

    // The second total replaces the first; a total line is bold and cannot be drilled.
    s.set_total({"Total", "5.00"});
    s.set_total({"Grand Total", "9.00"});
    EXPECT_TRUE(s.has_total);
    EXPECT_EQ(s.total.cells, (Cells{"Grand Total", "9.00"}));
    EXPECT_TRUE(s.total.bold);
    EXPECT_EQ(s.total.level, 0);
    EXPECT_EQ(s.total.drill, "");
}

TEST(ReportTable, ResultDefaultsAndCopies) {
    // The default of -1 keeps "no corrections count" apart from a real count of 0.
    RTable t;
    EXPECT_EQ(t.corrections, -1);
    EXPECT_EQ(t.subtitle, "");
    // A fresh query asks for closing balances alone, which the "default" case below lays out as
    // Debit and Credit.
    EXPECT_EQ(RQuery{}.c_close, true);
    EXPECT_EQ(RQuery{}.c_open || RQuery{}.c_trans || RQuery{}.c_net, false);

    t.title = "GSTR-1";
    t.subtitle = "2 without GSTIN";
    t.corrections = 2;
    RSection s({"A"}, {1}, "l");
    s.rows.push_back(RRow({"x"}));
    t.sections.push_back(s);
    RTable copy = t;
    // The change goes three levels deep, through section, row and cell, so a copy that shared any
    // of these lists would alter t as well.
    copy.sections[0].rows[0].cells[0] = "changed";
    EXPECT_EQ(t.sections[0].rows[0].cells[0], "x");
    EXPECT_EQ(copy.corrections, 2);
    EXPECT_EQ(copy.subtitle, "2 without GSTIN");

    RTable moved = std::move(copy);
    EXPECT_EQ(moved.sections.size(), 1u);
    EXPECT_TRUE(copy.sections.empty()); // NOLINT: moved-from lists are left empty
}

// Zero gives an empty text, not "0.00 Dr", so unused cells stay blank. The sign becomes the suffix
// and the digits are grouped the Indian way, the last three and then pairs: 12345678901 paise is
// 12,34,56,789.01 Dr.
TEST(ReportTable, BalanceCell) {
    struct Case {
        const char* id;
        int64_t paise;
        const char* text;
    } cases[] = {
        {"zero", 0, ""},
        {"one paisa credit", -1, "0.01 Cr"},
        {"one rupee debit", 100, "1.00 Dr"},
        {"half rupee credit", -50, "0.50 Cr"},
        {"grouped debit", 12345678901, "12,34,56,789.01 Dr"},
        {"grouped credit", -10000000, "1,00,000.00 Cr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(fmt_dr_cr(c.paise), c.text);
    }
}

// Columns keep a fixed order whichever switches are on: name, opening, debit, credit, net,
// closing. Closing alone, or no switch at all, falls back to a Debit and Credit pair. Closing next
// to another column becomes one Closing Balance column.
TEST(ReportTable, BalanceColumns) {
    struct Case {
        const char* id;
        bool open, trans, net, close;
        Cells headers;
        std::vector<int32_t> widths;
        const char* align;
    } cases[] = {
        {"default", false, false, false, true, {"Particulars", "Debit", "Credit"}, {6, 2, 2}, "lrr"},
        {"nothing on", false, false, false, false, {"Particulars", "Debit", "Credit"}, {6, 2, 2}, "lrr"},
        {"opening and closing", true, false, false, true,
         {"Particulars", "Opening Balance", "Closing Balance"}, {6, 2, 2}, "lrr"},
        {"all four", true, true, true, true,
         {"Particulars", "Opening Balance", "Debit", "Credit", "Net Transactions", "Closing Balance"},
         {6, 2, 2, 2, 2, 2}, "lrrrrr"},
        {"transactions only", false, true, false, false, {"Particulars", "Debit", "Credit"}, {6, 2, 2}, "lrr"},
        {"transactions and closing", false, true, false, true,
         {"Particulars", "Debit", "Credit", "Closing Balance"}, {6, 2, 2, 2}, "lrrr"},
        {"net only", false, false, true, false, {"Particulars", "Net Transactions"}, {6, 2}, "lr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RQuery q;
        q.c_open = c.open;
        q.c_trans = c.trans;
        q.c_net = c.net;
        q.c_close = c.close;
        const BalanceCols cols = balance_cols(q);
        // A section's old layout is replaced, not extended.
        RSection s({"Old", "Layout", "Here", "X", "Y", "Z", "W"}, {1, 1, 1, 1, 1, 1, 1}, "ccccccc");
        // The old layout has seven columns, one more than the widest new one, so any leftover
        // would show in all cases.
        balance_columns(cols, s);
        EXPECT_EQ(s.headers, c.headers);
        EXPECT_EQ(s.widths, c.widths);
        EXPECT_EQ(s.align, c.align);
        // Every line has as many cells as the layout has columns.
        EXPECT_EQ(balance_cells(cols, "Cash", LedgerTotals{100000, 5000, 2000}).size(), c.headers.size());
        // Zero totals must give blank cells and not fewer cells, or the columns would shift.
        EXPECT_EQ(balance_cells(cols, "Cash", LedgerTotals{}).size(), c.headers.size());
    }
    RQuery dflt;
    // dr_cr marks the closing balance split over two columns; asking for net alone turns off both
    // it and close.
    EXPECT_TRUE(balance_cols(dflt).dr_cr);
    RQuery net;
    net.c_net = true;
    net.c_close = false;
    EXPECT_FALSE(balance_cols(net).dr_cr);
    EXPECT_FALSE(balance_cols(net).close);
}

// The totals are opening, debit and credit, and closing is opening + debit - credit. With {0,
// 1000, 51000} that is -50000, so 500.00 stands in the credit cell and the debit cell is blank.
TEST(ReportTable, BalanceCells) {
    BalanceCols drcr;
    drcr.dr_cr = drcr.close = true;
    // The initialisers run open, trans, net, close, dr_cr; reordering the fields would silently
    // change what these cases ask for.
    BalanceCols all{true, true, true, true, false};
    BalanceCols open_close{true, false, false, true, false};
    struct Case {
        const char* id;
        BalanceCols cols;
        LedgerTotals t;
        Cells cells;
    } cases[] = {
        {"opening debit, no transactions", drcr, {100000, 0, 0}, {"Cash", "1,000.00", ""}},
        {"credit closing", drcr, {0, 1000, 51000}, {"Cash", "", "500.00"}},
        {"zero closing", drcr, {5000, 0, 5000}, {"Cash", "", ""}},
        {"one paisa debit", drcr, {1, 0, 0}, {"Cash", "0.01", ""}},
        {"all columns", all, {100000, 5000, 2000}, {"Cash", "1,000.00 Dr", "50.00", "20.00", "30.00 Dr", "1,030.00 Dr"}},
        {"all zero", all, {0, 0, 0}, {"Cash", "", "", "", "", ""}},
        {"net credit", all, {0, 1000, 3000}, {"Cash", "", "10.00", "30.00", "20.00 Cr", "20.00 Cr"}},
        {"opening and closing", open_close, {-20000, 0, 10000}, {"Cash", "200.00 Cr", "300.00 Cr"}},
        {"name kept as given", open_close, {0, 0, 0}, {"  Indented", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The first expected cell doubles as the name passed in, so the name must come back
        // exactly, leading spaces included.
        EXPECT_EQ(balance_cells(c.cols, c.cells[0], c.t), c.cells);
    }
}

}
