// Opening a saved voucher on the screen: the header texts, then the rows the
// entry mode shows. A saved voucher whose entries a single-entry body cannot
// hold as they are (a particular on the account's side, left by double entry,
// an import or a peer) opens in double entry, so saving it again never
// changes the side of any of its entries.
#include "ui/classic/vouchers/voucher_screen.h"

#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/numbering.h"
#include "core/voucher_io.h"
#include "util/dates.h"
#include "util/money.h"

namespace {

int64_t magnitude(int64_t a) { return a < 0 ? -a : a; }

// Turns a saved item line into the texts of a screen row. An item or godown that can no longer be
// found gives an empty name instead of stopping the load.
ItemLine item_row(const Books& b, const InvLine& l, const std::string& base)
{
    ItemLine row;
    const Item* item = b.item_by_id(l.item);
    row.item = item ? item->name : std::string();
    const Godown* g = b.godown_by_id(l.godown);
    row.godown = g ? g->name : std::string();
    row.batch = l.batch;
    row.qty = fmt_qty(l.qty);
    // A rate or discount of zero is shown as an empty field, not as a figure.
    row.rate = l.rate == 0 ? std::string() : fmt_amount(to_paise(l.rate));
    row.disc = l.disc == 0 ? std::string() : fmt_qty(l.disc);
    row.amount = fmt_amount(l.amount, true);
    row.due = fmt_date(l.due);
    row.order_no = l.order_no;
    const bool own_note = base == "Delivery Note" || base == "Receipt Note";
    row.tracking_no = own_note ? std::string() : l.tracking_no;
    row.side = l.role;
    row.amount_fixed = true;
    row.descr = l.descr;
    // Names the document the line refers to. A tracking number is preferred to an order number,
    // and an order does not show its own number as a link.
    if (!row.tracking_no.empty())
        row.link = "Tracking " + row.tracking_no;
    else if (!row.order_no.empty() && !is_order_base(base))
        row.link = "Order " + row.order_no;
    return row;
}

// The sign is dropped here, and the callers restore it as their mode needs: double entry sets the
// side, an invoice writes a signed amount over this one, and single entry takes the side from the
// voucher's base.
LedgerLine ledger_row(const Books& b, const Entry& e)
{
    LedgerLine row;
    row.ledger = b.ledger_name(e.ledger);
    row.amount = fmt_amount(magnitude(e.amount), true);
    row.bills = e.bills;
    row.ccs = e.cc_allocs;
    row.has_bills = !e.bills.empty();
    row.inv = e.inv;
    return row;
}

// Whether a single-entry body rebuilds these entries unchanged: every entry
// before the account (the last) lies on the particulars' side. A Contra
// shows one particular only.
bool fits_single_entry(const std::vector<Entry>& entries, const std::string& base)
{
    if (entries.empty()) return false;
    if (base == "Contra") return entries.size() == 2;
    // A Receipt's particulars are credits and so negative; those of the other bases are positive.
    // A Payment of +700, -200 and -500 fails on the -200 and opens in double entry, while an
    // amount of zero passes on either side.
    const int64_t s = base == "Receipt" ? -1 : 1;
    for (size_t i = 0; i + 1 < entries.size(); ++i)
        if (s * entries[i].amount < 0) return false;
    return entries.back().inv.empty();
}

// Whether payroll rows rebuild these entries unchanged: before the account
// (the last), each entry is a pay head on the side its type gives, without
// bills or items, split over employees that add up to it.
bool fits_payroll(const Books& b, const std::vector<Entry>& entries)
{
    if (entries.empty()) return false;
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        const Entry& e = entries[i];
        const Ledger* head = b.ledger_by_id(e.ledger);
        if (!head || !e.bills.empty() || !e.inv.empty()) return false;
        // The side depends on the pay head's type: deductions must not be positive, other heads
        // must not be negative.
        const bool deduction = head->payhead_type.find("Deduction") != std::string::npos;
        if (deduction ? e.amount > 0 : e.amount < 0) return false;
        // An entry of 1000 split into 600 and 400 passes, but 600 and 300 does not, since
        // rebuilding it from the rows would change its amount. An entry without shares passes.
        int64_t sum = 0;
        for (const CcAlloc& cc : e.cc_allocs) {
            const CostCentre* c = b.cost_centre_by_id(cc.cc);
            if (!c || (deduction ? cc.amount > 0 : cc.amount < 0)) return false;
            sum += cc.amount;
        }
        if (!e.cc_allocs.empty() && sum != e.amount) return false;
    }
    return entries.back().bills.empty() && entries.back().cc_allocs.empty() && entries.back().inv.empty();
}
}

// Fills the screen in dependent steps: the voucher gives its type, the type gives the base, and
// these give the mode that decides how the rows are read. Rows are added to the lists without
// clearing them first, so the screen must have none when this is called. It throws if the
// voucher's type no longer exists.
void VoucherScreen::load(int64_t id)
{
    m_pending = PendingLinks{};
    Books& b = books();
    voucher = load_voucher(b, id);
    altering = true;
    vtype_id = voucher.vtype;
    const VoucherType* t = b.vtype_by_id(vtype_id);
    if (!t) throw std::runtime_error("The voucher type of this voucher no longer exists");
    base = t->base;
    mode = entry_mode_of(base, b.info.f_inventory, t->single_entry);

    date_text = fmt_date(voucher.date);
    number_text = voucher.number;
    ref_text = voucher.ref_no;
    ref_date_text = fmt_date(voucher.ref_date);
    narration_text = voucher.narration;
    addl_cost_text = fmt_qty(voucher.addl_pct);
    party_text = b.ledger_name(voucher.party);
    ship_name = voucher.ship_name;
    ship_address = voucher.ship_addr;
    ship_state = voucher.ship_state;
    ship_gstin = voucher.ship_gstin;
    rcm = voucher.rcm;
    eco_gstin = voucher.eco;

    // A voucher that the single-entry or payroll body cannot show whole opens in double entry.
    const bool contra_pair = base == "Contra" && voucher.entries.size() == 2;
    if ((mode == EntryMode::single_entry && !fits_single_entry(voucher.entries, base)) ||
        (mode == EntryMode::payroll && !fits_payroll(b, voucher.entries)))
        mode = EntryMode::double_entry;

    switch (mode) {
    case EntryMode::invoice:
        if (is_inventory_base(base)) {
            for (const InvLine& l : voucher.inv) items.push_back(item_row(b, l, base));
            break;
        }
        {
            // Turns the saved signs into invoice amounts. On a sale, income of -100 shows as 100,
            // and a discount debited as +50 shows as -50. A purchase keeps its signs. The
            // enclosing braces are needed because later case labels may not jump past these
            // initialisations.
            const int64_t s = (base == "Sales" || base == "Debit Note") ? -1 : 1;
            bool party_seen = false, sales_seen = false;
            for (const Entry& e : voucher.entries) {
                // The first entry on the party's ledger is the party's own and becomes no row; a
                // later one on the same ledger is treated like other entries.
                if (!party_seen && e.ledger == voucher.party) {
                    party_seen = true;
                    party_bills = e.bills;
                    party_bills_set = true;
                    continue;
                }
                if (!e.inv.empty()) {
                    // Items of a further sales or purchase entry name it.
                    const std::string ledger = b.ledger_name(e.ledger);
                    // The first entry with items supplies the ledger field of the header. Items of
                    // later ones carry their ledger in the row, so the split between ledgers is
                    // kept.
                    if (!sales_seen) sales_ledger_text = ledger;
                    for (const InvLine& l : e.inv) {
                        items.push_back(item_row(b, l, base));
                        if (sales_seen) items.back().ledger = ledger;
                    }
                    sales_seen = true;
                    continue;
                }
                LedgerLine row = ledger_row(b, e);
                row.amount = fmt_amount(s * e.amount, true);
                row.amount_fixed = true;
                lines.push_back(std::move(row));
            }
            // No entry with items means that this was an accounting invoice. The tax rows are
            // dealt with after that, once the saved rows are in place.
            accounting_invoice = !sales_seen;
            add_tax_lines(false);
            release_computed_rows();
        }
        break;
    case EntryMode::stock_journal:
    case EntryMode::physical_stock:
        for (const InvLine& l : voucher.inv) items.push_back(item_row(b, l, base));
        break;
    case EntryMode::double_entry:
        for (const Entry& e : voucher.entries) {
            LedgerLine row = ledger_row(b, e);
            row.side = e.amount < 0 ? "Cr" : "Dr";
            lines.push_back(std::move(row));
        }
        break;
    case EntryMode::single_entry:
        if (contra_pair) {
            // The debit entry is the account whatever the saved order. With cash at -500 first and
            // bank at +500 second, account is 1 and cash becomes the particular.
            const size_t account = voucher.entries[0].amount > 0 ? 0 : 1;
            account_text = b.ledger_name(voucher.entries[account].ledger);
            lines.push_back(ledger_row(b, voucher.entries[1 - account]));
            break;
        }
        // The last entry is the account and those before it are the particulars. Calling back() is
        // allowed here because fits_single_entry has already sent a voucher without entries to
        // double entry.
        account_text = b.ledger_name(voucher.entries.back().ledger);
        for (size_t i = 0; i + 1 < voucher.entries.size(); ++i) lines.push_back(ledger_row(b, voucher.entries[i]));
        break;
    case EntryMode::payroll:
        if (voucher.entries.empty()) break;
        account_text = b.ledger_name(voucher.entries.back().ledger);
        for (size_t i = 0; i + 1 < voucher.entries.size(); ++i) {
            const Entry& e = voucher.entries[i];
            const std::string head = b.ledger_name(e.ledger);
            if (e.cc_allocs.empty()) {
                pay_lines.push_back(PayLine{"", head, fmt_amount(magnitude(e.amount), true)});
                continue;
            }
            // One pay head entry becomes a row for each employee: 1000 split into 600 and 400
            // gives two rows with the same head.
            for (const CcAlloc& cc : e.cc_allocs) {
                const CostCentre* c = b.cost_centre_by_id(cc.cc);
                pay_lines.push_back(PayLine{c ? c->name : std::string(), head, fmt_amount(magnitude(cc.amount), true)});
            }
        }
        break;
    }
}

// Turns the loaded voucher into a new, unsaved one that keeps its rows. Clearing the id and the
// altering flag separates it from the saved voucher.
void VoucherScreen::make_duplicate()
{
    Books& b = books();
    altering = false;
    voucher.id = 0;
    voucher.cancelled = false;
    const VoucherType* t = vtype();
    // Manual numbering leaves the number for the user to type; other methods take the next one.
    // The proposal is remembered for automatic numbering alone.
    number_text = (t && t->numbering == "Manual") ? std::string() : next_voucher_number(b, vtype_id);
    proposed_number = t && automatic_numbering(t->numbering) ? number_text : std::string();
    // The bill allocations are dropped, but the ledgers, amounts and cost centres stay. With
    // has_bills off, committing a row's amount opens the bill-wise grid again.
    for (LedgerLine& l : lines) {
        l.bills.clear();
        l.has_bills = false;
    }
    party_bills.clear();
    party_bills_set = false;
    // The copy exists nowhere but on the screen, so paging away from it must ask first.
    changed = true;
    relayout();
    if (find_cell("date") >= 0) focus("date");
    app->status("Duplicate - change the date or anything else, then Ctrl+A (or Enter to the end) to save", false);
}

// Opens the saved voucher in the usual way and then converts it. A screen that is not a
// VoucherScreen is returned as it is.
std::unique_ptr<Screen> make_duplicate_voucher(App& app, int64_t id)
{
    std::unique_ptr<Screen> s = make_voucher_screen(app, "", id);
    if (auto* v = dynamic_cast<VoucherScreen*>(s.get())) v->make_duplicate();
    return s;
}
