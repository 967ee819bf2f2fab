// The master forms in the Classic window at its usual size and at its smallest:
// every caption fits the room left of its box (condensed at most, never cut),
// and every box stays inside the form's card, left of the button panel. The
// invoice screen at the smallest size: the item table stays on the screen and
// the narration box clears the taxable value beside it. The many-masters grids
// keep every column on the screen. A pop-up form wider than the smallest
// window keeps its box and texts left of the button panel.
#include <gtest/gtest.h>

#include "app/painter.h"
#include "core/save_masters.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "tests/ui/classic/menus_host.h"
#include "tests/ui/classic/voucher_host.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/master_form.h"
#include "ui/classic/masters/multi_master.h"

namespace {

using test::MenusHost;

struct FitHost : MenusHost {
    FitHost()
    {
        plat::register_fonts();
        open_new_company();
        Books& b = app.books;
        Ledger party;
        party.name = "Ram Stores";
        party.grp = b.group_by_name("Sundry Debtors")->id;
        party_id = b.save_ledger(party);
        Item widget;
        widget.name = "Widget";
        item_id = save_item(b, widget);
        sales_id = b.vtype_by_name("Sales")->id;
    }
    int64_t party_id = 0, item_id = 0, sales_id = 0;
};

TEST(FormFit, CaptionsAndBoxesFitAtEverySize)
{
    struct Form {
        const char* kind;
        int64_t FitHost::*id;  // null: a new master
    };
    const Form forms[] = {
        {"ledger", &FitHost::party_id},
        {"item", &FitHost::item_id},
        {"vtype", &FitHost::sales_id},
        {"budget", nullptr},
    };
    const std::pair<int, int> sizes[] = {{1366, 768}, {900, 600}};
    for (const Form& form : forms) {
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(std::string(form.kind) + " at " + std::to_string(w) + "x" + std::to_string(h));
            FitHost host;
            host.app.push(make_master_form(host.app, form.kind, form.id ? host.*form.id : 0, nullptr, ""));
            auto* f = host.top_as<FormEditor>();
            ASSERT_NE(f, nullptr);
            f->first_field();
            host.paint_window(w, h);  // the frame sets the content area; the paint places the cells
            ASSERT_FALSE(f->cells.empty());

            plat::Canvas canvas(8, 8);
            Painter p(canvas, 1.0);
            const int card_right = host.app.content_w - 12;
            for (const Cell& c : f->cells) {
                SCOPED_TRACE(c.id);
                if (!c.label.empty()) {
                    EXPECT_FALSE(p.fit_text(c.label, kFontBody, c.value_x - c.label_x - 14).ellipsis) << c.label;
                }
                EXPECT_LE(c.value_x + c.width + 7, card_right);
            }
        }
    }
}

TEST(FormFit, InvoiceTableAndFooterAtTheSmallestWindow)
{
    plat::register_fonts();
    test::VoucherHost h;
    h.app.books.meta_set("f_batches", "1");
    h.item("Widget", 18);
    VoucherScreen* v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    v->items = {test::item_row("Widget", "1000", "99999.00", "9,99,99,000.00")};
    // The card's area in the smallest window, as the frame gives it.
    h.paint_window(900, 600);
    const int w = h.app.content_w, ht = h.app.content_h;
    h.paint(*v, w, ht);
    ASSERT_NE(v->find_column("item"), nullptr);
    EXPECT_GE(v->find_column("item")->width, 140);
    const ItemColumn& last = v->columns.back();
    EXPECT_LE(last.x + last.width, w - 12) << last.key;

    plat::Canvas canvas(8, 8);
    Painter p(canvas, 1.0);
    const Cell* narr = nullptr;
    for (const Cell& c : v->cells)
        if (c.id == "narr") narr = &c;
    ASSERT_NE(narr, nullptr);
    bool seen = false;
    for (const FooterText& t : v->footer_texts(Rect{0, 0, w, ht})) {
        if (t.text.rfind("Taxable Value", 0) != 0) continue;
        seen = true;
        EXPECT_LE(narr->value_x + narr->width + 7, t.x + t.width - p.text_width(t.text, kFontBody));
    }
    EXPECT_TRUE(seen);
}

TEST(FormFit, ManyMastersGridsAtEverySize)
{
    const std::pair<int, int> sizes[] = {{1366, 768}, {900, 600}};
    for (const char* kind : {"ledger", "item", "group"}) {
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(std::string(kind) + " at " + std::to_string(w) + "x" + std::to_string(h));
            FitHost host;
            host.app.push(make_multi_master(host.app, kind, true));
            auto* grid = host.top_as<MultiMaster>();
            ASSERT_NE(grid, nullptr);
            host.paint_window(w, h);
            ASSERT_FALSE(grid->cells.empty());
            for (const Cell& c : grid->cells) EXPECT_LE(c.value_x + c.width, grid->body.width()) << c.id;
            int x = 60;
            for (const GridCol& c : grid->cols) x += c.width + 16;
            EXPECT_LE(x - 16, grid->body.width());  // the last heading
        }
    }
}

TEST(FormFit, WidePopupAtTheSmallestWindow)
{
    FitHost host;
    auto f = std::make_unique<FormEditor>();
    f->popup = true;
    f->panel_width = 760;
    f->title_text = "Print: Day Book";
    f->add("what", "What to print", CELL_TEXT, 0);
    f->notes = {"Vouchers print one per page as invoices, all in one PDF / print job, and reports as shown on the screen."};
    f->show_notes = true;
    host.app.push(std::move(f));

    const int w = 900, h = 600;
    plat::Canvas canvas(w, h);
    std::vector<std::pair<std::string, int>> drawn;  // each text with its right edge
    canvas.watch_text([&drawn](const plat::TextDrawn& t) { drawn.push_back({std::string(t.text), t.r}); });
    host.app.paint(canvas, w, h);
    canvas.watch_text(nullptr);
    const int panel_x = w - 212;  // the button panel's left edge
    int seen = 0;
    for (const auto& [text, right] : drawn) {
        if (text != "Print: Day Book" && text.rfind("Vouchers print", 0) != 0) continue;
        ++seen;
        EXPECT_LE(right, panel_x - 8) << text;
    }
    EXPECT_EQ(seen, 2);
    // The box's right edge: the panel colour stops short of the button panel.
    const int y = 600 / 2;
    EXPECT_NE(canvas.pixel(panel_x - 4, y), Palette::panel);
}

}
