// The figures several statements need and compute alike: the value of the stock at a
// date, the balance and the movement of a group named by its text, the profit figures of
// a period, the dashboard's figures and the working capital at a date. Amounts are paise,
// debit positive, credit negative, as in the books.
//
// A report run that needs the same figure more than once reads it through a FigureCache:
// the ledger totals of one period are read once, and all stock is valued once per date.
#pragma once
#include "core/balances.h"
#include "core/books.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using TotalsMap = std::map<int64_t, LedgerTotals>;

// The figures one report run reads more than once, each computed on first use. Make it
// inside the run and drop it with the run: it does not follow later changes to the books.
class FigureCache {
public:
    explicit FigureCache(Books& books) : books(books) {}
    FigureCache(const FigureCache&) = delete;
    FigureCache& operator=(const FigureCache&) = delete;

    Books& books;

    // all_ledger_totals of the period.
    const TotalsMap& totals(int32_t from, int32_t to);
    // closing_stock_value at the date.
    int64_t closing_stock(int32_t date);
    // Values the stock at every date not yet known, all in one pass.
    void value_stock_at(const std::vector<int32_t>& dates);
    // The sum of every stock item's stored opening amounts.
    int64_t item_openings();

private:
    std::map<std::pair<int32_t, int32_t>, TotalsMap> m_totals;
    std::map<int32_t, int64_t> m_closing_stock;
    std::optional<int64_t> m_item_openings;
};

// While one lives, the FigureCaches of this thread over the same books take the ledger
// totals of its period from it instead of reading them again: a report run that regroups
// the parties has read them already (the regrouping moves parties between two balance
// sheet groups, which changes no ledger's totals).
class KnownTotals {
public:
    KnownTotals(const Books& books, int32_t from, int32_t to, const TotalsMap& totals);
    ~KnownTotals();
    KnownTotals(const KnownTotals&) = delete;
    KnownTotals& operator=(const KnownTotals&) = delete;

    // The totals known for the books and period on this thread, or null.
    static const TotalsMap* find(const Books& books, int32_t from, int32_t to);

private:
    const Books& m_books;
    int32_t m_from, m_to;
    const TotalsMap& m_totals;
    const KnownTotals* m_outer;
};

// The profit figures of a period.
struct ProfitFigures {
    int64_t opening_stock = 0;
    int64_t closing_stock = 0;
    int64_t purchases = 0;         // "Purchase Accounts"
    int64_t direct_expenses = 0;   // the other direct expenses
    int64_t sales = 0;             // "Sales Accounts", credit positive
    int64_t direct_incomes = 0;    // the other direct incomes, credit positive
    int64_t indirect_expenses = 0;
    int64_t indirect_incomes = 0;  // credit positive
    int64_t gross_profit = 0;
    int64_t net_profit = 0;

    bool operator==(const ProfitFigures&) const = default;
};

// The figures of the dashboard.
struct DashFigures {
    int64_t sales = 0;
    int64_t purchases = 0;
    int64_t gross_profit = 0;
    int64_t net_profit = 0;
    int64_t indirect_expenses = 0;
    int64_t indirect_incomes = 0;
    int64_t cash = 0;
    int64_t bank = 0;
    int64_t receivables = 0;
    int64_t payables = 0;          // positive
    int64_t closing_stock = 0;
    int64_t output_tax = 0;
    int64_t input_tax = 0;
    int64_t bank_charges = 0;
    int32_t sales_count = 0;
    int32_t purchase_count = 0;
    int32_t receipt_count = 0;
    int32_t payment_count = 0;
    int64_t receipts_amount = 0;
    int64_t payments_amount = 0;

    bool operator==(const DashFigures&) const = default;
};

// The value of all stock at the start of day d: the closing value of the day before when
// d lies after the books' first day, else the items' stored opening amounts.
int64_t opening_stock_value(Books& books, int32_t d);
int64_t opening_stock_value(FigureCache& cache, int32_t d);

// The closing balance of the named group over the totals of a period (every ledger
// beneath it at any depth); 0 when no group has the name.
int64_t named_group_balance(Books& books, const TotalsMap& totals, const std::string& group_name);

// The movement of the named group in the totals' period (debit - credit of every ledger
// beneath it at any depth), with the opening balances when the period starts on or before
// the books' first day; 0 when no group has the name.
int64_t named_group_movement(Books& books, const std::string& group_name, const TotalsMap& totals, int32_t from);

// Whether the ledger lies under "Cash-in-Hand", "Bank Accounts" or "Bank OD A/c".
bool is_cash_or_bank(Books& books, int64_t ledger_id);

// The movement of every top-level group of the nature letter ('E' or 'I') and gross-profit
// flag, summed, with the opening balances when from is on or before the books' first day.
// With `groups`, each such group's id and sum is appended, zero sums too.
int64_t nature_total(Books& books, char nature, bool gross, const TotalsMap& totals, int32_t from,
                     std::vector<std::pair<int64_t, int64_t>>* groups = nullptr);

ProfitFigures period_profit(Books& books, int32_t from, int32_t to);
ProfitFigures period_profit(FigureCache& cache, int32_t from, int32_t to);

// All zero when the books begin after `to`; else from is raised to the books' first day.
DashFigures dashboard_figures(Books& books, int32_t from, int32_t to);
DashFigures dashboard_figures(FigureCache& cache, int32_t from, int32_t to);
// Values in one pass the stock at every date dashboard_figures reads for the periods.
void value_dashboard_stock(FigureCache& cache, const std::vector<std::pair<int32_t, int32_t>>& periods);

// Current assets less current liabilities (their balances at the end of the date, credit
// negative) plus the closing stock value at the date.
int64_t working_capital(Books& books, int32_t date);
int64_t working_capital(FigureCache& cache, int32_t date);
// The same at each of the dates, all from one pass over the balances and one over the stock.
std::vector<int64_t> working_capitals(FigureCache& cache, const std::vector<int32_t>& dates);

// The names the statements call these figures by.
inline ProfitFigures profit_figures(Books& books, int32_t from, int32_t to) { return period_profit(books, from, to); }
inline int64_t group_total(Books& books, const std::string& group_name, const TotalsMap& totals, int32_t from)
{
    return named_group_movement(books, group_name, totals, from);
}
inline int64_t group_closing(Books& books, const TotalsMap& totals, const std::string& group_name)
{
    return named_group_balance(books, totals, group_name);
}
