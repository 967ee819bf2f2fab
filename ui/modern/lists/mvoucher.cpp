#include "ui/modern/lists/mvoucher.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "app/app.h"
#include "app/painter.h"
#include "app/shell_screens.h"
#include "core/voucher_delete.h"
#include "ui/modern/framework/kit.h"
#include "util/dates.h"
#include "util/money.h"

namespace mui {

MVoucher::MVoucher(App& a, int64_t voucher_id, Voucher v, std::string title)
    : id(voucher_id), voucher(std::move(v))
{
    app = &a;
    form.app = &a;
    title_text = std::move(title);
}

void MVoucher::ask_delete()
{
    App* a = app;
    const int64_t vid = id;
    a->confirm(
        "Delete this voucher?",
        [a, vid] {
            try {
                delete_voucher(a->books, vid);
            } catch (const std::exception& e) {
                a->status(e.what(), true);
                return;
            }
            a->pop();
            a->status("Deleted", false);
        },
        nullptr);
}

void MVoucher::draw(Painter& p, const Rect& a)
{
    Books& books = app->books;
    const int L = a.left, T = a.top, B = a.bottom, W = a.width();
    card(p, L + 20, T + 16, W - 40, 96);
    p.text(L + 40, T + 28, W - 80, 30, title(), text(), kFontTitle, 'l');
    std::string line = "Date: " + fmt_date(voucher.date);
    if (voucher.party != 0) line += "     Party: " + books.ledger_name(voucher.party);
    if (!voucher.ref_no.empty()) line += "     Ref: " + voucher.ref_no;
    p.text(L + 40, T + 64, W - 80, 22, line, text2(), kFontBody, 'l');

    card(p, L + 20, T + 128, W - 40, B - T - 204);
    std::vector<Col> cols = {{"Particulars", 0, 'l'}, {"Debit", 180, 'r'}, {"Credit", 180, 'r'}};
    fit_columns(cols, W - 60);
    table_head(p, L + 30, T + 134, cols);
    const int c0 = cols[0].width, c1 = cols[1].width, c2 = cols[2].width;
    // The lines are clipped to the body card, so a long voucher never runs over the buttons.
    p.push_clip(Rect{L + 20, T + 128, L + W - 20, B - 76});
    int y = T + 168;
    auto item_name = [&books](int64_t item) {
        const Item* it = books.item_by_id(item);
        return it ? it->name : std::string();
    };
    for (const Entry& e : voucher.entries) {
        const Ledger* l = books.ledger_by_id(e.ledger);
        p.text(L + 40, y, c0 - 20, 30, l ? l->name : std::string(), text(), kFontBodyBold, 'l');
        if (e.amount > 0)
            p.text(L + c0 + 30, y, c1 - 20, 30, fmt_amount(e.amount), text(), kFontBody, 'r');
        else
            p.text(L + c0 + c1 + 30, y, c2 - 20, 30, fmt_amount(-e.amount), text(), kFontBody, 'r');
        y += 30;
        for (const InvLine& il : e.inv) {
            p.text(L + 64, y, c0 - 44, 24,
                   item_name(il.item) + "   " + qty(il.qty) + " x " + fmt_amount(to_paise(il.rate)), text2(),
                   kFontSmall, 'l');
            y += 24;
        }
    }
    for (const InvLine& il : voucher.inv) {
        const Item* it = books.item_by_id(il.item);
        const Unit* u = it ? books.unit_by_id(it->unit) : nullptr;
        p.text(L + 40, y, W - 80, 26,
               (it ? it->name : std::string()) + "   " + qty(il.qty) + " " + (u ? u->symbol : std::string()), text(),
               kFontBody, 'l');
        y += 26;
    }
    p.pop_clip();

    if (!voucher.narration.empty())
        p.text(L + 40, B - 110, W - 80, 26, "Narration: " + voucher.narration, text2(), kFontItalic, 'l');
    p.hline(L, L + W, B - 64, border());
    App* ap = app;
    const int64_t vid = id;
    form.button(p, L + 20, B - 56, 110, 42, "Print", kNeutral, [ap, vid] { ap->ui->print_voucher(*ap, vid); });
    form.button(p, L + 142, B - 56, 110, 42, "Delete", kRedOutline, [this] { ask_delete(); });
    form.button(p, L + W - 150, B - 56, 130, 42, "Close", kPrimary, [this] { back(); });
    p.text(L + 270, B - 56, std::min(600, W - 440), 42, "This voucher type is altered in Classic mode (Ctrl+Alt+T)",
           muted(), kFontSmall, 'l');
}

}
