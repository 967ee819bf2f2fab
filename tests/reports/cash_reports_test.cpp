// Cash/Bank Summary, Cash Flow and Ratio Analysis over the test company.
#include "tests/kit/vouchers.h"
#include "tests/reports/report_cases.h"

#include <gtest/gtest.h>

namespace {

using kit::BalanceBooks;
using kit::with;

// April is the busy month of the test company, so its figures are what the first case of each test
// checks. The queries are const and shared: a case that needs other options passes one through
// with(), whose lambda changes a copy and leaves the later cases unaffected.
const RQuery cb_april = kit::period_query("cashbank", 20260401, 20260430);
const RQuery cf_april = kit::period_query("cashflow", 20260401, 20260430);
const RQuery ratio_april = kit::period_query("ratio", 20260401, 20260430);

// Each case pairs a query with the whole expected report as text, so a changed column, row order,
// link or blank cell fails it. In the column heads the number is the width and the letter the
// alignment, "=" starts a total line, and "->" names what the row opens.
TEST(CashBankSummary, Cases) {
    // With every column on, opening plus net gives closing: 50,000.00 Dr and 8,000.00 Dr make
    // 58,000.00 Dr. The plain form puts that closing balance in Debit or Credit by its sign. A
    // cash ledger without figures still gets its row, with blank cells.
    kit::run_cases({
        {"1 cash and bank blocks", cb_april, R"(Cash/Bank Summary
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Cash-in-Hand|3,000.00|
0...   Cash|3,000.00| -> ledger:Cash
0b.. Bank Accounts|55,000.00|
0...   State Bank|55,000.00| -> ledger:State Bank
=Grand Total|58,000.00|
)"},
        {"2 every column", with(cb_april, [](RQuery& q) { q.c_open = q.c_trans = q.c_net = true; }), R"(Cash/Bank Summary
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Opening Balance 2r|Debit 2r|Credit 2r|Net Transactions 2r|Closing Balance 2r]
0b.. Cash-in-Hand|10,000.00 Dr|1,000.00|8,000.00|7,000.00 Cr|3,000.00 Dr
0...   Cash|10,000.00 Dr|1,000.00|8,000.00|7,000.00 Cr|3,000.00 Dr -> ledger:Cash
0b.. Bank Accounts|40,000.00 Dr|25,000.00|10,000.00|15,000.00 Dr|55,000.00 Dr
0...   State Bank|40,000.00 Dr|25,000.00|10,000.00|15,000.00 Dr|55,000.00 Dr -> ledger:State Bank
=Grand Total|50,000.00 Dr|26,000.00|18,000.00|8,000.00 Dr|58,000.00 Dr
)"},
        {"3 without bank ledgers: the cash block, a cash ledger without figures", cb_april, R"(Cash/Bank Summary
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Cash-in-Hand||
0...   Cash|| -> ledger:Cash
=Grand Total||
)", {}, true},
        {"4 an overdraft group placed under Bank Accounts is listed once", cb_april, R"(Cash/Bank Summary
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Cash-in-Hand|3,000.00|
0...   Cash|3,000.00| -> ledger:Cash
0b.. Bank Accounts|55,000.00|
0...   State Bank|55,000.00| -> ledger:State Bank
0b.. Bank OD A/c||2,500.00
0...   City Bank OD||2,500.00 -> ledger:City Bank OD
=Grand Total|58,000.00|2,500.00
)",
         [](BalanceBooks& fx) {
             // Amounts are in hundredths and a credit is negative, so -250000 is the 2,500.00
             // shown in the Credit column.
             const int64_t od = fx.co.ledger("City Bank OD", "Bank OD A/c", -250000);
             const int64_t accounts = fx.b.group_by_name("Bank Accounts")->id;
             // Once moved, the overdraft group can be reached both by itself and through its new
             // parent. The expected text has it once, as its own block, and Bank Accounts stays at
             // 55,000.00 instead of falling to 52,500.00.
             fx.co.exec("UPDATE groups SET parent=" + std::to_string(accounts) + " WHERE name='Bank OD A/c'");
             // The owner's credit opening shrinks by the overdraft's 2,500.00, so the opening
             // balances still add up to the same sum.
             fx.set_opening(fx.owner, -6000000 + 250000);
             (void)od;
         }},
        {"5 names with aliases", with(cb_april, [](RQuery& q) { q.names = 2; }), R"(Cash/Bank Summary
Test Traders  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Cash-in-Hand|3,000.00|
0...   Cash|3,000.00| -> ledger:Cash
0b.. Bank Accounts|55,000.00|
0...   State Bank (SBI)|55,000.00| -> ledger:State Bank
=Grand Total|58,000.00|
)",
         [](BalanceBooks& fx) {
             // The alias is set on a copy and stored through save_ledger. Only the row's label
             // gains "(SBI)"; its link keeps the plain ledger name.
             Ledger l = *fx.b.ledger_by_id(fx.bank);
             l.alias = "SBI";
             fx.b.save_ledger(l);
         }},
    });
}

// April's nett inflow, 21,000.00 less 13,000.00, is the same 8,000.00 that the Cash/Bank Summary
// shows as net transactions. The summary's debits and credits are each 5,000.00 higher, which
// leaves the difference alone.
TEST(CashFlow, Cases) {
    // The later cases use May, where the test company has no cash movement of its own, as case 2
    // shows. Whatever they list therefore comes from the vouchers they post. Empty totals are
    // blank, but the nett line still prints 0.00.
    kit::run_cases({
        {"1 receipts and payments by the other side's group; the contra adds nothing", cf_april, R"(Cash Flow Summary
Test Traders  1-Apr-26 to 30-Apr-26
[Inflow 6l| 2r]
0b.. Current Assets|20,000.00 -> group:Current Assets
0b.. Indirect Incomes|1,000.00 -> group:Indirect Incomes
=Total|21,000.00
[Outflow 6l| 2r]
0b.. Current Liabilities|10,000.00 -> group:Current Liabilities
0b.. Indirect Expenses|3,000.00 -> group:Indirect Expenses
=Total|13,000.00
note: Nett Inflow: 8,000.00
)"},
        {"2 no cash movement", kit::period_query("cashflow", 20260501, 20260531), R"(Cash Flow Summary
Test Traders  1-May-26 to 31-May-26
[Inflow 6l| 2r]
=Total|
[Outflow 6l| 2r]
=Total|
note: Nett Inflow: 0.00
)"},
        {"3 a cash sale with expenses paid out of it", kit::period_query("cashflow", 20260501, 20260531), R"(Cash Flow Summary
Test Traders  1-May-26 to 31-May-26
[Inflow 6l| 2r]
0b.. Sales Accounts|150.00 -> group:Sales Accounts
=Total|150.00
[Outflow 6l| 2r]
0b.. Indirect Expenses|50.00 -> group:Indirect Expenses
=Total|50.00
note: Nett Inflow: 100.00
)",
         [](BalanceBooks& fx) {
             // One voucher feeds both sides. The 100.00 of cash is shared over entries summing to
             // -100.00: sales takes -150/-100 of it, an inflow of 150.00, and rent takes 50/-100,
             // an outflow of 50.00.
             fx.post("Receipt", 20260505,
                     {kit::line_of(fx.cash, 10000), kit::line_of(fx.sales, -15000), kit::line_of(fx.rent, 5000)});
         }},
        {"4 a receipt credited to the Profit & Loss A/c", kit::period_query("cashflow", 20260501, 20260531), R"(Cash Flow Summary
Test Traders  1-May-26 to 31-May-26
[Inflow 6l| 2r]
0b.. Profit & Loss A/c|700.00
=Total|700.00
[Outflow 6l| 2r]
=Total|
note: Nett Inflow: 700.00
)",
         [](BalanceBooks& fx) {
             // This ledger is reported under its own name instead of a primary group's, so its row
             // has no group link.
             fx.post("Receipt", 20260505, fx.cash, fx.b.ledger_by_name("Profit & Loss A/c")->id, 70000);
         }},
        {"5 a group whose inflows and outflows cancel out has no line",
         kit::period_query("cashflow", 20260501, 20260531), R"(Cash Flow Summary
Test Traders  1-May-26 to 31-May-26
[Inflow 6l| 2r]
=Total|
[Outflow 6l| 2r]
=Total|
note: Nett Inflow: 0.00
)",
         [](BalanceBooks& fx) {
             // The receipt and the payment go through the same party, so its group gets +400.00
             // and -400.00 and drops out. Netting is by group over the period; voucher by voucher,
             // 400.00 would stand on both sides.
             fx.post("Receipt", 20260505, fx.cash, fx.ram, 40000);
             fx.post("Payment", 20260506, fx.ram, fx.cash, 40000);
             // No cash or bank ledger is touched here, so neither the rent nor the other party may
             // show up.
             fx.post("Journal", 20260507, fx.rent, fx.shyam, 40000);
         }},
    });
}

// April's ratios follow from the groups above them: current assets of 73,000.00 over 5,000.00 owed
// give 14.60, gross profit is 10,000.00 of 25,000.00 sales, and 15,000.00 of debtors against those
// sales over 30 days gives 18 days.
TEST(RatioAnalysis, Cases) {
    // A ratio whose divisor is zero prints "-", while receivables turnover prints 0 days. Stock of
    // 1,000.00 in case 3 raises the current ratio to 14.80 but not the quick ratio, and turns
    // inventory turnover from "-" into 0.00.
    kit::run_cases({
        {"1 April", ratio_april, R"(Ratio Analysis
Test Traders  1-Apr-26 to 30-Apr-26
[Principal Groups 6l| 3r]
0... Working Capital|68,000.00
0... Cash-in-Hand|3,000.00
0... Bank Accounts|55,000.00
0... Sundry Debtors|15,000.00
0... Sundry Creditors|5,000.00
0... Sales Accounts|25,000.00
0... Purchase Accounts|15,000.00
0... Stock-in-Hand|0.00
0... Nett Profit|8,000.00
[Principal Ratios 6l| 3r]
0... Current Ratio|14.60 : 1
0... Quick Ratio|14.60 : 1
0... Debt/Equity Ratio|0.07 : 1
0... Gross Profit %|40.00 %
0... Nett Profit %|32.00 %
0... Operating Cost %|68.00 %
0... Recv. Turnover in days|18 days
0... Return on Investment %|11.76 %
0... Inventory Turnover|-
)"},
        {"2 without sales or stock", kit::period_query("ratio", 20260501, 20260501), R"(Ratio Analysis
Test Traders  1-May-26 to 1-May-26
[Principal Groups 6l| 3r]
0... Working Capital|0.00
0... Cash-in-Hand|0.00
0... Bank Accounts|0.00
0... Sundry Debtors|0.00
0... Sundry Creditors|0.00
0... Sales Accounts|0.00
0... Purchase Accounts|0.00
0... Stock-in-Hand|0.00
0... Nett Profit|0.00
[Principal Ratios 6l| 3r]
0... Current Ratio|-
0... Quick Ratio|-
0... Debt/Equity Ratio|-
0... Gross Profit %|-
0... Nett Profit %|-
0... Operating Cost %|-
0... Recv. Turnover in days|0 days
0... Return on Investment %|-
0... Inventory Turnover|-
)", {}, true},
        {"3 without sales, with stock", kit::period_query("ratio", 20260501, 20260531), R"(Ratio Analysis
Test Traders  1-May-26 to 31-May-26
[Principal Groups 6l| 3r]
0... Working Capital|69,000.00
0... Cash-in-Hand|3,000.00
0... Bank Accounts|55,000.00
0... Sundry Debtors|15,000.00
0... Sundry Creditors|5,000.00
0... Sales Accounts|0.00
0... Purchase Accounts|0.00
0... Stock-in-Hand|1,000.00
0... Nett Profit|0.00
[Principal Ratios 6l| 3r]
0... Current Ratio|14.80 : 1
0... Quick Ratio|14.60 : 1
0... Debt/Equity Ratio|0.08 : 1
0... Gross Profit %|-
0... Nett Profit %|-
0... Operating Cost %|-
0... Recv. Turnover in days|0 days
0... Return on Investment %|0.00 %
0... Inventory Turnover|0.00 : 1
)",
         [](BalanceBooks& fx) { fx.stock_item("Soap", 10, 100); }},
    });
}

}
