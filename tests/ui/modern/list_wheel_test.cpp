// The wheel over a Modern choice list scrolls it to its ends, the paints that
// follow leave it there, and a click takes the row under the pointer; a key
// brings the highlight back into view: the item form's GST rate drop-down and a
// sale's item side list in a small window.
#include <gtest/gtest.h>

#include <string>

#include "quick/masters.h"
#include "tests/ui/modern/doc_host.h"
#include "ui/modern/entry/doc_form.h"
#include "ui/modern/masters/item_form.h"

namespace {

// The pointer over the middle of the open list, in window units.
void point_at_list(test::ModernHost& h, const mui::Form& form)
{
    App& app = h.app();
    const Rect r = form.list_rect;
    app.mouse_move(app.sidebar_w + app.screen_x + (r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A click on the row of the open list that shows the text; false when none shows it.
bool click_row(test::ModernHost& h, const mui::Form& form, const std::string& text)
{
    int x = 0, y = 0;
    if (!form.area_centre(text, x, y)) return false;
    App& app = h.app();
    app.click(app.sidebar_w + app.screen_x + x, y);
    h.paint();
    return true;
}

bool row_shown(const mui::Form& form, const std::string& text)
{
    int x = 0, y = 0;
    return form.area_centre(text, x, y);
}

TEST(ListWheel, TheWheelOverTheItemFormsRateListBrings28IntoReachAndAClickTakesIt)
{
    test::ModernHost h;
    mui::open_item_form(h.app(), 0, "", nullptr);
    h.paint();
    auto* f = dynamic_cast<mui::ItemFormS*>(h.app().top());
    ASSERT_NE(f, nullptr);
    f->form.find("gst")->value = "0 %";
    f->form.focus_key("gst");
    h.paint();
    ASSERT_TRUE(f->form.list_open);
    EXPECT_TRUE(row_shown(f->form, "0 %"));
    EXPECT_FALSE(row_shown(f->form, "28 %"));

    point_at_list(h, f->form);
    for (int notch = 0; notch < 6; ++notch) {
        h.app().wheel(-120);
        h.paint();
    }
    EXPECT_TRUE(row_shown(f->form, "40 %")) << "the wheel reaches the list's end";
    EXPECT_FALSE(row_shown(f->form, "0 %"));
    h.paint(); // a paint more keeps the scroll
    ASSERT_TRUE(click_row(h, f->form, "28 %"));
    EXPECT_EQ(f->form.value("gst"), "28 %");

    // Opened again, the wheel up and a key: the highlight comes back into view.
    f->form.focus_key("gst");
    h.paint();
    point_at_list(h, f->form);
    for (int notch = 0; notch < 6; ++notch) h.app().wheel(120);
    h.paint();
    EXPECT_TRUE(row_shown(f->form, "0 %"));
    EXPECT_FALSE(row_shown(f->form, "28 %"));
    h.press(VK_DOWN);
    EXPECT_TRUE(row_shown(f->form, "40 %"));
}

TEST(ListWheel, TheWheelBringsASalesLastItemIntoViewInASmallWindow)
{
    test::DocHost h(900, 600);
    Books& b = h.app().books;
    std::string last;
    for (int i = 1; i <= 30; ++i) {
        quick::Item it;
        it.name = "Wheel Item " + std::string(i < 10 ? "0" : "") + std::to_string(i);
        it.gst_rate = 5;
        it.sale_price = 100;
        quick::save_item(b, it);
        last = it.name;
    }
    mui::DocForm* d = h.open(quick::Kind::Sale);
    ASSERT_NE(d, nullptr);
    h.pick_party(h.m.p_one);
    d->form.focus_key(mui::row_key("i", 0));
    h.paint();
    ASSERT_TRUE(d->form.list_open);
    EXPECT_FALSE(row_shown(d->form, last));

    point_at_list(h, d->form);
    for (int notch = 0; notch < 20; ++notch) {
        h.app().wheel(-120);
        h.paint();
    }
    ASSERT_TRUE(click_row(h, d->form, last)) << "the last item is out of the wheel's reach";
    EXPECT_EQ(d->form.value(mui::row_key("i", 0)), last);
}

}
