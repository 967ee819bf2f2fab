// The voucher screen's model: entry modes, the title, Ctrl+A, F12 options,
// the setters the cells store through, the set-up of a new voucher of a type,
// typed dates and the two screen factories.
#include "ui/classic/vouchers/voucher_screen.h"

#include <stdexcept>

#include "app/app.h"
#include "core/bills.h"
#include "core/books.h"
#include "core/numbering.h"
#include "ui/classic/framework/key_help.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

bool is_trade_base(const std::string& base)
{
    return base == "Sales" || base == "Purchase" || base == "Credit Note" || base == "Debit Note";
}

// Quantity x rate less the discount, in paise (rate in paise).
int64_t item_amount(double qty, int64_t rate_paise, double disc)
{
    // The discount is a percentage and rounding happens once, on the final product: 3 at 12550
    // paise less 10 gives 3 x 125.50 x 0.9 = 338.85, stored as 33885.
    return to_paise(qty * (double(rate_paise) / 100.0) * (1.0 - disc / 100.0));
}

std::string period_refusal(int from, int to)
{
    return "Date is outside the current period " + fmt_date(from) + " to " + fmt_date(to) + " (Alt+F2 to change)";
}

}

// `single_entry` matters only for Payment, Receipt and Contra; a base matched by none of the tests
// is entered in double entry.
EntryMode entry_mode_of(const std::string& base, bool inventory_on, bool single_entry)
{
    if (base == "Payroll") return EntryMode::payroll;
    if (base == "Stock Journal" || base == "Manufacturing Journal") return EntryMode::stock_journal;
    if (base == "Physical Stock") return EntryMode::physical_stock;
    if (base_takes_items(base)) {
        // With the inventory switch off, a base that takes items falls back to double entry,
        // unless it is an inventory base, which has no meaning without item rows and stays an
        // invoice.
        if (inventory_on || is_inventory_base(base)) return EntryMode::invoice;
        return EntryMode::double_entry;
    }
    if (base == "Payment" || base == "Receipt" || base == "Contra")
        return single_entry ? EntryMode::single_entry : EntryMode::double_entry;
    return EntryMode::double_entry;
}

VoucherScreen::VoucherScreen() { list_below_rows = true; }
VoucherScreen::~VoucherScreen() = default;

Books& VoucherScreen::books() const { return app->books; }

// Null without an app or a matching type; callers such as title-independent option lookup test for
// it and fall back on `base`.
const VoucherType* VoucherScreen::vtype() const { return app ? app->books.vtype_by_id(vtype_id) : nullptr; }

int VoucherScreen::today() const { return app ? app->books.today : 0; }

const VoucherOnScreen* VoucherScreen::on_screen() const
{
    // The result points into this screen and is refilled on every call, so it must not outlive the
    // screen, and a caller that needs the old values must copy them.
    const VoucherType* t = vtype();
    m_on_screen.vtype = t ? t->name : base;
    m_on_screen.id = voucher.id;
    return &m_on_screen;
}

std::string VoucherScreen::title() const
{
    std::string t = altering ? "Voucher Alteration" : "Voucher Creation";
    if (voucher.optional) t += "  (Optional)";
    if (voucher.postdated) t += "  (Post-dated)";
    if (voucher.cancelled) t += "  (Cancelled)";
    return t;
}

bool VoucherScreen::key(const Key& k)
{
    ctrl_a_down = k.vk == 'A' && k.ctrl && !k.alt && k.ch == 0;
    // The destructor clears the flag on a normal return and on an exception alike, so
    // `ctrl_a_down` holds only while Editor::key handles this one key press.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{ctrl_a_down};
    return Editor::key(k);
}

std::string VoucherScreen::options_prefix() const
{
    const VoucherType* t = vtype();
    return "voucher." + (t ? t->name : base);
}

bool VoucherScreen::opt(const std::string& key, bool dflt) const
{
    // Without an open company the default is returned and no stored setting is looked up.
    if (!app || !app->company_open) return dflt;
    return app->screen_flag(options_prefix(), key, dflt);
}

bool VoucherScreen::shows_ship_to() const
{
    // Ship-to needs an invoice body. The F12 option then decides, starting on for the four selling
    // bases and off for purchases and notes; other bases ignore the option.
    if (mode != EntryMode::invoice) return false;
    if (base == "Sales" || base == "Delivery Note" || base == "Sales Order" || base == "Quotation")
        return opt("shipto", true);
    if (base == "Purchase" || base == "Credit Note" || base == "Debit Note") return opt("shipto", false);
    return false;
}

bool VoucherScreen::rcm_applies() const
{
    return app && feature_on(books(), "rcm") && mode == EntryMode::invoice && !is_inventory_base(base) &&
           is_trade_base(base);
}

int64_t VoucherScreen::items_total(int side) const
{
    int64_t sum = 0;
    // A row without an item adds nothing even if an amount text is left in it, in keeping with the
    // rule that such a row counts as no row.
    for (const ItemLine& it : items)
        if (!it.item.empty() && (side == -1 || it.side == side)) sum += parse_amount(it.amount);
    return sum;
}

std::string VoucherScreen::side_text(size_t index) const
{
    if (index >= lines.size()) return {};
    const std::string& side = lines[index].side;
    // Only the shown text changes. The stored side stays "Dr" or "Cr", which the balancing sums in
    // the setters compare against; anything but "Cr" reads "By".
    if (app && books().meta_get("f_toby", "0") == "1") return side == "Cr" ? "To" : "By";
    return side;
}

bool VoucherScreen::sales_ledger_fits(const Ledger& l) const
{
    // A Debit Note is paired with purchases; the remaining bases, Credit Note included, look under
    // the sales group.
    const char* group = (base == "Purchase" || base == "Debit Note") ? "Purchase Accounts" : "Sales Accounts";
    return books().group_is_under(l.grp, group);
}

// ---- setters ----

void VoucherScreen::set_party(const std::string& text)
{
    // The same party keeps its bill allocations; another one is asked for them again.
    const bool same = lower(trim(text)) == lower(trim(party_text));
    // Stored even when the party is the same, so a change of case or spacing still shows.
    party_text = text;
    if (same) return;
    // Must be read before the next two lines wipe what it is worked out from. A party that had no
    // allocations leaves the flag false.
    m_ask_party_bills = party_bills_set && !party_bills.empty();
    party_bills.clear();
    party_bills_set = false;
}

void VoucherScreen::set_line_ledger(size_t index, const std::string& name)
{
    if (index >= lines.size()) return;
    // Clearing the name removes the row, except the last one, which stays as the place for the
    // next entry and loses only its ledger name.
    if (name.empty()) {
        if (index + 1 < lines.size())
            lines.erase(lines.begin() + std::ptrdiff_t(index));
        else
            lines[index].ledger.clear();
        return;
    }
    LedgerLine& row = lines[index];
    // Allocations belong to the old ledger, so a different name drops them; committing the same
    // name again keeps them and the typed amount mark.
    if (name != row.ledger) {
        row.ledger = name;
        row.bills.clear();
        row.ccs.clear();
        row.amount_fixed = false;
        row.has_bills = false;
    }
    if (mode != EntryMode::double_entry || !row.amount.empty()) return;
    // An empty amount takes what balances the voucher.
    int64_t sum = 0;
    // Debits count positive and credits negative, with this row left out. Others of Dr 500.00 and
    // Cr 200.00 sum to 30000 paise.
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == index || lines[i].ledger.empty()) continue;
        const int64_t a = parse_amount(lines[i].amount);
        sum += lines[i].side == "Cr" ? -a : a;
    }
    // Only the size is filled in, 300.00 in that example; the row's side is not touched here. Rows
    // that already balance leave the amount blank.
    if (sum != 0) row.amount = fmt_amount(sum < 0 ? -sum : sum, true);
}

namespace {

// Brings typed text into the display form that the other amounts are held in; an empty text stays
// empty rather than being parsed.
std::string amount_text(const std::string& text)
{
    if (text.empty()) return {};
    return fmt_amount(parse_amount(text), true);
}

}

void VoucherScreen::set_line_amount(size_t index, const std::string& text)
{
    if (index >= lines.size()) return;
    lines[index].amount = amount_text(text);
    // The empty line after it, not yet chosen, takes the side that balances.
    if (mode != EntryMode::double_entry || index + 1 >= lines.size()) return;
    LedgerLine& last = lines.back();
    if (!last.ledger.empty() || !last.amount.empty()) return;
    int64_t sum = 0;
    for (const LedgerLine& l : lines) {
        if (l.ledger.empty()) continue;
        const int64_t a = parse_amount(l.amount);
        sum += l.side == "Cr" ? -a : a;
    }
    // Excess debits make the next row a credit: a single Dr 1,000.00 gives a sum of 100000 and
    // "Cr". A balanced voucher or excess credits give "Dr".
    last.side = sum > 0 ? "Cr" : "Dr";
}

void VoucherScreen::set_pay_amount(size_t index, const std::string& text)
{
    if (index < pay_lines.size()) pay_lines[index].amount = amount_text(text);
}

// The setters call this before they store anything, so when it throws the row still holds its
// earlier, accepted texts. An empty quantity passes, as there is no product to test yet.
void VoucherScreen::check_item_limit(size_t index, const std::string& qty, const std::string& rate,
                                     const std::string& disc) const
{
    if (index >= items.size() || qty.empty()) return;
    if (within_amount_limit(item_amount(leading_number(qty), parse_amount(rate), leading_number(disc)))) return;
    const std::string& item = items[index].item;
    throw std::runtime_error(amount_limit_message("Amount of " + (item.empty() ? std::string("the line") : item)));
}

// A quantity, discount or rate committed unchanged leaves a typed amount alone.
void VoucherScreen::set_item_qty(size_t index, const std::string& text)
{
    if (index >= items.size() || text == items[index].qty) return;
    check_item_limit(index, text, items[index].rate, items[index].disc);
    items[index].qty = text;
    // Dropping the mark lets the amount be worked out again from quantity, rate and discount.
    items[index].amount_fixed = false;
}

void VoucherScreen::set_item_disc(size_t index, const std::string& text)
{
    if (index >= items.size() || text == items[index].disc) return;
    check_item_limit(index, items[index].qty, items[index].rate, text);
    items[index].disc = text;
    items[index].amount_fixed = false;
}

void VoucherScreen::set_item_rate(size_t index, const std::string& text)
{
    if (index >= items.size()) return;
    const double rupees = double(parse_amount(text)) / 100.0;
    // The text is normalised before the comparison, so typing 12.5 over 12.50 counts as unchanged
    // and keeps a typed amount. A zero rate becomes blank.
    const std::string rate = rupees != 0 ? fmt_amount(to_paise(rupees), true) : std::string();
    if (rate == items[index].rate) return;
    check_item_limit(index, items[index].qty, rate, items[index].disc);
    items[index].rate = rate;
    items[index].amount_fixed = false;
}

void VoucherScreen::set_item_amount(size_t index, const std::string& text)
{
    if (index >= items.size()) return;
    ItemLine& row = items[index];
    const int64_t a = parse_amount(text);
    int64_t c;
    // `c` is the amount the row stands at now: computed from its parts unless it was typed or has
    // no quantity, in which case the stored text counts. Committing that same figure does not mark
    // the amount as typed.
    if (!row.amount_fixed && !row.qty.empty())
        c = item_amount(leading_number(row.qty), parse_amount(row.rate), leading_number(row.disc));
    else
        c = parse_amount(row.amount);
    if (a != c) {
        row.amount_fixed = true;
        const double qty = leading_number(row.qty);
        // The rate is derived back only for a positive quantity, which also avoids dividing by
        // zero, and only without a discount.
        if (qty > 0 && row.disc.empty()) {
            // The rate is rounded to whole paise: 100.00 for 3 gives 33.33, which multiplies back
            // to 99.99. The mark set above is what keeps the typed 100.00.
            const int64_t rate = to_paise(double(a) / 100.0 / qty);
            row.rate = fmt_amount(rate, true);
        }
    }
    row.amount = fmt_amount(a, true);
}

void VoucherScreen::set_ship_name(const std::string& text)
{
    std::string t = trim(text);
    // The list's "Same as party" entry is held as an empty name.
    if (lower(t) == lower("Same as party")) t.clear();
    // An unchanged name returns here, so address details edited by hand are not overwritten from
    // the ledger.
    if (lower(t) == lower(ship_name)) return;
    ship_name = t;
    // Cleared first, so that a name matching no ledger does not keep the previous consignee's
    // details.
    ship_address.clear();
    ship_state.clear();
    ship_gstin.clear();
    if (const Ledger* l = books().ledger_by_name(t)) {
        ship_name = l->name;
        ship_address = l->address;
        ship_state = l->state;
        ship_gstin = l->gstin;
    }
}

void VoucherScreen::set_link(size_t row, const std::string& choice)
{
    if (row >= items.size()) return;
    ItemLine& it = items[row];
    // Unlinking keeps the item, quantity and rate. On an order base `order_no` survives too;
    // elsewhere it came with the link and goes with it.
    if (choice.empty() || choice == "Not Applicable") {
        it.link = choice;
        it.tracking_no.clear();
        if (!is_order_base(base)) it.order_no.clear();
        return;
    }
    const bool order = choice.rfind("Order ", 0) == 0;
    const bool tracking = choice.rfind("Tracking ", 0) == 0;
    if (!order && !tracking) return;
    // 6 and 9 are the lengths of the two prefixes. "Order 12 | Steel Rod" splits into the number
    // "12" and the item name "Steel Rod".
    const std::string rest = choice.substr(order ? 6 : 9);
    const size_t bar = rest.find(" | ");
    if (bar == std::string::npos) return;
    const std::string number = rest.substr(0, bar);
    const std::string item_name = rest.substr(bar + 3);

    Books& b = books();
    const PendingLinks& links = pending_links();
    // Both number and item name must match, since one order can hold several items. If no pending
    // row matches, the item row is left untouched.
    for (const OrderRow& r : order ? links.orders : links.tracking) {
        const Item* item = b.item_by_id(r.item);
        if (r.number != number || !item || item->name != item_name) continue;
        it.link = choice;
        it.item = item->name;
        // Only what is still open is taken over: 10 ordered with 4 done gives 6.
        it.qty = fmt_qty(r.qty - r.done);
        it.rate = fmt_amount(to_paise(r.rate), true);
        if (order) {
            it.order_no = number;
            it.due = fmt_date(r.due);
        } else {
            it.tracking_no = number;
            it.order_no = r.order_no;
        }
        const Godown* g = b.godown_by_id(r.godown);
        it.godown = g ? g->name : std::string();
        // A source row without a known godown takes the first one in the list, if the company has
        // any.
        if (it.godown.empty() && !b.godowns.empty()) it.godown = b.godowns.front().name;
        it.amount_fixed = false;
        return;
    }
}

// ---- set-up of a new voucher ----

void VoucherScreen::start(const std::string& type, int date)
{
    // The pending rows are cached per party, so those read for the previous voucher have to be
    // dropped before a new one starts.
    m_pending = PendingLinks{};
    Books& b = books();
    const VoucherType* t = b.vtype_by_name(type);
    // An exact type name wins; otherwise the first type in the list with this base is used.
    if (!t)
        for (const VoucherType& each : b.vtypes)
            if (each.base == type) {
                t = &each;
                break;
            }
    if (!t) throw std::runtime_error("Voucher type not found: " + type);
    const VoucherType vt = *t;  // the lists may be reloaded below

    vtype_id = vt.id;
    base = vt.base;
    voucher = Voucher{};
    voucher.vtype = vt.id;
    voucher.date = date;
    date_text = fmt_date(date);
    // Manual numbering starts blank for the user to fill in. `proposed_number` is set only for
    // automatic numbering.
    number_text = vt.numbering == "Manual" ? std::string() : next_voucher_number(b, vt.id);
    proposed_number = automatic_numbering(vt.numbering) ? number_text : std::string();

    mode = entry_mode_of(base, b.info.f_inventory, vt.single_entry);
    accounting_invoice = false;
    if (is_trade_base(base)) {
        if (vt.inv_mode == "As Voucher") {
            // Leaves before the ledger suggestion and the tax rows below, which belong to the
            // other set-ups.
            mode = EntryMode::double_entry;
            return;
        }
        if (vt.inv_mode == "Accounting Invoice") {
            mode = EntryMode::invoice;
            accounting_invoice = true;
        }
    }

    if (mode == EntryMode::invoice && is_trade_base(base) && !accounting_invoice) {
        // Suggests the ledger used last: joining `inv` limits the search to entries that carry
        // item lines, and the highest voucher id of this type wins.
        Stmt q(b.db,
               "SELECT e.ledger FROM entries e JOIN vouchers v ON v.id=e.voucher JOIN inv i ON i.entry=e.id "
               "WHERE v.vtype=? ORDER BY v.id DESC LIMIT 1");
        q.bind_int(vt.id);
        sales_ledger_text = q.step() ? b.ledger_name(q.column_int(0)) : std::string();
    }
    if (mode == EntryMode::single_entry || mode == EntryMode::payroll) {
        // The account likewise repeats that of the newest voucher of this type that names a party,
        // with "Cash" as the fallback.
        Stmt q(b.db, "SELECT party FROM vouchers WHERE vtype=? AND party<>0 ORDER BY id DESC LIMIT 1");
        q.bind_int(vt.id);
        account_text = q.step() ? b.ledger_name(q.column_int(0)) : std::string();
        if (account_text.empty()) account_text = "Cash";
    }
    add_tax_lines(true);
}

// ---- dates ----

void VoucherScreen::set_date(const std::string& text)
{
    const int d = parse_typed_date(text, today());
    // Throws, so `date_text` keeps its old value when the date is refused. A text that parses to 0
    // skips the range test and is stored as typed.
    if (d != 0 && (d < app->from || d > app->to)) throw std::runtime_error(period_refusal(app->from, app->to));
    date_text = text;
}

void VoucherScreen::change_date(const std::string& text)
{
    // Unlike set_date, this reports a bad date on the status line and returns, and it stores the
    // date in its formatted form.
    const int d = parse_typed_date(text, today());
    if (d == 0) {
        app->status("Invalid date: " + text, true);
        return;
    }
    if (d < app->from || d > app->to) {
        app->status(period_refusal(app->from, app->to), true);
        return;
    }
    date_text = fmt_date(d);
    changed = true;
    // Copied before relayout rebuilds the cells, so that the focus can be put back on the same one
    // afterwards.
    const std::string had = focused_id.empty() ? std::string("date") : focused_id;
    relayout();
    focus(had);
}

// ---- factories ----

namespace {

// The date kept inside the current period.
int inside_period(const App& app, int date)
{
    if (date < app.from) date = app.from;
    // A period end of 0 sets no upper limit.
    if (app.to != 0 && date > app.to) date = app.to;
    return date;
}

std::unique_ptr<Screen> new_voucher_screen(App& app, const std::string& type, int date)
{
    // `app` must be set before start, which reaches the books through it. An unknown type throws
    // there and ends up as a status message, so callers get a screen either way.
    try {
        auto s = std::make_unique<VoucherScreen>();
        s->app = &app;
        s->start(type, inside_period(app, date));
        return s;
    } catch (const std::exception& e) {
        app.status(e.what(), true);
        return std::make_unique<Help>();
    }
}

}

std::unique_ptr<Screen> make_voucher_screen(App& app, const std::string& vtype, int64_t id)
{
    if (id == 0) {
        // A company without a current date starts its voucher at the beginning of its books.
        const int date = app.books.today != 0 ? app.books.today : app.books.info.books_from;
        return new_voucher_screen(app, vtype, date);
    }
    try {
        auto s = std::make_unique<VoucherScreen>();
        s->app = &app;
        s->load(id);
        return s;
    } catch (const std::exception& e) {
        app.status(e.what(), true);
        return std::make_unique<Help>();
    }
}

std::unique_ptr<Screen> make_new_voucher(App& app, const std::string& vtype, int date)
{
    return new_voucher_screen(app, vtype, date != 0 ? date : app.books.today);
}

const VoucherOnScreen* voucher_on_screen(const Screen* s)
{
    // A null screen is accepted as well, because the cast of a null pointer gives null.
    auto* v = dynamic_cast<const VoucherScreen*>(s);
    return v ? v->on_screen() : nullptr;
}
