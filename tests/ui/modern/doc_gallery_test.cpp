// Pictures of the document form for looking at: a new and a saved sale, the
// finance row and the serial-number form, in the light and dark sets at two
// widths; a sale of more lines than its table shows at three window sizes.
// Written only when TAMSO_GALLERY_DIR names a folder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/palette.h"
#include "platform/canvas.h"
#include "core/save_masters.h"
#include "quick/extras.h"
#include "quick/money.h"
#include "quick/open_bills.h"
#include "tests/ui/modern/picture_checks.h"
#include "tests/ui/modern/doc_host.h"
#include "ui/modern/entry/serial_form.h"
#include "util/dates.h"

namespace {

using test::DocHost;

void keep(DocHost& h, const std::string& name, const std::vector<std::string>& names = {})
{
    h.paint();
    // A figure or a name cut to an ellipsis is what a user would see wrong.
    EXPECT_EQ(test::cut_figures_and_names(test::paint_and_cuts(h, "doc-" + name), names), std::vector<std::string>{})
        << "doc-" + name;
}

void fill_sale(DocHost& h)
{
    h.pick_party(h.m.p_one);
    mui::DocForm* d = h.doc();
    d->form.focus_key("i0");
    h.type("Widget");
    h.press(VK_RETURN);
    h.fill("q0", "3");
    h.fill("p0", "100");
    d->form.focus_key("i1");
    h.type("Plain");
    h.press(VK_RETURN);
    h.fill("p1", "1000");
    d->form.focus_key("pm0");
    h.type("Cash");
    h.press(VK_RETURN);
    h.fill("pa0", "400");
    d->form.focus_key("note");
    h.paint();
}

void shoot(int w, bool dark)
{
    const std::string tag = std::string(dark ? "dark-" : "light-") + std::to_string(w);
    apply_theme("Default", dark);
    {
        DocHost h(w, 768);
        h.open(quick::Kind::Sale);
        fill_sale(h);
        keep(h, "new-" + tag);
        h.press('S', false, true);
        const int64_t id = quick::txn_list(h.app().books, 20250401, 20260331, "Sales", 0).at(0).voucher;
        h.open(quick::Kind::Sale, id);
        keep(h, "saved-" + tag);
        h.press('E');
        h.press(VK_ESCAPE); // the party's list closed: the buttons in view
        h.app().status_line.text.clear();
        keep(h, "editing-" + tag);
    }
    {
        DocHost h(w, 768);
        h.app().books.meta_set("mcfg.sale.finance", "Yes");
        const int64_t fin = h.app().books.ledger_by_name("Bank A")->id;
        quick::set_finance_party(h.app().books, fin, true);
        mui::DocForm* d = h.open(quick::Kind::Sale);
        h.pick_party(h.m.p_one);
        d->form.find("fin")->value = "Yes";
        d->form.find("fco")->value = "Bank A";
        d->form.find("fco")->id = fin;
        d->recalc();
        d->form.focus_key("i0");
        h.type("Widget");
        h.press(VK_RETURN);
        h.fill("p0", "25423.73");
        h.fill("fdown", "5000");
        h.fill("fmon", "12");
        keep(h, "finance-" + tag);
    }
    {
        DocHost h(w, 768);
        Item it;
        it.name = "Phone X";
        it.gst_rate = 18;
        it.batches = true;
        const int64_t phone = save_item(h.app().books, it);
        quick::set_tracks_serials(h.app().books, phone, true);
        mui::DocForm* d = h.open(quick::Kind::Purchase);
        d->form.focus_key("i0");
        h.type("Phone X");
        h.press(VK_RETURN);
        h.fill("q0", "7");
        ASSERT_NE(dynamic_cast<mui::SerialForm*>(h.app().top()), nullptr);
        h.type("a1");
        h.press(VK_TAB);
        h.type("A2");
        h.press(VK_TAB);
        keep(h, "serial-" + tag);
    }
    apply_theme("Default", false);
}

TEST(DocGallery, PaintsInBothSetsAndWidths)
{
    shoot(1366, false);
    shoot(1366, true);
    shoot(1024, false);
    shoot(1024, true);
}

// Twelve lines and two ways of payment: the caret on the ninth line's price
// scrolls the table; the row with the caret is painted.
TEST(DocGallery, ManyLinesInBothSetsAndThreeSizes)
{
    const struct {
        int w, h;
    } sizes[] = {{1366, 768}, {1024, 768}, {900, 600}};
    for (const auto& size : sizes)
        for (bool dark : {false, true}) {
            apply_theme("Default", dark);
            {
                DocHost h(size.w, size.h);
                mui::DocForm* d = h.open(quick::Kind::Sale);
                h.pick_party(h.m.p_one);
                for (int n = 0; n < 12; ++n) {
                    d->form.focus_key(mui::row_key("i", n));
                    h.type(n % 3 ? "Widget" : "Plain");
                    h.press(VK_RETURN);
                    h.fill(mui::row_key("q", n), std::to_string(n + 1));
                    h.fill(mui::row_key("p", n), "100");
                }
                d->form.focus_key("pm0");
                h.type("Cash");
                h.press(VK_RETURN);
                h.fill("pa0", "1000");
                d->form.focus_key("pm1");
                h.type("Card");
                h.press(VK_RETURN);
                h.fill("pa1", "7808");
                d->form.focus_key("p8");
                h.paint();
                EXPECT_TRUE(d->form.find("p8")->drawn);
                EXPECT_FALSE(d->form.find("p0")->drawn);
                keep(h, std::string("lines-") + (dark ? "dark-" : "light-") + std::to_string(size.w) + "x" +
                            std::to_string(size.h));
            }
            apply_theme("Default", false);
        }
}

// Cess and both discount columns beside long item names, new and saved, at three
// sizes: every name shows whole, on two lines where its box is narrow.
TEST(DocGallery, CessAndDiscountColumnsKeepTheItemNames)
{
    const char* names[] = {"Cola Cold Drink 2 L Bottle", "Assam Tea Premium Leaf 1 kg", "Steel Water Bottle 1 L"};
    const struct {
        int w, h;
    } sizes[] = {{1366, 768}, {1024, 768}, {900, 600}};
    for (const auto& size : sizes)
        for (bool dark : {false, true}) {
            const std::string tag = std::string(dark ? "dark-" : "light-") + std::to_string(size.w) + "x" + std::to_string(size.h);
            SCOPED_TRACE(tag);
            apply_theme("Default", dark);
            {
                DocHost h(size.w, size.h);
                Books& b = h.app().books;
                b.meta_set("mcfg.sale.disc_pct", "Yes");
                b.meta_set("mcfg.sale.disc_amt", "Yes");
                const double gst[] = {28, 5, 18}, cess[] = {12, 0, 0};
                for (int i = 0; i < 3; ++i) {
                    Item it;
                    it.name = names[i];
                    it.gst_app = true;
                    it.gst_rate = gst[i];
                    it.cess_rate = cess[i];
                    save_item(b, it);
                }
                b.ensure_tax_ledgers();
                mui::DocForm* d = h.open(quick::Kind::Sale);
                h.pick_party(h.m.p_one);
                const char* qty[] = {"12", "3", "2"};
                const char* price[] = {"157.50", "1400", "349.99"};
                for (int n = 0; n < 3; ++n) {
                    d->form.focus_key(mui::row_key("i", n));
                    h.type(names[n]);
                    h.press(VK_RETURN);
                    h.fill(mui::row_key("q", n), qty[n]);
                    h.fill(mui::row_key("p", n), price[n]);
                    h.fill(mui::row_key("d", n), n == 0 ? "2.5" : "");
                    h.fill(mui::row_key("a", n), n == 1 ? "100" : "");
                }
                d->form.focus_key("note");
                const std::vector<std::string> whole(std::begin(names), std::end(names));
                keep(h, "cess-new-" + tag, whole);
                h.press('S', false, true);
                const int64_t id = quick::txn_list(b, 20250401, 20260331, "Sales", 0).at(0).voucher;
                h.open(quick::Kind::Sale, id);
                keep(h, "cess-saved-" + tag, whole);
            }
            apply_theme("Default", false);
        }
}

// A saved sale with a receipt made later against its bill, at the three window
// sizes: the receipt's line shows whole beside its amount, or over it where the
// column beside the totals is too narrow.
TEST(DocGallery, ReceivedLaterLinesAreReadableAtEverySize)
{
    const struct {
        int w, h;
    } sizes[] = {{1366, 768}, {1024, 768}, {900, 600}};
    for (const auto& [w, hgt] : sizes) {
        SCOPED_TRACE(w);
        DocHost h(w, hgt);
        h.open(quick::Kind::Sale);
        fill_sale(h);
        h.press('S', false, true);
        Books& b = h.app().books;
        const int64_t id = quick::txn_list(b, 20250401, 20260331, "Sales", 0).at(0).voucher;
        const std::vector<quick::OpenBill> bills = quick::open_bills(b, h.m.p_one, 20250610);
        ASSERT_FALSE(bills.empty());
        quick::Money r{.party = h.m.p_one, .amount = 50000, .date = 20250610, .bill = bills.at(0).name};
        quick::save_money(b, r);
        mui::DocForm* d = h.open(quick::Kind::Sale, id);
        keep(h, "received-later-" + std::to_string(w), {"(No. " + r.number + ")"});
        // Its line stands above the buttons' bar, on the page.
        ASSERT_EQ(d->later.size(), 1u);
        int x = 0, y = 0;
        ASSERT_TRUE(d->labelled_point(fmt_date(20250610) + "   Cash   (No. " + r.number + ")", x, y));
        EXPECT_LT(y + 11, 52 + h.app().content_h - 64);
        EXPECT_LT(x, h.app().content_w);
    }
}

}
