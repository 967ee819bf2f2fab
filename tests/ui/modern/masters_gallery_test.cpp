// The parties and items screens painted offscreen in both colour sets at 1366
// and 1024 wide: both lists with their panes and the party, bank account and
// item forms. The pictures are written as PNG files into TAMSO_GALLERY_DIR
// when it is set, to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "app/palette.h"
#include "platform/canvas.h"
#include "core/voucher_io.h"
#include "quick/masters.h"
#include "tests/kit/vouchers.h"
#include "tests/ui/modern/picture_checks.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/home/sections.h"
#include "ui/modern/masters/bank_form.h"
#include "ui/modern/masters/item_form.h"
#include "ui/modern/masters/master.h"
#include "ui/modern/masters/party_form.h"

namespace {

// Fills the books with what the pictures show: five parties, a stock item, a service and fourteen
// sales to the first party. It must run before a screen is opened, as the screens look up these
// records by name.
void fill(App& app)
{
    Books& b = app.books;
    Ledger sales;
    sales.name = "Sales";
    sales.grp = b.group_by_name("Sales Accounts")->id;
    // A Sales ledger already in the books is used again; otherwise one is saved under Sales
    // Accounts, which must exist.
    const int64_t s = b.ledger_by_name("Sales") ? b.ledger_by_name("Sales")->id : b.save_ledger(sales);
    int64_t first = 0;
    const char* names[] = {"Ravi Kumar", "Mehta Traders", "Sharma Electronics", "Gupta & Sons", "Anand Stores"};
    for (int i = 0; i < 5; ++i) {
        quick::Party p;
        p.name = names[i];
        p.phone = "09000000" + std::to_string(10 + i);
        // Only Mehta Traders has a GSTIN, so the pictures that need one select that party.
        p.gstin = i == 1 ? "08AAPFU0939F1ZV" : "";
        p.address = "Station Road";
        // In paise with alternating sign, so that both sides show: 150000 is 1,500.00 to receive
        // for the first party, -300000 is 3,000.00 to pay for the second.
        p.opening = (i % 2 == 0 ? 1 : -1) * 150000 * (i + 1);
        const int64_t id = quick::save_party(b, p);
        // Ravi Kumar's id is kept, since all the sales below go to him and fill his pane.
        if (i == 0) first = id;
    }
    quick::Item it;
    it.name = "Steel Bottle 1 L";
    it.gst_rate = 18;
    it.sale_price = 250;
    it.purchase_price = 180;
    it.opening_qty = 40;
    it.opening_rate = 180;
    it.hsn = "7323";
    const int64_t bottle = quick::save_item(b, it);
    quick::Item sv;
    sv.name = "Repair labour";
    sv.services = true;
    sv.sale_price = 500;
    quick::save_item(b, sv);
    // One sale a day from 1 to 14 May 2025; adding i to the date number works because the days
    // stay within the month.
    for (int i = 0; i < 14; ++i) {
        // The amount matches the stock line below, i + 1 pieces at 295.00: 29500 paise for the
        // first sale and 413000 for the last.
        const int64_t amount = 29500 * (i + 1);
        // The party's line and the Sales line cancel out, and the bill carries the whole amount of
        // the party's line.
        Voucher v = kit::voucher(b, "Sales", 20250501 + i,
                                 {kit::line_of(first, amount, {kit::bill("New Ref", "S" + std::to_string(i + 1), amount)}),
                                  kit::line_of(s, -amount)},
                                 first, std::to_string(i + 1));
        v.inv.push_back(kit::stock(bottle, i + 1, 295, amount));
        save_voucher(b, v);
    }
}

// Paints one screen in one size and colour set and checks the result: nothing important cut short,
// the message whole, the pane's buttons in their place. The callback opens the screen in books
// that are already filled.
void shoot(const std::string& name, int w, int h, bool dark, const std::function<void(test::ModernHost&)>& open)
{
    // Set before the host is built, so that everything it paints uses these colours. The inner
    // block ends the host before the theme goes back to light.
    apply_theme("Default", dark);
    {
        test::ModernHost host(w, h);
        fill(host.app());
        open(host);
        host.paint();
        // A figure, a name or a GSTIN cut to an ellipsis is what a user would see wrong.
        EXPECT_EQ(test::cut_figures_and_names(test::paint_and_cuts(host, name), {"08AAPFU0939F1ZV"}),
                  std::vector<std::string>{})
            << name;
        // A message shows whole (its lines among the longer texts painted).
        if (auto* f = dynamic_cast<mui::MScreen*>(host.app().top()); f && !f->form.toast.empty()) {
            const std::vector<PaintedText> texts = test::paint_texts(host);
            std::string shown;
            // Joins the uncut painted pieces that occur in the message, in paint order with a
            // space between, which must give the message again. A piece under 12 bytes is passed
            // over, so that a short label that happens to occur in it does not count.
            for (const PaintedText& t : texts)
                if (!t.cut && t.text.size() >= 12 && f->form.toast.find(t.text) != std::string::npos) shown += (shown.empty() ? "" : " ") + t.text;
            EXPECT_EQ(shown, f->form.toast) << name;
        }
        // The buttons of a pane lie inside it, right of the list (whose add button is 34 in from the left).
        if (auto* m = dynamic_cast<mui::Master*>(host.app().top())) {
            // Stays -1 when no add button was painted, which the assertion below reports before
            // the buttons are measured from it.
            int list_left = -1;
            for (const mui::ClickArea& c : m->form.areas)
                if (c.label == "+ Add Item" || c.label == "+ Add Party") list_left = c.left - 34;
            ASSERT_GE(list_left, 0) << name;
            for (const mui::ClickArea& c : m->form.areas)
                if (c.label == "Edit" || c.label == "Stock report" || c.label == "Share Ledger" || c.label == "Statement") {
                    // The pane's buttons start at least 416 right of the list's left edge and end
                    // 40 or more before the window's right edge: at 1366 wide, no further than
                    // 1326.
                    EXPECT_GE(c.left, list_left + 396 + 20) << name << " " << c.label;
                    EXPECT_LE(c.right, w - 40) << name << " " << c.label;
                }
        }
    }
    apply_theme("Default", false);
}

// Makes the section current in the app as well as pushing its screen, as both belong to an open
// section.
void section(test::ModernHost& host, const std::string& key)
{
    host.app().section = key;
    host.push(mui::open_section(host.app(), key));
}

// Seven screens in two colour sets and three sizes make 42 pictures. Each entry only opens its
// screen; shoot does the filling, painting and checking.
TEST(MastersGallery, PaintsInBothSetsAndSizes)
{
    const struct {
        const char* name;
        std::function<void(test::ModernHost&)> open;
    } screens[] = {
        {"parties", [](test::ModernHost& h) {
             section(h, "parties");
             // The cast relies on section having just put a Master on top. The selection is
             // written directly and shows at the paint in shoot.
             static_cast<mui::Master*>(h.app().top())->selected = h.app().books.ledger_by_name("Ravi Kumar")->id;
         }},
        {"parties-gstin", [](test::ModernHost& h) {
             section(h, "parties");
             static_cast<mui::Master*>(h.app().top())->selected = h.app().books.ledger_by_name("Mehta Traders")->id;
         }},
        {"items", [](test::ModernHost& h) {
             section(h, "items");
             static_cast<mui::Master*>(h.app().top())->selected = h.app().books.item_by_name("Steel Bottle 1 L")->id;
         }},
        {"party-form", [](test::ModernHost& h) {
             section(h, "parties");
             mui::open_party_form(h.app(), h.app().books.ledger_by_name("Mehta Traders")->id, "", nullptr, 0);
         }},
        {"party-form-state", [](test::ModernHost& h) {
             // A GSTIN of Rajasthan with another State: the form says so.
             section(h, "parties");
             mui::open_party_form(h.app(), h.app().books.ledger_by_name("Mehta Traders")->id, "", nullptr, 0);
             auto* f = static_cast<mui::PartyForm*>(h.app().top());
             f->form.find("state")->value = "Maharashtra";
             // The save is refused, because the GSTIN's 08 is Rajasthan's code. The form stays on
             // top with its message, which shoot then checks for being whole.
             f->save();
         }},
        {"bank-form", [](test::ModernHost& h) {
             section(h, "home");
             mui::open_bank_form(h.app(), 0, "", true, nullptr);
         }},
        {"item-form", [](test::ModernHost& h) {
             section(h, "items");
             mui::open_item_form(h.app(), h.app().books.item_by_name("Steel Bottle 1 L")->id, "", nullptr);
         }},
    };
    // The picture's name holds the width but not the height, so two sizes of the same width would
    // get the same name.
    const struct {
        int w, h;
    } sizes[] = {{1366, 768}, {1024, 768}, {900, 600}};
    for (const auto& s : screens)
        for (bool dark : {false, true})
            for (const auto& size : sizes) {
                // For example "parties-dark-1024".
                const std::string name = std::string(s.name) + (dark ? "-dark-" : "-light-") + std::to_string(size.w);
                SCOPED_TRACE(name);
                shoot(name, size.w, size.h, dark, s.open);
            }
}

}
