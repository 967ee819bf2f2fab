// The money form's picture: party and amount, the balance line, the payment
// type with the bill table, mode and account, date, staff and description, the
// entries it settled, and the buttons. Only the bills in the table's window are
// painted; the others stay in the field order, and the window follows the focus.
#include <algorithm>
#include <cstdlib>

#include "app/app.h"
#include "app/painter.h"
#include "ui/modern/entry/money_form.h"
#include "ui/modern/framework/kit.h"
#include "util/dates.h"
#include "util/text.h"

namespace mui {

// Paints the card in the height draw() gives it: a head of 34 and then 34 for each row. The window
// of visible rows is placed before the painting, so the row of the focused allocation is among
// those drawn.
void MoneyForm::draw_bills(Painter& p, int L, int W, int y, int card_h)
{
    const int n = static_cast<int>(bills.size());
    card(p, L + 28, y, W - 56, card_h);
    std::vector<Col> cols = {{"Bill", 0, 'l'}, {"Date", 120, 'l'}, {"Pending", 150, 'r'}, {"This payment", 170, 'r'}};
    // The bill column is declared with width 0 and sized here, so the x positions further down
    // must be taken from cols after this call.
    fit_columns(cols, W - 76);
    table_head(p, L + 38, y + 2, cols);
    if (n == 0) {
        p.text(L + 48, y + 36, W - 96, 24, "No pending bills - it will be kept as an advance", text2(), kFontBody, 'l');
        return;
    }
    // Stays -1 while the focus is on a field outside the table.
    int focus = -1;
    if (const Field* f = form.focused_field(); f && f->key.compare(0, 3, "al_") == 0)
        for (int i = 0; i < n; ++i)
            if ("al_" + bills[i].name == f->key) focus = i;
    // A card 200 high has 166 below its head, which makes four whole rows; at least one row is
    // shown however low the card is.
    bill_rows.place(form, focus, std::max((card_h - 34) / 34, 1), n);
    bill_rows.wheel_area(form, L + 28, y, W - 56, card_h);
    if (n > bill_rows.visible) {
        // More bills than the table shows: how many, in the head of the bill column.
        const int from = L + 48 + p.text_width("Bill", kFontSmallBold) + 16, to = L + 38 + cols[0].width - 10;
        std::string count = std::to_string(n) + " bills - Tab / Enter moves through them";
        // The hint on the keys is dropped when the bill column is too narrow for it, and the bare
        // count remains.
        if (p.text_width(count, kFontSmall) > to - from) count = std::to_string(n) + " bills";
        p.text(from, y + 2, std::max(to - from, 0), 32, count, muted(), kFontSmall, 'r');
    }
    const int x_date = L + 38 + cols[0].width, x_pend = x_date + cols[1].width, x_pay = x_pend + cols[2].width;
    for (int i = 0; i < n; ++i) {
        if (!bill_rows.shows(i)) {
            form.out_of_view("al_" + bills[i].name);
            continue;
        }
        const int r = i - bill_rows.first;
        const quick::OpenBill& b = bills[i];
        const int top = y + 34 + r * 34;
        const std::string key = "al_" + b.name;
        p.text(L + 48, top, cols[0].width - 14, 30, i < static_cast<int>(bill_labels.size()) ? bill_labels[i] : b.name,
               text(), kFontBody, 'l');
        p.text(x_date + 4, top, cols[1].width - 8, 30, b.date != 0 ? fmt_date(b.date) : std::string(), text2(),
               kFontBody, 'l');
        // The sign tells money in from money out and is of no use to the reader, so the plain size
        // is shown.
        p.text(x_pend, top, cols[2].width - 8, 30, money(std::llabs(b.amount), false), red(), kFontBody, 'r');
        form.input(p, key, x_pay + 8, top, cols[3].width - 16, 30);
        // The click area ends where the input begins, so a click in the input edits the number
        // while one on the rest of the row toggles the bill. In view mode there is none.
        if (!form.view_mode) {
            // The name is copied because the click runs after this loop, when the bills may have
            // been rebuilt.
            const std::string name = b.name;
            form.add_click(L + 38, top, x_pay + 8 - (L + 38), 30, [this, name] {
                toggle_bill(name);
                form.focus_key("al_" + name);
            }, "bill " + name);
        }
        p.hline(L + 38, L + W - 38, top + 32, grid_line());
    }
}

// Lays the form out from top to bottom. From the payment type on, y carries the position, so the
// rows below move up when the type or the bill table is not shown.
void MoneyForm::draw(Painter& p, const Rect& area)
{
    Rect d = dialog_rect();
    d.top += area.top;
    d.bottom += area.top;
    const int L = d.left, T = d.top, W = d.width(), B = d.bottom;
    const int x0 = L + 28, cw = W - 56, h = cw / 2;
    p.text(x0, T + 22, cw, 30, title(), text(), kFontTitle, 'l');

    form.labelled(p, "party", x0, T + 68, h - 8, 34);
    // Amount and discount share the right half. In a dialog 900 wide the half is 422, and two
    // inputs of 199 with 16 between them end at the same right edge as the single amount would.
    if (disc_shown) {
        const int w = (h - 24) / 2;
        form.labelled(p, "amount", x0 + h + 8, T + 68, w, 34);
        form.labelled(p, "disc", x0 + h + 8 + w + 16, T + 68, w, 34);
    } else {
        form.labelled(p, "amount", x0 + h + 8, T + 68, h - 8, 34);
    }

    const Field* party = form.find("party");
    if (kind != "expense" && party && party->id != 0 && !trim(party->value).empty()) {
        const std::string first = "Balance: " + money(std::llabs(party_balance), false);
        p.text(x0, T + 124, h, 18, first, text2(), kFontSmall, 'l');
        if (party_balance != 0) {
            const int w = p.text_width(first, kFontSmall);
            p.text(x0 + w, T + 124, std::max(h - w, 0), 18, party_balance > 0 ? " to receive" : " to pay",
                   party_balance > 0 ? green() : red(), kFontSmall, 'l');
        }
    }

    // Without bills the mode row takes the place of the payment type.
    int y = T + 148;
    if (uses_bills()) {
        form.labelled(p, "ptype", x0, T + 148, 260, 34);
        y = T + 218;
        if (form.value("ptype") == "Against invoices") {
            const Paise t = total();
            std::string line;
            Colour c = Palette::accent;
            if (t != 0) {
                // A total of 1,000 with 700 on bills leaves 300, announced as an advance. A
                // negative rest means the bills hold more than the amount and is shown in red,
                // without changing either number.
                const Paise left = t - allocated();
                if (left < 0) {
                    line = "More than the amount by " + money(-left, false);
                    c = red();
                } else if (left == 0) {
                    line = "All of it is set against the bills";
                    c = green();
                } else {
                    line = "Not set against a bill: " + money(left, false) + "  (kept as advance)";
                    c = tone_ink(Tone::amber);
                }
            } else {
                line = "Pick the bills: Enter / Space / click on a line - the amount adds up by itself";
                c = accent_text();
            }
            p.text(L + 308, T + 168, W - 336, 34, line, c, kFontSmallBold, 'l');
            // The table grows with the bills up to 200: three bills take 136, while ten are held
            // at 200 and scroll. No bill or one bill takes 68, which is also the least a short
            // dialog leaves it.
            const int n = static_cast<int>(bills.size());
            // A dialog cut short by a small window keeps the rows below the
            // table on it: the table shows fewer bills and its window moves.
            const int card_h = std::min(n <= 1 ? 68 : std::min((n + 1) * 34, 200), std::max(68, d.height() - 432));
            draw_bills(p, L, W, T + 218, card_h);
            y = T + 218 + card_h + 12;
        }
    }

    // Three columns with gaps of 16: a dialog 900 wide gives columns of 270, each starting 286
    // after the one before.
    const int third = (W - 88) / 3;
    form.labelled(p, "mode", x0, y, third, 34);
    form.labelled(p, "ledger", x0 + third + 16, y, third, 34);
    // Cash has no reference to ask for. The field is merely not drawn and keeps what was typed in
    // it.
    if (ref_shown && form.value("mode") != "Cash") form.labelled(p, "ref", x0 + 2 * (third + 16), y, third, 34);

    y += 74;
    form.labelled(p, "date", x0, y, third, 34);
    if (kind != "expense" && by_shown) {
        form.labelled(p, "by", x0 + third + 16, y, third, 34);
        form.labelled(p, "note", x0 + 2 * (third + 16), y, third, 34);
    } else {
        // Without the staff field the description takes its column too: two of 270 and the gap
        // make 556.
        form.labelled(p, "note", x0 + third + 16, y, 2 * third + 16, 34);
    }

    if (voucher != 0 && !notes.empty()) {
        const int head = y + 74;
        p.text(x0, head, cw, 20, "RELATED ENTRIES", text2(), kFontSmallBold, 'l');
        for (size_t i = 0; i < notes.size(); ++i) {
            const int top = head + 22 + static_cast<int>(i) * 20;
            // Notes that would run into the buttons are left out; the limit lies 10 above the
            // button row.
            if (top + 19 >= B - 76) break;
            p.text(x0, top, cw, 20, notes[i], text(), kFontSmall, 'l');
        }
    }

    const int by = B - 66;
    form.button(p, x0 + cw - 140, by, 140, 42, "Save", kPrimary, [this] { save(); });
    form.button(p, x0 + cw - 260, by, 110, 42, form.view_mode ? "Close" : "Cancel", kNeutral, [this] { back(); });
    if (voucher != 0) {
        // Print gets the app and the voucher id and nothing from the fields, so what it prints is
        // the stored entry, not changes still unsaved.
        App* a = app;
        const int64_t id = voucher;
        form.button(p, x0, by, 100, 42, "Delete", kRedOutline, [this] { ask_delete(); });
        form.button(p, L + 138, by, 100, 42, "Print", kNeutral, [a, id] { a->ui->print_voucher(*a, id); });
        form.button(p, L + 248, by, 120, 42, "WhatsApp", kGreen, [this] { share_receipt(); });
    }
}

}
