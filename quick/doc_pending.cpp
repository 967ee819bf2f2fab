#include "quick/doc_pending.h"

#include "core/balances.h"
#include "core/books.h"
#include "core/kept_figures.h"
#include "core/month_totals.h"
#include "core/party_nets.h"
#include "quick/foundations.h"
#include "quick/open_bills.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace quick {

namespace {

// One voucher's net on a ledger, as the walk meets it.
struct Item {
    int64_t date = 0;
    int64_t id = 0;
    int64_t vtype = 0;
    int64_t party = 0;
    int64_t net = 0;
};

bool newer(const Item& a, const Item& b) { return a.date != b.date ? a.date > b.date : a.id > b.id; }

using ItemsBy = std::unordered_map<int64_t, std::vector<Item>>;

// The items of one ledger; none when it has none.
const std::vector<Item>& items_of(const ItemsBy& by, int64_t ledger)
{
    static const std::vector<Item> none;
    auto at = by.find(ledger);
    return at == by.end() ? none : at->second;
}

// What the walk of every party shares.
struct Walk {
    Books& books;
    int32_t from, to;
    std::unordered_set<int64_t> types;          // the list's voucher types
    std::string type_list{};                    // the same, for SQL
    std::unordered_set<int64_t> expenses;       // vouchers kept as expenses
    ItemsBy left_out;                           // posted vouchers the kept nets leave out, by ledger
    ItemsBy kept_expenses;                      // kept expense entries by their party

    bool listed(const Item& i, int64_t ledger) const
    {
        return i.party == ledger && i.date >= from && i.date <= to && types.contains(i.vtype) &&
               !expenses.contains(i.id);
    }
};

// The posted vouchers of the books left out of the kept nets (post-dated ones up to the
// working date, dates on no calendar day), each with its net on every ledger. False when
// one is dated by a number that is not whole.
bool read_left_out(Walk& w)
{
    Stmt st(w.books.db, "SELECT v.id, v.date, typeof(v.date)='integer', v.vtype, COALESCE(v.party,0), e.ledger, "
                        "SUM(e.amount) FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id WHERE " +
                            left_out_voucher_sql("v.") + " AND v.date<=99991231 AND " +
                            posting_filter(w.books, "v") + " GROUP BY v.id, e.ledger");
    while (st.step()) {
        if (st.column_int(2) == 0) return false;
        Item i{st.column_int(1), st.column_int(0), st.column_int(3), st.column_int(4), st.column_int(6)};
        if (i.net != 0) w.left_out[st.column_int(5)].push_back(i);
    }
    for (auto& [ledger, items] : w.left_out) std::sort(items.begin(), items.end(), newer);
    return true;
}

// The vouchers kept as expenses; those the kept nets hold, by party, with their net on it.
void read_expenses(Walk& w)
{
    Stmt st(w.books.db, "SELECT v.id, v.date, v.vtype, COALESCE(v.party,0), " + kept_voucher_sql("v.") +
                            ", (SELECT COALESCE(SUM(e.amount),0) FROM entries e WHERE e.voucher=v.id AND "
                            "e.ledger=v.party) FROM meta m CROSS JOIN vouchers v ON v.id=CAST(substr(m.k,6) AS "
                            "INTEGER) WHERE m.k>='qexp.' AND m.k<'qexp/' AND m.v<>'' AND m.k='qexp.'||v.id");
    while (st.step()) {
        const Item i{st.column_int(1), st.column_int(0), st.column_int(2), st.column_int(3), st.column_int(5)};
        w.expenses.insert(i.id);
        if (st.column_int(4) != 0 && i.party != 0) w.kept_expenses[i.party].push_back(i);
    }
}

// The vouchers of one date with a net on the ledger, newest first: those whose party it is,
// or, when the kept nets of the date hold more than those (journals and the like on the
// ledger), every voucher of the date. `kept_debit` and `kept_credit`: the date's kept sides.
std::vector<Item> read_date(Walk& w, int64_t ledger, int64_t date, int64_t kept_debit, int64_t kept_credit)
{
    std::vector<Item> out;
    int64_t debit = 0, credit = 0;
    {
        Stmt st(w.books.db, "SELECT v.id, v.vtype, " + kept_voucher_sql("v.") +
                                ", (SELECT COALESCE(SUM(e.amount),0) FROM entries e WHERE e.voucher=v.id AND "
                                "e.ledger=?1) FROM vouchers v WHERE v.party=?1 AND v.date=?2 AND " +
                                posting_filter(w.books, "v"));
        st.bind_int(ledger).bind_int(date);
        while (st.step()) {
            const Item i{date, st.column_int(0), st.column_int(1), ledger, st.column_int(3)};
            if (st.column_int(2) != 0) (i.net > 0 ? debit : credit) += std::llabs(i.net);
            if (i.net != 0) out.push_back(i);
        }
    }
    if (debit == kept_debit && credit == kept_credit) {
        // The date's left-out vouchers of other parties on the ledger.
        auto lo = w.left_out.find(ledger);
        if (lo != w.left_out.end())
            for (const Item& i : lo->second)
                if (i.date == date && i.party != ledger) out.push_back(i);
    } else {
        out.clear();
        Stmt st(w.books.db, "SELECT v.id, v.vtype, COALESCE(v.party,0), SUM(e.amount) FROM vouchers v CROSS JOIN "
                            "entries e ON e.voucher=v.id AND e.ledger=?1 WHERE v.date=?2 AND " +
                                posting_filter(w.books, "v") + " GROUP BY v.id");
        st.bind_int(ledger).bind_int(date);
        while (st.step()) {
            const Item i{date, st.column_int(0), st.column_int(1), st.column_int(2), st.column_int(3)};
            if (i.net != 0) out.push_back(i);
        }
    }
    std::sort(out.begin(), out.end(), newer);
    return out;
}

// A ledger's dates newest first, down to a date: each one's kept sides, and on one side
// (debit when `side` is above 0) its nets, kept and left out, and those of its listed
// documents.
class Dates {
public:
    Dates(Walk& w, int64_t ledger, int64_t down_to, int64_t side)
        : m_w(w), m_ledger(ledger), m_down_to(down_to), m_side(side),
          m_st(w.books.db, "SELECT date, vtype, debit, credit, own_debit, own_credit FROM party_nets WHERE ledger=? "
                           "AND date>=? ORDER BY date DESC")
    {
        m_lo = &items_of(w.left_out, ledger);
        m_st.bind_int(ledger).bind_int(down_to);
        m_row = m_st.step();
    }

    // Steps to the next date; false past the last one.
    bool next()
    {
        const std::vector<Item>& lo = *m_lo;
        if (!m_row && m_next_lo >= lo.size()) return false;
        date = std::max(m_row ? m_st.column_int(0) : INT64_MIN, m_next_lo < lo.size() ? lo[m_next_lo].date : INT64_MIN);
        if (date < m_down_to) return false;
        kept_debit = kept_credit = own = 0;
        for (; m_row && m_st.column_int(0) == date; m_row = m_st.step()) {
            kept_debit += m_st.column_int(2);
            kept_credit += m_st.column_int(3);
            if (m_w.types.contains(m_st.column_int(1))) own += m_side > 0 ? m_st.column_int(4) : m_st.column_int(5);
        }
        same = m_side > 0 ? kept_debit : kept_credit;
        for (; m_next_lo < lo.size() && lo[m_next_lo].date == date; ++m_next_lo) {
            const Item& i = lo[m_next_lo];
            if (i.net * m_side <= 0) continue;
            same += std::llabs(i.net);
            if (m_w.listed(i, m_ledger)) own += std::llabs(i.net);
        }
        return true;
    }

    int64_t date = 0, kept_debit = 0, kept_credit = 0;
    int64_t same = 0; // the side's nets
    int64_t own = 0;  // the side's nets of listed documents

private:
    Walk& m_w;
    int64_t m_ledger, m_down_to, m_side;
    Stmt m_st;
    const std::vector<Item>* m_lo = nullptr;
    size_t m_next_lo = 0;
    bool m_row = false;
};

// The pending of the ledger's listed documents: its balance (debit positive) covers the
// same side's nets from the newest back.
int64_t walk_ledger(Walk& w, int64_t ledger, int64_t balance)
{
    const int64_t side = balance > 0 ? 1 : -1;
    const int64_t cover = std::llabs(balance);
    int64_t after = 0, pending = 0;
    const std::vector<Item>& ex = items_of(w.kept_expenses, ledger);
    Dates d(w, ledger, w.from, side);
    while (d.next()) {
        if (after + d.same <= cover) {
            // The balance covers the whole date: its documents are pending whole.
            if (d.date <= w.to) {
                pending += d.own;
                for (const Item& e : ex)
                    if (e.date == d.date && w.types.contains(e.vtype) && e.net * side > 0) pending -= std::llabs(e.net);
            }
            after += d.same;
            continue;
        }
        // The balance runs out on this date: each voucher in turn, newest first, unless the
        // date holds none of the list's documents on this side.
        if (d.own == 0 || d.date > w.to) break;
        // When every same-side net of the date is a listed document's, they share what the
        // balance leaves, whatever their order.
        if (d.own == d.same && std::none_of(ex.begin(), ex.end(), [&](const Item& e) { return e.date == d.date; })) {
            pending += std::min(d.own, cover - after);
            break;
        }
        for (const Item& i : read_date(w, ledger, d.date, d.kept_debit, d.kept_credit)) {
            if (i.net * side <= 0) continue;
            if (w.listed(i, ledger)) pending += std::min<int64_t>(std::llabs(i.net), std::max<int64_t>(0, cover - after));
            after += std::llabs(i.net);
        }
        break;
    }
    return pending;
}

// Whether the ledger's walk can find anything pending: it is the party of a voucher the kept
// nets hold (an own net), of one they leave out, or of a kept expense entry. Read from the
// ledger's own nets, which its walk reads anyway, rather than from the vouchers' party index,
// which would cost a page of its own for every ledger.
bool may_owe(Walk& w, int64_t ledger)
{
    const std::vector<Item>& left = items_of(w.left_out, ledger);
    if (!items_of(w.kept_expenses, ledger).empty() ||
        std::any_of(left.begin(), left.end(), [&](const Item& i) { return i.party == ledger; }))
        return true;
    Stmt st(w.books.db, "SELECT 1 FROM party_nets WHERE ledger=? AND (own_debit<>0 OR own_credit<>0) LIMIT 1");
    st.bind_int(ledger);
    return st.step();
}

// Whether the ledger is the party of a document of the list's types in the period.
bool has_documents(Walk& w, int64_t ledger)
{
    Stmt st(w.books.db, "SELECT 1 FROM vouchers v WHERE v.party=? AND v.date BETWEEN ? AND ? AND v.vtype IN (" +
                            w.type_list +
                            ") AND IFNULL(v.optional,0)=0 AND IFNULL(v.cancelled,0)=0 LIMIT 1");
    st.bind_int(ledger).bind_int(w.from).bind_int(w.to);
    return st.step();
}

// The pending of the listed documents of ledgers whose open bills are read.
int64_t from_open_bills(Walk& w, const std::vector<int64_t>& ledgers)
{
    int64_t pending = 0;
    Stmt st(w.books.db, "SELECT v.date, v.vtype, COALESCE(v.party,0), IFNULL(v.optional,0)=0 AND "
                        "IFNULL(v.cancelled,0)=0 FROM vouchers v WHERE v.id=?");
    for (auto& [ledger, bills] : open_bills_of(w.books, ledgers, 99991231)) {
        // Of one voucher's open bills the last one counts, as in the rows.
        std::map<int64_t, int64_t> open;
        for (const OpenBill& b : bills)
            if (b.voucher != 0 && b.name.rfind("Adv-", 0) != 0) open[b.voucher] = std::llabs(b.amount);
        for (const auto& [voucher, amount] : open) {
            st.bind_int(voucher);
            if (st.step() && st.column_int(3) != 0) {
                const Item i{st.column_int(0), voucher, st.column_int(1), st.column_int(2), 0};
                if (w.listed(i, ledger)) pending += amount;
            }
            st.reset();
        }
    }
    return pending;
}

}

struct NetsAfter::State {
    KeptTx snapshot;
    Walk w;
};

NetsAfter::NetsAfter(Books& books)
{
    if (!refresh_party_nets(books.db)) return;
    m_state = new State{KeptTx(books.db, false), Walk{books, 0, 0, {}, {}, {}, {}, {}}};
    m_ok = !party_nets_marked(books.db) && read_left_out(m_state->w);
}

NetsAfter::~NetsAfter() { delete m_state; }

int64_t NetsAfter::after(int64_t ledger, int side, int64_t date, int64_t voucher, int64_t enough)
{
    Walk& w = m_state->w;
    int64_t sum = 0;
    Dates d(w, ledger, date, side);
    while (sum < enough && d.next()) {
        if (d.date > date) {
            sum += d.same;
            continue;
        }
        for (const Item& i : read_date(w, ledger, d.date, d.kept_debit, d.kept_credit))
            if (i.id > voucher && i.net * side > 0) sum += std::llabs(i.net);
    }
    return sum;
}

std::optional<int64_t> listed_pending(Books& books, int32_t from, int32_t to, const std::string& base)
{
    if (!refresh_party_nets(books.db)) return std::nullopt;
    KeptTx snapshot(books.db, false);
    if (party_nets_marked(books.db)) return std::nullopt;
    Walk w{books, from, to, {}, {}, {}, {}, {}};
    for (const VoucherType& t : books.vtypes)
        if (t.base == base) {
            w.types.insert(t.id);
            w.type_list += (w.type_list.empty() ? "" : ",") + std::to_string(t.id);
        }
    if (w.types.empty()) return 0;
    if (!read_left_out(w)) return std::nullopt;
    read_expenses(w);
    const int64_t cash = ledger_id(books, "Cash");
    const std::map<int64_t, LedgerTotals> totals = all_ledger_totals(books, books.info.books_from, 99991231);
    int64_t pending = 0;
    std::vector<int64_t> by_bills;
    for (const Ledger& l : books.ledgers) {
        if (l.id == cash) continue;
        const char nature = books.ledger_nature(l.id);
        if (l.billwise || nature == 'I' || nature == 'E') {
            if (has_documents(w, l.id)) by_bills.push_back(l.id);
            continue;
        }
        if (!may_owe(w, l.id)) continue;
        auto t = totals.find(l.id);
        const int64_t balance = t == totals.end() ? l.opening : t->second.opening + t->second.debit - t->second.credit;
        if (balance != 0) pending += walk_ledger(w, l.id, balance);
    }
    if (!by_bills.empty()) pending += from_open_bills(w, by_bills);
    return pending;
}

}
