// Pay Sheet and Pay Slip: the pay heads of Payroll vouchers, summed per employee from
// their cost-centre allocations. Without an employee one line per employee and a column
// per pay head; with one, that employee's earnings and deductions.
#include "reports/builders.h"
#include "reports/drill.h"

#include "core/balances.h"
#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// Sums the period's pay-head allocations once into a map from cost centre to ledger to paise, then
// lays that map out in one of two shapes. A request id of 0 takes the sheet branch, which returns
// early with a single section; another id falls through to two sections read from that one cost
// centre's entry. Sign decides the side in both shapes: a sum above zero is an earning, anything
// else a deduction, shown without its minus.
std::string amount_cell(int64_t paise) { return fmt_amount(paise, true); }

}

RTable pay_sheet(Books& books, const RQuery& q)
{
    RTable t;
    const bool sheet = q.id == 0;
    t.title = sheet ? "Pay Sheet" : "Pay Slip";
    std::string who;
    if (sheet) who = "For all employees  ";
    else {
        const CostCentre* cc = books.cost_centre_by_id(q.id);
        who = (cc ? cc->name : std::string("?")) + "  ";
    }
    t.company = who + fmt_date(q.from) + " to " + fmt_date(q.to);

    // Ordered by cost-centre id, so the sheet's rows come out in id order, not by name.
    std::map<int64_t, std::map<int64_t, int64_t>> by_employee;
    std::vector<int64_t> heads;
    {
        // Read from the allocations, never more than the entries, not from every voucher
        // of the period.
        Stmt st(books.db, "SELECT a.cc, e.ledger, SUM(a.amount) FROM cc_allocs a CROSS JOIN entries e ON e.id=a.entry "
                          "CROSS JOIN vouchers v ON v.id=e.voucher JOIN vtypes t ON t.id=v.vtype "
                          "JOIN ledgers l ON l.id=e.ledger WHERE t.base='Payroll' AND "
                          "COALESCE(l.payhead_type,'')<>'' AND v.date BETWEEN ? AND ? AND " +
                              posting_filter(books, "v") + " GROUP BY a.cc, e.ledger");
        st.bind_int(q.from).bind_int(q.to);
        while (st.step()) {
            const int64_t cc = st.column_int(0);
            const int64_t ledger = st.column_int(1);
            by_employee[cc][ledger] += st.column_int(2);
            // Each ledger enters once, when first met; this order fixes the sheet's columns, and
            // the totals below are indexed by it.
            if (std::find(heads.begin(), heads.end(), ledger) == heads.end()) heads.push_back(ledger);
        }
    }

    if (sheet) {
        std::vector<std::string> headers{"Employee"};
        std::vector<int32_t> widths{4};
        std::string align = "l";
        // Headers, widths and alignment must grow together, one entry per column: two pay heads
        // give six columns and "lrrrrr".
        for (int64_t h : heads) {
            headers.push_back(books.ledger_name(h));
            widths.push_back(2);
            align += 'r';
        }
        for (const char* h : {"Total Earnings", "Total Deductions", "Net Amount"}) {
            headers.push_back(h);
            widths.push_back(2);
        }
        align += "rrr";
        RSection s(std::move(headers), std::move(widths), align);

        // One slot per pay head, then earnings, deductions and net: with two heads these are slots
        // 2, 3 and 4.
        std::vector<int64_t> totals(heads.size() + 3, 0);
        for (const auto& [cc, amounts] : by_employee) {
            const CostCentre* c = books.cost_centre_by_id(cc);
            std::vector<std::string> cells{c ? c->name : std::string("?")};
            int64_t earnings = 0;
            int64_t deductions = 0;
            // Goes through the heads rather than the employee's own amounts, so a head the
            // employee lacks still gets a cell and later cells stay under their headers.
            for (size_t i = 0; i < heads.size(); ++i) {
                const auto at = amounts.find(heads[i]);
                const int64_t amount = at == amounts.end() ? 0 : at->second;
                cells.push_back(amount_cell(std::llabs(amount)));
                // Adds magnitudes, as the cells show them, so a column's total matches its printed
                // figures; the sign counts only in the sums below.
                totals[i] += std::llabs(amount);
            }
            // Sums of 50000 and -2000 give earnings 50000, deductions 2000 (subtracting the
            // negative raises it) and net 48000.
            for (const auto& [ledger, amount] : amounts) {
                if (amount >= 1) earnings += amount;
                else deductions -= amount;
            }
            const int64_t net = earnings - deductions;
            cells.push_back(amount_cell(earnings));
            cells.push_back(amount_cell(deductions));
            cells.push_back(amount_cell(net));
            totals[heads.size()] += earnings;
            totals[heads.size() + 1] += deductions;
            totals[heads.size() + 2] += net;
            // The key carries the cost centre, the id that selects the single-employee form.
            s.rows.emplace_back(std::move(cells), 0, false, drill_key("payslip", cc));
        }
        std::vector<std::string> total{"Grand Total"};
        for (int64_t v : totals) total.push_back(amount_cell(v));
        s.set_total(std::move(total));
        t.sections.push_back(std::move(s));
        return t;
    }

    RSection earn({"Earnings", ""}, {5, 2}, "lr");
    RSection deduct({"Deductions", ""}, {5, 2}, "lr");
    int64_t earnings = 0;
    int64_t deductions = 0;
    // An employee with no pay in the period has no entry; both sections then stay without rows but
    // still get their totals, and the net pay note is still written.
    if (const auto at = by_employee.find(q.id); at != by_employee.end()) {
        for (const auto& [ledger, amount] : at->second) {
            if (amount >= 1) {
                earn.rows.emplace_back(std::vector<std::string>{books.ledger_name(ledger), amount_cell(amount)});
                earnings += amount;
            } else {
                deduct.rows.emplace_back(std::vector<std::string>{books.ledger_name(ledger), amount_cell(-amount)});
                deductions -= amount;
            }
        }
    }
    earn.set_total({"Total Earnings", amount_cell(earnings)});
    deduct.set_total({"Total Deductions", amount_cell(deductions)});
    t.sections.push_back(std::move(earn));
    t.sections.push_back(std::move(deduct));
    t.notes.push_back("Net Pay: " + fmt_amount(earnings - deductions));
    return t;
}
