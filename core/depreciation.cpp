// Depreciation schedule and posting. Amounts are paise; a rate is applied in doubles
// and rounded once per asset, then to whole rupees. Posting checks everything it can
// before its first write and runs in one savepoint, so a refused or failed posting
// leaves the earlier automatic journal of the period where it was.
#include "core/depreciation.h"

#include "core/balances.h"
#include "core/books.h"
#include "core/voucher.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Nearest whole paise, halves away from zero.
int64_t round_paise(double v) { return static_cast<int64_t>(std::round(v)); }

// Both end dates count as inside the period. The inner join means a tag whose voucher row is gone
// yields nothing.
std::vector<int64_t> auto_journals(Books& b, int32_t from, int32_t to)
{
    std::vector<int64_t> ids;
    Stmt st(b.db, "SELECT v.id FROM auto_journals a JOIN vouchers v ON v.id=a.voucher "
                  "WHERE a.kind=? AND v.date BETWEEN ? AND ?");
    st.bind_text(kAutoDepreciationKind).bind_int(from).bind_int(to);
    while (st.step()) ids.push_back(st.column_int(0));
    return ids;
}

}

// Takes each asset's opening value from ledger_totals and its additions and deletions from its own
// entries, then applies one of two formulas. It only reads, so post_depreciation can call it
// before and again after its deletions.
std::vector<DepRow> depreciation_schedule(Books& b, int32_t from, int32_t to)
{
    struct Asset {
        int64_t id;
        int64_t cost;
        double rate;
        bool slm;
        bool half;
    };
    std::vector<Asset> assets;
    for (const Ledger& l : b.ledgers)
        if (l.dep_on && l.dep_rate > 0 && b.group_is_under(l.grp, "Fixed Assets"))
            assets.push_back({l.id, l.opening, l.dep_rate / 100.0, l.dep_method == "SLM", l.dep_half});

    // The kind is tested in the join condition rather than in WHERE, so entries of untagged
    // vouchers stay in the result with a null a.voucher; that null marks them as not automatic.
    const std::string sql = "SELECT v.date, e.amount, a.voucher IS NOT NULL FROM entries e JOIN vouchers v "
                            "ON v.id=e.voucher LEFT JOIN auto_journals a ON a.voucher=v.id AND a.kind='" +
                            std::string(kAutoDepreciationKind) + "' WHERE e.ledger=? AND v.date<=? AND " +
                            posting_filter(b, "v");
    const int last_day = days_from_date(to);

    std::vector<DepRow> rows;
    for (const Asset& a : assets) {
        // The range ends the day before it begins, which keeps the period's own entries out of the
        // opening value.
        const LedgerTotals t = ledger_totals(b, a.id, from, add_days(from, -1));
        DepRow r;
        r.ledger = a.id;
        r.opening = t.opening + t.debit - t.credit;
        // Straight line charges on cost, so this gathers untagged entries from before the period
        // on top of the ledger's opening. Earlier automatic journals are left out because they
        // lower the book value, not the cost.
        int64_t cost = a.cost;

        Stmt st(b.db, sql);
        st.bind_int(a.id).bind_int(to);
        while (st.step()) {
            const int32_t date = static_cast<int32_t>(st.column_int(0));
            const int64_t amount = st.column_int(1);
            const bool automatic = st.column_int(2) != 0;
            if (date < from) {
                if (!automatic) cost += amount;
            } else if (automatic) {
                continue;
            } else if (amount <= 0) {
                r.deletions += -amount;
            } else if (a.half && last_day - days_from_date(date) <= 178) {
                // Counting both end days, a gap of 178 means 179 days of use. With a period ending
                // 31 March of a non-leap year, an addition on 4 October earns half rate and one on
                // 3 October full rate.
                r.add_half += amount;
            } else {
                r.add_full += amount;
            }
        }

        int64_t dep;
        if (a.slm) {
            const int64_t base = std::max<int64_t>(cost + r.add_full - r.deletions, 0);
            const int64_t d = round_paise(static_cast<double>(base) * a.rate +
                                          static_cast<double>(r.add_half) * a.rate * 0.5);
            // The book value still left. The charge on cost does not shrink as the asset is
            // written down, so it needs this limit: a cost of 100,000 at 10% gives 10,000, but
            // with 4,000 left only 4,000 is taken.
            const int64_t cap = std::max<int64_t>(r.opening + r.add_full + r.add_half - r.deletions, 0);
            dep = std::min(cap, d);
        } else {
            // Deletions come off the full-rate value first, and only the excess off the half-rate
            // additions: opening 1,000, deletions 1,500 and half-rate additions 800 leave full 0
            // and half 300.
            int64_t full = r.opening + r.add_full - r.deletions;
            int64_t half = r.add_half;
            if (full < 0) {
                half += full;
                full = 0;
            }
            dep = round_paise(static_cast<double>(std::max<int64_t>(half, 0)) * a.rate * 0.5 +
                              static_cast<double>(full) * a.rate);
        }

        // 12,349 paise becomes 12,300 and 12,350 becomes 12,400. Anything under 50 paise falls to
        // zero and the asset gets no row.
        const int64_t paise = dep % 100;
        if (paise >= 50) dep = dep - paise + 100;
        else {
            dep -= paise;
            if (dep <= 0) continue;
        }
        r.depreciation = dep;
        rows.push_back(r);
    }
    return rows;
}

// Makes the same lookups as post_depreciation and writes nothing, so the rights can be learnt
// before posting.
std::vector<std::string> depreciation_rights(Books& b, int32_t from, int32_t to)
{
    std::vector<std::string> out;
    if (depreciation_schedule(b, from, to).empty()) return out;
    if (!auto_journals(b, from, to).empty()) out.push_back("delete_vouchers");
    if (!b.ledger_by_name("Depreciation")) out.push_back("manage_masters");
    out.push_back("enter_vouchers");
    return out;
}

int64_t post_depreciation(Books& b, int32_t from, int32_t to, int32_t date)
{
    if (depreciation_schedule(b, from, to).empty()) return 0;

    // Everything that can refuse is asked before the first write.
    const VoucherType* journal = b.vtype_by_name("Journal");
    if (!journal) throw std::runtime_error("Journal voucher type not found");
    // Kept as a plain id so that the voucher built later does not depend on a pointer into the
    // masters, which saving a ledger may change.
    const int64_t journal_type = journal->id;
    const std::vector<int64_t> earlier = auto_journals(b, from, to);
    for (const std::string& right : depreciation_rights(b, from, to)) b.check_perm(right);

    // The savepoint object lives inside the try block, so it is already undone when the handler
    // runs and the reload there reads the restored rows.
    try {
        Tx tx(b.db);
        const Ledger* dep_ledger = b.ledger_by_name("Depreciation");
        if (!dep_ledger) {
            Ledger l;
            l.name = "Depreciation";
            const Group* g = b.group_by_name("Indirect Expenses");
            l.grp = g ? g->id : 0;
            b.save_ledger(l);
            dep_ledger = b.ledger_by_name("Depreciation");
            if (!dep_ledger) throw std::runtime_error("Could not create the Depreciation ledger");
        }
        const int64_t dep_ledger_id = dep_ledger->id;

        for (int64_t id : earlier) delete_voucher(b, id);

        // The journals just deleted no longer lower the opening values.
        const std::vector<DepRow> rows = depreciation_schedule(b, from, to);
        Voucher v;
        v.vtype = journal_type;
        v.date = date;
        v.narration = std::string(kAutoDepreciation) + " for " + fmt_date(from) + " to " + fmt_date(to);
        int64_t total = 0;
        // Holds first place for the debit, whose amount is known only after the loop. Credits of
        // 12,000 and 3,000 rupees make it 15,000, so the entries sum to zero.
        v.entries.push_back({});
        for (const DepRow& r : rows) {
            const Ledger* asset = b.ledger_by_id(r.ledger);
            v.narration += "; " + (asset ? asset->name : std::string()) + " " +
                           fmt_qty(asset ? asset->dep_rate : 0, "") + "%";
            Entry e;
            e.ledger = r.ledger;
            e.amount = -r.depreciation;
            v.entries.push_back(std::move(e));
            total += r.depreciation;
        }
        v.entries.front().ledger = dep_ledger_id;
        v.entries.front().amount = total;

        const int64_t id = save_voucher(b, v);
        // Without this tag auto_journals would not find the voucher on the next post, and the
        // schedule would count its credits as deletions.
        Stmt tag(b.db, "INSERT INTO auto_journals(voucher,kind) VALUES(?,?)");
        tag.bind_int(id).bind_text(kAutoDepreciationKind).run();
        tx.commit();
        return id;
    } catch (...) {
        // A Depreciation ledger made inside the rolled-back savepoint is gone again.
        b.load_masters();
        throw;
    }
}
