#include "core/kept_upkeep.h"

#include "core/dash_lines.h"
#include "core/day_lines.h"
#include "core/party_nets.h"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <tuple>

namespace {

// True when no date of these (nor every date) is marked in the table of marks.
bool current(Db& db, const char* marks, const std::vector<int64_t>& dates)
{
    Stmt st(db, std::string("SELECT 1 FROM ") + marks + " WHERE date=0 OR date=?1 OR date=?2 LIMIT 1");
    st.bind_int(dates.front()).bind_int(dates.back());
    return !st.step();
}

bool add(int64_t& to, int64_t value, int sign)
{
    return sign > 0 ? !__builtin_add_overflow(to, value, &to) : !__builtin_sub_overflow(to, value, &to);
}

void unmark(Db& db, const char* marks, const std::vector<int64_t>& dates)
{
    Stmt st(db, std::string("DELETE FROM ") + marks + " WHERE date=?");
    for (int64_t d : dates) st.bind_int(d).run();
}

using NetRows = std::vector<std::array<int64_t, 7>>;

// The kept nets of the rows the voucher had and has, moved by the difference; a row whose
// sides both come to nil goes, as the working-out of its date would leave it out.
bool keep_nets(Db& db, const NetRows& was, const NetRows& is)
{
    std::map<std::tuple<int64_t, int64_t, int64_t>, std::array<int64_t, 4>> by;
    for (const auto& [rows, sign] : {std::pair{&was, -1}, std::pair{&is, 1}})
        for (const auto& r : *rows) {
            auto& d = by[{r[0], r[1], r[2]}];
            for (size_t k = 0; k < 4; ++k)
                if (!add(d[k], r[3 + k], sign)) return false;
        }
    Stmt get(db, "SELECT debit, credit, own_debit, own_credit FROM party_nets WHERE ledger=? AND date=? AND vtype=?");
    Stmt put(db, "INSERT OR REPLACE INTO party_nets(ledger,date,vtype,debit,credit,own_debit,own_credit) "
                 "VALUES(?,?,?,?,?,?,?)");
    Stmt drop(db, "DELETE FROM party_nets WHERE ledger=? AND date=? AND vtype=?");
    for (const auto& [key, d] : by) {
        const auto [ledger, date, vtype] = key;
        std::array<int64_t, 4> now{};
        get.bind_int(ledger).bind_int(date).bind_int(vtype);
        if (get.step())
            for (int k = 0; k < 4; ++k) {
                if (get.column_type(k) != Stmt::Type::Integer) return false;
                now[size_t(k)] = get.column_int(k);
            }
        get.reset();
        for (size_t k = 0; k < 4; ++k)
            if (!add(now[k], d[k], 1) || now[k] < 0) return false;
        if (now[0] == 0 && now[1] == 0) {
            if (now[2] != 0 || now[3] != 0) return false;
            drop.bind_int(ledger).bind_int(date).bind_int(vtype).run();
        } else {
            put.bind_int(ledger).bind_int(date).bind_int(vtype);
            for (int64_t v : now) put.bind_int(v);
            put.run();
        }
    }
    return true;
}

// The same of the Day Book's totals: a date and type left with no voucher goes.
bool keep_days(Db& db, const std::vector<DayTotal>& was, const std::vector<DayTotal>& is)
{
    std::map<std::pair<int64_t, int64_t>, DayTotal> by;
    for (const auto& [rows, sign] : {std::pair{&was, -1}, std::pair{&is, 1}})
        for (const DayTotal& r : *rows) {
            DayTotal& d = by[{r.date, r.vtype}];
            if (!add(d.debit, r.debit, sign) || !add(d.credit, r.credit, sign) ||
                !add(d.vouchers, r.vouchers, sign) || !add(d.counted, r.counted, sign) ||
                !add(d.listed, r.listed, sign))
                return false;
        }
    Stmt get(db, "SELECT debit, credit, vouchers, counted, listed FROM day_totals WHERE date=? AND vtype=?");
    Stmt put(db, "INSERT OR REPLACE INTO day_totals(date,vtype,debit,credit,vouchers,counted,listed) "
                 "VALUES(?,?,?,?,?,?,?)");
    Stmt drop(db, "DELETE FROM day_totals WHERE date=? AND vtype=?");
    for (const auto& [key, d] : by) {
        DayTotal now{key.first, key.second};
        get.bind_int(key.first).bind_int(key.second);
        if (get.step()) {
            for (int k = 0; k < 5; ++k)
                if (get.column_type(k) != Stmt::Type::Integer) return false;
            now.debit = get.column_int(0);
            now.credit = get.column_int(1);
            now.vouchers = get.column_int(2);
            now.counted = get.column_int(3);
            now.listed = get.column_int(4);
        }
        get.reset();
        if (!add(now.debit, d.debit, 1) || !add(now.credit, d.credit, 1) || !add(now.vouchers, d.vouchers, 1) ||
            !add(now.counted, d.counted, 1) || !add(now.listed, d.listed, 1))
            return false;
        if (now.vouchers < 0 || now.counted < 0 || now.counted > now.vouchers || now.listed < 0) return false;
        if (now.vouchers == 0) {
            if (now.debit != 0 || now.credit != 0 || now.listed != 0) return false;
            drop.bind_int(key.first).bind_int(key.second).run();
        } else {
            put.bind_int(now.date).bind_int(now.vtype).bind_int(now.debit).bind_int(now.credit);
            put.bind_int(now.vouchers).bind_int(now.counted).bind_int(now.listed).run();
        }
    }
    return true;
}


// The Dashboard's sums of a row moved by another's, or by its opposite (`sign` -1).
bool add_dash(DashRow& to, const DashRow& r, int sign)
{
    return add(to.amount, r.amount, sign) && add(to.qty, r.qty, sign) && add(to.qty_abs, r.qty_abs, sign) &&
           add(to.lines, r.lines, sign) && add(to.inexact, r.inexact, sign) && add(to.rounded, r.rounded, sign);
}

bool nil_dash(const DashRow& r)
{
    return r.amount == 0 && r.qty == 0 && r.qty_abs == 0 && r.lines == 0 && r.inexact == 0 && r.rounded == 0;
}

// Whether an item row's whole-number quantities are the exact sums of its lines, so that a
// difference moves them as a fresh sum would: a line adds less than 2^53 ten-thousandths,
// so fewer than 1024 lines never overflow, and a sum that overflowed counts the row inexact.
bool exact_sums(const DashRow& r)
{
    return r.kind != DashItem || r.inexact == 0 || (r.lines >= 0 && r.lines < 1024);
}

// The kept row of the key into `r`'s sums (left nil when there is none); false when it is
// not whole numbers.
bool read_dash(Stmt& get, int64_t at, const DashRow& key, DashRow& r)
{
    get.reset();
    get.bind_int(at).bind_int(key.kind).bind_int(key.id);
    if (!get.step()) return true;
    for (int k = 0; k < 6; ++k)
        if (get.column_type(k) != Stmt::Type::Integer) return false;
    r.amount = get.column_int(0);
    r.qty = get.column_int(1);
    r.qty_abs = get.column_int(2);
    r.lines = get.column_int(3);
    r.inexact = get.column_int(4);
    r.rounded = get.column_int(5);
    return true;
}

// The Dashboard's kept rows of the voucher's days, and of their months, moved by the
// difference: a day's row no line adds to any more goes, and a month's likewise, as the
// working-out of a day writes them. Every row is worked out before any is written, so a
// difference that cannot be kept leaves the days and their months as they were.
bool keep_dash(Db& db, const std::vector<DashRow>& was, const std::vector<DashRow>& is)
{
    using Key = std::tuple<int64_t, int64_t, int64_t>;
    std::map<Key, DashRow> by;
    for (const auto& [rows, sign] : {std::pair{&was, -1}, std::pair{&is, 1}})
        for (const DashRow& r : *rows) {
            if (!exact_sums(r)) return false;
            DashRow& d = by[{r.date, r.kind, r.id}];
            d.date = r.date;
            d.kind = r.kind;
            d.id = r.id;
            if (!add_dash(d, r, sign)) return false;
        }
    std::vector<DashRow> days, months;
    {
        Stmt get(db, "SELECT amount,qty,qty_abs,lines,inexact,rounded FROM dash_days WHERE date=? AND kind=? AND id=?");
        std::map<Key, DashRow> month_by;
        for (const auto& [key, d] : by) {
            if (nil_dash(d)) continue;
            DashRow now{d.date, d.kind, d.id};
            if (!read_dash(get, d.date, d, now) || !exact_sums(now) || !add_dash(now, d, 1)) return false;
            if (now.lines < 0 || now.qty_abs < 0 || now.inexact < 0 || now.rounded < 0) return false;
            if (now.lines == 0 && !nil_dash(now)) return false;
            days.push_back(now);
            DashRow& m = month_by[{d.date / 100, d.kind, d.id}];
            m.date = d.date / 100;
            m.kind = d.kind;
            m.id = d.id;
            if (!add_dash(m, d, 1)) return false;
        }
        Stmt month(db, "SELECT amount,qty,qty_abs,lines,inexact,rounded FROM dash_months WHERE month=? AND kind=? AND id=?");
        for (const auto& [key, d] : month_by) {
            DashRow now{d.date, d.kind, d.id};
            if (!read_dash(month, d.date, d, now) || !add_dash(now, d, 1) || now.lines < 0) return false;
            months.push_back(now);
        }
    }
    Tx tx(db);
    for (const auto& [rows, table, at] : {std::tuple{&days, "dash_days", "date"}, std::tuple{&months, "dash_months", "month"}}) {
        Stmt put(db, std::string("INSERT OR REPLACE INTO ") + table + "(" + at +
                         ",kind,id,amount,qty,qty_abs,lines,inexact,rounded) VALUES(?,?,?,?,?,?,?,?,?)");
        Stmt drop(db, std::string("DELETE FROM ") + table + " WHERE " + at + "=? AND kind=? AND id=?");
        for (const DashRow& r : *rows) {
            if (r.lines == 0) {
                drop.bind_int(r.date).bind_int(r.kind).bind_int(r.id).run();
                continue;
            }
            put.bind_int(r.date).bind_int(r.kind).bind_int(r.id).bind_int(r.amount).bind_int(r.qty);
            put.bind_int(r.qty_abs).bind_int(r.lines).bind_int(r.inexact).bind_int(r.rounded).run();
        }
    }
    tx.commit();
    return true;
}

// The Cash Flow's kept rows of the voucher's dates moved by the difference: a row that
// comes to nil goes, as the working-out of its date leaves it out.
bool keep_cash(Db& db, const std::vector<CashFlowRow>& was, const std::vector<CashFlowRow>& is)
{
    std::map<std::pair<int64_t, int64_t>, int64_t> by;
    for (const auto& [rows, sign] : {std::pair{&was, -1}, std::pair{&is, 1}})
        for (const CashFlowRow& r : *rows)
            if (!add(by[{r.date, r.ledger}], r.cash, sign)) return false;
    std::vector<CashFlowRow> rows;
    {
        Stmt get(db, "SELECT cash FROM cash_flows WHERE date=? AND ledger=?");
        for (const auto& [key, d] : by) {
            if (d == 0) continue;
            int64_t now = 0;
            get.reset();
            get.bind_int(key.first).bind_int(key.second);
            if (get.step()) {
                if (get.column_type(0) != Stmt::Type::Integer) return false;
                now = get.column_int(0);
            }
            if (!add(now, d, 1)) return false;
            rows.push_back({key.first, key.second, now});
        }
    }
    Tx tx(db);
    Stmt put(db, "INSERT OR REPLACE INTO cash_flows(date,ledger,cash) VALUES(?,?,?)");
    Stmt drop(db, "DELETE FROM cash_flows WHERE date=? AND ledger=?");
    for (const CashFlowRow& r : rows) {
        if (r.cash == 0) drop.bind_int(r.date).bind_int(r.ledger).run();
        else put.bind_int(r.date).bind_int(r.ledger).bind_int(r.cash).run();
    }
    tx.commit();
    return true;
}

}

VoucherUpkeep::VoucherUpkeep(Db& db, int64_t voucher, int64_t date) : m_db(db)
{
    m_dates.push_back(date);
    take(voucher);
}

VoucherUpkeep::VoucherUpkeep(Db& db, int64_t voucher) : m_db(db) { take(voucher); }

void VoucherUpkeep::take(int64_t voucher)
{
    try {
        if (voucher != 0) {
            Stmt st(m_db, "SELECT date FROM vouchers WHERE id=? AND typeof(date)='integer'");
            st.bind_int(voucher);
            if (st.step()) m_dates.push_back(st.column_int(0));
        }
        // A voucher of no whole-number date is kept nowhere.
        if (m_dates.empty()) return;
        std::sort(m_dates.begin(), m_dates.end());
        m_dates.erase(std::unique(m_dates.begin(), m_dates.end()), m_dates.end());
        m_nets =
            current(m_db, "party_net_marks", m_dates) && (voucher == 0 || voucher_nets(m_db, voucher, m_old_nets));
        m_days = current(m_db, "day_marks", m_dates);
        if (m_days && voucher != 0) m_old_days = day_lines::voucher_day_totals(m_db, voucher);
    } catch (const std::exception&) {
        // Books without the kept tables (an older file): their readers fill them.
        m_nets = m_days = false;
    }
    try {
        m_dash = current(m_db, "dash_marks", m_dates);
        if (m_dash && voucher != 0) m_old_dash = voucher_dash_rows(m_db, voucher);
    } catch (const std::exception&) {
        m_dash = false;
    }
    try {
        // The Cash Flow's rows are kept for one set of cash and bank ledgers: the voucher's
        // are worked out for that set, whichever its readers hold now.
        std::optional<std::unordered_set<int64_t>> ledgers;
        if (current(m_db, "cash_flow_marks", m_dates)) ledgers = kept_cash_ledgers(m_db);
        if (ledgers) {
            m_cash_ledgers = std::move(*ledgers);
            if (voucher != 0) m_old_cash = voucher_cash_flows(m_db, voucher, m_cash_ledgers);
            m_cash = true;
        }
    } catch (const std::exception&) {
        m_cash = false;
    }
}

void VoucherUpkeep::done(int64_t voucher) noexcept
{
    // A figure written before a failure stays under its date's mark, which its readers then
    // work out afresh.
    try {
        NetRows nets;
        if (m_nets && voucher_nets(m_db, voucher, nets) && keep_nets(m_db, m_old_nets, nets))
            unmark(m_db, "party_net_marks", m_dates);
    } catch (const std::exception&) {
    }
    try {
        if (m_days && keep_days(m_db, m_old_days, day_lines::voucher_day_totals(m_db, voucher)))
            unmark(m_db, "day_marks", m_dates);
    } catch (const std::exception&) {
    }
    try {
        if (m_dash && keep_dash(m_db, m_old_dash, voucher_dash_rows(m_db, voucher))) unmark(m_db, "dash_marks", m_dates);
    } catch (const std::exception&) {
    }
    try {
        if (m_cash && keep_cash(m_db, m_old_cash, voucher_cash_flows(m_db, voucher, m_cash_ledgers)))
            unmark(m_db, "cash_flow_marks", m_dates);
    } catch (const std::exception&) {
    }
}
