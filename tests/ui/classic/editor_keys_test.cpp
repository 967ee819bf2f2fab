// The Editor's key table over a small test editor: typing and the caret,
// Backspace and Delete, Esc (undo, then leave with or without the question),
// Ctrl+Q, Ctrl+A, Enter/Tab/Down/Up/Shift+Tab, Yes/No letters, display-only
// cells, capitals, the pick-list highlight keys, copy and paste.
#include "editor_host.h"

#include "platform/clipboard.h"
#include "util/utf16.h"

#include <SDL.h>
#include <gtest/gtest.h>

// Table rows name only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

#include <optional>

using test::Field;
using test::Host;

namespace {

struct Expect {
    std::string focus;                 // focused cell id; empty = not checked
    std::optional<std::string> edit;
    std::optional<bool> fresh;
    std::optional<int> caret;
    std::map<std::string, std::string> values;  // stored values that must hold
    int accepted = -1;                 // -1 = not checked
    std::optional<std::string> error;
    std::string top = "Test";          // title of the top screen; "" = empty stack
    std::optional<bool> changed;
};

struct KeyCase {
    const char* id;
    std::string start;  // cell focused before the keys; empty = the first
    std::string script;
    Expect expect;
};

void check(Host& h, const Expect& e) {
    EXPECT_EQ(h.top_title(), e.top);
    if (!e.focus.empty()) {
        EXPECT_EQ(h.ed->focused_id, e.focus);
    }
    if (e.edit) {
        EXPECT_EQ(h.edit(), *e.edit);
    }
    if (e.fresh) {
        EXPECT_EQ(h.ed->fresh, *e.fresh);
    }
    if (e.caret) {
        EXPECT_EQ(h.ed->caret, *e.caret);
    }
    for (const auto& [k, v] : e.values) EXPECT_EQ(h.ed->values[k], v) << "value of " << k;
    if (e.accepted >= 0) {
        EXPECT_EQ(h.ed->accepted, e.accepted);
    }
    if (e.error) {
        EXPECT_EQ(h.ed->error_text, *e.error);
    }
    if (e.changed) {
        EXPECT_EQ(h.ed->changed, *e.changed);
    }
}

void run(const std::vector<Field>& fields, const std::map<std::string, std::string>& values,
         const std::vector<KeyCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Host h(fields, values);
        if (!c.start.empty()) h.ed->focus(c.start);
        // The editor may leave the stack; it stays alive in the retired list
        // until the next key, and the checks below read it before that.
        h.keys(c.script);
        check(h, c.expect);
    }
}

TEST(EditorKeys, TypingCaretAndDeleting) {
    std::vector<Field> fields = {{.id = "a"}, {.id = "b"}, {.id = "n", .kind = CELL_NUMBER}};
    std::map<std::string, std::string> values = {{"a", "hello"}, {"b", "world"}, {"n", "5"}};
    run(fields, values,
        {
            {"1.1", "", "x", {.focus = "a", .edit = "x", .fresh = false, .caret = -1}},
            {"1.2", "", "{HOME}x", {.edit = "xhello", .fresh = false, .caret = 1}},
            {"1.3", "", "{HOME}{RIGHT}{RIGHT}x", {.edit = "hexllo", .caret = 3}},
            {"1.4", "", "{END}x", {.edit = "hellox", .caret = -1}},
            {"1.5", "", "{END}{LEFT}{LEFT}x", {.edit = "helxlo", .caret = 4}},
            {"1.6", "", "{HOME}{RIGHT}{RIGHT}{RIGHT}{RIGHT}{RIGHT}", {.edit = "hello", .caret = -1}},
            {"1.7", "", "{HOME}{LEFT}", {.caret = 0}},
            {"1.8", "", "{LEFT}", {.edit = "hello", .fresh = true, .caret = -1}},  // fresh: not handled
            {"1.9", "", "{RIGHT}{RIGHT}", {.edit = "hello", .fresh = true}},
            // Backspace
            {"2.1", "b", "{BS}", {.focus = "a", .edit = "hello", .fresh = true, .values = {{"b", "world"}}}},
            {"2.2", "b", "x{BS}{BS}", {.focus = "a"}},
            {"2.3", "", "{END}{BS}", {.edit = "hell", .caret = -1}},
            {"2.4", "", "{HOME}{RIGHT}{RIGHT}{BS}", {.edit = "hllo", .caret = 1}},
            {"2.5", "", "{HOME}{BS}", {.edit = "hello", .caret = 0}},
            {"2.6", "", "{BS}", {.focus = "a", .edit = "hello", .fresh = true}},  // first cell: stays
            // Delete
            {"3.1", "", "{DEL}", {.edit = "", .fresh = false, .caret = -1}},
            {"3.2", "", "xy{DEL}", {.edit = "", .fresh = false}},
            {"3.3", "", "{HOME}{DEL}", {.edit = "ello", .caret = 0}},
            {"3.4", "", "{END}{LEFT}{DEL}", {.edit = "hell", .caret = -1}},
            {"3.5", "", "{END}{LEFT}{LEFT}{DEL}", {.edit = "helo", .caret = 3}},
            {"3.6", "", "{END}{DEL}", {.edit = "", .fresh = false}},
            // Enter, Tab, Down store; Up and Shift+Tab do not
            {"4.1", "", "x{ENTER}", {.focus = "b", .edit = "world", .fresh = true, .values = {{"a", "x"}},
                                     .changed = true}},
            {"4.2", "", "x{TAB}", {.focus = "b", .values = {{"a", "x"}}}},
            {"4.3", "", "x{DOWN}", {.focus = "b", .values = {{"a", "x"}}}},
            {"4.4", "b", "x{UP}", {.focus = "a", .values = {{"b", "world"}}, .changed = false}},
            {"4.5", "b", "x+{TAB}", {.focus = "a", .values = {{"b", "world"}}}},
            {"4.6", "", "{ENTER}", {.focus = "b", .values = {{"a", "hello"}}, .changed = false}},
            {"4.7", "", "  x  {ENTER}", {.values = {{"a", "x"}}}},  // trimmed
            {"4.8", "", "{ENTER}{ENTER}{ENTER}", {.focus = "n", .accepted = 1}},
            {"4.9", "", "{UP}", {.focus = "a", .accepted = 0}},
            {"4.10", "", "^{TAB}", {.focus = "a", .values = {{"a", "hello"}}}},  // not taken with Ctrl
            // Esc: undo, then leave
            {"5.1", "", "x{ESC}", {.focus = "a", .edit = "hello", .fresh = true}},
            {"5.2", "", "{ESC}", {.top = ""}},
            {"5.3", "", "x{ENTER}{ESC}", {.top = "Quit without saving?"}},
            {"5.4", "", "x{ENTER}{ESC}n", {.top = "Test"}},
            {"5.5", "", "x{ENTER}{ESC}{ESC}", {.values = {{"a", "x"}}}},  // Esc answers no: the work stays
            {"5.8", "", "x{ENTER}{ESC}{ESC}{ESC}", {.top = "Quit without saving?"}},
            {"5.6", "", "x{ENTER}{ESC}y", {.top = ""}},
            {"5.7", "", "{HOME}{ESC}", {.top = ""}},  // nothing edited: leaves
            // Ctrl+Q closes at once, even after changes
            {"6.1", "", "x{ENTER}^q", {.top = ""}},
            // Ctrl+A: a fresh cell is not committed; an edited one is first
            {"7.1", "", "^a", {.values = {{"a", "hello"}}, .accepted = 1}},
            {"7.2", "", "x^a", {.focus = "a", .values = {{"a", "x"}}, .accepted = 1}},
            {"7.3", "n", "zz^a", {.focus = "n", .edit = "zz", .accepted = 0, .error = "Not a number: zz"}},
            {"7.4", "", "%a", {.accepted = 0}},
            // a character outside the basic plane is kept whole by the caret keys
            {"8.1", "", "x\U0001F600{BS}", {.edit = "x"}},
            {"8.2", "", "x\U0001F600y{HOME}{RIGHT}{RIGHT}", {.caret = 3}},
            {"8.3", "", "x\U0001F600y{HOME}{RIGHT}{DEL}", {.edit = "xy", .caret = 1}},
            {"8.4", "", "x\U0001F600y{END}{LEFT}{LEFT}", {.caret = 1}},
            {"8.5", "", "x\U0001F600y{END}{LEFT}{BS}", {.edit = "xy", .caret = 1}},
        });
}

TEST(EditorKeys, CtrlAMarksAccepting) {
    Host h({{.id = "a"}});
    h.keys("^a");
    EXPECT_EQ(h.ed->accepted_with_ctrl_a, 1);
    EXPECT_FALSE(h.ed->accepting);
    h.keys("{ENTER}");
    EXPECT_EQ(h.ed->accepted, 2);
    EXPECT_EQ(h.ed->accepted_with_ctrl_a, 1);
}

TEST(EditorKeys, YesNoDisplayOnlyAndCapitals) {
    std::vector<Field> fields = {{.id = "yn", .kind = CELL_YESNO},
                                 {.id = "show", .kind = CELL_DISPLAY},
                                 {.id = "code", .caps = true},
                                 {.id = "off", .focusable = false},
                                 {.id = "last"}};
    std::map<std::string, std::string> values = {{"yn", "No"}, {"show", "shown"}, {"code", "ab"}};
    run(fields, values,
        {
            {"1.1", "", "y", {.focus = "code", .values = {{"yn", "Yes"}}}},
            {"1.2", "", "Y", {.values = {{"yn", "Yes"}}}},
            {"1.3", "", "n", {.focus = "code", .values = {{"yn", "No"}}}},
            {"1.4", "", "x", {.focus = "yn", .edit = "No", .fresh = true}},
            {"1.5", "", "{HOME}", {.fresh = true}},  // not taken on Yes/No
            {"1.6", "", "^a", {.values = {{"yn", "No"}}, .accepted = 1}},  // Yes/No committed
            {"1.7", "", "{DEL}{ENTER}", {.values = {{"yn", "No"}}}},
            {"2.1", "show", "x", {.focus = "show", .values = {{"show", "shown"}}}},
            {"3.1", "code", "gst9{ENTER}", {.focus = "last", .values = {{"code", "GST9"}}}},
            {"3.2", "last", "{UP}", {.focus = "code"}},  // skips the unfocusable cell
            {"3.3", "code", "{UP}", {.focus = "yn"}},     // skips the display-only cell
        });
}

TEST(EditorKeys, ListHighlight) {
    std::vector<Opt> rows = test::opts({"Alpha", "Beta", "Gamma", "Delta"});
    Opt head;
    head.label = "Group";
    head.header = true;
    std::vector<Opt> with_head = {head};
    for (const auto& r : rows) with_head.push_back(r);
    std::vector<Opt> many;
    for (int i = 0; i < 25; ++i) many.push_back(test::opts({"Item " + std::to_string(i)})[0]);

    const struct {
        const char* id;
        std::vector<Opt> list;
        std::string stored;
        std::string script;
        int highlight;
        bool moved;
    } cases[] = {
        {"1.1", rows, "Gamma", "", 2, false},   // focusing finds the stored row
        {"1.2", rows, "gamma", "", 2, false},   // without regard to case
        {"1.3", rows, "Nope", "", 0, false},
        {"1.4", rows, "Alpha", "{DOWN}{DOWN}", 2, true},
        {"1.5", rows, "Alpha", "{DOWN}{DOWN}{DOWN}{DOWN}{DOWN}", 3, true},
        {"1.6", rows, "Beta", "{UP}{UP}{UP}", 0, true},
        {"1.7", many, "Item 20", "{PGDN}", 24, true},  // PgDn near the end stops on the last row
        {"1.8", many, "Item 3", "{PGUP}", 0, true},
        {"1.9", many, "Item 3", "{PGDN}", 13, true},
        {"2.1", with_head, "", "", 1, false},       // first selectable row below the header
        {"2.2", with_head, "", "{UP}", 1, true},    // Up stays below a header at the top
        {"2.3", with_head, "Beta", "{UP}{UP}", 1, true},
        {"3.1", rows, "", "g", 0, false},           // typing: first listed row
        {"3.2", rows, "", "a{DOWN}", 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Host h({{.id = "l", .kind = CELL_LIST, .list = c.list}, {.id = "after"}}, {{"l", c.stored}});
        h.keys(c.script);
        EXPECT_EQ(h.ed->focused_id, "l");
        EXPECT_EQ(h.ed->list_highlight, c.highlight);
        EXPECT_EQ(h.ed->list_moved, c.moved);
    }
}

TEST(EditorKeys, ListKeysOnlyOnListCells) {
    // PgUp and PgDn outside a list are taken and do nothing; Up and Down move.
    Host h({{.id = "a"}, {.id = "b"}}, {{"a", "1"}, {"b", "2"}});
    h.keys("{PGDN}");
    EXPECT_EQ(h.ed->focused_id, "a");
    EXPECT_TRUE(h.ed->key(Key{.vk = VK_NEXT}));
    h.keys("{DOWN}");
    EXPECT_EQ(h.ed->focused_id, "b");
}

// The clipboard lives with SDL's video subsystem (the offscreen driver here).
class Clipboard : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        plat::set_clipboard_text("");
    }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }
};

TEST_F(Clipboard, CopyAndPaste) {
    std::vector<Opt> rows = test::opts({"Cash", "Bank"});
    Host h({{.id = "a"}, {.id = "l", .kind = CELL_LIST, .list = rows}, {.id = "pw", .masked = true}},
           {{"a", "hello"}, {"l", "Bank"}, {"pw", "secret"}});

    // A fresh text copies the stored value.
    h.keys("^c");
    EXPECT_EQ(plat::clipboard_text(), "hello");
    EXPECT_EQ(h.app.status_line.text, "Copied: hello");

    // Paste replaces a fresh text, or goes in at the caret; only the first line.
    plat::set_clipboard_text("one\r\ntwo");
    h.keys("^v");
    EXPECT_EQ(h.edit(), "one");
    h.keys("{HOME}");
    h.key(Key{.vk = VK_INSERT, .shift = true});
    EXPECT_EQ(h.edit(), "oneone");
    EXPECT_EQ(h.ed->caret, 3);

    // A fresh pick cell copies the highlighted row's label.
    h.ed->focus("l");
    h.keys("{UP}^c");
    EXPECT_EQ(plat::clipboard_text(), "Cash");
    EXPECT_EQ(h.app.status_line.text, "Copied: Cash");

    // A masked cell puts nothing on the clipboard and shows nothing.
    plat::set_clipboard_text("before");
    h.app.status_line.text.clear();
    h.ed->focus("pw");
    h.keys("^c");
    h.key(Key{.vk = VK_INSERT, .ctrl = true});
    h.keys("x^c");
    EXPECT_EQ(plat::clipboard_text(), "before");
    EXPECT_EQ(h.app.status_line.text, "");

    // An empty clipboard pastes nothing.
    plat::set_clipboard_text("");
    h.ed->focus("a");
    h.keys("^v");
    EXPECT_EQ(h.edit(), "hello");
    EXPECT_TRUE(h.ed->fresh);
}

TEST_F(Clipboard, PasteTakesOneLineOfAtMost4096Characters) {
    struct Case {
        const char* id;
        std::string clip;
        size_t units;  // UTF-16 units pasted
    };
    const std::string pair = "\xF0\x9F\x98\x80";  // one character, two UTF-16 units
    const Case cases[] = {
        {"a megabyte", std::string(1 << 20, 'x'), 4096},
        {"exactly the limit", std::string(4096, 'y'), 4096},
        {"a long first line", std::string(5000, 'z') + "\nsecond", 4096},
        {"a pair across the limit", std::string(4095, 'p') + pair + "tail", 4095},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Host h({{.id = "a"}}, {{"a", ""}});
        plat::set_clipboard_text(c.clip);
        h.keys("^v");
        EXPECT_EQ(h.ed->edit.size(), c.units);
    }
}

}  // namespace
