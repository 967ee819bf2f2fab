// Expenses and asset purchases: saving with the supplier's payment, reading back, deleting,
// and the heads the expense form offers.
#include "quick/expenses.h"

#include "core/books.h"
#include "core/master_batch.h"
#include "core/numbering.h"
#include "core/voucher_delete.h"
#include "core/voucher_io.h"
#include "core/voucher_rights.h"
#include "quick/documents.h"
#include "quick/extras.h"
#include "quick/ledgers.h"
#include "quick/money.h"
#include "util/text.h"

#include <algorithm>

namespace quick {

namespace {

// Posts an expense or asset purchase as one voucher and, when a supplier is paid at once, a second
// voucher for the payment. The first voucher's lines have a fixed order, the supplier or paying
// account first and the expense or asset head second, and load_expense depends on it. A mark
// stored under the voucher's id keeps the form's GST rate, credit choice, amount and supplier, and
// the payment's id. Saving, loading, deleting and listing all go through that mark, so it has to
// be written after the final voucher id and payment id are known.
bool gst_posted(const Expense& e) { return e.itc && e.gst_rate > 0; }

// The supplier comes first even when a paying account is also given; that account is then used by
// the separate payment voucher.
int64_t counter_ledger(const Expense& e) { return e.supplier != 0 ? e.supplier : e.paid_from; }

// The name contains the number, so the bill raised and the payment against it match only if both
// are built from the same final number.
std::string bill_name(const Expense& e) { return (e.asset ? "Asset-" : "Exp-") + trim(e.number); }

}

std::string expense_vtype_name(Books& books, const Expense& e)
{
    // GST is tested first, so an expense with tax credit is a Purchase whoever paid it. Otherwise
    // only one paid directly from an account that is not a staff account is a Payment; a supplier
    // or staff account makes it a Journal.
    if (gst_posted(e)) return "Purchase";
    if (e.supplier == 0 && !is_staff_account(books, e.paid_from)) return "Payment";
    return "Journal";
}

Voucher expense_voucher(Books& books, const Expense& e, int64_t head, int64_t vtype)
{
    const ExpenseTax tax = expense_tax(books, e);
    const TradeLedgers t = trade_ledger(books);
    Voucher v;
    v.id = e.id;
    v.vtype = vtype;
    v.number = trim(e.number);
    v.date = e.date;
    v.narration = e.note;
    v.ref_no = trim(e.bill_no);
    v.ship_state = trim(e.place);

    Entry counter{.ledger = counter_ledger(e), .amount = -tax.total};
    const Ledger* cl = books.ledger_by_id(counter.ledger);
    if (cl && cl->billwise) counter.bills.push_back({.kind = "New Ref", .name = bill_name(e), .amount = -tax.total});
    v.entries.push_back(std::move(counter));
    const bool gst = gst_posted(e);
    // Without credit the tax is part of the cost. With taxable 1000.00 and CGST and SGST of 90.00
    // each, the head gets 1000.00 if credit is taken and 1180.00 if not; the counter line is
    // -1180.00 both times.
    v.entries.push_back({.ledger = head, .amount = gst ? tax.taxable : tax.total});
    if (gst) {
        if (tax.igst != 0) v.entries.push_back({.ledger = t.igst, .amount = tax.igst});
        if (tax.cgst != 0) v.entries.push_back({.ledger = t.cgst, .amount = tax.cgst});
        if (tax.sgst != 0) v.entries.push_back({.ledger = t.sgst, .amount = tax.sgst});
    }
    return v;
}

int64_t save_expense(Books& books, Expense& e)
{
    books.check_perm("expenses");
    // A Purchase, Payment or Journal of an expense, and its supplier's payment, are the expense.
    EntryRight entry(books, "expenses");
    require(e.amount > 0, "Enter the amount");
    require(e.date != 0, "Enter the date");
    require(e.gst_rate >= 0 && e.gst_rate <= 100, "GST rate is not right");

    // The work is done on a copy, so a save that throws leaves the caller's expense as it was; id,
    // number and paying account are copied back at the end.
    Expense r = e;
    save_masters_together(books, [&] {
        // Comes before the trade_ledger calls below, which look up the tax ledgers for the check
        // and the posting.
        books.ensure_tax_ledgers();
        const int64_t head = r.asset ? asset_ledger(books, r.head, r.dep_rate) : expense_head(books, r.head);
        if (!r.asset && gst_posted(r)) {
            const Ledger* hl = books.ledger_by_id(head);
            if (hl && !hl->gst_applicable) {
                Ledger l = *hl;
                l.gst_applicable = true;
                books.save_ledger(l);
            }
        }
        // With neither supplier nor account the expense counts as paid in cash. A supplier without
        // an account is left as it is: nothing is paid and the amount stays owed.
        if (r.supplier == 0 && r.paid_from == 0) r.paid_from = ledger_id(books, "Cash");
        require(r.supplier != 0 || r.paid_from != 0, "Choose the supplier or where it was paid from");
        // Checked before any old voucher is deleted; the head must also not be posted with a tax
        // line lacking its ledger.
        if (gst_posted(r)) {
            const ExpenseTax tax = expense_tax(books, r);
            const TradeLedgers t = trade_ledger(books);
            require(tax.interstate ? t.igst != 0 : t.cgst != 0 && t.sgst != 0,
                    "GST ledgers (CGST / SGST / IGST) are missing - Settings > GST");
        }

        // The payment is made afresh at the end, so the earlier one has to go or the supplier
        // would be paid twice.
        if (r.id != 0) {
            // The old payment goes first; a refused deletion stops the save.
            if (const std::optional<ExpenseMark> old = expense_mark(books, r.id))
                if (old->payment != 0 && voucher_exists(books, old->payment)) {
                    delete_voucher(books, old->payment);
                    clear_voucher_extras(books, old->payment);
                }
        }
        const std::string type = expense_vtype_name(books, r);
        const VoucherType* vt = books.vtype_by_name(type);
        require(vt != nullptr, "Voucher type " + type + " is missing");
        if (r.id != 0) {
            const Voucher old = load_voucher(books, r.id);
            const VoucherType* ot = books.vtype_by_id(old.vtype);
            // A voucher cannot stay when the expense now needs another type, as when a cash
            // Payment becomes a Purchase because credit is claimed. It is deleted, and the cleared
            // number makes the new type give its own; the expense then has a new id as well.
            if (!ot || ot->base != vt->base) {
                delete_voucher(books, r.id);
                clear_voucher_extras(books, r.id);
                r.id = 0;
                r.number.clear();
            } else if (trim(r.number).empty()) {
                // With the type unchanged, a blank number keeps the one already given.
                r.number = old.number;
            }
        }
        if (trim(r.number).empty()) r.number = next_voucher_number(books, vt->id);
        r.number = trim(r.number);

        Voucher v = expense_voucher(books, r, head, vt->id);
        save_voucher(books, v);
        // Id and number are taken back from the saved voucher, because the payment's note, its
        // bill and the mark below use them.
        r.id = v.id;
        r.number = v.number;

        int64_t payment = 0;
        // Needs both a supplier to pay and an account to pay from; for a direct payment the first
        // voucher already credits the account.
        if (r.supplier != 0 && r.paid_from != 0) {
            Money m;
            m.kind = "out";
            m.party = r.supplier;
            // The payment covers the whole total, tax included, the same amount as the supplier's
            // credit line.
            m.amount = expense_tax(books, r).total;
            m.account = r.paid_from;
            m.date = r.date;
            const std::string bill_no = trim(r.bill_no);
            m.note = (r.asset ? "Asset " : "Expense ") + r.number + (bill_no.empty() ? "" : " (bill " + bill_no + ")");
            const Ledger* sl = books.ledger_by_id(r.supplier);
            if (sl && sl->billwise) m.bill = bill_name(r);
            payment = save_money_within(books, m);
        }
        set_expense_mark(books, r.id,
                         ExpenseMark{r.asset, r.gst_rate, r.itc, payment, r.amount, r.supplier});
    });
    e.id = r.id;
    e.number = r.number;
    e.paid_from = r.paid_from;
    return e.id;
}

Expense load_expense(Books& books, int64_t id)
{
    const Voucher v = load_voucher(books, id);
    Expense e;
    e.id = v.id;
    e.date = v.date;
    e.number = v.number;
    e.note = v.narration;
    e.bill_no = v.ref_no;
    e.place = v.ship_state;
    const std::optional<ExpenseMark> mark = expense_mark(books, id);
    // A voucher without a mark reads with the mark's default values.
    const ExpenseMark m = mark.value_or(ExpenseMark{});
    e.asset = m.asset;
    e.gst_rate = m.rate;
    e.itc = m.itc;
    const int64_t payment = m.payment;
    e.amount = m.taxable;
    e.supplier = m.supplier;
    if (v.entries.size() >= 2) {
        // The head is the second line, as expense_voucher lays it out.
        e.head = books.ledger_name(v.entries[1].ledger);
        if (const Ledger* hl = books.ledger_by_id(v.entries[1].ledger)) e.dep_rate = hl->dep_rate;
    }
    // Without a supplier the first line is the paying account. With one, the account can be learnt
    // only from the payment voucher, so it stays 0 when there is none.
    if (e.supplier == 0 && !v.entries.empty()) e.paid_from = v.entries[0].ledger;
    if (payment != 0) {
        try {
            e.paid_from = load_money(books, payment).account;
        } catch (const std::exception&) {
            // a payment deleted elsewhere leaves the expense as it reads
        }
    }
    return e;
}

void delete_expense(Books& books, int64_t id)
{
    Tx tx(books.db);
    // The payment's id is known only from the mark, so this must run before the expense's extras
    // are cleared. A payment that is already gone is passed over.
    if (const std::optional<ExpenseMark> m = expense_mark(books, id))
        if (m->payment != 0 && voucher_exists(books, m->payment)) {
            delete_voucher(books, m->payment);
            clear_voucher_extras(books, m->payment);
        }
    delete_voucher(books, id);
    clear_voucher_extras(books, id);
    // Committed only after both vouchers and their extras are dealt with, so the expense is not
    // deleted without its payment.
    tx.commit();
}

std::vector<std::string> expense_heads(Books& books)
{
    std::vector<std::string> out;
    for (const Ledger& l : books.ledgers)
        if ((books.ledger_is_under(l.id, "Indirect Expenses") || books.ledger_is_under(l.id, "Direct Expenses")) &&
            l.duty_head.empty() && !l.roundoff)
            out.push_back(l.name);
    for (const char* name : {"Rent", "Electricity", "Salary", "Transport", "Telephone & Internet", "Office Expenses",
                             "Repairs & Maintenance", "Petrol"}) {
        const std::string low = lower(name);
        // Usual names are offered even before they have a ledger, but not beside one differing
        // only in case: an existing "rent" keeps "Rent" out. No ledger is made here; save_expense
        // gets one through expense_head.
        if (std::none_of(out.begin(), out.end(), [&](const std::string& s) { return lower(s) == low; }))
            out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<Txn> expense_txns(Books& books, int32_t from, int32_t to, bool assets)
{
    // The marked vouchers alone, by id: not every voucher of the period.
    TxnQuery marked{from, to, "", 0, 0, {}};
    for (const auto& [id, mark] : marks_by_id(books, "qexp."))
        if (expense_mark_asset(mark) == assets) marked.vouchers.push_back(id);
    // Returns early so that txn_list is not asked with an empty voucher list.
    if (marked.vouchers.empty()) return {};
    std::vector<Txn> out = txn_list(books, marked);
    for (Txn& t : out) {
        const Expense x = load_expense(books, t.voucher);
        const int64_t by = x.supplier != 0 ? x.supplier : x.paid_from;
        // The list shows the head in place of the party, with the supplier or paying account after
        // it, as in "Rent  (Cash)".
        t.party = x.head;
        if (by != 0) t.party += "  (" + books.ledger_name(by) + ")";
    }
    newest_first(out);
    return out;
}

}
