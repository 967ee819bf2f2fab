// Bills Receivable and Bills Payable as at a date: every open item of the parties under
// Sundry Debtors (or Sundry Creditors) with what is pending, when it fell due and how many
// days it is overdue; or, in the detailed form, the same items spread over four age
// columns by the days since their date. The engine has filed each party by the sign of its
// balance before this runs, so a customer's advance shows among the payables.
// A ledger kept without bills has its open items read from its nets kept per date where
// they serve (KeptOpenItems), else from every voucher of the ledger.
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
#include <optional>

namespace {

int days_between(int32_t from, int32_t to) { return days_from_date(to) - days_from_date(from); }

int age_bucket(int age)
{
    if (age <= 30) return 0;
    if (age <= 60) return 1;
    if (age <= 90) return 2;
    return 3;
}

// The open items of ledgers kept without bills, from their nets kept per date
// (core/party_nets.h). Settling first in, first out leaves the newest items of the
// balance's side, as much of them as the balance covers; so the dates are walked newest
// first down to the one the balance reaches, and only the vouchers from there on are read.
// A ledger the kept nets cannot serve that way gets nothing (the caller reads every voucher):
// nets of vouchers whose party is another ledger on those dates, or figures that disagree.
class KeptOpenItems {
public:
    KeptOpenItems(Books& books, int32_t as_at)
        : m_books(books), m_as_at(as_at),
          m_balance(books.db, "SELECT COALESCE(SUM(debit),0) - COALESCE(SUM(credit),0) FROM party_nets "
                              "WHERE ledger=? AND date<=?"),
          m_dates(books.db, "SELECT date, SUM(debit), SUM(credit), SUM(own_debit), SUM(own_credit) FROM party_nets "
                            "WHERE ledger=? AND date<=? GROUP BY date ORDER BY date DESC"),
          m_vouchers(books.db, "SELECT v.id, v.date, t.name || ' ' || COALESCE(v.number,''), SUM(e.amount) "
                               "FROM vouchers v JOIN entries e ON e.voucher=v.id JOIN vtypes t ON t.id=v.vtype "
                               "WHERE v.party=? AND e.ledger=v.party AND v.date BETWEEN ? AND ? AND " +
                                   posting_filter(books, "v") + " GROUP BY v.id ORDER BY v.date, v.id"),
          m_bills(books.db, "SELECT EXISTS(SELECT 1 FROM bills WHERE ledger=?)")
    {
        // The kept nets leave out post-dated vouchers and dates off the calendar, which the
        // ledger's vouchers count.
        m_ok = refresh_party_nets(books.db) && !party_nets_marked(books.db) &&
               !Stmt(books.db, "SELECT 1 FROM vouchers WHERE " + left_out_voucher_sql("") + " LIMIT 1").step();
    }

    std::optional<std::vector<OpenItem>> of(const Ledger& l)
    {
        if (!m_ok) return std::nullopt;
        if (l.billwise) {
            m_bills.reset();
            m_bills.bind_int(l.id);
            if (m_bills.step() && m_bills.column_int(0) != 0) return std::nullopt;
        }
        m_balance.reset();
        m_balance.bind_int(l.id).bind_int(m_as_at);
        const int64_t balance = l.opening + (m_balance.step() ? m_balance.column_int(0) : 0);
        std::vector<OpenItem> out;
        if (balance == 0) return out;
        const int side = balance > 0 ? 1 : -1;
        const int64_t cover = std::llabs(balance);

        // Newest first, down to the date the balance reaches; every net on them is the
        // ledger's own vouchers'.
        int64_t same = 0, first = 0;
        m_dates.reset();
        m_dates.bind_int(l.id).bind_int(m_as_at);
        while (same < cover && m_dates.step()) {
            if (m_dates.column_int(1) != m_dates.column_int(3) || m_dates.column_int(2) != m_dates.column_int(4))
                return std::nullopt;
            first = m_dates.column_int(0);
            same += side > 0 ? m_dates.column_int(1) : m_dates.column_int(2);
        }
        std::vector<OpenItem> sided; // the side's vouchers from that date, oldest first
        int64_t read = 0;
        if (same > 0) {
            m_vouchers.reset();
            m_vouchers.bind_int(l.id).bind_int(first).bind_int(m_as_at);
            while (m_vouchers.step()) {
                const int64_t net = m_vouchers.column_int(3);
                if (net * side <= 0) continue;
                const int32_t date = static_cast<int32_t>(m_vouchers.column_int(1));
                sided.push_back(OpenItem{l.id, trim(m_vouchers.column_text(2)), date, add_days(date, l.credit_days), net,
                                         m_vouchers.column_int(0)});
                read += std::llabs(net);
            }
        }
        if (read != same) return std::nullopt;
        int64_t left = cover;
        for (auto it = sided.rbegin(); it != sided.rend() && left > 0; ++it) {
            const int64_t take = std::min<int64_t>(std::llabs(it->amount), left);
            it->amount = side * take;
            out.push_back(*it);
            left -= take;
        }
        // Past every kept date: the opening is the oldest item.
        if (left > 0) {
            if (l.opening * side <= 0 || std::llabs(l.opening) < left) return std::nullopt;
            const int32_t from = m_books.info.books_from;
            out.push_back(OpenItem{l.id, "Opening Balance", from, add_days(from, l.credit_days), side * left, 0});
        }
        std::reverse(out.begin(), out.end());
        return out;
    }

private:
    Books& m_books;
    int32_t m_as_at;
    Stmt m_balance, m_dates, m_vouchers, m_bills;
    bool m_ok = false;
};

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

    std::vector<OpenItem> items;
    KeptOpenItems kept(books, q.to);
    for (const Ledger& l : books.ledgers) {
        if (q.id != 0 && q.id != l.id) continue;
        if (!books.ledger_is_under(l.id, party_group)) continue;
        std::optional<std::vector<OpenItem>> known = kept.of(l);
        std::vector<OpenItem> open = known ? std::move(*known) : open_items(books, l.id, q.to);
        items.insert(items.end(), open.begin(), open.end());
    }
    std::stable_sort(items.begin(), items.end(), [](const OpenItem& a, const OpenItem& b) { return a.date < b.date; });

    int64_t total = 0;
    std::array<int64_t, 4> buckets{};
    for (const OpenItem& item : items) {
        if (receivable ? item.amount < 0 : item.amount > 0) continue;
        const int64_t pending = receivable ? item.amount : -item.amount;
        const std::string party = books.ledger_name(item.ledger);
        if (!q.filter.empty() && !contains_nocase(party, q.filter)) continue;
        const std::string ref = item.name.empty() ? std::string("On Account") : item.name;

        if (q.detailed) {
            const int bucket = age_bucket(days_between(item.date, q.to));
            std::vector<std::string> cells{party, ref, fmt_amount(pending, true), "", "", "", ""};
            cells[size_t(3 + bucket)] = fmt_amount(pending, true);
            buckets[size_t(bucket)] += pending;
            s.rows.push_back(RRow(std::move(cells), 0, false, drill_key("ledger", item.ledger)));
        } else {
            const int overdue = days_between(item.due != 0 ? item.due : item.date, q.to);
            s.rows.push_back(RRow({fmt_date(item.date), ref, party, fmt_dr_cr(item.amount),
                                   item.due != 0 ? fmt_date(item.due) : std::string(),
                                   overdue >= 1 ? std::to_string(overdue) : std::string()},
                                  0, false,
                                  item.voucher != 0 ? drill_key("voucher", item.voucher)
                                                    : drill_key("ledger", item.ledger)));
        }
        total += pending;
    }

    if (q.detailed)
        s.set_total({"Total", "", fmt_amount(total, true), fmt_amount(buckets[0], true), fmt_amount(buckets[1], true),
                     fmt_amount(buckets[2], true), fmt_amount(buckets[3], true)});
    else
        s.set_total({"", "", "Total", fmt_amount(total, true), "", ""});
    t.sections.push_back(std::move(s));
    return t;
}
