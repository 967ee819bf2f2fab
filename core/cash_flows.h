// The Cash Flow's figures kept per date and ledger in the company file: for every date
// (yyyymmdd) and ledger the cash and bank money of that date's vouchers attributed to the
// ledger's entries (the report groups the ledgers at read time). Only the vouchers that
// always count as posted (core/month_totals.h: kept_voucher_sql) are kept; post-dated ones
// and those dated on no calendar day are read from their rows. Which ledgers are cash or
// bank decides every figure: the rows are kept for one set of them, written beside them
// (`cash_flow_key`), and a reader with another set works every date out again. Triggers
// on the vouchers and their entries mark the dates a change touches (`cash_flow_marks`;
// the date 0 marks every date); a voucher saved alone keeps its dates by difference instead
// (core/kept_upkeep.h). Derived data: never recorded for sync.
#pragma once
#include "core/db.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

struct CashFlowRow {
    int64_t date = 0;
    int64_t ledger = 0;
    int64_t cash = 0; // in: positive
};

// Creates the tables and triggers when missing; when one was missing, marks every date.
// Safe to run on every open.
void install_cash_flows(Db& db);

// The set of cash and bank ledgers the kept rows were worked out for ("" when none was
// kept).
std::string read_cash_flow_key(Db& db);

// True when every date is marked.
bool cash_flows_all_marked(Db& db);

// The marked dates from..to, ascending (the mark of every date left out).
std::vector<int64_t> read_cash_flow_marks(Db& db, int64_t from, int64_t to);

// True when the vouchers of the marked dates from..to hold more than `vouchers`: counted
// only that far.
bool cash_flow_marks_exceed(Db& db, int64_t from, int64_t to, int64_t vouchers);

// Calls `take` with each kept row of the dates from..to, in date order.
template <class Take> void read_cash_flows(Db& db, int64_t from, int64_t to, Take&& take)
{
    Stmt st(db, "SELECT date, ledger, cash FROM cash_flows WHERE date BETWEEN ? AND ?");
    st.bind_int(from).bind_int(to);
    while (st.step()) take(CashFlowRow{st.column_int(0), st.column_int(1), st.column_int(2)});
}

// Keeps these rows for these dates in place of their kept ones and clears their marks. The
// caller holds the write lock.
void write_cash_flows(Db& db, const std::vector<int64_t>& dates, const std::vector<CashFlowRow>& rows);

// Replaces every kept row with these, worked out for the set of cash and bank ledgers
// `key`, and clears every mark. The caller holds the write lock.
void replace_cash_flows(Db& db, const std::string& key, const std::vector<CashFlowRow>& rows);

// The cash attributed per date and ledger.
using CashFlowMap = std::map<std::pair<int64_t, int64_t>, int64_t>;

// The one rule of the figures: the entries a statement gives (voucher, date, ledger, amount),
// a voucher's together, each voucher's cash and bank money (of the ledgers `cash`) spread
// over the ledgers of its other entries in proportion to their amounts, each share rounded,
// added into `out` by date and ledger.
void add_cash_flow_vouchers(Stmt& st, const std::unordered_set<int64_t>& cash, CashFlowMap& out);

// The set of cash and bank ledgers the kept rows were worked out for; none when no rows
// were kept.
std::optional<std::unordered_set<int64_t>> kept_cash_ledgers(Db& db);

// The rows the voucher adds to its date's kept rows, for the set of cash and bank ledgers
// `cash`: none when it is gone or not kept (core/month_totals.h: kept_voucher_sql).
std::vector<CashFlowRow> voucher_cash_flows(Db& db, int64_t voucher, const std::unordered_set<int64_t>& cash);
