// A small JSON value with a reader and a writer. Numbers keep the text that was
// read, object members keep their order and their duplicates. The reader is
// lenient about number texts and strict about structure: every error is raised
// as "JSON: " and a short reason.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };

    Kind kind = Kind::Null;
    bool b = false;
    std::string text;  // a number's characters, or a string's decoded UTF-8 bytes
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    Json() = default;
    Json(const Json&) = default;
    Json& operator=(const Json&) = default;
    // Moving leaves the source with its kind but without text, items or members.
    Json(Json&& o) noexcept;
    Json& operator=(Json&& o) noexcept;

    static Json make_bool(bool v);
    static Json make_number(std::string text);
    static Json make_string(std::string text);
    static Json make_array();
    static Json make_object();

    // The first member with this key; a shared null value when there is none.
    const Json& get(std::string_view key) const;
    // A number's or string's text, "true"/"false" for a bool, else def.
    std::string str(std::string_view def = {}) const;
    // Replaces the first member with this key in place, or appends one.
    void set(std::string_view key, Json value);
};

// The reader's position over a text that must outlive it.
struct JsonCursor {
    const char* p = nullptr;
    const char* end = nullptr;
    JsonCursor() = default;
    explicit JsonCursor(std::string_view s) : p(s.data()), end(s.data() + s.size()) {}
};

// Nesting deeper than this fails with "JSON: nested too deeply".
inline constexpr int json_max_depth = 512;

[[noreturn]] void json_error(std::string_view reason);
void json_skip_ws(JsonCursor& c);
std::string json_parse_string(JsonCursor& c);
// Reads one value after any white space; leaves the cursor just after it.
Json json_parse(JsonCursor& c);
// Reads a whole text: one value, then only white space ("trailing data" otherwise).
Json json_read(std::string_view text);
void json_dump(std::string& out, const Json& v);
std::string json_dump(const Json& v);
void json_quote(std::string& out, std::string_view s);
