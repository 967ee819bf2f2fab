// A voucher's save keeps the kept figures of its dates (the parties' nets, the Day Book's
// totals, the Dashboard's sums per day, the Cash Flow's rows) by difference: its own figures before the save are taken away and its figures
// after are added, so the work of a save is that of its own lines, however many vouchers
// share its dates. Only dates whose kept figures were current before the save are kept so;
// a date already marked stale, or a figure that is not a whole number, is left marked to its
// readers as before.
#pragma once
#include "core/cash_flows.h"
#include "core/dash_days.h"
#include "core/day_totals.h"
#include "core/db.h"

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

class VoucherUpkeep {
public:
    // Before the voucher (0 for a new one) is written with the date `date`, inside the save's
    // transaction. Reads only.
    VoucherUpkeep(Db& db, int64_t voucher, int64_t date);
    // The same for a voucher deleted or changed where it stands (its date kept).
    VoucherUpkeep(Db& db, int64_t voucher);
    // After the voucher `voucher` is written, in the same transaction: the figures of the
    // dates taken before are written and their marks cleared. Never throws; what it cannot
    // keep stays marked.
    void done(int64_t voucher) noexcept;

private:
    void take(int64_t voucher);

    Db& m_db;
    std::vector<int64_t> m_dates; // the dates before and after the save
    bool m_nets = false, m_days = false, m_dash = false, m_cash = false;
    std::vector<std::array<int64_t, 7>> m_old_nets;
    std::vector<DayTotal> m_old_days;
    std::vector<DashRow> m_old_dash;
    std::unordered_set<int64_t> m_cash_ledgers; // those the kept Cash Flow rows were worked out for
    std::vector<CashFlowRow> m_old_cash;
};
