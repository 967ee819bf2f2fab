// Statistics: how many vouchers of each voucher type the period holds, with their debit
// and credit amounts, and how many masters of each main kind the company has. A type whose
// vouchers of the period are neither optional nor cancelled is counted from the Day Book's
// figures kept per date; any other is read voucher by voucher.
#include "reports/builders.h"

#include "core/bills.h"
#include "reports/day_figures.h"
#include "util/dates.h"
#include "util/money.h"

#include <unordered_map>

RTable statistics(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Statistics";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);

    RSection vouchers({"Types of Vouchers", "Count", "Debit", "Credit"}, {6, 1, 2, 2}, "lrrr");
    int64_t total = 0;
    std::unordered_map<int64_t, DayTotal> kept; // per type, over the period
    for (const DayTotal& d : day_figures(books, q.from, q.to)) {
        DayTotal& k = kept[d.vtype];
        k.vouchers += d.vouchers;
        k.counted += d.counted;
        k.debit += d.debit;
        k.credit += d.credit;
    }
    for (const VoucherType& vt : books.vtypes) {
        int64_t count = 0;
        int64_t debit = 0;
        int64_t credit = 0;
        const auto known = kept.find(vt.id);
        if (known != kept.end() && known->second.vouchers == known->second.counted) {
            count = known->second.counted;
            debit = known->second.debit;
            credit = known->second.credit;
        } else if (known != kept.end()) {
            for (const VoucherRow& v : list_vouchers(books, q.from, q.to, "", 0, vt.id)) {
                if (v.cancelled) continue;
                ++count;
                debit += v.debit;
                credit += v.credit;
            }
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
