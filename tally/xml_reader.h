// Reading the XML that Tally writes: its bytes decoded to UTF-8 (UTF-16 little-endian
// with or without a mark, or 8-bit text), entity references, and a small lenient element
// tree. Malformed markup never fails: what cannot be read is skipped or ends the element.
// Declarations (<!DOCTYPE, <!ENTITY) define nothing; only the five XML entities and
// character references are decoded, one level deep. Nesting is bounded so hostile input
// cannot exhaust the stack. Element and attribute names are read without regard to case;
// comments and CDATA sections are text, never markup, also to the walk that finds blocks.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Orders names without regard to the case of ASCII letters.
struct NameLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
};

// One element of the tree; it owns its children. Names are read without regard to case:
// Tally writes them in upper case, hand-edited files and other programs not always.
struct XNode {
    std::string tag{};                             // upper case
    std::string text{};                            // character data of this level, decoded
    std::map<std::string, std::string, NameLess> attributes{}; // names as written
    std::vector<std::unique_ptr<XNode>> children{};
    size_t begin = 0;                              // offset of its "<" in the parsed text
    size_t end = 0;                                // offset just after it
    bool closed = false;                           // ended by its own end tag, or "/>"

    std::vector<const XNode*> children_named(const std::string& tag) const;
    // The first child of that tag: its text trimmed; "" when there is none.
    std::string child_text(const std::string& tag) const;
    const XNode* first_child(const std::string& tag) const;
    // A master's name: the NAME attribute, else the first NAME of NAME.LIST, else NAME.
    std::string master_name() const;
};

// Cuts every text and attribute value of the subtree past the field length of the forms;
// returns the tags (or attribute names) cut, each once, in the order met.
std::vector<std::string> cut_long_texts(XNode& node);

// Elements nest at most this deep below the parent handed to parse_xml_nodes.
constexpr int kMaxXmlDepth = 256;
// The largest file whose text is read whole into memory.
constexpr uint64_t kMaxTallyFileBytes = uint64_t(1) << 30;
// The largest file a Tally import decodes into a file of its own and reads from there a
// piece at a time: a million vouchers as Tally or the program's own export writes them.
constexpr uint64_t kMaxTallyFileStreamed = uint64_t(4) << 30;

// What decoding a text met.
struct TallyDecoding {
    uint64_t replaced = 0;  // what is not a character, written as U+FFFD
    uint64_t strays = 0;    // bytes of 8-bit text outside any UTF-8 character, read as Windows-1252
    uint64_t multibyte = 0; // UTF-8 characters of more than one byte in 8-bit text
    std::vector<uint64_t> stray_lines{}; // the first lines holding such bytes, in order
    uint64_t stray_line_count = 0;       // every line holding them
    std::string unread_encoding{};       // an encoding the file declares that is not read
};

// UTF-16 (a FF FE or FE FF mark, or zero bytes where ASCII text in UTF-16 has them) or
// 8-bit text to UTF-8. 8-bit text is read as its XML declaration says: Windows-1252 (or
// ISO-8859-1, ASCII, read as Windows-1252) byte by byte; else as UTF-8 where it is well
// formed, each byte outside a UTF-8 character read alone as Windows-1252 (a Windows-1252
// file thus reads as such). Control codes other than tab, line feed and carriage return
// are dropped; what is not a character (a lone surrogate, U+FFFE, U+FFFF, U+FDD0 to
// U+FDEF ...) becomes U+FFFD. report, when given, takes what was met.
std::string decode_tally_bytes(const std::string& bytes, TallyDecoding* report = nullptr);
// The issues of a decoding: the bytes read as Windows-1252 in a text that is otherwise
// UTF-8 with the lines that hold them, the characters replaced by U+FFFD, and an encoding
// declared that is not read.
std::vector<std::string> decoding_issues(const TallyDecoding& decoding);

// The decoded text of a file. Throws "Cannot open <path>" and
// "<path> is too large for a Tally import (over 1 GB)".
std::string read_tally_file(const std::string& path, TallyDecoding* report = nullptr);
// The same decoding written into a new owner-only file at out_path, UTF-16 text piece by
// piece, so the text never stands in memory whole; its bound is kMaxTallyFileStreamed
// ("... (over 4 GB)"). Also throws "Cannot write <out_path>".
TallyDecoding decode_tally_file(const std::string& path, const std::string& out_path);

// The five entities and character references; anything else is copied as written.
// A reference above 0x10FFFF, to a surrogate or to a noncharacter gives U+FFFD, counted
// in replaced when given.
std::string xml_unescape(const std::string& text, uint64_t* replaced = nullptr);

// One block of a file (a TALLYMESSAGE) is read into a tree of at most this many elements
// from at most this many bytes of text; a larger block is refused whole.
constexpr size_t kMaxBlockNodes = 200000;
constexpr size_t kMaxBlockBytes = size_t(32) << 20;

enum class XmlParse {
    Whole,
    TooDeep,  // nesting went deeper than kMaxXmlDepth
    TooLarge, // more than max_nodes elements
};

// Appends to parent the elements starting in text[pos, end) with their subtrees and the
// character data of this level to parent.text; pos moves past what was read. An end tag
// closes only the element of its name: the elements left open inside that one end there,
// not closed, and an end tag that no open element has is passed over. When nesting
// goes deeper than kMaxXmlDepth, or the elements would pass max_nodes, the element in
// which that happened is dropped and pos is set to end. Attribute values stand in double
// or single quotes. Character references replaced by U+FFFD are counted in replaced.
XmlParse parse_xml_nodes(const std::string& text, size_t& pos, size_t end, XNode& parent,
                         size_t max_nodes = kMaxBlockNodes, uint64_t* replaced = nullptr);

// The start and end tags of t[from, end) in order. Comments, CDATA sections, processing
// instructions and declarations are passed over as parse_xml_nodes passes them: what
// they hold is text, never a tag.
class TagWalk {
public:
    TagWalk(const std::string& t, size_t from, size_t end);
    // The "<" of the next tag, or npos at the end. A tag whose name the end may cut, or a
    // comment (CDATA section ...) without its close, ends the walk: cut() says where it
    // begins and cut_close() what closes it ("" for a tag), so that the walk can go on
    // from there once more text follows.
    size_t next();
    // Whether the tag at `at` (from next) is named name, given in upper case ("/NAME" for
    // an end tag), without regard to case: the name is followed by a blank, ">" or "/".
    bool is(size_t at, std::string_view name) const;
    size_t cut() const { return m_cut; }
    std::string_view cut_close() const { return m_cut_close; }

private:
    size_t stop(size_t at, std::string_view close);

    const std::string& m_t;
    size_t m_p;
    size_t m_end;
    size_t m_cut;
    std::string_view m_cut_close{};
};
