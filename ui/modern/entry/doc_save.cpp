// The document form read into a quick::Doc, the running totals while the
// user types, and saving. The figures are the quick-entry model's: the form
// only adds the amount paid and pending of its payment lines.
#include <cmath>
#include <stdexcept>

#include "app/app.h"
#include "app/shell_screens.h"
#include "core/db.h"
#include "core/master_batch.h"
#include "quick/extras.h"
#include "quick/foundations.h"
#include "quick/open_bills.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/framework/shared.h"
#include "util/dates.h"
#include "util/text.h"

namespace mui {

namespace {

// The id counts only while the field still has text, so a pick whose text was erased reads as
// none.
int64_t picked(const Field* f) { return f && f->id != 0 && !trim(f->value).empty() ? f->id : 0; }

}

// Reads the form as it stands, without refusing anything, because recalc and row_refusal call it
// on half-typed documents; the checks are made in save. Fields whose switch is off are mostly
// skipped, leaving the document's defaults.
quick::Doc DocForm::to_doc()
{
    Books& b = app->books;
    quick::Doc d;
    d.kind = kind;
    d.id = voucher;
    d.party = picked(form.find("party"));
    const std::string date = trim(form.value("date"));
    d.date = date.empty() ? 0 : parse_typed_date(date, app->entry_date());
    d.number = trim(form.value("number"));
    if (opt.ref) d.ref = trim(form.value("ref"));
    d.note = trim(form.value("note"));
    if (opt.place) {
        d.place = trim(form.value("place"));
        // The default state is passed on as an empty place, whatever its upper and lower case.
        if (lower(d.place) == lower(default_state())) d.place.clear();
    }
    // Blank rows are passed on as well. Leaving them out would shift the positions by which
    // row_figures and row_refusal match rows to lines.
    for (int n : rows) {
        quick::Line l;
        l.item = picked(form.find(row_key("i", n)));
        const ::Item* it = l.item ? b.item_by_id(l.item) : nullptr;
        l.qty = quick::leading_number(form.value(row_key("q", n)));
        l.rate = quick::leading_number(form.value(row_key("p", n)));
        // Takes the tax out of an inclusive price: 118 at 18% becomes 100. Without an item there
        // is no rate to take out, and the price stays as typed.
        if (opt.rate_incl && it) l.rate /= 1 + it->gst_rate / 100;
        if (opt.disc_pct) l.disc_pct = quick::leading_number(form.value(row_key("d", n)));
        if (opt.disc_amt) l.disc_amt = quick::leading_number(form.value(row_key("a", n)));
        l.free = l.rate == 0 && l.item != 0;
        if (it && it->batches) l.batch = trim(form.value(row_key("b", n)));
        if (it && it->expiry) l.expiry = parse_typed_date(trim(form.value(row_key("x", n))), 0);
        d.rows.push_back(std::move(l));
    }
    if (opt.bill_disc) d.bill_discount = text_to_paise(form.value("bdisc"));
    if (opt.series && form.value("series") != "Default") d.series = trim(form.value("series"));
    if (opt.referred && form.value("refby") == "Yes") d.referred_by = trim(form.value("refwho"));
    if (opt.salesman) d.salesman = picked(form.find("salesman"));
    d.finance = is_finance();
    if (d.finance) {
        d.finance_company = picked(form.find("fco"));
        d.finance_ref = trim(form.value("fref"));
        d.down_payment = text_to_paise(form.value("fdown"));
        d.emi = text_to_paise(form.value("femi"));
        d.charges = text_to_paise(form.value("fchg"));
        const double months = quick::leading_number(form.value("fmon"));
        // The range is tested before the cast, since converting a double too large for the integer
        // is undefined. Part months are cut off: 12.9 gives 12 and 0.5 gives 0.
        d.months = months >= 1 && months < 1e6 ? static_cast<int32_t>(months) : 0;
    }
    for (int m : pays) {
        const std::string way = trim(form.value(row_key("pm", m)));
        // A Finance line in a finance sale is skipped, as recalc already counts the financed
        // amount as paid and would count it twice.
        if (way.empty() || (way == "Finance" && d.finance)) continue;
        const Field* pl = form.find(row_key("pl", m));
        d.payments.push_back({way, pl ? pl->id : 0, trim(form.value(row_key("pr", m))),
                              text_to_paise(form.value(row_key("pa", m)))});
    }
    return d;
}

// Brings the totals, later payments, phone, instalment and pending hints into line with the
// fields. It also clears the toast, so callers that have a message set it afterwards.
void DocForm::recalc()
{
    Books& b = app->books;
    const quick::Doc d = to_doc();
    try {
        totals = quick::doc_totals(b, d);
    } catch (const std::exception&) {
        // Half-typed input may make the model throw. The figures then fall to their defaults
        // instead of showing those of an earlier state, but whether the sale is interstate is
        // still worked out.
        totals = quick::DocTotals{};
        totals.interstate = quick::doc_interstate(b, d);
    }
    const bool saved = voucher != 0 && quick::voucher_exists(b, voucher);
    later = saved ? quick::doc_payments(b, voucher) : std::vector<quick::DocPayment>{};
    if (!saved) {
        settled_else = 0;
        settled_for = 0;
    } else if (settled_for != voucher) {
        // Marked as read before the attempt, so a failure is not repeated at each keystroke.
        settled_for = voucher;
        settled_else = 0;
        try {
            const quick::Doc stored = quick::load_doc(b, voucher);
            if (stored.party != 0 && stored.party != quick::ledger_id(b, "Cash")) {
                int64_t later_sum = 0;
                for (const quick::DocPayment& p : later) later_sum += p.amount;
                // Worked out from the stored document, not the typed one, so edits do not disturb
                // it. With a balance of 1000, later payments of 300 and 500 still pending, 200 was
                // set off in another way.
                settled_else = quick::doc_totals(b, stored).balance - later_sum -
                               quick::doc_advance(b, voucher, 99991231);
            }
        } catch (const std::exception&) {
            settled_else = 0;
        }
    }
    form.toast.clear();
    if (Field* phone = form.find("phone")) {
        phone->value.clear();
        if (const int64_t id = picked(form.find("party")); id != 0)
            if (const Ledger* l = b.ledger_by_id(id)) phone->value = trim(l->phone).empty() ? "-" : l->phone;
    }
    int64_t paid = 0;
    financed = 0;
    if (d.finance) {
        // The down payment is taken off the bill, never going below zero. A bill of 50000 with
        // 10000 down finances 40000.
        financed = std::max<int64_t>(totals.bill - d.down_payment, 0);
        // The instalment is suggested only while the user has not typed one. It is rounded up to a
        // whole rupee so the months cover the sum: 40000 over 12 months is 3333.33 and becomes
        // 3334. Fewer than one month would divide by zero or make no sense, so the field is
        // cleared.
        if (!emi_manual)
            if (Field* emi = form.find("femi")) {
                const double months = std::trunc(quick::leading_number(form.value("fmon")));
                if (months < 1 || financed == 0)
                    emi->value.clear();
                else
                    emi->value = amount_field_text(std::ceil(financed / 100.0 / months));
            }
        // The financed part counts as paid; the down payment counts only through the payment
        // lines.
        paid = financed;
    }
    for (const quick::PayLine& pl : d.payments) paid += pl.amount;
    totals.paid = paid;
    totals.balance = totals.bill - paid;
    const std::string hint = totals.balance > 0 ? "pending " + fmt_amount(totals.balance) : "0";
    for (int m : pays)
        if (Field* pa = form.find(row_key("pa", m))) pa->hint = hint;
}

// Any failure up to the end of the save leaves the form open with the message and its fields
// untouched. Mode 1 opens a new document of the same kind afterwards, and mode 2 prints.
void DocForm::save(int mode)
{
    App& a = *app;
    Books& b = a.books;
    quick::Doc d;
    int64_t id = 0;
    try {
        d = to_doc();
        bool any = false;
        // Blank rows are no obstacle as long as one row has an item.
        for (const quick::Line& l : d.rows) any |= l.item != 0;
        quick::require(any, "Add at least one item");
        quick::require(d.date != 0, "Enter a valid date");
        if (!opt.zero_rate)
            for (const quick::Line& l : d.rows)
                if (l.item != 0 && l.rate == 0) {
                    const ::Item* it = b.item_by_id(l.item);
                    throw std::runtime_error("The price of " + (it ? it->name : std::string()) +
                                             " is 0 - type the price (0-price / gift items: allow them in F12)");
                }
        quick::require(!d.finance || d.finance_company != 0, "Choose the finance company (Alt+C: create)");
        quick::require(!(opt.referred && form.value("refby") == "Yes" && d.referred_by.empty()),
                       "Type who referred (or Referred by: No)");
        // A party made for the document goes again with it when the referrer cannot be kept.
        save_masters_together(b, [&] {
            // Automatic numbers are given when saving, inside the save's transaction (which waits
            // for another copy's save): the series', else the configured prefix's, else the type's.
            if (opt.numbering && voucher == 0)
                d.number = d.series.empty() && !prefix.empty() ? quick::next_series_number(b, kind, prefix) : "";
            id = quick::save_doc(b, d);
            if (!d.referred_by.empty()) quick::add_referrer(b, d.referred_by);
        });
    } catch (const std::exception& e) {
        form.toast = e.what();
        a.sound(1);
        return;
    }
    // Saved: from here on the form alters this voucher, never posts another.
    voucher = id;
    // The date is remembered only when it differs from the entry date; otherwise 0 is stored.
    a.company.last_entry_date = d.date != a.entry_date() ? d.date : 0;
    const std::string message = quick::kind_title(kind) + " No. " + d.number + " saved";
    const bool print = mode == 2 || opt.print_after;
    // The kind is copied because the form may be gone once it is popped. The code after the pop
    // uses only locals and must not touch a member.
    const quick::Kind k = kind;
    unsaved = false;
    a.pop();
    // The document is already stored, so an error in opening the next form or printing only sounds
    // and is not reported as a failed save.
    try {
        if (mode == 1) open_doc_form(a, k, 0);
        a.status(message, false);
        if (print) a.ui->print_voucher(a, id);
    } catch (const std::exception&) {
        a.sound(1);
    }
}

}
