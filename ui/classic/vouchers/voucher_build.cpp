// From the screen's texts to a saved voucher: building the Voucher (strict
// for saving, lenient for previews and recomputation), accepting it (period,
// the books' rules, "Accept?" unless Ctrl+A) and saving it, with the status
// text, the negative-cash warning, the remembered type and the next voucher.
//
// A party's bill-wise allocations that do not add up to the party's amount
// are refused by the strict build: they hold the user's settlement, and
// dropping them would let the books put a default new reference in its place.
// A single new reference is the invoice's own bill and takes its total.
#include "ui/classic/vouchers/voucher_screen.h"

#include "app/app.h"
#include "app/sound.h"
#include "core/balances.h"
#include "core/books.h"
#include "core/voucher_io.h"
#include "ui/classic/print/print_voucher.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

#include <stdexcept>

namespace {

// Resolves names to masters; strict builds raise on a name that matches none.
struct Resolver {
    Books& books;
    // When true, an unknown ledger becomes id 0 and a row with an unknown item is left out.
    bool lenient;

    int64_t ledger(const std::string& name) const
    {
        // A blank name gives 0 even in a strict build, so a caller that must have a ledger has to
        // test for it, as the invoice case does for its party and sales ledger.
        if (trim(name).empty()) return 0;
        if (const Ledger* l = books.ledger_by_name(name)) return l->id;
        if (lenient) return 0;
        throw std::runtime_error("Ledger not found: " + name);
    }

    // False (lenient) when the item is unknown: the row is left out.
    bool inv_line(const ItemLine& row, int date, InvLine& out) const
    {
        const Item* item = books.item_by_name(row.item);
        if (!item) {
            if (lenient) return false;
            throw std::runtime_error("Stock item not found: " + row.item);
        }
        // Resets `out`, so nothing from an earlier row can remain in it.
        out = InvLine{};
        out.item = item->id;
        // A blank or unknown godown raises no error, even in a strict build: the first godown
        // stands in, or 0 when the books have none.
        if (const Godown* g = books.godown_by_name(row.godown))
            out.godown = g->id;
        else
            out.godown = books.godowns.empty() ? 0 : books.godowns.front().id;
        out.batch = row.batch;
        out.qty = leading_number(row.qty);
        // parse_amount counts in hundredths, so "12.50" is 1250 and the rate becomes 12.5.
        out.rate = double(parse_amount(row.rate)) / 100.0;
        out.disc = leading_number(row.disc);
        // The amount comes from its own cell and is not worked out from quantity, rate and
        // discount.
        out.amount = parse_amount(row.amount);
        out.role = row.side;
        out.order_no = row.order_no;
        out.tracking_no = row.tracking_no;
        out.due = parse_typed_date(row.due, date);
        out.descr = trim(row.descr);
        return true;
    }
};

// `amount` must already carry its sign, debit above zero; the row's bills, cost centres and stock
// lines are copied unchanged.
Entry entry_of(int64_t ledger, int64_t amount, const LedgerLine& row)
{
    Entry e;
    e.ledger = ledger;
    e.amount = amount;
    e.bills = row.bills;
    e.cc_allocs = row.ccs;
    e.inv = row.inv;
    return e;
}

}

Voucher VoucherScreen::build_voucher(bool lenient) const
{
    Books& b = books();
    const Resolver r{b, lenient};
    // Starting from a copy of the stored voucher keeps its id and other fields the screen does not
    // set; the entries and stock lines are cleared below and built again from the texts.
    Voucher v = voucher;

    v.vtype = vtype_id;
    v.number = trim(number_text);
    v.ref_no = ref_text;
    v.ref_date = parse_typed_date(ref_date_text, voucher.date);
    v.narration = narration_text;
    // A date text that parses to 0 leaves the voucher's own date in place.
    if (const int d = parse_typed_date(date_text, today()); d != 0) v.date = d;
    v.addl_pct = leading_number(addl_cost_text);
    v.entries.clear();
    v.inv.clear();

    v.ship_name.clear();
    v.ship_addr.clear();
    v.ship_state.clear();
    v.ship_gstin.clear();
    const std::string ship = trim(ship_name);
    if (shows_ship_to() && !ship.empty() && lower(ship) != lower(trim(party_text))) {
        v.ship_name = ship;
        v.ship_addr = ship_address;
        v.ship_state = ship_state;
        v.ship_gstin = ship_gstin;
    }
    v.rcm = rcm && rcm_applies();
    const bool eco = feature_on(b, "eco") && mode == EntryMode::invoice && !is_inventory_base(base) &&
                     (base == "Sales" || base == "Credit Note");
    v.eco = eco ? eco_gstin : std::string();
    v.party = 0;

    switch (mode) {
    case EntryMode::invoice:
        // An inventory voucher gets its party and stock lines but no ledger entries.
        if (is_inventory_base(base)) {
            v.party = r.ledger(party_text);
            for (const ItemLine& row : items) {
                InvLine line;
                if (!row.item.empty() && r.inv_line(row, v.date, line)) v.inv.push_back(line);
            }
        } else {
            // The sign of every item and ledger row: credit for Sales and Debit Note, debit for
            // the other two sides of trade. The party's entry takes the opposite total.
            const int64_t s = (base == "Sales" || base == "Debit Note") ? -1 : 1;
            const bool buying = base == "Purchase" || base == "Debit Note";
            // A refused save names the field the invoice cannot do without.
            if (!lenient && trim(party_text).empty()) throw std::runtime_error("Party A/c name is empty");
            v.party = r.ledger(party_text);
            Entry party;
            party.ledger = v.party;
            if (party_bills_set) party.bills = party_bills;

            // Item rows saved under another sales or purchase entry go back to it.
            Entry sales;
            // An accounting invoice has no common sales ledger; its amounts come from the ledger
            // rows further down.
            if (!accounting_invoice) sales.ledger = r.ledger(sales_ledger_text);
            std::vector<Entry> others;
            for (const ItemLine& row : items) {
                InvLine line;
                if (row.item.empty() || !r.inv_line(row, v.date, line)) continue;
                Entry* into = &sales;
                if (!row.ledger.empty() && lower(row.ledger) != lower(sales_ledger_text)) {
                    const int64_t ledger = r.ledger(row.ledger);
                    // Rows on the same other ledger share one entry. `into` is found afresh for
                    // every row, because adding to `others` can move its elements and leave an
                    // older pointer invalid.
                    into = nullptr;
                    for (Entry& e : others)
                        if (e.ledger == ledger) into = &e;
                    if (!into) {
                        others.emplace_back();
                        others.back().ledger = ledger;
                        into = &others.back();
                    }
                }
                into->amount += s * line.amount;
                into->inv.push_back(line);
            }
            // The ledger is demanded only when some item row was booked to it; rows that all carry
            // their own ledger need none.
            if (!lenient && sales.ledger == 0 && !sales.inv.empty())
                throw std::runtime_error(buying ? "Purchase ledger is empty" : "Sales ledger is empty");

            std::vector<Entry> rows = std::move(others);
            for (const LedgerLine& row : lines) {
                // Tax rows hidden because they do not apply are no part of the voucher.
                if (!line_counts(row)) continue;
                const int64_t amount = s * parse_amount(row.amount);
                // The name is resolved before the zero test, so a strict build raises on an
                // unknown ledger even in a row without an amount.
                const int64_t ledger = r.ledger(row.ledger);
                if (amount == 0 && !lenient) continue;
                rows.push_back(entry_of(ledger, amount, row));
            }

            // The party balances the voucher: items of 1000.00 and tax of 180.00 on a sale are
            // -100000 and -18000, which leaves the party +118000.
            party.amount = -sales.amount;
            for (const Entry& e : rows) party.amount -= e.amount;

            // The invoice's own bill, alone, is the invoice: it follows the total.
            if (party.bills.size() == 1 && party.bills[0].kind == "New Ref") party.bills[0].amount = party.amount;
            int64_t billed = 0;
            for (const BillAlloc& bill : party.bills) billed += bill.amount;
            // Two bills of 600.00 and 580.00 on an invoice that has since dropped to 1062.00 give
            // 118000 against 106200, and the strict build raises.
            if (billed != party.amount) {
                if (!lenient && !party.bills.empty()) {
                    // Shown as the invoice reads: a purchase's credit as a plain amount.
                    const int64_t sign = party.amount < 0 ? -1 : 1;
                    throw std::runtime_error("Party bill-wise allocations (" + fmt_amount(sign * billed) +
                                             ") do not match the invoice total (" +
                                             fmt_amount(sign * party.amount) + ") - Alt+B");
                }
                // Reached with a mismatch in a lenient build, where the preview goes on without
                // the bills, or with no bills at all, where it changes nothing.
                party.bills.clear();
            }

            // The party goes first; bill_popup relies on this when it takes the first entry of the
            // party's ledger as the total.
            v.entries.push_back(std::move(party));
            if (sales.ledger != 0 || !sales.inv.empty()) v.entries.push_back(std::move(sales));
            for (Entry& e : rows) v.entries.push_back(std::move(e));
        }
        break;

    case EntryMode::stock_journal:
    case EntryMode::physical_stock:
        for (const ItemLine& row : items) {
            InvLine line;
            if (row.item.empty() || !r.inv_line(row, v.date, line)) continue;
            // A physical count carries quantities, so any amount in the row is dropped.
            if (mode == EntryMode::physical_stock) line.amount = 0;
            v.inv.push_back(line);
        }
        break;

    case EntryMode::double_entry:
        for (const LedgerLine& row : lines) {
            if (row.ledger.empty()) continue;
            const int64_t a = parse_amount(row.amount);
            // Any side but "Cr" makes a debit, and no balancing entry is added in this mode.
            v.entries.push_back(entry_of(r.ledger(row.ledger), row.side == "Cr" ? -a : a, row));
        }
        break;

    case EntryMode::single_entry: {
        // In a Receipt or Contra the rows are credits and the account is debited; otherwise it is
        // the reverse. Receipt rows of 300.00 and 200.00 become -30000 and -20000, and the account
        // gets +50000.
        const int64_t s = (base == "Receipt" || base == "Contra") ? -1 : 1;
        int64_t sum = 0;
        for (const LedgerLine& row : lines) {
            if (row.ledger.empty()) continue;
            const int64_t a = s * parse_amount(row.amount);
            // A particular without an amount is no entry.
            if (a == 0 && row.inv.empty() && !lenient) continue;
            v.entries.push_back(entry_of(r.ledger(row.ledger), a, row));
            sum += a;
        }
        Entry account;
        account.ledger = r.ledger(account_text);
        account.amount = -sum;
        v.entries.push_back(std::move(account));
        break;
    }

    case EntryMode::payroll: {
        int64_t sum = 0;
        for (const PayLine& row : pay_lines) {
            if (row.employee.empty() && row.pay_head.empty()) continue;
            const Ledger* head = b.ledger_by_name(row.pay_head);
            const CostCentre* employee = b.cost_centre_by_name(row.employee);
            if (!head || !employee) {
                if (!lenient) throw std::runtime_error("Select employee and pay head on every line");
                // A lenient build can do without the employee but not the pay head, which supplies
                // the entry's ledger.
                if (!head) continue;
            }
            int64_t a = parse_amount(row.amount);
            // Deductions count against earnings: 20000.00 earned and 1500.00 deducted sum to
            // 1850000, and the account is credited with 18500.00.
            if (head->payhead_type.find("Deduction") != std::string::npos) a = -a;
            Entry e;
            e.ledger = head->id;
            e.amount = a;
            // The whole amount goes to the employee, who is kept as a cost centre.
            if (employee) e.cc_allocs.push_back(CcAlloc{employee->id, a});
            v.entries.push_back(std::move(e));
            sum += a;
        }
        Entry account;
        account.ledger = r.ledger(account_text);
        account.amount = -sum;
        v.entries.push_back(std::move(account));
        break;
    }
    }
    return v;
}

void VoucherScreen::accept()
{
    try {
        Voucher v = build_voucher(false);
        // Cost-centre amounts are stored as typed, so each is turned to its entry's sign here:
        // 500.00 on a Receipt row is 50000 against an entry of -50000 and becomes -50000.
        for (Entry& e : v.entries)
            for (CcAlloc& cc : e.cc_allocs)
                if ((cc.amount > 0) != (e.amount > 0)) cc.amount = -cc.amount;
        // The number shown when the voucher was begun, left as it was, is given again by the
        // saver inside its transaction: another copy of the program may have taken it since.
        if (v.id == 0 && !v.number.empty() && v.number == proposed_number) v.number.clear();

        // Both ends of the period are allowed.
        if (v.date < app->from || v.date > app->to)
            throw std::runtime_error("Date " + fmt_date(v.date) + " is outside the current period " +
                                     fmt_date(app->from) + " to " + fmt_date(app->to) +
                                     " (Alt+F2 to change the period)");
        std::string broken = validate_voucher(books(), v);
        if (!broken.empty()) {
            error_text = broken;
            return;
        }
        if (ctrl_a_down) {
            save(std::move(v));
            return;
        }
        // The callback holds a copy of the checked voucher, so that copy is what gets saved. It
        // can run after this try block has ended, which is why save() catches its own errors.
        app->confirm("Accept?", [this, v] { save(v); }, nullptr);
    } catch (const std::exception& e) {
        error_text = e.what();
    }
}

namespace {

// "   -  WARNING: Cash is negative (…)" for the first cash ledger of the saved
// voucher that its date leaves below zero; empty when none is.
std::string negative_cash_warning(Books& b, const Voucher& saved)
{
    for (const Entry& e : saved.entries) {
        if (!b.ledger_is_under(e.ledger, "Cash-in-Hand")) continue;
        const LedgerTotals t = ledger_totals(b, e.ledger, b.info.books_from, saved.date);
        // Totals run from the start of the books to the voucher's date: an opening of 1000.00,
        // debits of 500.00 and credits of 1800.00 warn of 300.00 Cr.
        if (t.opening + t.debit < t.credit)
            return "   -  WARNING: " + b.ledger_name(e.ledger) + " is negative (" +
                   fmt_amount(t.credit - t.opening - t.debit) + " Cr)";
    }
    return {};
}

}

void VoucherScreen::save(Voucher v)
{
    App& a = *app;
    try {
        Books& b = a.books;
        const int64_t id = save_voucher(b, v);
        a.sound(kSoundChime);
        // Read back because the saver may have given the number: accept() clears a proposed one
        // that was left unchanged.
        const Voucher saved = load_voucher(b, id);

        // A voucher dated later moves the books' current date forward, and the period's end with
        // it if needed; an earlier one never moves them back.
        if (saved.date > b.today) {
            b.today = saved.date;
            b.meta_set("today", std::to_string(saved.date));
            if (a.to < saved.date) a.to = saved.date;
        }

        const VoucherType* t = b.vtype_by_id(saved.vtype);
        const std::string type_name = t ? t->name : base;
        const bool print_after = t && t->print_after;
        std::string message = std::string(altering ? "Altered " : "Saved ") + type_name + " No. " +
                              (saved.number.empty() ? std::string("(blank)") : saved.number);
        if ((mode == EntryMode::single_entry || mode == EntryMode::double_entry) && opt("negcash", true))
            message += negative_cash_warning(b, saved);
        // The message is flagged by finding the word "WARNING" in it, so that word in
        // negative_cash_warning must stay as it is.
        a.status(message, message.find("WARNING") != std::string::npos);
        // Stock and accounting vouchers remember their last type under separate keys.
        b.meta_set(std::string("cfg.last_vtype.") + (is_inventory_base(base) ? "inv" : "acc"), type_name);

        if (altering) {
            a.pop();
        } else {
            // The next voucher starts on the date just typed, or on the books' current date if
            // that text parses to 0.
            int date = parse_typed_date(date_text, b.today);
            if (date == 0) date = b.today;
            // Copied before start() and put back after it, so a run of vouchers keeps its sales
            // ledger and account whatever start() sets.
            const std::string keep_sales = sales_ledger_text;
            const std::string keep_account = account_text;
            lines.clear();
            items.clear();
            pay_lines.clear();
            party_bills.clear();
            party_bills_set = false;
            party_text.clear();
            ref_text.clear();
            ref_date_text.clear();
            narration_text.clear();
            addl_cost_text.clear();
            rcm = false;
            eco_gstin.clear();
            ship_name.clear();
            ship_address.clear();
            ship_state.clear();
            ship_gstin.clear();
            start(type_name, date);
            if (!keep_sales.empty()) sales_ledger_text = keep_sales;
            if (!keep_account.empty()) account_text = keep_account;
            changed = false;
            altering = false;
            error_text.clear();
            scroll = 0;
            focused_id.clear();
            first_field();
        }
        // Uses locals alone, since by now the screen has been popped or cleared for the next
        // voucher.
        if (print_after) print_voucher_by_id(a, id);
    } catch (const std::exception& e) {
        // If save_voucher raises, none of the clearing above has run, so the typed voucher is
        // still there to correct.
        error_text = e.what();
        a.repaint();
    }
}
