// The object model of the PDF reader and the parser of the object syntax:
// numbers, strings, names, arrays, dictionaries, references and the bare words
// of content streams. The parser is tolerant: unbalanced brackets and stray
// bytes end or skip what they affect and never raise an error; only a file-wide
// limit (limits.h) stops it.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "import/pdf/limits.h"

namespace pdf {

enum Kind : std::uint32_t {
    kind_null = 0,
    kind_bool = 1,
    kind_number = 2,
    kind_string = 3,
    kind_name = 4,
    kind_array = 5,
    kind_dict = 6,
    kind_ref = 7,
    kind_keyword = 8,
};

struct Obj;
using ObjPtr = std::shared_ptr<Obj>;

// One PDF object. A stream is a dictionary with has_stream set.
struct Obj {
    std::uint32_t kind = kind_null;
    double number = 0;                    // a number; 1 or 0 for a boolean
    std::string text;                     // string bytes, name without slash, keyword
    std::vector<ObjPtr> items;            // array elements
    std::map<std::string, ObjPtr> dict;   // dictionary entries
    std::int32_t ref_num = 0;
    std::int32_t ref_gen = 0;
    bool has_stream = false;
    std::string_view stream;              // stored stream data, where it lies in the file (not decoded)
    std::int32_t crypt_num = -1;          // the object number its stream is decrypted with; -1: stored plain
    std::int32_t crypt_gen = 0;
};

// A read position over bytes; every parse step moves it on. The budget, when
// given, counts the parser's work against the file's limit. The texts of what
// is kept count against the bytes held as they are read; what is read in
// passing builds at most text_room bytes of text, and a text past it is left
// empty.
struct Lexer {
    std::string_view data;
    std::uint64_t pos = 0;
    Budget* budget = nullptr;
    int build_depth = max_nesting;   // arrays and dictionaries this deep are skipped, not built
    bool kept = false;               // what is built is held by the document: counted as kept
    std::uint64_t parts = 0;         // objects built since the caller last set it to 0
    std::uint64_t part_limit = UINT64_MAX;   // past it, arrays and dictionaries take no more elements
    std::uint64_t text_room = max_passing_text;   // bytes of text still to be built when not kept
};

bool is_space(unsigned char c);
bool is_delimiter(unsigned char c);
// Moves past white space and comments.
void skip_space(Lexer& lex);
// The regular characters from the position (none at white space or a delimiter).
std::string_view read_token(Lexer& lex);
ObjPtr new_obj();

// The next object; empty at the end of the bytes.
ObjPtr parse_object(Lexer& lex);
// With the position just past '<': a hexadecimal string up to '>' or the end.
ObjPtr parse_hex_string(Lexer& lex);

// The raw value of a dictionary entry (a reference stays a reference); null when
// missing or when the object is not a dictionary.
Obj* dict_get(const Obj* obj, std::string_view key);
// The number at index i of a list; 0 when missing or not a number.
double number_at(const std::vector<ObjPtr>& list, std::size_t i);

// A transformation matrix a b c d e f.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};
// M times N: a point moved by the result is moved by M, then by N.
Matrix matrix_multiply(const Matrix& m, const Matrix& n);

// Appends the code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
void append_utf8(std::string& out, std::uint32_t cp);
// Big-endian UTF-16 bytes as UTF-8: pairs of surrogates are joined, lone ones
// become U+FFFD, a last odd byte is dropped.
std::string utf16be_to_utf8(std::string_view bytes);

}
