// Invoice slots from receipts: every receipt of the period into the chosen cash or bank
// ledger becomes an invoice of the same amount, netted against money paid back, split
// under a largest invoice, or broken into many small invoices when asked. A receipt that
// already has a generated sale is left out. Every piece keeps the receipt's own date:
// no invoice is dated before the money came.
#include "gensales/planner.h"

#include "core/books.h"
#include "core/voucher_io.h"
#include "util/money.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace gensales {

namespace {

// Turns the period's receipts into dated invoice slots by working on one list in steps. Each
// receipt voucher is first reduced to what it brought into the chosen ledger and who paid. When
// asked, a party's receipts are then scaled down by what was paid back to it. Each remaining
// receipt is cut into slots whose amounts add up to it, by a largest amount or by many small
// draws. Slots, notes and random draws belong to the planner, while a missing ledger or too many
// invoices ends the work with an exception.
struct GenReceipt {
    int32_t date = 0;
    int64_t amount = 0;
    int64_t party = 0;
    int64_t voucher = 0;
};

// An id that finds no ledger counts as not a bank, so callers need no null test of their own.
bool is_bank(const Books& b, int64_t ledger)
{
    const Ledger* l = b.ledger_by_id(ledger);
    return l && (b.group_is_under(l->grp, "Bank Accounts") || b.group_is_under(l->grp, "Bank OD A/c"));
}

}

void collect_receipts(SalesPlanner& p, const std::vector<int32_t>&)
{
    const GenSettings& s = p.settings;
    Books& b = p.books;
    if (s.rledger == 0) throw std::runtime_error("Choose the cash / bank ledger whose receipts become sales");

    const std::set<int64_t> sold = s.skip_sold ? generated_receipts(b) : std::set<int64_t>{};
    const std::vector<Voucher> vouchers =
        load_vouchers(b, s.from, s.to, {"Receipt"}, Unposted::Skip, Allocations::Skip);
    std::vector<GenReceipt> list;
    int64_t left_out = 0;
    for (const Voucher& v : vouchers) {
        if (sold.count(v.id)) {
            ++left_out;
            continue;
        }
        int64_t amount = 0, payer = 0;
        bool from_rfrom = false;
        for (const Entry& e : v.entries) {
            // Positive entries are money into a ledger. Several entries on the chosen ledger add
            // up, and the first negative entry names the payer.
            if (e.ledger == s.rledger && e.amount > 0) amount += e.amount;
            if (e.amount < 0) {
                if (payer == 0) payer = e.ledger;
                if (e.ledger == s.rfrom) from_rfrom = true;
            }
        }
        if (s.rfrom != 0 && !from_rfrom) continue;
        if (amount > 0) list.push_back({v.date, amount, s.rfrom != 0 ? s.rfrom : payer, v.id});
    }
    if (left_out > 0)
        p.notes += fmt_int(left_out) + " receipt(s) already sold earlier - left out (delete their sale to sell them again)\n";

    if (s.rnet) {
        std::map<int64_t, int64_t> received, paid_back;
        for (const GenReceipt& r : list) received[r.party] += r.amount;
        for (const Voucher& v : load_vouchers(b, s.from, s.to, {"Payment"}, Unposted::Skip, Allocations::Skip)) {
            int64_t paid = 0, payee = 0;
            for (const Entry& e : v.entries) {
                if (e.ledger == s.rledger && e.amount < 0) paid -= e.amount;
                if (e.amount > 0 && payee == 0) payee = e.ledger;
            }
            // Only parties that still have a receipt in the list are netted, so the lookup in
            // received below finds a real total.
            if (payee == 0 || paid < 1 || (s.rfrom != 0 && payee != s.rfrom) || !received.count(payee)) continue;
            paid_back[payee] += paid;
        }
        for (const auto& [party, paid] : paid_back) {
            const int64_t got = received[party];
            if (got <= 0) continue;
            // A party's receipts share the repayment in proportion. With 100000 paise received and
            // 25000 paid back the factor is 0.75, and a receipt of 33333 becomes 25000 after
            // rounding to whole rupees. Repayments above the receipts give 0, not a negative
            // factor.
            const double f = std::max(0.0, static_cast<double>(got - paid) / static_cast<double>(got));
            const Ledger* l = b.ledger_by_id(party);
            p.notes += (l ? l->name : std::string("?")) + ": received " + fmt_amount(got, true) + ", paid back " +
                       fmt_amount(paid, true) + " - sold " + fmt_amount(std::max<int64_t>(0, got - paid), true) + "\n";
            for (GenReceipt& r : list)
                if (r.party == party)
                    r.amount = static_cast<int64_t>(std::round(static_cast<double>(r.amount) * f / 100.0)) * 100;
        }
        // Receipts netted down to nothing must go, or they would become slots of amount zero.
        std::erase_if(list, [](const GenReceipt& r) { return r.amount < 1; });
    }

    // Without a full from-to range, small invoices copy the size of receipts into the other bank
    // ledgers. Every loaded receipt serves here, even one left out as already sold.
    std::vector<int64_t> samples;
    if (s.rsmall && !(s.rsmin > 0 && s.rsmax > 0)) {
        for (const Voucher& v : vouchers)
            for (const Entry& e : v.entries)
                if (e.amount > 0 && e.ledger != s.rledger && is_bank(b, e.ledger)) samples.push_back(e.amount);
        std::sort(samples.begin(), samples.end());
        // The list is sorted ascending, so this drops the largest tenth: 21 samples keep 18.
        // Shorter lists are kept whole.
        if (samples.size() > 20) samples.resize(samples.size() * 9 / 10);
        if (samples.size() < 5)
            throw std::runtime_error("Too few UPI receipts to follow: give the invoice amount range (from - to)");
    }

    const int64_t cap = s.rcap > 0 ? s.rcap : 0;
    if (cap > 0 && !s.rsmall) {
        // Counted before any slot is made: a tiny cap would make millions of them.
        int64_t pieces = 0;
        for (const GenReceipt& r : list) pieces += r.amount <= cap ? 1 : r.amount / cap + (r.amount % cap != 0);
        if (pieces > kMostInvoices)
            throw std::runtime_error("One invoice at most " + fmt_amount(cap, true) + " makes " + fmt_int(pieces) +
                                     " invoices: a run makes at most " + fmt_int(kMostInvoices));
    }
    for (const GenReceipt& r : list) {
        const int64_t party = s.rparty ? r.party : s.party;
        auto slot = [&](int64_t amount) {
            p.slots.push_back({.date = r.date, .amount = amount, .party = party, .receipt = r.voucher});
        };
        if (!s.rsmall) {
            if (cap == 0 || r.amount <= cap) {
                slot(r.amount);
                continue;
            }
            const int64_t n = (r.amount + cap - 1) / cap;
            int64_t rest = r.amount;
            // Before each cut rest is at most j * cap, which leaves the final rest within the cap.
            // Each piece is an even share moved by up to a tenth, then cut to whole rupees.
            for (int64_t j = n; j >= 2; --j) {
                int64_t base = rest / j;
                const int64_t jitter = std::min(base / 10, cap - base);
                if (jitter > 0) base += static_cast<int64_t>(p.draw() % static_cast<uint64_t>(2 * jitter + 1)) - jitter;
                int64_t piece = std::min(base / 100 * 100, cap);
                // Raises a piece that would leave more than the others can hold. For 299950 under
                // a cap of 100000, a first piece of 99900 leaves 200050 for two, so it becomes
                // 99950.
                if (rest - piece > (j - 1) * cap) piece = rest - (j - 1) * cap;
                rest -= piece;
                slot(piece);
            }
            slot(rest);
        } else {
            int64_t rest = r.amount;
            while (rest > 0) {
                const uint32_t u = p.draw();
                // The range includes both ends. If the upper end is below the lower, the modulus
                // is held at 1 and the draw gives rsmin.
                const int64_t x = !samples.empty()
                                      ? samples[u % samples.size()]
                                      : s.rsmin + static_cast<int64_t>(u % static_cast<uint64_t>(std::max<int64_t>(
                                                                            s.rsmax - s.rsmin + 1, 1)));
                int64_t piece = std::max<int64_t>(x / 100 * 100, 100);
                if (cap > 0) piece = std::min(piece, cap);
                // The last piece takes what is left. A remainder of 1 to 99 paise is joined to the
                // piece, so 50050 with a draw of 50000 makes one invoice of 50050.
                if (rest < piece)
                    piece = rest;
                else if (rest - piece >= 1 && rest - piece <= 99)
                    piece = rest;
                rest -= piece;
                slot(piece);
                // The number of draws is not known beforehand, so the limit is tested as the slots
                // are made.
                if (static_cast<int64_t>(p.slots.size()) > kMostInvoices)
                    throw std::runtime_error(too_many_invoices(static_cast<int64_t>(p.slots.size())) +
                                             " (give a larger invoice range)");
            }
        }
    }
    // Stable, so the pieces of one receipt stay together and in order within their day.
    std::stable_sort(p.slots.begin(), p.slots.end(),
                     [](const SaleSlot& a, const SaleSlot& c) { return a.date < c.date; });
}

}
