// The Classic forms reached from the Modern mode, painted over the Modern
// settings page at the three window sizes: their own Accept and Cancel buttons
// show whole inside a pop-up's box or a full-screen form's area, kept in view
// (and so do its fields' boxes, the captions narrowed first),
// above the error strip while the fields scroll under them. The Classic mode
// keeps its forms without them. The pictures are written as PNG files
// into TAMSO_GALLERY_DIR when it is set, to be looked at.
#include <gtest/gtest.h>

#include <functional>

#include "tests/ui/modern/modern_host.h"
#include "tests/ui/modern/picture_checks.h"
#include "ui/classic/company/company_form.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/print/print_settings_form.h"
#include "ui/modern/home/sections.h"

namespace {

TEST(PopupButtons, ClassicFormsCarryThemInTheModernMode)
{
    const struct {
        const char* name;
        std::function<void(App&)> open;
    } forms[] = {
        {"print-settings-report", [](App& a) { print_section(a, "report", "Page and Reports"); }},
        {"print-settings-invoice", [](App& a) { print_section(a, "invoice", "Invoice"); }},
        {"company", [](App& a) { a.push(make_company_form(a, true)); }},
    };
    for (const auto& f : forms)
        for (auto [w, h] : {std::pair{900, 600}, std::pair{1024, 768}, std::pair{1366, 768}}) {
            const std::string name = std::string(f.name) + "-" + std::to_string(w);
            SCOPED_TRACE(name);
            test::ModernHost host(w, h);
            App& app = host.app();
            app.section = "settings";
            host.push(mui::open_section(app, "settings"));
            f.open(app);
            host.paint();
            EXPECT_EQ(test::cut_figures_and_names(test::paint_and_cuts(host, name), {"Accept", "Cancel"}),
                      std::vector<std::string>{});
            auto* form = dynamic_cast<FormEditor*>(app.top());
            ASSERT_NE(form, nullptr);
            int ax = 0, ay = 0, cx = 0, cy = 0;
            ASSERT_TRUE(form->labelled_point("Accept", ax, ay));
            ASSERT_TRUE(form->labelled_point("Cancel", cx, cy));
            EXPECT_EQ(ay, cy);
            EXPECT_LT(cx, ax);
            EXPECT_GT(cx - 55, 0);
            EXPECT_LT(ax + 55, app.content_w);
            EXPECT_GT(ay - 17, 52);
            EXPECT_LT(ay + 17, 52 + app.content_h - 28);
            // No field is drawn under them, and every box ends inside the form, whose edge
            // stands 24 units right of Accept's.
            for (const Cell& c : form->cells) {
                EXPECT_LE(c.value_x + c.width + 7, ax + 55 + 24) << c.id;
                const int top = c.y + form->body.top - form->scroll;
                if (top < form->body.top - 22 || top > form->body.bottom) continue;
                if (form->footer_height != 0 && top + 21 >= form->body.bottom - form->footer_height) continue;
                EXPECT_FALSE(top + 23 > ay - 17 && top - 1 < ay + 17 && c.value_x + c.width + 7 > cx - 55) << c.id;
            }
        }
}

TEST(PopupButtons, TheClassicModeKeepsItsKeyBarAlone)
{
    test::ModernHost host(1366, 768);
    App& app = host.app();
    app.settings.classic = true;
    print_section(app, "report", "Page and Reports");
    host.paint();
    int x = 0, y = 0;
    EXPECT_FALSE(app.top()->labelled_point("Accept", x, y));
    EXPECT_FALSE(app.top()->labelled_point("Cancel", x, y));
}

}
