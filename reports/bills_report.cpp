// Bills Receivable and Bills Payable as at a date: every open item of the parties under
// Sundry Debtors (or Sundry Creditors) with what is pending, when it fell due and how many
// days it is overdue; or, in the detailed form, the same items spread over four age
// columns by the days since their date. The engine has filed each party by the sign of its
// balance before this runs, so a customer's advance shows among the payables.
// A ledger kept without bills has its open items read from its nets kept per date where
// they serve (KeptOpenItems), else from every voucher of the ledger. Asked for a page, the
// report lists the oldest items up to it and takes the totals from the kept nets, reading
// only the vouchers of the page; asked for a page from the end, the newest items, each
// party's vouchers read newest first.
#include "reports/builders.h"

#include "core/balances.h"
#include "core/bills.h"
#include "core/month_totals.h"
#include "core/party_nets.h"
#include "reports/drill.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

namespace {

int days_between(int32_t from, int32_t to) { return days_from_date(to) - days_from_date(from); }

int age_bucket(int age)
{
    if (age <= 30) return 0;
    if (age <= 60) return 1;
    if (age <= 90) return 2;
    return 3;
}

// What a ledger's kept nets say of its open items: the side of its balance and the amount
// they cover, the side's nets of each date from the newest down to the one the balance
// reaches, and the part the opening covers past them.
struct KeptWalk {
    int side = 0; // 1 debit, -1 credit, 0 nothing open
    int64_t cover = 0;
    int64_t same = 0;                              // the side's nets on the dates walked
    std::vector<std::pair<int32_t, int64_t>> dates; // date and the side's nets, newest first
    int64_t opening = 0;                           // what the opening covers (not signed)

    int32_t first() const { return dates.empty() ? 0 : dates.back().first; }
};

// The open items of ledgers kept without bills, from their nets kept per date
// (core/party_nets.h). Settling first in, first out leaves the newest items of the
// balance's side, as much of them as the balance covers; so the dates are walked newest
// first down to the one the balance reaches, and only the vouchers from there on are read.
// A ledger the kept nets cannot serve that way gets nothing (the caller reads every voucher):
// nets of vouchers whose party is another ledger on those dates, or figures that disagree.
class KeptOpenItems {
public:
    KeptOpenItems(Books& books, int32_t from, int32_t as_at)
        : m_books(books), m_as_at(as_at),
          m_dates(books.db, "SELECT date, SUM(debit), SUM(credit), SUM(own_debit), SUM(own_credit) FROM party_nets "
                            "WHERE ledger=? AND date<=? GROUP BY date ORDER BY date DESC"),
          // Read voucher by voucher in the order of the party's index, so a page stops early.
          m_vouchers(books.db, "SELECT v.id, v.date, t.name || ' ' || COALESCE(v.number,''), "
                               "(SELECT SUM(e.amount) FROM entries e WHERE e.voucher=v.id AND e.ledger=v.party) "
                               "FROM vouchers v JOIN vtypes t ON t.id=v.vtype "
                               "WHERE v.party=? AND v.date BETWEEN ? AND ? AND " +
                                   posting_filter(books, "v") + " ORDER BY v.date, v.id"),
          m_newest(books.db, "SELECT v.id, v.date, t.name || ' ' || COALESCE(v.number,''), "
                             "(SELECT SUM(e.amount) FROM entries e WHERE e.voucher=v.id AND e.ledger=v.party) "
                             "FROM vouchers v JOIN vtypes t ON t.id=v.vtype "
                             "WHERE v.party=? AND v.date BETWEEN ? AND ? AND " +
                                 posting_filter(books, "v") + " ORDER BY v.date DESC, v.id DESC"),
          m_bills(books.db, "SELECT EXISTS(SELECT 1 FROM bills WHERE ledger=?)")
    {
        // The kept nets leave out post-dated vouchers and dates off the calendar, which the
        // ledger's vouchers count.
        m_ok = refresh_party_nets(books.db) && !party_nets_marked(books.db) &&
               !Stmt(books.db, "SELECT 1 FROM vouchers WHERE " + left_out_voucher_sql("") + " LIMIT 1").step();
        // Those the engine read for the run when it filed the parties by their balances.
        if (m_ok) m_totals = all_ledger_totals(books, from, as_at);
    }

    std::optional<KeptWalk> walk(const Ledger& l)
    {
        if (!m_ok) return std::nullopt;
        if (l.billwise) {
            m_bills.reset();
            m_bills.bind_int(l.id);
            if (m_bills.step() && m_bills.column_int(0) != 0) return std::nullopt;
        }
        // The balance the kept totals give, which the kept nets sum to.
        int64_t balance = l.opening;
        if (const auto t = m_totals.find(l.id); t != m_totals.end())
            balance = t->second.opening + t->second.debit - t->second.credit;
        KeptWalk w;
        if (balance == 0) return w;
        w.side = balance > 0 ? 1 : -1;
        w.cover = std::llabs(balance);

        // Newest first, down to the date the balance reaches; every net on them is the
        // ledger's own vouchers'.
        m_dates.reset();
        m_dates.bind_int(l.id).bind_int(m_as_at);
        while (w.same < w.cover && m_dates.step()) {
            if (m_dates.column_int(1) != m_dates.column_int(3) || m_dates.column_int(2) != m_dates.column_int(4))
                return std::nullopt;
            const int64_t net = w.side > 0 ? m_dates.column_int(1) : m_dates.column_int(2);
            w.dates.emplace_back(static_cast<int32_t>(m_dates.column_int(0)), net);
            w.same += net;
        }
        if (w.same == 0) w.dates.clear();
        // Past every kept date: the opening is the oldest item.
        if (w.same < w.cover) {
            w.opening = w.cover - w.same;
            if (l.opening * w.side <= 0 || std::llabs(l.opening) < w.opening) return std::nullopt;
        }
        return w;
    }

    // The open items of a walked ledger, oldest first: all of them (nothing when the
    // vouchers disagree with the nets), or the first `limit` of them dated `until` at the
    // latest (`cut` set when some are left).
    std::optional<std::vector<OpenItem>> items(const Ledger& l, const KeptWalk& w, size_t limit = 0,
                                               int32_t until = 99991231, bool* cut = nullptr)
    {
        std::vector<OpenItem> out;
        if (w.opening > 0) {
            const int32_t from = m_books.info.books_from;
            out.push_back(OpenItem{l.id, "Opening Balance", from, add_days(from, l.credit_days), w.side * w.opening, 0});
        }
        if (w.same == 0) return out;
        // The oldest of the side's vouchers are settled by the other side: the first
        // `skip` of their amount is not open.
        int64_t skip = std::max<int64_t>(0, w.same - w.cover);
        int64_t read = 0;
        m_vouchers.reset();
        m_vouchers.bind_int(l.id).bind_int(w.first()).bind_int(m_as_at);
        while (m_vouchers.step()) {
            const int64_t net = m_vouchers.column_int(3);
            if (net * w.side <= 0) continue;
            read += std::llabs(net);
            if (skip >= std::llabs(net)) {
                skip -= std::llabs(net);
                continue;
            }
            const int64_t open = std::llabs(net) - skip;
            skip = 0;
            const int32_t date = static_cast<int32_t>(m_vouchers.column_int(1));
            if (limit != 0 && (out.size() >= limit || date > until)) {
                if (cut) *cut = true;
                return out;
            }
            out.push_back(OpenItem{l.id, trim(m_vouchers.column_text(2)), date, add_days(date, l.credit_days),
                                   w.side * open, m_vouchers.column_int(0)});
        }
        if (read != w.same) return std::nullopt;
        return out;
    }

    // The open items of a walked ledger dated `since` or later, oldest first, read newest
    // first (no more dates once `limit` are read): what the balance covers goes to the newest,
    // as settling the oldest first leaves it. `older` is set when the ledger has older ones.
    // Nothing when the vouchers of a date read disagree with its nets.
    std::optional<std::vector<OpenItem>> newest_items(const Ledger& l, const KeptWalk& w, int32_t since, size_t limit,
                                                      bool& older)
    {
        std::vector<OpenItem> out;
        const int32_t from = m_books.info.books_from;
        older = w.opening > 0 && from < since;
        for (const auto& [date, net] : w.dates) older = older || (net > 0 && date < since);
        bool stopped = false;
        if (w.same > 0) {
            int32_t lowest = std::max(since, w.first());
            std::map<int32_t, int64_t> read; // the side's nets of the vouchers, by date
            int64_t left = std::min(w.same, w.cover);
            int32_t last = 0;
            m_newest.reset();
            m_newest.bind_int(l.id).bind_int(lowest).bind_int(m_as_at);
            while (m_newest.step()) {
                const int32_t date = static_cast<int32_t>(m_newest.column_int(1));
                if (out.size() >= limit && date != last) { // the dates read are read whole
                    stopped = true;
                    lowest = last;
                    older = older || left > 0 || w.opening > 0;
                    break;
                }
                last = date;
                const int64_t net = m_newest.column_int(3);
                if (net * w.side <= 0) continue;
                read[date] += std::llabs(net);
                const int64_t open = std::min<int64_t>(std::llabs(net), left);
                if (open == 0) continue;
                left -= open;
                out.push_back(OpenItem{l.id, trim(m_newest.column_text(2)), date, add_days(date, l.credit_days),
                                       w.side * open, m_newest.column_int(0)});
            }
            m_newest.reset();
            for (const auto& [date, net] : w.dates) {
                if (date < lowest) continue;
                const auto at = read.find(date);
                if ((at == read.end() ? 0 : at->second) != net) return std::nullopt;
                if (at != read.end()) read.erase(at);
            }
            if (!read.empty()) return std::nullopt;
        }
        if (w.opening > 0 && from >= since && !stopped)
            out.push_back(OpenItem{l.id, "Opening Balance", from, add_days(from, l.credit_days), w.side * w.opening, 0});
        std::reverse(out.begin(), out.end());
        return out;
    }

private:
    Books& m_books;
    int32_t m_as_at;
    Stmt m_dates, m_vouchers, m_newest, m_bills;
    bool m_ok = false;
    std::map<int64_t, LedgerTotals> m_totals;
};

// An item with its place in the report: by date, then the party's place in the ledger
// list, then its place among the party's items.
struct Placed {
    OpenItem item;
    size_t party = 0;
    size_t seq = 0;

    auto key() const { return std::make_tuple(item.date, party, seq); }
};

}

int32_t bills_ageing_date(const RQuery& q)
{
    return q.today != 0 && q.today >= q.from && q.today <= q.to ? q.today : q.to;
}

RTable bills_report(Books& books, const RQuery& q, bool receivable)
{
    RTable t;
    t.title = receivable ? "Bills Receivable" : "Bills Payable";
    t.company = books.info.name + "  as at " + fmt_date(q.to) + (q.detailed ? "   (Ageing)" : "");
    RSection s = q.detailed ? RSection({"Party", "Ref No.", "Pending", "0-30", "31-60", "61-90", ">90"},
                                       {4, 2, 2, 2, 2, 2, 2}, "llrrrrr")
                            : RSection({"Date", "Ref. No.", "Party's Name", "Pending Amount", "Due on", "Overdue by days"},
                                       {2, 2, 5, 2, 2, 2}, "lllrlr");
    const std::string party_group = receivable ? "Sundry Debtors" : "Sundry Creditors";
    const int side = receivable ? 1 : -1;
    // A negative page asks for the last lines, those End shows.
    const bool from_end = q.page < 0;
    const size_t page = q.page > 0 ? size_t(q.page) : from_end ? size_t(-int64_t(q.page)) : 0;

    // Bills are aged as at today within the period, else as at its end.
    const int32_t as_at = bills_ageing_date(q);
    int64_t total = 0;
    std::array<int64_t, 4> buckets{};
    auto count = [&](int32_t date, int64_t pending) {
        buckets[size_t(age_bucket(days_between(date, as_at)))] += pending;
        total += pending;
    };
    // An item the report lists: of the section's side (the pending amount is never negative).
    auto listed = [&](const OpenItem& item) { return receivable ? item.amount >= 0 : item.amount <= 0; };

    // Every item of the parties read voucher by voucher; asked for a page, the parties served
    // by their kept nets apart, with what the nets say.
    std::vector<Placed> items;
    std::vector<std::pair<size_t, KeptWalk>> walked;
    KeptOpenItems kept(books, q.from, q.to);
    for (size_t at = 0; at < books.ledgers.size(); ++at) {
        const Ledger& l = books.ledgers[at];
        if (q.id != 0 && q.id != l.id) continue;
        if (!books.ledger_is_under(l.id, party_group)) continue;
        if (!q.filter.empty() && !contains_nocase(books.ledger_name(l.id), q.filter)) continue;
        std::optional<std::vector<OpenItem>> known;
        if (std::optional<KeptWalk> w = kept.walk(l)) {
            if (w->side != side) continue; // none of its items is listed
            if (page != 0) {
                walked.emplace_back(at, std::move(*w));
                continue;
            }
            known = kept.items(l, *w);
        }
        std::vector<OpenItem> open = known ? std::move(*known) : open_items(books, l.id, q.to);
        for (size_t k = 0; k < open.size(); ++k)
            if (listed(open[k])) items.push_back(Placed{std::move(open[k]), at, k});
    }

    bool more = false;
    if (from_end) {
        for (const Placed& p : items) count(p.item.date, side * p.item.amount);
        // Each date the kept nets show open for a party holds at least one of its items: no
        // item older than the page-th newest such date of them all is among the last.
        std::vector<int32_t> open_dates;
        for (const auto& [at, w] : walked) {
            if (w.opening > 0) open_dates.push_back(books.info.books_from);
            for (const auto& [date, net] : w.dates)
                if (net > 0) open_dates.push_back(date);
        }
        int32_t since = 0;
        if (open_dates.size() >= page) {
            std::nth_element(open_dates.begin(), open_dates.begin() + std::ptrdiff_t(page - 1), open_dates.end(),
                             std::greater<>());
            since = open_dates[page - 1];
        }
        for (const auto& [at, w] : walked) {
            const Ledger& l = books.ledgers[at];
            bool older = false;
            std::optional<std::vector<OpenItem>> open = kept.newest_items(l, w, since, page, older);
            if (!open) { // the vouchers disagree with the nets: read them all
                std::vector<OpenItem> all = open_items(books, l.id, q.to);
                for (size_t k = 0; k < all.size(); ++k)
                    if (listed(all[k])) {
                        count(all[k].date, side * all[k].amount);
                        items.push_back(Placed{std::move(all[k]), at, k});
                    }
                continue;
            }
            if (w.opening > 0) count(books.info.books_from, w.opening);
            for (size_t k = 0; k < w.dates.size(); ++k)
                count(w.dates[k].first,
                      w.dates[k].second - (k + 1 == w.dates.size() ? std::max<int64_t>(0, w.same - w.cover) : 0));
            more = more || older;
            for (size_t k = 0; k < open->size(); ++k) items.push_back(Placed{std::move((*open)[k]), at, k});
        }
        std::sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) { return a.key() < b.key(); });
        if (items.size() > page) {
            items.erase(items.begin(), items.end() - std::ptrdiff_t(page));
            more = true;
        }
    } else if (page == 0) {
        std::stable_sort(items.begin(), items.end(),
                         [](const Placed& a, const Placed& b) { return a.item.date < b.item.date; });
    } else {
        for (const Placed& p : items) count(p.item.date, side * p.item.amount);
        auto keep_page = [&] {
            std::sort(items.begin(), items.end(), [](const Placed& a, const Placed& b) { return a.key() < b.key(); });
            if (items.size() > page) {
                items.resize(page);
                more = true;
            }
        };
        keep_page();
        // The parties whose oldest item is oldest first; their items are read only while
        // they may still come on the page.
        std::stable_sort(walked.begin(), walked.end(), [&](const auto& a, const auto& b) {
            const int32_t da = a.second.opening > 0 ? books.info.books_from : a.second.first();
            const int32_t db = b.second.opening > 0 ? books.info.books_from : b.second.first();
            return da < db;
        });
        // Each date the kept nets show open for a party holds at least one of its items: the
        // page's last item is dated no later than the page-th such date of them all, and no
        // party is read past it. Should the page come short all the same, it is read again
        // without the bound.
        std::vector<int32_t> open_dates;
        for (const auto& [at, w] : walked) {
            if (w.opening > 0) open_dates.push_back(books.info.books_from);
            for (const auto& [date, net] : w.dates)
                if (net > 0) open_dates.push_back(date);
        }
        int32_t bound = 99991231;
        if (open_dates.size() >= page) {
            std::nth_element(open_dates.begin(), open_dates.begin() + std::ptrdiff_t(page - 1), open_dates.end());
            bound = open_dates[page - 1];
        }
        const std::vector<Placed> unwalked = items;
        const int64_t unwalked_total = total;
        const std::array<int64_t, 4> unwalked_buckets = buckets;
        const bool unwalked_more = more;
        for (bool again = true; again;) {
            bool bounded = false;
            for (const auto& [at, w] : walked) {
                const Ledger& l = books.ledgers[at];
                const int32_t oldest = w.opening > 0 ? books.info.books_from : w.first();
                const bool past = items.size() >= page && std::make_tuple(oldest, at, size_t(0)) > items.back().key();
                std::optional<std::vector<OpenItem>> open;
                // Past the page's last date, none of them would stay on it.
                bool cut = false;
                const int32_t until = items.size() >= page ? items.back().item.date : 99991231;
                if (!past) open = kept.items(l, w, page + 1, std::min(until, bound), &cut);
                more = more || cut;
                bounded = bounded || (cut && bound < until);
                if (!past && !open) { // the vouchers disagree with the nets: read them all
                    std::vector<OpenItem> all = open_items(books, l.id, q.to);
                    for (size_t k = 0; k < all.size(); ++k)
                        if (listed(all[k])) {
                            count(all[k].date, side * all[k].amount);
                            items.push_back(Placed{std::move(all[k]), at, k});
                        }
                    keep_page();
                    continue;
                }
                if (w.opening > 0) count(books.info.books_from, w.opening);
                for (size_t k = 0; k < w.dates.size(); ++k)
                    count(w.dates[k].first,
                          w.dates[k].second - (k + 1 == w.dates.size() ? std::max<int64_t>(0, w.same - w.cover) : 0));
                if (past) {
                    more = true;
                    continue;
                }
                for (size_t k = 0; k < open->size(); ++k) items.push_back(Placed{std::move((*open)[k]), at, k});
                keep_page();
            }
            again = bounded && items.size() < page;
            if (again) {
                items = unwalked;
                total = unwalked_total;
                buckets = unwalked_buckets;
                more = unwalked_more;
                bound = 99991231;
            }
        }
    }

    for (const Placed& p : items) {
        const OpenItem& item = p.item;
        const int64_t pending = side * item.amount;
        const std::string party = books.ledger_name(item.ledger);
        const std::string ref = item.name.empty() ? std::string("On Account") : item.name;

        if (q.detailed) {
            const int bucket = age_bucket(days_between(item.date, as_at));
            std::vector<std::string> cells{party, ref, fmt_amount(pending, true), "", "", "", ""};
            cells[size_t(3 + bucket)] = fmt_amount(pending, true);
            s.rows.push_back(RRow(std::move(cells), 0, false, drill_key("ledger", item.ledger)));
        } else {
            const int overdue = days_between(item.due != 0 ? item.due : item.date, as_at);
            s.rows.push_back(RRow({fmt_date(item.date), ref, party, fmt_dr_cr(item.amount),
                                   item.due != 0 ? fmt_date(item.due) : std::string(),
                                   overdue >= 1 ? std::to_string(overdue) : std::string()},
                                  0, false,
                                  item.voucher != 0 ? drill_key("voucher", item.voucher)
                                                    : drill_key("ledger", item.ledger)));
        }
        if (page == 0) count(item.date, pending);
    }
    t.unlisted = more ? -1 : 0;

    if (q.detailed)
        s.set_total({"Total", "", fmt_amount(total, true), fmt_amount(buckets[0], true), fmt_amount(buckets[1], true),
                     fmt_amount(buckets[2], true), fmt_amount(buckets[3], true)});
    else
        s.set_total({"", "", "Total", fmt_amount(total, true), "", ""});
    t.sections.push_back(std::move(s));
    return t;
}
