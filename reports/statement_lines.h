// The group and ledger lines of the two-sided statements. The Balance Sheet lists what
// lies beneath each of its top-level groups; the Profit & Loss A/c lists the top-level
// expense or income groups of one kind (direct or indirect). Each side shows its amounts
// as positive numbers: the debit-positive balance times the side's sign (+1 assets and
// expenses, -1 liabilities and incomes), so a balance against the side shows "(-)".
#pragma once
#include "core/books.h"
#include "reports/figures.h"
#include "reports/report.h"

#include <cstdint>

// What the Balance Sheet's walk beneath one top-level group needs. "Stock-in-Hand" lines
// carry the closing stock value in their balance.
struct BalanceSheetWalk {
    Books& books;
    const TotalsMap& totals;
    int64_t closing_stock = 0;
    int sign = 1;
    const RQuery& query;
    RSection& section;

    // Appends the subgroups (each with its tree when detailed) and then the ledgers
    // directly beneath the group; lines that balance to zero are left out, a subgroup
    // with everything beneath it. Plain lines are in the second style.
    void operator()(int64_t group_id, int32_t level);
};

// Appends one bold line per top-level group of the nature letter and gross-profit flag
// with its movement in the period times sign (zero ones only when detailed), and, when
// detailed, a line per ledger beneath it whose amount is not zero.
void pl_section_lines(Books& books, const TotalsMap& totals, const RQuery& query, RSection& section, char nature,
                      bool gross, int sign);

// The name the Profit & Loss A/c calls its group lines by.
inline void add_nature_rows(Books& books, const TotalsMap& totals, const RQuery& query, RSection& section, char nature,
                            bool gross, int sign)
{
    pl_section_lines(books, totals, query, section, nature, gross, sign);
}
