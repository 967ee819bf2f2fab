// The master forms in the Classic window at its usual size and at its smallest:
// every caption fits the room left of its box (condensed at most, never cut),
// and every box stays inside the form's card, left of the button panel. The
// invoice screen at the smallest size: the item table stays on the screen and
// the narration box clears the taxable value beside it. The many-masters grids
// keep every column on the screen. A pop-up form wider than the smallest
// window keeps its box and texts left of the button panel. Every pop-up form,
// at both sizes, with every cell focused in turn: no cell leaves the window or
// lies under the open pick list, and the focused cell is wholly in view.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/backup.h"
#include "app/data_folder.h"
#include "app/restore.h"
#include "reports/run.h"
#include "ui/classic/company/appearance_form.h"
#include "ui/classic/company/company_delete.h"
#include "ui/classic/company/gst_details_form.h"
#include "ui/classic/company/period_forms.h"
#include "ui/classic/gst/export_form.h"
#include "ui/classic/masters/gst_history.h"
#include "ui/classic/print/print_report.h"
#include "ui/classic/print/print_settings_form.h"
#include "ui/classic/print/printer_form.h"

#include "app/painter.h"
#include "app/text_cuts.h"
#include "core/save_masters.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "tests/ui/classic/menus_host.h"
#include "tests/ui/classic/report_host.h"
#include "tests/ui/classic/voucher_host.h"
#include "ui/classic/company/features_form.h"
#include "ui/classic/config/config_form.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/master_form.h"
#include "ui/classic/masters/multi_master.h"

namespace {

using test::MenusHost;

// The bottom screen of the Modern mode, which brings the side list.
struct ModernStandIn : Screen {
    std::string title() const override { return "Home"; }
    void paint(Painter&, const Rect&) override {}
    bool key(const Key&) override { return false; }
    bool is_modern() const override { return true; }
};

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

// Two item names alike but for their end, too long for the item column of the
// smallest window: each is written whole under its row, the next row below it;
// a fine GST rate shows whole in its narrowed column.
TEST(FormFit, InvoiceItemNamesAlikeButForTheirEndShowWhole)
{
    plat::register_fonts();
    test::VoucherHost h;
    const std::string stem = "Basmati Rice Extra Long Grain Premium Aged Quality ";
    const std::vector<std::string> names = {stem + "5kg Bag", stem + "1kg Bag"};
    for (const std::string& n : names)
        h.item(n, 5);
    h.item("Rough Diamond Uncut Industrial Grade Assorted Lot 100 Carat Parcel", 0.125);
    VoucherScreen* v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    v->items = {test::item_row(names[0], "10", "1095.24", "10,952.40"),
                test::item_row(names[1], "5", "233.33", "1,166.65"),
                test::item_row("Rough Diamond Uncut Industrial Grade Assorted Lot 100 Carat Parcel", "1",
                               "8489388.26", "84,89,388.26")};
    v->relayout();
    h.paint_window(900, 600);
    std::vector<PaintedText> texts;
    painter_text_log() = &texts;
    h.paint(*v, h.app.content_w, h.app.content_h);
    h.paint(*v, h.app.content_w, h.app.content_h);
    painter_text_log() = nullptr;
    for (const std::string& n : names) {
        const auto whole = std::find_if(texts.begin(), texts.end(),
                                        [&](const PaintedText& t) { return t.text == n && !t.cut; });
        EXPECT_NE(whole, texts.end()) << n;
    }
    const auto rate = std::find_if(texts.begin(), texts.end(), [](const PaintedText& t) { return t.text == "0.125%"; });
    ASSERT_NE(rate, texts.end());
    EXPECT_FALSE(rate->cut) << "the GST rate of the narrowed column";
    const int first = v->find_cell("i0:item"), second = v->find_cell("i1:item");
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_GE(v->cells[size_t(second)].y, v->cells[size_t(first)].y + 22 + 17) << "room for the first name's line";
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

bool overlaps(const Rect& a, const Rect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

using Open = std::function<void(FitHost&)>;

// Every pop-up form, by name, and how it is opened.
std::vector<std::pair<std::string, Open>> popup_forms()
{
    auto report = [](FitHost& h, const std::string& kind) {
        RQuery q;
        q.kind = kind;
        q.from = 20260401;
        q.to = 20260430;
        return run_report(h.app.books, q);
    };
    static int32_t from = 20260401, to = 20270331;
    return {
        {"export", [=](FitHost& h) { export_report(h.app, report(h, "tb")); }},
        {"export GSTR-1", [=](FitHost& h) { export_report(h.app, report(h, "gstr1")); }},
        {"print report",
         [=](FitHost& h) {
             ReportPrint rp;
             rp.table = report(h, "tb");
             print_report(h.app, rp);
         }},
        {"printer",
         [](FitHost& h) {
             h.app.push(make_printer_form("Day Book", PrintSetup{}, {kDefaultPrinter, "Office Laser"}, "Office Laser",
                                          nullptr));
         }},
        {"appearance", [](FitHost& h) { h.app.push(make_appearance_form(h.app)); }},
        {"period", [](FitHost& h) { h.app.push(make_period(h.app, &from, &to, nullptr)); }},
        {"input", [](FitHost& h) { h.app.push(make_input(h.app, "Go to Date", "Date", "", nullptr)); }},
        {"GST details",
         [](FitHost& h) { h.app.push(gst_details_form(h.app, std::make_shared<GstMap>())); }},
        {"print settings: invoice", [](FitHost& h) { print_section(h.app, "invoice", "Invoice"); }},
        {"print settings: bank", [](FitHost& h) { print_section(h.app, "bank", "Bank and Declaration"); }},
        {"print settings: ledger", [](FitHost& h) { print_section(h.app, "ledger", "Ledger Account"); }},
        {"print settings: report", [](FitHost& h) { print_section(h.app, "report", "Page and Reports"); }},
        {"applicable from", [](FitHost& h) { ask_applicable(h.app, "GST rate", nullptr); }},
        {"delete company", [](FitHost& h) { delete_company(h.app); }},
        {"backup", [](FitHost& h) { backup_company(h.app); }},
        {"restore", [](FitHost& h) { restore_company(h.app); }},
        {"data folder", [](FitHost& h) { change_data_path(h.app); }},
    };
}

TEST(FormFit, PopupFormsKeepClearOfThePickList)
{
    const std::pair<int, int> sizes[] = {{1366, 768}, {900, 600}};
    for (const auto& [name, open] : popup_forms()) {
        for (const auto& [w, h] : sizes) {
            SCOPED_TRACE(name + " at " + std::to_string(w) + "x" + std::to_string(h));
            FitHost host;
            open(host);
            auto* f = host.top_as<FormEditor>();
            ASSERT_NE(f, nullptr) << host.top_title();
            ASSERT_TRUE(f->popup);
            host.paint_window(w, h);
            ASSERT_FALSE(f->cells.empty());
            const std::vector<Cell> start = f->cells;
            bool list_seen = false;
            for (const Cell& focus : start) {
                if (!focus.takes_focus()) continue;
                SCOPED_TRACE(focus.id);
                f->focus(focus.id);
                host.paint_window(w, h);
                const int shift = host.app.screen_x;  // the screens' origin in the window
                const Rect body = f->body;
                Rect panel{};
                const bool list_open = f->focused_pick();
                if (list_open) {
                    (void)f->list_rows();
                    panel = f->list_panel(body);
                    list_seen = true;
                    EXPECT_GE(panel.left + shift, 0);
                    EXPECT_LE(panel.right + shift, w);
                }
                for (const Cell& c : f->cells) {
                    const int y = c.y + body.top - f->scroll;
                    if (y < body.top - 22 || y > body.bottom) continue;  // not drawn
                    SCOPED_TRACE(c.id);
                    const Rect box{c.value_x - 7, y - 1, c.value_x + c.width + 7, y + 23};
                    EXPECT_GE(box.left + shift, 0);
                    EXPECT_LE(box.right, body.right);
                    EXPECT_LE(box.right + shift, w);
                    if (list_open) {
                        EXPECT_FALSE(overlaps(box, panel)) << "under the list";
                    }
                    if (c.id == focus.id) {
                        EXPECT_GE(box.top, body.top);
                        EXPECT_LE(box.bottom, body.bottom);
                    }
                }
            }
            (void)list_seen;
        }
    }
}

// A caption or a note shows whole (condensed at most, a note on further lines) in
// every pop-up form at the three window sizes, in the Classic window and beside
// the Modern mode's side list.
TEST(FormFit, PopupCaptionsAndNotesShowWholeAtEverySize)
{
    const std::pair<int, int> sizes[] = {{1366, 768}, {1024, 768}, {900, 600}};
    for (bool modern : {false, true}) {
        FitHost host;
        if (modern) {
            host.app.settings.classic = false;
            host.app.screens.insert(host.app.screens.begin(), std::make_unique<ModernStandIn>());
        }
        const size_t depth = host.app.screens.size();
        for (const auto& [name, open] : popup_forms()) {
            open(host);
            auto* f = host.top_as<FormEditor>();
            ASSERT_NE(f, nullptr) << name;
            for (const auto& [w, h] : sizes) {
                SCOPED_TRACE(name + (modern ? " (Modern) at " : " at ") + std::to_string(w) + "x" + std::to_string(h));
                host.paint_window(w, h); // the cells are placed for this size
                std::vector<std::string> cuts;
                painter_cut_log() = &cuts;
                host.paint_window(w, h);
                painter_cut_log() = nullptr;
                std::vector<std::string> cut_captions;
                for (const Cell& c : f->cells)
                    if (!c.label.empty() && std::find(cuts.begin(), cuts.end(), c.label) != cuts.end())
                        cut_captions.push_back(c.label);
                for (const std::string& t : cuts)
                    for (const std::string& note : f->notes)
                        if (t.size() >= 12 && note.find(t) != std::string::npos) cut_captions.push_back(t);
                EXPECT_EQ(cut_captions, std::vector<std::string>{});
            }
            while (host.app.screens.size() > depth) host.app.pop();
        }
    }
}

// A Sales invoice with two tax rows and a round-off in the smallest window:
// the body scrolls so that the focused cell stands wholly above the footer,
// on the ledger rows down to the last row; a pick list never covers the cell
// being typed in and never leaves the window; every side button shows.
TEST(FormFit, InvoiceKeepsTheFocusedCellAndItsRowsInView)
{
    plat::register_fonts();
    test::VoucherHost h;
    h.party("Ram Stores");
    h.item("Ceiling Fan 1200mm", 18);
    h.item("Widget", 18);
    VoucherScreen* v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    v->party_text = "Ram Stores";
    v->sales_ledger_text = "Sales";
    v->items = {test::item_row("Ceiling Fan 1200mm", "2", "1,499.50"), test::item_row("Widget", "3", "99.99")};
    v->recompute();
    const int W = 900, H = 600;
    h.paint_window(W, H);
    int tax_rows = 0;
    for (const LedgerLine& l : v->lines)
        if (l.auto_line && !l.amount.empty()) ++tax_rows;
    ASSERT_GE(tax_rows, 3);  // CGST, SGST and the round-off

    std::vector<std::string> ids;
    for (const Cell& c : v->cells)
        if (c.takes_focus()) ids.push_back(c.id);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        if (v->find_cell(id) < 0) continue;
        v->focus(id);
        h.paint_window(W, H);
        const Cell* c = v->focused_cell();
        ASSERT_NE(c, nullptr);
        const Rect body = v->body;
        const int limit = body.bottom - v->footer_height;
        const int y = c->y + body.top - (c->fixed ? 0 : v->scroll);
        const Rect box{c->value_x - 7, y - 1, c->value_x + c->width + 7, y + 23};
        if (!c->fixed) {
            EXPECT_GE(box.top, body.top);
            EXPECT_LT(y + 21, limit);
        }
        if (v->charges_top != 0 && !c->fixed && c->y >= v->charges_top) {
            EXPECT_LE(v->body_end - v->scroll, limit - body.top) << "a ledger row under the footer";
        }
        if (v->focused_pick()) {
            (void)v->list_rows();
            const Rect panel = v->list_panel(body);
            EXPECT_FALSE(overlaps(box, panel)) << "the list covers the cell";
            EXPECT_GE(panel.left + h.app.screen_x, 0);
            EXPECT_GE(panel.height(), 48);
        }
    }
    for (const KeyButton& b : v->side_buttons()) {
        if (b.key_label.empty() || !b.enabled) continue;
        SCOPED_TRACE(b.key_label);
        const HotZone* z = nullptr;
        for (const HotZone& hz : h.app.hot_zones)
            if (hz.key_label == b.key_label && hz.caption == b.caption) z = &hz;
        ASSERT_NE(z, nullptr);
        EXPECT_LE(z->rect.bottom, H - 36);
    }
}

}

namespace {

// The captions of the cells the form laid out that its room cannot hold, even condensed.
std::vector<std::string> cut_captions(const FormEditor& f)
{
    plat::Canvas canvas(8, 8);
    Painter p(canvas, 1.0);
    std::vector<std::string> cut;
    for (const Cell& c : f.cells)
        if (!c.label.empty() && p.fit_text(c.label, kFontBody, c.value_x - c.label_x - 14).ellipsis)
            cut.push_back(c.label);
    return cut;
}

TEST(FormFit, FeaturesAndVoucherConfigurationCaptionsShowWhole)
{
    const std::vector<std::string> none;
    test::VoucherHost h;
    h.app.books.meta_set("f_billwise", "1");
    h.app.push(make_features(h.app));
    auto* features = h.top_as<FormEditor>();
    ASSERT_NE(features, nullptr);
    h.paint_window(1366, 768);
    ASSERT_FALSE(features->cells.empty());
    EXPECT_EQ(cut_captions(*features), none) << "features (F11)";
    h.app.pop();

    VoucherScreen* v = h.open("Sales");
    ASSERT_NE(v, nullptr);
    h.app.push(make_config(h.app, *v));
    auto* config = h.top_as<FormEditor>();
    ASSERT_NE(config, nullptr);
    h.paint_window(1366, 768);
    ASSERT_FALSE(config->cells.empty());
    EXPECT_EQ(cut_captions(*config), none) << "voucher configuration (F12)";
}


}
