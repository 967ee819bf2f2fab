/*
 * Carries parties, items and bank accounts between the flat form records and the books, and picks
 * the ledgers the entry forms offer. Loading copies the stored columns and then asks helpers for
 * the marks kept outside them; an unknown id gives a default record. Saving a party or item starts
 * from the stored record, overlays the form's fields, calls the core saver and writes the marks
 * last, because they are keyed by the id the saver returns. Openings are compared with the stored
 * ones first, so an untouched opening is passed on as a null pointer.
 */
#include "quick/masters.h"

#include "core/bills.h"
#include "core/books.h"
#include "core/save_masters.h"
#include "core/stock.h"
#include "quick/extras.h"
#include "quick/foundations.h"
#include "quick/ledgers.h"
#include "util/text.h"

#include <algorithm>
#include <optional>

namespace quick {

namespace {

// Works byte by byte on a to z only; other bytes, accented letters included, pass through
// unchanged.
std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
}

// The opening bills handed to the ledger saver, or none to keep the stored ones.
std::optional<std::vector<BillAlloc>> opening_bill_list(Books& books, int64_t id, int64_t old_opening,
                                                        int64_t opening)
{
    // A new party counts as having an old opening of 0, so an opening of 0 passes no list while
    // 50000 goes on to ask for one.
    if (opening == old_opening) return std::nullopt;
    std::optional<std::vector<BillAlloc>> list = opening_bills_for(books, id, opening);
    // Raised before the ledger is saved, so a refused opening leaves the party's other edits
    // unsaved too.
    require(list.has_value(), "This party's opening is split into bills - change it in Classic mode");
    return list;
}

int64_t main_godown(Books& books)
{
    const Godown* g = books.godown_by_name("Main Location");
    // 0 stands for a missing main godown; plain_row accepts a row at godown 0 as well, so a row
    // saved that way stays editable.
    return g ? g->id : 0;
}

// Tells whether one quantity and one rate can stand for the rows. No rows count as plain, so a
// first opening can be entered; a single row must lie in godown 0 or the main one and carry no
// batch.
bool plain_row(Books& books, const std::vector<ItemOpening>& rows)
{
    if (rows.size() > 1) return false;
    if (rows.empty()) return true;
    const int64_t main = main_godown(books);
    return (rows[0].godown == 0 || rows[0].godown == main) && rows[0].batch.empty();
}

}

Party load_party(Books& books, int64_t ledger)
{
    Party p;
    const Ledger* l = books.ledger_by_id(ledger);
    if (!l) return p;
    p.id = l->id;
    p.name = l->name;
    p.phone = l->phone;
    p.email = l->email;
    p.gstin = l->gstin;
    p.state = l->state;
    p.address = l->address;
    p.opening = l->opening;
    // A ledger without a stored type gets one from its GSTIN: "Regular" when there is one,
    // "Unregistered" when not.
    p.reg_type = !l->reg_type.empty() ? l->reg_type : l->gstin.empty() ? "Unregistered" : "Regular";
    p.finance = is_finance_party(books, l->id);
    p.employee = is_employee(books, l->id);
    p.staff_account = is_staff_account(books, l->id);
    return p;
}

int64_t save_party(Books& books, const Party& p)
{
    Ledger l;
    int64_t old_opening = 0;
    if (p.id != 0) {
        const Ledger* found = books.ledger_by_id(p.id);
        require(found != nullptr, "Party not found");
        // The whole ledger is copied so that columns the form lacks, such as the group, survive
        // the save. Only a new party is put under Sundry Debtors.
        l = *found;
        old_opening = found->opening;
    } else {
        l.grp = group_id(books, "Sundry Debtors");
    }
    l.name = trim(p.name);
    l.phone = trim(p.phone);
    l.email = trim(p.email);
    l.address = trim(p.address);
    l.gstin = upper(trim(p.gstin));
    l.state = trim(p.state);
    if (l.state.empty()) l.state = books.info.state;
    // The GSTIN outranks the form's choice: without one the type is "Unregistered" even if
    // "Composition" was picked, and with one anything but "Composition" becomes "Regular".
    l.reg_type = l.gstin.empty() ? "Unregistered" : p.reg_type == "Composition" ? "Composition" : "Regular";
    l.opening = p.opening;
    // money_voucher writes bill lines only for a bill-wise ledger, so each saved party is made
    // one.
    l.billwise = true;
    require(!l.name.empty(), "Enter the party name");
    const auto bills = opening_bill_list(books, p.id, old_opening, p.opening);
    const int64_t id = books.save_ledger(l, bills ? &*bills : nullptr);
    set_finance_party(books, id, p.finance);
    set_employee(books, id, p.employee);
    set_staff_account(books, id, p.staff_account);
    return id;
}

Item load_item(Books& books, int64_t id)
{
    Item r;
    const ::Item* it = books.item_by_id(id);
    if (!it) return r;
    r.id = it->id;
    r.name = it->name;
    const Unit* u = books.unit_by_id(it->unit);
    r.unit = u ? u->symbol : "";
    r.hsn = it->hsn;
    r.category = it->category;
    r.services = it->kind == "Services";
    r.gst_rate = it->gst_rate;
    r.cess_rate = it->cess_rate;
    r.cess_qty = it->cess_qty;
    r.batches = it->batches;
    r.expiry = it->expiry;
    r.serials = tracks_serials(books, id);
    r.sale_price = sale_price(books, id);
    r.purchase_price = purchase_price(books, id);
    r.reorder = it->reorder;
    // Quantities add up but the rate is the last row's: 10 at 5 and 20 at 6 show as 30 at 6.
    // save_item works out the stored figures the same way, which keeps an untouched form equal to
    // them.
    for (const ItemOpening& o : item_openings(books, id)) {
        r.opening_qty += o.qty;
        r.opening_rate = o.rate;
    }
    return r;
}

bool opening_read_only(Books& books, int64_t item) { return !plain_row(books, item_openings(books, item)); }

int64_t save_item(Books& books, const Item& r)
{
    ::Item it;
    // Defaults for a new item; an existing one replaces them with its stored record below.
    it.valuation = "Avg. Cost";
    it.kind = "Goods";
    std::vector<ItemOpening> stored;
    if (r.id != 0) {
        const ::Item* found = books.item_by_id(r.id);
        require(found != nullptr, "Item not found");
        it = *found;
        stored = item_openings(books, r.id);
    }
    it.name = trim(r.name);
    require(!it.name.empty(), "Enter the item name");
    it.kind = r.services ? "Services" : "Goods";
    it.hsn = trim(r.hsn);
    it.category = trim(r.category);
    it.gst_rate = r.gst_rate;
    it.cess_rate = r.cess_rate;
    it.cess_qty = r.cess_qty;
    // Serial tracking brings batches with it, whatever the form's batch box says.
    it.batches = r.batches || r.serials;
    it.expiry = r.expiry;
    it.std_rate = r.purchase_price;
    it.reorder = r.reorder;
    it.gst_app = true;

    std::string symbol = trim(r.unit);
    if (symbol.empty()) symbol = "Nos";
    // An unknown symbol is saved as a unit first, then looked up again, because the item refers to
    // its unit by id.
    if (!books.unit_by_symbol(symbol)) {
        Unit u;
        u.symbol = symbol;
        save_unit(books, u);
    }
    const Unit* unit = books.unit_by_symbol(symbol);
    it.unit = unit ? unit->id : 0;

    // The opening rows are replaced only when the form's quantity or rate was edited and
    // the stored opening is one plain row the form can show; otherwise they stay.
    std::optional<std::vector<ItemOpening>> rows;
    if (!r.services) {
        double qty = 0, rate = 0;
        for (const ItemOpening& o : stored) {
            qty += o.qty;
            rate = o.rate;
        }
        // Exact comparison of doubles works here because load_item derives the form's figures by
        // the same additions in the same order.
        const bool edited = r.opening_qty != qty || r.opening_rate != rate;
        if (edited && plain_row(books, stored)) {
            // An engaged but empty list differs from none: a quantity edited to 0 passes an empty
            // list, which clears the opening, while no list leaves it alone.
            rows.emplace();
            if (r.opening_qty != 0) {
                ItemOpening o;
                o.godown = main_godown(books);
                o.qty = r.opening_qty;
                o.rate = r.opening_rate;
                rows->push_back(o);
            }
        }
    }
    const int64_t id = ::save_item(books, it, rows ? &*rows : nullptr);

    set_sale_price(books, id, r.sale_price);
    set_purchase_price(books, id, r.purchase_price);
    set_tracks_serials(books, id, r.serials);
    // One item with batches switches the feature on for the whole books; clearing the item's box
    // does not switch it off here.
    if (it.batches && !feature_on(books, "batches")) books.meta_set("f_batches", "1");
    return id;
}

Bank load_bank(Books& books, int64_t id)
{
    Bank k;
    const Ledger* l = books.ledger_by_id(id);
    if (!l) return k;
    k.id = l->id;
    k.name = l->name;
    k.account_no = l->bank_acno;
    k.ifsc = l->ifsc;
    k.opening = l->opening;
    const UpiMark m = upi_mark(books, id);
    k.takes_upi = m.on;
    k.upi = m.upi;
    k.merchant = m.merchant;
    return k;
}

int64_t save_bank(Books& books, const Bank& k)
{
    const int64_t id = bank_ledger(books, k.id, k.name, k.account_no, k.ifsc, k.opening);
    set_upi_mark(books, id, UpiMark{k.takes_upi, k.upi, k.merchant});
    return id;
}

int32_t batch_expiry(Books& books, int64_t item, const std::string& batch)
{
    const std::string b = trim(batch);
    if (item == 0 || b.empty()) return 0;
    // Rows without an expiry are skipped, and COALESCE turns the NULL that MAX gives over no rows
    // into 0.
    Stmt st(books.db, "SELECT COALESCE(MAX(expiry),0) FROM inv WHERE item=? AND batch=? AND expiry>0");
    st.bind_int(item).bind_text(b);
    return st.step() ? static_cast<int32_t>(st.column_int(0)) : 0;
}

std::vector<int64_t> employee_ledgers(Books& books)
{
    std::vector<int64_t> out;
    for (const Ledger& l : books.ledgers)
        if (is_employee(books, l.id)) out.push_back(l.id);
    return out;
}

std::vector<int64_t> cash_bank_ledgers(Books& books)
{
    std::vector<int64_t> out;
    for (const Ledger& l : books.ledgers)
        if (books.ledger_is_under(l.id, "Cash-in-Hand")) out.push_back(l.id);
    // A second pass, not a wider test in the first, keeps cash ahead of bank whatever the order of
    // the ledgers.
    for (const Ledger& l : books.ledgers)
        if (books.ledger_is_under(l.id, "Bank Accounts") || books.ledger_is_under(l.id, "Bank OD A/c"))
            out.push_back(l.id);
    return out;
}

// Overdraft accounts are left out even when marked for UPI, unlike in cash_bank_ledgers.
std::vector<int64_t> upi_accounts(Books& books)
{
    std::vector<int64_t> out;
    for (const Ledger& l : books.ledgers)
        if (books.ledger_is_under(l.id, "Bank Accounts") && upi_mark(books, l.id).on) out.push_back(l.id);
    return out;
}

std::vector<int64_t> payment_accounts(Books& books)
{
    std::vector<int64_t> out = cash_bank_ledgers(books);
    for (const Ledger& l : books.ledgers)
        if (is_staff_account(books, l.id) && std::find(out.begin(), out.end(), l.id) == out.end())
            out.push_back(l.id);
    return out;
}

}
