// What the voucher screen draws around its cells: the type badge, the
// weekday, balances and party lines under the header, the column heads, notes
// in the item rows (links, due dates, book stock, negative stock), the
// reverse-charge tax line, the taxable value and notes beside ledger rows.
// Painting computes no stored amount.
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/app.h"
#include "app/painter.h"
#include "core/books.h"
#include "core/gst.h"
#include "core/stock.h"
#include "ui/classic/menus/gateway.h"
#include "ui/classic/vouchers/voucher_pickers.h"
#include "ui/classic/vouchers/voucher_screen.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text.h"
#include "util/typed_values.h"

namespace {

// Adds a part to a note with two spaces between parts. An empty part changes nothing and the first
// part gets no leading gap, so callers can pass optional text without testing it.
void join(std::string& note, const std::string& part)
{
    if (part.empty()) return;
    if (!note.empty()) note += "  ";
    note += part;
}

}

// Tries three sources, cheapest first: the item list's closing quantity, a figure this screen kept
// from an earlier paint, then a stock query. It is asked during painting, once for each row that
// may need a warning, so without the kept figures every repaint would query the stock again.
double VoucherScreen::stock_on_hand(int64_t item, int date) const
{
    // The item list's figures when they are for this date and current: nothing more is read.
    if (const std::optional<double> listed = listed_closing_qty(*app, item, date)) return *listed;
    Books& b = books();
    // Together these mark the state of the books. The change total moves with writes through this
    // connection, data_version with commits by other connections, and the open serial tells one
    // opened connection from another whose two counts happen to agree.
    const int64_t changes = b.db.total_changes(), version = b.db.scalar_int("PRAGMA data_version"),
                  connection = b.db.open_serial();
    for (const OnHand& h : m_on_hand)
        if (h.item == item && h.date == date && h.changes == changes && h.version == version &&
            h.connection == connection)
            return h.qty;
    // Figures of an older state can no longer match, so they go before a new one is added. Figures
    // of other items and dates in the same state stay, which lets a voucher with many rows keep
    // one for each.
    std::erase_if(m_on_hand, [&](const OnHand& h) {
        return h.changes != changes || h.version != version || h.connection != connection;
    });
    const double qty = stock_qty(b, item, 0, "", date);
    m_on_hand.push_back({item, date, changes, version, connection, qty});
    return qty;
}

// Builds the small text beside item row n: its links and due date, then the stock warning. A row
// past the end gives empty text, and a name that matches no item still shows its links but nothing
// that needs the item.
std::string VoucherScreen::item_note(size_t n) const
{
    if (n >= items.size()) return {};
    Books& b = books();
    const ItemLine& row = items[n];
    const Item* item = b.item_by_name(row.item);
    const Unit* unit = item ? b.unit_by_id(item->unit) : nullptr;
    const std::string symbol = unit ? unit->symbol : std::string();
    const int stock_date = parse_typed_date(date_text, today());

    std::string note;
    if (!row.tracking_no.empty()) note = "Tracking " + row.tracking_no;
    if (!row.order_no.empty()) join(note, "Order " + row.order_no);
    if (!row.due.empty()) note += "  Due " + row.due;
    if (!item) return note;
    // A stock count shows the book quantity alone: this returns instead of joining, so tracking,
    // order and due texts are dropped. The quantity is for the row's batch and godown, and a
    // godown name that is not found is passed as 0.
    if (mode == EntryMode::physical_stock) {
        const Godown* g = b.godown_by_name(row.godown);
        return "Book: " + fmt_qty(stock_qty(b, item->id, g ? g->id : 0, row.batch, stock_date), symbol);
    }
    // Only entries that can take stock out are checked. A voucher being altered is left out
    // because its saved quantities can already be part of the stock read from the books.
    const bool warn =
        opt("negwarn", true) && !altering && (mode == EntryMode::stock_journal || stock_direction(base) < 0);
    if (warn) {
        // The row's godown and batch are not passed on, so the comparison is with the item's
        // figure as a whole. With 5 on hand, a typed 8 warns and a typed 5 does not, since using
        // up the stock exactly is not negative.
        const double on_hand = stock_on_hand(item->id, stock_date);
        if (leading_number(row.qty) > on_hand) {
            // Zero is written out by hand instead of going through fmt_qty; trim removes the space
            // left when the item has no unit symbol.
            const std::string qty = on_hand == 0 ? trim("0 " + symbol) : fmt_qty(on_hand, symbol);
            join(note, "Stock " + qty + " - will go negative");
        }
    }
    return note;
}

// The order of steps matters: both relayouts can move cells, so they come before keep_in_view,
// which works out the scroll from cell positions, and the base class draws last with the final
// layout, preview and scroll.
void VoucherScreen::paint(Painter& p, const Rect& r)
{
    // A height of 200 or less counts as 640, so very small rectangles all ask for the same layout
    // instead of squeezing the rows.
    const int h = r.height() <= 200 ? 640 : r.height();
    body = r;
    if (!cells.empty() && h != view_height) relayout_keeping_focus();
    // A name too long for its cell takes a line under its row.
    std::vector<std::string> below;
    // Names are measured in the font and width of their own cells, with 4 pixels kept free. Rows
    // without a cell or without a name are passed over.
    for (size_t n = 0; n < items.size(); ++n) {
        const int ci = find_cell("i" + std::to_string(n) + ":item");
        if (ci >= 0 && !items[n].item.empty() &&
            p.text_width(items[n].item, cells[size_t(ci)].font) > cells[size_t(ci)].width - 4)
            below.push_back(items[n].item);
    }
    // A relayout is made only when the list of long names differs from the last paint; otherwise
    // every paint would lay out the screen again. The new list is stored first so that it is in
    // place when the layout runs.
    if (below != names_below) {
        names_below = std::move(below);
        relayout_keeping_focus();
    }
    // A half-typed voucher may not build. The exception stops here and an empty preview is used,
    // so the screen still paints while the user is typing.
    try {
        preview = build_voucher(true);
    } catch (const std::exception&) {
        preview = Voucher{};
    }
    keep_in_view();
    Editor::paint(p, r);
}

// Lays the cells out again without losing what is being typed. If the focused cell no longer
// exists afterwards, neither the focus nor the typed text is put back.
void VoucherScreen::relayout_keeping_focus()
{
    // Copies, not references: relayout() and focus() may change these members. The text, the fresh
    // mark and the caret are restored after focus(), so that nothing it sets in them replaces the
    // user's typing.
    const std::string had = focused_id;
    const std::u16string typed = edit;
    const bool was_fresh = fresh;
    const int at = caret;
    relayout();
    if (!had.empty() && find_cell(had) >= 0) {
        focus(had);
        edit = typed;
        fresh = was_fresh;
        caret = at;
    }
}

// The body scrolls so that the focused cell stands wholly above the footer
// (and its pick list has room beside or below it);
// on an invoice's ledger rows it goes on down to the last row (the taxes and
// the round-off under the row being typed), as far as the cell stays in view.
void VoucherScreen::keep_in_view()
{
    const Cell* c = focused_cell();
    // A fixed cell does not move with the scroll, so there is nothing to bring into view.
    if (!c || c->fixed) return;
    const int room = view_height - footer_height;  // rows are drawn above the footer
    // With so little height the rules below would work against each other, so the scroll stays as
    // it is.
    if (room < 120) return;
    // With a room of 400 and a cell at 500, 522 is past 398, so scroll becomes 124 and the cell's
    // lower edge lands on 398, 2 pixels above the footer.
    if (c->y + 22 - scroll > room - 2) scroll = c->y + 22 - room + 2;
    // Scrolls further down only, never back. With a room of 400, the body's end at 700 and the
    // cell at 500, the scroll is 302, the smaller of 302 and 470; the second bound keeps the cell
    // at least 30 pixels below the top.
    if (charges_top != 0 && c->y >= charges_top && body_end - scroll > room - 2)
        scroll = std::max(scroll, std::min(body_end - room + 2, c->y - 30));
    // An open pick list needs room from the cell's row down, beside or below
    // it, so that it covers none of the rows above.
    if (list_below_rows && focused_pick() && c->y - 3 - scroll > view_height - kListLeast)
        scroll = c->y - 3 - (view_height - kListLeast);
    // This comes after the downward rules, so a cell pushed above the top wins over them and gets
    // 30 pixels of the rows above it. Near the start of the body that would be negative, which the
    // next line turns into 0.
    if (c->y - scroll < 0) scroll = c->y - 30;
    if (scroll < 0) scroll = 0;
}

// Every height here is taken from y0, the top less the scroll, so badge, heads and rules move
// together with the cells.
void VoucherScreen::paint_body(Painter& p, const Rect& r)
{
    const int W = content_width();
    const int y0 = r.top - scroll;

    // Type badge.
    if (const VoucherType* t = vtype()) {
        // The badge width is reckoned at 8 pixels a byte of the name, not measured. "Sales" gives
        // a badge of 68 from 12 to 80, and "No." starts at 88; both widths must change together.
        const int len = int(t->name.size());
        p.fill(12, y0 + 6, 8 * len + 28, 22, Palette::accent);
        p.text(12, y0 + 6, 8 * len + 28, 22, t->name, Palette::on_accent, kFontBodyBold, 'c');
        p.text(8 * len + 48, y0 + 6, 30, 22, "No.", Palette::text_secondary, kFontBody, 'l');
    }

    // Weekday.
    if (const int d = parse_typed_date(date_text, today()); d != 0) {
        p.text(W - 200, y0 + 28, 180, 18, weekday_name(d), Palette::text_secondary, kFontSmall, 'r');
    }

    // The option covers more than balances: the party's GSTIN, the inter-state mark and the
    // ship-to line are drawn by the same call and disappear with it.
    if (opt("bal", true)) paint_info_lines(p, y0);

    // Body rule and column heads.
    p.hline(0, W, y0 + body_top, Palette::border);
    switch (mode) {
    case EntryMode::single_entry:
        paint_headings(p, y0 + body_top,
                       {{16, base == "Contra" ? "From (Cr)" : "Particulars", 'l'}, {W - 200, "Amount", 'r'}});
        break;
    case EntryMode::double_entry:
        paint_headings(p, y0 + body_top, {{16, "Particulars", 'l'}, {W - 380, "Debit", 'r'}, {W - 190, "Credit", 'r'}});
        break;
    case EntryMode::payroll:
        paint_headings(p, y0 + body_top,
                       {{16, "Employee", 'l'}, {300, "Pay Head", 'l'}, {W - 200, "Amount", 'r'}});
        break;
    // The modes with item tables end up here. An accounting invoice has plain ledger rows and gets
    // two fixed heads, while the others take theirs from the item columns and get none when there
    // are no columns.
    default:
        if (mode == EntryMode::invoice && accounting_invoice) {
            paint_headings(p, y0 + body_top,
                           {{16, "Particulars (expense / asset / income ledger, then GST)", 'l'}, {W - 160, "Amount", 'r'}});
        } else if (!columns.empty()) {
            // A stock journal has two tables on one screen, each with its own top, so the same
            // column heads are drawn twice.
            if (mode == EntryMode::stock_journal) {
                paint_column_heads(p, y0 + source_top, "Source (Consumption)");
                paint_column_heads(p, y0 + dest_top, "Destination (Production)");
            } else {
                paint_column_heads(p, y0 + body_top, "");
            }
        }
        break;
    }


    // Reverse-charge tax line.
    if (rcm_y != 0 && rcm)
        p.text(310, y0 + rcm_y, 700, 22, rcm_tax_text(), Palette::text_muted, kFontSmall, 'l');

    // Invoice charges heading and the taxable value.
    if (mode == EntryMode::invoice && !is_inventory_base(base) && charges_top != 0 && !accounting_invoice) {
        // Without a heading line charges_head_y is 0, and the rule then goes just above the first
        // charge row instead.
        p.hline(16, W - 16, y0 + (charges_head_y != 0 ? charges_head_y : charges_top) - 4, Palette::border);
        const int64_t total = items_total(-1);
        if (charges_head_y != 0 && total != 0) {
            // The total stands under the amount column so that it lines up with the row amounts.
            // If that column is not shown, a 140 wide place at the right edge is used.
            const ItemColumn* amt = find_column("amt");
            const int ax = amt ? amt->x : W - 160;
            const int aw = amt ? amt->width : 140;
            p.text(ax - 220, y0 + charges_head_y, 210, 22, "Taxable Value", Palette::text_secondary, kFontSmallBold, 'r');
            p.text(ax, y0 + charges_head_y, aw, 22, fmt_amount(total), Palette::text, kFontBodyBold, 'r');
        }
    }
}

// The option for balances also governs the GST rates, the HSN rows and the "(auto)" marks, because
// all of them are drawn by paint_ledger_notes.
void VoucherScreen::paint_row_notes(Painter& p, const Rect& r)
{
    if (!columns.empty() &&
        (mode == EntryMode::invoice || mode == EntryMode::stock_journal || mode == EntryMode::physical_stock))
        paint_item_notes(p, r);
    if (opt("bal", true)) paint_ledger_notes(p, r);
}

// Draws the lines under the header fields, placed by fixed steps below header_end. Names are
// looked up as typed, so a half-typed name that matches no ledger simply shows no line.
void VoucherScreen::paint_info_lines(Painter& p, int y0)
{
    Books& b = books();
    if (mode == EntryMode::single_entry || mode == EntryMode::payroll) {
        if (const Ledger* l = b.ledger_by_name(account_text))
            p.text(120, y0 + header_end + 22, 600, 18, balance_text(l->id), Palette::text_secondary, kFontItalic, 'l');
        return;
    }
    if (mode != EntryMode::invoice) return;
    // The GSTIN and the inter-state test are taken as on the voucher's date, so a back-dated
    // voucher shows what held then.
    const int d = voucher_date();
    if (const Ledger* l = b.ledger_by_name(party_text)) {
        std::string t = balance_text(l->id);
        const std::string gstin = ledger_gstin(*l, d);
        if (!gstin.empty()) t += "   GSTIN " + gstin;
        if (is_interstate(b, l->id, d)) t += "   (Inter-state)";
        p.text(170, y0 + header_end + 20, 760, 16, t, Palette::text_secondary, kFontSmall, 'l');
    }
    // The ship-to field takes 40 pixels when shown, so the sales ledger's balance moves from 60 to
    // 100 below header_end.
    int shift = 0;
    if (shows_ship_to()) {
        shift = 40;
        std::string t;
        const std::string name = trim(ship_name);
        // Case and outer spaces are ignored when the names are compared. A matching or empty name
        // hides any ship-to address, state or GSTIN that was entered.
        if (name.empty() || lower(name) == lower(trim(party_text))) {
            t = "Same as Bill To (party)";
        } else {
            if (!ship_address.empty()) t += ship_address + "   ";
            if (!ship_state.empty()) t += ship_state + "   ";
            if (!ship_gstin.empty()) t += "GSTIN " + ship_gstin;
        }
        p.text(170, y0 + header_end + 40 + 20, 760, 16, t, Palette::text_secondary, kFontSmall, 'l');
    }
    if (!is_inventory_base(base) && !accounting_invoice)
        if (const Ledger* l = b.ledger_by_name(sales_ledger_text))
            p.text(170, y0 + header_end + 60 + shift, 600, 16, balance_text(l->id), Palette::text_secondary,
                   kFontSmall, 'l');
}

// Fills what is not typed in an item row: serial number, HSN, GST rate, unit symbol, the long
// name's second line and the row's note.
void VoucherScreen::paint_item_notes(Painter& p, const Rect& r)
{
    Books& b = books();
    const int d = voucher_date();
    const int limit = r.bottom - footer_height;
    // One counter for each side, so that the source and destination tables of a stock journal each
    // count from 1. A side outside 0 to 2 is counted as 0, which keeps the index within the array.
    int serial[3] = {0, 0, 0};
    // A code or rate that a narrowed column cannot hold takes the small font.
    auto figure = [&](const ItemColumn& c, int y, const std::string& text) {
        const int font = p.text_width(text, kFontBody) <= c.width - 4 ? kFontBody : kFontSmall;
        p.text(c.x, y, c.width, 22, text, Palette::text_secondary, font, 'c');
    };
    for (size_t n = 0; n < items.size(); ++n) {
        const ItemLine& row = items[n];
        const int ci = find_cell("i" + std::to_string(n) + ":item");
        if (ci < 0 || row.item.empty()) continue;
        const int side = row.side >= 0 && row.side <= 2 ? row.side : 0;
        const Cell& cell = cells[size_t(ci)];
        const int y = r.top + cell.y - scroll;
        // A row out of view is not drawn but still counts, so numbers do not change with
        // scrolling: with four rows scrolled off, the next one still shows 5.
        if (y < r.top - 22 || y + 21 >= limit) {
            ++serial[side];
            continue;
        }
        const Item* item = b.item_by_name(row.item);
        const Unit* unit = item ? b.unit_by_id(item->unit) : nullptr;
        const std::string symbol = unit ? unit->symbol : std::string();
        for (const ItemColumn& c : columns) {
            if (c.key == "sr") {
                p.text(c.x, y, c.width, 22, std::to_string(++serial[side]), Palette::text_secondary, kFontBody, 'c');
            } else if (c.key == "hsn") {
                figure(c, y, item ? item_hsn(*item, d) : std::string());
            } else if (c.key == "gst") {
                // A zero rate brings its own digit with "0%", which reads right only while fmt_qty
                // gives no text for zero.
                figure(c, y, item ? fmt_qty(item_gst_rate(*item, d)) + (item_gst_rate(*item, d) == 0 ? "0%" : "%")
                                  : std::string());
            } else if (c.key == "qty") {
                p.text(c.x + c.width - 32, y, 32, 22, symbol, Palette::text_secondary, kFontSmall, 'l');
            }
        }

        // The match is by name, so each row with the same long name gets the line. It may run past
        // the cell to the right edge of the content.
        if (std::find(names_below.begin(), names_below.end(), row.item) != names_below.end())
            p.text(cell.value_x, y + 21, content_width() - cell.value_x - 16, 17, row.item, Palette::text_secondary,
                   kFontSmall, 'l');
        const std::string note = item_note(n);
        if (note.empty()) continue;
        // The note shares the cell with the name and is dropped when 60 pixels or less remain. In
        // a cell 300 wide, a name of 200 leaves 78 and shows the note; a name of 230 leaves 48 and
        // does not.
        const int x = cell.value_x + p.text_width(row.item, kFontBody) + 16;
        const int end = cell.value_x + cell.width - 6;
        if (end - x > 60) p.text(x, y, end - x, 22, note, Palette::text_muted, kFontSmall, 'l');
    }
}

// Goes through the cells, not the ledger lines, because only a cell has a position. Each ledger
// row gets its tax note, if it has one, followed by the ledger's balance.
void VoucherScreen::paint_ledger_notes(Painter& p, const Rect& r)
{
    Books& b = books();
    const int d = voucher_date();
    const int limit = r.bottom - footer_height;
    std::vector<HsnRow> hsn;
    // The summary is worked out at most once a paint, and only when a visible tax row needs it.
    // The flag is separate because an empty summary is also a valid result.
    bool hsn_read = false;
    for (const Cell& cell : cells) {
        const std::string& id = cell.id;
        if (id.size() < 6 || id.compare(id.size() - 4, 4, ":led") != 0) continue;
        // The row number follows the first letter of the id and atoi stops at the colon, so "12"
        // between them gives index 12. Ids shorter than a letter, a digit and ":led" were skipped
        // above.
        const size_t index = size_t(std::atoi(id.c_str() + 1));
        if (index >= lines.size() || lines[index].ledger.empty()) continue;
        const LedgerLine& row = lines[index];
        const Ledger* l = b.ledger_by_name(row.ledger);
        if (!l) continue;
        const int y = r.top + cell.y - scroll;
        if (y < r.top - 22 || y + 21 >= limit) continue;

        std::string note;
        const bool duty = !l->duty_head.empty();
        if (duty) {
            if (l->duty_head != "Cess" && !accounting_invoice && opt("hsnrows", true)) {
                if (!hsn_read) {
                    hsn = hsn_summary();
                    hsn_read = true;
                }
                // IGST carries the whole rate, the central and state taxes half each: 18% shows as
                // 18% on IGST and as 9% on both CGST and SGST.
                const double rate_used_of = l->duty_head == "IGST" ? 1.0 : 0.5;
                // Several rows of the summary are listed under the tax ledger, 17 pixels apart. A
                // single one fits in the note beside the name, unless its rate is zero.
                if (hsn.size() > 1) {
                    int sy = y + 21;
                    for (const HsnRow& h : hsn) {
                        const double rate = h.rate * rate_used_of;
                        if (sy + 16 < limit) {
                            // The taxable value is in paise: one division by 100 turns it into
                            // rupees, the other applies the percentage. 100000 paise at 9% is 90
                            // rupees, or 9000 paise. The figure is only drawn.
                            const int64_t tax = to_paise(double(h.taxable) * rate / 100.0 / 100.0);
                            const int x = cell.value_x;
                            p.text(x + 14, sy, 110, 17, "HSN " + (h.hsn.empty() ? std::string("(no HSN)") : h.hsn),
                                   Palette::text_muted, kFontSmall, 'l');
                            p.text(x + 124, sy, 60, 17, "@ " + fmt_qty(rate) + "%", Palette::text_muted, kFontSmall, 'r');
                            p.text(x + 190, sy, 170, 17, "Taxable " + fmt_amount(h.taxable), Palette::text_secondary,
                                   kFontSmall, 'r');
                            p.text(x + 366, sy, 130, 17, "Tax " + fmt_amount(tax), Palette::text_secondary, kFontSmall,
                                   'r');
                        }
                        sy += 17;
                    }
                } else if (hsn.size() == 1 && hsn[0].rate != 0) {
                    if (!hsn[0].hsn.empty()) note = "HSN " + hsn[0].hsn + "  ";
                    note += "@ " + fmt_qty(hsn[0].rate * rate_used_of) + "%";
                }
            }
        } else if (!l->roundoff) {
            // A ledger with a rate of its own shows that rate and its HSN; one without says that
            // the items' rates apply.
            if (l->gst_applicable && !accounting_invoice) {
                const double rate = ledger_gst_rate(*l, d);
                if (rate > 0) {
                    note = "GST @ " + fmt_qty(rate) + "%";
                    const std::string h = ledger_hsn(*l, d);
                    if (!h.empty()) note += "  HSN " + h;
                } else {
                    note = "GST at the items' rates";
                }
            }
            if (row.auto_line) join(note, "(auto)");
        }

        std::string text = note.empty() ? std::string() : note + "    ";
        text += balance_text(l->id);
        // A long name moves the text no further than the cell's end. In single entry the text may
        // go 160 pixels past the cell, so it still shows there; in other modes no room is left and
        // it is dropped.
        const int x = cell.value_x + std::min(p.text_width(row.ledger, kFontBody) + 14, cell.width);
        const int end = cell.value_x + cell.width + (mode == EntryMode::single_entry ? 160 : 0);
        if (end - x > 80)
            p.text(x, y, end - x, 22, text, duty ? Palette::text_muted : Palette::text_secondary, kFontSmall, 'l');
    }
}
