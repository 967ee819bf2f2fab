// Bills Receivable and Bills Payable as at a date: every open item of the parties under
// Sundry Debtors (or Sundry Creditors) with what is pending, when it fell due and how many
// days it is overdue; or, in the detailed form, the same items spread over four age
// columns by the days since their date. The engine has filed each party by the sign of its
// balance before this runs, so a customer's advance shows among the payables.
#include "reports/builders.h"

#include "core/bills.h"
#include "reports/drill.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <array>

namespace {

int days_between(int32_t from, int32_t to) { return days_from_date(to) - days_from_date(from); }

int age_bucket(int age)
{
    if (age <= 30) return 0;
    if (age <= 60) return 1;
    if (age <= 90) return 2;
    return 3;
}

}

RTable bills_report(Books& books, const RQuery& q, bool receivable)
{
    RTable t;
    t.title = receivable ? "Bills Receivable" : "Bills Payable";
    t.company = books.info.name + "  as at " + fmt_date(q.to) + (q.detailed ? "   (Ageing)" : "");
    RSection s = q.detailed ? RSection({"Party", "Ref No.", "Pending", "0-30", "31-60", "61-90", ">90"},
                                       {4, 2, 2, 2, 2, 2, 2}, "llrrrrr")
                            : RSection({"Date", "Ref. No.", "Party's Name", "Pending Amount", "Due on", "Overdue by days"},
                                       {2, 2, 5, 2, 2, 2}, "lllrlr");
    const std::string party_group = receivable ? "Sundry Debtors" : "Sundry Creditors";

    std::vector<OpenItem> items;
    for (const Ledger& l : books.ledgers) {
        if (q.id != 0 && q.id != l.id) continue;
        if (!books.ledger_is_under(l.id, party_group)) continue;
        std::vector<OpenItem> open = open_items(books, l.id, q.to);
        items.insert(items.end(), open.begin(), open.end());
    }
    std::stable_sort(items.begin(), items.end(), [](const OpenItem& a, const OpenItem& b) { return a.date < b.date; });

    int64_t total = 0;
    std::array<int64_t, 4> buckets{};
    for (const OpenItem& item : items) {
        if (receivable ? item.amount < 0 : item.amount > 0) continue;
        const int64_t pending = receivable ? item.amount : -item.amount;
        const std::string party = books.ledger_name(item.ledger);
        if (!q.filter.empty() && !contains_nocase(party, q.filter)) continue;
        const std::string ref = item.name.empty() ? std::string("On Account") : item.name;

        if (q.detailed) {
            const int bucket = age_bucket(days_between(item.date, q.to));
            std::vector<std::string> cells{party, ref, fmt_amount(pending, true), "", "", "", ""};
            cells[size_t(3 + bucket)] = fmt_amount(pending, true);
            buckets[size_t(bucket)] += pending;
            s.rows.push_back(RRow(std::move(cells), 0, false, drill_key("ledger", item.ledger)));
        } else {
            const int overdue = days_between(item.due != 0 ? item.due : item.date, q.to);
            s.rows.push_back(RRow({fmt_date(item.date), ref, party, fmt_dr_cr(item.amount),
                                   item.due != 0 ? fmt_date(item.due) : std::string(),
                                   overdue >= 1 ? std::to_string(overdue) : std::string()},
                                  0, false,
                                  item.voucher != 0 ? drill_key("voucher", item.voucher)
                                                    : drill_key("ledger", item.ledger)));
        }
        total += pending;
    }

    if (q.detailed)
        s.set_total({"Total", "", fmt_amount(total, true), fmt_amount(buckets[0], true), fmt_amount(buckets[1], true),
                     fmt_amount(buckets[2], true), fmt_amount(buckets[3], true)});
    else
        s.set_total({"", "", "Total", fmt_amount(total, true), "", ""});
    t.sections.push_back(std::move(s));
    return t;
}
