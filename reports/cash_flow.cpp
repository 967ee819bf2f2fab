// Cash Flow: the cash and bank money that came in and went out in the period, attributed
// to the top-level groups of the other entries of each voucher. A voucher's cash amount is
// spread over its other entries in proportion to their amounts, so in a balanced voucher
// each entry's group receives that entry's amount with the sign reversed; a contra between
// cash and bank moves no cash. Ledgers without a group count as "Profit & Loss A/c".
#include "reports/builders.h"
#include "reports/drill.h"
#include "reports/figures.h"

#include "util/dates.h"
#include "util/money.h"

#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

struct VoucherCash {
    int64_t cash = 0;
    std::vector<std::pair<int64_t, int64_t>> others; // ledger, amount
};

// Adds one voucher's cash to the groups of its other entries.
void attribute(Books& books, const VoucherCash& v, std::map<int64_t, int64_t>& by_group)
{
    if (v.cash == 0) return;
    int64_t sum = 0;
    for (const auto& [ledger, amount] : v.others) sum += amount;
    for (const auto& [ledger, amount] : v.others) {
        const double share = sum == 0 ? 0.0 : static_cast<double>(amount) / static_cast<double>(sum);
        const int64_t cash = std::llround(static_cast<double>(v.cash) * share);
        const Ledger* l = books.ledger_by_id(ledger);
        const int64_t key = l && l->grp != 0 ? books.primary_group(l->grp) : 0;
        by_group[key] += cash;
    }
}

}

RTable cash_flow(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Cash Flow Summary";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);

    // Every entry of the period's posted vouchers that touch a cash or bank ledger, in one
    // pass, a voucher's entries together: the others move no cash.
    std::unordered_map<int64_t, bool> cash_ledger;
    std::map<int64_t, int64_t> by_group;
    std::string cash_ids;
    for (const Ledger& l : books.ledgers) {
        const bool cash = is_cash_or_bank(books, l.id);
        cash_ledger.emplace(l.id, cash);
        if (cash) cash_ids += (cash_ids.empty() ? "" : ",") + std::to_string(l.id);
    }
    if (!cash_ids.empty()) {
        Stmt st(books.db, "SELECT e.voucher, e.ledger, e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id "
                          "WHERE v.id IN (SELECT c.voucher FROM entries c WHERE c.ledger IN "
                          "(SELECT value FROM json_each(?))) AND v.date BETWEEN ? AND ? AND " +
                              posting_filter(books, "v") + " ORDER BY e.voucher");
        st.bind_text("[" + cash_ids + "]").bind_int(q.from).bind_int(q.to);
        VoucherCash current;
        int64_t voucher = 0;
        while (st.step()) {
            const int64_t id = st.column_int(0);
            if (id != voucher) {
                attribute(books, current, by_group);
                current = {};
                voucher = id;
            }
            const int64_t ledger = st.column_int(1);
            const int64_t amount = st.column_int(2);
            auto known = cash_ledger.find(ledger);
            if (known == cash_ledger.end()) known = cash_ledger.emplace(ledger, is_cash_or_bank(books, ledger)).first;
            if (known->second) current.cash += amount;
            else current.others.emplace_back(ledger, amount);
        }
        attribute(books, current, by_group);
    }

    RSection inflow({"Inflow", ""}, {6, 2}, "lr");
    RSection outflow({"Outflow", ""}, {6, 2}, "lr");
    int64_t in_total = 0;
    int64_t out_total = 0;
    for (const auto& [key, amount] : by_group) {
        if (amount == 0) continue;
        const Group* g = books.group_by_id(key);
        const std::string name = key == 0 ? "Profit & Loss A/c" : g ? g->name : std::string();
        const std::string drill = key == 0 ? std::string() : drill_key("group", key);
        if (amount > 0) {
            inflow.rows.emplace_back(std::vector<std::string>{name, fmt_amount(amount, true)}, 0, true, drill);
            in_total += amount;
        } else {
            outflow.rows.emplace_back(std::vector<std::string>{name, fmt_amount(-amount, true)}, 0, true, drill);
            out_total -= amount;
        }
    }
    inflow.set_total({"Total", fmt_amount(in_total, true)});
    outflow.set_total({"Total", fmt_amount(out_total, true)});
    t.notes.push_back("Nett Inflow: " + fmt_amount(in_total - out_total));
    t.sections.push_back(std::move(inflow));
    t.sections.push_back(std::move(outflow));
    return t;
}
