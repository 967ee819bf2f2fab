// Stock values, group figures, profit figures, the dashboard's figures and the working
// capital. Group walks read each ledger's group from the masters as they stand during the
// run, so a party filed under the other side for the run is counted there.
#include "reports/figures.h"

#include "core/stock.h"
#include "reports/dash_sums.h"
#include "reports/day_figures.h"
#include "util/dates.h"
#include "util/text.h"

#include <algorithm>
#include <cstdlib>
#include <array>
#include <string_view>

namespace {
// Head of this thread's chain of live KnownTotals, the most recently made first, null when there
// is none. Being thread-local, it keeps a run on one thread from seeing totals announced on
// another.
thread_local const KnownTotals* t_known = nullptr;
}

// Keeps references, not copies, so both the books and the totals must outlive the object. The
// initializer list saves the previous head in m_outer before the body replaces it, which is what
// links nested objects into a chain.
KnownTotals::KnownTotals(const Books& books, int32_t from, int32_t to, const TotalsMap& totals)
    : m_books(books), m_from(from), m_to(to), m_totals(totals), m_outer(t_known)
{
    t_known = this;
}

// Puts back the head saved at construction. This holds only if objects are destroyed on the thread
// that made them and in reverse order of making, as scoped locals are.
KnownTotals::~KnownTotals() { t_known = m_outer; }

const TotalsMap* KnownTotals::find(const Books& books, int32_t from, int32_t to)
{
    // Searches from the innermost object outwards. Books match by address and both dates must be
    // equal; totals of a wider period are not used for a narrower one.
    for (const KnownTotals* k = t_known; k; k = k->m_outer)
        if (&k->m_books == &books && k->m_from == from && k->m_to == to) return &k->m_totals;
    return nullptr;
}

const TotalsMap& FigureCache::totals(int32_t from, int32_t to)
{
    // The returned reference stays good while further periods are added, because std::map does not
    // move its entries. dashboard_figures relies on this when it holds the totals of two periods
    // at once.
    auto at = m_totals.find({from, to});
    if (at == m_totals.end()) {
        const TotalsMap* known = KnownTotals::find(books, from, to);
        // Known totals are copied into the cache, so the entry remains usable after the
        // KnownTotals it came from is gone.
        at = m_totals.emplace(std::pair{from, to}, known ? *known : all_ledger_totals(books, from, to)).first;
    }
    return at->second;
}

int64_t FigureCache::closing_stock(int32_t date)
{
    auto at = m_closing_stock.find(date);
    if (at == m_closing_stock.end()) at = m_closing_stock.emplace(date, closing_stock_value(books, date)).first;
    return at->second;
}

void FigureCache::value_stock_at(const std::vector<int32_t>& dates)
{
    // Dates already cached or repeated in the argument are dropped, so each remaining date is
    // valued once and values[k] belongs to missing[k].
    std::vector<int32_t> missing;
    for (int32_t d : dates)
        if (!m_closing_stock.contains(d) && std::find(missing.begin(), missing.end(), d) == missing.end())
            missing.push_back(d);
    if (missing.empty()) return;
    const std::vector<int64_t> values = closing_stock_values(books, missing);
    for (size_t k = 0; k < missing.size(); ++k) m_closing_stock.emplace(missing[k], values[k]);
}

// The join leaves out opening rows whose item no longer exists, and COALESCE turns the null sum of
// no rows into 0. The optional tells a sum of 0 already read from one not yet read.
int64_t FigureCache::item_openings()
{
    // The stored amounts as they are: no valuation method applies to them.
    if (!m_item_openings)
        m_item_openings = books.db.scalar_int(
            "SELECT COALESCE(SUM(o.amount),0) FROM item_openings o JOIN items i ON i.id=o.item");
    return *m_item_openings;
}

int64_t opening_stock_value(Books& books, int32_t d)
{
    FigureCache cache(books);
    return opening_stock_value(cache, d);
}

int64_t opening_stock_value(FigureCache& cache, int32_t d)
{
    // With books beginning on 20240401, day 20240402 takes the closing value of 20240401, while
    // 20240401 itself or any earlier day takes the stored openings.
    if (cache.books.info.books_from < d) return cache.closing_stock(add_days(d, -1));
    return cache.item_openings();
}

int64_t named_group_balance(Books& books, const TotalsMap& totals, const std::string& group_name)
{
    const Group* g = books.group_by_name(group_name);
    if (!g) return 0;
    const LedgerTotals t = group_totals(books, g->id, totals);
    // Unlike movement_under, this adds the opening whatever day the period starts on, which makes
    // it a balance: opening 100, debit 50 and credit 30 give 120.
    return t.opening + t.debit - t.credit;
}

namespace {

// The movement of every ledger beneath the group, with openings at the books' beginning.
int64_t movement_under(Books& books, int64_t group_id, const TotalsMap& totals, int32_t from)
{
    // An opening at a later start is the result of earlier periods and would count their movement
    // again. The from passed in must be the one the totals were read for; nothing here checks it.
    const bool with_opening = from <= books.info.books_from;
    int64_t sum = 0;
    for (int64_t id : books.ledgers_under(group_id)) {
        auto at = totals.find(id);
        if (at == totals.end()) continue;
        sum += at->second.debit - at->second.credit;
        if (with_opening) sum += at->second.opening;
    }
    return sum;
}

}

int64_t named_group_movement(Books& books, const std::string& group_name, const TotalsMap& totals, int32_t from)
{
    const Group* g = books.group_by_name(group_name);
    return g ? movement_under(books, g->id, totals, from) : 0;
}

bool is_cash_or_bank(Books& books, int64_t ledger_id)
{
    return books.ledger_is_under(ledger_id, "Cash-in-Hand") || books.ledger_is_under(ledger_id, "Bank Accounts") ||
           books.ledger_is_under(ledger_id, "Bank OD A/c");
}

int64_t nature_total(Books& books, char nature, bool gross, const TotalsMap& totals, int32_t from,
                     std::vector<std::pair<int64_t, int64_t>>* groups)
{
    int64_t total = 0;
    for (const Group& g : books.groups) {
        // Only top-level groups are taken, since movement_under already reaches every ledger
        // beneath them; adding subgroups as well would count their ledgers twice. A subgroup
        // therefore follows the nature and gross flag of its topmost group.
        if (g.parent != 0 || g.nature != nature || g.gross != gross) continue;
        const int64_t sum = movement_under(books, g.id, totals, from);
        total += sum;
        if (groups) groups->emplace_back(g.id, sum);
    }
    return total;
}

ProfitFigures period_profit(Books& books, int32_t from, int32_t to)
{
    FigureCache cache(books);
    return period_profit(cache, from, to);
}

ProfitFigures period_profit(FigureCache& cache, int32_t from, int32_t to)
{
    Books& books = cache.books;
    const TotalsMap& totals = cache.totals(from, to);
    ProfitFigures p;
    // Must come before the two reads below, which then find both dates cached. When the period
    // starts on or before the books' first day, the opening needs no valuation.
    if (books.info.books_from < from) cache.value_stock_at({add_days(from, -1), to}); // both in one pass
    p.opening_stock = opening_stock_value(cache, from);
    p.closing_stock = cache.closing_stock(to);

    const int64_t direct_expenses = nature_total(books, 'E', true, totals, from);
    const int64_t direct_incomes = nature_total(books, 'I', true, totals, from);
    const int64_t indirect_expenses = nature_total(books, 'E', false, totals, from);
    const int64_t indirect_incomes = nature_total(books, 'I', false, totals, from);
    const int64_t purchase_accounts = named_group_movement(books, "Purchase Accounts", totals, from);
    const int64_t sales_accounts = named_group_movement(books, "Sales Accounts", totals, from);

    p.purchases = purchase_accounts;
    // Takes purchases out of the direct total, which relies on "Purchase Accounts" lying under a
    // direct expense group. With direct expenses 700 and purchases 600, the others are 100.
    p.direct_expenses = direct_expenses - purchase_accounts;
    p.sales = -sales_accounts;
    // Both sums are credit negative, so the subtraction also flips the sign: sales -1000 and
    // direct incomes -1200 leave 200 of other incomes.
    p.direct_incomes = sales_accounts - direct_incomes;
    p.indirect_expenses = indirect_expenses;
    p.indirect_incomes = -indirect_incomes;
    // Incomes are still negative here, so subtracting adds them. Closing stock 80, direct incomes
    // -1200, opening stock 50 and direct expenses 700 give 530; indirect incomes -20 and indirect
    // expenses 130 then give a net profit of 420.
    p.gross_profit = p.closing_stock - direct_incomes - p.opening_stock - direct_expenses;
    p.net_profit = p.gross_profit - indirect_incomes - indirect_expenses;
    return p;
}

DashFigures dashboard_figures(Books& books, int32_t from, int32_t to)
{
    FigureCache cache(books);
    return dashboard_figures(cache, from, to);
}

DashFigures dashboard_figures(FigureCache& cache, int32_t from, int32_t to)
{
    Books& books = cache.books;
    DashFigures d;
    const int32_t books_from = books.info.books_from;
    if (books_from > to) return d;
    const int32_t f = std::max(from, books_from);

    const ProfitFigures p = period_profit(cache, f, to);
    d.sales = p.sales;
    d.purchases = p.purchases;
    d.gross_profit = p.gross_profit;
    d.net_profit = p.net_profit;
    d.indirect_expenses = p.indirect_expenses;
    d.indirect_incomes = p.indirect_incomes;
    d.closing_stock = p.closing_stock;

    // Cash, bank and party figures are balances at the end date, so they need totals from the
    // books' first day; tax and bank charges are movements of the period. When f is that first
    // day, both references name the same cached map.
    const TotalsMap& to_date = cache.totals(books_from, to);
    const TotalsMap& period = cache.totals(f, to);
    static constexpr std::array<std::string_view, 4> kDutyHeads{"CGST", "SGST/UTGST", "SGST", "IGST"};
    for (const Ledger& l : books.ledgers) {
        if (auto at = to_date.find(l.id); at != to_date.end()) {
            const int64_t closing = at->second.opening + at->second.debit - at->second.credit;
            if (books.group_is_under(l.grp, "Cash-in-Hand")) d.cash += closing;
            else if (books.group_is_under(l.grp, "Bank Accounts") || books.group_is_under(l.grp, "Bank OD A/c"))
                d.bank += closing;
            else if (books.group_is_under(l.grp, "Sundry Debtors") || books.group_is_under(l.grp, "Sundry Creditors")) {
                // The sign of the balance decides, not the group: a creditor with a debit balance
                // counts as receivable, and a debtor at -500 adds 500 to payables.
                if (closing >= 1) d.receivables += closing;
                else d.payables -= closing;
            }
        }
        const auto at = period.find(l.id);
        if (at == period.end()) continue;
        for (std::string_view head : kDutyHeads)
            if (l.duty_head == head) {
                // Credits and debits are kept apart rather than netted, so a reversal raises the
                // opposite figure.
                d.output_tax += at->second.credit;
                d.input_tax += at->second.debit;
                break;
            }
        // Chosen by name alone, whatever the group, and independently of the branches above;
        // several matching ledgers add up.
        if (name_key(l.name).find("bankcharge") != std::string::npos)
            d.bank_charges += at->second.debit - at->second.credit;
    }

    // The counts of the four bases, optional and cancelled vouchers left out, from the Day
    // Book's kept totals.
    for (const DayTotal& day : day_figures(books, f, to)) {
        const VoucherType* vt = books.vtype_by_id(day.vtype);
        if (!vt) continue;
        const auto count = static_cast<int32_t>(day.counted);
        // Counting goes by the type's base, so different voucher types sharing a base add to one
        // count.
        if (vt->base == "Sales") d.sales_count += count;
        else if (vt->base == "Purchase") d.purchase_count += count;
        else if (vt->base == "Receipt") d.receipt_count += count;
        else if (vt->base == "Payment") d.payment_count += count;
    }
    // The amounts of the receipts and payments, read as the voucher list reads them: the sum
    // of the party's lines, or the first line when there is no party or the party has no
    // line; from the Dashboard's kept sums.
    const DashSums cash = dash_sums(books, f, to, false);
    d.receipts_amount = cash.receipts;
    d.payments_amount = cash.payments;
    return d;
}

void value_dashboard_stock(FigureCache& cache, const std::vector<std::pair<int32_t, int32_t>>& periods)
{
    const int32_t books_from = cache.books.info.books_from;
    std::vector<int32_t> dates;
    for (const auto& [from, to] : periods) {
        if (books_from > to) continue;
        // The closing stock at the end, and the opening stock of a period after the books' first day.
        const int32_t f = std::max(from, books_from);
        // These dates must mirror the ones period_profit reads through dashboard_figures; a date
        // left out would still be valued, but in a pass of its own. Adjoining periods may repeat a
        // date, which value_stock_at drops.
        dates.push_back(to);
        if (books_from < f) dates.push_back(add_days(f, -1));
    }
    cache.value_stock_at(dates);
}

int64_t working_capital(Books& books, int32_t date)
{
    FigureCache cache(books);
    return working_capital(cache, date);
}

int64_t working_capital(FigureCache& cache, int32_t date)
{
    return working_capitals(cache, {date}).front();
}

std::vector<int64_t> working_capitals(FigureCache& cache, const std::vector<int32_t>& dates)
{
    Books& books = cache.books;
    // Every ledger under either group once, its opening once for each group it lies under.
    int64_t openings = 0;
    std::vector<int64_t> ledgers;
    for (const char* name : {"Current Assets", "Current Liabilities"}) {
        const Group* g = books.group_by_name(name);
        if (!g) continue;
        for (int64_t id : books.ledgers_under(g->id)) {
            if (const Ledger* l = books.ledger_by_id(id)) openings += l->opening;
            ledgers.push_back(id);
        }
    }
    std::sort(ledgers.begin(), ledgers.end());
    ledgers.erase(std::unique(ledgers.begin(), ledgers.end()), ledgers.end());

    // Every date starts from the same openings and adds each ledger's net through that date.
    // Liabilities are credit negative, so a plain sum subtracts them: assets 900 and liabilities
    // -400 give 500.
    std::vector<int64_t> out(dates.size(), openings);
    if (!ledgers.empty()) {
        const auto nets = ledger_nets_through(books, dates);
        for (size_t k = 0; k < dates.size(); ++k)
            for (int64_t id : ledgers)
                if (auto at = nets[k].find(id); at != nets[k].end()) out[k] += at->second;
    }
    // Fills the cache first so that the loop below values nothing date by date. Results keep the
    // order of the dates given, repeats included, and funds_flow pairs them by position.
    cache.value_stock_at(dates);
    for (size_t k = 0; k < dates.size(); ++k) out[k] += cache.closing_stock(dates[k]);
    return out;
}
