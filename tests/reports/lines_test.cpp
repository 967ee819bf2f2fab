// The builders' line makers: Day Book inventory lines with their HSN note, interest
// segments, and the database's last error text.
#include "reports/lines.h"
#include "tests/kit/company.h"
#include "tests/kit/errors.h"

#include <gtest/gtest.h>

namespace {

using Cells = std::vector<std::string>;

// The line makers append to a section given to them, so these tests call them directly and look at
// the rows, without running a report.
class Lines : public ::testing::Test {
protected:
    kit::Company co;
    Books& b = co.books();
    int64_t pen = co.item("Pen", "Nos");
    // An item with an empty unit, for the text that has the quantity alone.
    int64_t service = co.item("Repairs", "");
    RSection section{{"Date", "Particulars", "Vch Type", "Vch No.", "Debit", "Credit"}, {2, 6, 2, 2, 2, 2}, "llllrr"};

    // The amount is in paise and set apart from quantity and rate: 2.5 at 1,234.567 is 3,086.4175,
    // which a test passes as 308642.
    InvLine line(int64_t item, double qty, double rate, int64_t amount) {
        InvLine l;
        l.item = item;
        l.qty = qty;
        l.rate = rate;
        l.amount = amount;
        return l;
    }
};

TEST_F(Lines, DaybookItemLines) {
    // Pen: HSN 9608 at 12% until May, then 18%.
    co.exec("UPDATE items SET hsn='9608', gst_rate=12, gst_hist='20260101|12|9608;20260501|18|96081' WHERE id=" +
            std::to_string(pen));
    RQuery plain;
    RQuery hsn;
    hsn.det_hsn = true;
    // Larger than either item id, so that it matches no item and stands for one that was deleted.
    const int64_t gone = pen + service + 100;

    // The query is held by reference, so plain and hsn must outlive the table of cases.
    struct Case {
        const char* id;
        const RQuery& q;
        int32_t date;
        InvLine l;
        std::string text;
    } cases[] = {
        {"1 item with unit", plain, 20260410, line(pen, 10, 5, 5000), "    Pen   10 Nos @ 5.00  = 50.00"},
        {"2 fractional quantity and rate", plain, 20260410, line(pen, 2.5, 1234.567, 308642),
         "    Pen   2.5 Nos @ 1,234.57  = 3,086.42"},
        {"3 no unit", plain, 20260410, line(service, 3, 100, 30000), "    Repairs   3 @ 100.00  = 300.00"},
        {"4 zero rate", plain, 20260410, line(pen, 1, 0, 0), "    Pen   1 Nos @   = "},
        {"5 item deleted", plain, 20260410, line(gone, 4, 2, 800), "       4 @ 2.00  = 8.00"},
        {"6 HSN note", hsn, 20260410, line(pen, 10, 5, 5000), "    Pen   10 Nos @ 5.00  = 50.00   HSN 9608 @ 12%"},
        {"7 HSN of the voucher's date", hsn, 20260510, line(pen, 10, 5, 5000),
         "    Pen   10 Nos @ 5.00  = 50.00   HSN 96081 @ 18%"},
        {"8 zero GST rate", hsn, 20260410, line(service, 1, 10, 1000), "    Repairs   1 @ 10.00  = 10.00   HSN  @ 0%"},
        {"9 no note for a deleted item", hsn, 20260410, line(gone, 1, 1, 100), "       1 @ 1.00  = 1.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The section is shared by the cases. Without clearing it the rows would pile up and the
        // check for exactly one row would fail from the second case on.
        section.rows.clear();
        DaybookContext ctx{b, c.q, c.date, section};
        daybook_item_line(ctx, c.l);
        ASSERT_EQ(section.rows.size(), 1u);
        const RRow& r = section.rows[0];
        EXPECT_EQ(r.cells, (Cells{"", c.text, "", "", "", ""}));
        EXPECT_EQ(r.level, 1);
        EXPECT_TRUE(r.second);
        EXPECT_FALSE(r.bold);
        EXPECT_EQ(r.drill, "");
    }
    // The note on its own: it is empty when the query doesn't ask for HSN and when the item
    // doesn't exist.
    EXPECT_EQ(hsn_suffix(hsn, b, 20260410, pen), "   HSN 9608 @ 12%");
    EXPECT_EQ(hsn_suffix(plain, b, 20260410, pen), "");
    EXPECT_EQ(hsn_suffix(hsn, b, 20260410, gone), "");
}

// Interest is balance x rate x days / 365 with both end dates counted: 36,500.00 at 10% for one
// day is 10.00. The divisor stays 365 in a leap year: 36,600.00 at 10% over the 30 days from
// 1-Feb-28 to 1-Mar-28 gives 300.82, where 366 would give 300.00.
TEST_F(Lines, InterestSegments) {
    struct Case {
        const char* id;
        int64_t balance;
        double rate;
        int32_t from, to;
        Cells cells;   // empty: no line
        double added;  // rupees added to the total
    } cases[] = {
        {"1 a year on 1,00,000.00 Dr at 12%", 10000000, 12, 20260401, 20270331,
         {"1-Apr-26", "31-Mar-27", "1,00,000.00 Dr", "365", "12", "12,000.00 Dr"}, 12000},
        {"2 one day counts one", 3650000, 10, 20260415, 20260415,
         {"15-Apr-26", "15-Apr-26", "36,500.00 Dr", "1", "10", "10.00 Dr"}, 10},
        {"3 credit balance, fractional rate", -730000, 7.5, 20260501, 20260531,
         {"1-May-26", "31-May-26", "7,300.00 Cr", "31", "7.5", "46.50 Cr"}, -46.5},
        {"4 across February of a leap year", 3660000, 10, 20280201, 20280301,
         {"1-Feb-28", "1-Mar-28", "36,600.00 Dr", "30", "10", "300.82 Dr"}, 300.8219178},
        {"5 to before from", 10000000, 12, 20260410, 20260409, {}, 0},
        {"6 zero balance", 0, 12, 20260401, 20260430, {}, 0},
        {"7 zero rate shows no interest", 500000, 0, 20260401, 20260410,
         {"1-Apr-26", "10-Apr-26", "5,000.00 Dr", "10", "", ""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RSection s({"From", "To", "Balance", "Days", "Rate", "Interest"}, {2, 2, 2, 1, 1, 2}, "llrrrr");
        // Starts the total at 100 to show that a call adds to it and doesn't replace it, and that
        // it is left alone when no line is made.
        InterestContext ctx{.balance = c.balance, .rate = c.rate, .total = 100, .section = s};
        interest_row(ctx, c.from, c.to);
        // The total is in rupees and isn't rounded to paise: case 4 adds 300.8219178 though its
        // line shows 300.82.
        EXPECT_NEAR(ctx.total, 100 + c.added, 1e-6);
        if (c.cells.empty()) {
            EXPECT_TRUE(s.rows.empty());
            continue;
        }
        ASSERT_EQ(s.rows.size(), 1u);
        EXPECT_EQ(s.rows[0].cells, c.cells);
        EXPECT_EQ(s.rows[0].level, 0);
        EXPECT_FALSE(s.rows[0].bold);
        EXPECT_EQ(s.rows[0].drill, "");
    }

    // Segments add up across calls.
    RSection s;
    InterestContext ctx{.balance = 10000000, .rate = 12, .total = 0, .section = s};
    interest_row(ctx, 20260401, 20260930);
    ctx.balance = -10000000;
    interest_row(ctx, 20261001, 20270331);
    EXPECT_EQ(s.rows.size(), 2u);
    // April to September has 183 days and October to March 182. The second balance is the same
    // amount on the credit side, so one day's interest is left, about 32.88.
    EXPECT_NEAR(ctx.total, 100000 * 0.12 * (183 - 182) / 365.0, 1e-6);
}

TEST_F(Lines, DatabaseErrorText) {
    // A statement that succeeds comes first, so the handle holds no error and SQLite's text for
    // that state is "not an error".
    EXPECT_EQ(co.scalar("SELECT 1"), 1);
    EXPECT_EQ(db_error_text(b.db.handle()), "not an error");
    const std::string raised = kit::error_of([&] { Stmt(b.db, "SELECT nope FROM nowhere"); });
    EXPECT_NE(raised.find("no such table: nowhere"), std::string::npos) << raised;
    // The handle keeps the text of its latest failed call, so nothing else may run on this
    // connection between the failing statement and this check.
    EXPECT_EQ(db_error_text(b.db.handle()), "no such table: nowhere");
}

}
