// The balance columns of the balance reports.
#include "reports/report.h"

#include "util/money.h"

// Turns the request's switches into one set of flags, from which the headings and each row's cells
// are built separately. balance_columns and balance_cells test those flags in the same order, so a
// column added to one needs its cell at the same place in the other.
BalanceCols balance_cols(const RQuery& q)
{
    BalanceCols c;
    c.open = q.c_open;
    c.trans = q.c_trans;
    c.net = q.c_net;
    c.dr_cr = !q.c_open && !q.c_trans && !q.c_net;
    c.close = q.c_close || c.dr_cr;
    return c;
}

void balance_columns(const BalanceCols& c, RSection& section)
{
    section.headers = {"Particulars"};
    section.widths = {6};
    section.align = "l";
    auto add = [&](const char* header) {
        section.headers.push_back(header);
        section.widths.push_back(2);
        section.align += 'r';
    };
    if (c.dr_cr) {
        add("Debit");
        add("Credit");
        // Close is also set in this form, so going on would add a Closing Balance column.
        return;
    }
    if (c.open) add("Opening Balance");
    if (c.trans) {
        add("Debit");
        add("Credit");
    }
    if (c.net) add("Net Transactions");
    if (c.close) add("Closing Balance");
}

std::vector<std::string> balance_cells(const BalanceCols& c, const std::string& name, const LedgerTotals& t)
{
    // Debits count as positive: opening 100, debit 50 and credit 200 close at -50, shown as 50
    // under Credit.
    const int64_t closing = t.opening + t.debit - t.credit;
    std::vector<std::string> cells{name};
    if (c.dr_cr) {
        cells.push_back(closing > 0 ? fmt_amount(closing, true) : std::string());
        cells.push_back(closing < 0 ? fmt_amount(-closing, true) : std::string());
        return cells;
    }
    if (c.open) cells.push_back(fmt_dr_cr(t.opening));
    if (c.trans) {
        cells.push_back(fmt_amount(t.debit, true));
        cells.push_back(fmt_amount(t.credit, true));
    }
    if (c.net) cells.push_back(fmt_dr_cr(t.debit - t.credit));
    if (c.close) cells.push_back(fmt_dr_cr(closing));
    return cells;
}
