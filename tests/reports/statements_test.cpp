// Balance Sheet and Profit & Loss A/c over the test company: the condensed and detailed
// forms, the closing stock inside "Current Assets", the profit before and within the
// period, the difference in opening balances, gross and nett losses and the padding of
// the trading part.
#include "core/save_masters.h"
#include "tests/reports/report_cases.h"

#include <gtest/gtest.h>

namespace {

using kit::BalanceBooks;

// Runs both statements through kit::run_cases and compares whole tables, so a changed row, order,
// figure or drill key shows up as a difference in the text. Each case starts from a new company,
// applies its setup if it has one, and then runs its request, so cases do not affect each other.
// The condensed and detailed cases share these April requests. Amounts given to post, ledger and
// set_opening are in hundredths with credits below zero, while the quantities and rates of stock
// are plain numbers: 100 pieces at 100 make 10,000.00.
const RQuery bs_april = kit::period_query("bs", 20260401, 20260430);
const RQuery pl_april = kit::period_query("pl", 20260401, 20260430);

// Works on its own copy of the request, so the shared April constants stay condensed for the cases
// that use them directly.
RQuery detailed(RQuery q)
{
    q.detailed = true;
    return q;
}

// Opening stock of 10,000.00 in a company whose ledger openings add up to zero.
void stock_only(BalanceBooks& fx) { fx.stock_item("Soap", 100, 100); }

// The trading company closes April with 55,000 in the bank, 3,000 in cash and 15,000 due from
// customers, 73,000 in all. Against that stand the owner's 60,000, suppliers' 5,000 and a profit
// of 8,000. Most setups disturb one of these figures. In case 4 a rent payment of 20,000 turns the
// profit into a loss of 12,000, which stays on the liabilities side as (-)12,000, and both totals
// fall to 53,000. In case 9 a receipt of 20,000 takes the customer from 15,000 debit to 5,000
// credit, so he joins the creditors and the empty Sundry Debtors row goes.
TEST(BalanceSheet, Cases) {
    // Each case gives the id, the request, the expected text, then the setup and the bare flag
    // where needed. The two sides must end on the same total. What is missing goes on the shorter
    // side as "Difference in opening balances": on the liabilities in case 3, where 10,000 of
    // opening stock has no credit against it, and on the assets in case 8, where the owner's
    // opening is 500 more than the assets cover. The detailed form also lists main groups without
    // a balance, with the amount left blank; the condensed form drops them.
    kit::run_cases({
        {"1 condensed", bs_april, R"(Balance Sheet
Test Traders  as at 30-Apr-26
[Liabilities 6l| 2r]
0b.. Capital Account|60,000.00 -> group:Capital Account
1.i.   Owner|60,000.00 -> ledger:Owner
0b.. Current Liabilities|5,000.00 -> group:Current Liabilities
1.i.   Sundry Creditors|5,000.00 -> group:Sundry Creditors
0b.. Profit & Loss A/c|8,000.00 -> pl:0
=Total|73,000.00
[Assets 6l| 2r]
0b.. Current Assets|73,000.00 -> group:Current Assets
1.i.   Bank Accounts|55,000.00 -> group:Bank Accounts
1.i.   Cash-in-Hand|3,000.00 -> group:Cash-in-Hand
1.i.   Sundry Debtors|15,000.00 -> group:Sundry Debtors
=Total|73,000.00
)"},
        {"2 detailed", detailed(bs_april), R"(Balance Sheet
Test Traders  as at 30-Apr-26
[Liabilities 6l| 2r]
0b.. Capital Account|60,000.00 -> group:Capital Account
1...   Owner|60,000.00 -> ledger:Owner
0b.. Loans (Liability)| -> group:Loans (Liability)
0b.. Current Liabilities|5,000.00 -> group:Current Liabilities
1...   Sundry Creditors|5,000.00 -> group:Sundry Creditors
2...     Shyam Traders|5,000.00 -> ledger:Shyam Traders
0b.. Branch / Divisions| -> group:Branch / Divisions
0b.. Suspense A/c| -> group:Suspense A/c
0b.. Profit & Loss A/c|8,000.00 -> pl:0
1...   Opening Balance|
1...   Current Period|8,000.00 -> pl:0
=Total|73,000.00
[Assets 6l| 2r]
0b.. Fixed Assets| -> group:Fixed Assets
0b.. Investments| -> group:Investments
0b.. Current Assets|73,000.00 -> group:Current Assets
1...   Bank Accounts|55,000.00 -> group:Bank Accounts
2...     State Bank|55,000.00 -> ledger:State Bank
1...   Cash-in-Hand|3,000.00 -> group:Cash-in-Hand
2...     Cash|3,000.00 -> ledger:Cash
1...   Sundry Debtors|15,000.00 -> group:Sundry Debtors
2...     Ram Stores|15,000.00 -> ledger:Ram Stores
0b.. Misc. Expenses (ASSET)| -> group:Misc. Expenses (ASSET)
=Total|73,000.00
)"},
        {"3 opening stock, no vouchers: the difference stands on the liabilities side", bs_april, R"(Balance Sheet
Test Traders  as at 30-Apr-26
[Liabilities 6l| 2r]
0b.. Profit & Loss A/c| -> pl:0
0.i. Difference in opening balances|10,000.00
=Total|10,000.00
[Assets 6l| 2r]
0b.. Current Assets|10,000.00 -> group:Current Assets
1.i.   Stock-in-Hand|10,000.00 -> group:Stock-in-Hand
=Total|10,000.00
)", stock_only,
         true},
        {"4 a net loss", bs_april, R"(Balance Sheet
Test Traders  as at 30-Apr-26
[Liabilities 6l| 2r]
0b.. Capital Account|60,000.00 -> group:Capital Account
1.i.   Owner|60,000.00 -> ledger:Owner
0b.. Current Liabilities|5,000.00 -> group:Current Liabilities
1.i.   Sundry Creditors|5,000.00 -> group:Sundry Creditors
0b.. Profit & Loss A/c|(-)12,000.00 -> pl:0
=Total|53,000.00
[Assets 6l| 2r]
0b.. Current Assets|53,000.00 -> group:Current Assets
1.i.   Bank Accounts|35,000.00 -> group:Bank Accounts
1.i.   Cash-in-Hand|3,000.00 -> group:Cash-in-Hand
1.i.   Sundry Debtors|15,000.00 -> group:Sundry Debtors
=Total|53,000.00
)",
         [](BalanceBooks& fx) { fx.post("Payment", 20260429, fx.rent, fx.bank, 2000000); }},
        {"5 without a Stock-in-Hand group the closing stock has its own line", bs_april, R"(Balance Sheet
Test Traders  as at 30-Apr-26
[Liabilities 6l| 2r]
0b.. Capital Account|60,000.00 -> group:Capital Account
1.i.   Owner|60,000.00 -> ledger:Owner
0b.. Current Liabilities|5,000.00 -> group:Current Liabilities
1.i.   Sundry Creditors|5,000.00 -> group:Sundry Creditors
0b.. Profit & Loss A/c|8,000.00 -> pl:0
0.i. Difference in opening balances|1,000.00
=Total|74,000.00
[Assets 6l| 2r]
0b.. Current Assets|74,000.00 -> group:Current Assets
1.i.   Bank Accounts|55,000.00 -> group:Bank Accounts
1.i.   Cash-in-Hand|3,000.00 -> group:Cash-in-Hand
1.i.   Sundry Debtors|15,000.00 -> group:Sundry Debtors
1...   Closing Stock|1,000.00 -> stock:0
=Total|74,000.00
)",
         [](BalanceBooks& fx) {
             // 10 pieces at 100 are 1,000.00 of stock, both opening and closing. No ledger opening
             // stands against them, hence the difference of 1,000.00 on the liabilities side and
             // totals of 74,000 instead of 73,000.
             fx.stock_item("Soap", 10, 100);
             // This is a copy of the group, so the rename below reaches the books only through
             // save_group. The lookup result is dereferenced at once: the group must still have
             // its old name here.
             Group g = *fx.b.group_by_name("Stock-in-Hand");
             // The statement finds the stock group by its name. With the name gone, the stock is
             // shown as "Closing Stock" directly under Current Assets, and its drill key leads to
             // the stock report and not to a group.
             g.name = "Inventory";
             save_group(fx.b, g);
         }},
        {"6 a later period: the profit before it and within it", detailed(kit::period_query("bs", 20260501, 20260531)),
         R"(Balance Sheet
Test Traders  as at 31-May-26
[Liabilities 6l| 2r]
0b.. Capital Account|60,000.00 -> group:Capital Account
1...   Owner|60,000.00 -> ledger:Owner
0b.. Loans (Liability)| -> group:Loans (Liability)
0b.. Current Liabilities|5,000.00 -> group:Current Liabilities
1...   Sundry Creditors|5,000.00 -> group:Sundry Creditors
2...     Shyam Traders|5,000.00 -> ledger:Shyam Traders
0b.. Branch / Divisions| -> group:Branch / Divisions
0b.. Suspense A/c| -> group:Suspense A/c
0b.. Profit & Loss A/c|8,500.00 -> pl:0
1...   Opening Balance|8,000.00
1...   Current Period|500.00 -> pl:0
=Total|73,500.00
[Assets 6l| 2r]
0b.. Fixed Assets| -> group:Fixed Assets
0b.. Investments| -> group:Investments
0b.. Current Assets|73,500.00 -> group:Current Assets
1...   Bank Accounts|55,000.00 -> group:Bank Accounts
2...     State Bank|55,000.00 -> ledger:State Bank
1...   Cash-in-Hand|3,500.00 -> group:Cash-in-Hand
2...     Cash|3,500.00 -> ledger:Cash
1...   Sundry Debtors|15,000.00 -> group:Sundry Debtors
2...     Ram Stores|15,000.00 -> ledger:Ram Stores
0b.. Misc. Expenses (ASSET)| -> group:Misc. Expenses (ASSET)
=Total|73,500.00
)", [](BalanceBooks& fx) { fx.post("Receipt", 20260510, fx.cash, fx.commission, 50000); }},
        {"7 a bare company, detailed", detailed(bs_april), R"(Balance Sheet
Test Traders  as at 30-Apr-26
[Liabilities 6l| 2r]
0b.. Capital Account| -> group:Capital Account
0b.. Loans (Liability)| -> group:Loans (Liability)
0b.. Current Liabilities| -> group:Current Liabilities
0b.. Branch / Divisions| -> group:Branch / Divisions
0b.. Suspense A/c| -> group:Suspense A/c
0b.. Profit & Loss A/c| -> pl:0
1...   Opening Balance|
1...   Current Period| -> pl:0
=Total|
[Assets 6l| 2r]
0b.. Fixed Assets| -> group:Fixed Assets
0b.. Investments| -> group:Investments
0b.. Current Assets| -> group:Current Assets
0b.. Misc. Expenses (ASSET)| -> group:Misc. Expenses (ASSET)
=Total|
)", {}, true},
        {"8 assets short of liabilities", bs_april, R"(Balance Sheet
Test Traders  as at 30-Apr-26
[Liabilities 6l| 2r]
0b.. Capital Account|60,500.00 -> group:Capital Account
1.i.   Owner|60,500.00 -> ledger:Owner
0b.. Current Liabilities|5,000.00 -> group:Current Liabilities
1.i.   Sundry Creditors|5,000.00 -> group:Sundry Creditors
0b.. Profit & Loss A/c|8,000.00 -> pl:0
=Total|73,500.00
[Assets 6l| 2r]
0b.. Current Assets|73,000.00 -> group:Current Assets
1.i.   Bank Accounts|55,000.00 -> group:Bank Accounts
1.i.   Cash-in-Hand|3,000.00 -> group:Cash-in-Hand
1.i.   Sundry Debtors|15,000.00 -> group:Sundry Debtors
0.i. Difference in opening balances|500.00
=Total|73,500.00
)",
         [](BalanceBooks& fx) { fx.set_opening(fx.owner, -6050000); }},
        {"9 a customer in credit stands under Current Liabilities", bs_april, R"(Balance Sheet
Test Traders  as at 30-Apr-26
[Liabilities 6l| 2r]
0b.. Capital Account|60,000.00 -> group:Capital Account
1.i.   Owner|60,000.00 -> ledger:Owner
0b.. Current Liabilities|10,000.00 -> group:Current Liabilities
1.i.   Sundry Creditors|10,000.00 -> group:Sundry Creditors
0b.. Profit & Loss A/c|8,000.00 -> pl:0
=Total|78,000.00
[Assets 6l| 2r]
0b.. Current Assets|78,000.00 -> group:Current Assets
1.i.   Bank Accounts|75,000.00 -> group:Bank Accounts
1.i.   Cash-in-Hand|3,000.00 -> group:Cash-in-Hand
=Total|78,000.00
)",
         [](BalanceBooks& fx) { fx.post("Receipt", 20260428, fx.bank, fx.ram, 2000000); }},
        {"10 detailed: a subgroup that nets to zero hides its ledgers; a bank in credit shows (-)",
         detailed(bs_april), R"(Balance Sheet
Test Traders  as at 30-Apr-26
[Liabilities 6l| 2r]
0b.. Capital Account|58,000.00 -> group:Capital Account
1...   Owner|58,000.00 -> ledger:Owner
0b.. Loans (Liability)| -> group:Loans (Liability)
0b.. Current Liabilities|5,000.00 -> group:Current Liabilities
1...   Sundry Creditors|5,000.00 -> group:Sundry Creditors
2...     Shyam Traders|5,000.00 -> ledger:Shyam Traders
0b.. Branch / Divisions| -> group:Branch / Divisions
0b.. Suspense A/c| -> group:Suspense A/c
0b.. Profit & Loss A/c|8,000.00 -> pl:0
1...   Opening Balance|
1...   Current Period|8,000.00 -> pl:0
=Total|71,000.00
[Assets 6l| 2r]
0b.. Fixed Assets| -> group:Fixed Assets
0b.. Investments| -> group:Investments
0b.. Current Assets|71,000.00 -> group:Current Assets
1...   Bank Accounts|53,000.00 -> group:Bank Accounts
2...     Overdrawn Bank|(-)2,000.00 -> ledger:Overdrawn Bank
2...     State Bank|55,000.00 -> ledger:State Bank
1...   Cash-in-Hand|3,000.00 -> group:Cash-in-Hand
2...     Cash|3,000.00 -> ledger:Cash
1...   Sundry Debtors|15,000.00 -> group:Sundry Debtors
2...     Ram Stores|15,000.00 -> ledger:Ram Stores
0b.. Misc. Expenses (ASSET)| -> group:Misc. Expenses (ASSET)
=Total|71,000.00
)",
         [](BalanceBooks& fx) {
             // The two deposits, 500.00 debit and 500.00 credit, cancel out. Their subgroup nets
             // to zero, so neither it nor the two ledgers get a line, even in the detailed form.
             fx.co.ledger("Deposit A", "Deposits (Asset)", 50000);
             fx.co.ledger("Deposit B", "Deposits (Asset)", -50000);
             // A bank with a credit of 2,000.00 is not moved to the liabilities as a party would
             // be. It stays among the banks as (-)2,000.00 and brings Bank Accounts from 55,000
             // down to 53,000.
             fx.co.ledger("Overdrawn Bank", "Bank Accounts", -200000);
             // The owner's opening credit is cut by the same 2,000.00, to 58,000.00, so the
             // openings still add up to zero. Without this step the sheet would gain a difference
             // line, and the case would no longer be about the bank alone.
             fx.set_opening(fx.owner, -6000000 + 200000);
         }},
    });
}

// The trading part comes first: sales of 25,000 less purchases of 15,000 leave a gross profit of
// 10,000, and both sides show 25,000. That profit is carried to the other side, where 1,000 of
// commission joins it; after 3,000 of rent the nett profit is 8,000 and both sides end on 11,000.
// In case 3 another 20,000 of purchases makes a gross loss of 10,000. The labels and sides swap,
// and the nett loss is 10,000 + 3,000 - 1,000 = 12,000.
TEST(ProfitAndLoss, Cases) {
    // A blank row fills the shorter trading side so that the subtotals of both sides stand on the
    // same row: in case 1 the left has purchases and gross profit, the right only sales and so one
    // blank. A result of exactly zero is labelled a profit, as the bare company of case 5 shows.
    // In case 7 a payment of 3,000 against commission leaves that income 2,000 in debit. It stays
    // on the income side as (-)2,000, and the nett profit is 10,000 - 2,000 - 3,000 = 5,000.
    kit::run_cases({
        {"1 condensed: the shorter trading side padded", pl_april, R"(Profit & Loss A/c
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l| 2r]
0b.. Purchase Accounts|15,000.00 -> group:Purchase Accounts
0b.. Gross Profit c/o|10,000.00
0b.h |25,000.00
0b.. Indirect Expenses|3,000.00 -> group:Indirect Expenses
0b.. Nett Profit|8,000.00
=Total|11,000.00
[Particulars 6l| 2r]
0b.. Sales Accounts|25,000.00 -> group:Sales Accounts
0... |
0b.h |25,000.00
0b.. Gross Profit b/f|10,000.00
0b.. Indirect Incomes|1,000.00 -> group:Indirect Incomes
=Total|11,000.00
)"},
        {"2 detailed: every group, its ledgers", detailed(pl_april), R"(Profit & Loss A/c
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l| 2r]
0b.. Purchase Accounts|15,000.00 -> group:Purchase Accounts
1...   Purchase|15,000.00 -> ledger:Purchase
0b.. Direct Expenses| -> group:Direct Expenses
0b.. Gross Profit c/o|10,000.00
0b.h |25,000.00
0b.. Indirect Expenses|3,000.00 -> group:Indirect Expenses
1...   Rent|3,000.00 -> ledger:Rent
0b.. Nett Profit|8,000.00
=Total|11,000.00
[Particulars 6l| 2r]
0b.. Sales Accounts|25,000.00 -> group:Sales Accounts
1...   Sales|25,000.00 -> ledger:Sales
0b.. Direct Incomes| -> group:Direct Incomes
0... |
0b.h |25,000.00
0b.. Gross Profit b/f|10,000.00
0b.. Indirect Incomes|1,000.00 -> group:Indirect Incomes
1...   Commission|1,000.00 -> ledger:Commission
=Total|11,000.00
)"},
        {"3 a gross loss", pl_april, R"(Profit & Loss A/c
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l| 2r]
0b.. Purchase Accounts|35,000.00 -> group:Purchase Accounts
0... |
0b.h |35,000.00
0b.. Gross Loss b/f|10,000.00
0b.. Indirect Expenses|3,000.00 -> group:Indirect Expenses
=Total|13,000.00
[Particulars 6l| 2r]
0b.. Sales Accounts|25,000.00 -> group:Sales Accounts
0b.. Gross Loss c/o|10,000.00
0b.h |35,000.00
0b.. Indirect Incomes|1,000.00 -> group:Indirect Incomes
0b.. Nett Loss|12,000.00
=Total|13,000.00
)",
         [](BalanceBooks& fx) { fx.post("Purchase", 20260426, fx.purchase, fx.shyam, 2000000, fx.shyam); }},
        {"4 opening and closing stock", pl_april, R"(Profit & Loss A/c
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l| 2r]
0b.. Opening Stock|1,000.00 -> stock:0
0b.. Purchase Accounts|15,000.00 -> group:Purchase Accounts
0b.. Gross Profit c/o|10,600.00
0b.h |26,600.00
0b.. Indirect Expenses|3,000.00 -> group:Indirect Expenses
0b.. Nett Profit|8,600.00
=Total|11,600.00
[Particulars 6l| 2r]
0b.. Sales Accounts|26,000.00 -> group:Sales Accounts
0b.. Closing Stock|600.00 -> stock:0
0... |
0b.h |26,600.00
0b.. Gross Profit b/f|10,600.00
0b.. Indirect Incomes|1,000.00 -> group:Indirect Incomes
=Total|11,600.00
)",
         [](BalanceBooks& fx) {
             // 10 pieces at 100 give the opening stock of 1,000.00, which stands on the left above
             // the purchases.
             const int64_t soap = fx.stock_item("Soap", 10, 100);
             // 4 pieces sold at 250 add 1,000.00 to sales, making 26,000, and leave 6 pieces at
             // the cost of 100, a closing stock of 600.00. Gross profit is 26,000 + 600 - 1,000 -
             // 15,000 = 10,600, and the nett profit 10,600 + 1,000 - 3,000 = 8,600.
             fx.sell(soap, 20260427, 4, 250);
         }},
        {"5 a bare company", pl_april, R"(Profit & Loss A/c
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l| 2r]
0b.. Gross Profit c/o|
0b.h |
0b.. Nett Profit|
=Total|
[Particulars 6l| 2r]
0... |
0b.h |
0b.. Gross Profit b/f|
=Total|
)", {}, true},
        {"6 a later period leaves the openings out", kit::period_query("pl", 20260501, 20260531), R"(Profit & Loss A/c
Test Traders  1-May-26 to 31-May-26
[Particulars 6l| 2r]
0b.. Gross Profit c/o|
0b.h |
0b.. Indirect Expenses|400.00 -> group:Indirect Expenses
=Total|400.00
[Particulars 6l| 2r]
0... |
0b.h |
0b.. Gross Profit b/f|
0b.. Nett Loss|400.00
=Total|400.00
)",
         [](BalanceBooks& fx) {
             // An opening credit of 700.00 on an income ledger. The statement for May must not
             // count it, nor April's sales, purchases and rent: only what was posted within the
             // period belongs there.
             fx.set_opening(fx.commission, -70000);
             // The one voucher of May: 400.00 of rent, which becomes the whole nett loss. The
             // gross profit lines are still printed, with blank amounts.
             fx.post("Payment", 20260505, fx.rent, fx.cash, 40000);
         }},
        {"7 an income group with a debit balance", pl_april, R"(Profit & Loss A/c
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l| 2r]
0b.. Purchase Accounts|15,000.00 -> group:Purchase Accounts
0b.. Gross Profit c/o|10,000.00
0b.h |25,000.00
0b.. Indirect Expenses|3,000.00 -> group:Indirect Expenses
0b.. Nett Profit|5,000.00
=Total|8,000.00
[Particulars 6l| 2r]
0b.. Sales Accounts|25,000.00 -> group:Sales Accounts
0... |
0b.h |25,000.00
0b.. Gross Profit b/f|10,000.00
0b.. Indirect Incomes|(-)2,000.00 -> group:Indirect Incomes
=Total|8,000.00
)",
         [](BalanceBooks& fx) { fx.post("Payment", 20260428, fx.commission, fx.cash, 300000); }},
    });
}

}
