// Reading a saved document back: the voucher's header and item lines, serial numbers
// merged into their row, the extras, and the payment lines from the payment vouchers.
#include "quick/documents.h"

#include "core/books.h"
#include "core/voucher_io.h"
#include "quick/extras.h"
#include "quick/money.h"
#include "util/text.h"

#include <cmath>
#include <cstdlib>

namespace quick {

namespace {

// Rebuilds the form's document from what a save left in the books. load_doc takes the kind from
// the voucher type's base, with anything unrecognised read as a sale, then adds the marks kept
// beside the voucher, the item rows and finally the payments. Payments come from one of two
// places: the voucher's own party line when the document was posted straight to a money ledger, or
// else the separate payment vouchers that doc_pay_ids finds still existing.
Kind kind_of_base(const std::string& base)
{
    if (base == "Purchase") return Kind::Purchase;
    if (base == "Credit Note") return Kind::SaleReturn;
    if (base == "Debit Note") return Kind::PurchaseReturn;
    return Kind::Sale;
}

// Rates and percentages are doubles, so the pieces of a row are compared with a small tolerance.
bool near(double a, double b) { return std::fabs(a - b) < 1e-9; }

double round2(double v) { return std::round(v * 100.0) / 100.0; }

}

std::string doc_bill_name(const Doc& doc) { return kind_bill_tag(doc.kind) + "-" + doc.number; }

bool voucher_exists(Books& books, int64_t voucher)
{
    if (voucher == 0) return false;
    Stmt st(books.db, "SELECT COUNT(*) FROM vouchers WHERE id=?");
    st.bind_int(voucher);
    return st.step() && st.column_int(0) > 0;
}

std::vector<int64_t> doc_pay_ids(Books& books, int64_t voucher)
{
    std::vector<int64_t> out;
    for (int64_t id : doc_pay_list(books, voucher))
        if (voucher_exists(books, id)) out.push_back(id);
    return out;
}

Doc load_doc(Books& books, int64_t id)
{
    const Voucher v = load_voucher(books, id);
    const VoucherType* vt = books.vtype_by_id(v.vtype);
    Doc d;
    d.kind = kind_of_base(vt ? vt->base : std::string());
    d.id = v.id;
    d.date = v.date;
    d.number = v.number;
    d.ref = v.ref_no;
    d.note = v.narration;
    d.place = v.ship_state;

    const int64_t cash = ledger_id(books, "Cash");
    const std::optional<DocMark> mark = doc_mark(books, id);
    if (mark) d.bill_discount = mark->discount;
    d.referred_by = doc_referrer(books, id);
    d.salesman = doc_salesman(books, id);
    d.series = doc_series_name(books, id);
    if (const std::optional<FinanceTerms> f = finance_terms(books, id)) {
        d.finance = true;
        d.finance_company = f->company;
        d.down_payment = f->down;
        d.months = static_cast<int32_t>(f->months);
        d.emi = f->emi;
        d.charges = f->charges;
        d.finance_ref = f->ref;
    }
    const std::optional<DocPayMark> pm = doc_pay_mark(books, id);
    const bool paid_at_once = pm && pm->paid_at_once;

    bool single_payment = false;
    // Cash as the party means a walk-in who paid at once; d.party stays 0 and the payment is read
    // from the party line.
    if (v.party != 0 && v.party == cash) {
        single_payment = true;
    } else {
        // A walk-in reads back as party 0, whichever ledger the voucher was posted to.
        d.party = (mark && mark->walkin) || paid_at_once ? 0 : v.party;
        single_payment = paid_at_once;
    }

    for (const Entry& e : v.entries)
        for (const InvLine& l : e.inv) {
            Line row;
            row.item = l.item;
            row.qty = l.qty;
            row.rate = l.rate;
            row.disc_pct = l.disc;
            row.free = l.descr == "Free / gift";
            row.batch = l.batch;
            row.expiry = l.expiry;
            if (!row.free) {
                // The rupee discount is not on the inventory line, so it is worked out from what
                // the percentage leaves unexplained: 2 x 100.00 less 10 % is 180.00, and a posted
                // 175.00 gives a discount of 5.00. A gap of up to 0.004 is taken as paise
                // rounding.
                const double left = l.qty * l.rate * (1 - l.disc / 100.0) - static_cast<double>(l.amount) / 100.0;
                row.disc_amt = left > 0.004 ? round2(left) : 0;
            }
            // Only neighbouring lines of a serial-tracked item are merged, and only when rate,
            // discount, expiry and free mark agree. Pieces SN1 and SN2 become one row with
            // quantity 2 and batch "SN1, SN2"; ordinary batches stay separate rows.
            if (!d.rows.empty() && !row.batch.empty() && tracks_serials(books, row.item)) {
                Line& prev = d.rows.back();
                if (prev.item == row.item && near(prev.rate, row.rate) && near(prev.disc_pct, row.disc_pct) &&
                    !prev.batch.empty() && prev.expiry == row.expiry && prev.free == row.free) {
                    prev.qty += row.qty;
                    prev.batch += ", " + row.batch;
                    prev.disc_amt += row.disc_amt;
                    continue;
                }
            }
            d.rows.push_back(std::move(row));
        }

    if (single_payment) {
        PayLine p;
        p.mode = pm ? pm->mode : "Cash";
        p.account = v.party;
        for (const Entry& e : v.entries)
            if (e.ledger == v.party) p.amount = std::llabs(e.amount);
        d.payments.push_back(std::move(p));
        return d;
    }
    for (int64_t pid : doc_pay_ids(books, id)) {
        const Money m = load_money(books, pid);
        PayLine p;
        p.account = m.account;
        p.amount = m.amount;
        // The payment's own mark decides the mode; failing that the document's mark, and last the
        // kind of account the money went through.
        if (const std::optional<PayLineMark> pl = pay_line_mark(books, pid)) {
            p.mode = pl->mode;
            p.ref = pl->ref;
        } else if (pm) {
            p.mode = pm->mode;
            p.ref = pm->ref;
        } else {
            p.mode = books.ledger_is_under(m.account, "Cash-in-Hand") ? "Cash" : "Bank Transfer";
        }
        // The finance fields already stand for this payment, so it is not listed again as a
        // payment line.
        if (d.finance && p.mode == "Finance" && p.account == d.finance_company) continue;
        d.payments.push_back(std::move(p));
    }
    return d;
}

}
