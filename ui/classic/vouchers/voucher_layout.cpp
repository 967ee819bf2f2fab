// The voucher screen's cells and painting.
// FIXME: the header cells only (date, number, narration), until the layout of
// the header, ledger rows and item table and the body painting are built.
#include "ui/classic/vouchers/voucher_screen.h"

#include <algorithm>

#include "app/app.h"

void VoucherScreen::layout(std::vector<Cell>& out)
{
    recompute();
    footer_height = 64;

    Cell date;
    date.id = "date";
    date.kind = CELL_DATE;
    date.label = "Date";
    date.label_x = 24;
    date.value_x = 140;
    date.y = 16;
    date.width = 120;
    date.get = [this] { return date_text; };
    date.set = [this](const std::string& t) { set_date(t); };
    out.push_back(std::move(date));

    Cell number;
    number.id = "number";
    number.label = "No.";
    number.label_x = 300;
    number.value_x = 360;
    number.y = 16;
    number.width = 160;
    number.get = [this] { return number_text; };
    number.set = [this](const std::string& t) { number_text = t; };
    out.push_back(std::move(number));

    Cell narration;
    narration.id = "narr";
    narration.label = "Narration";
    narration.label_x = 24;
    narration.value_x = 140;
    narration.y = 52;
    narration.width = 600;
    narration.get = [this] { return narration_text; };
    narration.set = [this](const std::string& t) { narration_text = t; };
    out.push_back(std::move(narration));
}

void VoucherScreen::paint(Painter& p, const Rect& r)
{
    preview = build_voucher(true);
    footer_top = std::max(r.height() - footer_height, 0);
    Editor::paint(p, r);
}
