// Trial Balance over the test company: the column switches, the detailed tree, the
// opening stock, the earlier years' profit, the difference in opening balances, the
// naming modes and the party regrouping of the run.
#include "core/save_masters.h"
#include "tests/reports/report_cases.h"

#include <gtest/gtest.h>

namespace {

using kit::BalanceBooks;
using kit::with;

// Runs the trial balance against a small company and compares the whole report as text. A case
// pairs a query with the expected dump, and some add a setup step that changes the books before
// the report is made. Most queries start from this April period, with dates written as yyyymmdd
// numbers, and switch on more through a small lambda. Amounts in setup code are paise with credit
// negative, while the expected texts show rupees.
const RQuery april = kit::period_query("tb", 20260401, 20260430);

// The base figures are worth knowing before changing any case. Debits are 73,000 + 15,000 + 3,000
// and credits 60,000 + 5,000 + 25,000 + 1,000, both 91,000.00. Case 3 shows how one line comes
// about: Current Assets opens at 60,000 Dr, takes 51,000 debit and 38,000 credit, so nets 13,000
// Dr and closes at 73,000 Dr. Its opening, net and closing totals are blank because debit and
// credit cancel to zero. Changing a base voucher or opening therefore means updating nearly all
// the texts.
TEST(TrialBalance, Cases) {
    // The fields are the name, query, expected text, an optional setup and an optional flag for a
    // bare company. Setups must not leak between cases: case 6 sets the owner's opening to 55,000
    // Cr, leaving a 5,000.00 credit difference, yet case 7 expects 60,000.00 again. In case 7
    // income of 26,000 less costs of 18,000 becomes the 8,000.00 profit line. In case 10 a
    // 20,000.00 receipt turns 15,000 Dr into 5,000 Cr, so Ram Stores moves to Sundry Creditors and
    // the total becomes 96,000.00.
    kit::run_cases({
        {"1 closing balances as Debit and Credit", april, R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Capital Account||60,000.00 -> group:Capital Account
0b.. Current Liabilities||5,000.00 -> group:Current Liabilities
0b.. Current Assets|73,000.00| -> group:Current Assets
0b.. Sales Accounts||25,000.00 -> group:Sales Accounts
0b.. Indirect Incomes||1,000.00 -> group:Indirect Incomes
0b.. Purchase Accounts|15,000.00| -> group:Purchase Accounts
0b.. Indirect Expenses|3,000.00| -> group:Indirect Expenses
=Grand Total|91,000.00|91,000.00
)"},
        {"2 detailed: every group, the tree beneath, the same grand total",
         with(april, [](RQuery& q) { q.detailed = true; }), R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Capital Account||60,000.00 -> group:Capital Account
1...   Reserves & Surplus|| -> group:Reserves & Surplus
1...   Owner||60,000.00 -> ledger:Owner
0b.. Loans (Liability)|| -> group:Loans (Liability)
1...   Bank OD A/c|| -> group:Bank OD A/c
1...   Secured Loans|| -> group:Secured Loans
1...   Unsecured Loans|| -> group:Unsecured Loans
0b.. Current Liabilities||5,000.00 -> group:Current Liabilities
1...   Duties & Taxes|| -> group:Duties & Taxes
1...   Provisions|| -> group:Provisions
1...   Sundry Creditors||5,000.00 -> group:Sundry Creditors
2...     Shyam Traders||5,000.00 -> ledger:Shyam Traders
0b.. Branch / Divisions|| -> group:Branch / Divisions
0b.. Suspense A/c|| -> group:Suspense A/c
0b.. Fixed Assets|| -> group:Fixed Assets
0b.. Investments|| -> group:Investments
0b.. Current Assets|73,000.00| -> group:Current Assets
1...   Bank Accounts|55,000.00| -> group:Bank Accounts
2...     State Bank|55,000.00| -> ledger:State Bank
1...   Cash-in-Hand|3,000.00| -> group:Cash-in-Hand
2...     Cash|3,000.00| -> ledger:Cash
1...   Deposits (Asset)|| -> group:Deposits (Asset)
1...   Loans & Advances (Asset)|| -> group:Loans & Advances (Asset)
1...   Stock-in-Hand|| -> group:Stock-in-Hand
1...   Sundry Debtors|15,000.00| -> group:Sundry Debtors
2...     Ram Stores|15,000.00| -> ledger:Ram Stores
0b.. Misc. Expenses (ASSET)|| -> group:Misc. Expenses (ASSET)
0b.. Sales Accounts||25,000.00 -> group:Sales Accounts
1...   Sales||25,000.00 -> ledger:Sales
0b.. Direct Incomes|| -> group:Direct Incomes
0b.. Indirect Incomes||1,000.00 -> group:Indirect Incomes
1...   Commission||1,000.00 -> ledger:Commission
0b.. Purchase Accounts|15,000.00| -> group:Purchase Accounts
1...   Purchase|15,000.00| -> ledger:Purchase
0b.. Direct Expenses|| -> group:Direct Expenses
0b.. Indirect Expenses|3,000.00| -> group:Indirect Expenses
1...   Rent|3,000.00| -> ledger:Rent
=Grand Total|91,000.00|91,000.00
)"},
        {"3 every column", with(april, [](RQuery& q) { q.c_open = q.c_trans = q.c_net = true; }), R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Opening Balance 2r|Debit 2r|Credit 2r|Net Transactions 2r|Closing Balance 2r]
0b.. Capital Account|60,000.00 Cr||||60,000.00 Cr -> group:Capital Account
0b.. Current Liabilities||10,000.00|15,000.00|5,000.00 Cr|5,000.00 Cr -> group:Current Liabilities
0b.. Current Assets|60,000.00 Dr|51,000.00|38,000.00|13,000.00 Dr|73,000.00 Dr -> group:Current Assets
0b.. Sales Accounts|||25,000.00|25,000.00 Cr|25,000.00 Cr -> group:Sales Accounts
0b.. Indirect Incomes|||1,000.00|1,000.00 Cr|1,000.00 Cr -> group:Indirect Incomes
0b.. Purchase Accounts||15,000.00||15,000.00 Dr|15,000.00 Dr -> group:Purchase Accounts
0b.. Indirect Expenses||3,000.00||3,000.00 Dr|3,000.00 Dr -> group:Indirect Expenses
=Grand Total||79,000.00|79,000.00||
)"},
        {"4 net alone", with(april, [](RQuery& q) { q.c_net = true; q.c_close = false; }), R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Net Transactions 2r]
0b.. Capital Account| -> group:Capital Account
0b.. Current Liabilities|5,000.00 Cr -> group:Current Liabilities
0b.. Current Assets|13,000.00 Dr -> group:Current Assets
0b.. Sales Accounts|25,000.00 Cr -> group:Sales Accounts
0b.. Indirect Incomes|1,000.00 Cr -> group:Indirect Incomes
0b.. Purchase Accounts|15,000.00 Dr -> group:Purchase Accounts
0b.. Indirect Expenses|3,000.00 Dr -> group:Indirect Expenses
=Grand Total|
)"},
        {"5 net and closing", with(april, [](RQuery& q) { q.c_net = true; }), R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Net Transactions 2r|Closing Balance 2r]
0b.. Capital Account||60,000.00 Cr -> group:Capital Account
0b.. Current Liabilities|5,000.00 Cr|5,000.00 Cr -> group:Current Liabilities
0b.. Current Assets|13,000.00 Dr|73,000.00 Dr -> group:Current Assets
0b.. Sales Accounts|25,000.00 Cr|25,000.00 Cr -> group:Sales Accounts
0b.. Indirect Incomes|1,000.00 Cr|1,000.00 Cr -> group:Indirect Incomes
0b.. Purchase Accounts|15,000.00 Dr|15,000.00 Dr -> group:Purchase Accounts
0b.. Indirect Expenses|3,000.00 Dr|3,000.00 Dr -> group:Indirect Expenses
=Grand Total||
)"},
        {"6 openings that do not agree", april, R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Capital Account||55,000.00 -> group:Capital Account
0b.. Current Liabilities||5,000.00 -> group:Current Liabilities
0b.. Current Assets|73,000.00| -> group:Current Assets
0b.. Sales Accounts||25,000.00 -> group:Sales Accounts
0b.. Indirect Incomes||1,000.00 -> group:Indirect Incomes
0b.. Purchase Accounts|15,000.00| -> group:Purchase Accounts
0b.. Indirect Expenses|3,000.00| -> group:Indirect Expenses
0.i. Difference in opening balances||5,000.00
=Grand Total|91,000.00|91,000.00
)",
         [](BalanceBooks& fx) { fx.set_opening(fx.owner, -5500000); }},
        {"7 the second year carries the first year's profit", kit::period_query("tb", 20270401, 20280331), R"(Trial Balance
Test Traders  1-Apr-27 to 31-Mar-28
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Capital Account||60,000.00 -> group:Capital Account
0b.. Current Liabilities||5,000.00 -> group:Current Liabilities
0b.. Current Assets|73,000.00| -> group:Current Assets
0b.. Profit & Loss A/c||8,000.00 -> pl:0
=Grand Total|73,000.00|73,000.00
)"},
        {"8 a from date before the year's start takes the earlier year", kit::period_query("tb", 20270331, 20270430),
         R"(Trial Balance
Test Traders  31-Mar-27 to 30-Apr-27
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Capital Account||60,000.00 -> group:Capital Account
0b.. Current Liabilities||5,000.00 -> group:Current Liabilities
0b.. Current Assets|73,000.00| -> group:Current Assets
0b.. Sales Accounts||25,000.00 -> group:Sales Accounts
0b.. Indirect Incomes||1,000.00 -> group:Indirect Incomes
0b.. Purchase Accounts|15,000.00| -> group:Purchase Accounts
0b.. Indirect Expenses|3,000.00| -> group:Indirect Expenses
=Grand Total|91,000.00|91,000.00
)"},
        {"9 opening stock", april, R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Capital Account||60,000.00 -> group:Capital Account
0b.. Current Liabilities||5,000.00 -> group:Current Liabilities
0b.. Current Assets|73,000.00| -> group:Current Assets
0b.. Sales Accounts||25,000.00 -> group:Sales Accounts
0b.. Indirect Incomes||1,000.00 -> group:Indirect Incomes
0b.. Purchase Accounts|15,000.00| -> group:Purchase Accounts
0b.. Indirect Expenses|3,000.00| -> group:Indirect Expenses
0b.. Opening Stock|1,000.00| -> stock:0
0.i. Difference in opening balances||1,000.00
=Grand Total|92,000.00|92,000.00
)", [](BalanceBooks& fx) { fx.stock_item("Soap", 10, 100); }},
        {"10 a customer in credit stands under Sundry Creditors",
         with(april, [](RQuery& q) { q.detailed = true; }), R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Capital Account||60,000.00 -> group:Capital Account
1...   Reserves & Surplus|| -> group:Reserves & Surplus
1...   Owner||60,000.00 -> ledger:Owner
0b.. Loans (Liability)|| -> group:Loans (Liability)
1...   Bank OD A/c|| -> group:Bank OD A/c
1...   Secured Loans|| -> group:Secured Loans
1...   Unsecured Loans|| -> group:Unsecured Loans
0b.. Current Liabilities||10,000.00 -> group:Current Liabilities
1...   Duties & Taxes|| -> group:Duties & Taxes
1...   Provisions|| -> group:Provisions
1...   Sundry Creditors||10,000.00 -> group:Sundry Creditors
2...     Ram Stores||5,000.00 -> ledger:Ram Stores
2...     Shyam Traders||5,000.00 -> ledger:Shyam Traders
0b.. Branch / Divisions|| -> group:Branch / Divisions
0b.. Suspense A/c|| -> group:Suspense A/c
0b.. Fixed Assets|| -> group:Fixed Assets
0b.. Investments|| -> group:Investments
0b.. Current Assets|78,000.00| -> group:Current Assets
1...   Bank Accounts|75,000.00| -> group:Bank Accounts
2...     State Bank|75,000.00| -> ledger:State Bank
1...   Cash-in-Hand|3,000.00| -> group:Cash-in-Hand
2...     Cash|3,000.00| -> ledger:Cash
1...   Deposits (Asset)|| -> group:Deposits (Asset)
1...   Loans & Advances (Asset)|| -> group:Loans & Advances (Asset)
1...   Stock-in-Hand|| -> group:Stock-in-Hand
1...   Sundry Debtors|| -> group:Sundry Debtors
0b.. Misc. Expenses (ASSET)|| -> group:Misc. Expenses (ASSET)
0b.. Sales Accounts||25,000.00 -> group:Sales Accounts
1...   Sales||25,000.00 -> ledger:Sales
0b.. Direct Incomes|| -> group:Direct Incomes
0b.. Indirect Incomes||1,000.00 -> group:Indirect Incomes
1...   Commission||1,000.00 -> ledger:Commission
0b.. Purchase Accounts|15,000.00| -> group:Purchase Accounts
1...   Purchase|15,000.00| -> ledger:Purchase
0b.. Direct Expenses|| -> group:Direct Expenses
0b.. Indirect Expenses|3,000.00| -> group:Indirect Expenses
1...   Rent|3,000.00| -> ledger:Rent
=Grand Total|96,000.00|96,000.00
)",
         [](BalanceBooks& fx) { fx.post("Receipt", 20260428, fx.bank, fx.ram, 2000000); }},
        {"11 aliases", with(april, [](RQuery& q) { q.names = 2; q.detailed = true; }), R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Capital Account||60,000.00 -> group:Capital Account
1...   Reserves & Surplus|| -> group:Reserves & Surplus
1...   Owner||60,000.00 -> ledger:Owner
0b.. Loans (Liability)|| -> group:Loans (Liability)
1...   Bank OD A/c|| -> group:Bank OD A/c
1...   Secured Loans|| -> group:Secured Loans
1...   Unsecured Loans|| -> group:Unsecured Loans
0b.. Current Liabilities||5,000.00 -> group:Current Liabilities
1...   Duties & Taxes|| -> group:Duties & Taxes
1...   Provisions|| -> group:Provisions
1...   Sundry Creditors||5,000.00 -> group:Sundry Creditors
2...     Shyam Traders||5,000.00 -> ledger:Shyam Traders
0b.. Branch / Divisions|| -> group:Branch / Divisions
0b.. Suspense A/c|| -> group:Suspense A/c
0b.. Fixed Assets|| -> group:Fixed Assets
0b.. Investments|| -> group:Investments
0b.. Current Assets|73,000.00| -> group:Current Assets
1...   Bank Accounts|55,000.00| -> group:Bank Accounts
2...     State Bank|55,000.00| -> ledger:State Bank
1...   Cash-in-Hand|3,000.00| -> group:Cash-in-Hand
2...     Cash|3,000.00| -> ledger:Cash
1...   Deposits (Asset)|| -> group:Deposits (Asset)
1...   Loans & Advances (Asset)|| -> group:Loans & Advances (Asset)
1...   Stock-in-Hand|| -> group:Stock-in-Hand
1...   Sundry Debtors (SD)|15,000.00| -> group:Sundry Debtors
2...     Ram Stores (RK)|15,000.00| -> ledger:Ram Stores
0b.. Misc. Expenses (ASSET)|| -> group:Misc. Expenses (ASSET)
0b.. Sales Accounts||25,000.00 -> group:Sales Accounts
1...   Sales||25,000.00 -> ledger:Sales
0b.. Direct Incomes|| -> group:Direct Incomes
0b.. Indirect Incomes||1,000.00 -> group:Indirect Incomes
1...   Commission||1,000.00 -> ledger:Commission
0b.. Purchase Accounts|15,000.00| -> group:Purchase Accounts
1...   Purchase|15,000.00| -> ledger:Purchase
0b.. Direct Expenses|| -> group:Direct Expenses
0b.. Indirect Expenses|3,000.00| -> group:Indirect Expenses
1...   Rent|3,000.00| -> ledger:Rent
=Grand Total|91,000.00|91,000.00
)",
         [](BalanceBooks& fx) {
             // Works on a copy of the group, so the other fields go back as they were when it is
             // saved. The name must match an existing group exactly, because the lookup result is
             // dereferenced at once.
             Group g = *fx.b.group_by_name("Sundry Debtors");
             // With names = 2 the label becomes "Sundry Debtors (SD)", while a group without an
             // alias keeps its plain name. The drill text still reads "group:Sundry Debtors",
             // since the dump looks the name up from the id. Ram Stores shows (RK) without any
             // setup here, so that alias comes with the test company.
             g.alias = "SD";
             // Until this call the alias exists just in the local copy, and the report would print
             // the plain group name.
             save_group(fx.b, g);
         }},
        {"12 a bare company", april, R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
=Grand Total||
)", {}, true},
        {"13 a ledger without a group that is not reserved counts at the top", april, R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Capital Account||60,000.00 -> group:Capital Account
0b.. Current Liabilities||5,000.00 -> group:Current Liabilities
0b.. Current Assets|73,000.00| -> group:Current Assets
0b.. Sales Accounts||25,000.00 -> group:Sales Accounts
0b.. Indirect Incomes||1,000.00 -> group:Indirect Incomes
0b.. Purchase Accounts|15,000.00| -> group:Purchase Accounts
0b.. Indirect Expenses|3,000.00| -> group:Indirect Expenses
0... Loose Ledger|123.00| -> ledger:Loose Ledger
0.i. Difference in opening balances||123.00
=Grand Total|91,123.00|91,123.00
)",
         [](BalanceBooks& fx) {
             // Writes the row by SQL with grp 0, so the ledger belongs to no group. The opening of
             // 12300 paise is 123.00 on the debit side. The ledger then gets a line of its own at
             // level 0, not bold as the group lines are, and with a ledger drill key. No other
             // opening balances it, so a 123.00 credit difference appears and both totals rise
             // from 91,000.00 to 91,123.00.
             fx.co.exec("INSERT INTO ledgers(name,grp,opening) VALUES('Loose Ledger',0,12300)");
         }},
        {"14 a group whose movements cancel out has no line under split closing", april, R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Capital Account||60,000.00 -> group:Capital Account
0b.. Current Liabilities||5,000.00 -> group:Current Liabilities
0b.. Current Assets|73,000.00| -> group:Current Assets
0b.. Sales Accounts||25,000.00 -> group:Sales Accounts
0b.. Indirect Incomes||1,000.00 -> group:Indirect Incomes
0b.. Purchase Accounts|15,000.00| -> group:Purchase Accounts
0b.. Indirect Expenses|3,000.00| -> group:Indirect Expenses
=Grand Total|91,000.00|91,000.00
)",
         [](BalanceBooks& fx) {
             // The base company has nothing under Suspense A/c, so this new ledger alone decides
             // whether the group gets a line. It has no opening balance, which leaves the two
             // journals below as its whole movement.
             const int64_t suspense = fx.co.ledger("Suspense", "Suspense A/c");
             // Debits Suspense and credits Cash with 10000 paise, 100.00. Both journal dates must
             // lie inside April; if one fell after the 30th, the group would close at 100.00 and
             // gain a line.
             fx.post("Journal", 20260426, suspense, fx.cash, 10000);
             // The reverse entry brings both ledgers back to where they were. Suspense closes at
             // zero, and with Debit and Credit showing closing balances alone its line would be
             // blank, so it is left out. The text is therefore the same as in case 1, with Current
             // Assets still at 73,000.00.
             fx.post("Journal", 20260427, fx.cash, suspense, 10000);
         }},
        {"15 ... but has one with the transaction columns", with(april, [](RQuery& q) { q.c_trans = true; }), R"(Trial Balance
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r|Closing Balance 2r]
0b.. Capital Account|||60,000.00 Cr -> group:Capital Account
0b.. Current Liabilities|10,000.00|15,000.00|5,000.00 Cr -> group:Current Liabilities
0b.. Suspense A/c|100.00|100.00| -> group:Suspense A/c
0b.. Current Assets|51,100.00|38,100.00|73,000.00 Dr -> group:Current Assets
0b.. Sales Accounts||25,000.00|25,000.00 Cr -> group:Sales Accounts
0b.. Indirect Incomes||1,000.00|1,000.00 Cr -> group:Indirect Incomes
0b.. Purchase Accounts|15,000.00||15,000.00 Dr -> group:Purchase Accounts
0b.. Indirect Expenses|3,000.00||3,000.00 Dr -> group:Indirect Expenses
=Grand Total|79,200.00|79,200.00|
)",
         [](BalanceBooks& fx) {
             // Repeats the setup of case 14 on purpose: the books are the same and the query alone
             // differs, so the extra line can come from nothing but the transaction columns. Keep
             // the two setups in step.
             const int64_t suspense = fx.co.ledger("Suspense", "Suspense A/c");
             // Adds 100.00 to the debit side of Suspense and to the credit side of Current Assets,
             // where Cash belongs, taking the latter from 38,000.00 to 38,100.00.
             fx.post("Journal", 20260426, suspense, fx.cash, 10000);
             // Swaps the sides, so Suspense shows 100.00 in both columns with a blank closing
             // cell. Current Assets debits go from 51,000.00 to 51,100.00 while its closing stays
             // at 73,000.00 Dr. The totals count the two journals in full, without netting them:
             // 79,000 + 100 + 100 is 79,200.00 on both sides.
             fx.post("Journal", 20260427, fx.cash, suspense, 10000);
         }},
    });
}

}
