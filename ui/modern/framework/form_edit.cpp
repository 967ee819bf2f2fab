// The fields of a Modern form: finding them, moving the focus (skip counts and
// row groups), the commit that checks a date or a calculation when the focus
// leaves a field, and the editing keys. Typing and Backspace work on whole
// code points: a character beyond U+FFFF arrives as two UTF-16 keys and is
// held until its second half comes.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/app.h"
#include "app/calc_eval.h"
#include "platform/clipboard.h"
#include "ui/modern/framework/form.h"
#include "util/dates.h"
#include "util/money.h"
#include "util/text_limits.h"
#include "util/text.h"
#include "util/utf16.h"

namespace mui {

namespace {

// value() returns a reference to this for an unknown key, so it has to live as long as the
// program.
const std::string kEmpty;

// Drops the last code point of a UTF-8 text.
void pop_code_point(std::string& s)
{
    while (!s.empty() && (static_cast<unsigned char>(s.back()) & 0xC0) == 0x80) s.pop_back();
    if (!s.empty()) s.pop_back();
}

bool continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The edge of the code point before / after byte offset i.
size_t edge_before(const std::string& s, size_t i)
{
    if (i == 0) return 0;
    // From the end of "aé" (offset 3, é being two bytes) the step to 2 lands inside é, and the
    // loop goes on to 1, where é starts.
    --i;
    while (i > 0 && continuation(s[i])) --i;
    return i;
}

size_t edge_after(const std::string& s, size_t i)
{
    if (i >= s.size()) return s.size();
    ++i;
    while (i < s.size() && continuation(s[i])) ++i;
    return i;
}

// "%.4f", then trailing zeros and a trailing point dropped; never "-0".
std::string number_text(double v)
{
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
    std::string s(buf, r.ptr);
    // Only zeros after a decimal point may go: 12.5 is written "12.5000" and ends as "12.5", 100
    // is written "100.0000" and ends as "100".
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.00001 is rounded to "-0.0000", which the trimming above leaves as
    // "-0".
    if (s == "-0") s = "0";
    return s;
}

// strchr gets ASCII only, as the cast to char could otherwise fold a larger code point onto one of
// the listed signs. A comma cannot be typed, though commit() accepts one that came in by paste.
bool number_char(char32_t c) { return (c >= '0' && c <= '9') || (c < 128 && std::strchr(".-+*/%()", static_cast<char>(c))); }

bool plain(const Key& k) { return !k.ctrl && !k.alt; }

// What a number field holds, for its refusals: its label, else what a row's
// column holds (a row's fields have no label of their own).
std::string number_name(const Field& f)
{
    if (!f.label.empty()) return f.label;
    if (f.key.rfind("q", 0) == 0) return "The quantity";
    // "pa" is tested ahead of "p", which would match those keys as well.
    if (f.key.rfind("pa", 0) == 0) return "The amount";
    if (f.key.rfind("p", 0) == 0) return "The price";
    return "The amount";
}

}

Field make_field(FK kind, std::string key, std::string label, std::string value)
{
    Field f;
    f.kind = kind;
    f.key = std::move(key);
    f.label = std::move(label);
    f.value = std::move(value);
    // Reads f.key, as the parameter `key` has been moved from by now.
    f.max_len = field_length(kind, f.key);
    return f;
}

// The pointer goes into `fields` and holds only until that vector changes. An unknown key gives
// null, and of two equal keys the first wins.
Field* Form::find(const std::string& key)
{
    for (Field& f : fields)
        if (f.key == key) return &f;
    return nullptr;
}

const std::string& Form::value(const std::string& key) const
{
    for (const Field& f : fields)
        if (f.key == key) return f.value;
    return kEmpty;
}

int Form::index_of(const std::string& key) const
{
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].key == key) return static_cast<int>(i);
    return -1;
}

void Form::begin_paint()
{
    areas.clear();
    wheel_areas.clear();
    for (Field& f : fields) f.drawn = f.out_of_view = false;
}

void Form::end_paint()
{
    painted_keys.clear();
    for (const Field& f : fields) painted_keys.push_back(f.key);
}

bool Form::layout_stale() const
{
    if (relayout || painted_keys.size() != fields.size()) return true;
    for (size_t i = 0; i < fields.size(); ++i)
        if (painted_keys[i] != fields[i].key) return true;
    return false;
}

void Form::focus(int index)
{
    // An unknown key arrives here as -1 through focus_key(), so it takes the focus away from all
    // fields.
    if (index < 0 || index >= static_cast<int>(fields.size())) index = -1;
    if (index == focused) return;
    // Runs while `focused` still names the field being left, since commit() works on that one.
    commit();
    focused = index;
    ++moves;
    replace_on_type = true;
    clicked = false;
    m_high_surrogate = 0;
    caret_stops.clear();
    caret_shift = 0;
    if (const Field* f = focused_field()) place_caret(*f, f->value.size());
    // commit() returns early without a focused field or after a refusal, so the list and the
    // search are cleared here as well.
    close_list();
    search.clear();
    if (Field* f = focused_field(); f && f->is_list() && !f->read_only) open_list();
}

void Form::focus_key(const std::string& key) { focus(index_of(key)); }

// Turns what was typed into the field's value: a date is rewritten in the program's form, a
// calculation is replaced by its result, and a list field's search words are matched against its
// rows. on_change runs once the value is set. A list field without search words keeps its value
// and runs no callback.
void Form::commit()
{
    Field* f = focused_field();
    if (!f) return;
    // A field emptied by a refusal and committed again (Tab commits, then the
    // focus moves) keeps the refusal's message.
    if (f->key == refused_key && f->value.empty()) return;
    refused_key.clear();
    toast.clear();
    // The callback may rebuild `fields` and leave `f` dangling, so the field is looked up by
    // position, and its callback is copied out before it runs.
    const int at = focused;
    auto changed = [this, at] {
        if (at < static_cast<int>(fields.size()) && fields[at].on_change) {
            auto cb = fields[at].on_change;
            cb(fields[at]);
        }
    };
    const std::string t = trim(f->value);
    if (f->kind == FK::date && !t.empty()) {
        const Date today = app && app->company_open ? app->books.today : 0;
        const Date d = parse_typed_date(t, today);
        if (d != 0)
            f->value = fmt_date(d);
        else
            toast = "Invalid date: " + f->value;
        changed();
    } else if (f->kind == FK::number && !t.empty()) {
        std::string expr;
        // Grouping signs from a paste are dropped first: "1,250.50 * 2" is evaluated as
        // "1250.50*2" and stored as "2501".
        for (char c : f->value)
            if (c != ',' && c != ' ' && c != '\t') expr += c;
        double v = 0;
        std::string error;
        const std::string name = number_name(*f);
        std::string refusal;
        const bool read = calc_eval(expr, v, error);
        // Text that cannot be read stays in the field to be corrected, while a result beyond the
        // limit, a refused negative or a failed check empties it. The limit counts hundredths,
        // hence the factor of 100.
        if (!read && std::isfinite(v) && std::fabs(v) * 100 <= static_cast<double>(amount_limit)) {
            refusal = "Not a number: " + f->value;
        } else if (!(std::fabs(v) * 100 <= static_cast<double>(amount_limit))) {
            // The condition is a negated <= so that a NaN, for which <= is false, ends here too.
            refusal = amount_limit_message(name); // refused: nothing that large is kept
            f->value.clear();
            refused_key = f->key;
        } else if (v < 0 && !f->negative_refusal.empty()) {
            refusal = f->negative_refusal;
            f->value.clear();
            refused_key = f->key;
        } else {
            f->value = number_text(v);
            if (f->check) refusal = f->check(*f);
            if (!refusal.empty()) {
                f->value.clear();
                refused_key = f->key;
            }
        }
        changed();
        // Set after the change callback, which may recalculate and clear the toast.
        if (!refusal.empty()) toast = refusal;
    } else if (f->is_list() && !search.empty()) {
        if (!m_rows_fetched) fetch_rows();
        const std::string want = lower(trim(search));
        const Choice* hit = nullptr;
        for (const Choice& c : m_rows)
            if (lower(c.text) == want) {
                hit = &c;
                break;
            }
        // After an exact row, a pick_or_text field keeps the words as free text with id 0, and
        // take_typed may interpret them. For other list fields the words are dropped and the old
        // value stands.
        if (hit) {
            f->value = hit->text;
            f->id = hit->id;
            changed();
        } else if (f->kind == FK::pick_or_text) {
            f->value = trim(search);
            f->id = 0;
            changed();
        } else if (f->take_typed) {
            const std::string before = f->value;
            auto take = f->take_typed;
            toast = take(*f, trim(search));
            if (at < static_cast<int>(fields.size()) && fields[at].value != before) changed();
        }
    }
    search.clear();
    close_list();
}

// Forward goes to the next reachable field, or commits and runs on_end when there is none.
// Backward does nothing when no reachable field lies before the focus.
void Form::next_field(int step)
{
    const int n = static_cast<int>(fields.size());
    if (step > 0) {
        int from = focused;
        // With a skip of 3, an empty field at index 4 sets `from` to 7 and the search starts at 8,
        // passing over 5 to 7.
        if (Field* f = focused_field(); f && f->skip > 0 && trim(f->value).empty()) from += f->skip;
        for (int i = std::max(from + 1, 0); i < n; ++i)
            if (fields[i].reachable()) {
                focus(i);
                return;
            }
        commit();
        close_list();
        if (on_end) {
            // Copied, as the callback may alter or destroy the form that holds it.
            auto end = on_end;
            end();
        }
        return;
    }
    const int start = focused < 0 ? n : focused;
    int cand = -1;
    for (int i = start - 1; i >= 0; --i)
        if (fields[i].reachable()) {
            cand = i;
            break;
        }
    if (cand < 0) return;
    const std::string& group = fields[cand].group;
    const Field* cur = focused_field();
    // Entering a row group from behind lands on the field marked as its start instead of its last
    // one; inside the group the step is one field at a time.
    if (!group.empty() && (!cur || cur->group != group)) {
        for (int j = cand; j >= 0 && fields[j].group == group; --j)
            if (fields[j].group_start) {
                cand = j;
                break;
            }
    }
    focus(cand);
}

void Form::pick(const Choice& chosen)
{
    Field* f = focused_field();
    if (!f) return;
    const Choice c = chosen; // the rows may go with the list
    const int at = focused;
    f->value = c.text;
    f->id = c.id;
    // Left in place, the search would be matched once more by the commit inside next_field().
    search.clear();
    close_list();
    if (f->on_change) {
        auto cb = f->on_change;
        cb(*f);
    }
    // `f` may dangle after the callback, so the field is reached by position. One marked relayout
    // keeps the focus and asks for a paint instead of moving on.
    if (at >= static_cast<int>(fields.size()) || !fields[at].relayout) {
        next_field(+1);
    } else {
        relayout = true;
        if (app) app->repaint();
    }
}

bool Form::room_for(const Field& f, const std::string& typed) const
{
    if (f.max_len == 0) return true;
    // Selected text counts as gone, since the typed text is going to replace it.
    const std::string& held = f.is_list() ? search : (replace_on_type ? kEmpty : f.value);
    return text_limits::code_points(held) + text_limits::code_points(typed) <= f.max_len;
}

void Form::type_text(const std::string& utf8, bool)
{
    Field* f = focused_field();
    if (!room_for(*f, utf8)) {
        // Past the field's bound: the key is refused, with the reason.
        toast = "At most " + std::to_string(f->max_len) + " characters here";
        if (app) app->sound(1);
        return;
    }
    if (f->is_list()) {
        search += utf8;
        open_list();
        list_row = list_choices.empty() ? 0 : list_extra_rows();
        return;
    }
    if (replace_on_type) f->value.clear();
    // After the clearing above, caret_in() finds the value changed and puts the caret at its end,
    // which is 0.
    const size_t at = caret_in(*f);
    f->value.insert(at, utf8);
    place_caret(*f, at + utf8.size());
    replace_on_type = false;
    if (f->on_change) {
        auto cb = f->on_change;
        cb(*f);
    }
}

void Form::paste(const std::string& utf8)
{
    Field* f = focused_field();
    if (!f || f->read_only || view_mode || utf8.empty()) return;
    std::string text = utf8;
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    // A long clipboard is cut to the room the field has left, on a character's edge.
    if (f->max_len > 0) {
        const std::string& held = f->is_list() ? search : (replace_on_type ? kEmpty : f->value);
        const std::size_t used = text_limits::code_points(held);
        // With room for 2, "é€x" is cut at byte 5: é and € use up both places, and the first byte
        // of x stops the loop.
        std::size_t room = used < f->max_len ? f->max_len - used : 0, i = 0;
        for (; i < text.size(); ++i)
            if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && room-- == 0) break;
        text.resize(i);
        if (text.empty()) return;
    }
    if (f->is_list()) {
        search += text;
        open_list();
        return;
    }
    type_text(text, false);
}

bool Form::go_back()
{
    if (focused <= 0) return false;
    const int before = focused;
    next_field(-1);
    return focused != before;
}

bool Form::backspace()
{
    Field* f = focused_field();
    m_high_surrogate = 0;
    // Stepping back to the previous field is a rule for keys: in a field the
    // user clicked, Backspace works on that field alone.
    const bool may_step_back = !clicked;
    if (f->is_list()) {
        if (!search.empty()) {
            pop_code_point(search);
            open_list();
            return true;
        }
        // In a list field just reached by key, Backspace goes back a field. In the first field or
        // a clicked one it stays, and only a pick_or_text value is emptied; a plain pick keeps its
        // value.
        if (may_step_back && (replace_on_type || f->value.empty()) && go_back()) return true;
        f = focused_field();
        if (f->kind == FK::pick_or_text) {
            f->value.clear();
            f->id = 0;
        }
        open_list();
        return true;
    }
    // A field whose text is still wholly selected counts as not yet edited, so Backspace leaves
    // the text alone and steps back.
    if (may_step_back && (f->value.empty() || replace_on_type)) {
        if (go_back()) return true;
        f = focused_field();
    }
    if (replace_on_type) {
        f->value.clear();
    } else {
        const size_t at = caret_in(*f), from = edge_before(f->value, at);
        f->value.erase(from, at - from);
        place_caret(*f, from);
    }
    replace_on_type = false;
    if (f->on_change) {
        auto cb = f->on_change;
        cb(*f);
    }
    return true;
}

size_t Form::caret_in(const Field& f)
{
    // Callbacks and screens may write a value directly; comparing it with the text the caret was
    // placed in is how that is noticed.
    if (f.value != m_caret_text) place_caret(f, f.value.size());
    caret = std::min(caret, f.value.size());
    while (caret > 0 && caret < f.value.size() && continuation(f.value[caret])) --caret;
    return caret;
}

void Form::place_caret(const Field& f, size_t at)
{
    caret = std::min(at, f.value.size());
    m_caret_text = f.value;
}

// Left, Right, Home and End move the caret (a whole-selected text gives up its
// selection: Left and Home to its start, Right and End to its end); Delete
// takes the character after it.
bool Form::caret_key(Field& f, const Key& k)
{
    if (k.ch != 0 || k.ctrl || k.alt || f.is_list()) return false;
    const bool selected = replace_on_type;
    size_t at = caret_in(f);
    switch (k.vk) {
    case VK_LEFT:
        at = selected ? 0 : edge_before(f.value, at);
        break;
    case VK_RIGHT:
        at = selected ? f.value.size() : edge_after(f.value, at);
        break;
    case VK_HOME:
        at = 0;
        break;
    case VK_END:
        at = f.value.size();
        break;
    case VK_DELETE:
        if (selected) {
            f.value.clear();
            at = 0;
        } else {
            f.value.erase(at, edge_after(f.value, at) - at);
        }
        place_caret(f, at);
        replace_on_type = false;
        m_high_surrogate = 0;
        if (f.on_change) {
            auto cb = f.on_change;
            cb(f);
        }
        return true;
    default:
        return false;
    }
    place_caret(f, at);
    replace_on_type = false;
    m_high_surrogate = 0;
    return true;
}

void Form::run_create()
{
    Field* f = focused_field();
    if (!f || !f->on_create) return;
    const std::string text = trim(search);
    auto create = f->on_create;
    close_list();
    search.clear();
    m_rows_fetched = false; // the next opening reads the new record too
    create(text);
}

bool Form::key(const Key& k)
{
    if (view_mode) return false;
    Field* f = focused_field();
    if (!f) return false;
    // The open list has first claim on a key. What it declines, such as characters and Backspace,
    // goes on to the editing below.
    if (list_open && list_key(k)) return true;
    // Tab and Enter stand above the read-only test so that the focus can leave a read-only field.
    if (k.ch == 0 && k.vk == VK_TAB) {
        if (!plain(k)) return false;
        next_field(k.shift ? -1 : +1);
        return true;
    }
    if (k.ch == 0 && k.vk == VK_RETURN) {
        if (!plain(k)) return false;
        next_field(+1);
        return true;
    }
    if (f->read_only) return false;
    if (k.ch == 0 && k.vk == VK_DOWN && plain(k) && f->is_list() && !list_open) {
        open_list();
        return true;
    }
    if (k.ch == 0 && k.vk == 'C' && k.alt && !k.ctrl && f->is_list() && f->on_create) {
        run_create();
        return true;
    }
    if (k.ch == 0 && k.vk == 'V' && k.ctrl && !k.alt) {
        paste(plat::clipboard_text());
        return true;
    }
    if (k.ch == 0 && k.vk == VK_BACK && plain(k)) return backspace();
    if (caret_key(*f, k)) return true;
    if (k.ch >= 32 && !k.ctrl) {
        const char16_t c = k.ch;
        char32_t cp = c;
        if (c >= 0xD800 && c <= 0xDBFF) {
            m_high_surrogate = c;
            return true;
        }
        if (c >= 0xDC00 && c <= 0xDFFF) {
            if (m_high_surrogate == 0) return true; // half a character: nothing typed
            // U+1F600 arrives as D83D and DE00: 0x3D << 10 is 0xF400, and adding 0x200 and 0x10000
            // makes 0x1F600.
            cp = 0x10000 + ((static_cast<char32_t>(m_high_surrogate) - 0xD800) << 10) + (c - 0xDC00);
        }
        m_high_surrogate = 0;
        // A character that no calculation uses is reported as handled without being typed.
        if (f->kind == FK::number && !number_char(cp)) return true;
        if (f->caps && cp >= 'a' && cp <= 'z') cp = cp - 'a' + 'A';
        std::string s;
        append_utf8(s, cp);
        type_text(s, true);
        return true;
    }
    return false;
}

}
