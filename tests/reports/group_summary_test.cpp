// Group Summary over the test company: direct subgroups and ledgers, the detailed tree,
// the closing stock line of a group holding the stock-in-hand, naming modes, the top of
// the chart, a group that is not there, and parties filed by their balance for the run.
#include "core/save_masters.h"
#include "tests/reports/report_cases.h"

#include <gtest/gtest.h>

namespace {

using kit::BalanceBooks;
using kit::with;

// The summary of the named group in April.
RQuery summary(Books& b, const char* group)
{
    RQuery q = kit::period_query("group", 20260401, 20260430);
    const Group* g = b.group_by_name(group);
    // An unknown name leaves id 0 instead of following a null pointer.
    q.id = g ? g->id : 0;
    return q;
}

// The expected rows open with their depth: 0 for what stands directly under the group, 1 for the
// ledgers that the detailed form lists inside a subgroup. The grand total adds the depth 0 rows
// alone, so case 2 keeps the 73,000.00 of case 1 although State Bank's 55,000.00 is printed twice,
// in its group's row and in its own.
TEST(GroupSummary, Cases) {
    // Group ids are the same in every new company.
    BalanceBooks probe(true);
    Books& b = probe.b;
    const RQuery ca = summary(b, "Current Assets");
    const RQuery debtors = summary(b, "Sundry Debtors");
    // Parties are listed by the side of their balance. In case 7 a receipt of 20,000.00 turns
    // Ram's 15,000.00 debit into 5,000.00 credit, so the ledger joins Shyam's under Sundry
    // Creditors, and in case 8 Sundry Debtors has no rows left.
    const RQuery creditors = summary(b, "Sundry Creditors");

    // Case 10 chooses no group and gets the top-level ones: 73,000.00 + 15,000.00 + 3,000.00 in
    // debit meets 60,000.00 + 5,000.00 + 25,000.00 + 1,000.00 in credit, 91,000.00 on both sides.
    // An id with no group behind it, as in case 11, gives an empty summary and not the top of the
    // chart. In case 12 the net column is debit less credit: Cash has 1,000.00 - 8,000.00 =
    // 7,000.00 Cr and so closes at 3,000.00 Dr.
    kit::run_cases({
        {"1 Current Assets", ca, R"(Group Summary
Current Assets  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Bank Accounts|55,000.00| -> group:Bank Accounts
0b.. Cash-in-Hand|3,000.00| -> group:Cash-in-Hand
0b.. Sundry Debtors|15,000.00| -> group:Sundry Debtors
=Grand Total|73,000.00|
)"},
        {"2 Current Assets, detailed", with(ca, [](RQuery& q) { q.detailed = true; }), R"(Group Summary
Current Assets  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Bank Accounts|55,000.00| -> group:Bank Accounts
1...   State Bank|55,000.00| -> ledger:State Bank
0b.. Cash-in-Hand|3,000.00| -> group:Cash-in-Hand
1...   Cash|3,000.00| -> ledger:Cash
0b.. Sundry Debtors|15,000.00| -> group:Sundry Debtors
1...   Ram Stores|15,000.00| -> ledger:Ram Stores
=Grand Total|73,000.00|
)"},
        {"3 closing stock above the opening stock",
         with(ca, [](RQuery& q) { q.c_trans = q.c_close = true; }), R"(Group Summary
Current Assets  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r|Closing Balance 2r]
0b.. Bank Accounts|25,000.00|10,000.00|55,000.00 Dr -> group:Bank Accounts
0b.. Cash-in-Hand|1,000.00|8,000.00|3,000.00 Dr -> group:Cash-in-Hand
0b.. Sundry Debtors|25,000.00|20,000.00|15,000.00 Dr -> group:Sundry Debtors
0b.. Closing Stock|2,500.00||12,500.00 Dr -> stock:0
=Grand Total|53,500.00|38,000.00|85,500.00 Dr
)",
         [](BalanceBooks& fx) {
             // The 100 units open at 10,000.00, and 25 more at the same rate bring the closing
             // stock to 12,500.00. The stock line shows the rise of 2,500.00 as a debit and the
             // whole value as its closing balance, and both enter the grand total: 73,000.00 +
             // 12,500.00 = 85,500.00.
             const int64_t soap = fx.stock_item("Soap", 100, 100);
             fx.buy(soap, 20260426, 25, 100);
         }},
        {"4 closing stock in the default columns", ca, R"(Group Summary
Current Assets  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0b.. Bank Accounts|55,000.00| -> group:Bank Accounts
0b.. Cash-in-Hand|3,000.00| -> group:Cash-in-Hand
0b.. Sundry Debtors|15,000.00| -> group:Sundry Debtors
0b.. Closing Stock|12,500.00| -> stock:0
=Grand Total|85,500.00|
)",
         [](BalanceBooks& fx) {
             // The stock is that of case 3, but the default columns split closing balances into
             // debit and credit, so the line shows 12,500.00 and the rise of 2,500.00 does not
             // appear.
             const int64_t soap = fx.stock_item("Soap", 100, 100);
             fx.buy(soap, 20260426, 25, 100);
         }},
        {"5 names and aliases", with(debtors, [](RQuery& q) { q.names = 2; }), R"(Group Summary
Sundry Debtors  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0... Hari Traders|50.00| -> ledger:Hari Traders
0... Ram Stores (RK)|15,000.00| -> ledger:Ram Stores
=Grand Total|15,050.00|
)",
         [](BalanceBooks& fx) { fx.co.ledger("Hari Traders", "Sundry Debtors", 5000); }},
        {"6 aliases alone", with(debtors, [](RQuery& q) { q.names = 1; }), R"(Group Summary
Sundry Debtors  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0... Hari Traders|50.00| -> ledger:Hari Traders
0... RK|15,000.00| -> ledger:Ram Stores
=Grand Total|15,050.00|
)",
         [](BalanceBooks& fx) { fx.co.ledger("Hari Traders", "Sundry Debtors", 5000); }},
        {"7 a customer in credit is among the creditors", creditors, R"(Group Summary
Sundry Creditors  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0... Ram Stores||5,000.00 -> ledger:Ram Stores
0... Shyam Traders||5,000.00 -> ledger:Shyam Traders
=Grand Total||10,000.00
)",
         [](BalanceBooks& fx) { fx.post("Receipt", 20260428, fx.bank, fx.ram, 2000000); }},
        {"8 ... and not among the debtors", debtors, R"(Group Summary
Sundry Debtors  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
=Grand Total||
)",
         [](BalanceBooks& fx) { fx.post("Receipt", 20260428, fx.bank, fx.ram, 2000000); }},
        {"9 a ledger whose debits equal its credits", summary(b, "Bank Accounts"), R"(Group Summary
Bank Accounts  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
0... Old Bank|| -> ledger:Old Bank
0... State Bank|55,000.00| -> ledger:State Bank
=Grand Total|55,000.00|
)",
         [](BalanceBooks& fx) {
             const int64_t od = fx.co.ledger("Old Bank", "Bank Accounts");
             // This contra and the next bring 1,000.00 into Old Bank and take it out again. The
             // balance is nil, but the ledger has moved in the period and keeps a row with both
             // amounts blank.
             fx.post("Contra", 20260426, od, fx.cash, 100000);
             fx.post("Contra", 20260427, fx.cash, od, 100000);
         }},
        {"10 the top of the chart", kit::period_query("group", 20260401, 20260430), R"(Group Summary
  1-Apr-26 to 30-Apr-26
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
        {"11 no such group", with(ca, [](RQuery& q) { q.id = 9999; }), R"(Group Summary
  1-Apr-26 to 30-Apr-26
[Particulars 6l|Debit 2r|Credit 2r]
=Grand Total||
)"},
        {"12 every column, detailed",
         with(ca, [](RQuery& q) { q.c_open = q.c_trans = q.c_net = true; q.detailed = true; }), R"(Group Summary
Current Assets  1-Apr-26 to 30-Apr-26
[Particulars 6l|Opening Balance 2r|Debit 2r|Credit 2r|Net Transactions 2r|Closing Balance 2r]
0b.. Bank Accounts|40,000.00 Dr|25,000.00|10,000.00|15,000.00 Dr|55,000.00 Dr -> group:Bank Accounts
1...   State Bank|40,000.00 Dr|25,000.00|10,000.00|15,000.00 Dr|55,000.00 Dr -> ledger:State Bank
0b.. Cash-in-Hand|10,000.00 Dr|1,000.00|8,000.00|7,000.00 Cr|3,000.00 Dr -> group:Cash-in-Hand
1...   Cash|10,000.00 Dr|1,000.00|8,000.00|7,000.00 Cr|3,000.00 Dr -> ledger:Cash
0b.. Sundry Debtors|10,000.00 Dr|25,000.00|20,000.00|5,000.00 Dr|15,000.00 Dr -> group:Sundry Debtors
1...   Ram Stores|10,000.00 Dr|25,000.00|20,000.00|5,000.00 Dr|15,000.00 Dr -> ledger:Ram Stores
=Grand Total|60,000.00 Dr|51,000.00|38,000.00|13,000.00 Dr|73,000.00 Dr
)"},
    });
}

}
