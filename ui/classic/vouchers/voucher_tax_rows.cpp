// An invoice's charge and tax rows and the one pass that brings computed
// amounts up to date. Charge rows (discount, labour, freight) are put in for
// new invoices only; tax and round-off rows are marked automatic on every
// opening, so their amounts follow the items until the user types one.
// Amounts the user typed (amount_fixed) are never overwritten.
#include "ui/classic/vouchers/voucher_screen.h"

#include "app/app.h"
#include "core/books.h"
#include "core/gst.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

void VoucherScreen::add_tax_lines(bool is_new)
{
    const VoucherType* t = vtype();
    if (!t || mode != EntryMode::invoice || is_inventory_base(base)) return;
    Books& b = books();
    const bool gst = feature_on(b, "gst");

    std::vector<std::string> automatic;
    for (const InvoiceLedger& slot : b.invoice_ledgers()) {
        if (!slot.on || slot.ledger == 0) continue;
        if (!gst && (slot.key == "cgst" || slot.key == "sgst" || slot.key == "igst")) continue;
        const std::string name = b.ledger_name(slot.ledger);
        if (name.empty()) continue;
        if (slot.tax) {
            automatic.push_back(name);
            continue;
        }
        if (!is_new) continue;
        bool present = false;
        for (const LedgerLine& row : lines) present = present || lower(row.ledger) == lower(name);
        if (present) continue;
        size_t at = 0;
        while (at < lines.size() && !lines[at].ledger.empty() && !lines[at].auto_line) ++at;
        LedgerLine row;
        row.ledger = name;
        lines.insert(lines.begin() + std::ptrdiff_t(at), std::move(row));
    }
    for (const std::string* name : {&t->tax_cgst, &t->tax_sgst, &t->tax_igst, &t->tax_round})
        if (!name->empty()) automatic.push_back(*name);

    for (const std::string& name : automatic) {
        const Ledger* l = b.ledger_by_name(name);
        if (!l) continue;
        bool found = false;
        for (LedgerLine& row : lines)
            if (lower(row.ledger) == lower(l->name)) {
                row.auto_line = true;
                found = true;
            }
        if (found) continue;
        LedgerLine row;
        row.ledger = l->name;
        row.auto_line = true;
        lines.push_back(std::move(row));
    }
}

bool VoucherScreen::tax_line_applies(const LedgerLine& row) const
{
    Books& b = books();
    const Ledger* l = b.ledger_by_name(row.ledger);
    if (!l) return false;
    const std::string& head = l->duty_head;
    if (head.empty()) return true;
    if (head == "Cess") return parse_amount(row.amount) != 0;

    // The place of supply follows the party; a ship-to state is the consignee's address only.
    const Ledger* party = b.ledger_by_name(party_text);
    if (!party) return false;
    const bool inter = is_interstate(b, party->id, voucher_date());
    if (head == "IGST") return inter;
    if (head == "CGST" || head == "SGST/UTGST" || head == "SGST") return !inter;
    return true;
}

Voucher VoucherScreen::tax_basis() const
{
    // The place of supply follows the party: the consignee's state takes no part.
    Voucher v = build_voucher(true);
    v.ship_state.clear();
    return v;
}

bool VoucherScreen::line_counts(const LedgerLine& row) const
{
    return !row.ledger.empty() && (!row.auto_line || tax_line_applies(row));
}

void VoucherScreen::recompute()
{
    // Item amounts follow quantity, rate and discount.
    for (ItemLine& it : items) {
        if (it.item.empty() || it.qty.empty() || it.amount_fixed) continue;
        const double rupees = leading_number(it.qty) * (double(parse_amount(it.rate)) / 100.0) *
                              (1.0 - leading_number(it.disc) / 100.0);
        it.amount = fmt_amount(to_paise(rupees), true);
    }

    // What a Manufacturing Journal produces costs what it consumed, plus the additional cost.
    if (mode == EntryMode::stock_journal && base == "Manufacturing Journal") {
        double consumed = 0;  // rupees
        double produced = 0;
        for (const ItemLine& it : items) {
            if (it.item.empty()) continue;
            if (it.side == 1) consumed += double(parse_amount(it.amount)) / 100.0;
            if (it.side == 2) produced += leading_number(it.qty);
        }
        if (produced > 0) {
            const double unit = consumed * (1.0 + leading_number(addl_cost_text) / 100.0) / produced;
            for (ItemLine& it : items) {
                if (it.item.empty() || it.side != 2 || it.amount_fixed) continue;
                it.rate = fmt_rupees(unit);
                it.amount = fmt_amount(to_paise(leading_number(it.qty) * unit), true);
            }
        }
    }

    // An invoice's automatic tax rows and its round-off.
    if (mode != EntryMode::invoice || is_inventory_base(base)) return;
    Books& b = books();
    const Voucher built = tax_basis();
    for (size_t i = 0; i < lines.size(); ++i) {
        LedgerLine& row = lines[i];
        if (row.amount_fixed) continue;
        const Ledger* l = b.ledger_by_name(row.ledger);
        if (!l) continue;
        if (!l->duty_head.empty()) {
            row.amount = fmt_amount(tax_on_voucher(b, built, l->id), true);
        } else if (l->roundoff) {
            int64_t total = items_total(-1);
            for (size_t j = 0; j < lines.size(); ++j)
                if (j != i && line_counts(lines[j])) total += parse_amount(lines[j].amount);
            // Whole rupees, halves away from zero.
            const int64_t rounded = (total >= 0 ? (total + 50) / 100 : -((50 - total) / 100)) * 100;
            row.amount = fmt_amount(rounded - total, true);
        }
    }
}

void VoucherScreen::release_computed_rows()
{
    if (mode != EntryMode::invoice || is_inventory_base(base)) return;
    Books& b = books();
    for (LedgerLine& row : lines)
        if (row.auto_line && parse_amount(row.amount) != 0 && !tax_line_applies(row)) row.auto_line = false;

    // Taxes first, then the round-off that adds them up.
    for (const bool duty : {true, false}) {
        std::vector<std::pair<size_t, std::string>> saved;
        for (size_t i = 0; i < lines.size(); ++i) {
            LedgerLine& row = lines[i];
            const Ledger* l = row.auto_line ? b.ledger_by_name(row.ledger) : nullptr;
            if (!l || l->duty_head.empty() == duty) continue;
            saved.emplace_back(i, row.amount);
            row.amount_fixed = false;
        }
        recompute();
        for (const auto& [i, amount] : saved) {
            if (parse_amount(lines[i].amount) == parse_amount(amount)) continue;
            lines[i].amount = amount;
            lines[i].amount_fixed = true;
        }
    }
}

int64_t VoucherScreen::typed_tax_difference() const
{
    if (mode != EntryMode::invoice || is_inventory_base(base)) return 0;
    Books& b = books();
    const Voucher built = tax_basis();
    int64_t diff = 0;
    for (const LedgerLine& row : lines) {
        if (!row.auto_line || !row.amount_fixed || !line_counts(row)) continue;
        const Ledger* l = b.ledger_by_name(row.ledger);
        if (!l || l->duty_head.empty()) continue;
        diff += parse_amount(row.amount) - tax_on_voucher(b, built, l->id);
    }
    return diff;
}
