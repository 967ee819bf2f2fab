// The planned sale voucher: turns the lines of one invoice into a complete Sales voucher
// with the books' own tax on each duty ledger, brings its total to the target, checks it
// with the books' voucher rules and takes its goods out of the planner's stock picture.
// An invoice that cannot be made becomes a line of the planner's notes.
#include "gensales/planner.h"

#include "core/books.h"
#include "core/gst.h"
#include "core/voucher_io.h"
#include "util/dates.h"
#include "util/money.h"

#include <cmath>

namespace gensales {

Voucher build_sale_voucher(const GenSettings& s, int32_t date, int64_t party, const std::vector<InvLine>& lines,
                           bool interstate, Books& books, int64_t adjust)
{
    Voucher v;
    v.vtype = s.vtype;
    v.date = date;
    v.party = party;
    v.narration = "Sale (generated)";
    Entry party_entry;
    party_entry.ledger = party;
    v.entries.push_back(party_entry);
    Entry sales;
    sales.ledger = s.sales;
    int64_t taxable = 0;
    for (const InvLine& l : lines) taxable += l.amount;
    sales.amount = -taxable;
    sales.inv = lines;
    v.entries.push_back(std::move(sales));
    const int64_t duty[] = {interstate ? s.igst : s.cgst, interstate ? 0 : s.sgst};
    for (int64_t ledger : duty) {
        if (ledger == 0) continue;
        const int64_t tax = tax_on_voucher(books, v, ledger);
        if (tax != 0) v.entries.push_back(Entry{.ledger = ledger, .amount = -tax});
    }
    if (adjust != 0 && s.roundl != 0) v.entries.push_back(Entry{.ledger = s.roundl, .amount = -adjust});
    int64_t others = 0;
    for (size_t i = 1; i < v.entries.size(); ++i) others += v.entries[i].amount;
    v.entries[0].amount = -others;
    return v;
}

bool SalesPlanner::finish_sale(int32_t date, int64_t party, std::vector<InvLine>& lines, int64_t target, double cost,
                               int64_t receipt)
{
    const GenSettings& s = settings;
    const Ledger* who = books.ledger_by_id(party);
    const bool interstate = who ? is_interstate(books, party, date) : false;

    // Goods that carry GST are never sold without their tax ledgers.
    bool taxed = false;
    for (const InvLine& l : lines)
        if (gst_rate(l.item, date) > 0) taxed = true;
    if (taxed && (interstate ? s.igst == 0 : s.cgst == 0 || s.sgst == 0)) {
        notes += fmt_date(date) + (interstate ? ": choose the IGST ledger (the goods carry GST)\n"
                                              : ": choose the CGST and SGST ledgers (the goods carry GST)\n");
        return false;
    }

    Voucher v = build_sale_voucher(s, date, party, lines, interstate, books, 0);
    const int64_t total = v.entries[0].amount;
    const bool rounding = s.round && s.roundl != 0;
    if (target > 0) {
        // An invoice made for an amount comes to it to the paisa; a round-off entry takes
        // no more than the paise below a rupee.
        const int64_t diff = target - total;
        if (diff != 0 && (!rounding || diff <= -100 || diff >= 100)) {
            notes += fmt_date(date) + ": " + fmt_amount(target, true) + " cannot be met to the paisa - not made\n";
            return false;
        }
        if (diff != 0) v = build_sale_voucher(s, date, party, lines, interstate, books, diff);
    } else if (rounding) {
        const int64_t want = static_cast<int64_t>(std::round(static_cast<double>(total) / 100.0)) * 100;
        if (want != total) v = build_sale_voucher(s, date, party, lines, interstate, books, want - total);
    }

    const std::string broken = validate_voucher(books, v);
    if (!broken.empty()) {
        notes += fmt_date(date) + ": " + broken + "\n";
        return false;
    }

    for (const InvLine& l : lines) {
        ItemStock& st = stock_of(l.item);
        st.take(l.godown, l.batch, l.qty);
        stock_changed(st);
    }

    PlannedSale sale;
    for (const InvLine& l : lines) sale.taxable += l.amount;
    for (size_t i = 2; i < v.entries.size(); ++i)
        if (v.entries[i].ledger != s.roundl) sale.tax -= v.entries[i].amount;
    sale.total = v.entries[0].amount;
    sale.cost = to_paise(cost);
    sale.lines = static_cast<int32_t>(lines.size());
    sale.receipt = receipt;
    sale.voucher = std::move(v);
    list.push_back(std::move(sale));
    return true;
}

}
