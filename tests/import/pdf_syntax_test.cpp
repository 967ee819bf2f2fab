// The object syntax: strings, names, numbers and references, arrays and
// dictionaries, comments, and the small primitives under the parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/pdf/object.h"

namespace {

using namespace pdf;

// Every object of the bytes, described one per entry.
std::vector<std::string> parse_all(const std::string& bytes)
{
    Lexer lex{bytes, 0, nullptr};
    std::vector<std::string> out;
    // Each call goes on from where the last one left lex.pos, and a null pointer ends the loop.
    // The keyword null does not, since it comes back as an object of kind_null.
    while (ObjPtr o = parse_object(lex)) {
        std::string d;
        switch (o->kind) {
        case kind_null: d = "null"; break;
        case kind_bool: d = o->number ? "true" : "false"; break;
        case kind_number: {
            char buf[64];
            std::snprintf(buf, sizeof buf, "num:%g", o->number);
            d = buf;
            break;
        }
        case kind_string: d = "str:" + o->text; break;
        case kind_name: d = "name:" + o->text; break;
        // Containers show only their own element count, so [1 (a) /b [2]] is array:4 with the
        // inner array counted once.
        case kind_array: d = "array:" + std::to_string(o->items.size()); break;
        case kind_dict: d = "dict:" + std::to_string(o->dict.size()); break;
        case kind_ref: d = "ref:" + std::to_string(o->ref_num) + "," + std::to_string(o->ref_gen); break;
        case kind_keyword: d = "kw:" + o->text; break;
        }
        out.push_back(d);
    }
    return out;
}

using V = std::vector<std::string>;

}

// Malformed input still yields objects: an unclosed string or array keeps what was read before the
// bytes ran out. A reference needs two unsigned whole numbers and an R that is a token by itself;
// otherwise the numbers come back one by one, as 12 0 Rx does.
TEST(PdfSyntax, Objects)
{
    struct Case {
        const char* id;
        std::string bytes;
        V want;
    };
    // An octal escape takes at most three digits, so \0053 is byte 5 and then the character 3;
    // \777 is 511, of which the low byte 255 stays. An odd last hex digit is padded with zero: 4
    // becomes 0x40, an at sign. The expected "3" is added separately because a C++ \x escape would
    // swallow it as another digit.
    const Case cases[] = {
        {"1.1 nested brackets", "(a(b)c)", {"str:a(b)c"}},
        {"1.2 unclosed string", "(abc", {"str:abc"}},
        {"1.3 octal escapes", "(\\101\\7\\0053)", {std::string("str:A\x07\x05") + "3"}},
        {"1.4 escapes", "(\\n\\r\\t\\b\\f\\(\\)\\\\\\q)", {"str:\n\r\t\b\f()\\q"}},
        {"1.5 line continuation", "(a\\\nb\\\r\nc\\\rd)", {"str:abcd"}},
        {"1.6 backslash at end", "(a\\", {"str:a\\"}},
        {"1.7 octal wraps", "(\\777)", {"str:\xFF"}},
        {"1.8 percent in string", "(50%) 1 % comment\n2", {"str:50%", "num:1", "num:2"}},
        {"2.1 hex string", "<41 42 4>", {"str:AB@"}},
        {"2.2 hex mixed case", "<6a6A>", {"str:jj"}},
        {"2.3 hex unclosed", "<414", {"str:A@"}},
        {"3.1 name escape", "/A#42", {"name:AB"}},
        {"3.2 name short escape", "/A#4", {"name:A#4"}},
        {"3.3 empty name", "/ /B", {"name:", "name:B"}},
        {"4.1 reference", "12 0 R", {"ref:12,0"}},
        {"4.2 not R", "12 0 Rx", {"num:12", "num:0", "kw:Rx"}},
        {"4.3 signed", "-12 0 R", {"num:-12", "num:0", "kw:R"}},
        {"4.4 decimal", "1.5 0 R", {"num:1.5", "num:0", "kw:R"}},
        {"4.5 R before delimiter", "3 0 R/Name", {"ref:3,0", "name:Name"}},
        {"5.1 numbers", "+5 -.5 3. .", {"num:5", "num:-0.5", "num:3", "kw:."}},
        {"5.2 keywords", "true false null BT Tj", {"true", "false", "null", "kw:BT", "kw:Tj"}},
        {"5.3 stray closers", ") ] { }", {"kw:)", "kw:]", "kw:{", "kw:}"}},
        {"5.4 two dots", "1.2.3", {"kw:1.2.3"}},
        {"6.1 array", "[1 (a) /b [2]]", {"array:4"}},
        {"6.2 unclosed array", "[1 2", {"array:2"}},
        {"6.3 stray >", "> 7", {"num:7"}},
        {"7.1 dict", "<< /A 1 /B (x) >>", {"dict:2"}},
        {"7.2 cut dict", "<< /A 1 /B", {"dict:1"}},
        {"7.3 key without value", "<< /A >> 5", {"dict:0", "num:5"}},
        {"8.1 comment", "% all of this\r/Type", {"name:Type"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(parse_all(c.bytes), c.want);
    }
}

TEST(PdfSyntax, Dictionaries)
{
    std::string bytes = "<< /A 1 /A 2 7 /B 3 >>";
    Lexer lex{bytes, 0, nullptr};
    ObjPtr d = parse_object(lex);
    ASSERT_EQ(d->kind, kind_dict);
    // Three keys are written, but the repeated A takes one entry.
    EXPECT_EQ(d->dict.size(), 2u);
    EXPECT_EQ(dict_get(d.get(), "A")->number, 2);   // the last value wins
    EXPECT_EQ(dict_get(d.get(), "B")->number, 3);   // a number in a key's place is dropped
    EXPECT_EQ(dict_get(d.get(), "C"), nullptr);
    std::string ref = "<< /P 4 0 R >>";
    Lexer lex2{ref, 0, nullptr};
    // The temporary ObjPtr lives until the end of the full expression, so the raw pointer is still
    // valid when kind is read.
    EXPECT_EQ(dict_get(parse_object(lex2).get(), "P")->kind, kind_ref);   // not followed
}

TEST(PdfSyntax, NestingIsBounded)
{
    // 300 levels: the outer 256 are built, the rest skipped as one null element.
    std::string bytes = std::string(300, '[') + std::string(300, ']') + " 5";
    Lexer lex{bytes, 0, nullptr};
    ObjPtr o = parse_object(lex);
    int depth = 0;
    // Follows the first element of each array down through raw pointers that o keeps alive. The
    // null element in the innermost built array is not an array and stops the count.
    for (Obj* p = o.get(); p && p->kind == kind_array; p = p->items.empty() ? nullptr : p->items[0].get()) ++depth;
    EXPECT_EQ(depth, max_nesting);
    // Reading 5 next shows that the 44 skipped levels were consumed with their closing brackets; a
    // parser that merely stopped at the limit would leave some behind.
    EXPECT_EQ(parse_object(lex)->number, 5);
    // A million '[' end without exhausting the stack.
    std::string deep(1000000, '[');
    Lexer lex3{deep, 0, nullptr};
    EXPECT_NE(parse_object(lex3), nullptr);
    // With no closing bracket to find, the skipping has to run to the end of the bytes.
    EXPECT_EQ(lex3.pos, deep.size());
}

TEST(PdfSyntax, Primitives)
{
    std::string s = "%comment\r\n/Type";
    Lexer lex{s, 0, nullptr};
    skip_space(lex);
    // The comment takes 8 bytes and its CR LF two more, which leaves the position on the slash.
    EXPECT_EQ(lex.pos, 10u);
    std::string t = "123 0 R";
    Lexer lt{t, 0, nullptr};
    EXPECT_EQ(read_token(lt), "123");
    EXPECT_EQ(lt.pos, 3u);
    std::string n = "/Name";
    Lexer ln{n, 0, nullptr};
    // A delimiter gives an empty token and the position stays put, so a loop over read_token must
    // step past delimiters itself or it never ends.
    EXPECT_EQ(read_token(ln), "");
    EXPECT_EQ(ln.pos, 0u);

    EXPECT_TRUE(is_space(0) && is_space('\f') && !is_space('a'));
    EXPECT_TRUE(is_delimiter('%') && is_delimiter('}') && !is_delimiter('#'));

    struct Case {
        const char* id;
        std::string in;
        std::string want;
    };
    // Inputs with zero bytes carry an explicit length, or the string would end at the first zero.
    // The pair D83D DE00 is 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600. A high surrogate without its
    // low one becomes U+FFFD and the unit after it is still decoded, while a leftover single byte
    // is dropped. The byte order mark is kept as a character.
    const Case utf[] = {
        {"bom", std::string("\xFE\xFF\x00\x41", 4), "\xEF\xBB\xBF" "A"},
        {"pair", std::string("\xD8\x3D\xDE\x00", 4), "\xF0\x9F\x98\x80"},
        {"lone high at end", "\xD8\x3D", "\xEF\xBF\xBD"},
        {"high then not low", std::string("\xD8\x3D\x00\x41", 4), "\xEF\xBF\xBD" "A"},
        {"lone low", std::string("\xDC\x00", 2), "\xEF\xBF\xBD"},
        {"odd byte", std::string("\x00\x41\x42", 3), "A"},
        {"one byte", "A", ""},
    };
    for (const Case& c : utf) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(utf16be_to_utf8(c.in), c.want);
    }
    std::string out;
    append_utf8(out, 0x20B9);
    // A surrogate and a value above 0x10FFFF each append U+FFFD, so the output stays valid UTF-8.
    append_utf8(out, 0xD800);
    append_utf8(out, 0x110000);
    EXPECT_EQ(out, "\xE2\x82\xB9\xEF\xBF\xBD\xEF\xBF\xBD");

    std::vector<ObjPtr> ops{new_obj(), new_obj()};
    ops[0]->kind = kind_name;
    ops[1]->kind = kind_number;
    ops[1]->number = 7;
    // An operand of another kind and an index past the end both read as 0, so a caller cannot tell
    // them from a real 0.
    EXPECT_EQ(number_at(ops, 0), 0);
    EXPECT_EQ(number_at(ops, 1), 7);
    EXPECT_EQ(number_at(ops, 2), 0);

    Matrix m{2, 0.5, -1, 3, 10, 20};
    // A default Matrix is the identity, so multiplying by it must give m back unchanged.
    Matrix id;
    Matrix r = matrix_multiply(id, m);
    EXPECT_EQ(r.a, 2);
    EXPECT_EQ(r.b, 0.5);
    EXPECT_EQ(r.c, -1);
    EXPECT_EQ(r.d, 3);
    EXPECT_EQ(r.e, 10);
    EXPECT_EQ(r.f, 20);
    // The left matrix applies first: the shift (5, 6) passes through m and lands at (14, 40.5).
    // With the arguments swapped it would be (15, 26), so the order matters to every caller.
    Matrix t2 = matrix_multiply(Matrix{1, 0, 0, 1, 5, 6}, m);   // translate, then m
    EXPECT_EQ(t2.e, 5 * 2 + 6 * -1 + 10);
    EXPECT_EQ(t2.f, 5 * 0.5 + 6 * 3 + 20);
}
