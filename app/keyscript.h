// Key scripts given with "--play": parsing the script text into keys and
// replaying them a few at a time on the replay timer.
//
// Grammar: characters type themselves; "^x" is Ctrl+X, "%x" is Alt+X;
// "{NAME}" names a key (ENTER, ESC, TAB, F1..F12, WAIT, ...), optionally after
// one "^", "%" or "+" (Shift); "{c}" types a single character c.
// "{CLICK label}" clicks the last painted area registered with that label
// (on a Modern screen, else the input box of the field with that key);
// "{CLICK x y}" clicks a point of the window in unscaled units.
// "{DCLICK label}" and "{DCLICK x y}" double-click there: a click, then the
// second press of the pair, as the window reports them.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/key.h"

// One click of a key script: a label, or a point when the label is empty.
struct ScriptClick {
    std::string label;
    int x = 0, y = 0;
    bool twice = false; // a double click
};

// Parses a script given as UTF-8 bytes. Names not in the table are skipped.
// Clicks become VK_SCRIPT_CLICK entries numbering `clicks` (skipped without it).
std::vector<Key> parse_key_script(std::string_view utf8, std::vector<ScriptClick>* clicks = nullptr);

// A key as a script writes it: "{ENTER}", "^S", "%{F4}", "a".
std::string describe_script_key(const Key& k);

// The process's replay state: the keys, the position reached and the path of
// the completion file.
struct KeyReplay {
    std::vector<Key> keys;
    std::vector<ScriptClick> clicks;
    // Lines written after "done N keys" ("click not found: Save").
    std::vector<std::string> notes;
    size_t pos = 0;
    std::string done_path;
    // A "--play" was given (with a path or without one).
    bool asked = false;
    // Whether background work is still running: a WAIT entry is held while it is (at
    // most kMaxHeldTicks ticks in a row), so a script's pause lasts until the work's
    // result is in, however loaded the machine. Keys that follow no WAIT never wait.
    std::function<bool()> busy;
    static constexpr int kMaxHeldTicks = 2000;
    int held = 0;

    // Reads the "--play" arguments of a command line (argv[0] is the
    // program). Every "--play" with a following argument appends that
    // script's keys; the last one's completion path wins. Existing
    // completion files are deleted; unreadable scripts give no keys.
    void load_from_args(const std::vector<std::string>& args);

    bool active() const { return pos < keys.size(); }

    // How far the replay got: "replayed 12 of 30 keys, the last {ENTER}".
    std::string progress() const;

    // Reports the replay finished: "done N keys\n" into the completion file, or on
    // standard output when "--play" came without a path. A script that yields no keys
    // (empty, unknown names only, missing) is finished at once this way.
    void finish() const;

    // One timer tick: hands at most 40 keys to dispatch; a WAIT entry ends
    // the tick early when more entries remain, and is held while `busy` says so. Returns true when the list is
    // used up, after writing "done N keys\n" into the completion file.
    // A click goes to `click`, which answers whether it found its target.
    bool tick(const std::function<void(const Key&)>& dispatch,
              const std::function<bool(const ScriptClick&)>& click = nullptr);
};

#ifdef TAMSO_TEST_HOOKS
// The progress a test or benchmark may ask for (TAMSO_PLAY_PROGRESS names a file;
// app/test_hooks.cpp): the first frame was painted; a tick of the key script begins;
// the key script got this far. A paint names the screen then on top.
void test_hook_painted(const std::string& top);
void test_hook_replay_tick(const KeyReplay& replay);
void test_hook_replayed(const KeyReplay& replay);
#endif
