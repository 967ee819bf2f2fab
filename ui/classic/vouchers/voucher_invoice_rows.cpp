// The ledger rows under an invoice's items (charges, discounts, taxes,
// round-off; the whole body of an accounting invoice), the reverse-charge
// switch, the e-commerce operator's GSTIN and the taxable value per HSN/SAC
// and GST rate.
#include <cmath>
#include <stdexcept>

#include "app/app.h"
#include "core/books.h"
#include "core/gst.h"
#include "core/gstin.h"
#include "ui/classic/vouchers/voucher_pickers.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/money.h"
#include "util/text.h"

// Reads the columns built by layout_item_table, so that has to run first. It also edits lines; the
// cells it adds capture row indexes, which hold until rows are inserted or removed again.
void VoucherScreen::layout_invoice_rows(std::vector<Cell>& out, int& y)
{
    Books& b = books();
    const int W = content_width();
    y += 8;
    if (!accounting_invoice) {
        charges_head_y = y;
        y += 22;
    } else {
        charges_head_y = 0;
    }
    charges_top = y;

    // The user's rows end in one empty row.
    int last_user = -1;
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].auto_line) last_user = int(i);
    // The empty row goes in before the cells are made, since a later insert would shift the
    // indexes they capture. It follows the last user row: Freight, CGST (auto), SGST (auto)
    // becomes Freight, empty, CGST, SGST.
    if (last_user < 0)
        lines.insert(lines.begin(), LedgerLine{});
    else if (!lines[size_t(last_user)].ledger.empty())
        lines.insert(lines.begin() + last_user + 1, LedgerLine{});

    const ItemColumn* amt = find_column("amt");
    const int amt_x = amt ? amt->x : W - 160;
    const int amt_w = amt ? amt->width : 140;
    // Lets the name cell end 14 short of the third column: with that at 730, L is 700 and the cell
    // runs from 46 to 716.
    int L = columns.size() <= 2 ? 300 : columns[2].x - 30;
    if (accounting_invoice) L = W - 420;

    const bool hsnrows = !accounting_invoice && opt("hsnrows", true);
    size_t hsn_count = 0;
    bool hsn_counted = false;

    auto row_cells = [&](size_t i) {
        LedgerLine& row = lines[i];
        const std::string p = "x" + std::to_string(i) + ":";
        Cell& led = add_cell(out, p + "led", CELL_LIST, 46, y, L - 30, [this, i] { return lines[i].ledger; },
                             [this, i](const std::string& s) { set_line_ledger(i, s); }, 'l');
        led.create_kind = "ledger";
        led.list_title = accounting_invoice ? "List of Ledger Accounts (Particulars)" : "Taxes, Discounts, Freight, Round Off";
        led.list = [this] {
            return ledger_choices(*this, [this](const Ledger& l) {
                const Books& bk = books();
                if (accounting_invoice)
                    return l.grp != 0 && !bk.group_is_under(l.grp, "Sundry Debtors") &&
                           !bk.group_is_under(l.grp, "Sundry Creditors");
                if (l.roundoff) return true;
                for (const char* g : {"Duties & Taxes", "Direct Expenses", "Indirect Expenses", "Direct Incomes",
                                      "Indirect Incomes"})
                    if (bk.group_is_under(l.grp, g)) return true;
                return false;
            });
        };
        if (row.auto_line) {
            led.focusable = false;
        } else {
            led.group = "extra";
            led.end_of_list = true;
        }
        if (!row.ledger.empty()) {
            Cell& a = add_cell(out, p + "amt", CELL_AMOUNT, amt_x, y, amt_w, [this, i] { return lines[i].amount; },
                               [this, i](const std::string& s) { set_extra_amount(i, s); }, 'r');
            a.after_commit = [this, i] { cc_popup(int(i)); };
        }
        y += 22;
        if (!hsnrows) return;
        const Ledger* l = b.ledger_by_name(row.ledger);
        if (!l || l->duty_head.empty() || l->duty_head == "Cess" || !tax_line_applies(row)) return;
        if (!hsn_counted) {
            hsn_count = hsn_summary().size();
            hsn_counted = true;
        }
        // Leaves 17 for each HSN and rate row under a tax row, so 51 for three; a single one needs
        // no split and gets no room.
        if (hsn_count > 1) y += 17 * int(hsn_count);
    };

    // The user's rows come above the computed ones whatever their order in lines, while the cell
    // ids keep the index in lines.
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].auto_line) row_cells(i);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].auto_line && tax_line_applies(lines[i])) row_cells(i);

    rcm_y = 0;
    if (rcm_applies()) {
        rcm_y = y + 6;
        Cell& c = add_cell(out, "rcm", CELL_YESNO, 230, y + 6, 60, [this] { return std::string(rcm ? "Yes" : "No"); },
                           [this](const std::string& s) { set_rcm(s); }, 'l');
        c.label = "Reverse Charge (RCM)";
        c.label_x = 46;
        y += 30;
    }
    if (feature_on(b, "eco") && (base == "Sales" || base == "Credit Note")) {
        Cell& c = add_cell(out, "eco", CELL_LIST_FREE, 230, y + 4, 200, [this] { return eco_gstin; },
                           [this](const std::string& s) { set_eco_gstin(s); }, 'l');
        c.label = "E-commerce operator GSTIN";
        c.label_x = 46;
        c.caps = true;
        c.list_title = "E-commerce Operators";
        c.list = [this] { return eco_operator_choices(*this); };
        y += 28;
    }
}

void VoucherScreen::set_extra_amount(size_t index, const std::string& text)
{
    if (index >= lines.size()) return;
    LedgerLine& row = lines[index];
    const std::string t = text.empty() ? std::string() : fmt_amount(parse_amount(text), true);
    // Clearing a computed row hands it back to recompute, whereas clearing a user's row below
    // counts as a typed choice and sets amount_fixed.
    if (t.empty() && row.auto_line) {
        row.amount_fixed = false;
        row.amount.clear();
        recompute();
        return;
    }
    if (t.empty()) {
        if (!row.amount.empty()) {
            row.amount_fixed = true;
            row.amount.clear();
        }
        return;
    }
    // Leaving the cell with the same figure doesn't fix it. The text was put in the standard form
    // above so that 100 and 100.00 compare alike.
    if (t != row.amount) row.amount_fixed = true;
    row.amount = t;
}

void VoucherScreen::set_rcm(const std::string& text)
{
    const bool now = text == "Yes";
    // An unchanged answer must not drop tax amounts typed by hand, as the loop below does. After a
    // real change those amounts no longer hold, so the tax rows are released for recompute while
    // other charges keep theirs.
    if (now == rcm) return;
    rcm = now;
    Books& b = books();
    for (LedgerLine& row : lines) {
        const Ledger* l = b.ledger_by_name(row.ledger);
        if (l && !l->duty_head.empty()) row.amount_fixed = false;
    }
    recompute();
}

std::string VoucherScreen::rcm_tax_text() const
{
    VoucherGst g;
    try {
        // An exception from a voucher that is still half typed ends in zero figures instead of
        // reaching the caller.
        g = reverse_charge_gst(books(), build_voucher(true));
    } catch (const std::exception&) {
        g = VoucherGst{};
    }
    auto mag = [](int64_t a) { return fmt_amount(a < 0 ? -a : a); };
    // A nonzero IGST selects the IGST text; otherwise CGST and SGST are shown, even at zero.
    const std::string amounts = g.igst != 0 ? "IGST " + mag(g.igst) : "CGST " + mag(g.cgst) + "   SGST " + mag(g.sgst);
    const bool buying = base == "Purchase" || base == "Debit Note";
    return std::string("Tax on reverse charge (paid by the ") +
           (buying ? "company, shown in GSTR-3B 3.1(d) and ITC 4A(3)" : "buyer, GSTR-1 4B") + "):  " + amounts;
}

// Spaces go and a to z become capitals before the check. An empty text clears the field; a failed
// check throws before the assignment, so the former GSTIN stays.
void VoucherScreen::set_eco_gstin(const std::string& text)
{
    std::string g;
    for (char c : text)
        if (c != ' ') g += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    if (g.empty()) {
        eco_gstin.clear();
        return;
    }
    if (!gstin_check_ok(g)) throw std::runtime_error("Not a valid GSTIN of the e-commerce operator");
    eco_gstin = g;
}

// Sums the taxable value by HSN and rate. Items go first because charges without a rate are then
// spread over the rows.
std::vector<HsnRow> VoucherScreen::hsn_summary() const
{
    Books& b = books();
    const int d = voucher_date();
    std::vector<HsnRow> rows;
    auto add = [&rows](const std::string& hsn, double rate, int64_t amount) {
        // Rates are doubles, so the comparison allows for rounding. Rows keep the order of first
        // appearance.
        for (HsnRow& r : rows)
            if (r.hsn == hsn && std::fabs(r.rate - rate) < 1e-9) {
                r.taxable += amount;
                return;
            }
        rows.push_back(HsnRow{hsn, rate, amount});
    };
    for (const ItemLine& it : items) {
        if (it.item.empty() || it.side != 0) continue;
        const Item* item = b.item_by_name(it.item);
        add(item ? item_hsn(*item, d) : std::string(), item ? item_gst_rate(*item, d) : 0, parse_amount(it.amount));
    }
    int64_t T = 0;
    for (const HsnRow& r : rows) T += r.taxable;

    for (const LedgerLine& row : lines) {
        const Ledger* l = b.ledger_by_name(row.ledger);
        if (!l || row.amount.empty() || !l->duty_head.empty() || l->roundoff || !l->gst_applicable) continue;
        const int64_t a = parse_amount(row.amount);
        const double r = ledger_gst_rate(*l, d);
        if (r > 0) {
            add(ledger_hsn(*l, d), r, a);
        } else if (T != 0) {
            // A charge without its own rate is shared by value. With rows of 1000.00 and 3000.00,
            // T is 4000.00 and a charge of 400.00 adds 100.00 and 300.00. The division by 100
            // turns paise into the rupees that to_paise expects. With T at zero the charge is left
            // out, which also avoids dividing by zero.
            for (HsnRow& h : rows) h.taxable += to_paise(double(h.taxable) * double(a) / double(T) / 100.0);
        }
    }
    return rows;
}
