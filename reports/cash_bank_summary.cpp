// Cash/Bank Summary: every cash and bank ledger with its balances for the period, in the
// blocks cash in hand, bank accounts and bank overdrafts, each headed by its totals, and
// a grand total. An overdraft group placed under "Bank Accounts" keeps its ledgers in
// the overdraft block only.
#include "reports/balance_tree.h"
#include "reports/builders.h"
#include "reports/drill.h"

#include "util/dates.h"

#include <array>

RTable cash_bank_summary(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Cash/Bank Summary";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);

    const TotalsMap totals = all_ledger_totals(books, q.from, q.to);
    const BalanceCols cols = balance_cols(q);
    RSection s;
    balance_columns(cols, s);
    BalanceTotals grand;

    static constexpr std::array<const char*, 3> kBlocks{"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"};
    for (const char* block : kBlocks) {
        const size_t first = s.rows.size();
        BalanceTotals sums;
        for (const Ledger& l : books.ledgers) {
            if (!books.group_is_under(l.grp, block)) continue;
            if (block == kBlocks[1] && books.group_is_under(l.grp, kBlocks[2])) continue;
            auto at = totals.find(l.id);
            const LedgerTotals lt = at == totals.end() ? LedgerTotals{} : at->second;
            s.rows.emplace_back(balance_cells(cols, "  " + books.ledger_caption(l.id, q.names), lt), 0, false,
                                drill_key("ledger", l.id));
            sums.add(lt);
            grand.add(lt);
        }
        if (s.rows.size() > first)
            s.rows.insert(s.rows.begin() + static_cast<std::ptrdiff_t>(first),
                          RRow(balance_total_cells(cols, block, sums), 0, true));
    }

    s.set_total(balance_total_cells(cols, "Grand Total", grand));
    t.sections.push_back(std::move(s));
    return t;
}
