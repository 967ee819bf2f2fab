// Choice lists: the filter's order, the End of List and create rows, the
// drop-down's place, the empty list's note, and the time a long list takes to
// open and to filter at each keystroke.
#include <gtest/gtest.h>

#include <time.h>

#include "tests/ui/modern/modern_host.h"
#include "ui/modern/framework/fixed_lists.h"

namespace {

using mui::Choice;
using mui::ChoiceList;
using mui::FK;
using mui::Field;

// The third value of each row is the id a pick stores in the field. Gamma's fourth text, "Ma
// Stores", is not its name but counts when the rows are filtered.
ChoiceList parties()
{
    return {{"Cash", "", 1, ""}, {"Mango Depot", "", 2, ""}, {"Hotel Mayur", "", 3, ""}, {"Gamma", "", 4, "Ma Stores"}};
}

std::vector<std::string> texts(const ChoiceList& rows)
{
    std::vector<std::string> out;
    for (const Choice& c : rows) out.push_back(c.text);
    return out;
}

// The same for rows held by pointer. The texts are copied out, so the result no longer depends on
// the rows pointed to.
std::vector<std::string> texts(const std::vector<const Choice*>& rows)
{
    std::vector<std::string> out;
    for (const Choice* c : rows) out.push_back(c->text);
    return out;
}

// Three boxes under each other: "party" takes a pick or free text and can create, "mode" takes a
// pick only and opens its list as a drop-down, and "note" is plain text. The counters and box_top
// are public so that a test can read and move them.
class ListScreen : public mui::MScreen {
public:
    int fetches = 0;
    std::vector<std::string> created;
    int box_top = 20;
    ChoiceList rows = parties();

    ListScreen()
    {
        title_text = "Lists";
        Field party = mui::make_field(FK::pick_or_text, "party", "Party");
        // Runs at each fetch and returns a copy of rows, so a row added to the screen later shows
        // only after another fetch.
        party.choices = [this] {
            ++fetches;
            return rows;
        };
        party.create_label = "Create party";
        party.on_create = [this](const std::string& t) { created.push_back(t); };
        form.fields.push_back(party);
        Field mode = mui::make_field(FK::pick, "mode", "Mode", "Cash");
        mode.choices = [this] { return rows; };
        // Without the side panel the list is placed next to its box, which the drop-down test
        // measures.
        mode.side_list = false;
        form.fields.push_back(mode);
        form.fields.push_back(mui::make_field(FK::text, "note", "Note"));
    }

    void draw(Painter& p, const Rect& a) override
    {
        form.labelled(p, "party", 24, a.top + 20, 300, 36);
        // Only "mode" and "note" move with box_top; "party" keeps its place.
        form.labelled(p, "mode", 24, a.top + box_top + 80, 300, 36);
        form.labelled(p, "note", 24, a.top + box_top + 160, 300, 36);
    }
};

TEST(Lists, FilterOrderStartsThenWordsThenInside)
{
    // Cash has no "ma" and drops out. Gamma passes Hotel Mayur, which stands before it in the
    // rows, because its fourth text starts with "ma" while Mayur is only a later word of its name.
    EXPECT_EQ(texts(mui::filter_choices(parties(), "ma")),
              (std::vector<std::string>{"Mango Depot", "Gamma", "Hotel Mayur"}));
    // A filter of blanks counts as none: all rows in their own order.
    EXPECT_EQ(texts(mui::filter_choices(parties(), "  ")), texts(parties()));
    EXPECT_EQ(texts(mui::filter_choices(mui::party_kind_choices(), "fin")),
              std::vector<std::string>{"Finance company"});
}

TEST(Lists, EndOfListTakesTypedTextWithIdZero)
{
    test::ModernHost host;
    auto* s = host.push(std::make_unique<ListScreen>());
    s->form.focus_key("party");
    host.paint();
    EXPECT_TRUE(s->form.list_open);
    host.type("Ravi");
    EXPECT_TRUE(s->form.list_choices.empty());
    EXPECT_EQ(s->form.list_row, 0); // nothing matches: the create row
    host.press(VK_DOWN);            // to End of List
    host.press(VK_RETURN);
    // End of List takes the text as typed, without calling on_create, and Enter moves the focus on
    // to the next box.
    EXPECT_EQ(s->form.value("party"), "Ravi");
    EXPECT_EQ(s->form.find("party")->id, 0);
    EXPECT_TRUE(s->created.empty());
    EXPECT_EQ(s->form.fields.at(s->form.focused).key, "mode");
}

TEST(Lists, RowsAreFetchedWhenTheListOpensAndAfterACreate)
{
    test::ModernHost host;
    auto* s = host.push(std::make_unique<ListScreen>());
    // Focusing the box is enough to open the list and fetch, before any paint.
    s->form.focus_key("party");
    EXPECT_EQ(s->fetches, 1);
    host.type("ma");
    host.press(VK_BACK);
    EXPECT_EQ(s->fetches, 1); // keystrokes filter what was fetched
    // The create key passes on the text left in the box: "ma" less one character is "m".
    host.press('C', false, false, true);
    EXPECT_EQ(s->created, std::vector<std::string>{"m"});
    // Added after the create, so the filter below finds Mahesh only if the rows were fetched again
    // after this line.
    s->rows.push_back({"Mahesh", "", 9, ""});
    host.type("mahesh");
    EXPECT_EQ(s->fetches, 2);
    EXPECT_EQ(texts(s->form.list_choices), std::vector<std::string>{"Mahesh"});
    host.press(VK_RETURN);
    EXPECT_EQ(s->form.value("party"), "Mahesh");
    EXPECT_EQ(s->form.find("party")->id, 9);
}

TEST(Lists, DropDownNearTheBottomOpensAbove)
{
    test::ModernHost host;
    auto* s = host.push(std::make_unique<ListScreen>());
    s->form.focus_key("mode");
    host.paint();
    const Rect below = s->form.list_rect;
    // With room below, the list starts 4 under its box.
    EXPECT_EQ(below.top, s->form.find("mode")->rect.bottom + 4);
    EXPECT_EQ(s->form.list_row, 0); // the value's row
    // The box now starts content_h - 140 + 80 = content_h - 60 below the area's top and is 36
    // high, which leaves 24 under it: too little for the list, so it must end 4 above the box.
    s->box_top = host.app().content_h - 140;
    host.paint();
    const Field& f = *s->form.find("mode");
    EXPECT_EQ(s->form.list_rect.bottom, f.rect.top - 4);
    EXPECT_LT(s->form.list_rect.top, f.rect.top);
}

TEST(Lists, NoMatchIsShown)
{
    test::ModernHost host;
    auto* s = host.push(std::make_unique<ListScreen>());
    s->form.focus_key("party");
    host.type("zz");
    // The list stays open with no matching row, since its fixed rows can still be chosen.
    EXPECT_TRUE(s->form.list_open);
    EXPECT_TRUE(s->form.list_choices.empty());
    // Drawn below the two fixed rows of the side panel.
    EXPECT_EQ(s->form.list_rect.right, host.app().content_w);
}

TEST(Lists, LongListsOpenAndFilterQuickly)
{
    test::ModernHost host;
    auto* s = host.push(std::make_unique<ListScreen>());
    s->rows.clear();
    // Every seventh row is a Mart: row 14 is "Party 14 Mart" with id 15, so the text typed below
    // still has matches at its last character.
    for (int i = 0; i < 5000; ++i)
        s->rows.push_back({"Party " + std::to_string(i) + (i % 7 ? " Traders" : " Mart"), "Sundry Debtors", i + 1,
                           "9" + std::to_string(100000000 + i)});
    // The processor time of this thread, so that other programs on a busy
    // machine do not count.
    auto cpu_ms = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
    };
    // The best of three rounds (a fresh opening each), so that a page fault
    // or a busy machine's cache misses in one round do not count.
    double open_ms = 1e9, worst = 1e9;
    for (int round = 0; round < 3; ++round) {
        // Leaving the box first makes focus_key open the list and fetch the 5000 rows again in
        // each round.
        s->form.focus(-1);
        const double t0 = cpu_ms();
        s->form.focus_key("party");
        open_ms = std::min(open_ms, cpu_ms() - t0);
        double slowest = 0;
        for (char c : std::string("party 14 mart")) {
            Key k;
            k.ch = static_cast<char16_t>(c);
            const double t1 = cpu_ms();
            // Sent straight to the form, so that the time is that of its key handling and
            // filtering.
            s->form.key(k);
            slowest = std::max(slowest, cpu_ms() - t1);
        }
        // The slowest key of a round counts, then the best round: slowest keys of 6, 3 and 4 ms
        // give 3.
        worst = std::min(worst, slowest);
    }
    EXPECT_LT(open_ms, 50.0);
    EXPECT_LT(worst, 5.0);
    EXPECT_FALSE(s->form.list_choices.empty());
    std::printf("open %.2f ms, worst keystroke %.2f ms\n", open_ms, worst);
}

}
