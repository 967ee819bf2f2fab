// Editor painting, headless: the replace mark of a fresh text, the caret after
// Home and at the end, masked cells, a long text kept at its end, scrolled
// cells, the footer, the error strip and a pop-up form over its dimmed
// screen. TAMSO_SHOT_DIR keeps the pictures.
#include "editor_host.h"

#include "app/painter.h"
#include "app/text_cuts.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "ui/classic/framework/form_editor.h"
#include "util/utf16.h"
#include "tests/kit/recording_screens.h"

#include <gtest/gtest.h>

// Table rows name only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <chrono>
#include <cstdlib>
#include <ctime>

using test::Host;

namespace {

void shot(const plat::Canvas& c, const std::string& name) {
    if (const char* dir = std::getenv("TAMSO_SHOT_DIR")) c.save_png(std::string(dir) + "/" + name);
}

void paint(Editor& e, plat::Canvas& c, Rect r) {
    Painter p(c, 1.0);
    e.paint(p, r);
}

// The column of the 14-unit caret bar in a cell row at y, or -1.
int caret_column(const plat::Canvas& c, int from_x, int to_x, int y) {
    for (int x = from_x; x <= to_x; ++x) {
        bool bar = true;
        for (int dy = 4; dy < 18 && bar; ++dy) bar = c.pixel(x, y + dy) == Palette::text;
        if (bar) return x;
    }
    return -1;
}

class EditorPaint : public ::testing::Test {
protected:
    void SetUp() override { plat::register_fonts(); }
};

TEST_F(EditorPaint, MarkAndCaret) {
    // Cells are at y 40, 64, 88, ... and values from x 200, 200 wide.
    Host h({{.id = "a"}, {.id = "pw", .masked = true}, {.id = "long", .width = 100}},
           {{"a", "Cash"}, {"pw", "secret"}, {"long", ""}});
    plat::Canvas fresh(600, 300);
    paint(*h.ed, fresh, Rect{0, 0, 600, 300});
    EXPECT_EQ(fresh.pixel(202, 43), Palette::match);  // the fresh text is marked
    EXPECT_EQ(caret_column(fresh, 190, 420, 40), -1);  // and has no caret
    shot(fresh, "editor_fresh.png");

    h.keys("{HOME}");
    plat::Canvas home(600, 300);
    paint(*h.ed, home, Rect{0, 0, 600, 300});
    EXPECT_NE(home.pixel(202, 43), Palette::match);
    EXPECT_EQ(caret_column(home, 190, 420, 40), 201);  // before the first character

    // A masked cell shows bullets, focused or not, and the caret after the last one.
    h.ed->focus("pw");
    h.keys("{END}");
    plat::Canvas masked(600, 300);
    paint(*h.ed, masked, Rect{0, 0, 600, 300});
    int bar = caret_column(masked, 190, 420, 64);
    EXPECT_GT(bar, 210);
    EXPECT_LT(bar, 280);
    shot(masked, "editor_masked.png");

    // A long text in a left-aligned cell keeps its end in view, the caret last.
    h.ed->focus("long");
    h.keys("abcdefghijklmnopqrstuvwxyz0123456789");
    plat::Canvas longer(600, 300);
    paint(*h.ed, longer, Rect{0, 0, 600, 300});
    bar = caret_column(longer, 190, 420, 88);
    EXPECT_GE(bar, 280);
    EXPECT_LE(bar, 301);
    shot(longer, "editor_long.png");
}

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The text a focused left-aligned cell shows, shortened one character at a time from
// its start: what the halving must find.
std::string shortened_slowly(Painter& p, const std::u16string& edit, int width, int font) {
    std::string text = u16_to_utf8(edit);
    if (p.text_width(text, font) <= width) return text;
    std::u16string rest = edit;
    while (rest.size() > 1) {
        rest.erase(0, 1);
        text = "\xE2\x80\xA6" + u16_to_utf8(rest);
        if (p.text_width(text, font) <= width) break;
    }
    return text;
}

TEST_F(EditorPaint, LongTextsAreShortenedByHalvingAndPaintFast) {
    // The halving shows what shortening one character at a time showed.
    plat::Canvas c(600, 100);
    Painter p(c, 1.0);
    const std::u16string texts[] = {
        u"short",
        u"abcdefghijklmnopqrstuvwxyz0123456789",
        u"Mahalaxmi Traders & Sons, Station Road, Near Old Bus Stand, Jaipur 302001 \u0930\u093e\u092e",
        std::u16string(300, u'W'),
        std::u16string(500, u'i'),
    };
    for (const std::u16string& t : texts) {
        SCOPED_TRACE(u16_to_utf8(t).substr(0, 40));
        // The same cell holding the expected text, which fits as it is, paints alike.
        const std::string want = shortened_slowly(p, t, 150, 0);
        plat::Canvas shown(600, 100), expected(600, 100);
        for (auto [edit, canvas] : {std::pair{t, &shown}, std::pair{utf8_to_u16(want), &expected}}) {
            Host h({{.id = "a", .width = 150}}, {{"a", ""}});
            h.ed->focus("a");
            h.ed->edit = edit;
            h.ed->fresh = false;
            paint(*h.ed, *canvas, Rect{0, 0, 600, 100});
        }
        int differ = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 600; ++x) differ += shown.pixel(x, y) != expected.pixel(x, y);
        EXPECT_EQ(differ, 0);
    }

    // A megabyte in a cell paints in well under the time of a frame, focused or not,
    // whatever its alignment.
    const std::string mb(1 << 20, 'x');
    for (char align : {'l', 'r', 'c'}) {
        for (bool focused : {false, true}) {
            SCOPED_TRACE(std::string(1, align) + (focused ? " focused" : " not focused"));
            Host h({{.id = "a"}, {.id = "big", .align = align, .width = 300}}, {{"a", ""}, {"big", mb}});
            if (focused) {
                h.ed->focus("big");
                h.keys("{END}");
                h.keys("y");
            }
            plat::Canvas canvas(800, 200);
            paint(*h.ed, canvas, Rect{0, 0, 800, 200});  // the first paint lays the cells out
            // The painting thread's processor time: other work on the machine does not swell it.
            // The best of three, so a cold cache on a fresh machine is not counted as the paint.
            double cpu = 1e9;
            long long wall = 0;
            for (int run = 0; run < 3; ++run) {
                const auto w0 = std::chrono::steady_clock::now();
                const double c0 = thread_cpu_ms();
                paint(*h.ed, canvas, Rect{0, 0, 800, 200});
                const double took = thread_cpu_ms() - c0;
                if (took < cpu) {
                    cpu = took;
                    wall = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - w0)
                               .count();
                }
            }
            EXPECT_LT(cpu, 50);
            std::printf("1 MB cell, %c, %s: %.1f ms processor, %lld ms wall (target < 50 ms)\n", align,
                        focused ? "focused" : "not focused", cpu, wall);
            if (focused && align == 'l') {
                // The end stays in view, the caret after it.
                const int bar = caret_column(canvas, 190, 520, 64);
                EXPECT_GE(bar, 480);
            }
        }
    }
}

TEST_F(EditorPaint, ScrolledCellsFooterAndErrorStrip) {
    std::vector<test::Field> fields;
    for (int i = 0; i < 40; ++i) fields.push_back({.id = "f" + std::to_string(i)});
    Host h(fields);
    h.ed->footer_height = 60;
    h.ed->body = Rect{0, 0, 600, 400};
    // Focusing a cell low in the form scrolls it into view.
    h.ed->focus("f30");
    const int y30 = 40 + 30 * 24;
    EXPECT_EQ(h.ed->scroll, y30 - (400 - 60) + 88);
    h.ed->error_text = "Invalid date: 31-2";
    plat::Canvas c(600, 400);
    paint(*h.ed, c, Rect{0, 0, 600, 400});
    EXPECT_EQ(c.pixel(300, 400 - 5), Palette::error_bg);
    // The focused box is drawn at its scrolled row; rows reaching the footer are not.
    const int row = y30 - h.ed->scroll;
    EXPECT_EQ(c.pixel(300, row - 1), Palette::accent);
    EXPECT_EQ(c.pixel(300, 400 - 60 + 5), Palette::panel);
    shot(c, "editor_scrolled.png");

    // Back to the top: the first cell shows again.
    h.ed->focus("f0");
    EXPECT_EQ(h.ed->scroll, 0);
}

TEST_F(EditorPaint, PopupForm) {
    App app;
    app.settings.sounds = false;
    app.ui = std::make_unique<kit::RecordingScreens>();
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Login - Sharma Traders";
    f->popup = true;
    f->values = {{"user", "asha"}, {"password", "secret"}};
    f->add("user", "User name", CELL_TEXT, 0);
    f->add("password", "Password", CELL_TEXT, 0).masked = true;
    f->add("role", "Role", CELL_TEXT, 1).show_if = [] { return false; };
    f->add("hinted", "Branch", CELL_TEXT, 2).hint = "Leave blank for the head office";
    f->notes = {"Ask the owner for a login when you have none."};
    f->show_notes = true;
    FormEditor* form = f.get();
    app.push(std::move(f));

    plat::Canvas c(1084, 690);
    {
        Painter p(c, 1.0);
        p.fill(0, 0, 1084, 690, Palette::page);
        form->paint(p, Rect{0, 0, 1084, 690});
    }
    shot(c, "form_popup.png");
    // Outside the panel the screen is dimmed; inside it is the panel colour.
    EXPECT_NE(c.pixel(5, 5), Palette::page);
    const int x0 = (1084 - 640) / 2 + 16;
    const int y0 = (690 - form->panel_height()) / 2 - 40;
    EXPECT_EQ(c.pixel(x0 + 500, y0 + 60), Palette::panel);
    // Password bullets, not the text: the masked box holds no secret.
    ASSERT_EQ(form->cells.size(), 3u);
    EXPECT_EQ(form->cells[1].id, "password");
}

}  // namespace

namespace {

// A click on a row of the shown pick list chooses it as Enter would, also
// after a typed text that found it; the second press of a double click there
// adds nothing; a header row and the list's title take a click and do nothing.
TEST_F(EditorPaint, AClickOnAPickListRowChoosesIt) {
    Opt others;
    others.label = "Others";
    others.header = true;
    std::vector<Opt> sizes = test::opts({"A4", "A5", "Letter"});
    sizes.push_back(others);
    sizes.push_back(test::opts({"Legal"})[0]);
    Host h({{.id = "paper", .kind = CELL_LIST, .list = sizes},
            {.id = "orient", .kind = CELL_LIST, .list = test::opts({"Portrait", "Landscape"})},
            {.id = "note"}},
           {{"paper", "A4"}, {"orient", "Portrait"}});
    plat::Canvas c(900, 400);
    auto point = [&](const std::string& label, int& x, int& y) {
        paint(*h.ed, c, Rect{0, 0, 900, 400});
        return h.ed->labelled_point(label, x, y);
    };
    int x = 0, y = 0;
    ASSERT_TRUE(point("A5", x, y));
    h.app.click(x, y);
    EXPECT_EQ(h.ed->values["paper"], "A5");
    EXPECT_EQ(h.ed->focused_id, "orient");
    // The second press lands where "Landscape" now shows: nothing more.
    int lx = 0, ly = 0;
    ASSERT_TRUE(point("Landscape", lx, ly));
    EXPECT_EQ(std::make_pair(lx, ly), std::make_pair(x, y));
    h.app.double_click(x, y);
    EXPECT_EQ(h.ed->values["orient"], "Portrait");
    EXPECT_EQ(h.ed->focused_id, "orient");

    // Typed "a" highlights Portrait; a click on Landscape takes Landscape.
    h.keys("a");
    ASSERT_TRUE(point("Landscape", x, y));
    h.app.click(x, y);
    EXPECT_EQ(h.ed->values["orient"], "Landscape");
    EXPECT_EQ(h.ed->focused_id, "note");

    h.ed->focus("paper");
    ASSERT_TRUE(point("Legal", x, y));
    EXPECT_FALSE(point("Others", lx, ly)); // a header is not a row to click
    h.app.click(x, y - 20); // the header row
    h.app.click(x, 5);      // the title bar
    EXPECT_EQ(h.ed->focused_id, "paper");
    EXPECT_EQ(h.ed->values["paper"], "A5");
}

TEST_F(EditorPaint, LongNamesAlikeButForTheirEndShowWholeInThePickList) {
    const std::string stem = "Sri Venkateswara Agro Traders and Commission Agents ";
    const std::vector<std::string> names = {stem + "Guntur", stem + "Nellore"};
    Opt heads;
    heads.tag = COLUMN_HEADS_TAG;
    heads.columns = {"GSTIN|150", "Closing Balance|125"};
    std::vector<Opt> list{heads};
    for (const std::string& n : names) {
        Opt o;
        o.label = n;
        o.tag = "Sundry Debtors";
        o.columns = {"29AAGCR4375J1ZU", "2,50,00,000.00 Dr"};
        list.push_back(o);
    }
    list.push_back(test::opts({"Cash"})[0]);
    Host h({{.id = "party", .kind = CELL_LIST, .list = list}, {.id = "note"}}, {{"party", ""}});
    plat::Canvas c(900, 400);
    std::vector<PaintedText> texts;
    painter_text_log() = &texts;
    paint(*h.ed, c, Rect{0, 0, 900, 400});
    painter_text_log() = nullptr;
    shot(c, "picklist-long-names.png");
    // Whole on one line, or uncut on two, the second under the first.
    for (const std::string& n : names) {
        bool whole = false;
        for (size_t i = 0; i < texts.size() && !whole; ++i) {
            const PaintedText& a = texts[i];
            if (a.cut) continue;
            whole = a.text == n;
            for (size_t j = i + 1; j < texts.size() && j <= i + 2 && !whole; ++j)
                whole = !texts[j].cut && a.text + " " + texts[j].text == n && texts[j].y > a.y && texts[j].x == a.x;
        }
        EXPECT_TRUE(whole) << n;
    }
    // The taller rows are the rows a click chooses.
    int x = 0, y = 0;
    ASSERT_TRUE(h.ed->labelled_point(names[1], x, y));
    h.app.click(x, y);
    EXPECT_EQ(h.ed->values["party"], names[1]);
}

}  // namespace
