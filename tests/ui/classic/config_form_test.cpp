// The F12 configuration form: its fields from a screen's options with the
// stored answers, the voucher type title, saving every answer at once, and
// a master form following the saved options when it comes back on top.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/painter.h"
#include "core/db.h"
#include "platform/canvas.h"
#include "tests/ui/classic/menus_host.h"
#include "ui/classic/config/config_form.h"
#include "ui/classic/framework/form_editor.h"
#include "ui/classic/masters/master_form.h"

namespace {

using test::MenusHost;
using test::vk;

// A screen offering options under a prefix.
class Options : public FormEditor {
public:
    Options(std::string prefix, std::vector<ConfigOpt> list)
    {
        title_text = "Some Screen";
        opt_prefix = std::move(prefix);
        opts = std::move(list);
        add("x", "X", CELL_TEXT, 0);
    }
    int resumed = 0;
    void resume() override
    {
        ++resumed;
        FormEditor::resume();
    }
};

TEST(ConfigForm, FieldsTitleAndSave)
{
    MenusHost h;
    h.open_new_company();
    auto s = std::make_unique<Options>("report.tb", std::vector<ConfigOpt>{{"c_open", "Show opening", "No", {}},
                                                                         {"view", "View", "Short", {"Short", "Long"}}});
    Options* screen = s.get();
    h.app.push(std::move(s));
    h.app.books.meta_set("cfg.report.tb.view", "Long");
    h.key(vk(VK_F12));
    auto* f = h.top_as<FormEditor>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->title(), "Configuration (F12): Some Screen");
    ASSERT_EQ(f->fields.size(), 2u);
    EXPECT_EQ(f->fields[0].kind, uint32_t(CELL_YESNO));
    EXPECT_EQ(f->fields[1].kind, uint32_t(CELL_LIST));
    EXPECT_EQ(f->values["c_open"], "No");   // never saved: the default
    EXPECT_EQ(f->values["view"], "Long");   // the stored answer
    f->first_field();

    // A choice option takes only its choices.
    h.keys("{ENTER}Medium{ENTER}");
    EXPECT_EQ(f->error_text, "'Medium' is not in the list. Use Alt+C to create.");
    f->focus("view");  // back to the stored answer
    h.keys("^a");
    EXPECT_EQ(h.app.top(), screen);
    EXPECT_EQ(screen->resumed, 1);
    EXPECT_EQ(h.app.status_line.text, "Configuration saved");
    // Every option is stored, also the one left at its default.
    EXPECT_EQ(h.app.books.meta_get("cfg.report.tb.c_open", "?"), "No");
    EXPECT_EQ(h.app.books.meta_get("cfg.report.tb.view", "?"), "Long");
}

TEST(ConfigForm, ARefusedAnswerSavesNone)
{
    MenusHost h;
    h.open_new_company();
    auto s = std::make_unique<Options>("report.tb", std::vector<ConfigOpt>{{"a", "A", "Yes", {}}, {"b", "B", "Yes", {}}});
    Options* screen = s.get();
    h.app.push(std::move(s));
    // The database refuses the second answer.
    sql_exec(h.app.books.db, "CREATE TEMP TRIGGER refuse_b BEFORE INSERT ON main.meta WHEN NEW.k='cfg.report.tb.b' "
                             "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    h.key(vk(VK_F12));
    auto* f = h.top_as<FormEditor>();
    ASSERT_NE(f, screen);
    f->values["a"] = "No";
    f->first_field();
    h.keys("^a");
    EXPECT_EQ(h.app.top(), f);
    EXPECT_NE(f->error_text.find("disk says no"), std::string::npos) << f->error_text;
    EXPECT_EQ(h.app.books.meta_get("cfg.report.tb.a", "unset"), "unset");
}

TEST(ConfigForm, VoucherScreensAreNamedByTheirType)
{
    MenusHost h;
    h.open_new_company();
    Options sales("voucher.Sales", {{"narr", "Narration", "Yes", {}}});
    std::unique_ptr<Screen> f = make_config(h.app, sales);
    EXPECT_EQ(f->title(), "Configuration (F12): Voucher type Sales");
}

// The form draws its note on where its settings are kept.
TEST(ConfigForm, DrawsItsNote)
{
    MenusHost h;
    h.open_new_company();
    Options tb("report.tb", {{"c_open", "Show opening", "No", {}}});
    std::unique_ptr<Screen> f = make_config(h.app, tb);
    plat::Canvas c(1084, 690);
    std::vector<std::string> texts;
    c.watch_text([&](const plat::TextDrawn& t) { texts.emplace_back(t.text); });
    {
        Painter p(c, 1.0);
        f->paint(p, Rect{0, 0, 1084, 690});
    }
    c.watch_text(nullptr);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "These settings apply to this screen in this company, on this PC."),
              texts.end());
}

TEST(ConfigForm, MasterFormFollowsItsOptions)
{
    MenusHost h;
    h.open_new_company();
    h.app.push(make_master_form(h.app, "group", 0, nullptr, "North"));
    auto* group = h.top_as<FormEditor>();
    group->first_field();
    group->values["under"] = "Primary";
    group->values["nature"] = "Income";
    group->relayout();
    EXPECT_GE(group->find_cell("gross"), 0);

    h.key(vk(VK_F12));
    auto* f = h.top_as<FormEditor>();
    ASSERT_NE(f, group);
    EXPECT_EQ(f->title(), "Configuration (F12): Group Creation");
    ASSERT_EQ(f->fields.size(), 3u);
    EXPECT_EQ(f->fields[1].label, "Ask 'affects gross profit'");
    f->values["gross"] = "No";
    f->first_field();
    h.keys("^a");
    EXPECT_EQ(h.app.top(), group);
    EXPECT_EQ(group->find_cell("gross"), -1);
    EXPECT_EQ(h.app.books.meta_get("cfg.master.group.gross", ""), "No");
    EXPECT_EQ(h.app.books.meta_get("cfg.master.group.alias", ""), "Yes");

    // A pay head form offers nothing to configure.
    h.app.push(make_master_form(h.app, "payhead", 0, nullptr, ""));
    Screen* payhead = h.app.top();
    h.key(vk(VK_F12));
    EXPECT_EQ(h.app.top(), payhead);
}

}
