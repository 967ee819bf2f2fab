// Key scripts: the grammar as a table, and replay in ticks with the
// completion file.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/keyscript.h"
#include "tests/kit/tempdir.h"

namespace {

// Checks the parser that turns script text into a list of Key values and the replay that hands
// such a list to a callback tick by tick. The two helpers here build the expected keys, one for
// typed characters, the other for virtual keys with their modifiers. The replay tests call tick()
// for as long as active() holds, note what comes out, then read the completion file that marks the
// end. Tests that touch files make their own temporary folder, so no state passes from one test to
// another.
Key ch(char16_t c) { Key k; k.ch = c; return k; }
Key vk(int32_t v, bool ctrl = false, bool alt = false, bool shift = false)
{
    Key k;
    k.vk = v;
    k.ctrl = ctrl;
    k.alt = alt;
    k.shift = shift;
    return k;
}

// The keys are the whole expected result, in order; an empty list means the script must yield
// nothing, as "^{a}" does.
struct ScriptCase {
    const char* script;
    std::vector<Key> keys;
};

// Line ends type nothing, so "a\r\nb\n" gives a and b alone and Enter has to be written {ENTER}. A
// letter after ^ or % becomes the virtual key of its capital: "^s" is 'S' with Ctrl, not the
// character s.
TEST(KeyScript, Grammar)
{
    const ScriptCase cases[] = {
        {"abc", {ch('a'), ch('b'), ch('c')}},
        {"a\r\nb\n", {ch('a'), ch('b')}},
        {"^s", {vk('S', true)}},
        {"%k", {vk('K', false, true)}},
        {"^{F4}", {vk(VK_F4, true)}},
        {"%{ENTER}", {vk(VK_RETURN, false, true)}},
        // prefixes do not combine: Ctrl with the key '%' (37), then plain F4
        {"^%{F4}", {vk('%', true), vk(VK_F4)}},
        {"{enter}x", {ch('x')}},                       // unknown (case matters): skipped
        {"{a}", {ch('a')}},
        {"+{a}", {ch('a')}},                            // a braced letter drops Shift
        {"+{TAB}", {vk(VK_TAB, false, false, true)}},
        {"+a", {ch('+'), ch('a')}},                     // "+" not before "{" is typed
        {"^", {ch('^')}},                               // prefix as last character
        {"x%", {ch('x'), ch('%')}},
        {"{}}", {ch('}')}},
        {"{{}", {ch('{')}},
        {"a{ENTER", {ch('a')}},                         // no closing brace: rest ignored
        {"^{a}", {}},                                   // a one-letter name with Ctrl is looked up
        {"{WAIT}", {vk(VK_SCRIPT_WAIT)}},
        {"{F1}{F12}{PGUP}{PGDN}{LEFT}{RIGHT}{UP}{DOWN}{HOME}{END}{DEL}{BS}{ESC}",
         {vk(VK_F1), vk(VK_F12), vk(VK_PRIOR), vk(VK_NEXT), vk(VK_LEFT), vk(VK_RIGHT), vk(VK_UP),
          vk(VK_DOWN), vk(VK_HOME), vk(VK_END), vk(VK_DELETE), vk(VK_BACK), vk(VK_ESCAPE)}},
        {"\xe2\x82\xb9", {ch(u'\u20B9')}},             // the rupee sign, from UTF-8
    };
    for (const ScriptCase& c : cases)
        EXPECT_EQ(parse_key_script(c.script), c.keys) << "script: " << c.script;
}

TEST(KeyScript, ReplayTicksAndCompletionFile)
{
    kit::TempDir dir;
    std::string script = dir.file("t.keys");
    ASSERT_TRUE(kit::write_file(script, "abc{WAIT}d"));
    // Loading must remove a completion file left by an earlier run, or its presence would be taken
    // for the end of this one.
    ASSERT_TRUE(kit::write_file(script + ".done", "stale"));

    KeyReplay replay;
    replay.load_from_args({"tamso", "--play", script});
    EXPECT_FALSE(std::filesystem::exists(script + ".done"));
    // The WAIT is a key of its own in the list: a, b, c, WAIT, d.
    ASSERT_EQ(replay.keys.size(), 5u);

    std::vector<std::vector<Key>> ticks;
    while (replay.active()) {
        // The entry is added before the tick runs, so a tick that delivers nothing would still
        // show up as an empty list and break the count.
        ticks.emplace_back();
        replay.tick([&](const Key& k) { ticks.back().push_back(k); });
    }
    // The WAIT ends the first tick and never reaches the callback, yet it counts among the 5 keys
    // of the completion file.
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], (std::vector<Key>{ch('a'), ch('b'), ch('c')}));
    EXPECT_EQ(ticks[1], (std::vector<Key>{ch('d')}));
    EXPECT_EQ(kit::read_file(script + ".done"), "done 5 keys\n");
}

// A tick stops after forty keys even without a WAIT, so 100 keys take 40, 40 and 20. The replay
// ends within the third tick; a further, empty one would add a 0 to the list.
TEST(KeyScript, FortyKeysPerTick)
{
    KeyReplay replay;
    replay.keys = parse_key_script(std::string(100, 'x'));
    kit::TempDir dir;
    replay.done_path = dir.file("x.done");
    std::vector<int> per_tick;
    while (replay.active()) {
        int n = 0;
        replay.tick([&](const Key&) { ++n; });
        per_tick.push_back(n);
    }
    EXPECT_EQ(per_tick, (std::vector<int>{40, 40, 20}));
    EXPECT_EQ(kit::read_file(dir.file("x.done")), "done 100 keys\n");
}

TEST(KeyScript, AWaitIsHeldWhileBackgroundWorkRuns)
{
    KeyReplay replay;
    replay.keys = parse_key_script("a{WAIT}b");
    kit::TempDir dir;
    replay.done_path = dir.file("w.done");
    int working = 3; // ticks the work still runs
    replay.busy = [&] { return working > 0; };
    std::string typed;
    int ticks = 0;
    while (replay.active()) {
        ++ticks;
        replay.tick([&](const Key& k) { typed += char(k.ch); });
        // The count falls after a tick, while a alone is typed: busy() sees 3, 2 and 1 in the
        // first three ticks and 0 in the fourth, where the WAIT passes and ends the tick. That
        // leaves b for the fifth.
        if (typed == "a") --working;
        // Without this limit a WAIT that is never released would hang the test instead of failing
        // it.
        ASSERT_LT(ticks, 10);
    }
    // "a" goes at once; the WAIT holds three ticks, then passes with "b".
    EXPECT_EQ(typed, "ab");
    EXPECT_EQ(ticks, 5);

    // Work that never ends holds a WAIT for a bounded number of ticks only.
    KeyReplay stuck;
    stuck.keys = parse_key_script("{WAIT}c");
    stuck.done_path = dir.file("s.done");
    stuck.busy = [] { return true; };
    int n = 0;
    // The limit lies above the expected count, so a replay that never gives up leaves the loop
    // still active and fails the checks below.
    while (stuck.active() && n <= KeyReplay::kMaxHeldTicks + 5) {
        ++n;
        stuck.tick([](const Key&) {});
    }
    EXPECT_FALSE(stuck.active());
    // After the held ticks come two more: one in which the WAIT passes, and one that delivers c.
    EXPECT_EQ(n, KeyReplay::kMaxHeldTicks + 2);
}

TEST(KeyScript, Arguments)
{
    kit::TempDir dir;
    ASSERT_TRUE(kit::write_file(dir.file("a.keys"), "ab"));
    ASSERT_TRUE(kit::write_file(dir.file("b.keys"), "c"));

    KeyReplay last_only;
    last_only.load_from_args({"tamso", "--play"});            // needs a following path
    EXPECT_TRUE(last_only.keys.empty());
    EXPECT_TRUE(last_only.done_path.empty());

    KeyReplay both;
    // Several scripts join into one list in the order of the arguments, but only the last one
    // names the completion file.
    both.load_from_args({"tamso", "--play", dir.file("a.keys"), "--play", dir.file("b.keys")});
    EXPECT_EQ(both.keys, (std::vector<Key>{ch('a'), ch('b'), ch('c')}));
    EXPECT_EQ(both.done_path, dir.file("b.keys") + ".done");

    // A script that cannot be read gives no keys, but the old completion file beside it is removed
    // all the same.
    KeyReplay missing;
    ASSERT_TRUE(kit::write_file(dir.file("none.keys.done"), "old"));
    missing.load_from_args({"tamso", "--play", dir.file("none.keys")});
    EXPECT_TRUE(missing.keys.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.keys.done")));
}

TEST(KeyScript, AScriptWithoutKeysIsDoneAtOnce)
{
    kit::TempDir dir;
    ASSERT_TRUE(kit::write_file(dir.file("empty.keys"), ""));
    ASSERT_TRUE(kit::write_file(dir.file("unknown.keys"), "{enter}{NOPE}\r\n"));
    struct Case {
        const char* id;
        std::string script;
    };
    const Case cases[] = {
        {"empty", dir.file("empty.keys")},
        {"unknown names only", dir.file("unknown.keys")},
        {"missing", dir.file("missing.keys")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        KeyReplay replay;
        replay.load_from_args({"tamso", "--play", c.script});
        EXPECT_TRUE(replay.keys.empty());
        EXPECT_TRUE(replay.asked);
        // With no keys there is no tick to run to the end, so finish() is called directly to write
        // the completion file. The asked flag is what tells such a run from one without --play, as
        // the key list is empty in both.
        replay.finish();
        EXPECT_EQ(kit::read_file(c.script + ".done"), "done 0 keys\n");
    }
    KeyReplay bare;
    bare.load_from_args({"tamso", "--play"});
    EXPECT_TRUE(bare.asked);
    EXPECT_TRUE(bare.done_path.empty());
    KeyReplay none;
    none.load_from_args({"tamso"});
    EXPECT_FALSE(none.asked);
}

TEST(KeyScript, ClicksByLabelOrPoint)
{
    kit::TempDir dir;
    ASSERT_TRUE(kit::write_file(dir.file("c.keys"), "a{CLICK Save}{DCLICK 120 48}{CLICK Save & New}b"));
    KeyReplay replay;
    replay.load_from_args({"tamso", "--play", dir.file("c.keys")});
    // Label clicks and point clicks share this list in script order; an empty label means that x
    // and y hold the target.
    ASSERT_EQ(replay.clicks.size(), 3u);
    EXPECT_EQ(replay.clicks[0].label, "Save");
    EXPECT_FALSE(replay.clicks[0].twice);
    EXPECT_EQ(replay.clicks[1].label, "");
    EXPECT_EQ(replay.clicks[1].x, 120);
    EXPECT_EQ(replay.clicks[1].y, 48);
    EXPECT_TRUE(replay.clicks[1].twice); // a double click
    EXPECT_EQ(replay.clicks[2].label, "Save & New");
    EXPECT_EQ(parse_key_script("a{CLICK Save}b"), (std::vector<Key>{ch('a'), ch('b')})); // no click list: skipped

    std::vector<Key> typed;
    std::vector<std::string> clicked;
    // One tick carries the whole script, since a click does not end a tick as a WAIT does.
    const bool ended = replay.tick([&](const Key& k) { typed.push_back(k); },
                                   [&](const ScriptClick& c) {
                                       clicked.push_back(c.label.empty() ? "point" : c.label);
                                       // Returning false reports the click as not found. The
                                       // replay still goes on to type b, and the label is named in
                                       // the completion file.
                                       return c.label != "Save & New";
                                   });
    EXPECT_TRUE(ended);
    EXPECT_EQ(typed, (std::vector<Key>{ch('a'), ch('b')}));
    EXPECT_EQ(clicked, (std::vector<std::string>{"Save", "point", "Save & New"}));
    // The 5 are a, the three clicks and b; the click that failed is counted too.
    EXPECT_EQ(kit::read_file(dir.file("c.keys.done")), "done 5 keys\nclick not found: Save & New\n");
}

// How far a replay got, in the script's own notation, so a test that gives up can say it.
TEST(KeyScript, ProgressNamesTheLastKeyAsTheScriptWritesIt)
{
    // The notation is rebuilt from the parsed key, not copied from the script: "^s" comes back as
    // "^S" because the key holds the capital's code.
    struct Case {
        const char* script;
        const char* last;
    } cases[] = {
        {"{ENTER}", "{ENTER}"}, {"^s", "^S"},     {"%{F4}", "%{F4}"}, {"+{TAB}", "+{TAB}"},
        {"a", "a"},             {"{{}", "{"},     {"^{F12}", "^{F12}"}, {"x{WAIT}", "{WAIT}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        KeyReplay replay;
        replay.keys = parse_key_script(c.script);
        EXPECT_EQ(replay.progress(), "replayed 0 of " + std::to_string(replay.keys.size()) + " keys");
        // Moving the position to the end stands in for a full replay, without any ticks.
        replay.pos = replay.keys.size();
        EXPECT_EQ(replay.progress(), "replayed " + std::to_string(replay.keys.size()) + " of " +
                                         std::to_string(replay.keys.size()) + " keys, the last " + c.last);
    }
    // Part-way through: a WAIT ends the first tick after "ab".
    KeyReplay replay;
    replay.keys = parse_key_script("ab{WAIT}{ENTER}");
    // False means that keys are left: a, b and the WAIT are used up, {ENTER} is not.
    EXPECT_FALSE(replay.tick([](const Key&) {}));
    EXPECT_EQ(replay.progress(), "replayed 3 of 4 keys, the last {WAIT}");
}

}
