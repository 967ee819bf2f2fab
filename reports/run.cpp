// The report engine's entry: the dispatch table and the party regrouping around a run.
#include "reports/run.h"

#include "reports/builders.h"
#include "reports/dash_sums.h"
#include "reports/figures.h"

#include "core/gst.h"
#include "core/gst3b_days.h"
#include "core/masters_reload.h"
#include "gst/gstr1_summary.h"

#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Builder = RTable (*)(Books&, const RQuery&);

struct Dispatch {
    std::string_view kind;
    Builder build;
};

// Tested in this order; the first kind equal to the request's decides.
constexpr std::array<Dispatch, 47> kDispatch{{
    {"bs", balance_sheet},
    {"pl", profit_and_loss},
    {"tb", trial_balance},
    {"group", group_summary},
    {"ledger", ledger_vouchers},
    {"daybook", day_book},
    {"register", voucher_register},
    {"lmonth", ledger_monthly},
    {"cashbank", cash_bank_summary},
    {"receivable", [](Books& b, const RQuery& q) { return bills_report(b, q, true); }},
    {"payable", [](Books& b, const RQuery& q) { return bills_report(b, q, false); }},
    {"stock", stock_summary},
    {"item", stock_item_vouchers},
    {"godown", godown_summary},
    {"so_os", [](Books& b, const RQuery& q) { return outstanding_orders(b, q, "Sales Order", false); }},
    {"po_os", [](Books& b, const RQuery& q) { return outstanding_orders(b, q, "Purchase Order", false); }},
    {"dn_os", [](Books& b, const RQuery& q) { return outstanding_orders(b, q, "Delivery Note", true); }},
    {"rn_os", [](Books& b, const RQuery& q) { return outstanding_orders(b, q, "Receipt Note", true); }},
    {"cashflow", cash_flow},
    {"cfproj", cash_flow_projection},
    {"fundsflow", funds_flow},
    {"ratio", ratio_analysis},
    {"ccsum", cost_centre_summary},
    {"cc", cost_centre_summary},
    {"paysheet", pay_sheet},
    {"payslip", pay_sheet},
    {"budget", budget_variance},
    {"budgets", [](Books& b, const RQuery&) { return budget_list(b); }},
    {"interest", interest_calculation},
    {"interestlist", [](Books& b, const RQuery&) { return interest_ledger_list(b); }},
    {"gstr1", gstr1_report},
    {"gstr3b", gstr3b_report},
    {"gstfix", gst_corrections_report},
    {"gstfix_list", gst_corrections_report},
    {"gstr1sec", gstr1_section_report},
    {"stats", statistics},
    {"dashboard", dashboard},
    {"gstsetup", [](Books& b, const RQuery&) { return gst_rate_setup_report(b); }},
    {"exceptions", exception_reports},
    {"coa", chart},
    {"items", stock_item_list},
    {"vtypes", [](Books& b, const RQuery&) { return voucher_type_list(b); }},
    {"ledgers", ledger_list},
    {"cmp08", cmp08_report},
    {"history", history_report},
    {"dep", [](Books& b, const RQuery& q) { return depreciation_schedule(b, q.to); }},
    {"profit", item_profit},
}};

bool regroups(std::string_view kind)
{
    static constexpr std::array<std::string_view, 9> kinds{
        "bs", "tb", "group", "receivable", "payable", "ratio", "pl", "cashflow", "fundsflow"};
    for (std::string_view k : kinds)
        if (k == kind) return true;
    return false;
}

// The party ledgers moved for one run, and the undoing of the move when it ends, on
// every path. Changes are kept with the ledger's id as well as its position, so a
// ledger list read again during the run is never given another ledger's group.
class PartyRegroup {
public:
    PartyRegroup(Books& books, int32_t from, int32_t to) : m_books(books)
    {
        if (!party_bal_on(books)) return;
        const Group* debtors = books.group_by_name("Sundry Debtors");
        const Group* creditors = books.group_by_name("Sundry Creditors");
        if (!debtors || !creditors) return;
        const int64_t dr = debtors->id, cr = creditors->id;

        m_totals = all_ledger_totals(books, from, to);
        m_known.emplace(books, from, to, m_totals);
        const TotalsMap& totals = m_totals;
        for (size_t i = 0; i < books.ledgers.size(); ++i) {
            Ledger& l = books.ledgers[i];
            if (l.grp != dr && l.grp != cr) continue;
            int64_t balance = l.opening;
            if (auto t = totals.find(l.id); t != totals.end())
                balance = t->second.opening + t->second.debit - t->second.credit;
            if (balance == 0) continue;
            const int64_t target = balance > 0 ? dr : cr;
            if (target == l.grp) continue;
            m_changes.push_back({i, l.id, l.grp});
            l.grp = target;
        }
    }

    ~PartyRegroup()
    {
        for (const Change& c : m_changes) {
            if (c.position < m_books.ledgers.size() && m_books.ledgers[c.position].id == c.ledger)
                m_books.ledgers[c.position].grp = c.group;
            else
                for (Ledger& l : m_books.ledgers)
                    if (l.id == c.ledger) l.grp = c.group;
        }
    }

    PartyRegroup(const PartyRegroup&) = delete;
    PartyRegroup& operator=(const PartyRegroup&) = delete;

private:
    struct Change {
        size_t position;
        int64_t ledger;
        int64_t group; // the group before the run
    };
    Books& m_books;
    std::vector<Change> m_changes;
    TotalsMap m_totals;
    std::optional<KnownTotals> m_known; // the run's reports take the totals read here
};

}

RTable run_report(Books& books, const RQuery& q) { return run_report(books, q, build_report); }

RTable run_report(Books& books, const RQuery& q, const ReportBuilder& build)
{
    // A report reads the masters as another copy of the program left them.
    reload_masters_changed_elsewhere(books);
    std::optional<PartyRegroup> regroup;
    if (regroups(q.kind)) regroup.emplace(books, q.from, q.to);
    RTable t = build(books, q);
    t.kind = q.kind;
    t.id = q.id;
    t.from = q.from;
    t.to = q.to;
    return t;
}

RTable run_report(Books& books, const RQuery& q, const BuildProgress& progress)
{
    return run_report(books, q, [&progress](Books& b, const RQuery& r) {
        return r.kind == "daybook" ? day_book(b, r, &progress) : build_report(b, r);
    });
}

RTable build_report(Books& books, const RQuery& q)
{
    for (const Dispatch& d : kDispatch)
        if (d.kind == q.kind) return d.build(books, q);
    RTable t;
    t.title = "Unknown report";
    return t;
}

namespace {

// Vouchers on marked dates the Dashboard works out while the screen waits, well within a
// tenth of a second; no more than the window works out of any kept figures in place.
constexpr int64_t kDashboardMarkedVouchers = 5000;
// Credit notes GSTR-1 reads with their original invoices well within a tenth of a second.
constexpr int64_t kGstr1AskedNotes = 500;

}

bool builds_slowly(Books& books, const RQuery& q)
{
    // Vouchers in the period under which the report paints well within a tenth of a second.
    struct Slow {
        std::string_view kind;
        int64_t vouchers;
    };
    // Item-wise Gross Profit reads every sale's lines (unless the stock's kept figures hold
    // the sales but for a few other vouchers), Cash Flow every cash and bank voucher's
    // entries, the Exception Reports (without kept stock steps) every stock line; a table of
    // GSTR-1 in detail and the GST returns without kept figures every voucher's tax lines;
    // the whole list of bills outstanding every open item's voucher; the whole Day Book
    // every voucher.
    static constexpr std::array<Slow, 10> kinds{{{"profit", 50000},
                                                {"daybook", kLongDayBook},
                                                {"receivable", 50000},
                                                {"payable", 50000},
                                                {"cashflow", 50000},
                                                {"gstr1", 10000},
                                                {"gstr1sec", 10000},
                                                {"gstr3b", 10000},
                                                {"cmp08", 10000},
                                                {"exceptions", 10000}}};
    if (!books.db.is_open()) return false;
    // The Dashboard reads its kept sums: only the vouchers of their marked dates are read.
    if (q.kind == "dashboard") return dash_work_exceeds(books, kDashboardMarkedVouchers);
    const auto slow =
        std::find_if(kinds.begin(), kinds.end(), [&](const Slow& s) { return s.kind == std::string_view(q.kind); });
    if (slow == kinds.end()) return false;
    // A page of the bills outstanding reads only the vouchers of its items.
    const bool bills = q.kind == "receivable" || q.kind == "payable";
    if (bills && q.page != 0) return false;
    // A page of the Day Book of every voucher (or of one type) reads only its own vouchers
    // and the totals kept per date; the whole book, or a search through it, reads them all.
    if (q.kind == "daybook" && q.page != 0 && q.id == 0 && q.filter.empty() && q.holds.empty()) return false;
    // The Exception Reports and the bills outstanding read from the books' first day.
    const int32_t from = q.kind == "exceptions" || bills ? std::min(q.from, books.info.books_from) : q.from;
    // GSTR-1, GSTR-3B and CMP-08 add up figures kept per date: slow only while many
    // vouchers' dates are marked (a bulk change, an import, a file of an earlier version), or
    // more than the connection works out in place, past which they read the whole period.
    if (q.kind == "gstr1" || q.kind == "gstr3b" || q.kind == "cmp08") try {
            // GSTR-1 reads the notes whose table waits on their original invoices from their vouchers.
            if (q.kind == "gstr1" && gstr1_asked_notes(books, q.from, q.to) > kGstr1AskedNotes) return true;
            const int64_t limit = books.db.kept_work_limit();
            return gst3b_marks_exceed(books.db, limit > 0 ? std::min(limit, slow->vouchers) : slow->vouchers);
        } catch (const std::exception&) {
            // A file without them (opened read only): the period's vouchers are read.
        }
    // The Exception Reports reading kept stock steps list the dates of flagged vouchers alone.
    if (q.kind == "exceptions") try {
            if (const std::optional<bool> much = exceptions_read_much(books, q, slow->vouchers)) return *much;
        } catch (const std::exception&) {
            // A file without kept steps: the vouchers of the period are counted.
        }
    // Cash Flow keeps its figures per date: only the stale ones are worked out.
    if (q.kind == "cashflow")
        if (const std::optional<bool> much = cash_flow_reads_much(books, q, slow->vouchers)) return *much;
    // CMP-08 without them reads only the vouchers of the company's Composition dates.
    std::vector<std::pair<int32_t, int32_t>> stretches = {{from, q.to}};
    if (q.kind == "cmp08") stretches = reg_type_months(books, from, q.to, "Composition");
    try {
        Stmt st(books.db, "SELECT COALESCE(SUM(vouchers),0) FROM day_totals WHERE date BETWEEN ? AND ?");
        int64_t vouchers = 0;
        for (const auto& [first, last] : stretches) {
            st.reset();
            st.bind_int(first).bind_int(last);
            if (st.step()) vouchers += st.column_int(0);
        }
        if (vouchers <= slow->vouchers) return false;
        return q.kind != "profit" || item_profit_reads_lines(books, q);
    } catch (const std::exception&) {
        return false; // built at once, as ever
    }
}
