// Statistics: how many vouchers of each voucher type the period holds, with their debit
// and credit amounts, and how many masters of each main kind the company has.
#include "reports/builders.h"

#include "core/bills.h"
#include "util/dates.h"
#include "util/money.h"

RTable statistics(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Statistics";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);

    RSection vouchers({"Types of Vouchers", "Count", "Debit", "Credit"}, {6, 1, 2, 2}, "lrrr");
    int64_t total = 0;
    for (const VoucherType& vt : books.vtypes) {
        int64_t count = 0;
        int64_t debit = 0;
        int64_t credit = 0;
        for (const VoucherRow& v : list_vouchers(books, q.from, q.to, "", 0, vt.id)) {
            if (v.cancelled) continue;
            ++count;
            debit += v.debit;
            credit += v.credit;
        }
        if (count == 0 && !q.detailed) continue;
        vouchers.rows.emplace_back(std::vector<std::string>{vt.name, count == 0 ? std::string() : std::to_string(count),
                                                            fmt_amount(debit, true), fmt_amount(credit, true)},
                                   0, false, "register~" + vt.name);
        total += count;
    }
    vouchers.set_total({"Total", std::to_string(total), "", ""});

    RSection masters({"Types of Accounts", "Count"}, {6, 1}, "lr");
    const std::pair<const char*, size_t> counts[] = {{"Groups", books.groups.size()},
                                                     {"Ledgers", books.ledgers.size()},
                                                     {"Stock Items", books.items.size()},
                                                     {"Units", books.units.size()},
                                                     {"Voucher Types", books.vtypes.size()}};
    for (const auto& [name, n] : counts) masters.rows.emplace_back(std::vector<std::string>{name, std::to_string(n)});

    t.sections.push_back(std::move(vouchers));
    t.sections.push_back(std::move(masters));
    return t;
}
