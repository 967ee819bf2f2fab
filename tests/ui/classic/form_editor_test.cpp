// The form editor: column layout with hints and hidden fields, pop-up
// geometry, "Accept?" on Enter past the last field, Ctrl+A, accept failures,
// extra keys, Alt+D "Delete?", display-only mode, capitals and checks, the
// login form, dates that survive an alteration, and a headless paint.
#include "app/app.h"
#include "app/keyscript.h"
#include "app/painter.h"
#include "platform/canvas.h"
#include "platform/fonts.h"
#include "ui/classic/framework/form_editor.h"
#include "util/typed_values.h"
#include "util/utf16.h"
#include "tests/kit/recording_screens.h"

#include <gtest/gtest.h>

// Table rows name only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <cstdlib>

namespace {

struct FormHost {
    App app;
    FormEditor* form = nullptr;

    explicit FormHost(std::unique_ptr<FormEditor> f) {
        app.settings.sounds = false;
        app.settings.classic = true;  // the Classic look: no buttons of the form's own
        app.ui = std::make_unique<kit::RecordingScreens>();
        form = f.get();
        app.push(std::move(f));
    }
    void keys(const std::string& script) {
        for (const Key& k : parse_key_script(script)) app.dispatch_key(k);
    }
    void key(const Key& k) { app.dispatch_key(k); }
    std::string top() const { return app.top() ? app.top()->title() : std::string(); }
};

// A ledger-like form: two columns, a hint, a field shown only when "gst" is Yes,
// and a full-width row.
std::unique_ptr<FormEditor> sample_form(int* accepted = nullptr) {
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Ledger Creation";
    f->values = {{"name", "Cash"}, {"gst", "No"}, {"under", "Cash-in-Hand"}};
    f->add("name", "Name", CELL_TEXT, 0);
    f->add("alias", "(alias)", CELL_TEXT, 0).hint = "Another name to find it by";
    f->add("under", "Under", CELL_LIST, 1).list = [] { return choice_list({"Cash-in-Hand", "Bank Accounts"}); };
    f->add("gst", "GST applicable", CELL_YESNO, 1);
    FormEditor* self = f.get();
    f->add("gstin", "GSTIN", CELL_TEXT, 1).show_if = [self] { return self->is_yes("gst"); };
    f->add("notes", "Notes", CELL_TEXT, 2);
    f->on_accept = [accepted](FormEditor&) {
        if (accepted) ++*accepted;
    };
    return f;
}

std::vector<std::pair<std::string, int>> cell_rows(FormEditor& f) {
    std::vector<std::pair<std::string, int>> out;
    for (const Cell& c : f.cells) out.push_back({c.id, c.y});
    return out;
}

TEST(FormEditor, ColumnsHintsAndHiddenFields) {
    FormHost h(sample_form());
    FormEditor& f = *h.form;
    f.relayout();
    // Left column from 50, a hinted field 30 lower; right column from 50; the
    // hidden GSTIN takes no room; the full-width row sits 28 above the bottom
    // of the 690-high screen area.
    using Rows = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(cell_rows(f), (Rows{{"name", 50}, {"alias", 104}, {"under", 50}, {"gst", 74}, {"notes", 638}}));
    const Cell& name = f.cells[0];
    const Cell& under = f.cells[2];
    EXPECT_EQ(name.label_x, 24);
    EXPECT_EQ(name.value_x, 250);
    EXPECT_EQ(under.label_x, 560);
    EXPECT_EQ(under.value_x, 760);
    EXPECT_EQ(name.width, 260);
    int bottom = 0;
    f.place_fields(&bottom);
    EXPECT_EQ(bottom, 662);

    // Storing Yes shows the GSTIN field at once; its value survived hiding.
    f.values["gstin"] = "27AAAAA0000A1Z5";
    f.first_field();
    f.focus("gst");
    h.keys("y");
    EXPECT_EQ(cell_rows(f), (Rows{{"name", 50}, {"alias", 104}, {"under", 50}, {"gst", 74}, {"gstin", 98},
                                  {"notes", 638}}));
    EXPECT_EQ(f.focused_id, "gstin");
    EXPECT_EQ(f.values["gstin"], "27AAAAA0000A1Z5");
}

TEST(FormEditor, LongColumnsPushTheFullWidthRowsDown) {
    auto f = std::make_unique<FormEditor>();
    for (int i = 0; i < 30; ++i) f->add("f" + std::to_string(i), "Field", CELL_TEXT, 0);
    f->add("last", "Last", CELL_TEXT, 2);
    FormHost h(std::move(f));
    h.form->relayout();
    EXPECT_EQ(h.form->cells.back().y, 50 + 30 * 24 + 20);
}

TEST(FormEditor, PopupGeometry) {
    auto f = std::make_unique<FormEditor>();
    f->popup = true;
    f->add("a", "A", CELL_TEXT, 0);
    f->add("b", "B", CELL_TEXT, 2).hint = "hint";
    f->notes = {"one", "two"};
    FormHost h(std::move(f));
    FormEditor& form = *h.form;
    EXPECT_EQ(form.panel_height(), 60 + 24 + 54);  // notes not shown
    form.show_notes = true;
    EXPECT_EQ(form.panel_height(), 60 + 24 + 54 + 40 + 24);
    form.show_notes = false;
    form.relayout();
    // x0 = (1084 - 640) / 2 + 16; y0 = (690 - 138) / 2 - 40
    EXPECT_EQ(form.cells[0].label_x, 238 + 24);
    EXPECT_EQ(form.cells[0].y, 236 + 36);
    EXPECT_EQ(form.cells[1].y, 236 + 36 + 24 + 30);

    // A screen narrower than the panel keeps the margin at 40, and the box ends
    // 16 units inside the screen.
    h.app.content_w = 500;
    form.relayout();
    EXPECT_EQ(form.cells[0].label_x, 40 + 24);
    EXPECT_EQ(form.cells[0].width, 500 - 16 - (40 + 226 + 24));
    // A narrow panel narrows the captions first (to 100 at the least), so that a
    // value box keeps 100 units inside it.
    h.app.content_w = 1084;
    form.panel_width = 300;
    form.relayout();
    EXPECT_EQ(form.cells[0].value_x, 408 + (300 - 34 - 24 - 100) + 24);
    EXPECT_EQ(form.cells[0].width, 100);
    // Narrower still, the captions keep 100 and the boxes narrow, to 60 at the least.
    form.panel_width = 200;
    form.relayout();
    EXPECT_EQ(form.cells[0].value_x, 458 + 100 + 24);
    EXPECT_EQ(form.cells[0].width, 60);

    // Without fields: the panel is 60 high.
    auto empty = std::make_unique<FormEditor>();
    empty->popup = true;
    FormHost e(std::move(empty));
    EXPECT_EQ(e.form->panel_height(), 60);
    e.keys("^a");
    EXPECT_EQ(e.top(), "");  // accepted: without an accept action it closes
}

TEST(FormEditor, AcceptAsksOnEnterNotOnCtrlA) {
    int accepted = 0;
    FormHost h(sample_form(&accepted));
    h.keys("{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}");  // name, alias, under, gst (No), notes
    EXPECT_EQ(h.top(), "Accept?");
    EXPECT_EQ(accepted, 0);
    h.keys("n");
    EXPECT_EQ(h.top(), "Ledger Creation");
    EXPECT_EQ(accepted, 0);
    h.keys("{ENTER}");  // still on the last field: past it again
    EXPECT_EQ(h.top(), "Accept?");
    h.keys("y");
    EXPECT_EQ(accepted, 1);

    int quick = 0;
    FormHost g(sample_form(&quick));
    g.keys("^a");
    EXPECT_EQ(quick, 1);
    EXPECT_EQ(g.top(), "Ledger Creation");  // the accept action decides whether the form closes

    int silent = 0;
    auto f = sample_form(&silent);
    f->confirm_text.clear();
    FormHost s(std::move(f));
    s.keys("{ENTER}{ENTER}{ENTER}{ENTER}{ENTER}");
    EXPECT_EQ(silent, 1);
}

TEST(FormEditor, AcceptFailureStaysOnTheForm) {
    auto f = sample_form();
    f->on_accept = [](FormEditor&) { throw std::runtime_error("Name cannot be blank"); };
    FormHost h(std::move(f));
    h.keys("^a");
    EXPECT_EQ(h.top(), "Ledger Creation");
    EXPECT_EQ(h.form->error_text, "Name cannot be blank");
    EXPECT_EQ(h.app.status_line.text, "");
    h.keys("Bank{ENTER}");
    EXPECT_EQ(h.form->error_text, "");  // the next commit clears it
    EXPECT_EQ(h.form->values["name"], "Bank");
}

TEST(FormEditor, WithoutAcceptActionEnterPastTheLastFieldCloses) {
    auto f = std::make_unique<FormEditor>();
    f->add("a", "A", CELL_TEXT, 0);
    FormHost h(std::move(f));
    h.keys("{ENTER}");
    EXPECT_EQ(h.top(), "");
}

TEST(FormEditor, DeleteWithAltD) {
    int deleted = 0;
    auto f = sample_form();
    f->on_delete = [&deleted] { ++deleted; };
    FormHost h(std::move(f));
    h.keys("%d");
    EXPECT_EQ(h.top(), "Delete?");
    h.keys("n");
    EXPECT_EQ(h.top(), "Ledger Creation");
    EXPECT_EQ(deleted, 0);
    h.keys("%d{ENTER}");
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(h.top(), "");
    EXPECT_EQ(h.app.status_line.text, "Deleted");
    EXPECT_FALSE(h.app.status_line.error);

    auto g = sample_form();
    g->on_delete = [] { throw std::runtime_error("Ledger is used in vouchers"); };
    FormHost k(std::move(g));
    k.keys("%dy");
    EXPECT_EQ(k.top(), "Ledger Creation");
    EXPECT_EQ(k.app.status_line.text, "Ledger is used in vouchers");
    EXPECT_TRUE(k.app.status_line.error);

    // Without a delete action Alt+D is not the form's.
    FormHost n(sample_form());
    EXPECT_FALSE(n.form->extra_key(Key{.vk = 'D', .alt = true}));
    n.keys("%d");
    EXPECT_EQ(n.top(), "Ledger Creation");
}

TEST(FormEditor, ExtraKeys) {
    int fetched = 0;
    auto f = sample_form();
    f->add("amt", "Amount", CELL_AMOUNT, 0);
    f->keys.push_back({"Alt+L", "Fetch GSTIN Details", 'L', false, true, true, [&fetched] { ++fetched; }});
    FormHost h(std::move(f));
    h.keys("l");  // typed into the field, not the key
    EXPECT_EQ(fetched, 0);
    EXPECT_EQ(u16_to_utf8(h.form->edit), "l");
    h.keys("%l");
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(h.form->values["name"], "l");  // the edited field was stored first
    h.key(Key{.vk = 'L', .alt = true, .shift = true});
    EXPECT_EQ(fetched, 2);
    h.key(Key{.vk = 'L', .ctrl = true, .alt = true});
    EXPECT_EQ(fetched, 2);

    // A commit that fails stops the key.
    h.form->focus("amt");
    h.keys("abc%l");
    EXPECT_EQ(fetched, 2);
    EXPECT_EQ(h.form->error_text, "Not a number: abc");

    auto buttons = h.form->side_buttons();
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].key_label, "Alt+L");
    EXPECT_EQ(buttons[0].caption, "Fetch GSTIN Details");
    EXPECT_TRUE(buttons[0].alt);
}

TEST(FormEditor, KeyBar) {
    FormHost h(sample_form());
    auto bar = h.form->key_bar();
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(bar[0].caption, "Quit");
    EXPECT_EQ(bar[1].caption, "Accept");
    h.form->on_delete = [] {};
    bar = h.form->key_bar();
    ASSERT_EQ(bar.size(), 3u);
    EXPECT_EQ(bar[2].key_label, "D");
    EXPECT_TRUE(bar[2].alt);
    EXPECT_EQ(bar[2].vk, 'D');
}

TEST(FormEditor, DisplayOnly) {
    auto f = sample_form();
    f->display_only = true;
    f->keys.push_back({"Alt+L", "Fetch", 'L', false, true, true, [] {}});
    FormHost h(std::move(f));
    h.form->first_field();  // as the first paint does
    h.keys("x");
    EXPECT_EQ(h.form->values["name"], "Cash");
    EXPECT_TRUE(h.form->side_buttons().empty());
    ASSERT_EQ(h.form->key_bar().size(), 1u);
    EXPECT_EQ(h.form->key_bar()[0].caption, "Back");
    h.keys("{TAB}{DOWN}");
    EXPECT_EQ(h.form->focused_id, "under");
    h.keys("{UP}");
    EXPECT_EQ(h.form->focused_id, "alias");
    h.keys("{ENTER}{ENTER}{ENTER}{ENTER}");  // past the last field: closes
    EXPECT_EQ(h.top(), "");
}

TEST(FormEditor, CapitalsAndChecks) {
    auto f = std::make_unique<FormEditor>();
    f->add("gstin", "GSTIN", CELL_TEXT, 0);
    f->add("code", "Code", CELL_TEXT, 0).caps = true;
    f->add("name", "Name", CELL_TEXT, 0).check = [](const std::string& v) {
        return v == "Cash" ? std::string("Name is already used") : std::string();
    };
    f->add("plain", "Plain", CELL_TEXT, 0);
    FormHost h(std::move(f));
    h.keys("27aaaaa0000a1z5{ENTER}ab-9{ENTER}Cash{ENTER}");
    EXPECT_EQ(h.form->values["gstin"], "27AAAAA0000A1Z5");
    EXPECT_EQ(h.form->values["code"], "AB-9");
    EXPECT_EQ(h.form->values["name"], "");
    EXPECT_EQ(h.form->error_text, "Name is already used");
    EXPECT_EQ(h.form->focused_id, "name");
    h.keys("{BS}{BS}{BS}{BS}Bank{ENTER}x{ENTER}");
    EXPECT_EQ(h.form->values["name"], "Bank");
    EXPECT_EQ(h.form->values["plain"], "x");
}

TEST(FormEditor, OnChangeSeesTheStoredField) {
    std::vector<std::string> seen;
    auto f = sample_form();
    f->on_change = [&seen](FormEditor& form, const std::string& key) { seen.push_back(key + "=" + form.values[key]); };
    FormHost h(std::move(f));
    h.keys("Bank{ENTER}x{ENTER}");
    EXPECT_EQ(seen, (std::vector<std::string>{"name=Bank", "alias=x"}));
}

TEST(FormEditor, EscapeAsksOnlyAfterAChange) {
    FormHost h(sample_form());
    h.keys("{ESC}");
    EXPECT_EQ(h.top(), "");
    FormHost g(sample_form());
    g.keys("Bank{ENTER}{ESC}");
    EXPECT_EQ(g.top(), "Quit without saving?");
}

TEST(LoginForm, EscAndCtrlQCloseTheCompany) {
    for (const char* script : {"{ESC}", "x{ENTER}{ESC}", "^q"}) {
        SCOPED_TRACE(script);
        auto f = std::make_unique<LoginForm>();
        f->title_text = "Login - Test";
        f->popup = true;
        f->add("user", "User name", CELL_TEXT, 0);
        f->add("password", "Password", CELL_TEXT, 0).masked = true;
        FormHost h(std::move(f));
        h.keys(script);
        EXPECT_EQ(h.top(), "");
        EXPECT_EQ(h.app.status_line.text, "Company not opened");
        EXPECT_FALSE(h.app.status_line.error);
    }
}

// A date of birth shown by a form and read back after only the phone changed
// is the same date: 1985 stays 1985.
TEST(FormEditor, DatesSurviveAnAlteration) {
    int saved = 0;
    auto f = std::make_unique<FormEditor>();
    f->title_text = "Employee Alteration";
    f->values = {{"name", "Asha"}, {"dob", fmt_typed_date(19850815)}, {"phone", "9000000001"}};
    f->add("name", "Name", CELL_TEXT, 0);
    f->add("dob", "Date of birth", CELL_DATE, 0);
    f->add("phone", "Phone", CELL_TEXT, 0);
    f->confirm_text.clear();
    f->on_accept = [&saved](FormEditor& form) { saved = parse_typed_date(form.values["dob"], 20260401); };
    FormHost h(std::move(f));
    EXPECT_EQ(h.form->values["dob"], "15-Aug-1985");
    h.keys("{ENTER}{ENTER}9000000002{ENTER}");
    EXPECT_EQ(saved, 19850815);

    // Typed with its whole year, a date keeps it.
    int typed = 0;
    auto g = std::make_unique<FormEditor>();
    g->add("dob", "Date of birth", CELL_DATE, 0);
    g->confirm_text.clear();
    g->on_accept = [&typed](FormEditor& form) { typed = parse_typed_date(form.values["dob"], 20260401); };
    FormHost k(std::move(g));
    k.keys("15-8-1985{ENTER}");
    EXPECT_EQ(k.form->values["dob"], "15-Aug-1985");
    EXPECT_EQ(typed, 19850815);
}

// Paints a two-column form with hints, a hidden field, an open pick list and
// the error strip into an offscreen canvas; TAMSO_SHOT_DIR keeps the PNG.
TEST(FormEditor, PaintsHeadless) {
    plat::register_fonts();
    auto f = sample_form();
    f->values["name"] = "Cash";
    FormHost h(std::move(f));
    FormEditor& form = *h.form;
    form.error_text = "Name cannot be blank";

    plat::Canvas canvas(1084, 690);
    {
        Painter p(canvas, 1.0);
        form.paint(p, Rect{0, 0, 1084, 690});
    }
    // The focused name box is outlined in the accent colour; its fresh text
    // sits on the marker colour.
    EXPECT_EQ(canvas.pixel(250 + 100, 50 - 1), Palette::accent);
    EXPECT_EQ(canvas.pixel(252, 53), Palette::match);
    // The hint strip above the alias field, with its accent bar.
    EXPECT_EQ(canvas.pixel(24 - 9, 104 - 20), Palette::accent);
    EXPECT_EQ(canvas.pixel(24 + 300, 104 - 26), Palette::hover);
    // The error strip over the bottom 28 units.
    EXPECT_EQ(canvas.pixel(5, 690 - 3), Palette::error_bg);

    // Now the Under list: the pick list column at the right.
    form.focus("under");
    plat::Canvas listed(1084, 690);
    {
        Painter p(listed, 1.0);
        form.paint(p, Rect{0, 0, 1084, 690});
    }
    // The Under box reaches under the column, so the list opens below the box.
    const int top = 50 + 25;
    EXPECT_EQ(listed.pixel(1084 - 316 + 5, top + 10), Palette::accent_hover);  // the list's title bar
    EXPECT_EQ(listed.pixel(1084 - 316 + 150, top + 28 + 10), Palette::selection);  // the highlighted row
    EXPECT_NE(listed.pixel(1084 - 316 + 5, 10), Palette::accent_hover);  // the box stays in view

    if (const char* dir = std::getenv("TAMSO_SHOT_DIR")) {
        canvas.save_png(std::string(dir) + "/form_editor.png");
        listed.save_png(std::string(dir) + "/form_editor_list.png");
    }
}

}  // namespace

// A click on a field's label or box focuses it, typed text left in the field
// being left is kept; a second click on a focused Yes/No field flips it and a
// double click's second press adds nothing. The keys move as before.
TEST(FormEditor, ClicksFocusFieldsAndFlipYesNo) {
    plat::register_fonts();
    FormHost h(sample_form());
    FormEditor& form = *h.form;
    plat::Canvas canvas(1084, 690);
    auto paint = [&] {
        Painter p(canvas, 1.0);
        form.paint(p, Rect{0, 0, 1084, 690});
    };
    auto click = [&](const std::string& label, bool twice = false) {
        paint();
        int x = 0, y = 0;
        ASSERT_TRUE(form.labelled_point(label, x, y)) << label;
        EXPECT_TRUE(form.click(x, y));
        if (twice) {
            EXPECT_TRUE(form.double_click(x, y));
        }
        paint();
    };
    paint();
    EXPECT_EQ(form.focused_id, "name");
    h.keys("Petty Cash");
    click("GST applicable");
    EXPECT_EQ(form.focused_id, "gst");
    EXPECT_EQ(form.values["name"], "Petty Cash");
    EXPECT_EQ(form.values["gst"], "No");
    click("GST applicable");
    EXPECT_EQ(form.values["gst"], "Yes");
    click("GST applicable", true);
    EXPECT_EQ(form.values["gst"], "No");
    click("Under");
    EXPECT_EQ(form.focused_id, "under");
    EXPECT_TRUE(form.focused_pick());
    // No field of its own in the Classic mode: no Accept or Cancel either.
    int x = 0, y = 0;
    EXPECT_FALSE(form.labelled_point("Accept", x, y));
    h.keys("{DOWN}{ENTER}");
    EXPECT_EQ(form.values["under"], "Bank Accounts");
    EXPECT_EQ(form.focused_id, "gst");
}
