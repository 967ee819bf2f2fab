// The fields of a Modern screen driven through the App's keys: dates and
// calculations read on commit, typing and Backspace on whole code points,
// skip counts and row groups, the Save step and the read-only view mode with
// its guarded edit step.
#include <gtest/gtest.h>

#include <mutex>
#include <shared_mutex>

#include "app/crash_log.h"
#include "app/painter.h"
#include "platform/clipboard.h"
#include "tests/ui/modern/modern_host.h"
#include "ui/modern/framework/kit.h"

namespace {

using mui::FK;
using mui::Field;

class FieldsScreen : public mui::MScreen {
public:
    int saved = 0;

    FieldsScreen()
    {
        title_text = "Fields";
        auto add = [this](FK kind, const char* key, const char* group = "", bool start = false) {
            Field f = mui::make_field(kind, key, key);
            f.group = group;
            f.group_start = start;
            form.fields.push_back(f);
        };
        add(FK::date, "date");
        add(FK::number, "amount");
        add(FK::text, "name");
        add(FK::text, "skipper");
        form.fields.back().skip = 2;
        add(FK::text, "a");
        add(FK::text, "b");
        add(FK::text, "c");
        add(FK::text, "q1", "row1", true);
        add(FK::text, "r1b", "row1");
        add(FK::text, "r1c", "row1");
        add(FK::text, "after");
        want_save([this] { ++saved; });
    }

    void draw(Painter& p, const Rect& a) override
    {
        int i = 0;
        for (const Field& f : form.fields) {
            form.labelled(p, f.key, 24 + (i % 4) * 220, a.top + 20 + (i / 4) * 70, 200, 36);
            ++i;
        }
        form.button(p, 24, a.top + 260, 120, 36, "Save", mui::kPrimary, [this] { ++saved; });
        form.button(p, 160, a.top + 260, 140, 36, "Save & Print", mui::kNeutral, [] {});
    }
};

struct Fixture : ::testing::Test {
    test::ModernHost host;
    FieldsScreen* s = host.push(std::make_unique<FieldsScreen>());

    void focus(const char* key)
    {
        s->form.focus_key(key);
        host.paint();
    }
    const std::string& focused_key() { return s->form.fields.at(s->form.focused).key; }
};

TEST_F(Fixture, DatesAndCalculationsAreReadOnCommit)
{
    struct Case {
        FK kind;
        const char* typed;
        const char* value;
        const char* toast;
    };
    const Case cases[] = {
        {FK::date, "15", "15-Jun-25", ""},
        {FK::date, "15-aug", "15-Aug-25", ""},
        {FK::date, "15 8 2026", "15-Aug-26", ""},
        {FK::date, "31-Feb", "31-Feb", "Invalid date: 31-Feb"},
        {FK::date, "15-au", "15-au", "Invalid date: 15-au"},
        {FK::number, "1,200*3+18%", "4248", ""},
        {FK::number, "12a", "12", ""}, // a letter cannot be typed
        {FK::number, "10/4", "2.5", ""},
    };
    for (const Case& c : cases) {
        const char* key = c.kind == FK::date ? "date" : "amount";
        focus(key);
        host.type(c.typed);
        host.press(VK_TAB);
        EXPECT_EQ(s->form.value(key), c.value) << c.typed;
        EXPECT_EQ(s->form.toast, c.toast) << c.typed;
    }
}

TEST_F(Fixture, PastedLettersAreNotANumber)
{
    focus("amount");
    if (plat::set_clipboard_text("12a"))
        host.press('V', false, true);
    else
        s->form.paste("12a");
    EXPECT_EQ(s->form.value("amount"), "12a");
    host.press(VK_TAB);
    EXPECT_EQ(s->form.toast, "Not a number: 12a");
    EXPECT_EQ(focused_key(), "name"); // the focus moves on regardless
}

TEST_F(Fixture, TabSkipsAndShiftTabEntersARowAtItsStart)
{
    focus("skipper");
    host.press(VK_TAB);
    EXPECT_EQ(focused_key(), "c");
    focus("after");
    host.press(VK_TAB, true);
    EXPECT_EQ(focused_key(), "q1");
    focus("r1c");
    host.press(VK_TAB, true);
    EXPECT_EQ(focused_key(), "r1b"); // inside the row: the field before
}

TEST_F(Fixture, TypingAndBackspaceKeepWholeCodePoints)
{
    focus("name");
    host.type("a\xF0\x9F\x98\x80"); // a and U+1F600, which arrives as two keys
    EXPECT_EQ(s->form.value("name"), "a\xF0\x9F\x98\x80");
    host.press(VK_BACK);
    EXPECT_EQ(s->form.value("name"), "a");
    host.type("\xE2\x82\xB9"); // the rupee sign, one unit
    host.press(VK_BACK);
    EXPECT_EQ(s->form.value("name"), "a");
    Key low;
    low.ch = 0xDE00; // half a pair on its own types nothing
    host.app().dispatch_key(low);
    EXPECT_EQ(s->form.value("name"), "a");
}

// A click on a field as the pointer gives it: at the centre of its box.
// A click on the field's box; `twice`: a double click (the click, then the
// pair's second press).
void click_field(test::ModernHost& host, mui::MScreen* s, const std::string& key, bool twice = false)
{
    int x = 0, y = 0;
    ASSERT_TRUE(s->form.area_centre(key, x, y)) << key;
    App& a = host.app();
    a.click(x + a.sidebar_w + a.screen_x, y);
    host.paint();
    if (!twice) return;
    a.double_click(x + a.sidebar_w + a.screen_x, y);
    host.paint();
}

// Backspace steps back to the previous field only in a field reached by keys;
// in a field the user clicked it edits that field. The first click into a
// field keeps its text selected (a number's is selected by it), a second
// places the caret; a double click selects the whole text, so typing after
// it replaces the text of any kind of field.
TEST_F(Fixture, AClickedFieldIsTheFieldBackspaceAndTypingChange)
{
    struct Case {
        const char* name;
        const char* field;
        const char* before;  // its value
        bool keys_first;     // the focus came by keys before the clicks
        const char* clicks;  // "c" a click, "d" a double click
        const char* keys;    // "<" is Backspace
        const char* value;   // the field's value after
        const char* focused; // the field that has the focus after
    };
    const Case cases[] = {
        {"number clicked from elsewhere, Backspace, 5", "amount", "1", false, "c", "<5", "5", "amount"},
        {"number reached by keys then clicked, 10", "amount", "1", true, "c", "10", "10", "amount"},
        {"number clicked twice: the caret, 0", "amount", "1", false, "cc", "0", "10", "amount"},
        {"number clicked twice, Backspace", "amount", "12", false, "cc", "<", "1", "amount"},
        {"number clicked, Backspace twice stays", "amount", "12", false, "c", "<<", "", "amount"},
        {"text clicked from elsewhere, Backspace", "name", "abc", false, "c", "<", "", "name"},
        {"text reached by keys then clicked, Backspace", "name", "abc", true, "c", "<", "", "name"},
        {"text reached by keys then clicked, 7", "name", "1", true, "c", "7", "7", "name"},
        {"date reached by keys then clicked, 5-6", "date", "1-Oct-26", true, "c", "5-6", "5-6", "date"},
        {"text clicked twice: the caret, 7", "name", "1", false, "cc", "7", "17", "name"},
        {"number clicked, then double-clicked, 95", "amount", "90", false, "cd", "95", "95", "amount"},
        {"number reached by keys, double-clicked, 5", "amount", "1", true, "d", "5", "5", "amount"},
        {"number double-clicked from elsewhere, 95", "amount", "90", false, "d", "95", "95", "amount"},
        {"text clicked, then double-clicked, xy", "name", "abc", false, "cd", "xy", "xy", "name"},
        {"date clicked, then double-clicked, 6-6", "date", "1-Oct-26", false, "cd", "6-6", "6-6", "date"},
        {"number reached by keys, Backspace steps back", "amount", "1", true, "", "<", "1", "date"},
        {"text reached by keys, Backspace steps back", "name", "abc", true, "", "<", "abc", "amount"},
    };
    for (const Case& c : cases) {
        s->form.find(c.field)->value = c.before;
        focus("after");
        if (c.keys_first) focus(c.field);
        for (const char* k = c.clicks; *k; ++k) click_field(host, s, c.field, *k == 'd');
        for (const char* k = c.keys; *k; ++k) {
            if (*k == '<')
                host.press(VK_BACK);
            else
                host.type(std::string(1, *k));
        }
        EXPECT_EQ(s->form.value(c.field), c.value) << c.name;
        EXPECT_EQ(focused_key(), c.focused) << c.name;
    }
}

// A text mended where the caret is: a second click puts the caret at the
// character edge it lands on (measured here by the painter, as the text is
// drawn), Home, End, Left and Right move it, and typing, Backspace and Delete
// act there. Keys: "<" Backspace, ">" Delete, "[" Left, "]" Right, "^" Home,
// "$" End; the rest typed.
TEST_F(Fixture, TypingBackspaceAndDeleteActWhereAClickOrTheKeysPutTheCaret)
{
    struct Case {
        const char* name;
        const char* before;
        const char* clicked_after; // the text before the point clicked; null: reached by keys
        const char* keys;
        const char* value;
    };
    const Case cases[] = {
        {"a click before 'by', X", "Delivered by tempo", "Delivered ", "X", "Delivered Xby tempo"},
        {"a click after 'by', Backspace twice", "Delivered by tempo", "Delivered by", "<<", "Delivered  tempo"},
        {"a click before 'tempo', Delete, T", "Delivered by tempo", "Delivered by ", ">T", "Delivered by Tempo"},
        {"a click at the start, A", "Delivered by tempo", "", "A", "ADelivered by tempo"},
        {"End, then Left five times, a", "Delivered by tempo", nullptr, "$[[[[[a", "Delivered by atempo"},
        {"Home, X, End, Y", "Delivered by tempo", nullptr, "^X$Y", "XDelivered by tempoY"},
        {"Home, Right twice, Delete, Z", "Delivered by tempo", nullptr, "^]]>Z", "DeZivered by tempo"},
        {"Left from the selection goes to the start", "tempo", nullptr, "[X", "Xtempo"},
        {"Right from the selection goes to the end", "tempo", nullptr, "]X", "tempoX"},
        {"Left passes a character of three bytes whole", "Rs \xE2\x82\xB9" "50", nullptr, "$[[[<X", "RsX\xE2\x82\xB9" "50"},
        {"Delete at the end takes nothing", "ab", nullptr, "$>c", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s->form.find("name")->value = c.before;
        focus("after");
        if (c.clicked_after) {
            click_field(host, s, "name"); // the first click selects the text
            const Field* f = s->form.find("name");
            Painter p(host.t.paint(), 1.0);
            const int x = f->rect.left + 10 + p.text_width(c.clicked_after, kFontBody), y = f->rect.top + 10;
            App& a = host.app();
            a.click(x + a.sidebar_w + a.screen_x, y);
            host.paint();
        } else {
            focus("name");
        }
        for (const char* k = c.keys; *k; ++k) {
            const int vk = *k == '<' ? VK_BACK : *k == '>' ? VK_DELETE : *k == '[' ? VK_LEFT : *k == ']' ? VK_RIGHT
                           : *k == '^' ? VK_HOME : *k == '$' ? VK_END : 0;
            if (vk != 0)
                host.press(vk);
            else
                host.type(std::string(1, *k));
        }
        EXPECT_EQ(s->form.value("name"), c.value);
    }
}

TEST_F(Fixture, SaveStepAfterTheLastField)
{
    focus("after");
    host.press(VK_TAB);
    EXPECT_TRUE(s->save_focus);
    EXPECT_EQ(s->form.focused, -1);
    host.press(VK_BACK);
    EXPECT_EQ(focused_key(), "after");
    host.press(VK_TAB);
    host.press(VK_RETURN);
    EXPECT_EQ(s->saved, 1);
}

TEST_F(Fixture, MaskedCharactersReachTheLogAsStars)
{
    s->form.find("name")->masked = true;
    focus("name");
    host.type("pq");
    EXPECT_EQ(s->form.value("name"), "pq");
    EXPECT_EQ(last_action(), "key vk=0 ch=42 ctrl=0 alt=0 on Fields");
}

// A record shown read-only: the buttons, the swallowed keys and the edit step
// that asks for the permission of the record's kind.
class ViewScreen : public FieldsScreen {
public:
    explicit ViewScreen(const std::string& perm) { view_first(perm); }
};

std::vector<std::string> labels(const mui::Form& f)
{
    std::vector<std::string> out;
    for (const mui::ClickArea& a : f.areas) out.push_back(a.label);
    return out;
}

TEST(ViewMode, SaveReadsEditAndKeysAreSwallowed)
{
    test::ModernHost host;
    auto* s = host.push(std::make_unique<ViewScreen>("alter_vouchers"));
    EXPECT_EQ(labels(s->form), std::vector<std::string>{"Edit  (E)"});
    host.type("x");
    EXPECT_EQ(s->form.value("date"), "");
    EXPECT_TRUE(s->form.view_mode);
    host.type("e");
    EXPECT_FALSE(s->form.view_mode);
    EXPECT_EQ(s->form.fields.at(s->form.focused).key, "date");
    EXPECT_EQ(labels(s->form), (std::vector<std::string>{"Save", "Save & Print"}));
}

TEST(ViewMode, TheEditStepAsksForTheRecordsOwnPermission)
{
    struct Case {
        const char* perm;   // what the screen's edit needs
        const char* held;   // what the role holds
        bool edits;
        const char* status;
    };
    const Case cases[] = {
        {"alter_vouchers", "alter_vouchers", true, ""},
        {"alter_vouchers", "manage_masters", false, "Your role cannot alter entries"},
        {"manage_masters", "manage_masters", true, ""},
        {"manage_masters", "alter_vouchers", false, "Your role cannot alter masters"},
    };
    for (const Case& c : cases) {
        test::ModernHost host;
        host.app().company.login_role = "clerk";
        host.app().company.online.perms = {c.held};
        auto* s = host.push(std::make_unique<ViewScreen>(c.perm));
        host.press(VK_RETURN);
        EXPECT_EQ(s->form.view_mode, !c.edits) << c.perm << " " << c.held;
        EXPECT_EQ(host.app().status_line.text, c.status) << c.perm << " " << c.held;
    }
}

}

namespace {

// A screen reads its data only while no background job holds the books.
TEST(Loading, WaitsWhileAJobHoldsTheBooks)
{
    test::ModernHost host;
    auto* s = host.push(std::make_unique<FieldsScreen>());
    EXPECT_TRUE(s->can_load());
    {
        std::unique_lock<std::shared_mutex> job(host.app().lock);
        EXPECT_FALSE(s->can_load());
    }
    EXPECT_TRUE(s->can_load());
}

}
