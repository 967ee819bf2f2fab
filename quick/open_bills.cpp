// Open bills are gathered per ledger from four sources (pending named bills, the opening
// of a ledger without opening bills, vouchers with no bill line for the ledger, on-account
// lines), sorted by date and then set off oldest first. For many ledgers each source is one
// grouped query over the whole books; for a few, the same queries bound to each ledger.
#include "quick/open_bills.h"

#include "core/bills.h"
#include "core/books.h"
#include "core/voucher.h"
#include "quick/foundations.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace quick {

namespace {

// Above this many ledgers the sources are read for the whole books at once.
constexpr size_t kManyLedgers = 24;

bool is_advance(const std::string& name) { return name.rfind("Adv-", 0) == 0; }
std::string voucher_tag(int64_t voucher) { return "#v" + std::to_string(voucher); }

// What a bill-wise ledger's open list is made of before the set-off.
struct Sources {
    std::vector<OpenBill> named;     // pending named bills, oldest first
    std::vector<OpenBill> advances;  // pending "Adv-" bills
    bool opening_bills = false;      // the ledger has bills without a voucher
    std::vector<OpenBill> unbilled;  // vouchers without a bill line for the ledger
    std::vector<OpenBill> on_account_open;    // on-account parts of invoices and journals
    std::vector<OpenBill> on_account_unapplied;
};

bool opens_on_account(const std::string& base)
{
    return base == "Sales" || base == "Purchase" || base == "Debit Note" || base == "Credit Note" ||
           base == "Journal";
}

// A (voucher, ledger) pair as one hash key.
struct PairHash {
    size_t operator()(const std::pair<int64_t, int64_t>& p) const
    {
        return std::hash<int64_t>{}(p.first * 1000003 ^ p.second);
    }
};

// Reads the sources of the ledgers in `out` (only ledger `one` when it is not 0): one pass
// over the bills and one over the ledgers' lines, summed here rather than grouped in SQL.
void read_sources(Books& books, int64_t one, int32_t date, std::unordered_map<int64_t, Sources>& out)
{
    // Pending bills: per ledger and name, every on-account line of a ledger in one lump.
    struct Pending {
        int32_t date = 0;
        int64_t amount = 0;
        int64_t voucher = 0;
    };
    struct Account {
        int32_t date = 0;
        int64_t amount = 0;
        std::string base;
    };
    std::map<std::pair<int64_t, std::string>, Pending> pending;
    std::map<std::pair<int64_t, int64_t>, Account> on_account; // (ledger, voucher)
    std::unordered_set<std::pair<int64_t, int64_t>, PairHash> billed; // (voucher, ledger)
    {
        Stmt st(books.db,
                std::string("SELECT b.ledger, COALESCE(b.kind,''), COALESCE(b.name,''), COALESCE(b.voucher,0), "
                            "COALESCE(v.date,b.date), b.amount, COALESCE(t.base,'') FROM bills b "
                            "LEFT JOIN vouchers v ON v.id=b.voucher LEFT JOIN vtypes t ON t.id=v.vtype "
                            "WHERE (b.voucher IS NULL OR (v.date<=?1 AND ") +
                    posted_sql("v", 2) + "))" + (one != 0 ? " AND b.ledger=?3" : ""));
        st.bind_int(date).bind_int(books.today);
        if (one != 0) st.bind_int(one);
        while (st.step()) {
            const int64_t ledger = st.column_int(0);
            auto at = out.find(ledger);
            if (at == out.end()) continue;
            const bool account = st.column_text(1) == "On Account";
            const int64_t voucher = st.column_int(3);
            const int32_t d = static_cast<int32_t>(st.column_int(4));
            const int64_t amount = st.column_int(5);
            if (voucher == 0) at->second.opening_bills = true;
            else billed.insert({voucher, ledger});
            Pending& p = pending.try_emplace({ledger, account ? std::string() : st.column_text(2)},
                                             Pending{d, 0, voucher})
                             .first->second;
            p.date = std::min(p.date, d);
            p.voucher = std::min(p.voucher, voucher);
            p.amount += amount;
            if (account && voucher != 0) {
                Account& a = on_account.try_emplace({ledger, voucher}, Account{d, 0, st.column_text(6)}).first->second;
                a.date = std::min(a.date, d);
                a.amount += amount;
            }
        }
    }
    // Named bills oldest first; on one date by name, as the books list them.
    struct Named {
        int64_t ledger;
        std::string name;
        Pending p;
    };
    std::vector<Named> named;
    for (auto& [key, p] : pending)
        if (p.amount != 0 && !key.second.empty()) named.push_back({key.first, key.second, p});
    std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) { return a.p.date < b.p.date; });
    for (Named& n : named) {
        Sources& s = out[n.ledger];
        OpenBill b{std::move(n.name), n.p.voucher, n.p.date, n.p.amount};
        (is_advance(b.name) ? s.advances : s.named).push_back(std::move(b));
    }
    // On-account lines per voucher, by date and voucher.
    std::vector<std::pair<std::pair<int64_t, int64_t>, Account>> accounts(on_account.begin(), on_account.end());
    std::stable_sort(accounts.begin(), accounts.end(), [](const auto& a, const auto& b) {
        return a.second.date != b.second.date ? a.second.date < b.second.date : a.first.second < b.first.second;
    });
    for (auto& [key, a] : accounts) {
        if (a.amount == 0) continue;
        Sources& s = out[key.first];
        if (opens_on_account(a.base)) s.on_account_open.push_back({voucher_tag(key.second), key.second, a.date, a.amount});
        else s.on_account_unapplied.push_back({"", key.second, a.date, a.amount});
    }
    // The ledgers' posted vouchers with no bill line for them.
    struct Unbilled {
        int32_t date = 0;
        int64_t amount = 0;
    };
    std::map<std::pair<int64_t, int64_t>, Unbilled> unbilled; // (ledger, voucher)
    {
        // Ledger first, so only the bill-wise ledgers' lines are read (through the ledger index).
        Stmt st(books.db, std::string("SELECT e.ledger, v.id, v.date, e.amount FROM ") +
                              (one != 0 ? "entries e CROSS JOIN vouchers v ON v.id=e.voucher WHERE e.ledger=?3"
                                        : "ledgers l CROSS JOIN entries e ON e.ledger=l.id CROSS JOIN vouchers v ON "
                                          "v.id=e.voucher WHERE l.billwise=1") +
                              " AND v.date<=?1 AND " + posted_sql("v", 2));
        st.bind_int(date).bind_int(books.today);
        if (one != 0) st.bind_int(one);
        while (st.step()) {
            const int64_t ledger = st.column_int(0), voucher = st.column_int(1);
            if (!out.count(ledger) || billed.count({voucher, ledger})) continue;
            Unbilled& u = unbilled[{ledger, voucher}];
            u.date = static_cast<int32_t>(st.column_int(2));
            u.amount += st.column_int(3);
        }
    }
    std::vector<std::pair<std::pair<int64_t, int64_t>, Unbilled>> rows(unbilled.begin(), unbilled.end());
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.second.date != b.second.date ? a.second.date < b.second.date : a.first.second < b.first.second;
    });
    for (auto& [key, u] : rows)
        if (u.amount != 0) out[key.first].unbilled.push_back({voucher_tag(key.second), key.second, u.date, u.amount});
}

// Offers one amount to the result: it first settles the oldest entries of the other side.
void offer(std::vector<OpenBill>& result, OpenBill e)
{
    while (e.amount != 0 && !result.empty() && ((result.front().amount > 0) != (e.amount > 0))) {
        OpenBill& first = result.front();
        const int64_t take = std::min(std::llabs(first.amount), std::llabs(e.amount));
        first.amount += first.amount > 0 ? -take : take;
        e.amount += e.amount > 0 ? -take : take;
        if (first.amount == 0) result.erase(result.begin());
    }
    if (e.amount != 0) result.push_back(std::move(e));
}

std::vector<OpenBill> fold(Books& books, const Ledger& ledger, Sources& s)
{
    std::vector<OpenBill> open = std::move(s.named);
    if (ledger.opening != 0 && !s.opening_bills)
        open.push_back({"Opening Balance", 0, books.info.books_from, ledger.opening});
    for (OpenBill& b : s.unbilled) open.push_back(std::move(b));
    for (OpenBill& b : s.on_account_open) open.push_back(std::move(b));
    std::stable_sort(open.begin(), open.end(), [](const OpenBill& a, const OpenBill& b) { return a.date < b.date; });
    std::vector<OpenBill> result;
    for (OpenBill& b : open) offer(result, std::move(b));
    for (OpenBill& b : s.on_account_unapplied) offer(result, std::move(b));
    for (OpenBill& b : s.advances) result.push_back(std::move(b));
    return result;
}

std::vector<OpenBill> not_billwise(Books& books, int64_t ledger, int32_t date)
{
    std::vector<OpenBill> out;
    for (const PendingBill& p : open_items(books, ledger, date))
        out.push_back({p.voucher != 0 ? voucher_tag(p.voucher) : p.name, p.voucher, p.date, p.amount});
    return out;
}

}

std::map<int64_t, std::vector<OpenBill>> open_bills_of(Books& books, const std::vector<int64_t>& ledgers,
                                                       int32_t date)
{
    std::map<int64_t, std::vector<OpenBill>> out;
    std::unordered_map<int64_t, Sources> billwise;
    for (int64_t id : ledgers) {
        const Ledger* l = books.ledger_by_id(id);
        if (!l || out.count(id)) continue;
        out[id];
        if (l->billwise) billwise[id];
        else out[id] = not_billwise(books, id, date);
    }
    if (billwise.size() > kManyLedgers) {
        read_sources(books, 0, date, billwise);
    } else {
        for (auto& [id, s] : billwise) {
            std::unordered_map<int64_t, Sources> one;
            one[id];
            read_sources(books, id, date, one);
            s = std::move(one[id]);
        }
    }
    for (auto& [id, s] : billwise) out[id] = fold(books, *books.ledger_by_id(id), s);
    return out;
}

std::vector<OpenBill> open_bills(Books& books, int64_t ledger, int32_t date)
{
    auto all = open_bills_of(books, {ledger}, date);
    auto at = all.find(ledger);
    return at == all.end() ? std::vector<OpenBill>{} : std::move(at->second);
}

std::vector<OpenBill> open_advances(Books& books, int64_t ledger, bool receivable, int32_t date)
{
    std::vector<OpenBill> out;
    for (OpenBill& b : open_bills(books, ledger, date))
        if (!b.name.empty() && !is_advance(b.name) && (receivable ? b.amount > 0 : b.amount < 0))
            out.push_back(std::move(b));
    return out;
}

int64_t doc_advance(Books& books, int64_t voucher, int32_t date)
{
    Stmt st(books.db, "SELECT COALESCE(party,0) FROM vouchers WHERE id=?");
    st.bind_int(voucher);
    require(st.step(), "Voucher not found");
    const int64_t party = st.column_int(0);
    if (party == 0 || party == ledger_id(books, "Cash")) return 0;
    for (const OpenBill& b : open_bills(books, party, date))
        if (b.voucher == voucher && !is_advance(b.name)) return std::llabs(b.amount);
    return 0;
}

std::vector<Txn> txn_list(Books& books, int32_t from, int32_t to, const std::string& base, int64_t ledger)
{
    return txn_list(books, TxnQuery{from, to, base, ledger, 0, {}});
}

namespace {

bool is_document(const std::string& base)
{
    return base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
}

bool listed(const VoucherRow& r)
{
    if (r.optional || r.cancelled) return false;
    return !is_inventory_base(r.base) || r.base == "Quotation";
}

std::string inventory_bases_sql()
{
    std::string list;
    for (const std::string& b : voucher_bases())
        if (is_inventory_base(b) && b != "Quotation") list += (list.empty() ? "'" : ",'") + b + "'";
    return list;
}

// The voucher rows of the query in date and id order, listed ones only.
std::vector<VoucherRow> rows_of(Books& books, const TxnQuery& q)
{
    std::vector<VoucherRow> rows;
    auto keep = [&](std::vector<VoucherRow>&& all) {
        for (VoucherRow& r : all)
            if (listed(r)) rows.push_back(std::move(r));
    };
    if (!q.vouchers.empty()) {
        // Each wanted voucher's day is listed once; the rows are then put in the asked order.
        std::set<int32_t> days;
        Stmt st(books.db, "SELECT date FROM vouchers WHERE id=? AND date BETWEEN ? AND ?");
        for (int64_t id : q.vouchers) {
            st.bind_int(id).bind_int(q.from).bind_int(q.to);
            if (st.step()) days.insert(static_cast<int32_t>(st.column_int(0)));
            st.reset();
        }
        std::unordered_map<int64_t, VoucherRow> by_id;
        for (int32_t d : days)
            for (VoucherRow& r : list_vouchers(books, d, d, q.base, q.ledger, 0))
                if (listed(r)) by_id.emplace(r.id, std::move(r));
        // In the asked order, each once; reversed here because the caller reverses the list.
        std::unordered_set<int64_t> seen;
        for (int64_t id : q.vouchers) {
            auto at = by_id.find(id);
            if (at != by_id.end() && seen.insert(id).second) rows.push_back(at->second);
        }
        std::reverse(rows.begin(), rows.end());
        return rows;
    }
    int32_t from = q.from;
    if (q.newest != 0) {
        // The day of the newest n-th listed voucher: the list need start no earlier.
        std::string sql = "SELECT v.date FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ?1 AND ?2 "
                          "AND v.optional=0 AND v.cancelled=0 AND t.base NOT IN (" +
                          inventory_bases_sql() + ")";
        if (!q.base.empty()) sql += " AND t.base=?4";
        if (q.ledger != 0) sql += " AND (v.party=?5 OR EXISTS(SELECT 1 FROM entries x WHERE x.voucher=v.id AND x.ledger=?5))";
        sql += " ORDER BY v.date DESC, v.id DESC LIMIT 1 OFFSET ?3";
        Stmt st(books.db, sql);
        st.bind_int(q.from).bind_int(q.to).bind_int(static_cast<int64_t>(q.newest - 1));
        if (!q.base.empty()) st.bind_text(q.base);
        else if (q.ledger != 0) st.bind_null();
        if (q.ledger != 0) st.bind_int(q.ledger);
        if (st.step()) from = static_cast<int32_t>(st.column_int(0));
    }
    keep(list_vouchers(books, from, q.to, q.base, q.ledger, 0));
    if (q.newest != 0 && rows.size() > q.newest) rows.erase(rows.begin(), rows.end() - static_cast<long>(q.newest));
    return rows;
}

}

std::vector<Txn> txn_list(Books& books, const TxnQuery& q)
{
    const std::vector<VoucherRow> rows = rows_of(books, q);
    std::vector<Txn> out;
    out.reserve(rows.size());
    const int64_t cash = ledger_id(books, "Cash");

    // Each document's party and its party line (the last one when there are several).
    struct DocParty {
        int64_t party = 0;
        int64_t amount = 0;
    };
    std::vector<DocParty> docs(rows.size());
    std::vector<int64_t> parties;
    {
        const char* const line = "SELECT v.id, COALESCE(v.party,0), (SELECT e.amount FROM entries e WHERE e.voucher=v.id "
                                 "AND e.ledger=v.party ORDER BY e.seq DESC LIMIT 1) FROM vouchers v ";
        // A long list reads the documents of its dates in one statement, a short one by id.
        std::unordered_map<int64_t, std::pair<int64_t, std::optional<int64_t>>> found;
        auto take = [&](Stmt& st) {
            while (st.step())
                found[st.column_int(0)] = {st.column_int(1), st.column_null(2) ? std::nullopt
                                                                                : std::optional<int64_t>(st.column_int(2))};
        };
        if (rows.size() > 64) {
            Stmt st(books.db, std::string(line) + "JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ? AND "
                                                   "t.base IN ('Sales','Purchase','Credit Note','Debit Note')");
            int32_t lo = rows.front().date, hi = rows.front().date;
            for (const VoucherRow& r : rows) lo = std::min(lo, r.date), hi = std::max(hi, r.date);
            st.bind_int(lo).bind_int(hi);
            take(st);
        } else {
            Stmt st(books.db, std::string(line) + "WHERE v.id=?");
            for (const VoucherRow& r : rows) {
                if (!is_document(r.base)) continue;
                st.bind_int(r.id);
                take(st);
                st.reset();
            }
        }
        std::unordered_set<int64_t> seen;
        for (size_t i = 0; i < rows.size(); ++i) {
            if (!is_document(rows[i].base)) continue;
            auto at = found.find(rows[i].id);
            if (at == found.end()) continue;
            const int64_t amount = at->second.second ? *at->second.second : std::max(rows[i].debit, rows[i].credit);
            docs[i] = {at->second.first, std::llabs(amount)};
            if (docs[i].party != 0 && docs[i].party != cash && seen.insert(docs[i].party).second)
                parties.push_back(docs[i].party);
        }
    }
    // Every open document of those parties: voucher -> open amount (a later entry wins).
    std::unordered_map<int64_t, int64_t> pending;
    for (auto& [party, bills] : open_bills_of(books, parties, 99991231))
        for (const OpenBill& b : bills)
            if (b.voucher != 0 && !is_advance(b.name)) pending[b.voucher] = std::llabs(b.amount);

    for (size_t i = 0; i < rows.size(); ++i) {
        const VoucherRow& r = rows[i];
        Txn t{r.id, r.date, r.type_name, r.base, r.number, r.party_name, std::max(r.debit, r.credit), 0, ""};
        if (is_document(r.base)) {
            t.amount = docs[i].amount;
            if (docs[i].party != 0 && docs[i].party == cash) {
                t.status = "Cash";
            } else {
                auto at = pending.find(r.id);
                t.pending = at == pending.end() ? 0 : at->second;
                t.status = t.pending == 0 ? "Paid" : t.amount > t.pending ? "Partial" : "Unpaid";
            }
        }
        out.push_back(std::move(t));
    }
    std::reverse(out.begin(), out.end());
    return out;
}

}
