// The preview screen in process: zoom and paging limits, the print keys, the
// toolbar's page label, Save PDF and Share PDF with and without the clipboard,
// and a saved voucher's preview title.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/palette.h"
#include "platform/canvas.h"
#include "core/books.h"
#include "core/db.h"
#include "core/voucher_io.h"
#include "tests/kit/recording_desktop.h"
#include "tests/kit/recording_screens.h"
#include "tests/ui/modern/modern_host.h"
#include "print/printing.h"
#include "ui/modern/preview/preview.h"

namespace {

// PATH starts with a folder whose xdg-open writes its arguments to a file.
struct FakeOpener {
    // The folder is a member, so it is there before the constructor body writes into it and is
    // removed only after the destructor body has put PATH back.
    kit::TempDir bin;
    // The variable is tested first because a std::string must not be built from the null that
    // getenv returns for an unset name.
    std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
    FakeOpener()
    {
        // The script appends each argument on a line of its own, which is why the tests expect the
        // path followed by a newline. The unnamed stream closes at the end of this statement, so
        // the script is complete before it can be run.
        std::ofstream(bin.file("xdg-open")) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << bin.file("opened") << "'\n";
        // Without the execute bit the search through PATH would not run the script.
        chmod(bin.file("xdg-open").c_str(), 0755);
        // The folder goes in front so that this xdg-open is found before an installed one, while
        // other programs are still found through the old path.
        setenv("PATH", (bin.path() + ":" + old_path).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", old_path.c_str(), 1); }
    // What xdg-open was given, once it has written it.
    std::string opened()
    {
        // The script may write later than the call that started it, so the file is polled: 200
        // tries with 10 ms between them, about two seconds in all.
        for (int i = 0; i < 200; ++i) {
            std::ifstream in(bin.file("opened"));
            std::stringstream s;
            s << in.rdbuf();
            if (!s.str().empty())
                return s.str();
            usleep(10000);
        }
        // A script that never ran gives an empty text, which fails the caller's comparison instead
        // of hanging the test.
        return {};
    }
};

// Printing and PDF writing are replaced by callbacks that count their calls. They hold a pointer
// to this host, so it must outlive the screens it opens.
struct PreviewHost : test::ModernHost {
    int prints = 0;
    int pdfs = 0;
    std::string pdf_path;

    mui::PreviewScr* open(int pages)
    {
        pdf_path = app().exports_dir + "/Sales Register.pdf";
        // The page count is captured by value because the preview may call this after open has
        // returned. The shots carry only a size.
        auto render = [pages] {
            std::vector<PageShot> shots(static_cast<size_t>(pages));
            for (PageShot& s : shots) {
                s.pixel_width = 992;
                s.pixel_height = 1403;
            }
            return shots;
        };
        return push(mui::open_preview(app(), "Sales Register", render, [this] { ++prints; },
                                      [this] {
                                          ++pdfs;
                                          // No file is written here; the preview is only handed
                                          // the path.
                                          return pdf_path;
                                      }));
    }
};

TEST(Preview, ZoomStopsAtItsLimits)
{
    PreviewHost h;
    mui::PreviewScr* s = h.open(1);
    EXPECT_EQ(s->title(), "Preview - Sales Register");
    EXPECT_DOUBLE_EQ(s->zoom(), 1.0);
    // At 0.25 a step, eight presses lead from 1.0 to 3.0, and the other four must change nothing.
    for (int i = 0; i < 12; ++i)
        h.type("+");
    EXPECT_DOUBLE_EQ(s->zoom(), 3.0);
    h.press(VK_DOWN);
    h.press(VK_DOWN);
    EXPECT_EQ(s->scroll, 120);
    h.type("-");
    EXPECT_DOUBLE_EQ(s->zoom(), 2.75);
    EXPECT_EQ(s->scroll, 0) << "zooming out starts at the top";
    // Nine steps lead from 2.75 down to 0.5, so three presses are left over to try the lower
    // limit.
    for (int i = 0; i < 12; ++i)
        h.type("-");
    EXPECT_DOUBLE_EQ(s->zoom(), 0.5);
    // The equals key zooms in just as plus does.
    h.type("=");
    EXPECT_DOUBLE_EQ(s->zoom(), 0.75);
}

TEST(Preview, AtZoomOneThePageFitsAndDoesNotScroll)
{
    PreviewHost h;
    mui::PreviewScr* s = h.open(1);
    h.press(VK_DOWN);
    s->wheel(-120);
    h.paint();
    EXPECT_EQ(s->max_scroll, 0);
    EXPECT_EQ(s->scroll, 0);
}

TEST(Preview, PagingAndItsLabel)
{
    PreviewHost h;
    mui::PreviewScr* s = h.open(3);
    EXPECT_EQ(s->page_label(), "1 / 3");
    h.press(VK_NEXT);
    h.press(VK_RIGHT);
    // The label counts from one and page() from zero, so "3 / 3" goes with page 2.
    EXPECT_EQ(s->page_label(), "3 / 3");
    h.press(VK_NEXT);
    EXPECT_EQ(s->page(), 2) << "the last page stays";
    // Two steps back reach page 0, and the third tries to go below it.
    h.press(VK_PRIOR);
    h.press(VK_LEFT);
    h.press(VK_LEFT);
    EXPECT_EQ(s->page(), 0);
    EXPECT_EQ(h.app().top(), s) << "paging keys are taken at the ends too";
}

TEST(Preview, NothingToShow)
{
    PreviewHost h;
    mui::PreviewScr* s = h.open(0);
    // With no pages the label is a bare "0", and paging must not move the page to -1 or 1.
    EXPECT_EQ(s->page_label(), "0");
    h.press(VK_NEXT);
    h.press(VK_PRIOR);
    EXPECT_EQ(s->page(), 0);
    EXPECT_EQ(h.app().top(), s);
}

TEST(Preview, PrintKeys)
{
    PreviewHost h;
    h.open(1);
    // The combination with both modifiers comes first, while the count is still zero, so a wrong
    // print would show. Ctrl+P and Alt+P then add one each.
    h.press('P', false, true, true);  // Ctrl+Alt+P
    EXPECT_EQ(h.prints, 0);
    h.press('P', false, true, false);
    h.press('P', false, false, true);
    EXPECT_EQ(h.prints, 2);
}

TEST(Preview, SavePdfOpensTheFile)
{
    // The opener must exist before save_pdf runs, since that is when xdg-open is looked up through
    // PATH.
    FakeOpener opener;
    PreviewHost h;
    mui::PreviewScr* s = h.open(1);
    s->save_pdf();
    EXPECT_EQ(h.app().status_line.text, "PDF saved: " + h.pdf_path);
    EXPECT_EQ(opener.opened(), h.pdf_path + "\n");
}

TEST(Preview, SharePdfCopiesTheFileOrShowsTheFolder)
{
    FakeOpener opener;
    kit::RecordingDesktop desk;
    PreviewHost h;
    mui::PreviewScr* s = h.open(1);
    s->share_pdf();
    EXPECT_EQ(desk.files, std::vector<std::string>{h.pdf_path});
    EXPECT_EQ(h.app().status_line.text, "PDF copied - press Ctrl+V in WhatsApp / mail to attach it");

    // The line is cleared so that the message of the first share cannot be taken for one of the
    // second.
    h.app().status_line = {};
    desk.takes_files = false;
    s->share_pdf();
    EXPECT_EQ(h.app().status_line.text, "");
    // The script appends, so this single line also proves that the first share, which the
    // clipboard took, opened nothing.
    EXPECT_EQ(opener.opened(), h.app().exports_dir + "\n");
}

TEST(Preview, APdfThatCannotBeWrittenStaysOnThePreview)
{
    PreviewHost h;
    // The PDF callback throws, and the preview has to turn the exception's text into an error on
    // the status line.
    mui::PreviewScr* s = h.push(mui::open_preview(
        h.app(), "X", [] { return std::vector<PageShot>(1); }, {},
        []() -> std::string { throw std::runtime_error("Cannot write /x.pdf (is it open in another program?)"); }));
    s->save_pdf();
    EXPECT_EQ(h.app().status_line.text, "Cannot write /x.pdf (is it open in another program?)");
    EXPECT_TRUE(h.app().status_line.error);
    s->share_pdf();
    EXPECT_TRUE(h.app().status_line.error);
    EXPECT_EQ(h.app().top(), s);
}

TEST(Preview, ASavedVoucherUnderItsTypeOrVoucher)
{
    PreviewHost h;
    Books& b = h.app().books;
    Voucher v;
    v.vtype = b.vtype_by_name("Journal")->id;
    v.date = 20250610;
    // The two amounts cancel out to zero, so the voucher balances.
    v.entries = {Entry{.ledger = b.ledger_by_name("Cash")->id, .amount = 100},
                 Entry{.ledger = b.ledger_by_name("Profit & Loss A/c")->id, .amount = -100}};
    const int64_t id = save_voucher(b, v);
    const std::string number = load_voucher(b, id).number;
    mui::preview_voucher(h.app(), id);
    auto* s = dynamic_cast<mui::PreviewScr*>(h.app().top());
    // The cast gives null if some other screen is on top, and the assertion stops the test before
    // the pointer is used.
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->title(), "Preview - Journal " + number);
    EXPECT_EQ(kit::recording(h.app())->asked.back(), "voucher_pages " + std::to_string(id));
    h.app().pop();

    sql_exec(b.db, "PRAGMA foreign_keys=OFF; UPDATE vouchers SET vtype=999 WHERE id=" + std::to_string(id) +
                       "; PRAGMA foreign_keys=ON");
    mui::preview_voucher(h.app(), id);
    EXPECT_EQ(h.app().top()->title(), "Preview - Voucher " + number);
}

// The preview painted in both colour sets at both window sizes, a real page in
// it; written as PNG files into TAMSO_GALLERY_DIR when it is set, to be looked at.
TEST(Preview, PicturesInBothSets)
{
    Layout page = [](Page& p) {
        p.begin_page();
        p.text(40, 60, "Tax Invoice", true, 16, false);
        p.line(30, 70, p.width - 30, 70, 0.8);
        // The last of the twelve rows lies at 100 + 18 * 11 = 298, above the grey band that starts
        // at 340.
        for (int i = 0; i < 12; ++i)
            p.text(40, 100 + 18 * i, "Widget " + std::to_string(i + 1) + "    3 Nos x 100.00", false, 10, false);
        p.fill_rect(30, 340, p.width - 60, 20, 220);
        p.end_page();
    };
    struct Shot {
        const char* name;
        int w, h;
        bool dark;
        const char* keys;
    };
    // Four plus keys take the zoomed shot from 1.0 to 2.0; an empty text leaves the zoom alone.
    for (const Shot& shot : {Shot{"preview-light", 1366, 768, false, ""}, Shot{"preview-dark", 1366, 768, true, ""},
                             Shot{"preview-light-zoomed", 900, 600, false, "++++"},
                             Shot{"preview-dark-900", 900, 600, true, ""}}) {
        apply_theme("Default", shot.dark);
        {
            test::ModernHost host(shot.w, shot.h);
            // The layout is captured by reference, which holds because it is declared outside the
            // loop and outlives each host.
            mui::PreviewScr* s = host.push(mui::open_preview(
                host.app(), "Sales 1", [&] { return shot_pages(page); }, {}, [] { return std::string(); }));
            host.type(shot.keys);
            ASSERT_EQ(s->page_label(), "1 / 1");
            plat::Canvas& c = host.t.paint();
            if (const char* dir = std::getenv("TAMSO_GALLERY_DIR")) {
                EXPECT_TRUE(c.save_png(std::string(dir) + "/" + shot.name + ".png")) << shot.name;
            }
        }
        apply_theme("Default", false);
    }
}

}
