// JSON reader and writer: round trips keep member order, duplicates and number
// texts; every reading error has its own reason; deep nesting fails cleanly.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "util/json.h"

namespace {

// Runs JSON texts through json_read and json_dump and compares the results, mostly in tables whose
// rows carry an id that SCOPED_TRACE adds to a failure. Expected failures go through error_of,
// which turns a std::runtime_error into its message and returns an empty text when reading
// succeeds. An input that is wrongly accepted therefore mismatches its expected message, while an
// exception of another type escapes and fails the test. The later tests go below json_read to the
// cursor and the quoting, and then to access, copying and moving of the parsed values.
std::string error_of(std::string_view text)
{
    try {
        json_read(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

}

TEST(Json, RoundTripKeepsTexts)
{
    struct Case {
        const char* id;
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"empty object", "{}", "{}"},
        {"empty array", "[]", "[]"},
        {"blanks", " [ 1 , 2 ]\r\n\t", "[1,2]"},
        {"member order and duplicates", R"({"b":1,"a":2,"a":3})", R"({"b":1,"a":2,"a":3})"},
        {"number texts", "[1e5,007,-0.50,12.50,1.2.3,+5,e,-]", "[1e5,007,-0.50,12.50,1.2.3,+5,e,-]"},
        {"literals", "[true,false,null]", "[true,false,null]"},
        {"nested", R"({"a":[{"b":{}},[]],"c":"x"})", R"({"a":[{"b":{}},[]],"c":"x"})"},
        {"escapes written back", R"(["a\/b","\b\f","\u00e9"])", "[\"a/b\",\"\\u0008\\u000c\",\"\xc3\xa9\"]"},
        {"raw bytes kept", "[\"\x01\xff\"]", "[\"\\u0001\xff\"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(json_dump(json_read(c.in)), c.out);
    }
}

TEST(Json, ReadingErrors)
{
    struct Case {
        const char* id;
        std::string in;
        const char* error;
    };
    // The reason depends on what the reader wanted when it stopped. A lone [ still wants a value
    // and reports the end, [1 wants a separator, and { wants a key. A cut-off literal such as nul
    // counts as an unexpected character, though the input has also ended.
    const Case cases[] = {
        {"nothing", "", "JSON: unexpected end"},
        {"only blanks", " \n\t", "JSON: unexpected end"},
        {"lone [", "[", "JSON: unexpected end"},
        {"nul", "nul", "JSON: unexpected character"},
        {"tru", "tru", "JSON: unexpected character"},
        {"fals in array", "[fals]", "JSON: unexpected character"},
        {"trailing comma in array", "[1,]", "JSON: unexpected character"},
        {"lone {", "{", "JSON: expected string"},
        {"trailing comma in object", R"({"a":1,})", "JSON: expected string"},
        {"key not quoted", "{a:1}", "JSON: expected string"},
        {"no colon", R"({"a" 1})", "JSON: expected :"},
        {"object ends after key", R"({"a")", "JSON: expected :"},
        {"object without close", R"({"a":1)", "JSON: expected , or }"},
        {"object bad separator", R"({"a":1;"b":2})", "JSON: expected , or }"},
        {"array without close", "[1", "JSON: expected , or ]"},
        {"array bad separator", "[1 2]", "JSON: expected , or ]"},
        {"unterminated", "\"abc", "JSON: unterminated string"},
        {"bad escape letter", R"("\x")", "JSON: bad escape"},
        {"escape at end", "\"\\", "JSON: bad escape"},
        {"short \\u", R"("\u12")", "JSON: bad escape"},
        {"bad hex", R"("\u12g4")", "JSON: bad hex"},
        {"bad hex in pair", R"("\ud83d\uzzzz")", "JSON: bad hex"},
        {"trailing data", "[1] x", "JSON: trailing data"},
        {"true then x", "truex", "JSON: trailing data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(error_of(c.in), c.error);
    }
}

TEST(Json, DeepNestingFailsInsteadOfOverflowing)
{
    // The limit is inclusive: json_max_depth nested arrays still read and write back, with the
    // empty innermost one counted as a level. One more level fails.
    std::string ok = std::string(json_max_depth, '[') + std::string(json_max_depth, ']');
    EXPECT_EQ(json_dump(json_read(ok)), ok);
    EXPECT_EQ(error_of(std::string(json_max_depth + 1, '[') + std::string(json_max_depth + 1, ']')),
              "JSON: nested too deeply");
    // These brackets are never closed, yet the depth error must win over the unexpected end. The
    // reader thus has to give up on the way down, before the recursion uses up the stack.
    EXPECT_EQ(error_of(std::string(1000000, '[')), "JSON: nested too deeply");
    std::string objects;
    // Objects must count towards the same limit. The innermost member has no value, so a reader
    // without the check would report another reason or overflow.
    for (int i = 0; i < 100000; ++i) objects += "{\"a\":";
    EXPECT_EQ(error_of(objects), "JSON: nested too deeply");
}

TEST(Json, CursorStopsAfterTheValue)
{
    std::string text = "  truex";
    JsonCursor c(text);
    Json v = json_parse(c);
    // json_parse reads one value and leaves the rest alone, so truex yields true with the cursor
    // on x. The same text given to json_read fails as trailing data.
    EXPECT_EQ(v.kind, Json::Kind::Bool);
    EXPECT_TRUE(v.b);
    EXPECT_EQ(*c.p, 'x');

    text = "12,3";
    // The cursor is built again because text has new contents, and parsing must start at their
    // first character.
    c = JsonCursor(text);
    EXPECT_EQ(json_parse(c).text, "12");
    EXPECT_EQ(*c.p, ',');
}

TEST(Json, Strings)
{
    struct Case {
        const char* id;
        const char* in;
        // A std::string, because the zero row decodes to three bytes with a 0 in the middle, where
        // a C string would end.
        std::string decoded;
    };
    const Case cases[] = {
        {"surrogate pair", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {"upper-case hex", R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
        {"two bytes", R"("\u00e9")", "\xC3\xA9"},
        {"three bytes", R"("\u20b9")", "\xE2\x82\xB9"},
        {"lone high surrogate", R"("\ud83dx")", "\xED\xA0\xBDx"},
        {"lone low surrogate", R"("\ude00")", "\xED\xB8\x80"},
        {"zero", R"("a\u0000b")", std::string("a\0b", 3)},
        {"simple escapes", R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {"raw control kept", "\"a\tb\"", "a\tb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Json v = json_read(c.in);
        EXPECT_EQ(v.kind, Json::Kind::String);
        EXPECT_EQ(v.text, c.decoded);
    }
    std::string q;
    json_quote(q, std::string("a\tb\x01/\x7f\"\\\n\r\b", 11));
    EXPECT_EQ(q, "\"a\\tb\\u0001/\x7f\\\"\\\\\\n\\r\\u0008\"");
}

TEST(Json, ValueAccess)
{
    Json v = json_read(R"({"a":1,"n":null,"a":2,"s":"x","t":true,"f":false,"o":{},"r":[]})");
    // With duplicate names, get returns the first member, here 1 and not 2.
    EXPECT_EQ(v.get("a").text, "1");
    // A missing name, or get on a value that is no object, yields a Null value, so lookups can be
    // chained without checks.
    EXPECT_EQ(v.get("missing").kind, Json::Kind::Null);
    EXPECT_EQ(v.get("a").get("x").kind, Json::Kind::Null);  // not an object
    // str falls back to its argument for null, objects and arrays; strings, numbers and booleans
    // give their own text.
    EXPECT_EQ(v.get("n").str("x"), "x");
    EXPECT_EQ(v.get("s").str("d"), "x");
    EXPECT_EQ(v.get("t").str("d"), "true");
    EXPECT_EQ(v.get("f").str("d"), "false");
    EXPECT_EQ(v.get("o").str("d"), "d");
    EXPECT_EQ(v.get("r").str("d"), "d");
    EXPECT_EQ(Json::make_number("12.50").str("x"), "12.50");

    // set replaces the first member in place, or appends.
    v.set("a", Json::make_string("z"));
    v.set("new", Json::make_number("5"));
    // The second a keeps its 2, since set touched the first one alone.
    EXPECT_EQ(json_dump(v), R"({"a":"z","n":null,"a":2,"s":"x","t":true,"f":false,"o":{},"r":[],"new":5})");

    // An empty number text is written as 0.
    EXPECT_EQ(json_dump(Json::make_number("")), "0");
    EXPECT_EQ(json_dump(Json()), "null");
}

TEST(Json, CopyAndMove)
{
    Json a = json_read(R"({"k":[1,2],"s":"t"})");
    Json b = a;
    b.set("s", Json::make_string("u"));
    // Changing the copy must leave the original's members as they were.
    EXPECT_EQ(json_dump(a), R"({"k":[1,2],"s":"t"})");
    Json c = std::move(b);
    EXPECT_EQ(json_dump(c), R"({"k":[1,2],"s":"u"})");
    EXPECT_EQ(b.kind, Json::Kind::Object);  // NOLINT: moved-from keeps its kind only
    EXPECT_TRUE(b.members.empty());
    // So short a text usually lies inside the std::string object, where moving copies characters;
    // the source must still end up empty.
    Json s = Json::make_string("short");
    Json t;
    t = std::move(s);
    EXPECT_EQ(s.kind, Json::Kind::String);
    EXPECT_TRUE(s.text.empty());
    EXPECT_EQ(t.text, "short");
}
