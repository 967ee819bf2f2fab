// The balance reports' shared pieces: a group's caption in the chosen naming mode, the
// grand-total accumulator and its total line, the line emitter and tree walk of the Group
// Summary, and the tree walk of the Trial Balance. Lines show a group or ledger with its
// opening, debit and credit in the columns the request chose (balance_cells).
//
// The walks read the group tree and each ledger's group from the masters as they stand
// during the run: a party filed under the other side for the run is listed there.
#pragma once
#include "core/books.h"
#include "reports/figures.h"
#include "reports/report.h"

#include <cstdint>
#include <string>
#include <vector>

using BalanceColumns = BalanceCols;

// The grand total of a balance report. The closing sides stay apart: a line's closing
// balance (opening + debit - credit) of 1 paisa or more adds to the debit side, any other
// adds its negation to the credit side.
struct BalanceTotals {
    int64_t opening = 0;
    int64_t debit = 0;
    int64_t credit = 0;
    int64_t closing_debit = 0;
    int64_t closing_credit = 0;

    void add(const LedgerTotals& t);
};

// The group's name, its alias (mode 1) or "name (alias)" (mode 2) when it has an alias;
// empty for a missing group.
std::string group_caption(const Books& books, int64_t group_id, int mode);

// The total line's cells: the two closing sides with split closing, else the opening,
// debit and credit, net and closing of the accumulated figures, as the columns say.
std::vector<std::string> balance_total_cells(const BalanceCols& cols, const std::string& label,
                                             const BalanceTotals& totals);

// Where balance lines go: the columns, the section receiving them and the total they add to.
struct BalanceEmitter {
    const BalanceCols& cols;
    RSection& section;
    BalanceTotals& totals;
};

// Appends a line (two blanks per level before the caption) unless its opening, debit and
// credit are all zero; bold only for a group line at level 0; added to the total with add.
void balance_row(BalanceEmitter& out, const std::string& caption, const LedgerTotals& totals, int32_t level,
                 const std::string& drill, bool add);

// The Group Summary's walk: the subgroups directly under a group, each followed by its own
// tree in the detailed form, then the group's own ledgers. Only level-0 lines add to the
// total, so the detailed form totals as the plain one does.
struct GroupSummaryWalk {
    Books& books;
    BalanceEmitter& out;
    const RQuery& query;
    const TotalsMap& totals;

    void operator()(int64_t group_id, int32_t level);
};

// The Trial Balance's walk from a parent group (0: the top of the chart). A line shows
// when it has something to show (a closing balance with split closing, else an opening,
// debit or credit); with expand every group shows and its subtree follows, not added to
// the total. Ledgers below the top show only with expand; reserved ledgers at the top
// never.
void tb_tree(Books& books, RSection& section, const BalanceCols& cols, const RQuery& query, int64_t parent,
             const TotalsMap& totals, bool expand, int32_t level, BalanceTotals& grand, bool add);
