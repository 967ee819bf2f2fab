// Cash Flow Projection: from the cash and bank balance of the day before the first day,
// six periods ahead (the rest of the first month, then five whole months), adding the
// customers' bills and taking off the suppliers' bills that fall due in each, the balance
// carried from one period into the next.
#include "reports/builders.h"
#include "reports/figures.h"

#include "core/bills.h"
#include "util/dates.h"
#include "util/money.h"

#include <array>
#include <utility>

RTable cash_flow_projection(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Cash Flow Projection";
    t.company = books.info.name + "  from " + fmt_date(q.from);

    constexpr size_t kPeriods = 6;
    std::array<std::pair<int32_t, int32_t>, kPeriods> periods{};
    std::vector<std::string> headers{"Particulars"};
    std::vector<int32_t> widths{4};
    std::string align = "l";
    int32_t start = q.from;
    for (auto& p : periods) {
        p = {start, month_end(start)};
        headers.push_back(fmt_date(p.first) + " to " + fmt_date(p.second));
        widths.push_back(3);
        align += 'r';
        start = add_days(p.second, 1);
    }
    RSection s(std::move(headers), std::move(widths), align);

    int64_t balance = 0;
    for (const auto& [id, lt] : all_ledger_totals(books, books.info.books_from, add_days(q.from, -1)))
        if (is_cash_or_bank(books, id)) balance += lt.opening + lt.debit - lt.credit;

    const int32_t as_at = q.to > q.from ? q.to : books.today;
    const std::vector<PendingBill> bills = pending_bills(books, 0, as_at);

    std::vector<std::string> a{"A. Current Balance"}, b{"B. Receivables"}, ab{"Total (A+B)"}, c{"C. Payables"},
        net{"Nett Balance (A+B-C)"};
    for (size_t i = 0; i < kPeriods; ++i) {
        const auto [from, to] = periods[i];
        int64_t receivable = 0;
        int64_t payable = 0;
        for (const PendingBill& bill : bills) {
            const int32_t date = bill.due != 0 ? bill.due : bill.date;
            if (date > to || (i > 0 && date < from)) continue;
            if (bill.amount > 0 && books.ledger_is_under(bill.ledger, "Sundry Debtors")) receivable += bill.amount;
            else if (bill.amount < 0 && books.ledger_is_under(bill.ledger, "Sundry Creditors")) payable -= bill.amount;
        }
        a.push_back(fmt_amount(balance));
        b.push_back(fmt_amount(receivable, true));
        ab.push_back(fmt_amount(balance + receivable));
        c.push_back(fmt_amount(payable, true));
        balance = balance + receivable - payable;
        net.push_back(fmt_amount(balance));
    }
    s.rows = {RRow(std::move(a), 0, true), RRow(std::move(b)), RRow(std::move(ab), 0, true), RRow(std::move(c)),
              RRow(std::move(net), 0, true)};
    t.sections.push_back(std::move(s));
    return t;
}
