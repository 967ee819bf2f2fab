// Balance lines, their grand total, and the group trees of the Group Summary and the
// Trial Balance.
#include "reports/balance_tree.h"

#include "reports/drill.h"
#include "util/money.h"

namespace {

// Deepest level the Group Summary reaches: lines at level 64 are still listed, but their subgroups
// are not opened.
constexpr int32_t kMaxDepth = 64;

// Debit is positive: opening 500, debit 200 and credit 900 close at -200, a credit balance of 200.
int64_t closing_of(const LedgerTotals& t) { return t.opening + t.debit - t.credit; }

bool all_zero(const LedgerTotals& t) { return t.opening == 0 && t.debit == 0 && t.credit == 0; }

// What the Trial Balance leaves out: a zero closing under split closing, else no figure.
bool nothing_to_show(const BalanceCols& cols, const LedgerTotals& t)
{
    // A ledger with debit 500 and credit 500 and no opening closes at zero: it is left out under
    // split closing but shown with the other columns.
    return cols.dr_cr ? closing_of(t) == 0 : all_zero(t);
}

std::string indent(int32_t level) { return std::string(static_cast<size_t>(level) * 2, ' '); }

LedgerTotals totals_of(const TotalsMap& totals, int64_t ledger)
{
    auto at = totals.find(ledger);
    // A ledger without figures reads as all zeros, which balance_row then drops.
    return at == totals.end() ? LedgerTotals{} : at->second;
}

}

void BalanceTotals::add(const LedgerTotals& t)
{
    opening += t.opening;
    debit += t.debit;
    credit += t.credit;
    const int64_t closing = closing_of(t);
    // The side is chosen line by line, so balances do not cancel: closings of 700 and -300 give
    // 700 debit and 300 credit. A zero closing takes the else branch and changes nothing.
    if (closing >= 1) closing_debit += closing;
    else closing_credit -= closing;
}

std::string group_caption(const Books& books, int64_t group_id, int mode)
{
    const Group* g = books.group_by_id(group_id);
    if (!g) return {};
    if (mode == 1 && !g->alias.empty()) return g->alias;
    if (mode == 2 && !g->alias.empty()) return g->name + " (" + g->alias + ")";
    return g->name;
}

std::vector<std::string> balance_total_cells(const BalanceCols& cols, const std::string& label,
                                             const BalanceTotals& t)
{
    std::vector<std::string> cells{label};
    // Split closing gives just the label and two amounts, and the other column choices are
    // ignored. Otherwise the cells follow in the fixed order opening, debit, credit, net, closing.
    if (cols.dr_cr) {
        cells.push_back(fmt_amount(t.closing_debit, true));
        cells.push_back(fmt_amount(t.closing_credit, true));
        return cells;
    }
    if (cols.open) cells.push_back(fmt_dr_cr(t.opening));
    if (cols.trans) {
        cells.push_back(fmt_amount(t.debit, true));
        cells.push_back(fmt_amount(t.credit, true));
    }
    if (cols.net) cells.push_back(fmt_dr_cr(t.debit - t.credit));
    // Worked out from the sums, so opposite balances do cancel here: closings of 700 and -300 show
    // as 400 debit.
    if (cols.close) cells.push_back(fmt_dr_cr(t.opening + t.debit - t.credit));
    return cells;
}

void balance_row(BalanceEmitter& out, const std::string& caption, const LedgerTotals& totals, int32_t level,
                 const std::string& drill, bool add)
{
    // Tests all three figures, not the closing, so a line whose debit and credit cancel out is
    // still listed.
    if (all_zero(totals)) return;
    // The first letter of the drill key tells a group line from a ledger line.
    const bool bold = level == 0 && !drill.empty() && drill[0] == 'g';
    out.section.rows.emplace_back(balance_cells(out.cols, indent(level) + caption, totals), level, bold, drill);
    if (add) out.totals.add(totals);
}

void GroupSummaryWalk::operator()(int64_t group_id, int32_t level)
{
    for (int64_t sub : books.subgroups(group_id)) {
        // A group's figures already include what lies beneath it, so adding deeper lines to the
        // total would count them twice.
        balance_row(out, group_caption(books, sub, query.names), group_totals(books, sub, totals), level,
                    drill_key("group", sub), level == 0);
        // A parent chain damaged outside the program could loop; the group tree is never this deep.
        if (query.detailed && level < kMaxDepth) (*this)(sub, level + 1);
    }
    for (int64_t id : books.ledgers_in_group(group_id))
        balance_row(out, books.ledger_caption(id, query.names), totals_of(totals, id), level, drill_key("ledger", id),
                    level == 0);
}

void tb_tree(Books& books, RSection& section, const BalanceCols& cols, const RQuery& query, int64_t parent,
             const TotalsMap& totals, bool expand, int32_t level, BalanceTotals& grand, bool add)
{
    for (int64_t g : books.subgroups(parent)) {
        const LedgerTotals t = group_totals(books, g, totals);
        // Applies only without expand: a group whose ledgers cancel out, say 400 and -400, must
        // still be opened in the expanded form for those ledgers to show.
        if (!expand && nothing_to_show(cols, t)) continue;
        section.rows.emplace_back(balance_cells(cols, indent(level) + group_caption(books, g, query.names), t), level,
                                  level == 0, drill_key("group", g));
        if (add) grand.add(t);
        if (expand) {
            // The recursion needs a total to pass on, but with add false nothing beneath a group
            // reaches it or the grand total.
            BalanceTotals discarded;
            tb_tree(books, section, cols, query, g, totals, true, level + 1, discarded, false);
        }
    }
    for (int64_t id : books.ledgers_in_group(parent)) {
        auto at = totals.find(id);
        // Unlike groups, ledgers with nothing to show are left out even with expand.
        if (at == totals.end() || nothing_to_show(cols, at->second)) continue;
        // Ledgers directly under the top show with or without expand, since no group line stands
        // for them. For the same reason they add to the grand total themselves.
        if (parent == 0) {
            const Ledger* l = books.ledger_by_id(id);
            if (!l || l->reserved) continue;
        } else if (!expand) {
            continue;
        }
        section.rows.emplace_back(balance_cells(cols, indent(level) + books.ledger_caption(id, query.names), at->second),
                                  level, false, drill_key("ledger", id));
        if (parent == 0 && add) grand.add(at->second);
    }
}
