// Open bills are gathered per ledger from four sources (pending named bills, the opening
// of a ledger without opening bills, vouchers with no bill line for the ledger, on-account
// lines), sorted by date and then set off oldest first. For many ledgers the vouchers, bills
// and lines are each read in one plain pass and joined and summed here; for a few, through
// the indexes on each ledger's bills and lines.
#include "quick/open_bills.h"

#include "core/balances.h"
#include "core/bills.h"
#include "core/books.h"
#include "core/voucher.h"
#include "quick/doc_pending.h"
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

// The rows of the sources, gathered as they come (in any order), then summed by sorting
// and handed out per ledger.
class Gather {
public:
    // `bills`: how many bill rows to expect; the lines are expected about as many.
    Gather(std::unordered_map<int64_t, Sources>& out, size_t bills) : m_out(out)
    {
        m_bills.reserve(bills);
        m_lines.reserve(bills);
    }

    // One bill row of a wanted ledger; voucher 0 for an opening bill.
    void bill(int64_t ledger, bool account, std::string name, int64_t voucher, int32_t d, int64_t amount,
              const std::string& base)
    {
        auto at = m_out.find(ledger);
        if (at == m_out.end()) return;
        if (voucher == 0) at->second.opening_bills = true;
        if (account) name.clear();
        m_bills.push_back({ledger, voucher, d, amount, account, std::move(name), account ? &*m_bases.insert(base).first : nullptr});
    }

    // One posted line of a wanted ledger.
    void line(int64_t ledger, int64_t voucher, int32_t d, int64_t amount)
    {
        if (m_out.count(ledger)) m_lines.push_back({ledger, voucher, d, amount});
    }

    void finish()
    {
        // Pending bills per ledger and name, every on-account row of a ledger in one lump.
        std::sort(m_bills.begin(), m_bills.end(), [](const BillRow& a, const BillRow& b) {
            return a.ledger != b.ledger ? a.ledger < b.ledger : a.name < b.name;
        });
        struct Named {
            int64_t ledger;
            std::string name;
            int32_t date;
            int64_t amount;
            int64_t voucher;
        };
        std::vector<Named> named;
        named.reserve(m_bills.size());
        for (size_t i = 0; i < m_bills.size();) {
            size_t j = i;
            Named n{m_bills[i].ledger, m_bills[i].name, m_bills[i].date, 0, m_bills[i].voucher};
            for (; j < m_bills.size() && m_bills[j].ledger == n.ledger && m_bills[j].name == n.name; ++j) {
                n.date = std::min(n.date, m_bills[j].date);
                n.voucher = std::min(n.voucher, m_bills[j].voucher);
                n.amount += m_bills[j].amount;
            }
            if (n.amount != 0 && !n.name.empty()) named.push_back(std::move(n));
            i = j;
        }
        // Named bills oldest first; on one date by name, as the books list them.
        std::sort(named.begin(), named.end(), [](const Named& a, const Named& b) {
            if (a.date != b.date) return a.date < b.date;
            return a.ledger != b.ledger ? a.ledger < b.ledger : a.name < b.name;
        });
        for (Named& n : named) {
            Sources& s = m_out[n.ledger];
            OpenBill b{std::move(n.name), n.voucher, n.date, n.amount};
            (is_advance(b.name) ? s.advances : s.named).push_back(std::move(b));
        }
        // The (ledger, voucher) pairs with a bill row, and the on-account rows per voucher.
        std::vector<std::pair<int64_t, int64_t>> billed;
        billed.reserve(m_bills.size());
        struct Account {
            int64_t ledger;
            int64_t voucher;
            int32_t date;
            int64_t amount;
            const std::string* base;
        };
        std::vector<Account> accounts;
        for (BillRow& r : m_bills) {
            if (r.voucher == 0) continue;
            billed.emplace_back(r.ledger, r.voucher);
            if (r.account) accounts.push_back({r.ledger, r.voucher, r.date, r.amount, r.base});
        }
        std::sort(billed.begin(), billed.end());
        std::sort(accounts.begin(), accounts.end(), [](const Account& a, const Account& b) {
            return a.ledger != b.ledger ? a.ledger < b.ledger : a.voucher < b.voucher;
        });
        std::vector<Account> summed;
        for (Account& a : accounts) {
            if (!summed.empty() && summed.back().ledger == a.ledger && summed.back().voucher == a.voucher) {
                summed.back().date = std::min(summed.back().date, a.date);
                summed.back().amount += a.amount;
            } else {
                summed.push_back(std::move(a));
            }
        }
        // On-account lines per voucher, by date and voucher.
        std::sort(summed.begin(), summed.end(), [](const Account& a, const Account& b) {
            if (a.date != b.date) return a.date < b.date;
            return a.voucher != b.voucher ? a.voucher < b.voucher : a.ledger < b.ledger;
        });
        for (Account& a : summed) {
            if (a.amount == 0) continue;
            Sources& s = m_out[a.ledger];
            if (opens_on_account(*a.base)) s.on_account_open.push_back({voucher_tag(a.voucher), a.voucher, a.date, a.amount});
            else s.on_account_unapplied.push_back({"", a.voucher, a.date, a.amount});
        }
        // The ledgers' posted vouchers with no bill line for them, by date and voucher.
        std::sort(m_lines.begin(), m_lines.end(), [](const LineRow& a, const LineRow& b) {
            return a.ledger != b.ledger ? a.ledger < b.ledger : a.voucher < b.voucher;
        });
        std::vector<LineRow> unbilled;
        for (const LineRow& l : m_lines) {
            if (std::binary_search(billed.begin(), billed.end(), std::make_pair(l.ledger, l.voucher))) continue;
            if (!unbilled.empty() && unbilled.back().ledger == l.ledger && unbilled.back().voucher == l.voucher)
                unbilled.back().amount += l.amount;
            else
                unbilled.push_back(l);
        }
        std::sort(unbilled.begin(), unbilled.end(), [](const LineRow& a, const LineRow& b) {
            if (a.date != b.date) return a.date < b.date;
            return a.voucher != b.voucher ? a.voucher < b.voucher : a.ledger < b.ledger;
        });
        for (const LineRow& u : unbilled)
            if (u.amount != 0) m_out[u.ledger].unbilled.push_back({voucher_tag(u.voucher), u.voucher, u.date, u.amount});
    }

private:
    struct BillRow {
        int64_t ledger;
        int64_t voucher;
        int32_t date;
        int64_t amount;
        bool account;
        std::string name; // empty on account
        const std::string* base; // on account: the voucher's base
    };
    struct LineRow {
        int64_t ledger;
        int64_t voucher;
        int32_t date;
        int64_t amount;
    };
    std::unordered_map<int64_t, Sources>& m_out;
    std::set<std::string> m_bases;
    std::vector<BillRow> m_bills;
    std::vector<LineRow> m_lines;
};

// Ledger `one`'s sources through the indexes on its bills and lines.
void read_one(Books& books, int64_t one, int32_t date, std::unordered_map<int64_t, Sources>& out)
{
    Gather g(out, 0);
    {
        Stmt st(books.db, "SELECT b.ledger, COALESCE(b.kind,''), COALESCE(b.name,''), COALESCE(b.voucher,0), "
                          "COALESCE(v.date,b.date), b.amount, COALESCE(t.base,'') FROM bills b "
                          "LEFT JOIN vouchers v ON v.id=b.voucher LEFT JOIN vtypes t ON t.id=v.vtype "
                          "WHERE (b.voucher IS NULL OR (v.date<=?1 AND " +
                              posted_sql("v", 2) + ")) AND b.ledger=?3");
        st.bind_int(date).bind_int(books.today).bind_int(one);
        while (st.step())
            g.bill(st.column_int(0), st.column_text(1) == "On Account", st.column_text(2), st.column_int(3),
                   static_cast<int32_t>(st.column_int(4)), st.column_int(5), st.column_text(6));
    }
    {
        Stmt st(books.db, "SELECT e.ledger, v.id, v.date, e.amount FROM entries e CROSS JOIN vouchers v ON "
                          "v.id=e.voucher WHERE e.ledger=?3 AND v.date<=?1 AND " + posted_sql("v", 2));
        st.bind_int(date).bind_int(books.today).bind_int(one);
        while (st.step())
            g.line(st.column_int(0), st.column_int(1), static_cast<int32_t>(st.column_int(2)), st.column_int(3));
    }
    g.finish();
}

// Every wanted ledger's sources from one plain pass over the vouchers, the bills and the
// lines, joined here: reading the tables in order beats a lookup per row.
void read_all(Books& books, int32_t date, std::unordered_map<int64_t, Sources>& out)
{
    std::unordered_map<int64_t, std::string> bases; // vtype -> base
    {
        Stmt st(books.db, "SELECT id, COALESCE(base,'') FROM vtypes");
        while (st.step()) bases[st.column_int(0)] = st.column_text(1);
    }
    static const std::string no_base;
    // Posted vouchers up to the date, by id.
    struct Posted {
        int64_t id;
        int32_t date;
        const std::string* base;
    };
    std::vector<Posted> posted;
    posted.reserve(static_cast<size_t>(books.db.scalar_int("SELECT COUNT(*) FROM vouchers")));
    {
        Stmt st(books.db, "SELECT v.id, v.date, v.vtype FROM vouchers v WHERE v.date<=?1 AND " + posted_sql("v", 2) +
                              " ORDER BY v.id");
        st.bind_int(date).bind_int(books.today);
        while (st.step()) {
            auto at = bases.find(st.column_int(2));
            posted.push_back({st.column_int(0), static_cast<int32_t>(st.column_int(1)),
                              at == bases.end() ? &no_base : &at->second});
        }
    }
    auto find = [&](int64_t id) -> const Posted* {
        auto at = std::lower_bound(posted.begin(), posted.end(), id, [](const Posted& p, int64_t v) { return p.id < v; });
        return at != posted.end() && at->id == id ? &*at : nullptr;
    };
    Gather g(out, static_cast<size_t>(books.db.scalar_int("SELECT COUNT(*) FROM bills")));
    {
        Stmt st(books.db, "SELECT ledger, COALESCE(kind,''), COALESCE(name,''), voucher, date, amount FROM bills");
        while (st.step()) {
            const int64_t ledger = st.column_int(0);
            if (!out.count(ledger)) continue;
            if (st.column_null(3)) {
                g.bill(ledger, st.column_text(1) == "On Account", st.column_text(2), 0,
                       static_cast<int32_t>(st.column_int(4)), st.column_int(5), no_base);
            } else if (const Posted* v = find(st.column_int(3))) {
                g.bill(ledger, st.column_text(1) == "On Account", st.column_text(2), v->id, v->date, st.column_int(5),
                       *v->base);
            }
        }
    }
    {
        Stmt st(books.db, "SELECT ledger, voucher, amount FROM entries");
        while (st.step()) {
            const int64_t ledger = st.column_int(0);
            if (!out.count(ledger)) continue;
            if (const Posted* v = find(st.column_int(1))) g.line(ledger, v->id, v->date, st.column_int(2));
        }
    }
    g.finish();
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
        read_all(books, date, billwise);
    } else {
        for (auto& [id, s] : billwise) {
            std::unordered_map<int64_t, Sources> one;
            one[id];
            read_one(books, id, date, one);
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

std::string inventory_bases_sql()
{
    std::string list;
    for (const std::string& b : voucher_bases())
        if (is_inventory_base(b) && b != "Quotation") list += (list.empty() ? "'" : ",'") + b + "'";
    return list;
}

// The listed vouchers of the query (orders, notes and the like, optional and cancelled
// ones left out) newest first, in one statement that reads lines only for the rows it
// returns: a document's amount is its last party line (else its first line), another
// voucher's as the voucher list shows it.
class RowReader {
public:
    RowReader(Books& books, const TxnQuery& q, bool by_id) : m_books(books), m_q(q), m_st(books.db, sql(q, by_id)) {}

    // The rows of the period, or the one voucher `id`; each row's party to `parties`.
    void read(int64_t id, std::vector<Txn>& out, std::vector<int64_t>& parties)
    {
        m_st.bind_int(m_q.from).bind_int(m_q.to);
        if (!m_q.base.empty()) m_st.bind_text(m_q.base);
        if (m_q.ledger != 0) m_st.bind_int(m_q.ledger).bind_int(m_q.ledger);
        if (id != 0) m_st.bind_int(id);
        else if (m_q.newest != 0) m_st.bind_int(static_cast<int64_t>(m_q.newest));
        else if (m_q.ledger == 0) reserve(out, parties);
        while (m_st.step()) {
            Txn& t = out.emplace_back();
            t.voucher = m_st.column_int(0);
            t.date = m_st.column_int(1);
            t.type_name = m_st.column_text(2);
            t.base = m_st.column_text(3);
            t.number = m_st.column_text(4);
            const int64_t party = m_st.column_int(5);
            parties.push_back(party);
            t.party = m_books.ledger_name(party != 0 ? party : m_st.column_int(6));
            const int64_t amount = m_st.column_int(7);
            t.amount = is_inventory_base(t.base) ? std::max<int64_t>(amount, 0) : std::llabs(amount);
        }
        m_st.reset();
    }

private:
    // Room for the period's vouchers at once: a long list grows no copy of itself.
    void reserve(std::vector<Txn>& out, std::vector<int64_t>& parties)
    {
        Stmt st(m_books.db, m_q.base.empty() ? "SELECT COUNT(*) FROM vouchers WHERE date BETWEEN ? AND ?"
                                             : "SELECT COUNT(*) FROM vtypes t CROSS JOIN vouchers v ON v.vtype=t.id "
                                               "WHERE v.date BETWEEN ? AND ? AND t.base=?");
        st.bind_int(m_q.from).bind_int(m_q.to);
        if (!m_q.base.empty()) st.bind_text(m_q.base);
        const size_t n = st.step() ? static_cast<size_t>(st.column_int(0)) : 0;
        out.reserve(out.size() + n);
        parties.reserve(parties.size() + n);
    }

    static std::string sql(const TxnQuery& q, bool by_id)
    {
        const std::string first = "(SELECT amount FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1)";
        std::string s =
            "SELECT v.id, v.date, t.name, t.base, COALESCE(v.number,''), COALESCE(v.party,0), "
            "CASE WHEN IFNULL(v.party,0)=0 THEN (SELECT ledger FROM entries WHERE voucher=v.id ORDER BY seq, id LIMIT 1) END, "
            "CASE WHEN t.base='Quotation' THEN (SELECT COALESCE(SUM(amount),0) FROM inv WHERE voucher=v.id AND entry IS NULL) "
            "WHEN t.base IN ('Sales','Purchase','Credit Note','Debit Note') THEN COALESCE((SELECT e.amount FROM entries e "
            "WHERE e.voucher=v.id AND e.ledger=v.party ORDER BY e.seq DESC, e.id DESC LIMIT 1), " + first + ", 0) "
            "WHEN IFNULL(v.party,0)<>0 THEN COALESCE((SELECT SUM(amount) FROM entries WHERE voucher=v.id AND "
            "ledger=v.party), " + first + ", 0) ELSE COALESCE(" + first + ", 0) END "
            "FROM vouchers v JOIN vtypes t ON t.id=v.vtype WHERE v.date BETWEEN ? AND ? AND IFNULL(v.optional,0)=0 AND "
            "IFNULL(v.cancelled,0)=0 AND t.base NOT IN (" + inventory_bases_sql() + ")";
        if (!q.base.empty()) s += " AND t.base=?";
        if (q.ledger != 0)
            s += " AND v.id IN (SELECT voucher FROM entries WHERE ledger=? UNION SELECT id FROM vouchers WHERE party=?)";
        if (by_id) s += " AND v.id=?";
        s += " ORDER BY v.date DESC, v.id DESC";
        return by_id || q.newest == 0 ? s : s + " LIMIT ?";
    }

    Books& m_books;
    const TxnQuery& m_q;
    Stmt m_st;
};

}

// The pending amount of a document of a ledger kept without bills, read from what follows
// it alone: the kept nets per date (`nets`), or when those do not serve, the documents after
// it. Such a ledger's open items are the newest ones of its balance's side,
// worth the balance together with only the oldest of them part-settled (each amount settles
// the oldest of the other side first), so a document's pending is what the balance leaves
// after the same side's items that follow it, at most its own. Empty when the way does not
// serve: a ledger with bills or of income or expense, or a voucher with lines on others of
// the listed parties, whose lists then count too. A document without a party owes nothing
// unless it has lines on those.
std::optional<int64_t> pending_from_newer(Books& books, int64_t party, int64_t voucher,
                                          const std::vector<int64_t>& parties, NetsAfter& nets)
{
    const Ledger* l = books.ledger_by_id(party);
    if (party != 0 && (!l || l->billwise || books.ledger_nature(party) == 'I' || books.ledger_nature(party) == 'E'))
        return std::nullopt;
    int32_t date = 0;
    int64_t own = 0;
    {
        Stmt st(books.db, "SELECT ledger, amount FROM entries WHERE voucher=?");
        st.bind_int(voucher);
        while (st.step()) {
            const int64_t ledger = st.column_int(0);
            if (ledger == party) own += st.column_int(1);
            else if (std::find(parties.begin(), parties.end(), ledger) != parties.end()) return std::nullopt;
        }
        if (party == 0) return 0;
        Stmt v(books.db, "SELECT v.date FROM vouchers v WHERE v.id=? AND v.date<=99991231 AND " +
                             posting_filter(books, "v"));
        v.bind_int(voucher);
        if (!v.step()) return 0;
        date = static_cast<int32_t>(v.column_int(0));
    }
    const LedgerTotals t = ledger_totals(books, party, books.info.books_from, 99991231);
    const int64_t balance = t.opening + t.debit - t.credit;
    if (balance == 0 || own == 0 || (own > 0) != (balance > 0)) return 0;
    if (nets.ok())
        return std::min<int64_t>(std::llabs(own),
                                 std::max<int64_t>(0, std::llabs(balance) - nets.after(party, balance > 0 ? 1 : -1, date,
                                                                                      voucher, std::llabs(balance))));
    int64_t after = 0; // the same side's items that follow
    Stmt st(books.db, "SELECT SUM(e.amount) FROM vouchers v CROSS JOIN entries e ON e.voucher=v.id AND e.ledger=?3 "
                      "WHERE v.date BETWEEN ?1 AND 99991231 AND (v.date>?1 OR v.id>?2) AND " +
                          posting_filter(books, "v") + " GROUP BY v.id");
    st.bind_int(date).bind_int(voucher).bind_int(party);
    while (st.step())
        if (const int64_t net = st.column_int(0); net != 0 && (net > 0) == (balance > 0)) after += std::llabs(net);
    return std::min<int64_t>(std::llabs(own), std::max<int64_t>(0, std::llabs(balance) - after));
}

void newest_first(std::vector<Txn>& list)
{
    std::stable_sort(list.begin(), list.end(), [](const Txn& x, const Txn& y) {
        return x.date != y.date ? x.date > y.date : x.voucher > y.voucher;
    });
}

std::vector<Txn> txn_list(Books& books, const TxnQuery& q)
{
    std::vector<Txn> out;
    std::vector<int64_t> party_of; // each row's party
    if (!q.vouchers.empty()) {
        RowReader reader(books, q, true);
        std::unordered_set<int64_t> seen;
        for (int64_t id : q.vouchers)
            if (seen.insert(id).second) reader.read(id, out, party_of);
    } else {
        RowReader(books, q, false).read(0, out, party_of);
    }
    const int64_t cash = ledger_id(books, "Cash");
    std::vector<int64_t> parties;
    {
        std::unordered_set<int64_t> seen;
        for (size_t i = 0; i < out.size(); ++i)
            if (is_document(out[i].base) && party_of[i] != 0 && party_of[i] != cash && seen.insert(party_of[i]).second)
                parties.push_back(party_of[i]);
    }
    // Each document's pending amount. The newest few: from the documents after each, when
    // that way serves all of them.
    std::vector<int64_t> owed(out.size(), 0);
    bool known = q.newest != 0 || !q.vouchers.empty();
    std::optional<NetsAfter> nets;
    for (size_t i = 0; i < out.size() && known; ++i) {
        if (!is_document(out[i].base) || (party_of[i] != 0 && party_of[i] == cash)) continue;
        if (!nets) nets.emplace(books);
        if (!nets->ok() && q.newest == 0) {
            known = false;
            break;
        }
        const std::optional<int64_t> p = pending_from_newer(books, party_of[i], out[i].voucher, parties, *nets);
        known = p.has_value();
        owed[i] = p.value_or(0);
    }
    if (!known) {
        // Every open document of those parties: (voucher, open amount), by voucher; of one
        // voucher's entries the later one counts.
        std::vector<std::pair<int64_t, int64_t>> pending;
        for (auto& [party, bills] : open_bills_of(books, parties, 99991231))
            for (const OpenBill& b : bills)
                if (b.voucher != 0 && !is_advance(b.name)) pending.emplace_back(b.voucher, std::llabs(b.amount));
        std::stable_sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (size_t i = 0; i < out.size(); ++i) {
            auto at = std::upper_bound(pending.begin(), pending.end(), out[i].voucher,
                                       [](int64_t v, const auto& p) { return v < p.first; });
            owed[i] = at == pending.begin() || (at - 1)->first != out[i].voucher ? 0 : (at - 1)->second;
        }
    }
    for (size_t i = 0; i < out.size(); ++i) {
        Txn& t = out[i];
        if (!is_document(t.base)) continue;
        if (party_of[i] != 0 && party_of[i] == cash) {
            t.status = "Cash";
        } else {
            t.pending = owed[i];
            t.status = t.pending == 0 ? "Paid" : t.amount > t.pending ? "Partial" : "Unpaid";
        }
    }
    return out;
}

}
