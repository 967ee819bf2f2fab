// Switching an open voucher to another voucher type: what was typed is
// carried into a new screen of the chosen type, and a saved voucher keeps its
// id (and, back under its own type, its number).
#include <memory>

#include "app/app.h"
#include "core/books.h"
#include "core/gst.h"
#include "ui/classic/menus/voucher_launch.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/money.h"
#include "util/typed_values.h"

namespace {

// A name that matches no ledger counts as outside every group, so callers can pass whatever was
// typed without looking the ledger up first. A true result therefore also proves that the ledger
// exists.
bool under_any(const Books& b, const std::string& ledger, std::initializer_list<const char*> groups)
{
    const Ledger* l = b.ledger_by_name(ledger);
    if (!l) return false;
    for (const char* g : groups)
        if (b.group_is_under(l->grp, g)) return true;
    return false;
}

}

// Takes a snapshot of the typed fields by value, so it stays usable after this screen has been
// popped. Rows are filtered on the way: blank, automatic and recalculated ones stay behind, and
// the rest lose their ties to bills, orders and tracking numbers.
VoucherCarry VoucherScreen::carry() const
{
    VoucherCarry c;
    c.base = base;
    c.date = date_text;
    c.narration = narration_text;
    c.party = party_text;
    c.account = account_text;
    c.ref = ref_text;
    c.ref_date = ref_date_text;
    c.mode = mode;
    c.accounting_invoice = accounting_invoice;
    // An invoice's tax and round-off are worked out again by the new type, on the party's
    // place of supply, whichever ledgers the old ones were posted to.
    auto worked_out = [this](const LedgerLine& l) {
        // Outside invoice mode a duty or round-off ledger is an ordinary typed row and is carried
        // like any other.
        if (mode != EntryMode::invoice) return false;
        const Ledger* led = books().ledger_by_name(l.ledger);
        return led && (is_gst_duty_head(led->duty_head) || led->roundoff);
    };
    for (const LedgerLine& l : lines) {
        if (l.ledger.empty() || l.auto_line || worked_out(l)) continue;
        LedgerLine copy = l;
        // The flag is reset together with the list so that the two agree in the copy.
        copy.bills.clear();
        copy.has_bills = false;
        c.lines.push_back(std::move(copy));
    }
    for (const ItemLine& it : items) {
        if (it.item.empty()) continue;
        ItemLine copy = it;
        copy.link.clear();
        copy.order_no.clear();
        copy.tracking_no.clear();
        c.items.push_back(std::move(copy));
    }
    // Only an item invoice has its sales ledger carried; an accounting invoice leaves the field
    // empty.
    if (mode == EntryMode::invoice && !accounting_invoice) c.sales_ledger = sales_ledger_text;
    c.ship_name = ship_name;
    c.ship_address = ship_address;
    c.ship_state = ship_state;
    c.ship_gstin = ship_gstin;
    // The total is the first entry posted to the party, made positive whichever side it is on: an
    // entry of -118000 paise gives 118000. Going through build_voucher() lets the figure include
    // what the posting adds to the typed rows.
    if (const Ledger* p = books().ledger_by_name(party_text)) {
        try {
            for (const Entry& e : build_voucher(true).entries)
                if (e.ledger == p->id) {
                    c.total = e.amount < 0 ? -e.amount : e.amount;
                    break;
                }
        } catch (const std::exception&) {
            // A half-typed voucher may not build. Zero sends the total to the sum below instead of
            // stopping the switch.
            c.total = 0;
        }
    }
    // This fallback adds up only the ledger rows kept above, so item amounts and the dropped tax
    // rows are not in it.
    if (c.total == 0)
        for (const LedgerLine& l : c.lines) c.total += parse_amount(l.amount);
    return c;
}

void VoucherScreen::switch_type(const std::string& to_base)
{
    App& a = *app;
    const VoucherCarry c = carry();
    const bool was_altering = altering;
    const Voucher saved = voucher;
    // After an earlier switch own_type_id is already set and wins over the current type. A saved
    // Sales voucher switched to Receipt and then to Journal still remembers Sales and its Sales
    // number.
    const int64_t own_type = own_type_id != 0 ? own_type_id : vtype_id;
    const std::string own_no = own_type_id != 0 ? own_number : number_text;
    Screen* self = this;
    // The callback works on copies because it pops the screen they came from. self is only
    // compared with the top screen, never dereferenced, and must stay that way.
    open_vtype(a, to_base, [&a, self, c, was_altering, saved, own_type, own_no](const std::string& type) {
        if (a.top() == self) a.pop();
        std::unique_ptr<Screen> s = make_voucher_screen(a, type, 0);
        if (auto* v = dynamic_cast<VoucherScreen*>(s.get())) {
            v->carry_over(c);
            // This block must follow carry_over(), which sets changed from the carried rows; the
            // value given here replaces it. Restoring the saved voucher keeps its id, while the
            // old number returns only under the voucher's own type.
            if (was_altering) {
                const int64_t new_type = v->vtype_id;
                v->voucher = saved;
                v->altering = true;
                v->own_type_id = own_type;
                v->own_number = own_no;
                const bool own = new_type == own_type;
                if (own) v->number_text = own_no;
                v->changed = !own;
                v->relayout();
                const VoucherType* t = a.books.vtype_by_id(new_type);
                a.status(own ? "Back to the voucher's own type"
                             : "Type changed to " + (t ? t->name : type) +
                                   " - save (Ctrl+A) to keep it, Esc leaves the voucher as it was",
                         false);
            }
        }
        a.push(std::move(s));
    });
}

// Chooses what to bring over by the pair of modes, this screen's and the carried one's. A pair
// with no branch, such as stock journal to single entry, brings only the date and narration. An
// empty date leaves the new screen's own date in place.
void VoucherScreen::carry_over(const VoucherCarry& c)
{
    Books& b = books();
    bool moved = false;
    if (!c.date.empty()) date_text = c.date;
    if (!c.narration.empty()) {
        narration_text = c.narration;
        moved = true;
    }
    static const std::initializer_list<const char*> cash_bank = {"Cash-in-Hand", "Bank Accounts", "Bank OD A/c"};
    const bool carried_ledgers = c.mode == EntryMode::single_entry || c.mode == EntryMode::double_entry;
    auto with_side = [](LedgerLine l, const std::string& side) {
        l.side = side;
        return l;
    };

    if (mode == EntryMode::invoice && c.mode == EntryMode::invoice) {
        party_text = c.party;
        ref_text = c.ref;
        ref_date_text = c.ref_date;
        moved = moved || !c.party.empty();
        if (shows_ship_to()) {
            ship_name = c.ship_name;
            ship_address = c.ship_address;
            ship_state = c.ship_state;
            ship_gstin = c.ship_gstin;
        }
        // The sales ledger moves only between two item invoices, and only if it still exists and
        // suits the new type.
        if (const Ledger* l = b.ledger_by_name(c.sales_ledger);
            l && !accounting_invoice && !c.accounting_invoice && !is_inventory_base(base) && sales_ledger_fits(*l))
            sales_ledger_text = l->name;
        if (!accounting_invoice && !c.accounting_invoice)
            for (ItemLine it : c.items) {
                it.side = 0;
                items.push_back(std::move(it));
            }
        // Carried rows go in front of any rows the new screen already holds. They are left out
        // when an item invoice becomes an accounting invoice.
        if (!is_inventory_base(base) && !(accounting_invoice && !c.accounting_invoice))
            lines.insert(lines.begin(), c.lines.begin(), c.lines.end());
    } else if (mode == EntryMode::invoice && carried_ledgers) {
        // The first debtor, creditor or cash row becomes the party, with the account field as
        // second choice. Bank ledgers do not qualify, and no amounts are carried.
        for (const LedgerLine& l : c.lines)
            if (under_any(b, l.ledger, {"Sundry Debtors", "Sundry Creditors", "Cash-in-Hand"})) {
                party_text = l.ledger;
                break;
            }
        if (party_text.empty() && under_any(b, c.account, {"Sundry Debtors", "Sundry Creditors", "Cash-in-Hand"}))
            party_text = c.account;
        moved = moved || !party_text.empty();
    } else if (mode == EntryMode::invoice && c.mode == EntryMode::stock_journal) {
        for (ItemLine it : c.items) {
            it.side = 0;
            items.push_back(std::move(it));
        }
    } else if (mode == EntryMode::single_entry && c.mode == EntryMode::single_entry) {
        // The account is not carried into or out of a Contra, and a Contra accepts only cash and
        // bank rows.
        if (base != "Contra" && c.base != "Contra" && !c.account.empty()) account_text = c.account;
        for (const LedgerLine& l : c.lines)
            if (base != "Contra" || under_any(b, l.ledger, cash_bank)) lines.push_back(with_side(l, ""));
    } else if (mode == EntryMode::single_entry && c.mode == EntryMode::double_entry) {
        for (const LedgerLine& l : c.lines) {
            // A cash or bank row becomes the account instead of a row; with several, the last one
            // stays. The lookup can be dereferenced because under_any() has just found the ledger.
            if (base != "Contra" && under_any(b, l.ledger, cash_bank)) {
                account_text = b.ledger_by_name(l.ledger)->name;
                continue;
            }
            lines.push_back(with_side(l, ""));
        }
    } else if (mode == EntryMode::single_entry && c.mode == EntryMode::invoice && !c.party.empty()) {
        LedgerLine l;
        l.ledger = c.party;
        // An unknown total leaves the amount blank rather than showing a zero.
        l.amount = c.total != 0 ? fmt_amount(c.total, true) : std::string();
        lines.push_back(std::move(l));
    } else if (mode == EntryMode::double_entry && c.mode == EntryMode::single_entry) {
        // The rows take one side and the account balances them on the other. A Payment with rows
        // of 300.00 and 200.00 becomes two Dr rows and one Cr row of 500.00.
        const std::string side = (c.base == "Receipt" || c.base == "Contra") ? "Cr" : "Dr";
        int64_t sum = 0;
        for (const LedgerLine& l : c.lines) {
            lines.push_back(with_side(l, side));
            sum += parse_amount(l.amount);
        }
        if (!c.account.empty()) {
            LedgerLine l;
            l.ledger = c.account;
            l.side = side == "Cr" ? "Dr" : "Cr";
            l.amount = fmt_amount(sum, true);
            lines.push_back(std::move(l));
        }
    } else if (mode == EntryMode::double_entry && c.mode == EntryMode::double_entry) {
        lines = c.lines;
    } else if (mode == EntryMode::double_entry && c.mode == EntryMode::invoice && !c.party.empty()) {
        LedgerLine l;
        l.ledger = c.party;
        // The side follows the new type, not the one the invoice had.
        l.side = (base == "Receipt" || base == "Credit Note") ? "Cr" : "Dr";
        l.amount = c.total != 0 ? fmt_amount(c.total, true) : std::string();
        lines.push_back(std::move(l));
    } else if (mode == EntryMode::stock_journal) {
        for (ItemLine it : c.items) {
            // Items without a side become side 1, which recompute() counts as consumed; sides
            // already set are kept.
            if (it.side == 0) it.side = 1;
            items.push_back(std::move(it));
        }
    }

    bool has_rows = false;
    if (mode == EntryMode::single_entry || mode == EntryMode::double_entry) {
        for (const LedgerLine& l : lines) has_rows = has_rows || !l.ledger.empty();
    } else {
        for (const ItemLine& it : items) has_rows = has_rows || !it.item.empty();
    }
    // A carried date alone does not mark the screen as changed.
    changed = moved || has_rows;
    focused_id.clear();
    first_field();
}
