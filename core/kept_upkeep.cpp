#include "core/kept_upkeep.h"

#include "core/day_lines.h"
#include "core/party_nets.h"

#include <algorithm>
#include <exception>
#include <map>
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
}
