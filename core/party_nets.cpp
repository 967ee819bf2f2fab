// The kept nets: a trigger only ever adds a mark (INSERT OR IGNORE), so a save pays a lookup
// of the voucher's date and never fails for it. A line whose voucher is gone marks nothing:
// the voucher's own delete marked its date.
#include "core/party_nets.h"

#include "core/kept_figures.h"
#include "core/kept_table.h"
#include "core/month_totals.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const char* const tables_sql =
    "CREATE TABLE IF NOT EXISTS party_nets(ledger INTEGER NOT NULL, date INTEGER NOT NULL, vtype INTEGER NOT NULL,"
    " debit INTEGER NOT NULL, credit INTEGER NOT NULL, own_debit INTEGER NOT NULL, own_credit INTEGER NOT NULL,"
    " PRIMARY KEY(ledger,date,vtype)) WITHOUT ROWID";
const char* const also_sql = "CREATE TABLE IF NOT EXISTS party_net_marks(date INTEGER PRIMARY KEY);"
                             "CREATE INDEX IF NOT EXISTS ix_pn_date ON party_nets(date);";

std::string mark_row(std::string_view row) { return mark_row_date("party_net_marks", row); }
std::string mark_voucher_of(std::string_view row) { return mark_voucher_date("party_net_marks", row); }

std::vector<KeptTrigger> triggers()
{
    return {
        row_trigger("pn_vouchers_ai", "INSERT", "vouchers", mark_row("NEW")),
        row_trigger("pn_vouchers_ad", "DELETE", "vouchers", mark_row("OLD")),
        update_trigger("pn_vouchers_au", "vouchers",
                       {"id", "date", "vtype", "party", "posting", "optional", "cancelled", "postdated"},
                       mark_row("OLD") + mark_row("NEW")),
        row_trigger("pn_entries_ai", "INSERT", "entries", mark_voucher_of("NEW")),
        row_trigger("pn_entries_ad", "DELETE", "entries", mark_voucher_of("OLD")),
        update_trigger("pn_entries_au", "entries", {"voucher", "ledger", "amount"},
                       mark_voucher_of("OLD") + mark_voucher_of("NEW")),
    };
}

// The nets of one date's vouchers, as rows of the table: ledger, date, vtype, then the four sums.
const char* const date_sql_head =
    "SELECT ledger, date, vtype, SUM(max(net,0)), SUM(max(-net,0)), SUM(CASE WHEN own THEN max(net,0) ELSE 0 "
    "END), SUM(CASE WHEN own THEN max(-net,0) ELSE 0 END) FROM (SELECT e.ledger AS ledger, v.date AS date, "
    "v.vtype AS vtype, e.ledger IS v.party AS own, SUM(e.amount) AS net FROM vouchers v CROSS JOIN entries e "
    "ON e.voucher=v.id WHERE ";
const char* const date_sql_tail = " AND v.date=?1 GROUP BY v.id, e.ledger) GROUP BY ledger, vtype HAVING SUM(abs(net))<>0";

// The same date's lines one by one, voucher after voucher (the date index gives them so),
// summed here: a third of the time of the grouped statement on a busy date.
const char* const lines_sql_head = "SELECT v.id, v.vtype, v.party, e.ledger, e.amount FROM vouchers v CROSS JOIN "
                                   "entries e ON e.voucher=v.id WHERE ";
const char* const lines_sql_tail = " AND v.date=?1 ORDER BY v.id";

struct NetRow {
    int64_t values[7];
};

// Tries of one part whose write was refused (another copy wrote in between, or holds the lock).
constexpr int kPartTries = 4;

// A table or trigger was missing: every date is worked out on the next read.
void refill(Db& db) { sql_exec(db, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(0)"); }

// The marked dates with their vouchers, in date order. The mark of every date becomes the
// mark of each date that has vouchers, kept nets or a mark of its own, written at once, so that the work can go
// in parts, each clearing its own dates' marks. False when that cannot be written now.
bool dates_to_work_out(Db& db, KeptTx& tx, std::vector<std::pair<int64_t, int64_t>>& out)
{
    if (!Stmt(db, "SELECT 1 FROM party_net_marks WHERE date=0").step()) {
        Stmt st(db, "SELECT m.date, (SELECT COUNT(*) FROM vouchers v WHERE v.date=m.date) FROM party_net_marks m "
                    "ORDER BY m.date");
        while (st.step()) out.emplace_back(st.column_int(0), st.column_int(1));
        return true;
    }
    {
        Stmt st(db, "SELECT date, SUM(n) FROM (SELECT date, COUNT(*) AS n FROM vouchers WHERE typeof(date)='integer' "
                    "GROUP BY date UNION ALL SELECT date, 0 FROM party_nets GROUP BY date UNION ALL SELECT date, 0 FROM "
                    "party_net_marks WHERE date<>0) GROUP BY date ORDER BY date");
        while (st.step()) out.emplace_back(st.column_int(0), st.column_int(1));
    }
    return tx.write([&] {
        Stmt mark(db, "INSERT OR IGNORE INTO party_net_marks(date) VALUES(?)");
        for (const auto& [date, vouchers] : out) mark.bind_int(date).run();
        sql_exec(db, "DELETE FROM party_net_marks WHERE date=0");
    });
}

// The rows of one date summed from its lines; false, with nothing added, when a line holds
// what only the grouped statement sums as the books' own sums do (an amount that is not a
// whole number, sums past the integer range).
bool sum_date(Stmt& lines, int64_t date, std::vector<NetRow>& out)
{
    struct Sums {
        int64_t debit = 0, credit = 0, own_debit = 0, own_credit = 0;
        bool any = false; // a net that is not nil
    };
    std::map<std::pair<int64_t, int64_t>, Sums> by; // (ledger, vtype)
    std::vector<std::pair<int64_t, int64_t>> nets;  // one voucher's (ledger, net)
    int64_t voucher = 0, vtype = 0, party = 0;
    bool has_party = false, sound = true;
    auto add = [](int64_t& to, int64_t v) { return !__builtin_add_overflow(to, v, &to); };
    auto flush = [&] {
        for (const auto& [ledger, net] : nets) {
            Sums& s = by[{ledger, vtype}];
            const bool own = has_party && ledger == party;
            if (net > 0) sound = sound && add(s.debit, net) && (!own || add(s.own_debit, net));
            else if (net < 0) {
                if (net == INT64_MIN) sound = false;
                else sound = sound && add(s.credit, -net) && (!own || add(s.own_credit, -net));
            }
            s.any = s.any || net != 0;
        }
        nets.clear();
    };
    lines.bind_int(date);
    bool first = true;
    while (sound && lines.step()) {
        const int64_t id = lines.column_int(0);
        if (first || id != voucher) {
            flush();
            first = false;
            voucher = id;
            vtype = lines.column_int(1);
            has_party = lines.column_type(2) == Stmt::Type::Integer;
            party = lines.column_int(2);
        }
        if (lines.column_type(1) != Stmt::Type::Integer || lines.column_type(3) != Stmt::Type::Integer ||
            lines.column_type(4) != Stmt::Type::Integer) {
            sound = false;
            break;
        }
        const int64_t ledger = lines.column_int(3), amount = lines.column_int(4);
        auto at = std::find_if(nets.begin(), nets.end(), [&](const auto& n) { return n.first == ledger; });
        if (at == nets.end()) nets.emplace_back(ledger, amount);
        else sound = add(at->second, amount);
    }
    lines.reset();
    if (!sound) return false;
    flush();
    if (!sound) return false;
    for (const auto& [key, s] : by)
        if (s.any) out.push_back({{key.first, date, key.second, s.debit, s.credit, s.own_debit, s.own_credit}});
    return true;
}

// The part's dates summed from one read of its vouchers and one of their lines, each a scan
// by id over the span their ids fill: the pages come in order, a few reads each, where a
// search by the voucher for each voucher's lines costs a descent of the index and one of
// the table per line. False, with nothing added, where the ids are spread (vouchers entered
// out of date order, lines written again later) or a line holds what only the grouped
// statement sums as the books' own sums do.
bool sum_part(Db& db, const int64_t* first, const int64_t* last, std::vector<NetRow>& out)
{
    struct Voucher {
        int64_t id, date, vtype, party;
        bool has_party;
    };
    const std::optional<IdSpan> ids =
        dense_id_span(db, "SELECT MIN(id), MAX(id), COUNT(*) FROM vouchers WHERE date BETWEEN ?1 AND ?2", *first,
                      *(last - 1));
    if (!ids) return false;
    std::vector<Voucher> vouchers;
    {
        Stmt st(db, "SELECT v.id, v.date, v.vtype, v.party FROM vouchers v WHERE v.id BETWEEN ?1 AND ?2 AND +v.date "
                    "BETWEEN ?3 AND ?4 AND " +
                        kept_voucher_sql("v."));
        st.bind_int(ids->first).bind_int(ids->last).bind_int(*first).bind_int(*(last - 1));
        while (st.step()) {
            const int64_t date = st.column_int(1);
            if (!std::binary_search(first, last, date)) continue;
            if (st.column_type(2) != Stmt::Type::Integer) return false;
            vouchers.push_back({st.column_int(0), date, st.column_int(2), st.column_int(3),
                                st.column_type(3) == Stmt::Type::Integer});
        }
    }
    if (vouchers.empty()) return true;
    struct Line {
        uint32_t voucher; // index in vouchers
        int64_t ledger, amount;
    };
    std::vector<Line> lines;
    {
        const std::optional<IdSpan> span =
            dense_id_span(db, "SELECT MIN(id), MAX(id), COUNT(*) FROM entries WHERE voucher BETWEEN ?1 AND ?2",
                          vouchers.front().id, vouchers.back().id);
        if (!span) return false;
        // Each voucher found by its id's place in the span of the part's ids (dense, as read).
        const int64_t lo = vouchers.front().id, hi = vouchers.back().id;
        std::vector<int32_t> at(size_t(hi - lo) + 1, -1);
        for (size_t k = 0; k < vouchers.size(); ++k) at[size_t(vouchers[k].id - lo)] = static_cast<int32_t>(k);
        lines.reserve(size_t(span->count));
        Stmt st(db, "SELECT voucher, ledger, amount FROM entries WHERE id BETWEEN ?1 AND ?2");
        st.bind_int(span->first).bind_int(span->last);
        while (st.step()) {
            const int64_t id = st.column_int(0);
            if (id < lo || id > hi || at[size_t(id - lo)] < 0 || st.column_type(0) != Stmt::Type::Integer) continue;
            if (st.column_type(1) != Stmt::Type::Integer || st.column_type(2) != Stmt::Type::Integer) return false;
            lines.push_back({static_cast<uint32_t>(at[size_t(id - lo)]), st.column_int(1), st.column_int(2)});
        }
    }
    std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return a.voucher != b.voucher ? a.voucher < b.voucher : a.ledger < b.ledger;
    });
    struct Sums {
        int64_t debit = 0, credit = 0, own_debit = 0, own_credit = 0;
        bool any = false; // a net that is not nil
    };
    std::map<std::tuple<int64_t, int64_t, int64_t>, Sums> by; // (ledger, date, vtype)
    auto add = [](int64_t& to, int64_t v) { return !__builtin_add_overflow(to, v, &to); };
    for (size_t k = 0; k < lines.size();) {
        const Line& at = lines[k];
        int64_t net = 0;
        for (; k < lines.size() && lines[k].voucher == at.voucher && lines[k].ledger == at.ledger; ++k)
            if (!add(net, lines[k].amount)) return false;
        const Voucher& v = vouchers[at.voucher];
        Sums& s = by[{at.ledger, v.date, v.vtype}];
        const bool own = v.has_party && at.ledger == v.party;
        bool sound = true;
        if (net > 0) sound = add(s.debit, net) && (!own || add(s.own_debit, net));
        else if (net < 0) sound = net != INT64_MIN && add(s.credit, -net) && (!own || add(s.own_credit, -net));
        if (!sound) return false;
        s.any = s.any || net != 0;
    }
    for (const auto& [key, s] : by)
        if (s.any)
            out.push_back({{std::get<0>(key), std::get<1>(key), std::get<2>(key), s.debit, s.credit, s.own_debit,
                            s.own_credit}});
    return true;
}

// Works the dates out under a read and writes them in the same transaction, which SQLite
// refuses when another connection committed since the read began: what is written is
// always what the books held. False when refused.
bool work_out_part(Db& db, const int64_t* first, const int64_t* last)
{
    KeptTx tx(db, true);
    if (!tx.can_write()) return false;
    std::vector<NetRow> rows;
    if (!sum_part(db, first, last, rows)) {
        rows.clear();
        Stmt lines(db, std::string(lines_sql_head) + kept_voucher_sql("v.") + lines_sql_tail);
        std::optional<Stmt> grouped;
        for (const int64_t* d = first; d != last; ++d) {
            if (sum_date(lines, *d, rows)) continue;
            if (!grouped) grouped.emplace(db, std::string(date_sql_head) + kept_voucher_sql("v.") + date_sql_tail);
            Stmt& st = *grouped;
            st.bind_int(*d);
            while (st.step()) {
                NetRow& r = rows.emplace_back();
                for (int k = 0; k < 7; ++k) r.values[k] = st.column_int(k);
            }
            st.reset();
        }
    }
    return tx.write([&] {
        Stmt drop(db, "DELETE FROM party_nets WHERE date=?");
        Stmt unmark(db, "DELETE FROM party_net_marks WHERE date=?");
        for (const int64_t* d = first; d != last; ++d) {
            drop.bind_int(*d).run();
            unmark.bind_int(*d).run();
        }
        Stmt put(db, "INSERT INTO party_nets(ledger,date,vtype,debit,credit,own_debit,own_credit) "
                     "VALUES(?,?,?,?,?,?,?)");
        for (const NetRow& r : rows) {
            for (int64_t v : r.values) put.bind_int(v);
            put.run();
        }
    });
}
}

void install_party_nets(Db& db) { install_kept_table(db, "party_nets", tables_sql, triggers(), refill, also_sql); }

bool party_nets_marked(Db& db)
{
    Stmt st(db, "SELECT 1 FROM party_net_marks LIMIT 1");
    return st.step();
}

bool refresh_party_nets(Db& db, int64_t part_vouchers)
{
    // Each part holds the write lock for its writing alone, a small part of a second, so
    // another copy's save never waits long for it.
    std::vector<std::pair<int64_t, int64_t>> todo; // date, vouchers
    {
        KeptTx tx(db, true);
        if (!party_nets_marked(db)) return true;
        // More than the connection may work out in place: left to its owner (behind the wait
        // screen), the reader reads the books themselves meanwhile.
        if (db.kept_work_limit() > 0 && marked_dates_exceed(db, "party_net_marks", db.kept_work_limit())) {
            db.note_kept_work_left();
            return false;
        }
        if (!tx.can_write() || db.read_only() || !dates_to_work_out(db, tx, todo)) return false;
    }
    // Date by date (an equal date leads the search through the vouchers' date index), in
    // parts of some thousands of vouchers.
    std::vector<int64_t> dates;
    dates.reserve(todo.size());
    for (const auto& d : todo) dates.push_back(d.first);
    for (size_t begin = 0; begin < todo.size();) {
        size_t end = begin;
        int64_t vouchers = 0;
        while (end < todo.size() && (end == begin || vouchers + todo[end].second <= part_vouchers))
            vouchers += todo[end++].second;
        for (int attempt = 1;; ++attempt) {
            if (work_out_part(db, dates.data() + begin, dates.data() + end)) break;
            if (attempt == kPartTries) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
        }
        begin = end;
    }
    return true;
}

bool voucher_nets(Db& db, int64_t voucher, std::vector<std::array<int64_t, 7>>& out)
{
    out.clear();
    Stmt st(db, std::string(date_sql_head) + kept_voucher_sql("v.") +
                    " AND v.id=?1 GROUP BY v.id, e.ledger) GROUP BY ledger, vtype HAVING SUM(abs(net))<>0");
    st.bind_int(voucher);
    while (st.step()) {
        auto& r = out.emplace_back();
        for (int k = 0; k < 7; ++k) {
            if (st.column_type(k) != Stmt::Type::Integer) return false;
            r[size_t(k)] = st.column_int(k);
        }
    }
    return true;
}
