/*
 * Turns text scripts of keystrokes and clicks into Key records and plays them back in batches. The
 * files named by --play are parsed into one key list; clicks go to a second list, and a click's
 * Key carries its index there in ch. A tick hands over keys from pos on until a pause or 40
 * entries, and the tick that reaches the end reports the count and the clicks that failed. Loading
 * therefore has to be complete before the first tick, and neither list may be reordered.
 */
#include "app/keyscript.h"

#include <cstdio>
#include <cwctype>
#include <fstream>
#include <iterator>

#include "util/utf16.h"

namespace {

struct NamedKey {
    std::u16string_view name;
    int32_t vk;
};

// Read both ways: by name when parsing, by number when describing a key. Names must match exactly,
// upper case included.
constexpr NamedKey kNamedKeys[] = {
    {u"ENTER", VK_RETURN}, {u"ESC", VK_ESCAPE}, {u"TAB", VK_TAB},     {u"UP", VK_UP},
    {u"DOWN", VK_DOWN},    {u"BS", VK_BACK},    {u"DEL", VK_DELETE},  {u"HOME", VK_HOME},
    {u"PGUP", VK_PRIOR},   {u"PGDN", VK_NEXT},  {u"LEFT", VK_LEFT},   {u"RIGHT", VK_RIGHT},
    {u"END", VK_END},      {u"WAIT", VK_SCRIPT_WAIT},
    {u"F1", VK_F1},   {u"F2", VK_F2},   {u"F3", VK_F3},   {u"F4", VK_F4},
    {u"F5", VK_F5},   {u"F6", VK_F6},   {u"F7", VK_F7},   {u"F8", VK_F8},
    {u"F9", VK_F9},   {u"F10", VK_F10}, {u"F11", VK_F11}, {u"F12", VK_F12},
};

int32_t named_vk(std::u16string_view name)
{
    for (const NamedKey& k : kNamedKeys)
        if (k.name == name) return k.vk;
    return 0;
}

Key typed(char16_t c)
{
    Key k;
    k.ch = c;
    return k;
}

// "CLICK label" or "CLICK x y" (the name inside the braces); "DCLICK" alike.
bool parse_click(std::u16string_view name, ScriptClick& c)
{
    constexpr std::u16string_view head = u"CLICK ", twice = u"DCLICK ";
    size_t skip = 0;
    if (name.substr(0, head.size()) == head) {
        skip = head.size();
    } else if (name.substr(0, twice.size()) == twice) {
        skip = twice.size();
        c.twice = true;
    } else {
        return false;
    }
    const std::string rest = u16_to_utf8(name.substr(skip));
    int x = 0, y = 0;
    char tail = 0;
    // The %c catches anything after the second number, so a result of 2 means two numbers and
    // nothing else: "120 45" is a position, while "120 45 B" gives 3 and "12 May" gives 1, and
    // both are labels.
    if (std::sscanf(rest.c_str(), "%d %d%c", &x, &y, &tail) == 2) {
        c.x = x;
        c.y = y;
    } else {
        c.label = rest;
    }
    return true;
}

}

std::vector<Key> parse_key_script(std::string_view utf8, std::vector<ScriptClick>* clicks)
{
    std::u16string s = utf8_to_u16(utf8);
    std::vector<Key> keys;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        char16_t c = s[i];
        // Line breaks only lay out the script; pressing Enter is written {ENTER}.
        if (c == u'\r' || c == u'\n') {
            ++i;
            continue;
        }
        bool ctrl = false, alt = false, shift = false;
        if (c == u'^' || c == u'%' || c == u'+') {
            bool next_brace = i + 1 < n && s[i + 1] == u'{';
            // A prefix with nothing after it, or a "+" without a brace, is an ordinary character:
            // "a+b" types three characters.
            if (i + 1 >= n || (c == u'+' && !next_brace)) {
                keys.push_back(typed(c));
                ++i;
                continue;
            }
            if (!next_brace) {
                // "^x" or "%x": the next character, upper-cased, is the key.
                Key k;
                // "^s" becomes vk 83 ('S') with ctrl set and ch 0, the form App::dispatch_key
                // compares with.
                k.vk = static_cast<int32_t>(std::towupper(static_cast<wint_t>(s[i + 1])));
                k.ctrl = c == u'^';
                k.alt = c == u'%';
                keys.push_back(k);
                i += 2;
                continue;
            }
            ctrl = c == u'^';
            alt = c == u'%';
            shift = c == u'+';
            ++i;
            c = s[i];
        }
        if (c == u'{') {
            // The closing brace is looked for from the second character on,
            // so "{}}" names the character "}".
            size_t close = s.find(u'}', i + 2);
            // An unclosed brace ends the parsing; the keys read so far are kept.
            if (close == std::u16string::npos) break;
            std::u16string_view name(s.data() + i + 1, close - i - 1);
            i = close + 1;
            // This is how the prefix characters themselves are typed: "{^}" gives the character
            // "^".
            if (name.size() == 1 && !ctrl && !alt) {
                keys.push_back(typed(name[0]));
                continue;
            }
            if (ScriptClick c; parse_click(name, c)) {
                if (!clicks) continue;
                Key k;
                k.vk = VK_SCRIPT_CLICK;
                // The index is taken before the push, so it names the new entry. Scripts parsed
                // into the same list go on counting, and their clicks stay distinct.
                k.ch = static_cast<char16_t>(clicks->size());
                clicks->push_back(std::move(c));
                keys.push_back(k);
                continue;
            }
            int32_t vk = named_vk(name);
            if (vk == 0) continue;
            Key k;
            k.vk = vk;
            k.ctrl = ctrl;
            k.alt = alt;
            k.shift = shift;
            keys.push_back(k);
            continue;
        }
        keys.push_back(typed(c));
        ++i;
    }
    return keys;
}

std::string describe_script_key(const Key& k)
{
    // One prefix is enough, as the parser sets at most one modifier per key.
    std::string prefix = k.ctrl ? "^" : k.alt ? "%" : k.shift ? "+" : "";
    if (k.vk == VK_SCRIPT_CLICK) return "{CLICK}";
    for (const NamedKey& n : kNamedKeys)
        if (n.vk == k.vk) return prefix + "{" + u16_to_utf8(n.name) + "}";
    if (k.vk == 0) return u16_to_utf8(std::u16string(1, k.ch));
    return prefix + u16_to_utf8(std::u16string(1, static_cast<char16_t>(k.vk)));
}

std::string KeyReplay::progress() const
{
    std::string s = "replayed " + std::to_string(pos) + " of " + std::to_string(keys.size()) + " keys";
    if (pos > 0) s += ", the last " + describe_script_key(keys[pos - 1]);
    return s;
}

void KeyReplay::load_from_args(const std::vector<std::string>& args)
{
    if (args.size() >= 2 && args.back() == "--play") asked = true;
    for (size_t k = 1; k + 1 < args.size(); ++k) {
        if (args[k] != "--play") continue;
        asked = true;
        const std::string& path = args[k + 1];
        // With several --play files the keys are joined in order, and the result goes beside the
        // last one.
        done_path = path + ".done";
        // A result left by an earlier run is removed first, so the file's presence means this
        // replay has ended.
        std::remove(done_path.c_str());
        std::ifstream f(path, std::ios::binary);
        // An unreadable script adds no keys, but its result path stays set.
        if (!f) continue;
        std::string bytes((std::istreambuf_iterator<char>(f)), {});
        std::vector<Key> more = parse_key_script(bytes, &clicks);
        keys.insert(keys.end(), more.begin(), more.end());
    }
}

bool KeyReplay::tick(const std::function<void(const Key&)>& dispatch,
                     const std::function<bool(const ScriptClick&)>& click)
{
    int handed = 0;
    while (pos < keys.size() && handed < 40) {
        // A pause holds the replay while busy() is true, for at most kMaxHeldTicks ticks in a row;
        // after that it goes on regardless.
        if (keys[pos].vk == VK_SCRIPT_WAIT && busy && held < kMaxHeldTicks && busy()) {
            ++held;
            return false;
        }
        held = 0;
        // The position moves on before the key is handed over, so progress() called during the
        // dispatch already names this key as the last.
        const Key k = keys[pos++];
        if (k.vk == VK_SCRIPT_WAIT) {
            // A pause ends the tick if entries follow: "a{WAIT}b" takes two ticks. A pause at the
            // very end does not, so the replay finishes in the same tick.
            if (pos < keys.size()) break;
            continue;
        }
        if (k.vk == VK_SCRIPT_CLICK) {
            if (k.ch < clicks.size()) {
                const ScriptClick& c = clicks[k.ch];
                const std::string what = c.label.empty() ? std::to_string(c.x) + " " + std::to_string(c.y) : c.label;
                if (!click || !click(c)) notes.push_back("click not found: " + what);
            }
            ++handed;
            continue;
        }
        dispatch(k);
        ++handed;
    }
    // True tells the caller to stop ticking; a further tick would report again. Without pauses,
    // 100 keys go as 40, 40 and 20, and the third tick returns true.
    if (pos < keys.size()) return false;
    finish();
    return true;
}

void KeyReplay::finish() const
{
    if (done_path.empty()) {
        // The count is of list entries, pauses and clicks included.
        std::printf("done %zu keys\n", keys.size());
        for (const std::string& n : notes) std::printf("%s\n", n.c_str());
        std::fflush(stdout);
        return;
    }
    if (FILE* f = std::fopen(done_path.c_str(), "wb")) {
        std::fprintf(f, "done %zu keys\n", keys.size());
        for (const std::string& n : notes) std::fprintf(f, "%s\n", n.c_str());
        std::fclose(f);
    }
}
