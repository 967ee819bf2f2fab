// The PDF object parser. Containers nest at most max_nesting deep (or as deep
// as the lexer builds): a deeper array or dictionary is skipped by counting
// brackets, without building it, so a million '[' cost one pass and no stack.
#include "import/pdf/object.h"

#include <algorithm>
#include <charconv>

#include "util/utf16.h"

namespace pdf {

namespace {

bool is_hex(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a byte that is_hex has accepted. Anything else falls through to the last line and gives
// a meaningless value.
int hex_value(unsigned char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// A lexer without a budget parses uncounted. With one, this throws TooLarge as soon as the file's
// total work passes max_work.
void count(Lexer& lex, std::uint64_t steps)
{
    if (lex.budget) lex.budget->add_work(steps);
}

// One object built (counted before it is made).
void count_built(Lexer& lex)
{
    count(lex, 1);
    // Goes up even without a budget, because parse_array and parse_dict compare it with
    // part_limit.
    ++lex.parts;
    // A flat cost for the object itself; the bytes of a longer text are added separately by
    // TextOut::finish.
    if (lex.kept && lex.budget) lex.budget->add_held(kept_cost);
}

ObjPtr make(std::uint32_t kind)
{
    auto o = std::make_shared<Obj>();
    o->kind = kind;
    return o;
}

// Builds the text of one string, name or word, counted while it is read: a kept
// text against the bytes the document may hold (past them the reading ends),
// one read in passing against the lexer's room (past it the text is left empty
// and its source only read to its end). Room for the longest text the source
// can give is taken at once, so the text never grows by copying.
class TextOut {
public:
    // most is an upper bound on the bytes the source can give, not the exact length. Capping the
    // reservation by the room keeps a huge string in the file from causing an allocation larger
    // than what may still be held.
    TextOut(Lexer& lex, std::string& text, std::uint64_t most) : lex_(lex), text_(text)
    {
        kept_ = lex.kept && lex.budget;
        room_ = kept_ ? lex.budget->held_room() : lex.text_room;
        text_.reserve(static_cast<std::size_t>(std::min(most, room_)));
    }
    void put(char c)
    {
        if (text_.size() < room_) text_.push_back(c);
        else over();
    }
    void put(std::string_view s)
    {
        // The subtraction cannot wrap: both put functions check before they append, so the text is
        // never longer than room_.
        if (s.size() <= room_ - text_.size()) text_.append(s);
        else over();
    }
    // Counts the text once it is whole.
    void finish()
    {
        // After one piece was refused, shorter ones may still have been appended, so the text can
        // have gaps. It is thrown away whole, and the swap gives back its memory too.
        if (dropped_) std::string().swap(text_);
        // The reservation can be far too large: 1000 octal escapes such as \101 take 4000 bytes in
        // the file but give 1000. That is above 1000 + 125 + 64, so the spare memory is returned
        // before the capacity is counted.
        if (text_.capacity() > text_.size() + text_.size() / 8 + 64) text_.shrink_to_fit();
        if (kept_) {
            // Capacity is counted rather than size, as that is the memory in use. Up to 15 bytes
            // are taken to lie inside the string object, at no extra cost.
            if (text_.capacity() > 15) lex_.budget->add_held(text_.capacity());
        } else {
            // Lowers the room left for the lexer's later texts. A dropped text has size 0 by now
            // and takes nothing, so a shorter one after it can still be built.
            lex_.text_room -= std::min<std::uint64_t>(lex_.text_room, text_.size());
        }
    }

private:
    void over()
    {
        if (kept_) throw TooLarge();
        dropped_ = true;
    }
    Lexer& lex_;
    std::string& text_;
    std::uint64_t room_ = 0;
    bool kept_ = false;
    bool dropped_ = false;
};

// Where the literal string whose first byte is at pos ends: past its closing
// bracket, or at the end of the data.
std::uint64_t literal_end(std::string_view d, std::uint64_t pos)
{
    // Starts at 1 because the opening bracket is already behind pos. For "a(b)c) x" read from its
    // first byte, the inner pair goes to 2 and back to 1, and the result is 6, just past the last
    // bracket.
    std::uint64_t depth = 1;
    while (pos < d.size()) {
        const char c = d[pos++];
        if (c == '\\') {
            // The byte after a backslash is passed unseen, so an escaped bracket does not change
            // the depth. parse_literal has to count brackets the same way, or the size reserved
            // there would not fit its text.
            if (pos < d.size()) ++pos;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            break;
        }
    }
    return pos;
}

ObjPtr parse_literal(Lexer& lex)
{
    const std::string_view d = lex.data;
    const std::uint64_t start = ++lex.pos;
    auto o = make(kind_string);
    // The distance to the closing bracket is enough room, since no escape gives more bytes than it
    // takes up in the file.
    TextOut text(lex, o->text, literal_end(d, start) - start);
    int depth = 1;
    while (lex.pos < d.size()) {
        // Plain bytes are taken a run at a time.
        std::uint64_t run = lex.pos;
        while (run < d.size() && d[run] != '(' && d[run] != ')' && d[run] != '\\') ++run;
        if (run > lex.pos) {
            text.put(d.substr(lex.pos, run - lex.pos));
            lex.pos = run;
            continue;
        }
        unsigned char c = d[lex.pos++];
        if (c == '(') {
            // Inner brackets belong to the text: they leave this chain and are stored by the put
            // at the end of the loop. Only the bracket that brings the depth to 0 is left out.
            ++depth;
        } else if (c == ')') {
            if (--depth == 0) break;
        } else if (c == '\\') {
            if (lex.pos >= d.size()) {
                text.put('\\');
                break;
            }
            unsigned char e = d[lex.pos++];
            switch (e) {
            case 'n': text.put('\n'); continue;
            case 'r': text.put('\r'); continue;
            case 't': text.put('\t'); continue;
            case 'b': text.put('\b'); continue;
            case 'f': text.put('\f'); continue;
            // A backslash before a line end joins the two lines, so nothing is stored. CR followed
            // by LF counts as one line end.
            case '\n': continue;
            case '\r':
                if (lex.pos < d.size() && d[lex.pos] == '\n') ++lex.pos;
                continue;
            default: break;
            }
            // Up to three octal digits make one byte: \101 gives 65, 'A'. The mask keeps the low
            // eight bits of larger values, so \777 (511) becomes 255.
            if (e >= '0' && e <= '7') {
                int v = e - '0';
                for (int i = 0; i < 2 && lex.pos < d.size() && d[lex.pos] >= '0' && d[lex.pos] <= '7'; ++i)
                    v = v * 8 + (d[lex.pos++] - '0');
                text.put(static_cast<char>(v & 0xFF));
            } else {
                // With any other byte the backslash is dropped and the byte kept, which also
                // covers escaped brackets and the escaped backslash.
                text.put(static_cast<char>(e));
            }
            continue;
        }
        text.put(static_cast<char>(c));
    }
    text.finish();
    count(lex, (lex.pos - start) / 32);
    return o;
}

// Starts at the slash. A slash with no regular character after it gives a name with empty text.
ObjPtr parse_name(Lexer& lex)
{
    ++lex.pos;
    std::string_view tok = read_token(lex);
    auto o = make(kind_name);
    TextOut text(lex, o->text, tok.size());
    for (std::size_t i = 0; i < tok.size(); ++i) {
        const std::size_t hash = std::min(tok.find('#', i), tok.size());
        if (hash > i) {   // the bytes up to the next '#' at once
            text.put(tok.substr(i, hash - i));
            // One short of the '#', because the loop's own step then lands on it.
            i = hash - 1;
            continue;
        }
        // '#' and two hexadecimal digits stand for one byte, so A#20B becomes "A B". A '#' without
        // two such digits is kept as an ordinary character.
        if (tok[i] == '#' && i + 2 < tok.size() && is_hex(tok[i + 1]) && is_hex(tok[i + 2])) {
            text.put(static_cast<char>(hex_value(tok[i + 1]) * 16 + hex_value(tok[i + 2])));
            i += 2;
        } else {
            text.put(tok[i]);
        }
    }
    text.finish();
    count(lex, tok.size() / 32);
    return o;
}

// Skips an array or dictionary too deep to build: brackets are counted, strings
// and comments passed over, until the container closes or the data ends.
ObjPtr skip_nested(Lexer& lex)
{
    const std::string_view d = lex.data;
    const std::uint64_t start = lex.pos;
    // The position is still on the opening bracket, so the first round raises this to 1 before any
    // closing bracket can lower it. Called from anywhere else, the unsigned count could wrap. The
    // kinds of bracket are not matched against each other.
    std::uint64_t depth = 0;
    while (lex.pos < d.size()) {
        unsigned char c = d[lex.pos];
        if (c == '(') {
            lex.pos = literal_end(d, lex.pos + 1);
            continue;
        }
        if (c == '%') {
            skip_space(lex);
            continue;
        }
        if (c == '[') {
            ++depth;
        } else if (c == '<' && lex.pos + 1 < d.size() && d[lex.pos + 1] == '<') {
            ++depth;
            ++lex.pos;
        } else if (c == ']') {
            if (--depth == 0) {
                ++lex.pos;
                break;
            }
        } else if (c == '>' && lex.pos + 1 < d.size() && d[lex.pos + 1] == '>') {
            ++lex.pos;
            if (--depth == 0) {
                ++lex.pos;
                break;
            }
        }
        ++lex.pos;
    }
    count(lex, 1 + (lex.pos - start) / 32);
    // A null object, not an empty pointer: the containers take an empty pointer as the end of the
    // data and would stop there.
    return make(kind_null);
}

// Accepts forms such as 12, -3.5, .5 and 4. but no exponent, no second dot and no sign after the
// first character. A token refused here ends up as a keyword.
bool numeric(std::string_view t)
{
    if (t.empty() || t == "-" || t == "+" || t == ".") return false;
    int dots = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char c = t[i];
        if (c == '.') {
            if (++dots > 1) return false;
        } else if (c == '+' || c == '-') {
            if (i != 0) return false;
        } else if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

double number_of(std::string_view t)
{
    bool neg = false;
    // from_chars does not accept a leading '+', so the sign is taken off by hand and applied at
    // the end.
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        neg = t[0] == '-';
        t.remove_prefix(1);
    }
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::fixed);
    if (r.ec == std::errc::result_out_of_range) v = 1e300;
    else if (r.ec != std::errc()) v = 0;
    return neg ? -v : v;
}

bool all_digits(std::string_view t)
{
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

ObjPtr parse_at(Lexer& lex, int depth);

// depth is the level of this array, and its elements are parsed one deeper. parse_at compares that
// level with build_depth, which bounds the recursion. If the data ends first, the elements
// gathered so far are returned.
ObjPtr parse_array(Lexer& lex, int depth)
{
    ++lex.pos;
    auto o = make(kind_array);
    for (;;) {
        skip_space(lex);
        if (lex.pos >= lex.data.size()) break;
        if (lex.data[lex.pos] == ']') {
            ++lex.pos;
            break;
        }
        ObjPtr item = parse_at(lex, depth + 1);
        if (!item) break;
        // Elements past either limit are still parsed, so that the position gets beyond the array,
        // and then dropped.
        if (o->items.size() < max_items && lex.parts <= lex.part_limit) o->items.push_back(std::move(item));
    }
    return o;
}

bool at_dict_end(const Lexer& lex)
{
    return lex.pos + 1 < lex.data.size() && lex.data[lex.pos] == '>' && lex.data[lex.pos + 1] == '>';
}

ObjPtr parse_dict(Lexer& lex, int depth)
{
    lex.pos += 2;
    auto o = make(kind_dict);
    for (;;) {
        skip_space(lex);
        if (lex.pos >= lex.data.size()) break;
        if (at_dict_end(lex)) {
            lex.pos += 2;
            break;
        }
        ObjPtr key = parse_at(lex, depth + 1);
        if (!key) break;
        // Something other than a name where a key belongs is dropped and the next object tried as
        // the key: << 5 /A 1 >> gives A the value 1.
        if (key->kind != kind_name) continue;
        skip_space(lex);
        // A key without a value before ">>": the dictionary ends there, rather
        // than taking whatever follows it as the value.
        if (at_dict_end(lex)) {
            lex.pos += 2;
            break;
        }
        ObjPtr value = parse_at(lex, depth + 1);
        if (!value) break;
        if (lex.parts > lex.part_limit) continue;
        // A repeated key takes its last value, and this holds even when the dictionary is full,
        // since replacing an entry does not make it grow.
        if (o->dict.size() < max_items || o->dict.count(key->text)) o->dict[std::move(key->text)] = std::move(value);
    }
    return o;
}

ObjPtr parse_at(Lexer& lex, int depth)
{
    const std::string_view d = lex.data;
    for (;;) {
        skip_space(lex);
        if (lex.pos >= d.size()) return nullptr;
        // Inside the loop on purpose: a stray '>' that is skipped below costs a step as well, so
        // long runs of them still count against the work limit.
        count_built(lex);
        unsigned char c = d[lex.pos];
        switch (c) {
        case '(':
            return parse_literal(lex);
        case '<':
            // The outermost object has depth 0. With a build_depth of 1 it is therefore built,
            // while each array or dictionary directly inside it becomes null.
            if (lex.pos + 1 < d.size() && d[lex.pos + 1] == '<')
                return depth >= lex.build_depth ? skip_nested(lex) : parse_dict(lex, depth);
            ++lex.pos;
            return parse_hex_string(lex);
        case '/':
            return parse_name(lex);
        case '[':
            return depth >= lex.build_depth ? skip_nested(lex) : parse_array(lex, depth);
        case '>':
            ++lex.pos;
            continue;
        case ')':
        case ']':
        case '{':
        case '}': {
            // A stray bracket comes back as a keyword of one byte. In a content stream,
            // run_content then takes it as an operator it does not know and clears the operands
            // gathered before it.
            ++lex.pos;
            auto o = make(kind_keyword);
            o->text.assign(1, static_cast<char>(c));
            return o;
        }
        default:
            break;
        }
        std::string_view tok = read_token(lex);
        // Delimiters are handled above or by skip_space, so a token is expected here. Stepping on
        // regardless makes sure the loop cannot stand still.
        if (tok.empty()) {
            ++lex.pos;
            continue;
        }
        if (numeric(tok)) {
            auto o = make(kind_number);
            o->number = number_of(tok);
            // Two unsigned integers and a lone R make a reference: "12 0 R" is object 12,
            // generation 0. In "0 0 RG" the R is followed by a regular character, so the position
            // goes back to just after the first number and the second is read by the next call.
            if (all_digits(tok)) {
                const std::uint64_t back = lex.pos;
                skip_space(lex);
                std::string_view gen = read_token(lex);
                if (all_digits(gen)) {
                    skip_space(lex);
                    if (lex.pos < d.size() && d[lex.pos] == 'R' &&
                        (lex.pos + 1 >= d.size() || is_space(d[lex.pos + 1]) || is_delimiter(d[lex.pos + 1]))) {
                        ++lex.pos;
                        o->kind = kind_ref;
                        // Numbers too large for 32 bits are held at the nearest end by to_int32,
                        // so 99999999999 becomes INT32_MAX.
                        o->ref_num = to_int32(o->number);
                        o->ref_gen = to_int32(number_of(gen));
                        o->number = 0;
                        return o;
                    }
                }
                lex.pos = back;
            }
            return o;
        }
        if (tok == "true" || tok == "false") {
            auto o = make(kind_bool);
            o->number = tok == "true" ? 1 : 0;
            return o;
        }
        if (tok == "null") return make(kind_null);
        auto o = make(kind_keyword);
        TextOut text(lex, o->text, tok.size());
        text.put(tok);
        text.finish();
        count(lex, tok.size() / 32);
        return o;
    }
}

}

// The table in skip_space lists the same six bytes. Change both together: a byte that only this
// function knew would not be skipped, and read_token would return nothing at it.
bool is_space(unsigned char c)
{
    return c == 0 || c == 9 || c == 10 || c == 12 || c == 13 || c == 32;
}

bool is_delimiter(unsigned char c)
{
    switch (c) {
    case '(': case ')': case '<': case '>': case '[': case ']': case '{': case '}': case '/': case '%':
        return true;
    default:
        return false;
    }
}

void skip_space(Lexer& lex)
{
    // A table and a pointer walk: long runs of white space (a decoded stream of
    // zeros) are passed over quickly.
    static constexpr bool space[256] = {true, false, false, false, false, false, false, false, false, true, true, false,
                                        true, true, false, false, false, false, false, false, false, false, false, false,
                                        false, false, false, false, false, false, false, false, true};
    // Read as unsigned, since a byte from 0x80 up could otherwise become a negative index into the
    // table. The position must not lie past the end of the data.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(lex.data.data()) + lex.pos;
    const unsigned char* end = reinterpret_cast<const unsigned char*>(lex.data.data()) + lex.data.size();
    while (p < end) {
        if (space[*p]) {
            ++p;
        } else if (*p == '%') {
            while (p < end && *p != '\r' && *p != '\n') ++p;
        } else {
            break;
        }
    }
    lex.pos = static_cast<std::uint64_t>(p - reinterpret_cast<const unsigned char*>(lex.data.data()));
}

std::string_view read_token(Lexer& lex)
{
    const std::string_view d = lex.data;
    const std::uint64_t start = lex.pos;
    while (lex.pos < d.size() && !is_space(d[lex.pos]) && !is_delimiter(d[lex.pos])) ++lex.pos;
    return d.substr(start, lex.pos - start);
}

ObjPtr new_obj()
{
    return std::make_shared<Obj>();
}

ObjPtr parse_object(Lexer& lex)
{
    return parse_at(lex, 0);
}

ObjPtr parse_hex_string(Lexer& lex)
{
    const std::string_view d = lex.data;
    const std::uint64_t start = lex.pos;
    auto o = make(kind_string);
    const std::size_t end = std::min(d.find('>', start), d.size());
    // Two digits make a byte, and the extra one leaves room for a last digit without a partner.
    TextOut text(lex, o->text, (end - start) / 2 + 1);
    // Bytes are gathered a block at a time.
    char block[4096];
    std::size_t n = 0;
    // The first digit of a pair while it waits for the second; -1 when none is waiting.
    int high = -1;
    while (lex.pos < d.size()) {
        unsigned char c = d[lex.pos++];
        if (c == '>') break;
        // White space and any other byte that is no digit is passed over, even between the two
        // digits of a pair.
        if (!is_hex(c)) continue;
        if (high < 0) {
            high = hex_value(c);
        } else {
            block[n++] = static_cast<char>(high * 16 + hex_value(c));
            high = -1;
            if (n == sizeof block) {
                text.put(std::string_view(block, n));
                n = 0;
            }
        }
    }
    // A last single digit counts as if followed by 0: <48 65 6> gives the bytes 48, 65 and 60.
    // There is room for it, because the block is emptied whenever it fills up.
    if (high >= 0) block[n++] = static_cast<char>(high * 16);
    text.put(std::string_view(block, n));
    text.finish();
    count(lex, (lex.pos - start) / 32);
    return o;
}

// The pointer returned is still owned by the dictionary, so it must not be used after the entry is
// replaced or the object is gone.
Obj* dict_get(const Obj* obj, std::string_view key)
{
    if (!obj || obj->kind != kind_dict) return nullptr;
    auto it = obj->dict.find(std::string(key));
    return it == obj->dict.end() ? nullptr : it->second.get();
}

double number_at(const std::vector<ObjPtr>& list, std::size_t i)
{
    if (i >= list.size() || !list[i] || list[i]->kind != kind_number) return 0;
    return list[i]->number;
}

// Points are rows, so x becomes a*x + c*y + e, and the order of the factors matters. Moving by 10
// and then doubling gives e = 10 * 2 = 20; doubling first and then moving gives e = 10.
Matrix matrix_multiply(const Matrix& m, const Matrix& n)
{
    Matrix r;
    r.a = m.a * n.a + m.b * n.c;
    r.b = m.a * n.b + m.b * n.d;
    r.c = m.c * n.a + m.d * n.c;
    r.d = m.c * n.b + m.d * n.d;
    r.e = m.e * n.a + m.f * n.c + n.e;
    r.f = m.e * n.b + m.f * n.d + n.f;
    return r;
}

// The leading :: in the call picks the global function. Without it, this one would call itself.
void append_utf8(std::string& out, std::uint32_t cp)
{
    ::append_utf8(out, static_cast<char32_t>(cp));
}

std::string utf16be_to_utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>((static_cast<unsigned char>(bytes[i]) << 8) | static_cast<unsigned char>(bytes[i + 1]));
    };
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        std::uint32_t cp = unit(i);
        // The second test makes sure that a whole second unit follows before it is read.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600. The extra step of i passes the second half; if that unit is no low
                // surrogate, it is left for the next round.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        append_utf8(out, cp);   // a lone surrogate becomes U+FFFD
    }
    return out;
}

}
