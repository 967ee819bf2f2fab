// Reading the XML that Tally writes: its bytes decoded to UTF-8 (UTF-16 little-endian
// with or without a mark, or 8-bit text), entity references, and a small lenient element
// tree. Malformed markup never fails: what cannot be read is skipped or ends the element.
// Declarations (<!DOCTYPE, <!ENTITY) define nothing; only the five XML entities and
// character references are decoded, one level deep. Nesting is bounded so hostile input
// cannot exhaust the stack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One element of the tree; it owns its children.
struct XNode {
    std::string tag{};
    std::string text{};                            // character data of this level, decoded
    std::map<std::string, std::string> attributes{};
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
// The largest file a Tally import reads.
constexpr uint64_t kMaxTallyFileBytes = uint64_t(1) << 30;

// UTF-16LE (a FF FE mark, or zero bytes at offsets 1 and 3) or 8-bit text to UTF-8.
// 8-bit text that is valid UTF-8 passes unchanged; otherwise it is read as Windows-1252.
// Control codes other than tab, line feed and carriage return are dropped; what is not a
// character (a lone surrogate, U+FFFE, U+FFFF, U+FDD0 to U+FDEF ...) becomes U+FFFD, and
// replaced, when given, takes the count of those.
std::string decode_tally_bytes(const std::string& bytes, uint64_t* replaced = nullptr);

// The decoded text of a file. Throws "Cannot open <path>" and
// "<path> is too large for a Tally import (over 1 GB)".
std::string read_tally_file(const std::string& path, uint64_t* replaced = nullptr);
// The same decoding written into a new owner-only file at out_path, UTF-16 text piece by
// piece, so the text never stands in memory whole. Also throws "Cannot write <out_path>".
// Answers the count of characters replaced by U+FFFD.
uint64_t decode_tally_file(const std::string& path, const std::string& out_path);

// The five entities and character references; anything else is copied as written.
// A reference above 0x10FFFF, to a surrogate or to a noncharacter gives U+FFFD.
std::string xml_unescape(const std::string& text);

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
// which that happened is dropped and pos is set to end.
XmlParse parse_xml_nodes(const std::string& text, size_t& pos, size_t end, XNode& parent,
                         size_t max_nodes = kMaxBlockNodes);
