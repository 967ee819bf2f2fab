// JSON reader and writer. The reader descends once per nesting level and stops
// at json_max_depth, so hostile input cannot overflow the stack. Only blanks,
// tabs, line feeds and carriage returns count as white space.
#include "util/json.h"

#include <cstring>
#include <stdexcept>

// kind and b are plain copies, so a moved-from value still reports its old kind. The standard
// leaves a moved-from string's content unspecified; the clears below make the emptiness of the
// source definite. noexcept matters to std::vector, which copies elements instead of moving them
// when it grows if their move could throw; for nested values that would copy whole trees.
Json::Json(Json&& o) noexcept
    : kind(o.kind), b(o.b), text(std::move(o.text)), items(std::move(o.items)), members(std::move(o.members))
{
    o.text.clear();
    o.items.clear();
    o.members.clear();
}

Json& Json::operator=(Json&& o) noexcept
{
    // On self-assignment the clears below would wipe the value's own text, items and members.
    if (this != &o) {
        kind = o.kind;
        b = o.b;
        text = std::move(o.text);
        items = std::move(o.items);
        members = std::move(o.members);
        o.text.clear();
        o.items.clear();
        o.members.clear();
    }
    return *this;
}

Json Json::make_bool(bool v)
{
    Json j;
    j.kind = Kind::Bool;
    j.b = v;
    return j;
}

Json Json::make_number(std::string t)
{
    Json j;
    j.kind = Kind::Number;
    j.text = std::move(t);
    return j;
}

Json Json::make_string(std::string t)
{
    Json j;
    j.kind = Kind::String;
    j.text = std::move(t);
    return j;
}

Json Json::make_array()
{
    Json j;
    j.kind = Kind::Array;
    return j;
}

Json Json::make_object()
{
    Json j;
    j.kind = Kind::Object;
    return j;
}

const Json& Json::get(std::string_view key) const
{
    // Built once and alive for the whole run, so returning a reference to it is valid. A value
    // that is not an object also yields it, which lets lookups be chained:
    // get("a").get("b").str("x") gives "x" when either step is absent.
    static const Json null_value;
    if (kind == Kind::Object)
        for (const auto& m : members)
            if (m.first == key) return m.second;
    return null_value;
}

std::string Json::str(std::string_view def) const
{
    // A number comes back exactly as it was read, so 1.50 stays "1.50". Null, arrays and objects
    // all fall through to def.
    switch (kind) {
    case Kind::Number:
    case Kind::String: return text;
    case Kind::Bool: return b ? "true" : "false";
    default: return std::string(def);
    }
}

void Json::set(std::string_view key, Json value)
{
    // Only the first match is replaced; later duplicates stay, hidden from get but still written
    // by json_dump. kind is not touched here, so the value has to be an Object already for get and
    // json_dump to see the member.
    for (auto& m : members)
        if (m.first == key) {
            m.second = std::move(value);
            return;
        }
    members.emplace_back(std::string(key), std::move(value));
}

void json_error(std::string_view reason) { throw std::runtime_error("JSON: " + std::string(reason)); }

void json_skip_ws(JsonCursor& c)
{
    while (c.p < c.end && (*c.p == ' ' || *c.p == '\t' || *c.p == '\n' || *c.p == '\r')) ++c.p;
}

namespace {

// Reads exactly four characters without a bounds check, so callers make sure that they are there.
// The most significant digit comes first: "20AC" runs through 2, 32 and 522 to 8364, which is
// 0x20AC.
unsigned hex4(const char* p)
{
    unsigned v = 0;
    for (int i = 0; i < 4; ++i) {
        char ch = p[i];
        unsigned d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else json_error("bad hex");
        v = v * 16 + d;
    }
    return v;
}

// Appends one code point in one to four bytes: the lead byte carries the top bits, each following
// byte six more. 0x20AC takes the last branch and becomes E2 82 AC.
void put_utf8(std::string& out, unsigned c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c > 0xFFFF) {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

bool is_number_char(char ch) { return (ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.' || ch == 'e' || ch == 'E'; }

// Chooses the kind from the first character after white space and leaves the cursor just past the
// value. Containers call it again with depth + 1 for what they hold; errors are thrown, so a
// partly built object or array never reaches the caller.
Json parse_value(JsonCursor& c, int depth)
{
    json_skip_ws(c);
    if (c.p >= c.end) json_error("unexpected end");
    char ch = *c.p;
    if (ch == '{' || ch == '[') {
        // Checked for containers only, since scalars do not recurse. The outermost value has depth
        // 0, so 512 nested containers are read and the 513th is refused.
        if (depth >= json_max_depth) json_error("nested too deeply");
    }
    if (ch == '{') {
        ++c.p;
        Json obj = Json::make_object();
        json_skip_ws(c);
        // The empty object is settled before the loop because each round there demands a key. For
        // the same reason a comma before the closing brace fails, with "expected string".
        if (c.p < c.end && *c.p == '}') {
            ++c.p;
            return obj;
        }
        for (;;) {
            json_skip_ws(c);
            std::string key = json_parse_string(c);
            json_skip_ws(c);
            if (c.p >= c.end || *c.p != ':') json_error("expected :");
            ++c.p;
            Json value = parse_value(c, depth + 1);
            // Appended directly, not through set, which would overwrite an earlier member with the
            // same key.
            obj.members.emplace_back(std::move(key), std::move(value));
            json_skip_ws(c);
            if (c.p >= c.end) json_error("expected , or }");
            if (*c.p == ',') {
                ++c.p;
                continue;
            }
            if (*c.p == '}') {
                ++c.p;
                // Growing leaves spare slots, which would add up over a large tree. With 8 slots
                // and 5 members, 3 are spare and a shrink is requested; with 6 members the 2 spare
                // ones are left alone.
                if (obj.members.capacity() - obj.members.size() > 2) obj.members.shrink_to_fit();
                return obj;
            }
            json_error("expected , or }");
        }
    }
    if (ch == '[') {
        ++c.p;
        Json arr = Json::make_array();
        json_skip_ws(c);
        if (c.p < c.end && *c.p == ']') {
            ++c.p;
            return arr;
        }
        for (;;) {
            // After a comma another value is required: in "[1,]" the call meets the bracket, takes
            // no number characters and raises "unexpected character".
            arr.items.push_back(parse_value(c, depth + 1));
            json_skip_ws(c);
            if (c.p >= c.end) json_error("expected , or ]");
            if (*c.p == ',') {
                ++c.p;
                continue;
            }
            if (*c.p == ']') {
                ++c.p;
                if (arr.items.capacity() - arr.items.size() > 2) arr.items.shrink_to_fit();
                return arr;
            }
            json_error("expected , or ]");
        }
    }
    if (ch == '"') return Json::make_string(json_parse_string(c));
    std::size_t left = static_cast<std::size_t>(c.end - c.p);
    // The text need not end in a zero byte, so the length is checked before each comparison;
    // "false" needs one byte more than the other two words.
    if (left >= 4) {
        // What follows the word is not examined here. "truex" yields true with the cursor on x,
        // and the caller then objects: json_read with "trailing data", an array with "expected ,
        // or ]".
        if (std::memcmp(c.p, "true", 4) == 0) {
            c.p += 4;
            return Json::make_bool(true);
        }
        if (left >= 5 && std::memcmp(c.p, "false", 5) == 0) {
            c.p += 5;
            return Json::make_bool(false);
        }
        if (std::memcmp(c.p, "null", 4) == 0) {
            c.p += 4;
            return Json();
        }
    }
    // Takes the longest run of number characters without checking their order, so "1-2" becomes a
    // number with that text. An empty run means that no kind of value starts here.
    const char* start = c.p;
    if (*c.p == '-') ++c.p;
    while (c.p < c.end && is_number_char(*c.p)) ++c.p;
    if (c.p == start) json_error("unexpected character");
    return Json::make_number(std::string(start, c.p));
}

}

// The cursor must stand on the opening quote, as white space is not skipped here, and ends just
// after the closing one. Bytes other than a quote or backslash are copied unchanged, raw control
// bytes included.
std::string json_parse_string(JsonCursor& c)
{
    if (c.p >= c.end || *c.p != '"') json_error("expected string");
    ++c.p;
    std::string out;
    for (;;) {
        if (c.p >= c.end) json_error("unterminated string");
        char ch = *c.p++;
        if (ch == '"') return out;
        if (ch != '\\') {
            out.push_back(ch);
            continue;
        }
        if (c.p >= c.end) json_error("bad escape");
        char e = *c.p++;
        switch (e) {
        case '"':
        case '\\':
        case '/': out.push_back(e); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
            // hex4 reads four characters unconditionally, so this test has to come first.
            if (c.end - c.p < 4) json_error("bad escape");
            unsigned cp = hex4(c.p);
            c.p += 4;
            // A high surrogate followed by another \u takes it as its pair.
            if (cp >= 0xD800 && cp <= 0xDBFF && c.end - c.p >= 6 && c.p[0] == '\\' && c.p[1] == 'u') {
                unsigned d = hex4(c.p + 2);
                c.p += 6;
                cp = ((cp - 0xD800) * 1024) + d + 0x2400;
            }
            put_utf8(out, cp);
            break;
        }
        default: json_error("bad escape");
        }
    }
}

Json json_parse(JsonCursor& c) { return parse_value(c, 0); }

Json json_read(std::string_view text)
{
    // The cursor only points into text, while the value owns its strings, so the result may
    // outlive the text.
    JsonCursor c(text);
    Json v = json_parse(c);
    json_skip_ws(c);
    if (c.p != c.end) json_error("trailing data");
    return v;
}

void json_quote(std::string& out, std::string_view s)
{
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : s) {
        // Where char is signed, bytes from 0x80 up are negative and would pass a plain "below
        // 0x20" test; through u they are copied as they are, which keeps UTF-8 intact.
        auto u = static_cast<unsigned char>(ch);
        switch (ch) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out.push_back(hex[u >> 4]);
                out.push_back(hex[u & 15]);
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

void json_dump(std::string& out, const Json& v)
{
    switch (v.kind) {
    case Json::Kind::Null: out += "null"; break;
    case Json::Kind::Bool: out += v.b ? "true" : "false"; break;
    // A number whose text is empty, as after a move, is written as 0, because nothing at all would
    // break the JSON around it.
    case Json::Kind::Number: out += v.text.empty() ? "0" : v.text; break;
    case Json::Kind::String: json_quote(out, v.text); break;
    case Json::Kind::Array:
        out.push_back('[');
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            if (i) out.push_back(',');
            json_dump(out, v.items[i]);
        }
        out.push_back(']');
        break;
    case Json::Kind::Object:
        out.push_back('{');
        for (std::size_t i = 0; i < v.members.size(); ++i) {
            if (i) out.push_back(',');
            json_quote(out, v.members[i].first);
            out.push_back(':');
            json_dump(out, v.members[i].second);
        }
        out.push_back('}');
        break;
    }
}

std::string json_dump(const Json& v)
{
    std::string out;
    json_dump(out, v);
    return out;
}
