// Ledger balances: the condition under which a voucher counts as posted, and the opening,
// debit and credit totals of one ledger, of every ledger, or of a group for a period.
// Income and expense ledgers start again at every financial year's beginning.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class Books;

// Totals of a period in paise. The closing balance is opening + debit - credit.
struct LedgerTotals {
    int64_t opening = 0; // balance before the period's first day, debit positive
    int64_t debit = 0;   // the period's debits
    int64_t credit = 0;  // the period's credits, as a positive number

    bool operator==(const LedgerTotals&) const = default;
};

// The SQL condition that the voucher under `alias` counts as posted: an accounting voucher,
// not optional, not cancelled, and not post-dated beyond the company's working date.
std::string posting_filter(const Books& books, const std::string& alias);

// The first day of the financial year holding `date` (month and day from the company's
// financial-year start).
int32_t fy_start(const Books& books, int32_t date);

LedgerTotals ledger_totals(Books& books, int64_t ledger_id, int32_t from, int32_t to);

// Every ledger in memory (with zeros when unused), and any ledger met in the entries,
// from one grouped query.
std::map<int64_t, LedgerTotals> all_ledger_totals(Books& books, int32_t from, int32_t to);

// The same figures as all_ledger_totals for the given ledgers only; a ledger neither in
// memory nor met in the entries up to `to` is left out.
std::map<int64_t, LedgerTotals> some_ledger_totals(Books& books, const std::vector<int64_t>& ids, int32_t from,
                                                   int32_t to);

// The sums over every ledger under the group at any depth, from a map of all_ledger_totals.
LedgerTotals group_totals(const Books& books, int64_t group_id,
                          const std::map<int64_t, LedgerTotals>& totals);

// Each ledger's net (debit - credit) over the posted entries dated on or before each of
// `dates`, every date from one pass: the result's k-th map is for dates[k] and holds the
// ledgers a counted line was met for. Opening balances are not included.
std::vector<std::unordered_map<int64_t, int64_t>> ledger_nets_through(Books& books,
                                                                      const std::vector<int32_t>& dates);
