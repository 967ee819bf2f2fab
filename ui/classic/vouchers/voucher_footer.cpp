// What the voucher screen shows of its figures while a voucher is typed: the
// totals footer by entry mode, the "Cur Bal: " text of a ledger before and
// after this voucher, and the heading band over ledger-row tables. The
// footer's texts are worked out by footer_texts and only drawn here.
#include "ui/classic/vouchers/voucher_screen.h"

#include <algorithm>

#include "app/app.h"
#include "app/painter.h"
#include "app/palette.h"
#include "core/balances.h"
#include "core/books.h"
#include "util/money.h"
#include "util/typed_values.h"

namespace {

// The footer's width: the screen's less a margin, as on a full screen when narrow.
int footer_width(int screen_w)
{
    const int w = screen_w - 12;
    // A screen of 412 leaves 400 and is laid out as 1150, while one of 413 keeps its own 401.
    // paint_extra and heading_widths repeat the 401 test with the full 1162, so the three have to
    // change together.
    return w < 401 ? 1150 : w;
}

// A balance as "0.00", or its magnitude with " Dr" or " Cr".
std::string balance_words(int64_t b)
{
    // Zero belongs to neither side; without this test it would read as a credit.
    if (b == 0) return "0.00";
    return fmt_amount(b < 0 ? -b : b) + (b > 0 ? " Dr" : " Cr");
}

Colour colour_of(FooterText::Tone tone)
{
    switch (tone) {
    case FooterText::secondary: return Palette::text_secondary;
    case FooterText::alert: return Palette::error;
    default: return Palette::text;
    }
}

}

// Returns texts already placed in screen coordinates, so paint_extra can draw them without adding
// an offset. The sums are made afresh from the typed rows at each call.
std::vector<FooterText> VoucherScreen::footer_texts(const Rect& r) const
{
    const int w = footer_width(r.width());
    const int y = r.top + footer_top + 4;
    const int x0 = r.left;
    std::vector<FooterText> out;
    auto add = [&](int x, int dy, int width, std::string text, char align, FooterText::Tone tone) {
        out.push_back(FooterText{x0 + x, y + dy, width, std::move(text), align, tone});
    };

    switch (mode) {
    case EntryMode::single_entry: {
        int64_t sum = 0;
        for (const LedgerLine& row : lines) sum += parse_amount(row.amount);
        add(w - 30 - 170, 0, 170, fmt_amount(sum), 'r', FooterText::normal);
        break;
    }
    case EntryMode::double_entry: {
        int64_t dr = 0, cr = 0;
        for (const LedgerLine& row : lines) {
            // An amount left on a row without a ledger must not unbalance the voucher. A side
            // other than exactly "Cr", an empty one included, adds to the debit.
            if (row.ledger.empty()) continue;
            (row.side == "Cr" ? cr : dr) += parse_amount(row.amount);
        }
        add(w - 380, 0, 170, fmt_amount(dr), 'r', FooterText::normal);
        add(w - 190, 0, 170, fmt_amount(cr), 'r', FooterText::normal);
        // The side named is the heavier one: 500.00 debit against 300.00 credit shows "Difference:
        // 200.00 Dr".
        if (dr != cr)
            add(16, 0, 400, "Difference: " + fmt_amount(dr > cr ? dr - cr : cr - dr) + (dr > cr ? " Dr" : " Cr"), 'l',
                FooterText::alert);
        break;
    }
    case EntryMode::invoice: {
        Books& b = books();
        const bool inventory = is_inventory_base(base);
        double qty = 0;
        for (const ItemLine& it : items)
            if (!it.item.empty()) qty += leading_number(it.qty);
        // The first quantity cell lends its position, so the total stands under the Quantity
        // column. The length test keeps size() - 4 from wrapping below zero on short ids. With no
        // such cell, as in an accounting invoice, the quantity is left out.
        for (const Cell& c : cells) {
            if (c.id.size() < 4 || c.id.compare(c.id.size() - 4, 4, ":qty") != 0) continue;
            if (qty != 0) out.push_back(FooterText{c.value_x, y, c.width, fmt_qty(qty), 'c', FooterText::normal});
            break;
        }

        int64_t total = items_total(-1);
        if (!inventory)
            for (const LedgerLine& row : lines)
                if (line_counts(row)) total += parse_amount(row.amount);
        add(w - 300, 0, 290, "Total: " + fmt_amount(total), 'r', FooterText::normal);
        if (inventory) break;

        int64_t tax = 0;
        int64_t taxable = items_total(-1);
        // Splits the ledger rows: duty ledgers are tax, and charges liable to GST raise the
        // taxable value. Items of 1000.00, liable freight of 100.00 and two tax rows of 99.00 give
        // Taxable 1100.00, Tax 198.00 and Total 1298.00. A round-off goes into the Total alone,
        // and an accounting invoice takes its remaining rows as taxable.
        for (const LedgerLine& row : lines) {
            const Ledger* l = line_counts(row) ? b.ledger_by_name(row.ledger) : nullptr;
            if (!l) continue;
            if (!l->duty_head.empty())
                tax += parse_amount(row.amount);
            else if (!l->roundoff && (accounting_invoice || l->gst_applicable))
                taxable += parse_amount(row.amount);
        }
        add(w - 440, 30, 430, "Taxable Value: " + fmt_amount(taxable) + "     Tax: " + fmt_amount(tax), 'r',
            FooterText::secondary);

        if (const int64_t diff = typed_tax_difference(); diff != 0)
            add(380, 0, std::max(w - 690, 120), "Tax vs computed: " + fmt_amount(diff), 'r', FooterText::alert);

        const Ledger* party = b.ledger_by_name(party_text);
        if (party && party->billwise && feature_on(b, "billwise"))
            add(16, 0, 360,
                party_bills_set ? "Bill-wise: " + std::to_string(party_bills.size()) + " allocation(s)  (Alt+B)"
                                : std::string("Bill-wise: New Ref (Alt+B to change)"),
                'l', FooterText::secondary);
        break;
    }
    case EntryMode::stock_journal:
        // Sides 1 and 2 are those layout_item_table gives to the source and destination sections.
        add(16, 0, 600,
            "Consumption: " + fmt_amount(items_total(1)) + "     Production: " + fmt_amount(items_total(2)), 'l',
            FooterText::normal);
        break;
    case EntryMode::physical_stock:
        break;
    case EntryMode::payroll: {
        Books& b = books();
        int64_t net = 0;
        for (const PayLine& row : pay_lines) {
            const int64_t a = parse_amount(row.amount);
            const Ledger* head = b.ledger_by_name(row.pay_head);
            // The condition is evaluated before the +=, so 20000.00 of earnings and a deduction of
            // 1800.00 give 18200.00. A pay head that isn't found counts as an earning.
            net += head && head->payhead_type.find("Deduction") != std::string::npos ? -a : a;
        }
        add(w - 200, 0, 170, fmt_amount(net), 'r', FooterText::normal);
        add(16, 0, 300, "Net payable from account", 'l', FooterText::secondary);
        break;
    }
    }
    return out;
}

void VoucherScreen::paint_extra(Painter& p, const Rect& r)
{
    paint_row_notes(p, r);
    const int screen_w = r.width() - 12 < 401 ? 1162 : r.width();
    const int y = r.top + footer_top;
    // The row notes are painted first so that this fill covers what runs into the footer. The
    // height is held at zero when the window ends above it.
    p.fill(r.left, y, screen_w, std::max(r.bottom - y, 0), Palette::page);
    p.hline(r.left, r.left + screen_w, y, Palette::border);
    p.hline(r.left, r.left + screen_w, y + 28, Palette::border);
    for (const FooterText& t : footer_texts(r))
        p.text(t.x, t.y, t.width, 22, t.text, colour_of(t.tone), kFontBody, t.align);
}

std::string VoucherScreen::balance_text(int64_t ledger) const
{
    // A role that may not read the books sees no balances while entering.
    if (!app->can("view_reports")) return {};
    Books& b = books();
    // The end date lies far ahead, so the figure isn't cut off at the voucher's own date. Debits
    // are positive here, as in Entry::amount, which is why entries can be added and subtracted
    // directly.
    const LedgerTotals t = ledger_totals(b, ledger, b.info.books_from, 30000101);
    int64_t before = t.opening + t.debit - t.credit;

    // The saved voucher's own entries are in the books' figure only while it counts
    // as posted: an accounting voucher, neither optional nor cancelled, and not
    // post-dated beyond the current date.
    if (altering && !voucher.optional && !voucher.cancelled) {
        const VoucherType* own = b.vtype_by_id(own_type_id != 0 ? own_type_id : voucher.vtype);
        const bool posted = own && is_accounting_base(own->base) && !(voucher.postdated && voucher.date > b.today);
        // Takes the saved entries back out, or altering would count the voucher twice. With
        // 1500.00 Dr in the books, 500.00 of it from this voucher, and 700.00 typed now, the text
        // goes from 1000.00 Dr to 1700.00 Dr.
        if (posted)
            for (const Entry& e : voucher.entries)
                if (e.ledger == ledger) before -= e.amount;
    }

    int64_t change = 0;
    for (const Entry& e : preview.entries)
        if (e.ledger == ledger) change += e.amount;

    std::string text = "Cur Bal: " + balance_words(before);
    if (change != 0) text += "  \xE2\x86\x92  " + balance_words(before + change);
    return text;
}

// In 1162 with left-aligned columns at 12 and 400 and a right-aligned last one at 700, the widths
// are 376, 288 and 420. A column before the last takes the room up to its neighbour less 12, or a
// fixed 170 when right-aligned; the last runs to near the right edge.
std::vector<int> heading_widths(int screen_w, const std::vector<HeadingColumn>& columns)
{
    const int W = screen_w - 12 < 401 ? 1162 : screen_w;
    std::vector<int> widths;
    for (size_t i = 0; i < columns.size(); ++i) {
        const HeadingColumn& c = columns[i];
        const bool last = i + 1 == columns.size();
        int width;
        if (!last)
            width = c.align == 'r' ? 170 : std::max(columns[i + 1].x - c.x - 12, 40);
        else
            width = c.align == 'r' ? W - 42 - c.x : std::max(W - 34 - c.x, 40);
        widths.push_back(width);
    }
    return widths;
}

void VoucherScreen::paint_headings(Painter& p, int y, const std::vector<HeadingColumn>& columns) const
{
    const int w = footer_width(body.width());
    p.fill(body.left, y + 1, w, 24, Palette::soft);
    const std::vector<int> widths = heading_widths(body.width(), columns);
    for (size_t i = 0; i < columns.size(); ++i)
        p.text(columns[i].x, y + 2, widths[i], 22, columns[i].label, Palette::text_secondary, kFontSmallBold,
               columns[i].align);
    p.hline(body.left, body.left + w, y + 25, Palette::border);
}
