// Group and ledger lines of the Balance Sheet and the Profit & Loss A/c.
#include "reports/statement_lines.h"

#include "reports/drill.h"
#include "util/money.h"

#include <string>
#include <utility>
#include <vector>

namespace {

std::string indent(int32_t level) { return std::string(static_cast<size_t>(level) * 2, ' '); }

// The result is debit-positive, and a ledger missing from the totals counts as zero. An opening of
// 500 with debits of 200 and credits of 900 gives -200, a credit balance.
int64_t closing_of(const TotalsMap& totals, int64_t ledger)
{
    auto at = totals.find(ledger);
    return at == totals.end() ? 0 : at->second.opening + at->second.debit - at->second.credit;
}

}

void BalanceSheetWalk::operator()(int64_t group_id, int32_t level)
{
    for (int64_t sub : books.subgroups(group_id)) {
        const Group* g = books.group_by_id(sub);
        const LedgerTotals t = group_totals(books, sub, totals);
        int64_t balance = t.opening + t.debit - t.credit;
        // The stock value goes in before the zero test, so this group still gets a line when its
        // ledgers come to nothing but stock is held.
        if (g && g->name == "Stock-in-Hand") balance += closing_stock;
        // The test is on the net figure: ledgers of 500 and -500 beneath a subgroup hide it and
        // both of them, even in the detailed view.
        if (balance == 0) continue;
        RRow row({indent(level) + (g ? g->name : std::string()), fmt_amount(sign * balance, true)}, level, false,
                 drill_key("group", sub));
        row.second = !query.detailed;
        section.rows.push_back(std::move(row));
        // The subgroup's own line is already in place, so its tree follows it one level deeper.
        if (query.detailed) (*this)(sub, level + 1);
    }
    for (int64_t id : books.ledgers_in_group(group_id)) {
        const int64_t balance = closing_of(totals, id);
        if (balance == 0) continue;
        RRow row({indent(level) + books.ledger_name(id), fmt_amount(sign * balance, true)}, level, false,
                 drill_key("ledger", id));
        row.second = !query.detailed;
        section.rows.push_back(std::move(row));
    }
}

void pl_section_lines(Books& books, const TotalsMap& totals, const RQuery& query, RSection& section, char nature,
                      bool gross, int sign)
{
    std::vector<std::pair<int64_t, int64_t>> groups;
    // Called for the list of groups it fills; the total it returns is not needed here.
    nature_total(books, nature, gross, totals, query.from, &groups);
    // Opening balances count only when the period reaches back to the start of the books. With an
    // opening of 100, debits of 50 and credits of 20, a ledger shows 130 then, and 30 for a later
    // period.
    const bool with_opening = query.from <= books.info.books_from;
    for (const auto& [id, movement] : groups) {
        const int64_t value = movement * sign;
        if (value == 0 && !query.detailed) continue;
        const Group* g = books.group_by_id(id);
        section.rows.emplace_back(std::vector<std::string>{g ? g->name : std::string(), fmt_amount(value, true)}, 0,
                                  true, drill_key("group", id));
        if (!query.detailed) continue;
        // Ledgers at whatever depth come out at level 1, with no lines for the subgroups between.
        for (int64_t ledger : books.ledgers_under(id)) {
            int64_t amount = 0;
            if (auto at = totals.find(ledger); at != totals.end()) {
                amount = at->second.debit - at->second.credit;
                if (with_opening) amount += at->second.opening;
            }
            if (amount * sign == 0) continue;
            section.rows.emplace_back(
                std::vector<std::string>{"  " + books.ledger_name(ledger), fmt_amount(amount * sign, true)}, 1, false,
                drill_key("ledger", ledger));
        }
    }
}
