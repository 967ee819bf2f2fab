// The company form in the Modern mode, creation and alteration, painted at the
// three window sizes in both colour sets: the boxes of one column line up, each
// as wide as the others, none sticking out past them. The pictures are written
// as PNG files into TAMSO_GALLERY_DIR when it is set, to be looked at.
#include <gtest/gtest.h>

#include <map>

#include "app/palette.h"
#include "tests/ui/modern/modern_host.h"
#include "tests/ui/modern/picture_checks.h"
#include "ui/classic/company/company_form.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/modern/home/sections.h"

namespace {

TEST(CompanyFormBoxes, EveryColumnsBoxesLineUp)
{
    for (bool alter : {false, true})
        for (bool dark : {false, true})
            for (auto [w, h] : {std::pair{1366, 768}, std::pair{1024, 768}, std::pair{900, 600}}) {
                const std::string name = std::string(alter ? "company-alteration" : "company-creation") +
                                         (dark ? "-dark-" : "-light-") + std::to_string(w);
                SCOPED_TRACE(name);
                apply_theme("Default", dark);
                {
                    test::ModernHost host(w, h);
                    App& app = host.app();
                    app.section = "settings";
                    host.push(mui::open_section(app, "settings"));
                    app.push(make_company_form(app, alter));
                    test::paint_and_cuts(host, name);
                    auto* form = dynamic_cast<FormEditor*>(app.top());
                    ASSERT_NE(form, nullptr);
                    // The boxes as painted, by the column their left edge begins.
                    std::map<int, std::pair<int, std::string>> right_of;  // left edge: right edge, first field
                    int boxes = 0;
                    for (const Cell& c : form->cells) {
                        if (c.kind == CELL_DISPLAY) continue;
                        ++boxes;
                        const int right = c.value_x + c.width + 7;
                        EXPECT_LE(right, app.content_w) << c.id;
                        auto [it, fresh] = right_of.try_emplace(c.value_x, right, c.id);
                        if (!fresh) {
                            EXPECT_EQ(right, it->second.first) << c.id << " ends where " << it->second.second << " does";
                        }
                    }
                    EXPECT_GE(boxes, 15);
                }
                apply_theme("Default", false);
            }
}

}
