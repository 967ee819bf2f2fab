// The body of the document form: item rows (added, filled from an item,
// removed), payment lines (added, their ways and accounts, removed) and the
// serial numbers of a row. Row and line numbers only grow, so field keys stay
// unique after removals.
#include <algorithm>
#include <cmath>

#include "app/app.h"
#include "quick/doc_voucher.h"
#include "quick/extras.h"
#include "quick/masters.h"
#include "quick/modes.h"
#include "ui/modern/entry/doc_choices.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/entry/serial_form.h"
#include "ui/modern/framework/kit.h"
#include "ui/modern/masters/bank_form.h"
#include "ui/modern/masters/item_form.h"
#include "ui/modern/masters/party_form.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"

namespace mui {

namespace {

// Two decimals, halves away from zero.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

// The hint follows the way's exact text as pay_mode_choices writes it, so a renamed way must be
// changed here too; any other way, or none yet, gets the general hint.
std::string ref_hint(const std::string& way)
{
    if (way == "Exchange (old item)") return "Old item (e.g. old phone)";
    if (way == "Finance") return "Loan / DO no.";
    return "Cheque / UTR / ref. no.";
}

// Removes the field at the index; the focus stays on the same field, or none when it was this one.
void erase_field(Form& form, int at)
{
    // A key that is not on the form arrives as a negative index and is ignored, so callers can
    // pass the result of index_of unchecked.
    if (at < 0) return;
    // The focus is an index into the fields, not a key. Removing an earlier field moves the
    // focused one down by one: with the focus on 9 and field 4 erased, it becomes 8. When the
    // focused field itself goes, its open list and search text are dropped first, before no field
    // owns them.
    if (form.focused == at) {
        form.close_list();
        form.search.clear();
        form.focused = -1;
    } else if (form.focused > at) {
        --form.focused;
    }
    form.fields.erase(form.fields.begin() + at);
}

}

// A field can keep the id of its last pick after its text is emptied, so both the id and the text
// must be there. Null also covers a row already removed.
const ::Item* DocForm::row_item(int row)
{
    const Field* f = form.find(row_key("i", row));
    if (!f || f->id == 0 || trim(f->value).empty()) return nullptr;
    return app->books.item_by_id(f->id);
}

// One position serves both `rows` and the vectors in `totals`, because to_doc makes one line for
// each row in the same order, blank rows included.
RowFigures DocForm::row_figures(size_t pos)
{
    RowFigures out;
    const ::Item* it = pos < rows.size() ? row_item(rows[pos]) : nullptr;
    if (!it) return out;
    // After a failed calculation recalc leaves fresh totals, so the vectors may be shorter than
    // `rows`; a missing entry reads as 0.
    auto at = [pos](const std::vector<int64_t>& v) { return pos < v.size() ? v[pos] : 0; };
    const int64_t amount = at(totals.row_amounts), tax = at(totals.row_taxes), cess = at(totals.row_cess);
    out.rate = rate_field_text(it->gst_rate) + "%";
    // The row's tax figure includes its cess, so the cess is taken off for the GST cell: a tax of
    // 190 with a cess of 10 shows 180. The amount cell below adds the whole tax and must not add
    // the cess again.
    out.tax = fmt_amount(tax - cess);
    // An item may have a percentage cess, a fixed cess per unit or both; with both, the two parts
    // are joined by a plus sign.
    if (it->cess_rate > 0 || it->cess_qty > 0) {
        if (it->cess_rate > 0) out.cess_rate = rate_field_text(it->cess_rate) + "%";
        if (it->cess_rate > 0 && it->cess_qty > 0) out.cess_rate += "+";
        if (it->cess_qty > 0) out.cess_rate += amount_field_text(it->cess_qty) + "/u";
        out.cess = fmt_amount(cess);
    }
    out.free = quick::leading_number(form.value(row_key("p", rows[pos]))) == 0;
    out.amount = out.free ? "FREE / GIFT" : fmt_amount(amount + tax);
    return out;
}

// Builds the seven fields of a row, from a stored line or blank for null, and inserts them as one
// block. The callbacks hold the row number n and look fields up by key, since indexes and pointers
// do not survive later insertions and removals.
void DocForm::add_row(const quick::Line* line)
{
    const int n = next_row++;
    // Rows go in before the bill discount, so that field stays behind the last row; without it
    // they go to the end of the form.
    int at = form.index_of("bdisc");
    if (at < 0) at = static_cast<int>(form.fields.size());
    const std::string group = row_key("row", n);
    const ::Item* it = line ? app->books.item_by_id(line->item) : nullptr;
    auto money_change = [this](Field&) {
        changed();
        recalc();
    };

    std::vector<Field> f;
    Field item = make_field(FK::pick, row_key("i", n), "", line && it ? it->name : "");
    item.id = line ? line->item : 0;
    // The first row is told apart by `rows` still being empty, here and for end_when_empty, so the
    // new number may be pushed only at the end of this method.
    item.hint = rows.empty() ? "Item" : "Item  (End of List: done)";
    item.list_title = "List of Stock Items";
    item.create_label = "Add Item";
    // Six is the number of fields that follow the item in its row: batch, expiry, quantity, price
    // and the two discounts.
    item.skip = 6;
    item.end_when_empty = !rows.empty();
    item.group_start = true;
    item.wrap = true;
    item.choices = [this] { return item_choices(*app, sale_side()); };
    item.on_change = [this, n](Field&) { item_changed(n); };
    item.on_create = [this, n](const std::string& text) {
        open_item_form(*app, 0, text, [this, n](int64_t id, const std::string&) { item_created(n, id); });
    };
    f.push_back(std::move(item));

    Field batch = make_field(FK::pick_or_text, row_key("b", n), "", line ? line->batch : "");
    batch.hint = "Batch / serial";
    batch.list_title = "Batches";
    batch.side_list = false;
    batch.caps = true;
    batch.choices = [this, n] {
        const Field* i = form.find(row_key("i", n));
        return batch_choices(*app, kind, i ? i->id : 0);
    };
    batch.on_change = [this, n](Field&) { batch_changed(n); };
    // The numbers of a serial-tracked item are not typed here: they are entered through
    // ask_serials and written back by serials_done.
    batch.read_only = line && it && quick::tracks_serials(app->books, it->id);
    f.push_back(std::move(batch));

    Field exp = make_field(FK::date, row_key("x", n), "", line && line->expiry ? fmt_date(line->expiry) : "");
    exp.hint = "Expiry";
    exp.on_change = [this](Field&) { changed(); };
    f.push_back(std::move(exp));

    Field q = make_field(FK::number, row_key("q", n), "", line ? qty(line->qty) : "");
    f.push_back(std::move(q));

    std::string price;
    // A line's rate is without tax. With tax-inclusive prices on, a rate of 100 at 18% GST is
    // shown as 118, and to_doc divides it back to 100; the two must stay each other's inverse. A
    // free line shows a price of 0, which to_doc reads as free again.
    if (line) {
        double rate = line->free ? 0 : line->rate;
        if (opt.rate_incl && it) rate *= 1 + it->gst_rate / 100;
        price = amount_field_text(rate);
    }
    Field p = make_field(FK::number, row_key("p", n), "", price);
    p.negative_refusal = "A price cannot be negative";
    f.push_back(std::move(p));
    Field d = make_field(FK::number, row_key("d", n), "", line && line->disc_pct != 0 ? amount_field_text(line->disc_pct) : "");
    d.hint = "0";
    f.push_back(std::move(d));
    Field a = make_field(FK::number, row_key("a", n), "", line && line->disc_amt != 0 ? amount_field_text(line->disc_amt) : "");
    a.hint = "0";
    f.push_back(std::move(a));

    // The order of the pushes above matters: from position 3 on come quantity, price and the two
    // discounts, which change the figures and so recalculate and are checked against the amount
    // limit. Batch and expiry before them keep their own reactions.
    for (size_t k = 0; k < f.size(); ++k) {
        f[k].group = group;
        if (k >= 3) {
            f[k].align = 'r';
            f[k].on_change = money_change;
            f[k].check = [this, n](const Field&) { return row_refusal(n); };
        }
    }
    form.fields.insert(form.fields.begin() + at, f.begin(), f.end());
    // A focused field at or behind the insertion point has moved by the size of the block, so its
    // index moves with it.
    if (form.focused >= at) form.focused += static_cast<int>(f.size());
    rows.push_back(n);
}

// Fills what the picked item implies: whether the batch is typed, a quantity, a price and a
// following blank row. What the user has already typed in quantity or price is kept; only a blank
// quantity and a blank or zero price are filled.
void DocForm::item_changed(int row)
{
    changed();
    Field* item = form.find(row_key("i", row));
    if (!item) return;
    const bool has = item->id != 0 && !trim(item->value).empty();
    if (Field* b = form.find(row_key("b", row))) b->read_only = has && quick::tracks_serials(app->books, item->id);
    if (item->id != 0) {
        const int64_t id = item->id;
        if (Field* q = form.find(row_key("q", row)); q && trim(q->value).empty()) q->value = "1";
        double price = sale_side() ? quick::sale_price(app->books, id) : quick::purchase_price(app->books, id);
        // The remembered price is without tax, so it is raised to match what the field means here,
        // then rounded to two decimals: 99.99 at 18% gives 117.9882 and is filled in as 117.99.
        if (opt.rate_incl)
            if (const ::Item* it = app->books.item_by_id(id)) price = round2(price * (1 + it->gst_rate / 100));
        std::string refusal;
        if (Field* p = form.find(row_key("p", row)); p && (trim(p->value).empty() || quick::leading_number(p->value) == 0)) {
            p->value = amount_field_text(price);
            // The remembered price with a quantity typed first: refused as a typed one is.
            if (refusal = row_refusal(row); !refusal.empty()) p->value.clear();
        }
        // Only filling the last row adds a blank one, so changing the item of an earlier row adds
        // nothing. add_row inserts fields and may move the others, so the field pointers taken
        // above must not be used after it.
        if (!rows.empty() && rows.back() == row) add_row(nullptr);
        recalc();
        // recalc clears the toast, so the refusal is set after it.
        if (!refusal.empty()) form.toast = refusal;
        return;
    }
    recalc();
}

// Runs when the item form reports its new item: the pick is written by hand, so item_changed is
// called for it just as for a choice from the list. The focus then moves on to the quantity.
void DocForm::item_created(int row, int64_t id)
{
    if (Field* f = form.find(row_key("i", row))) {
        const ::Item* it = app->books.item_by_id(id);
        f->id = id;
        f->value = it ? it->name : "";
    }
    item_changed(row);
    form.focused = -1;
    form.focus_key(row_key("q", row));
}

void DocForm::batch_changed(int row)
{
    changed();
    const Field* i = form.find(row_key("i", row));
    if (!i || i->id == 0) return;
    const int32_t exp = quick::batch_expiry(app->books, i->id, trim(form.value(row_key("b", row))));
    // A known expiry fills only a blank field, so a date the user typed stays; 0 means there is
    // none to fill.
    if (Field* x = form.find(row_key("x", row)); x && exp != 0 && trim(x->value).empty()) x->value = fmt_date(exp);
}

std::string DocForm::row_refusal(int row)
{
    const auto at = std::find(rows.begin(), rows.end(), row);
    // Row numbers have gaps after removals, while the model counts positions: with rows 0, 2 and
    // 3, row 2 is at position 1. A row no longer in the list refuses nothing.
    if (at == rows.end()) return {};
    return quick::row_limit_refusal(app->books, to_doc(), static_cast<size_t>(at - rows.begin()));
}

void DocForm::remove_row(int row)
{
    // The last remaining row cannot be removed, so the form keeps a row to type in.
    if (form.view_mode || rows.size() < 2) return;
    // The prefixes must name each field add_row makes; one left out would stay on the form without
    // a row. Each index is looked up afresh because the erasure before it shifted the fields.
    for (const char* prefix : {"i", "b", "q", "d", "a", "x", "p"}) erase_field(form, form.index_of(row_key(prefix, row)));
    rows.erase(std::remove(rows.begin(), rows.end(), row), rows.end());
    changed();
    recalc();
}

// ---- payment lines ----

void DocForm::add_pay(const quick::PayLine* line)
{
    const int n = next_pay++;
    const std::string group = row_key("pay", n);
    Books& b = app->books;

    Field pm = make_field(FK::pick, row_key("pm", n), "", line ? line->mode : "");
    // As in add_row, the first line is known by `pays` still being empty, so the new number is
    // pushed last.
    pm.hint = pays.empty() ? "How was it paid?  (End of List: pending)" : "+ another way  (End of List: done)";
    pm.side_list = false;
    pm.end_row = true;
    pm.end_when_empty = !pays.empty();
    pm.relayout = true;
    pm.group_start = true;
    pm.choices = [this] { return pay_mode_choices(); };
    pm.on_change = [this, n](Field&) { pay_way_changed(n); };

    Field pl = make_field(FK::pick, row_key("pl", n), "");
    pl.list_title = "Accounts";
    pl.create_label = "Create";
    pl.choices = [this, n] { return pay_account_choices(n); };
    pl.on_create = [this, n](const std::string& text) { create_pay_account(n, text); };
    pl.on_change = [this](Field&) {
        changed();
        recalc();
    };
    if (line) {
        pl.id = line->account;
        pl.value = line->account ? b.ledger_name(line->account) : "";
        // A stored cash line may carry no account; the Cash ledger is filled in so the account
        // field is not blank.
        if (line->mode == "Cash" && line->account == 0)
            if (const Ledger* cash = b.ledger_by_name("Cash")) {
                pl.id = cash->id;
                pl.value = "Cash";
            }
    }

    Field pr = make_field(FK::text, row_key("pr", n), "", line ? line->ref : "");
    pr.hint = ref_hint(line ? line->mode : "");
    pr.on_change = [this](Field&) { changed(); };

    // Payment amounts are kept in paise and shown in rupees: 12550 is shown as 125.5. A zero
    // amount leaves the field blank, so the pending hint set by recalc can be seen.
    Field pa = make_field(FK::number, row_key("pa", n), "",
                          line && line->amount != 0 ? amount_field_text(line->amount / 100.0) : "");
    pa.align = 'r';
    pa.on_change = [this](Field&) {
        changed();
        recalc();
    };

    for (Field* f : {&pm, &pl, &pr, &pa}) {
        f->group = group;
        form.fields.push_back(std::move(*f));
    }
    pays.push_back(n);
}

void DocForm::remove_pay(int line)
{
    if (form.view_mode) return;
    for (const char* prefix : {"pm", "pl", "pr", "pa"}) erase_field(form, form.index_of(row_key(prefix, line)));
    pays.erase(std::remove(pays.begin(), pays.end(), line), pays.end());
    // There is always a payment line to type in: removing the only one puts a blank one, with a
    // new number, in its place.
    if (pays.empty()) add_pay(nullptr);
    changed();
    recalc();
}

ChoiceList DocForm::pay_mode_choices()
{
    const bool finance_way = kind == quick::Kind::Sale || kind == quick::Kind::PurchaseReturn;
    ChoiceList out;
    // While the document itself is a finance sale, Finance is not offered as a way, since the
    // financed part is already counted as paid by recalc; to_doc drops such a line for the same
    // reason.
    for (const std::string& way : quick::pay_modes(finance_way))
        if (way != "Finance" || !is_finance()) out.push_back({way, {}, 0, {}});
    if (opt.exchange) out.push_back({"Exchange (old item)", {}, 0, {}});
    const std::vector<int64_t> accounts = quick::payment_accounts(app->books);
    // This way is offered only when at least one payment account belongs to staff, so its account
    // list is not empty from the start.
    if (std::any_of(accounts.begin(), accounts.end(), [this](int64_t id) { return quick::is_staff_account(app->books, id); }))
        out.push_back({"Through staff", {}, 0, {}});
    return out;
}

ChoiceList DocForm::pay_account_choices(int line) { return way_account_choices(*app, trim(form.value(row_key("pm", line)))); }

void DocForm::pay_way_changed(int line)
{
    changed();
    // A payment line is a receipt or payment of its own: a role without that
    // right is refused at the way, not first at the save.
    const std::string key = row_key("pm", line);
    // A blank way is not refused, so clearing a line works without the right too.
    const bool refused = !trim(form.value(key)).empty() && !app->can("payments");
    if (Field* pm = form.find(key); pm && refused) {
        pm->value.clear();
        pm->id = 0;
    }
    // Read after a refused way has been cleared, so the accounts fit the way that is now in the
    // field.
    const ChoiceList accounts = pay_account_choices(line);
    if (Field* pl = form.find(row_key("pl", line))) {
        if (accounts.empty()) {
            pl->value.clear();
            pl->id = 0;
        } else if (std::none_of(accounts.begin(), accounts.end(), [pl](const Choice& c) { return c.id == pl->id; })) {
            pl->value = accounts.front().text;
            pl->id = accounts.front().id;
        }
    }
    if (Field* pr = form.find(row_key("pr", line))) pr->hint = ref_hint(trim(form.value(row_key("pm", line))));
    // The refusal below must come after this call, which clears the toast. A refused line also
    // returns before a further blank line is added.
    recalc();
    if (refused) {
        form.refused_key = key;
        form.toast = app->refusal("payments");
        app->sound(1);
        return;
    }
    if (!pays.empty() && pays.back() == line) add_pay(nullptr);
}

// The way decides which master is opened, and the callback brings the new id back to the line by
// its number. Cash and exchange open nothing and only give a status message.
void DocForm::create_pay_account(int line, const std::string& text)
{
    const std::string way = trim(form.value(row_key("pm", line)));
    if (way == "Cash" || way == "Exchange (old item)") {
        app->status("Cash and exchange need no new account", false);
    } else if (way == "Finance") {
        open_party_form(*app, 0, text, [this, line](int64_t id, const std::string&) { pay_finance_created(line, id); }, 1);
    } else if (way == "Through staff") {
        open_party_form(*app, 0, text, [this, line](int64_t id, const std::string&) { pay_account_created(line, id); }, 3);
    } else {
        open_bank_form(*app, 0, text, way == "UPI / Merchant QR", [this, line](int64_t id) { pay_account_created(line, id); });
    }
}

void DocForm::pay_account_created(int line, int64_t id)
{
    if (Field* pl = form.find(row_key("pl", line))) {
        pl->id = id;
        pl->value = app->books.ledger_name(id);
    }
    changed();
    recalc();
    form.focused = -1;
    form.focus_key(row_key("pr", line));
}

void DocForm::pay_finance_created(int line, int64_t id)
{
    // The new party is marked as a finance party first; from there on it is handled like any other
    // new account.
    quick::set_finance_party(app->books, id, true);
    pay_account_created(line, id);
}

// ---- serial numbers ----

bool DocForm::serials_match(int row)
{
    // The quantity is rounded to whole pieces, halves upwards: 2.4 wants two serial numbers and
    // 2.5 wants three.
    const long long pieces = std::llround(quick::leading_number(form.value(row_key("q", row))));
    return static_cast<long long>(quick::split_list(form.value(row_key("b", row))).size()) == pieces;
}

void DocForm::ask_serials(int row)
{
    const Field* i = form.find(row_key("i", row));
    if (!i || i->id == 0 || trim(i->value).empty()) return;
    const long long pieces = std::llround(quick::leading_number(form.value(row_key("q", row))));
    // The check uses the rounded quantity, so 0.4 counts as none and 0.5 as one piece. Together
    // with the upper limit it keeps the count between 1 and 500 before it is narrowed to int.
    if (pieces < 1) {
        form.toast = "Give the quantity first";
        return;
    }
    if (pieces > 500) {
        form.toast = "More than 500 pieces: type the serial numbers in parts";
        return;
    }
    // True for the two kinds in which goods leave the stock, false when they come in.
    const bool out = kind == quick::Kind::Sale || kind == quick::Kind::PurchaseReturn;
    app->push(std::make_unique<SerialForm>(*app, i->id, static_cast<int>(pieces), form.value(row_key("b", row)), out,
                                           [this, row](const std::string& text) { serials_done(row, text); }));
}

void DocForm::serials_done(int row, const std::string& text)
{
    // Written straight into the field, which is read-only for typing when the item tracks serials.
    // The focus goes on to the price, as the quantity had to be given before.
    if (Field* b = form.find(row_key("b", row))) b->value = text;
    changed();
    form.focused = -1;
    form.focus_key(row_key("p", row));
}

}
