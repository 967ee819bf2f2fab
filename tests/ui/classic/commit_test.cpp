// Field commit by kind: text, number and amount (with expressions), date,
// Yes/No, list only and list or free text; groups ended by an empty cell;
// after-commit actions that open a screen; the Create row and Alt+C.
#include "editor_host.h"

#include "core/books.h"
#include "core/company.h"
#include "tests/kit/tempdir.h"
#include "util/utf16.h"

#include <gtest/gtest.h>

// Table rows name only the fields that matter.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using test::Field;
using test::Host;

namespace {

struct CommitCase {
    const char* id;
    uint32_t kind;
    std::string stored;
    std::string text;  // put into the cell as typed text
    std::string result;
    std::string error;  // empty: the commit succeeds
};

TEST(Commit, ByKind) {
    const CommitCase cases[] = {
        {"0.1", CELL_TEXT, "old", "  new text \t", "new text", ""},
        {"0.2", CELL_TEXT, "old", "", "", ""},
        {"1.1", CELL_AMOUNT, "", "1,000", "1,000", ""},
        {"1.2", CELL_AMOUNT, "", "(-)500", "(-)500", ""},
        {"1.3", CELL_AMOUNT, "7", "12abc", "7", "Not a number: 12abc"},
        {"1.4", CELL_AMOUNT, "", "12abc*2", "24", ""},
        {"1.5", CELL_AMOUNT, "", "+5", "+5", ""},
        {"1.6", CELL_AMOUNT, "", "*5", "", "Not a number: *5"},
        {"1.7", CELL_AMOUNT, "9", "", "", ""},
        {"1.8", CELL_AMOUNT, "", "1200*3", "3600", ""},
        {"1.9", CELL_AMOUNT, "", "500+75*2", "1150", ""},
        {"1.10", CELL_NUMBER, "", "10/4", "2.5", ""},
        {"1.11", CELL_NUMBER, "", "5-3", "", "Not a number: 5-3"},
        {"1.12", CELL_AMOUNT, "", "100/0", "", "Not a number: 100/0"},
        {"1.13", CELL_AMOUNT, "", "nan", "", "Not a number: nan"},
        {"1.14", CELL_AMOUNT, "", "inf", "", "Not a number: inf"},
        {"1.15", CELL_AMOUNT, "", "0x1A", "", "Not a number: 0x1A"},
        {"1.16", CELL_AMOUNT, "", "1e30", "", "Not a number: 1e30"},
        {"1.17", CELL_AMOUNT, "", "99999999999999999999", "", "Not a number: 99999999999999999999"},
        {"1.19", CELL_AMOUNT, "", "(-)500*2", "-1000", ""},
        {"1.18", CELL_AMOUNT, "", "9000000000000000*1000", "", "Not a number: 9000000000000000000"},
        {"2.1", CELL_DATE, "", "31-2", "", "Invalid date: 31-2"},
        {"2.2", CELL_DATE, "", "1-4", "1-Apr-26", ""},
        {"2.3", CELL_DATE, "", "5-6", "5-Jun-26", ""},
        {"2.4", CELL_DATE, "", "15-8-1985", "15-Aug-1985", ""},
        {"2.5", CELL_DATE, "", "15-Aug-1985", "15-Aug-1985", ""},
        {"2.6", CELL_DATE, "", "101-1-2024", "", "Invalid date: 101-1-2024"},
        {"2.7", CELL_DATE, "", "1-13-2024", "", "Invalid date: 1-13-2024"},
        {"2.8", CELL_DATE, "1-Apr-26", "", "", ""},
        {"3.1", CELL_YESNO, "", "YES", "Yes", ""},
        {"3.2", CELL_YESNO, "", "y", "Yes", ""},
        {"3.3", CELL_YESNO, "", "Y", "Yes", ""},
        {"3.4", CELL_YESNO, "Yes", "true", "No", ""},
        {"3.5", CELL_YESNO, "Yes", "n", "No", ""},
        {"3.6", CELL_YESNO, "Yes", "", "No", ""},
        {"4.1", CELL_DISPLAY, "shown", "other", "shown", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Host h({{.id = "f", .kind = c.kind}, {.id = "next"}}, {{"f", c.stored}});
        h.ed->edit = utf8_to_u16(c.text);
        h.ed->fresh = false;
        bool ok = h.ed->commit(true);
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(h.ed->error_text, c.error);
        EXPECT_EQ(h.ed->values["f"], c.result);
        if (c.error.empty()) {
            EXPECT_EQ(h.ed->focused_id, c.kind == CELL_DISPLAY ? "next" : "next");
        } else {
            EXPECT_EQ(h.ed->focused_id, "f");
            EXPECT_EQ(h.edit(), c.text);  // left for correcting
        }
    }
}

TEST(Commit, ErrorStaysUntilTheNextCommit) {
    Host h({{.id = "n", .kind = CELL_AMOUNT}, {.id = "next"}});
    h.keys("abc{ENTER}");
    EXPECT_EQ(h.ed->error_text, "Not a number: abc");
    h.keys("{BS}{BS}{BS}");
    EXPECT_EQ(h.ed->error_text, "Not a number: abc");
    h.keys("12{ENTER}");
    EXPECT_EQ(h.ed->error_text, "");
    EXPECT_EQ(h.ed->values["n"], "12");
}

Opt row(const std::string& label, const std::string& value = {}, const std::string& alias = {}) {
    Opt o;
    o.label = label;
    o.value = value;
    o.alias = alias;
    return o;
}

struct ListCase {
    const char* id;
    uint32_t kind;
    std::string create_kind;
    bool end_of_list;
    std::string stored;
    std::string script;
    std::string result;
    std::string error;
    std::string focus;  // after the keys
};

TEST(Commit, Lists) {
    const std::vector<Opt> list = {row("Cash"), row("Bank"), row("Capital Account"),
                                   row("Sundry Debtors / Creditors", "Sundry Debtors")};
    const std::string not_listed = "' is not in the list. Use Alt+C to create.";
    const std::string press = "' is not in the list. Press Alt+C (or choose Create) to create it.";
    const ListCase cases[] = {
        // typed text with the highlight on a row
        {"1.1", CELL_LIST, "", false, "", "ca{ENTER}", "Cash", "", "next"},
        {"1.2", CELL_LIST_FREE, "", false, "", "ca{ENTER}", "ca", "", "next"},
        {"1.3", CELL_LIST_FREE, "", false, "", "cash{ENTER}", "Cash", "", "next"},
        {"1.4", CELL_LIST, "", false, "", "sundry d{ENTER}", "Sundry Debtors", "", "next"},
        {"1.5", CELL_LIST, "", false, "", "zzz{ENTER}", "", "'zzz" + not_listed, "l"},
        {"1.6", CELL_LIST_FREE, "", false, "", "zzz{ENTER}", "zzz", "", "next"},
        {"1.7", CELL_LIST, "", false, "", "ca{DOWN}{ENTER}", "Capital Account", "", "next"},
        {"1.8", CELL_LIST, "", false, "", "Sundry Debtors{ENTER}", "Sundry Debtors", "", "next"},
        // the Create row: typed onto it is refused, chosen with the keys opens the form
        {"2.1", CELL_LIST, "ledger", false, "", "zzz{ENTER}", "", "'zzz" + press, "l"},
        {"2.2", CELL_LIST, "ledger", false, "", "Cas{BS}{ENTER}", "", "'Ca" + press, "l"},
        {"2.3", CELL_LIST, "ledger", false, "", "Cas{BS}s{ENTER}", "Cash", "", "next"},
        {"2.4", CELL_LIST, "ledger", false, "", "create{ENTER}", "", "'create" + press, "l"},
        // an untouched stored value stays, listed or not
        {"3.1", CELL_LIST, "", false, "Old Name", "{ENTER}", "Old Name", "", "next"},
        {"3.2", CELL_LIST_FREE, "", false, "Old Name", "{ENTER}", "Old Name", "", "next"},
        {"3.3", CELL_LIST, "ledger", false, "Old Name", "{ENTER}", "Old Name", "", "next"},
        {"3.4", CELL_LIST, "", false, "Sundry Debtors", "{ENTER}", "Sundry Debtors", "", "next"},
        {"3.5", CELL_LIST, "", false, "bank", "{ENTER}", "Bank", "", "next"},
        {"3.6", CELL_LIST, "", false, "Old Name", "^a", "Old Name", "", "l"},
        // moving the highlight chooses a row
        {"4.1", CELL_LIST, "", false, "Old Name", "{DOWN}{ENTER}", "Bank", "", "next"},
        {"4.2", CELL_LIST, "", false, "Cash", "{DOWN}{ENTER}", "Bank", "", "next"},
        {"4.3", CELL_LIST_FREE, "", false, "Cash", "{DOWN}{ENTER}", "Bank", "", "next"},
        // an empty cell passed stays empty (nobody chose a row), as on End of List
        {"5.1", CELL_LIST, "", false, "", "{ENTER}", "", "", "next"},
        {"5.5", CELL_LIST_FREE, "", false, "", "{ENTER}", "", "", "next"},
        // (End of List ends the cells' group, here the whole form: it is accepted)
        {"5.2", CELL_LIST, "", true, "", "{ENTER}", "", "", "l"},
        {"5.3", CELL_LIST, "", true, "Bank", "{UP}{UP}{UP}{ENTER}", "", "", "l"},
        {"5.4", CELL_LIST, "", false, "Cash", "{DEL}{ENTER}", "", "", "next"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        Host h({{.id = "l", .kind = c.kind, .list = list, .create_kind = c.create_kind, .end_of_list = c.end_of_list},
                {.id = "next"}},
               {{"l", c.stored}});
        h.keys(c.script);
        EXPECT_EQ(h.ed->values["l"], c.result);
        EXPECT_EQ(h.ed->error_text, c.error);
        EXPECT_EQ(h.ed->focused_id, c.focus);
    }
}

// The creation forms save into a company of the host's own.
void open_company(Host& h, const kit::TempDir& dir) {
    CompanyInfo info;
    info.name = "Test Traders";
    h.app.books.open(create_books(dir.path(), info, 0));
    h.app.company_open = true;
}

TEST(Commit, CreateRowChosenOpensTheCreationForm) {
    kit::TempDir dir;
    Host h({{.id = "l", .kind = CELL_LIST, .list = {row("Cash")}, .create_kind = "godown"}, {.id = "next"}});
    open_company(h, dir);
    h.keys("Petty{UP}{ENTER}");  // Up onto the Create row
    EXPECT_FALSE(h.editor_on_top());
    EXPECT_EQ(h.ed->values["l"], "");
    // The creation form comes pre-filled with the typed text; accepting it
    // hands the name back, which is stored, and the focus moves on.
    h.keys("{END} Cash^a");
    EXPECT_TRUE(h.editor_on_top());
    EXPECT_EQ(h.ed->values["l"], "Petty Cash");
    EXPECT_EQ(h.ed->focused_id, "next");
    EXPECT_TRUE(h.ed->changed);
    EXPECT_NE(h.app.books.godown_by_name("Petty Cash"), nullptr);
}

TEST(Commit, AltCCreatesFromTheTypedText) {
    kit::TempDir dir;
    Host h({{.id = "l", .kind = CELL_LIST, .list = {row("Cash")}, .create_kind = "sgroup"}, {.id = "next"}});
    open_company(h, dir);
    h.keys("Assets%c");
    EXPECT_FALSE(h.editor_on_top());
    h.keys("^a");
    EXPECT_TRUE(h.editor_on_top());
    EXPECT_EQ(h.ed->values["l"], "Assets");
    EXPECT_EQ(h.ed->focused_id, "next");
    // Without a master kind Alt+C is not taken on a text cell.
    EXPECT_FALSE(h.ed->key(Key{.vk = 'C', .alt = true}));
}

TEST(Commit, EmptyCellEndsItsGroup) {
    std::vector<Field> fields = {
        {.id = "item1", .kind = CELL_LIST_FREE, .list = {row("Soap")}, .end_of_list = true, .group = "lines"},
        {.id = "qty1", .group = "lines"},
        {.id = "item2", .kind = CELL_LIST_FREE, .list = {row("Soap")}, .end_of_list = true, .group = "lines"},
        {.id = "qty2", .group = "lines"},
        {.id = "narration"},
    };
    Host h(fields);
    h.keys("{ENTER}");  // End of List highlighted on an empty line
    EXPECT_EQ(h.ed->focused_id, "narration");
    EXPECT_EQ(h.ed->accepted, 0);

    Host g(fields);
    g.keys("soap{ENTER}");
    EXPECT_EQ(g.ed->values["item1"], "Soap");
    EXPECT_EQ(g.ed->focused_id, "qty1");

    // With nothing after the group the form is accepted.
    fields.pop_back();
    Host k(fields);
    k.keys("{ENTER}");
    EXPECT_EQ(k.ed->accepted, 1);
}

class Stub : public Screen {
public:
    std::string title() const override { return "Stub"; }
    void paint(Painter&, const Rect&) override {}
    bool key(const Key&) override {
        app->pop();
        return true;
    }
};

TEST(Commit, AfterCommitOpeningAScreenMovesOnWhenItCloses) {
    Host h({{.id = "a"}, {.id = "b"}});
    h.ed->after["a"] = [&h] { h.app.push(std::make_unique<Stub>()); };
    h.ed->relayout();
    h.keys("x{ENTER}");
    EXPECT_EQ(h.top_title(), "Stub");
    EXPECT_EQ(h.ed->focused_id, "a");
    EXPECT_EQ(h.ed->values["a"], "x");
    h.keys("z");  // the stub closes itself
    EXPECT_TRUE(h.editor_on_top());
    EXPECT_EQ(h.ed->focused_id, "b");

    // Down (no advance) stays on the cell when the screen closes.
    Host g({{.id = "a"}, {.id = "b"}});
    g.ed->after["a"] = [&g] { g.app.push(std::make_unique<Stub>()); };
    g.ed->relayout();
    g.ed->edit = u"y";
    g.ed->fresh = false;
    EXPECT_TRUE(g.ed->commit(false));
    g.keys("z");
    EXPECT_EQ(g.ed->focused_id, "a");
}

TEST(Commit, SetterFailureShowsInTheErrorStrip) {
    Host h({{.id = "a"}, {.id = "b"}}, {{"a", "keep"}});
    h.ed->relayout();
    h.ed->cells[0].set = [](const std::string&) { throw std::runtime_error("Name is already used"); };
    h.ed->edit = u"dup";
    h.ed->fresh = false;
    EXPECT_FALSE(h.ed->commit(true));
    EXPECT_EQ(h.ed->error_text, "Name is already used");
    EXPECT_EQ(h.ed->focused_id, "a");
    EXPECT_EQ(h.ed->values["a"], "keep");
    EXPECT_FALSE(h.ed->changed);
}

}  // namespace

namespace {

// A date typed without its year takes the open company's current date's year.
TEST(Commit, DateDefaultsFromTheCompanysDate) {
    Host h({{.id = "d", .kind = CELL_DATE}, {.id = "next"}});
    h.app.company_open = true;
    h.app.books.today = 20250415;
    h.keys("5-6{ENTER}");
    EXPECT_EQ(h.ed->values["d"], "5-Jun-25");
    h.app.books.today = 0;  // no date yet: the default year
    h.ed->focus("d");
    h.keys("7{ENTER}");
    EXPECT_EQ(h.ed->values["d"], "7-Apr-26");
}

}  // namespace
