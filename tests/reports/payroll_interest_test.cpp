// Pay Sheet and Pay Slip, Interest Calculation and its ledger list, and the Depreciation
// Schedule, each over a small company made through Books.
#include "tests/kit/vouchers.h"
#include "tests/reports/named_cases.h"

#include "core/save_masters.h"
#include "core/voucher_io.h"

#include <gtest/gtest.h>

namespace {

using kit::BalanceBooks;
using kit::with;

// Each test builds a small company, runs one report through run_report and compares its text dump
// with a literal. Amounts are integers in hundredths, debits positive and credits negative, so
// 1000000 prints as 10,000.00 Dr. Books are filled first and queried afterwards, since a query for
// one ledger or employee needs an id that exists only once the setup has saved it. Tests whose
// drill keys carry ids go through run_named_cases; the interest and pay slip tests run their own
// queries because they must set that id late.
const RQuery year = kit::period_query("interest", 20260401, 20270331);

// A ledger with interest calculation (switch and rate as given); returns its id.
int64_t interest_ledger(BalanceBooks& fx, const std::string& name, int64_t opening, double rate, bool on = true)
{
    // The opening keeps its sign: 1000000 is 10,000.00 Dr, -3650000 is 36,500.00 Cr.
    const int64_t id = fx.co.ledger(name, "Loans & Advances (Asset)", opening);
    // This is a copy, so the switch and the rate reach the books only through save_ledger below.
    Ledger l = *fx.b.ledger_by_id(id);
    l.interest = on;
    l.int_rate = rate;
    fx.b.save_ledger(l);
    return id;
}

// Takes the query by value, so the shared constant year stays unchanged from case to case. The
// ledger must already exist, because the lookup result is dereferenced without a check.
RQuery for_ledger(RQuery q, BalanceBooks& fx, const std::string& name)
{
    q.id = fx.b.ledger_by_name(name)->id;
    return q;
}

TEST(InterestCalculation, Cases) {
    struct Case {
        const char* id;
        std::function<void(BalanceBooks&)> setup;
        RQuery query;
        std::string expected;
    };
    // Interest is balance × rate × days / 365 with both end days counted. Case 1 gives 10,000.00 ×
    // 18% × 365/365 = 1,800.00; case 4 gives 36,500.00 × 10% × 1/365 = 10.00 on the credit side.
    const std::vector<Case> cases = {
        {"1 an opening of 10,000.00 Dr at 18% over a 365-day year",
         [](BalanceBooks& fx) { interest_ledger(fx, "Ravi Loan", 1000000, 18); }, year, R"(Interest Calculation
Ledger: Ravi Loan   1-Apr-26 to 31-Mar-27
[From 2l|To 2l|Balance 3r|Days 1r|Rate % 1r|Interest 2r]
0... 1-Apr-26|31-Mar-27|10,000.00 Dr|365|18|1,800.00 Dr
=||||Total|1,800.00 Dr
)"},
        {"2 a receipt on 10 April clears it: that day still earns, nothing follows",
         [](BalanceBooks& fx) {
             // The receipt credits the loan down to zero. 1 to 10 April is 10 days, so 10,000.00 ×
             // 18% × 10/365 = 49.32, and the zero balance that follows gets no row.
             const int64_t ravi = interest_ledger(fx, "Ravi Loan", 1000000, 18);
             fx.post("Receipt", 20260410, fx.cash, ravi, 1000000);
         },
         year, R"(Interest Calculation
Ledger: Ravi Loan   1-Apr-26 to 31-Mar-27
[From 2l|To 2l|Balance 3r|Days 1r|Rate % 1r|Interest 2r]
0... 1-Apr-26|10-Apr-26|10,000.00 Dr|10|18|49.32 Dr
=||||Total|49.32 Dr
)"},
        {"3 two vouchers of one day make one change; an earlier voucher sets the start",
         [](BalanceBooks& fx) {
             // The payment of 2 April lies before the period and only sets its starting balance of
             // 5,000.00. Both payments of 10 April take effect from the 11th: 5,000.00 × 12.5% ×
             // 6/365 = 10.27, then 10,000.00 × 12.5% × 4/365 = 13.70.
             const int64_t ravi = interest_ledger(fx, "Ravi Loan", 0, 12.5);
             fx.post("Payment", 20260402, ravi, fx.cash, 500000);
             fx.post("Payment", 20260410, ravi, fx.cash, 200000);
             fx.post("Payment", 20260410, ravi, fx.cash, 300000);
         },
         with(year, [](RQuery& q) { q.from = 20260405, q.to = 20260414; }), R"(Interest Calculation
Ledger: Ravi Loan   5-Apr-26 to 14-Apr-26
[From 2l|To 2l|Balance 3r|Days 1r|Rate % 1r|Interest 2r]
0... 5-Apr-26|10-Apr-26|5,000.00 Dr|6|12.5|10.27 Dr
0... 11-Apr-26|14-Apr-26|10,000.00 Dr|4|12.5|13.70 Dr
=||||Total|23.97 Dr
)"},
        {"4 a credit balance earns credit interest; the switch off leaves a note",
         [](BalanceBooks& fx) { interest_ledger(fx, "Ravi Loan", -3650000, 10, false); },
         with(year, [](RQuery& q) { q.to = 20260401; }), R"(Interest Calculation
Ledger: Ravi Loan   1-Apr-26 to 1-Apr-26
[From 2l|To 2l|Balance 3r|Days 1r|Rate % 1r|Interest 2r]
0... 1-Apr-26|1-Apr-26|36,500.00 Cr|1|10|10.00 Cr
=||||Total|10.00 Cr
note: Interest calculation is not activated on this ledger (rate used: 10%).
)"},
        {"5 a rate of 0 leaves every interest cell empty",
         [](BalanceBooks& fx) { interest_ledger(fx, "Ravi Loan", 1000000, 0); }, year, R"(Interest Calculation
Ledger: Ravi Loan   1-Apr-26 to 31-Mar-27
[From 2l|To 2l|Balance 3r|Days 1r|Rate % 1r|Interest 2r]
0... 1-Apr-26|31-Mar-27|10,000.00 Dr|365||
=||||Total|
)"},
        {"6 optional and cancelled vouchers move nothing",
         [](BalanceBooks& fx) {
             const int64_t ravi = interest_ledger(fx, "Ravi Loan", 1000000, 18);
             Voucher v = kit::voucher(fx.b, "Receipt", 20260410,
                                      {kit::line_of(fx.cash, 1000000), kit::line_of(ravi, -1000000)});
             // Must be set before saving. If this receipt counted, the loan would be cleared on 10
             // April and the interest would be 49.32, as in case 2.
             v.optional = true;
             save_voucher(fx.b, v);
         },
         year, R"(Interest Calculation
Ledger: Ravi Loan   1-Apr-26 to 31-Mar-27
[From 2l|To 2l|Balance 3r|Days 1r|Rate % 1r|Interest 2r]
0... 1-Apr-26|31-Mar-27|10,000.00 Dr|365|18|1,800.00 Dr
=||||Total|1,800.00 Dr
)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // New books for each case, so that every setup can create its own "Ravi Loan".
        BalanceBooks fx(true);
        // Called without a check, so each case here needs a setup; an empty std::function would
        // throw.
        c.setup(fx);
        // The ledger id is filled in only now, after the setup has created the ledger.
        const RTable t = run_report(fx.b, for_ledger(c.query, fx, "Ravi Loan"));
        EXPECT_EQ(kit::dump_table(fx.b, t), c.expected);
    }

    // The id is set directly, because for_ledger would dereference a null pointer for a missing
    // name. The report still prints its title, columns and an empty total.
    BalanceBooks fx(true);
    EXPECT_EQ(kit::dump_table(fx.b, run_report(fx.b, with(year, [](RQuery& q) { q.id = 999; }))),
              R"(Interest Calculation
Ledger:    1-Apr-26 to 31-Mar-27
[From 2l|To 2l|Balance 3r|Days 1r|Rate % 1r|Interest 2r]
=||||Total|
)")
        << "a ledger that does not exist";
}

TEST(InterestLedgerList, Cases) {
    const RQuery list = kit::period_query("interestlist", 20260401, 20270331);
    kit::run_named_cases({
        {"1 ledgers with interest on, by name; a rate of 0 is an empty cell", list, R"(Interest Calculation - Ledgers
Test Traders
[Ledger 6l|Rate % 2r]
0... Asha Loan|12.5 -> interest:Asha Loan
0... Ravi Loan| -> interest:Ravi Loan
)",
         [](BalanceBooks& fx) {
             // Ravi is created before Asha but expected after her, so the case tells sorting by
             // name from sorting by creation.
             interest_ledger(fx, "Ravi Loan", 0, 0);
             interest_ledger(fx, "Asha Loan", 0, 12.5);
             // Has a rate but the switch is off, so a list that went by the rate alone would
             // wrongly include it.
             interest_ledger(fx, "Off Loan", 0, 18, false);
         },
         true},
        {"2 none: the hint, which opens nothing", list, R"(Interest Calculation - Ledgers
Test Traders
[Ledger 6l|Rate % 2r]
0... No ledger has 'Activate interest calculation' = Yes|
)",
         {}, true},
    });
}

// Two employees and a cost centre; Basic Pay (earning) and PF (deduction) pay heads.
struct Payroll {
    // The first two are cost centre ids, the others ledger ids. All are valid only in the books
    // that were given to the constructor.
    int64_t asha = 0, ravi = 0, basic = 0, pf = 0, payable = 0;

    // Creates the masters, so it runs once per set of books, and before pay, which uses the ids
    // stored here.
    explicit Payroll(BalanceBooks& fx)
    {
        asha = fx.co.cost_centre("Asha", "", true);
        ravi = fx.co.cost_centre("Ravi", "", true);
        basic = head(fx, "Basic Pay", "Indirect Expenses", "Earnings for Employees");
        pf = head(fx, "PF", "Current Liabilities", "Deductions from Employees");
        payable = fx.co.ledger("Salary Payable", "Current Liabilities");
    }

    // Makes an ordinary ledger and then turns it into a pay head. The type text decides whether
    // its amounts are shown under earnings or deductions.
    static int64_t head(BalanceBooks& fx, const std::string& name, const std::string& group, const std::string& type)
    {
        Ledger l = *fx.b.ledger_by_id(fx.co.ledger(name, group));
        l.payhead_type = type;
        l.cost_centres = true;
        fx.b.save_ledger(l);
        return l.id;
    }

    // Basic pay and PF of each employee in one Payroll voucher.
    void pay(BalanceBooks& fx, int32_t date, int64_t asha_basic, int64_t asha_pf, int64_t ravi_basic, int64_t ravi_pf)
    {
        // The line's amount is the sum of its two allocations; keep them equal when adding an
        // employee.
        Entry b = kit::line_of(basic, asha_basic + ravi_basic);
        b.cc_allocs = {{asha, asha_basic}, {ravi, ravi_basic}};
        // A deduction is a credit, so the line and its allocations are negative; the reports show
        // them without the sign.
        Entry p = kit::line_of(pf, -(asha_pf + ravi_pf));
        p.cc_allocs = {{asha, -asha_pf}, {ravi, -ravi_pf}};
        // Salary Payable takes the net pay and brings the voucher to zero: 30,000.00 basic less
        // 2,400.00 PF leaves 27,600.00 credit.
        fx.post("Payroll", date, {b, p, kit::line_of(payable, -(asha_basic + ravi_basic - asha_pf - ravi_pf))});
    }
};

TEST(PaySheet, Cases) {
    const RQuery sheet = kit::period_query("paysheet", 20260401, 20260430);
    const std::string header = "Pay Sheet\nFor all employees  1-Apr-26 to 30-Apr-26\n";
    // Pay-head columns come from the allocations of the period. In case 2 the voucher is dated 10
    // May, so for April both the employee rows and the Basic Pay and PF columns vanish while the
    // three total columns stay.
    kit::run_named_cases({
        {"1 a deduction shows its absolute value and counts in Total Deductions", sheet, header + R"([Employee 4l|Basic Pay 2r|PF 2r|Total Earnings 2r|Total Deductions 2r|Net Amount 2r]
0... Asha|20,000.00|1,600.00|20,000.00|1,600.00|18,400.00 -> payslip:Asha
0... Ravi|10,000.00|800.00|10,000.00|800.00|9,200.00 -> payslip:Ravi
=Grand Total|30,000.00|2,400.00|30,000.00|2,400.00|27,600.00
)",
         [](BalanceBooks& fx) { Payroll(fx).pay(fx, 20260410, 2000000, 160000, 1000000, 80000); }, true},
        {"2 no payroll in the period: only the name and total columns", sheet, header + R"([Employee 4l|Total Earnings 2r|Total Deductions 2r|Net Amount 2r]
=Grand Total|||
)",
         [](BalanceBooks& fx) { Payroll(fx).pay(fx, 20260510, 2000000, 160000, 1000000, 80000); }, true},
        {"3 a pay-head entry without allocations counts nowhere; two vouchers add up", sheet, header + R"([Employee 4l|Basic Pay 2r|PF 2r|Total Earnings 2r|Total Deductions 2r|Net Amount 2r]
0... Asha|40,000.00|1,600.00|40,000.00|1,600.00|38,400.00 -> payslip:Asha
0... Ravi|10,000.00||10,000.00||10,000.00 -> payslip:Ravi
=Grand Total|50,000.00|1,600.00|50,000.00|1,600.00|48,400.00
)",
         [](BalanceBooks& fx) {
             Payroll p(fx);
             // Ravi's PF is 0, which prints as an empty cell and leaves his net pay at 10,000.00.
             p.pay(fx, 20260410, 2000000, 160000, 1000000, 0);
             // Adds 20,000.00 to Asha's first 20,000.00, giving the 40,000.00 expected.
             Entry more = kit::line_of(p.basic, 2000000);
             more.cc_allocs = {{p.asha, 2000000}};
             fx.post("Payroll", 20260412, {more, kit::line_of(p.payable, -2000000)});
             // Has no employee allocation. If it counted, the Basic Pay total would be 55,000.00,
             // not 50,000.00.
             fx.post("Payroll", 20260415, p.basic, p.payable, 500000);
         },
         true},
    });
}

TEST(PaySlip, Cases) {
    BalanceBooks fx(true);
    Payroll p(fx);
    p.pay(fx, 20260410, 2000000, 160000, 1000000, 0);
    RQuery slip = kit::period_query("payslip", 20260401, 20260430);
    // A pay slip is selected by the employee's cost centre id, not by a ledger id.
    slip.id = p.asha;
    EXPECT_EQ(kit::dump_table(fx.b, run_report(fx.b, slip)), R"(Pay Slip
Asha  1-Apr-26 to 30-Apr-26
[Earnings 5l| 2r]
0... Basic Pay|20,000.00
=Total Earnings|20,000.00
[Deductions 5l| 2r]
0... PF|1,600.00
=Total Deductions|1,600.00
note: Net Pay: 18,400.00
)");

    slip.id = p.ravi;
    EXPECT_EQ(kit::dump_table(fx.b, run_report(fx.b, slip)), R"(Pay Slip
Ravi  1-Apr-26 to 30-Apr-26
[Earnings 5l| 2r]
0... Basic Pay|10,000.00
=Total Earnings|10,000.00
[Deductions 5l| 2r]
0... PF|
=Total Deductions|
note: Net Pay: 10,000.00
)") << "a pay head summing to 0 lands in Deductions with an empty amount";

    // One query object serves all three slips, so this one is still Ravi's, now for a single day
    // on which nothing was paid.
    slip.from = slip.to = 20260501;
    EXPECT_EQ(kit::dump_table(fx.b, run_report(fx.b, slip)), R"(Pay Slip
Ravi  1-May-26 to 1-May-26
[Earnings 5l| 2r]
=Total Earnings|
[Deductions 5l| 2r]
=Total Deductions|
note: Net Pay: 0.00
)") << "a slip without pay";
}

TEST(DepreciationSchedule, Cases) {
    const std::string header = "[Asset 4l|Method 1c|Rate % 1c|Opening WDV 2r|Additions (180+ days) 2r|"
                               "Additions (<180 days) 2r|Deletions 2r|Depreciation 2r|Closing WDV 2r]\n";
    // Opening value 1,00,000.00 and an addition of 20,000.00 on 1 December, 121 days before the
    // year ends, so it falls in the column for under 180 days.
    auto assets = [](BalanceBooks& fx) {
        Ledger l = *fx.b.ledger_by_id(fx.co.ledger("Machinery", "Fixed Assets", 10000000));
        l.dep_on = true;
        l.dep_rate = 15;
        fx.b.save_ledger(l);
        fx.post("Payment", 20261201, l.id, fx.cash, 2000000);
    };
    // In case 1 the late addition gets half the rate: 1,00,000.00 × 15% + 20,000.00 × 7.5% =
    // 16,500.00. In case 2 the end date alone picks the year 2027-28. The opening there is the
    // full 1,20,000.00, because no depreciation was posted to the ledger, and 15% of it is
    // 18,000.00.
    kit::run_cases({
        {"1 the year that ends on 31 March", kit::period_query("dep", 20260401, 20270331),
         "Depreciation Schedule\nTest Traders   1-Apr-26 to 31-Mar-27\n" + header +
             "0... Machinery|WDV|15|1,00,000.00||20,000.00||16,500.00|1,03,500.00 -> ledger:Machinery\n"
             "=Total|||||||16,500.00|\n",
         assets, true},
        {"2 a date of 1 April starts the next year", kit::period_query("dep", 20260401, 20270401),
         "Depreciation Schedule\nTest Traders   1-Apr-27 to 31-Mar-28\n" + header +
             "0... Machinery|WDV|15|1,20,000.00||||18,000.00|1,02,000.00 -> ledger:Machinery\n"
             "=Total|||||||18,000.00|\n",
         assets, true},
        {"3 no asset: the hint", kit::period_query("dep", 20260401, 20270331),
         "Depreciation Schedule\nTest Traders   1-Apr-26 to 31-Mar-27\n" + header +
             "0... No asset has depreciation on (Fixed Assets ledger > Activate depreciation = Yes)||||||||\n"
             "=Total||||||||\n",
         {}, true},
    });
}

}
