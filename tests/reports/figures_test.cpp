// The figures the statements share: stock values at a date, group balances and
// movements, the cash or bank test, the profit figures of a period, the dashboard's
// figures and the working capital, over the test company of balance_books.h.
#include "core/bills.h"
#include "core/save_masters.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "reports/figures.h"
#include "tests/kit/vouchers.h"
#include "tests/reports/balance_books.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using kit::BalanceBooks;

// Money is held in paise, so 10 units at a rate of 100 are 1,000.00, or 100000 in the cases.
// Nothing is sold, so the stock is worth what was paid: 1,000.00, then 3,000.00 after the first
// day's purchase and 6,000.00 after the one on 28 February. A date opens with the closing value of
// the day before, except up to the books' first day, where the stored openings answer.
TEST(Figures, OpeningStockValue) {
    BalanceBooks fx;
    const int64_t soap = fx.stock_item("Soap", 10, 100);  // 1,000.00 at the start
    fx.buy(soap, 20260401, 10, 200);                       // 20 at 150.00 on the first day
    fx.buy(soap, 20270228, 10, 300);                       // 30 at 200.00 from 28-Feb-27
    // The first day has a purchase of its own, which the value asked for that date must leave out.
    // Cases 4 and 6 cross a month end and a year end: the day before 20270301 has to come out as
    // 20270228, where taking 1 from the number would give a date that does not exist.
    struct Case {
        const char* id;
        int32_t date;
        int64_t value;
    } cases[] = {
        {"1 the books' first day: the stored openings", 20260401, 100000},
        {"2 before the books begin", 20260301, 100000},
        {"3 the day after: the first day's closing value", 20260402, 300000},
        {"4 the first of March: the closing value of 28 February", 20270301, 600000},
        {"5 28 February: the closing value of the 27th", 20270228, 300000},
        {"6 the first of a year: the closing value of 31 December", 20270101, 300000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(opening_stock_value(fx.b, c.date), c.value);
    }
    // No stock is added to these books, so the stored openings and a value worked out for a later
    // date must both be 0.
    BalanceBooks bare(true);
    EXPECT_EQ(opening_stock_value(bare.b, 20260401), 0);
    EXPECT_EQ(opening_stock_value(bare.b, 20270101), 0);
}

// Balances are signed, debit positive and credit negative. A movement equals the balance when the
// period starts on the books' first day, because the openings then count as part of it; from a
// later day it holds the period's postings alone. Indirect Incomes have 70000 of opening and
// 100000 of commission in credit: the balance is -170000 in both periods, and the movement falls
// to -100000 from 2 April.
TEST(Figures, GroupBalanceAndMovement) {
    BalanceBooks fx;
    fx.set_opening(fx.commission, -70000);
    // The credit given to commission is taken off the owner's opening, so the openings still add
    // up to the same total.
    fx.set_opening(fx.owner, -6000000 + 70000);
    const TotalsMap april = all_ledger_totals(fx.b, 20260401, 20260430);
    const TotalsMap later = all_ledger_totals(fx.b, 20260402, 20260430);
    struct Case {
        const char* id;
        const char* group;
        const TotalsMap& totals;
        int32_t from;
        int64_t balance;
        int64_t movement;
    } cases[] = {
        {"1 a group of subgroups", "Current Assets", april, 20260401, 7300000, 7300000},
        {"2 a credit balance is negative; names ignore case", "  sundry creditors ", april, 20260401, -500000, -500000},
        {"3 no such group", "Nowhere", april, 20260401, 0, 0},
        {"4 a group without ledgers", "Deposits (Asset)", april, 20260401, 0, 0},
        {"5 from the first day the openings count", "Indirect Incomes", april, 20260401, -170000, -170000},
        {"6 from a later day they do not", "Indirect Incomes", later, 20260402, -170000, -100000},
        {"7 sales", "Sales Accounts", april, 20260401, -2500000, -2500000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(named_group_balance(fx.b, c.totals, c.group), c.balance);
        EXPECT_EQ(named_group_movement(fx.b, c.group, c.totals, c.from), c.movement);
    }
}

TEST(Figures, CashOrBank) {
    BalanceBooks fx;
    Group branch;
    branch.name = "Branch Banks";
    // The new group hangs under Bank Accounts by id and is saved before a ledger is filed in it by
    // name. Case 3 passes only if the parents of a ledger's group are followed upwards.
    branch.parent = fx.b.group_by_name("Bank Accounts")->id;
    save_group(fx.b, branch);
    const int64_t branch_bank = fx.co.ledger("Branch Bank", "Branch Banks");
    const int64_t od = fx.co.ledger("City Bank OD", "Bank OD A/c");
    struct Case {
        const char* id;
        // Id 0 and an id with no ledger behind it must answer false instead of failing on the
        // missing ledger.
        int64_t ledger;
        bool expected;
    } cases[] = {
        {"1 cash", fx.cash, true},          {"2 a bank", fx.bank, true},
        {"3 under a subgroup of Bank Accounts", branch_bank, true},
        {"4 an overdraft", od, true},       {"5 a debtor", fx.ram, false},
        {"6 no ledger", 0, false},          {"7 a ledger that is not there", 99999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(is_cash_or_bank(fx.b, c.ledger), c.expected);
    }
}

// Gross profit is closing stock, sales and direct incomes less opening stock, purchases and direct
// expenses; net profit adds indirect incomes and takes off indirect expenses. April gives
// 25,000.00 - 15,000.00 = 10,000.00 gross and 10,000.00 + 1,000.00 - 3,000.00 = 8,000.00 net.
TEST(Figures, PeriodProfit) {
    struct Case {
        const char* id;
        // A plain function pointer is enough because the lambdas capture nothing; a null one
        // leaves the company as the fixture built it.
        void (*setup)(BalanceBooks&);
        int32_t from, to;
        ProfitFigures expected;
    } cases[] = {
        {"1 April", nullptr, 20260401, 20260430,
         {.purchases = 1500000, .sales = 2500000, .indirect_expenses = 300000, .indirect_incomes = 100000,
          .gross_profit = 1000000, .net_profit = 800000}},
        {"2 stock and direct incomes and expenses",
         [](BalanceBooks& fx) {
             const int64_t soap = fx.stock_item("Soap", 10, 100);
             // Selling 4 of the 10 at 250 adds 1,000.00 to sales, and the 6 left are valued at
             // their cost of 100, a closing stock of 600.00. With freight of 200.00 and scrap of
             // 50.00, gross profit is 10,450.00 and net profit 8,450.00.
             fx.sell(soap, 20260427, 4, 250);
             const int64_t freight = fx.co.ledger("Freight In", "Direct Expenses");
             const int64_t scrap = fx.co.ledger("Scrap Sales", "Direct Incomes");
             fx.post("Payment", 20260428, freight, fx.cash, 20000);
             fx.post("Receipt", 20260428, fx.cash, scrap, 5000);
         },
         20260401, 20260430,
         {.opening_stock = 100000, .closing_stock = 60000, .purchases = 1500000, .direct_expenses = 20000,
          .sales = 2600000, .direct_incomes = 5000, .indirect_expenses = 300000, .indirect_incomes = 100000,
          .gross_profit = 60000 + 2600000 + 5000 - 100000 - 1500000 - 20000,
          .net_profit = 60000 + 2600000 + 5000 - 100000 - 1500000 - 20000 + 100000 - 300000}},
        {"3 the openings of incomes and expenses count from the first day",
         [](BalanceBooks& fx) { fx.set_opening(fx.commission, -70000); }, 20260401, 20260430,
         {.purchases = 1500000, .sales = 2500000, .indirect_expenses = 300000, .indirect_incomes = 170000,
          .gross_profit = 1000000, .net_profit = 870000}},
        {"4 ... and not from a later day",
         [](BalanceBooks& fx) {
             fx.set_opening(fx.commission, -70000);
             // May holds this one payment, so April's trading and the commission opening must both
             // stay out, leaving a loss of 400.00.
             fx.post("Payment", 20260505, fx.rent, fx.cash, 40000);
         },
         20260501, 20260531, {.indirect_expenses = 40000, .net_profit = -40000}},
        {"5 without Sales Accounts every direct income is another direct income",
         [](BalanceBooks& fx) {
             // The copy keeps the group's id, so saving it renames the group and leaves its
             // ledgers in place. The 25,000.00 moves from sales to direct_incomes, and both
             // profits stay as in case 1.
             Group g = *fx.b.group_by_name("Sales Accounts");
             g.name = "Revenue";
             save_group(fx.b, g);
         },
         20260401, 20260430,
         {.purchases = 1500000, .direct_incomes = 2500000, .indirect_expenses = 300000, .indirect_incomes = 100000,
          .gross_profit = 1000000, .net_profit = 800000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BalanceBooks fx;
        if (c.setup) c.setup(fx);
        EXPECT_EQ(period_profit(fx.b, c.from, c.to), c.expected);
        EXPECT_EQ(profit_figures(fx.b, c.from, c.to), c.expected);
    }
}

// Sales, profits, taxes and counts cover the period, while cash, bank, receivables and payables
// are balances at its end. A period that ends before the books begin gives default figures
// throughout, balances included.
TEST(Figures, Dashboard) {
    struct Case {
        const char* id;
        void (*setup)(BalanceBooks&);
        int32_t from, to;
        DashFigures expected;
    } cases[] = {
        {"1 April", nullptr, 20260401, 20260430,
         {.sales = 2500000, .purchases = 1500000, .gross_profit = 1000000, .net_profit = 800000,
          .indirect_expenses = 300000, .indirect_incomes = 100000, .cash = 300000, .bank = 5500000,
          .receivables = 1500000, .payables = 500000, .sales_count = 1, .purchase_count = 1, .receipt_count = 2,
          .payment_count = 2, .receipts_amount = 2100000, .payments_amount = 1300000}},
        {"2 a period before the books begin", nullptr, 20250401, 20250430, {}},
        {"3 from before the books: from their first day", nullptr, 20250401, 20260430,
         {.sales = 2500000, .purchases = 1500000, .gross_profit = 1000000, .net_profit = 800000,
          .indirect_expenses = 300000, .indirect_incomes = 100000, .cash = 300000, .bank = 5500000,
          .receivables = 1500000, .payables = 500000, .sales_count = 1, .purchase_count = 1, .receipt_count = 2,
          .payment_count = 2, .receipts_amount = 2100000, .payments_amount = 1300000}},
        {"4 taxes, bank charges, an overdraft, parties on the other side; optional and cancelled vouchers left out",
         [](BalanceBooks& fx) {
             Books& b = fx.b;
             const int64_t cgst = b.ledger_by_name("CGST")->id, sgst = b.ledger_by_name("SGST")->id;
             // Output tax takes the credits on tax ledgers and input tax the debits, without
             // netting: CGST has 90.00 on one side and 20.00 on the other, so output_tax is 18000
             // with SGST's share and input_tax 2000.
             fx.post("Journal", 20260428,
                     {kit::line_of(fx.ram, 18000), kit::line_of(cgst, -9000), kit::line_of(sgst, -9000)});
             fx.post("Journal", 20260428, {kit::line_of(cgst, 2000), kit::line_of(fx.shyam, -2000)});
             const int64_t charges = fx.co.ledger("Bank-Charges", "Indirect Expenses");
             fx.post("Payment", 20260429, charges, fx.bank, 5000);
             const int64_t od = fx.co.ledger("City Bank OD", "Bank OD A/c");
             // The overdraft's credit lowers the bank figure by 1,000.00 and cash rises by as
             // much. A Contra is neither a receipt nor a payment, so the counts pass over it.
             fx.post("Contra", 20260429, fx.cash, od, 100000);
             // Receivables and payables go by the side of a party's balance, not by its group.
             // Ram's 15,000.00 and 180.00 less 20,000.00 leave 4,820.00 in credit, the payables of
             // 482000; Shyam's 5,000.00 and 20.00 less 7,000.00 leave 1,980.00 in debit, the
             // receivables of 198000.
             fx.post("Receipt", 20260429, fx.bank, fx.ram, 2000000);   // Ram 2,000.00 in credit
             fx.post("Payment", 20260429, fx.shyam, fx.bank, 700000);  // Shyam 2,000.00 in debit
             Voucher opt = kit::voucher(b, "Receipt", 20260430, {kit::line_of(fx.cash, 100), kit::line_of(fx.ram, -100)});
             opt.optional = true;
             save_voucher(b, opt);
             const int64_t cancelled = fx.post("Payment", 20260430, fx.rent, fx.cash, 100);
             cancel_voucher(b, cancelled);
         },
         20260401, 20260430,
         {.sales = 2500000, .purchases = 1500000, .gross_profit = 1000000, .net_profit = 795000,
          .indirect_expenses = 305000, .indirect_incomes = 100000, .cash = 400000, .bank = 5500000 - 5000 - 100000 + 2000000 - 700000,
          .receivables = 198000, .payables = 482000, .output_tax = 18000, .input_tax = 2000, .bank_charges = 5000,
          .sales_count = 1, .purchase_count = 1, .receipt_count = 3, .payment_count = 4,
          .receipts_amount = 2100000 + 2000000, .payments_amount = 1300000 + 5000 + 700000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        BalanceBooks fx;
        if (c.setup) c.setup(fx);
        EXPECT_EQ(dashboard_figures(fx.b, c.from, c.to), c.expected);
    }
}

// The dashboard's counts and amounts are those of the period's voucher list, less optional
// and cancelled vouchers: receipts and payments with and without a party, a party without
// lines of its own, flags written as an import may write them, other bases.
TEST(Figures, DashboardCountsAsTheVoucherList) {
    BalanceBooks fx;
    Books& b = fx.b;
    using kit::line_of;
    fx.post("Receipt", 20260502, {line_of(fx.commission, -5000), line_of(fx.cash, 5000)});
    // Ram is the party, but no line is on that ledger, so the amount falls back to the voucher's
    // own 7000.
    fx.post("Payment", 20260503, fx.rent, fx.cash, 7000, fx.ram);
    // Where the party has lines, the amount is the party's alone: 3000 + 2000 = 5000 for Shyam,
    // although 6000 left the bank.
    fx.post("Payment", 20260504, {line_of(fx.shyam, 3000), line_of(fx.rent, 1000), line_of(fx.shyam, 2000),
                                  line_of(fx.bank, -6000)}, fx.shyam);
    fx.post("Receipt", 20260505, {line_of(fx.bank, 9000), line_of(fx.ram, -9000)}, fx.ram);
    const int64_t unflagged = fx.post("Receipt", 20260506, fx.cash, fx.commission, 1100);
    // NULL is not equal to 0 in SQL, so a condition such as optional=0 would drop this voucher; it
    // has to count as an ordinary one.
    fx.co.exec("UPDATE vouchers SET optional=NULL, cancelled=NULL WHERE id=" + std::to_string(unflagged));
    const int64_t optional = fx.post("Payment", 20260507, fx.rent, fx.cash, 1300);
    fx.co.exec("UPDATE vouchers SET optional=1 WHERE id=" + std::to_string(optional));
    cancel_voucher(b, fx.post("Sales", 20260508, fx.ram, fx.sales, 1700, fx.ram));
    cancel_voucher(b, fx.post("Receipt", 20260509, fx.cash, fx.ram, 1900, fx.ram));
    fx.post("Sales", 20260510, fx.ram, fx.sales, 2300, fx.ram);
    fx.post("Journal", 20260511, fx.rent, fx.cash, 2900);
    fx.post("Contra", 20260512, fx.bank, fx.cash, 3100);

    for (const auto& [from, to] : {std::pair{20260401, 20260531}, std::pair{20260503, 20260506},
                                   std::pair{20250401, 20260430}, std::pair{20260601, 20260630}}) {
        SCOPED_TRACE(std::to_string(from) + " to " + std::to_string(to));
        DashFigures listed;
        // The list starts no earlier than the books do, the same limit the dashboard applies, so
        // both sides cover the same dates.
        for (const VoucherRow& v : list_vouchers(b, std::max(from, b.info.books_from), to, "", 0, 0)) {
            if (v.optional || v.cancelled) continue;
            const int64_t amount = std::max(v.debit, v.credit);
            if (v.base == "Sales") ++listed.sales_count;
            else if (v.base == "Purchase") ++listed.purchase_count;
            else if (v.base == "Receipt") {
                ++listed.receipt_count;
                listed.receipts_amount += amount;
            } else if (v.base == "Payment") {
                ++listed.payment_count;
                listed.payments_amount += amount;
            }
        }
        const DashFigures d = dashboard_figures(b, from, to);
        EXPECT_EQ(d.sales_count, listed.sales_count);
        EXPECT_EQ(d.purchase_count, listed.purchase_count);
        EXPECT_EQ(d.receipt_count, listed.receipt_count);
        EXPECT_EQ(d.payment_count, listed.payment_count);
        EXPECT_EQ(d.receipts_amount, listed.receipts_amount);
        EXPECT_EQ(d.payments_amount, listed.payments_amount);
    }
    // The figures themselves for May: receipts 50.00 + 90.00 + 11.00, payments 70.00 + 50.00.
    const DashFigures may = dashboard_figures(b, 20260501, 20260531);
    // Comparing with the list alone would pass if both sides were wrong in the same way, so May is
    // checked against fixed numbers too.
    EXPECT_EQ(may.sales_count, 1);
    EXPECT_EQ(may.receipt_count, 3);
    EXPECT_EQ(may.receipts_amount, 5000 + 9000 + 1100);
    EXPECT_EQ(may.payment_count, 2);
    EXPECT_EQ(may.payments_amount, 7000 + 5000);
}

TEST(Figures, WorkingCapital) {
    BalanceBooks fx;
    // Current assets 73,000.00 less current liabilities 5,000.00.
    EXPECT_EQ(working_capital(fx.b, 20260430), 6800000);
    // At an earlier date: openings 60,000.00 less what the 10th to 12th added and took.
    EXPECT_EQ(working_capital(fx.b, 20260412), 6000000 + 2500000 - 1500000);
    // Stock counts at its closing value.
    fx.stock_item("Soap", 10, 100);
    EXPECT_EQ(working_capital(fx.b, 20260430), 6900000);

    // Very many ledgers: the statement's text stays short however many there are.
    const int64_t debtors = fx.b.group_by_name("Sundry Debtors")->id;
    fx.co.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
               "INSERT INTO ledgers(name,grp,opening) SELECT 'Debtor '||i, " +
               std::to_string(debtors) + ", 100 FROM n");
    // SQLite refuses to prepare a statement longer than this on the connection. A list of 2000
    // ledger ids would not fit, since an id and its comma take at least two bytes and most take
    // more, so the sum has to be worked out without spelling out the ids.
    sqlite3_limit(fx.b.db.handle(), SQLITE_LIMIT_SQL_LENGTH, 4000);
    EXPECT_EQ(working_capital(fx.b, 20260430), 6900000 + 2000 * 100);
    EXPECT_EQ(working_capital(fx.b, 20260430), 6900000 + 2000 * 100);
}

TEST(Figures, NatureTotal) {
    BalanceBooks fx;
    const int64_t freight = fx.co.ledger("Freight In", "Direct Expenses");
    fx.post("Payment", 20260428, freight, fx.cash, 20000);
    const TotalsMap totals = all_ledger_totals(fx.b, 20260401, 20260430);
    std::vector<std::pair<int64_t, int64_t>> groups;
    // Freight gives a second group of direct expenses an amount: 15,000.00 + 200.00 = 15,200.00,
    // with the rent left out as an indirect expense. The vector receives a pair of group id and
    // amount for the groups that contribute.
    EXPECT_EQ(nature_total(fx.b, 'E', true, totals, 20260401, &groups), 1520000);
    const int64_t purchases = fx.b.group_by_name("Purchase Accounts")->id;
    const int64_t direct = fx.b.group_by_name("Direct Expenses")->id;
    EXPECT_EQ(groups, (std::vector<std::pair<int64_t, int64_t>>{{purchases, 1500000}, {direct, 20000}}));
    groups.clear();
    // Incomes are credits and so come out negative. The 1,000.00 of commission is counted, and the
    // sales, a direct income, are not.
    EXPECT_EQ(nature_total(fx.b, 'I', false, totals, 20260401, &groups), -100000);
    EXPECT_EQ(groups.size(), 1u);
    EXPECT_EQ(nature_total(fx.b, 'X', false, totals, 20260401), 0);
}

}
