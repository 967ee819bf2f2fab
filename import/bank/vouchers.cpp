// What a matched statement becomes: its vouchers, one two-line entry per row
// between the bank ledger and the row's ledger, and the summary by class.
#include "import/bank/matching.h"

#include "core/books.h"
#include "util/dates.h"
#include "util/money.h"

#include <map>
#include <set>
#include <stdexcept>

namespace bank {

namespace {

// The type that vtype_by_name finds wins, with no look at its active flag. Failing that, the first
// active type whose base is name is taken, and 0 means there is neither.
int64_t type_of_base(const Books& books, const std::string& name)
{
    if (const VoucherType* t = books.vtype_by_name(name)) return t->id;
    for (const VoucherType& t : books.vtypes)
        if (t.active && t.base == name) return t.id;
    return 0;
}

}

// Throws at the first included row that lacks a direction or a ledger, so the caller gets vouchers
// for all included rows or none. The books are read only for the type ids; nothing is saved here.
std::vector<Voucher> statement_vouchers(Books& books, const MatchResult& result)
{
    const int64_t receipt = type_of_base(books, "Receipt");
    const int64_t payment = type_of_base(books, "Payment");
    const int64_t contra = type_of_base(books, "Contra");
    std::vector<Voucher> out;
    for (const Match& m : result.matches) {
        if (!m.include) continue;
        const Row& r = m.row;
        if (r.undecided)
            throw std::runtime_error("Row of " + fmt_date(r.date) + " (" +
                                     fmt_amount(r.amount < 0 ? -r.amount : r.amount, true) +
                                     "): choose money in or out (Enter)");
        if (!m.ledger)
            throw std::runtime_error("Row of " + fmt_date(r.date) + " (" +
                                     fmt_amount(r.amount < 0 ? -r.amount : r.amount, true) + ") has no ledger");
        Voucher v;
        // Any vtype text other than "Contra" or "Receipt" becomes a payment.
        v.vtype = m.vtype == "Contra" ? contra : m.vtype == "Receipt" ? receipt : payment;
        v.date = r.date;
        v.ref_no = r.reference;
        v.narration = r.narration;
        v.party = m.ledger;
        Entry bank_line, other_line;
        bank_line.ledger = result.bank_ledger;
        // The two lines carry opposite signs and so sum to zero: money in of 50000 paise gives the
        // bank +50000 and the other ledger -50000.
        bank_line.amount = r.amount;
        other_line.ledger = m.ledger;
        other_line.amount = -r.amount;
        // Puts the positive line first in either direction: the bank for money in, the other
        // ledger for money out.
        if (r.amount > 0) v.entries = {bank_line, other_line};
        else v.entries = {other_line, bank_line};
        out.push_back(std::move(v));
    }
    return out;
}

Analysis analyse_matches(const MatchResult& result)
{
    Analysis a;
    // Keyed by counterparty and exact amount; the set holds year and month, as 20260415 / 100
    // gives 202604, so two payments in one month count once.
    std::map<std::pair<std::string, int64_t>, std::set<int>> months;
    for (const Match& m : result.matches) {
        if (!m.include) continue;
        const int64_t amount = m.row.amount;
        const int64_t abs = amount < 0 ? -amount : amount;
        const std::string c = classify_narration(m.row);
        if (c == "charges") {
            a.charges += abs;
            ++a.charges_count;
        } else if (c == "interest") {
            a.interest += abs;
            ++a.interest_count;
        } else if (c == "emi") {
            a.emi += abs;
            ++a.emi_count;
        } else if (c == "loan") {
            a.loan += abs;
        } else if (c == "cash") {
            (amount > 0 ? a.cash_in : a.cash_out) += abs;
        } else if (c == "upi") {
            (amount >= 1 ? a.upi_in : a.upi_out) += abs;
            ++a.upi_count;
        }
        // Counted apart from the class, so a row can add to both charges and unmatched.
        if (m.reason.empty()) {
            a.unmatched += abs;
            ++a.unmatched_count;
        }
        if (amount < 0 && c != "upi" && c != "cash")
            months[{counterparty_key(m.row.narration), abs}].insert(m.row.date / 100);
    }
    // Two different months are enough, and they need not be consecutive. Rows whose narration
    // gives no counterparty share the empty key and are passed over, since they may have nothing
    // in common.
    for (const auto& [pair, set] : months)
        if (!pair.first.empty() && set.size() >= 2)
            a.recurring.push_back(pair.first + ": " + fmt_amount(pair.second) + " in " +
                                  std::to_string(set.size()) + " months");
    return a;
}

}
