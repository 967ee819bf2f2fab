// The preview of a long report on screen: laid out behind the wait screen, it opens on its
// first page with no picture made ahead, and PgDn, PgUp, Home, End and a page number typed
// move through its pages, each drawn when shown; painted whole at two window sizes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/text_cuts.h"
#include "platform/canvas.h"
#include "tests/app/shell_kit.h"
#include "ui/classic/print/print_pieces.h"
#include "ui/modern/preview/preview.h"

TEST(LongReportPreview, OpensBehindTheWaitAndDrawsOnlyThePagesShown)
{
    shellkit::CompanyApp c;
    shellkit::add_bulk_bills(c.company(), 6000);
    c.open();
    App& app = c.app();
    auto settled = [&] { return shellkit::done_waiting(app); };
    ASSERT_TRUE(shellkit::pump(app, settled, std::chrono::seconds(60)));

    ReportPieces pieces;
    pieces.query.kind = "payable";
    pieces.query.from = 20260401;
    pieces.query.to = 20270331;
    pieces.numbered = true;
    print_report_pieces(app, "Bills Payable", pieces, "Preview (on screen)");
    EXPECT_TRUE(app.waiting());
    ASSERT_TRUE(shellkit::pump(app, [&] { return settled() && dynamic_cast<mui::PreviewScr*>(app.top()); },
                               std::chrono::seconds(120)));
    auto* s = dynamic_cast<mui::PreviewScr*>(app.top());
    EXPECT_EQ(s->title(), "Preview - Bills Payable");
    EXPECT_TRUE(s->pages().empty()); // nothing drawn ahead
    const int count = s->page_count();
    ASSERT_GT(count, 100);
    EXPECT_EQ(s->page_label(), "1 / " + std::to_string(count));

    struct Step {
        const char* keys;
        int page; // from 0; -1 the last
    };
    for (const Step& step : {Step{"{END}", -1}, Step{"{PGUP}", -2}, Step{"{HOME}", 0}, Step{"{PGDN}", 1},
                             Step{"57{ENTER}", 56}, Step{"9{BS}3{ENTER}", 2}, Step{"99999{ENTER}", -1},
                             Step{"12{ESC}", -1}}) {
        SCOPED_TRACE(step.keys);
        c.offscreen().keys(step.keys);
        ASSERT_EQ(app.top(), s);
        EXPECT_EQ(s->page(), step.page >= 0 ? step.page : count + step.page);
        for (const auto& [w, h] : {std::pair{1366, 768}, std::pair{900, 600}}) {
            plat::Canvas canvas(w, h);
            std::vector<PaintedText> texts;
            painter_text_log() = &texts;
            app.paint(canvas, w, h);
            painter_text_log() = nullptr;
            const std::string label = std::to_string(s->page() + 1) + " / " + std::to_string(count);
            bool labelled = false;
            for (const PaintedText& t : texts) labelled = labelled || t.text == label;
            EXPECT_TRUE(labelled) << label;
            if (const char* dir = std::getenv("TAMSO_GALLERY_DIR"))
                canvas.save_png(std::string(dir) + "/long-preview-" + std::to_string(w) + "x" + std::to_string(h) +
                                "-page" + std::to_string(s->page() + 1) + ".png");
        }
    }
    // The page being typed shows in the label until Enter.
    c.offscreen().keys("4");
    EXPECT_EQ(s->page_label(), "Go to 4");
    c.offscreen().keys("{ESC}");
    EXPECT_EQ(app.top(), s);
    c.offscreen().keys("{ESC}");
    EXPECT_NE(app.top(), s);
}
