// Cash Flow: the cash and bank money that came in and went out in the period, attributed
// to the top-level groups of the other entries of each voucher. A voucher's cash amount is
// spread over its other entries in proportion to their amounts, so in a balanced voucher
// each entry's group receives that entry's amount with the sign reversed; a contra between
// cash and bank moves no cash. Ledgers without a group count as "Profit & Loss A/c".
// The cash per date and ledger is kept in the company file (core/cash_flows.h): the period
// sums the kept rows of its dates and works out afresh only the dates a change marked and
// the vouchers never kept (post-dated, or dated on no calendar day).
#include "reports/builders.h"
#include "reports/drill.h"
#include "reports/figures.h"

#include "core/cash_flows.h"
#include "core/kept_figures.h"
#include "core/month_totals.h"
#include "util/dates.h"
#include "util/money.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

// The cash and bank ledgers, and the text that names the set: a JSON array of their ids,
// ascending.
struct CashLedgers {
    std::unordered_set<int64_t> ids;
    std::string list;
};

CashLedgers cash_ledgers(Books& books)
{
    std::vector<int64_t> ids;
    for (const Ledger& l : books.ledgers)
        if (is_cash_or_bank(books, l.id)) ids.push_back(l.id);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    CashLedgers out;
    for (int64_t id : ids) {
        out.ids.insert(id);
        out.list += (out.list.empty() ? "[" : ",") + std::to_string(id);
    }
    out.list += out.list.empty() ? "[]" : "]";
    return out;
}

// The cash attributed per date and ledger.
using Flows = CashFlowMap;

// The entries a statement gives (voucher, date, ledger, amount), a voucher's together.
void add_vouchers(Stmt& st, const CashLedgers& cash, Flows& out) { add_cash_flow_vouchers(st, cash.ids, out); }

// Every entry of the vouchers that touch a cash or bank ledger and meet `where`, in one
// pass; ?1 is the list of cash and bank ledgers, then the statement's own.
const char* const cash_vouchers_sql =
    "SELECT e.voucher, v.date, e.ledger, e.amount FROM vouchers v JOIN entries e ON e.voucher=v.id "
    "WHERE v.id IN (SELECT c.voucher FROM entries c WHERE c.ledger IN (SELECT value FROM json_each(?1))) AND ";

// The period's posted vouchers, nothing kept: the figures as they stand.
Flows scanned(Books& books, const CashLedgers& cash, int32_t from, int32_t to)
{
    Flows out;
    if (cash.ids.empty()) return out;
    Stmt st(books.db, std::string(cash_vouchers_sql) + "v.date BETWEEN ?2 AND ?3 AND " + posting_filter(books, "v") +
                          " ORDER BY e.voucher");
    st.bind_text(cash.list).bind_int(from).bind_int(to);
    add_vouchers(st, cash, out);
    return out;
}

// Every kept voucher, by date.
Flows all_kept(Books& books, const CashLedgers& cash)
{
    Flows out;
    if (cash.ids.empty()) return out;
    Stmt st(books.db, std::string(cash_vouchers_sql) + kept_voucher_sql("v.") + " ORDER BY e.voucher");
    st.bind_text(cash.list);
    add_vouchers(st, cash, out);
    return out;
}

// The kept vouchers of each of these dates, afresh.
Flows dates_of(Books& books, const CashLedgers& cash, const std::vector<int64_t>& dates)
{
    Flows out;
    if (cash.ids.empty() || dates.empty()) return out;
    Stmt st(books.db, "SELECT e.voucher, v.date, e.ledger, e.amount FROM vouchers v CROSS JOIN entries e ON "
                      "e.voucher=v.id WHERE v.date=?2 AND " + kept_voucher_sql("v.") +
                          " AND EXISTS(SELECT 1 FROM entries c WHERE c.voucher=v.id AND c.ledger IN (SELECT value "
                          "FROM json_each(?1))) ORDER BY v.id");
    for (int64_t date : dates) {
        st.bind_text(cash.list).bind_int(date);
        add_vouchers(st, cash, out);
        st.reset();
    }
    return out;
}

using ByLedger = std::unordered_map<int64_t, int64_t>;

void add_period(const Flows& flows, int32_t from, int32_t to, ByLedger& out)
{
    for (const auto& [at, cash] : flows)
        if (at.first >= from && at.first <= to) out[at.second] += cash;
}

// The posted vouchers of the period that are never kept, found through the index of the
// vouchers left out of the kept totals (the condition carries its text).
void add_strays(Books& books, const CashLedgers& cash, int32_t from, int32_t to, ByLedger& out)
{
    if (cash.ids.empty()) return;
    std::vector<int64_t> ids;
    {
        Stmt st(books.db, "SELECT id FROM vouchers WHERE " + left_out_voucher_sql("") +
                              " AND date BETWEEN ? AND ? AND " + posting_filter(books, "vouchers") + " ORDER BY id");
        st.bind_int(from).bind_int(to);
        while (st.step()) ids.push_back(st.column_int(0));
    }
    Flows strays;
    Stmt st(books.db, "SELECT voucher, 0, ledger, amount FROM entries WHERE voucher=?");
    for (int64_t id : ids) {
        st.bind_int(id);
        add_vouchers(st, cash, strays);
        st.reset();
    }
    for (const auto& [at, amount] : strays) out[at.second] += amount;
}

std::vector<CashFlowRow> rows_of(const Flows& flows)
{
    std::vector<CashFlowRow> rows;
    rows.reserve(flows.size());
    for (const auto& [at, cash] : flows) rows.push_back({at.first, at.second, cash});
    return rows;
}

bool all_stale(Db& db, const CashLedgers& cash)
{
    return cash_flows_all_marked(db) || read_cash_flow_key(db) != cash.list;
}

// True when more than `limit` vouchers are stale for the period: those of its marked dates,
// or every voucher when all are stale. Counted only that far.
bool stale_exceeds(Db& db, const CashLedgers& cash, int32_t from, int32_t to, int64_t limit)
{
    if (!all_stale(db, cash)) return cash_flow_marks_exceed(db, from, to, limit);
    return db.scalar_int("SELECT COUNT(*) FROM (SELECT 1 FROM vouchers LIMIT ?)", limit + 1) > limit;
}

// The cash per ledger of the period: the kept rows of its unmarked dates, its marked dates
// worked out afresh and written back when the write lock can be had at once; every date
// when all are stale or the kept rows were worked out for another set of cash and bank
// ledgers. Past the connection's limit of kept work (Db::limit_kept_work) the period alone
// is worked out and nothing kept: a worker does the rest.
ByLedger kept_flows(Books& books, const CashLedgers& cash, int32_t from, int32_t to)
{
    Db& db = books.db;
    ByLedger out;
    KeptTx tx(db, true);
    if (db.kept_work_limit() > 0 && stale_exceeds(db, cash, from, to, db.kept_work_limit())) {
        add_period(scanned(books, cash, from, to), from, to, out);
        return out;
    }
    add_strays(books, cash, from, to, out);
    if (all_stale(db, cash)) {
        const Flows all = all_kept(books, cash);
        add_period(all, from, to, out);
        const std::vector<CashFlowRow> rows = rows_of(all);
        tx.write([&] { replace_cash_flows(db, cash.list, rows); });
        return out;
    }
    const std::vector<int64_t> marks = read_cash_flow_marks(db, from, to);
    read_cash_flows(db, from, to, [&](const CashFlowRow& r) {
        if (!std::binary_search(marks.begin(), marks.end(), r.date)) out[r.ledger] += r.cash;
    });
    const Flows fresh = dates_of(books, cash, marks);
    add_period(fresh, from, to, out);
    if (!marks.empty()) {
        const std::vector<CashFlowRow> rows = rows_of(fresh);
        tx.write([&] { write_cash_flows(db, marks, rows); });
    }
    return out;
}

}

std::optional<bool> cash_flow_reads_much(Books& books, const RQuery& q, int64_t vouchers)
{
    Db& db = books.db;
    const int64_t limit = db.kept_work_limit() > 0 ? std::min(db.kept_work_limit(), vouchers) : vouchers;
    try {
        return stale_exceeds(db, cash_ledgers(books), q.from, q.to, limit);
    } catch (const std::exception&) {
        return std::nullopt; // books without the kept figures
    }
}

RTable cash_flow(Books& books, const RQuery& q)
{
    RTable t;
    t.title = "Cash Flow Summary";
    t.company = books.info.name + "  " + fmt_date(q.from) + " to " + fmt_date(q.to);

    const CashLedgers cash = cash_ledgers(books);
    ByLedger by_ledger;
    try {
        by_ledger = kept_flows(books, cash, q.from, q.to);
    } catch (const std::exception&) {
        // Kept figures that cannot be read (a file opened read only before it had them).
        by_ledger.clear();
        add_period(scanned(books, cash, q.from, q.to), q.from, q.to, by_ledger);
    }
    std::map<int64_t, int64_t> by_group;
    for (const auto& [ledger, amount] : by_ledger) {
        const Ledger* l = books.ledger_by_id(ledger);
        by_group[l && l->grp != 0 ? books.primary_group(l->grp) : 0] += amount;
    }

    RSection inflow({"Inflow", ""}, {6, 2}, "lr");
    RSection outflow({"Outflow", ""}, {6, 2}, "lr");
    int64_t in_total = 0;
    int64_t out_total = 0;
    for (const auto& [key, amount] : by_group) {
        if (amount == 0) continue;
        const Group* g = books.group_by_id(key);
        const std::string name = key == 0 ? "Profit & Loss A/c" : g ? g->name : std::string();
        const std::string drill = key == 0 ? std::string() : drill_key("group", key);
        if (amount > 0) {
            inflow.rows.emplace_back(std::vector<std::string>{name, fmt_amount(amount, true)}, 0, true, drill);
            in_total += amount;
        } else {
            outflow.rows.emplace_back(std::vector<std::string>{name, fmt_amount(-amount, true)}, 0, true, drill);
            out_total -= amount;
        }
    }
    inflow.set_total({"Total", fmt_amount(in_total, true)});
    outflow.set_total({"Total", fmt_amount(out_total, true)});
    t.notes.push_back("Nett Inflow: " + fmt_amount(in_total - out_total));
    t.sections.push_back(std::move(inflow));
    t.sections.push_back(std::move(outflow));
    return t;
}
