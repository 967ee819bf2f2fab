// Rebuilding a stored voucher from its Modern record and comparing the two.
#include "quick/rebuild.h"

#include "core/books.h"
#include "core/voucher_io.h"
#include "quick/doc_voucher.h"
#include "quick/documents.h"
#include "quick/expenses.h"
#include "quick/extras.h"
#include "quick/money.h"

#include <stdexcept>

namespace quick {

namespace {

// Equal in everything a save writes; row ids and stamps do not count.
bool same_bills(const std::vector<BillAlloc>& a, const std::vector<BillAlloc>& b)
{
    // Bills are paired by position, so the same bills in another order count as different. The
    // size test also keeps the indexing below within both lists.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].name != b[i].name || a[i].due != b[i].due || a[i].amount != b[i].amount)
            return false;
    return true;
}

// Every field must match exactly. One differing godown, batch or order number is enough to fail
// the whole voucher.
bool same_line(const InvLine& a, const InvLine& b)
{
    return a.item == b.item && a.godown == b.godown && a.batch == b.batch && a.qty == b.qty && a.rate == b.rate &&
           a.disc == b.disc && a.amount == b.amount && a.role == b.role && a.order_no == b.order_no &&
           a.tracking_no == b.tracking_no && a.due == b.due && a.mfg == b.mfg && a.expiry == b.expiry;
}

// Takes the built voucher by value because it fills in missing bills on that copy before
// comparing. Lines are then matched one to one in entry order.
bool same_voucher(Books& books, const Voucher& stored, Voucher built)
{
    // The books give a bill-wise line that came without bills one of their own.
    const VoucherType* vt = books.vtype_by_id(built.vtype);
    for (Entry& e : built.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        // A bill is added only to a non-zero line of a bill-wise ledger that has none yet. Bills
        // the builder already set are kept and compared as they are.
        if (!l || !l->billwise || !e.bills.empty() || e.amount == 0 || !vt) continue;
        BillAlloc bill = automatic_bill(built, e, *l, vt->base);
        // An on-account bill is compared without a name, so whatever name automatic_bill gave it
        // cannot cause a mismatch.
        if (bill.kind == "On Account") bill.name.clear();
        e.bills.push_back(std::move(bill));
    }
    // Stock lines held on the voucher itself, rather than under an entry, fail it at once. Equal
    // entry counts are needed before the loop indexes both lists.
    if (stored.vtype != built.vtype || stored.party != built.party || stored.ship_state != built.ship_state ||
        stored.ship_name != built.ship_name || stored.ship_addr != built.ship_addr ||
        stored.ship_gstin != built.ship_gstin || !stored.inv.empty() || stored.entries.size() != built.entries.size())
        return false;
    for (size_t i = 0; i < stored.entries.size(); ++i) {
        const Entry& a = stored.entries[i];
        const Entry& b = built.entries[i];
        // Any cost centre allocation on the stored line fails the voucher, whatever the built line
        // holds.
        if (a.ledger != b.ledger || a.amount != b.amount || !same_bills(a.bills, b.bills) ||
            !a.cc_allocs.empty() || a.inv.size() != b.inv.size())
            return false;
        for (size_t k = 0; k < a.inv.size(); ++k)
            if (!same_line(a.inv[k], b.inv[k])) return false;
    }
    return true;
}

bool is_document(const std::string& base)
{
    return base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
}

}

// Tries the record kinds in turn: expense, money entry, document. Each branch loads the record,
// builds a voucher from it in memory and hands both to same_voucher.
bool rebuilds_same(Books& books, int64_t id)
{
    try {
        const Voucher stored = load_voucher(books, id);
        const VoucherType* vt = books.vtype_by_id(stored.vtype);
        const std::string base = vt ? vt->base : std::string();
        // Tested before the base, so an expense whose type is based on Payment is read as an
        // expense, not as a money entry.
        if (is_expense(books, id)) {
            const Expense e = load_expense(books, id);
            const Ledger* head = books.ledger_by_name(e.head);
            // The head is found by name, so one that no ledger bears any more gives false. The
            // type test also covers the dereference in the return below.
            if (!head || !books.vtype_by_name(expense_vtype_name(books, e))) return false;
            return same_voucher(books, stored, expense_voucher(books, e, head->id, stored.vtype)) &&
                   books.vtype_by_name(expense_vtype_name(books, e))->base == base;
        }
        if (money_mark(books, id) || base == "Receipt" || base == "Payment") {
            const Money m = load_money(books, id);
            if (m.party == 0 || m.account == 0) return false;
            // The type a save would choose now must be the stored one, otherwise altering the
            // entry would move it to another type.
            if (money_vtype(books, m) != stored.vtype) return false;
            return same_voucher(books, stored, money_voucher(books, m, stored.vtype));
        }
        if (is_document(base)) {
            Doc d = load_doc(books, id);
            // A cash bill of the Classic mode would be saved again to the walk-in ledger.
            if (stored.party != 0 && stored.party == ledger_id(books, "Cash")) return false;
            // Saved without a party: the walk-in ledger stands in, as when it was saved.
            if (d.party == 0) d.party = ledger_id(books, "Walk-in Customer");
            DocTotals totals;
            return same_voucher(books, stored, build_doc_voucher(books, d, totals, false));
        }
    } catch (const std::exception&) {
        // A voucher that cannot be loaded or built counts as not rebuildable, so callers get false
        // instead of an exception.
        return false;
    }
    return false;
}

}
