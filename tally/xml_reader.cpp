// The Tally XML reader: byte decoding, entity references and the element tree.
#include "tally/xml_reader.h"

#include "core/file_ops.h"
#include "core/text_limits.h"
#include "platform/memory.h"
#include "util/text.h"
#include "util/utf16.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

bool dropped_control(uint32_t c) { return c < 32 && c != 9 && c != 10 && c != 13; }

// The code points that are not characters: U+FDD0 to U+FDEF and the last two of every plane.
bool noncharacter(uint32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; }

// The bytes of the UTF-8 sequence that lead byte c starts, or 0 for a byte that starts none.
size_t utf8_length(unsigned char c)
{
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) return 2;
    if ((c & 0xF0) == 0xE0) return 3;
    if ((c & 0xF8) == 0xF0) return 4;
    return 0;
}

// The code point of the well-formed sequence of len bytes at b, or UINT32_MAX when it is
// not one (a bad continuation, an overlong form, a surrogate, past U+10FFFF).
uint32_t utf8_code(const unsigned char* b, size_t len)
{
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    uint32_t cp = len == 1 ? b[0] : b[0] & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
        if ((b[k] & 0xC0) != 0x80) return UINT32_MAX;
        cp = (cp << 6) | (b[k] & 0x3F);
    }
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return UINT32_MAX;
    return cp;
}

// Texts from this size on are filled in large pages.
constexpr size_t kLargeText = size_t(8) << 20;

// Output gathered in a small buffer and appended in runs: decoding is one pass of
// single bytes, and a string append per byte would cost more than the decoding. With a
// file the runs are written to it instead and nothing is held.
class Utf8Out {
public:
    explicit Utf8Out(size_t reserve, std::FILE* file = nullptr, const std::string* file_path = nullptr)
        : m_file(file), m_file_path(file_path)
    {
        if (m_file) return;
        m_out.reserve(reserve);
        if (reserve >= kLargeText) plat::advise_large_pages(m_out.data(), m_out.capacity());
    }
    void byte(char c)
    {
        if (m_used == sizeof m_buf) flush();
        m_buf[m_used++] = c;
    }
    void code_point(char32_t cp)
    {
        if (m_file) {
            m_cp.clear();
            append_utf8(m_cp, cp);
            for (char c : m_cp) byte(c);
            return;
        }
        flush();
        append_utf8(m_out, cp);
    }
    // U+FFFD in place of what is not a character.
    void replacement()
    {
        ++m_replaced;
        code_point(0xFFFD);
    }
    uint64_t replaced() const { return m_replaced; }
    void text(const std::string& t)
    {
        flush();
        if (m_file) write(t.data(), t.size());
        else m_out += t;
    }
    std::string take()
    {
        flush();
        return std::move(m_out);
    }

private:
    void flush()
    {
        if (m_file) write(m_buf, m_used);
        else m_out.append(m_buf, m_used);
        m_used = 0;
    }
    void write(const char* data, size_t n)
    {
        if (n != 0 && std::fwrite(data, 1, n, m_file) != n) throw std::runtime_error("Cannot write " + *m_file_path);
    }
    std::FILE* m_file = nullptr;
    const std::string* m_file_path = nullptr;
    std::string m_out;
    std::string m_cp;
    char m_buf[16384];
    size_t m_used = 0;
    uint64_t m_replaced = 0;
};

// 8-bit text to UTF-8, fed in pieces: each well-formed UTF-8 character is copied (a
// noncharacter replaced), one cut by a piece's end waiting for the next; every byte that
// is not part of one is read alone as Windows-1252. So a UTF-8 file keeps its names when
// a stray byte stands somewhere, and a Windows-1252 file, whose letters almost never
// form UTF-8, reads right as a whole.
class EightBitDecoder {
public:
    // cp1252: every byte is read alone as Windows-1252, as the file declares.
    EightBitDecoder(Utf8Out& out, bool cp1252) : m_out(out), m_cp1252(cp1252) {}

    void feed(const unsigned char* b, size_t n)
    {
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = b[i];
            if (c < 0x80 && m_need == 0) {
                if (c == '\n') ++m_line;
                if (!dropped_control(c)) m_out.byte(static_cast<char>(c));
            } else if (m_cp1252) {
                if (const char32_t cp = cp1252_code(c)) m_out.code_point(cp);
                else m_out.replacement();
            } else {
                put(c);
            }
        }
    }
    void finish()
    {
        for (size_t k = 0; k < m_have; ++k) stray(m_seq[k]);
        m_have = m_need = 0;
    }
    // Bytes read alone as Windows-1252, and characters of more than one byte read as UTF-8.
    uint64_t strays() const { return m_strays; }
    uint64_t multibyte() const { return m_multibyte; }
    // What was met, into seen.
    void report(TallyDecoding& seen) const
    {
        seen.replaced = m_out.replaced();
        seen.strays = m_strays;
        seen.multibyte = m_multibyte;
        seen.stray_lines = m_stray_lines;
        seen.stray_line_count = m_stray_line_count;
    }

private:
    // The lines named in an issue; the rest are only counted.
    static constexpr size_t kLinesNamed = 20;

    void put(unsigned char c)
    {
        if (m_need == 0) {
            if (c < 0x80) {
                if (c == '\n') ++m_line;
                if (!dropped_control(c)) m_out.byte(static_cast<char>(c));
                return;
            }
            const size_t len = utf8_length(c);
            if (len < 2) {
                stray(c);
                return;
            }
            m_seq[0] = c;
            m_have = 1;
            m_need = len;
            return;
        }
        if ((c & 0xC0) != 0x80) {
            // The sequence ends early: its bytes stand alone (continuation bytes cannot
            // start one), and c is read afresh.
            finish();
            put(c);
            return;
        }
        m_seq[m_have++] = c;
        if (m_have < m_need) return;
        const size_t len = m_have;
        m_have = m_need = 0;
        const uint32_t cp = utf8_code(m_seq, len);
        if (cp == UINT32_MAX) {
            // An overlong form, a surrogate or past U+10FFFF: the lead stands alone and
            // the rest is read again.
            unsigned char rest[3];
            std::memcpy(rest, m_seq + 1, len - 1);
            stray(m_seq[0]);
            for (size_t k = 0; k + 1 < len; ++k) put(rest[k]);
            return;
        }
        ++m_multibyte;
        if (noncharacter(cp)) {
            m_out.replacement();
            return;
        }
        for (size_t k = 0; k < len; ++k) m_out.byte(static_cast<char>(m_seq[k]));
    }
    // A byte of 0x80 or above that is no part of a UTF-8 character.
    void stray(unsigned char c)
    {
        if (const char32_t cp = cp1252_code(c)) {
            ++m_strays;
            if (m_line != m_last_stray_line) {
                m_last_stray_line = m_line;
                ++m_stray_line_count;
                if (m_stray_lines.size() < kLinesNamed) m_stray_lines.push_back(m_line);
            }
            m_out.code_point(cp);
        } else {
            m_out.replacement(); // one of the five bytes Windows-1252 leaves undefined
        }
    }

    Utf8Out& m_out;
    bool m_cp1252 = false;
    unsigned char m_seq[4] = {};
    size_t m_have = 0;
    size_t m_need = 0;
    uint64_t m_strays = 0;
    uint64_t m_multibyte = 0;
    uint64_t m_line = 1;
    uint64_t m_last_stray_line = 0;
    uint64_t m_stray_line_count = 0;
    std::vector<uint64_t> m_stray_lines{};
};

// UTF-16 units, little- or big-endian, to UTF-8, fed in pieces of whole units; a high
// surrogate at the end of one piece waits for the next.
class Utf16Decoder {
public:
    Utf16Decoder(Utf8Out& out, bool big) : m_out(out), m_low(big ? 1 : 0) {}

    void feed(const unsigned char* b, size_t n)
    {
        for (size_t i = 0; i + 1 < n; i += 2) {
            const uint32_t u =
                static_cast<uint32_t>(b[i + m_low]) | (static_cast<uint32_t>(b[i + 1 - m_low]) << 8);
            if (m_high) {
                const uint32_t high = m_high;
                m_high = 0;
                if (u >= 0xDC00 && u <= 0xDFFF) {
                    const uint32_t cp = 0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00);
                    if (noncharacter(cp)) m_out.replacement();
                    else m_out.code_point(cp);
                    continue;
                }
                m_out.replacement(); // a high surrogate without its partner
            }
            if (u < 0x80) {
                if (!dropped_control(u)) m_out.byte(static_cast<char>(u));
            } else if (u >= 0xD800 && u <= 0xDBFF) {
                m_high = u;
            } else if ((u >= 0xDC00 && u <= 0xDFFF) || noncharacter(u)) {
                m_out.replacement(); // a lone low surrogate, U+FFFE, U+FFFF ...
            } else {
                m_out.code_point(u);
            }
        }
    }
    void finish()
    {
        if (m_high) m_out.replacement();
        m_high = 0;
    }

private:
    Utf8Out& m_out;
    size_t m_low = 0; // the offset of a unit's low byte
    uint32_t m_high = 0;
};

// Where UTF-16 text starts in a file's first bytes, or npos for 8-bit text; big tells
// big-endian units (a FE FF mark, or ASCII text with its zero bytes first).
size_t utf16_start(const std::string& head, bool& big)
{
    const size_t n = head.size();
    auto at = [&](size_t i) { return static_cast<unsigned char>(head[i]); };
    big = false;
    if (n >= 2 && at(0) == 0xFF && at(1) == 0xFE) return 2;
    if (n >= 4 && at(1) == 0 && at(3) == 0) return at(0) == 0xFF ? 2 : 0;
    big = true;
    if (n >= 2 && at(0) == 0xFE && at(1) == 0xFF) return 2;
    if (n >= 4 && at(0) == 0 && at(2) == 0 && at(1) != 0 && at(3) != 0) return 0;
    big = false;
    return std::string::npos;
}

// The encoding an XML declaration at the start of 8-bit text names, in lower case; "" for none.
std::string declared_encoding(const unsigned char* b, size_t n)
{
    const std::string_view head(reinterpret_cast<const char*>(b), std::min<size_t>(n, 512));
    size_t at = head.find_first_not_of(" \t\r\n");
    if (at == std::string_view::npos || !head.substr(at).starts_with("<?xml")) return {};
    const std::string_view decl = head.substr(at, head.find("?>", at) - at);
    const size_t key = decl.find("encoding");
    if (key == std::string_view::npos) return {};
    size_t q = decl.find_first_not_of(" \t\r\n", key + 8);
    if (q == std::string_view::npos || decl[q] != '=') return {};
    q = decl.find_first_not_of(" \t\r\n", q + 1);
    if (q == std::string_view::npos || (decl[q] != '"' && decl[q] != '\'')) return {};
    const size_t close = decl.find(decl[q], q + 1);
    if (close == std::string_view::npos) return {};
    return lower(std::string(decl.substr(q + 1, std::min<size_t>(close - q - 1, 40))));
}

// Whether 8-bit text that declares the encoding is read byte by byte as Windows-1252:
// the labels that name it, ISO-8859-1 or ASCII (which browsers read as Windows-1252 too).
bool reads_as_cp1252(const std::string& label)
{
    static const char* const kLabels[] = {"windows-1252", "cp1252",     "x-cp1252", "iso-8859-1", "iso8859-1",
                                          "iso_8859-1",   "iso-ir-100", "latin1",   "l1",         "us-ascii",
                                          "ascii",        "ansi_x3.4-1968"};
    return std::find(std::begin(kLabels), std::end(kLabels), label) != std::end(kLabels);
}

// Whether the declared encoding is one the 8-bit reading takes as it is: UTF-8, or
// UTF-16 named by text whose bytes are plainly not UTF-16.
bool reads_as_utf8(const std::string& label)
{
    return label.empty() || label == "utf-8" || label == "utf8" || label.starts_with("utf-16") ||
           label == "unicode";
}

// The leading digits of s as an unsigned 32-bit value, saturating.
uint32_t leading_number(std::string_view s, int base)
{
    uint64_t v = 0;
    for (char ch : s) {
        int d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else break;
        v = v * base + d;
        if (v > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(v);
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// An element's name, in upper case.
std::string name_of(std::string_view written)
{
    std::string name(written);
    for (char& c : name) c = upper_ascii(c);
    return name;
}

// Whether written is name (upper case) without regard to case.
bool same_name(std::string_view written, std::string_view name)
{
    if (written.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (upper_ascii(written[i]) != name[i]) return false;
    return true;
}

// Values stand in double or single quotes, each closed by its own kind.
void read_attributes(std::string_view r, XNode& node, uint64_t* replaced)
{
    size_t off = 0;
    while (off < r.size()) {
        const size_t eq = r.find('=', off);
        if (eq == std::string_view::npos) return;
        const size_t q1 = r.find_first_of("\"'", eq + 1);
        if (q1 == std::string_view::npos) return;
        const size_t q2 = r.find(r[q1], q1 + 1);
        if (q2 == std::string_view::npos) return;
        node.attributes[trim(r.substr(off, eq - off))] =
            xml_unescape(std::string(r.substr(q1 + 1, q2 - q1 - 1)), replaced);
        off = q2 + 1;
    }
}

void append_text(const std::string& t, size_t from, size_t to, XNode& parent, uint64_t* replaced)
{
    if (to <= from) return;
    const std::string_view run(t.data() + from, to - from);
    if (run.find('&') == std::string_view::npos) parent.text.append(run);
    else parent.text += xml_unescape(std::string(run), replaced);
}

// The first place of what in t[from, end), or npos; never looks past end, so a block
// with an unclosed comment or tag costs only its own length.
size_t find_in(const std::string& t, std::string_view what, size_t from, size_t end)
{
    return std::string_view(t.data(), end).find(what, from);
}

// Skips a declaration that starts at p ("<!" other than a comment or CDATA): a
// document type's internal subset runs to its "]" and closing ">". Defines nothing.
size_t skip_declaration(const std::string& t, size_t p, size_t e)
{
    size_t q = p + 2;
    while (q < e && t[q] != '>' && t[q] != '[') {
        if (t[q] == '"' || t[q] == '\'') {
            const size_t close = find_in(t, std::string_view(&t[q], 1), q + 1, e);
            if (close == std::string::npos || close >= e) return e;
            q = close;
        }
        ++q;
    }
    if (q >= e) return e;
    if (t[q] == '>') return q + 1;
    const size_t close = find_in(t, "]", q, e);
    if (close == std::string::npos) return e;
    const size_t gt = find_in(t, ">", close, e);
    return gt == std::string::npos || gt >= e ? e : gt + 1;
}

// The name of the end tag whose "</" is at p and whose ">" is at gt.
std::string_view end_tag_name(const std::string& t, size_t p, size_t gt)
{
    size_t stop = p + 2;
    while (stop < gt && !is_separator(t[stop])) ++stop;
    return std::string_view(t.data() + p + 2, stop - (p + 2));
}

// The tags of the elements open around the level being read, outermost first.
using OpenTags = std::vector<const std::string*>;

XmlParse parse_level(const std::string& t, size_t& p, size_t e, XNode& parent, int depth, size_t& nodes_left,
                     OpenTags& open, uint64_t* replaced)
{
    while (p < e) {
        const size_t lt = find_in(t, "<", p, e);
        if (lt == std::string::npos || lt >= e) {
            append_text(t, p, e, parent, replaced);
            p = e;
            return XmlParse::Whole;
        }
        append_text(t, p, lt, parent, replaced);
        p = lt;
        const std::string_view rest(t.data() + p, e - p);
        if (rest.starts_with("<!--")) {
            const size_t close = find_in(t, "-->", p + 4, e);
            if (close == std::string::npos || close + 3 > e) {
                p = e;
                return XmlParse::Whole;
            }
            p = close + 3;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            const size_t close = find_in(t, "]]>", p + 9, e);
            if (close == std::string::npos || close + 3 > e) {
                p = e;
                return XmlParse::Whole;
            }
            parent.text.append(t, p + 9, close - (p + 9));
            p = close + 3;
            continue;
        }
        if (rest.starts_with("<!")) {
            p = skip_declaration(t, p, e);
            continue;
        }
        if (rest.starts_with("<?")) {
            const size_t close = find_in(t, "?>", p + 2, e);
            if (close == std::string::npos || close + 2 > e) {
                p = e;
                return XmlParse::Whole;
            }
            p = close + 2;
            continue;
        }
        if (rest.starts_with("</")) {
            const size_t gt = find_in(t, ">", p, e);
            if (gt == std::string::npos || gt >= e) {
                p = e;
                return XmlParse::Whole;
            }
            // An end tag closes only its own element; one of an element further out
            // closes the elements left open inside it, and any other is passed over.
            const std::string_view name = end_tag_name(t, p, gt);
            if (depth > 0 && same_name(name, parent.tag)) {
                p = gt + 1;
                parent.closed = true;
                return XmlParse::Whole;
            }
            const auto outer = [&](const std::string* tag) { return same_name(name, *tag); };
            if (depth > 1 && std::any_of(open.begin(), open.end() - 1, outer)) return XmlParse::Whole;
            p = gt + 1;
            continue;
        }
        const size_t gt = find_in(t, ">", p, e);
        if (gt == std::string::npos || gt >= e) {
            p = e;
            return XmlParse::Whole;
        }
        const bool self_closing = t[gt - 1] == '/' && gt - 1 > p;
        const std::string_view inner(t.data() + p + 1, (self_closing ? gt - 1 : gt) - (p + 1));
        if (nodes_left == 0) {
            p = e;
            return XmlParse::TooLarge;
        }
        --nodes_left;
        auto node = std::make_unique<XNode>();
        size_t sep = 0;
        while (sep < inner.size() && !is_separator(inner[sep])) ++sep;
        node->tag = name_of(inner.substr(0, sep));
        if (sep < inner.size()) read_attributes(inner.substr(sep), *node, replaced);
        node->begin = p;
        node->closed = self_closing;
        p = gt + 1;
        XNode& child = *node;
        parent.children.push_back(std::move(node));
        if (!self_closing) {
            if (depth >= kMaxXmlDepth) {
                parent.children.pop_back();
                p = e;
                return XmlParse::TooDeep;
            }
            open.push_back(&child.tag);
            const XmlParse inner_end = parse_level(t, p, e, child, depth + 1, nodes_left, open, replaced);
            open.pop_back();
            if (inner_end != XmlParse::Whole) {
                parent.children.pop_back();
                return inner_end;
            }
        }
        child.end = p;
    }
    return XmlParse::Whole;
}

}

namespace {

bool utf8_mark(const unsigned char* b, size_t n) { return n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF; }

}

std::string decode_tally_bytes(const std::string& bytes, TallyDecoding* report)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    TallyDecoding seen;
    std::string text;
    bool big = false;
    if (const size_t start = utf16_start(bytes, big); start != std::string::npos) {
        Utf8Out out(n / 2);
        Utf16Decoder d(out, big);
        if (n > start) d.feed(b + start, n - start);
        d.finish();
        seen.replaced = out.replaced();
        text = out.take();
    } else {
        const size_t from = utf8_mark(b, n) ? 3 : 0;
        const std::string label = declared_encoding(b + from, n - from);
        Utf8Out out(n);
        EightBitDecoder d(out, reads_as_cp1252(label));
        d.feed(b + from, n - from);
        d.finish();
        d.report(seen);
        if (!reads_as_cp1252(label) && !reads_as_utf8(label)) seen.unread_encoding = label;
        text = out.take();
    }
    if (report) *report = seen;
    return text;
}

std::vector<std::string> decoding_issues(const TallyDecoding& d)
{
    std::vector<std::string> issues;
    if (!d.unread_encoding.empty())
        issues.push_back("The file declares the encoding '" + d.unread_encoding +
                         "', which is not read: its text was read as UTF-8");
    if (d.strays != 0 && d.multibyte != 0) {
        std::string issue = std::to_string(d.strays) + " byte(s) that are not valid UTF-8 were read as Windows-1252";
        if (!d.stray_lines.empty()) {
            issue += d.stray_lines.size() == 1 ? ", at line " : ", at lines ";
            for (size_t i = 0; i < d.stray_lines.size(); ++i)
                issue += (i == 0 ? "" : ", ") + std::to_string(d.stray_lines[i]);
            if (d.stray_line_count > d.stray_lines.size())
                issue += " and " + std::to_string(d.stray_line_count - d.stray_lines.size()) + " more line(s)";
        }
        issues.push_back(issue);
    }
    if (d.replaced != 0)
        issues.push_back(std::to_string(d.replaced) + " character(s) that are not valid text were replaced by U+FFFD");
    return issues;
}

namespace {

// The decoded text of the file at path, or with a file to write, "" and the text in it.
// Either way the file is read a piece at a time in one pass, so its bytes never stand in
// memory whole.
std::string decode_file(const std::string& path, std::FILE* sink, const std::string* sink_path, TallyDecoding* report)
{
    const uint64_t bound = sink ? kMaxTallyFileStreamed : kMaxTallyFileBytes;
    const std::string too_large =
        path + " is too large for a Tally import (over " + std::to_string(bound >> 30) + " GB)";
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), ec);
    if (!ec && size > bound) throw std::runtime_error(too_large);
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + path);

    std::vector<char> piece(1 << 20);
    auto bytes = [&](size_t from) { return reinterpret_cast<const unsigned char*>(piece.data()) + from; };
    uint64_t total = 0;
    // Reads the next piece after the offset bytes kept at the front; answers the bytes held.
    auto read_piece = [&](size_t offset) {
        in.read(piece.data() + offset, static_cast<std::streamsize>(piece.size() - offset));
        if (in.bad()) throw std::runtime_error("Cannot open " + path);
        const size_t got = static_cast<size_t>(in.gcount());
        total += got;
        if (total > bound) throw std::runtime_error(too_large);
        return offset + got;
    };
    size_t got = read_piece(0);
    const std::string head(piece.data(), std::min<size_t>(got, 4));
    bool big = false;
    const size_t start = utf16_start(head, big);
    const size_t size_hint = ec ? got : static_cast<size_t>(size);
    TallyDecoding seen;

    if (start == std::string::npos) {
        const size_t mark = utf8_mark(bytes(0), got) ? 3 : 0;
        const std::string label = declared_encoding(bytes(mark), got - mark);
        Utf8Out out(size_hint, sink, sink_path);
        EightBitDecoder decoder(out, reads_as_cp1252(label));
        for (size_t skip = mark; got > 0; skip = 0) {
            decoder.feed(bytes(skip), got - skip);
            got = in ? read_piece(0) : 0;
        }
        decoder.finish();
        decoder.report(seen);
        if (!reads_as_cp1252(label) && !reads_as_utf8(label)) seen.unread_encoding = label;
        if (report) *report = seen;
        return out.take();
    }
    Utf8Out out(size_hint / 2, sink, sink_path);
    Utf16Decoder decoder(out, big);
    size_t skip = start;
    while (true) {
        const size_t whole = (got - skip) & ~size_t(1);
        decoder.feed(bytes(skip), whole);
        const size_t left = got - skip - whole; // an odd byte waits for its partner
        if (left) piece[0] = piece[skip + whole];
        skip = 0;
        if (!in) break;
        got = read_piece(left);
        if (got == left) break;
    }
    decoder.finish();
    seen.replaced = out.replaced();
    if (report) *report = seen;
    return out.take();
}

}

std::string read_tally_file(const std::string& path, TallyDecoding* report)
{
    return decode_file(path, nullptr, nullptr, report);
}

TallyDecoding decode_tally_file(const std::string& path, const std::string& out_path)
{
    const int fd = create_private(out_path);
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        throw std::runtime_error("Cannot write " + out_path);
    }
    TallyDecoding seen;
    try {
        decode_file(path, file, &out_path, &seen);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    if (std::fclose(file) != 0) throw std::runtime_error("Cannot write " + out_path);
    return seen;
}

std::string xml_unescape(const std::string& s, uint64_t* replaced)
{
    if (s.find('&') == std::string::npos) return s;
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] != '&') {
            out += s[i++];
            continue;
        }
        // The name between "&" and ";" is at most 9 bytes long.
        const size_t semi = std::string_view(s).substr(0, std::min(s.size(), i + 11)).find(';', i);
        if (semi == std::string::npos) {
            out += s[i++];
            continue;
        }
        const std::string_view name(s.data() + i + 1, semi - i - 1);
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (name.starts_with('#')) {
            const bool hex = name.size() > 1 && (name[1] == 'x' || name[1] == 'X');
            const uint32_t cp = leading_number(name.substr(hex ? 2 : 1), hex ? 16 : 10);
            if (noncharacter(cp) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                append_utf8(out, 0xFFFD);
                if (replaced) ++*replaced;
            } else if (!dropped_control(cp)) {
                append_utf8(out, cp);
            }
        } else {
            out.append(s, i, semi - i + 1);
        }
        i = semi + 1;
    }
    return out;
}

XmlParse parse_xml_nodes(const std::string& text, size_t& pos, size_t end, XNode& parent, size_t max_nodes,
                         uint64_t* replaced)
{
    if (end > text.size()) end = text.size();
    OpenTags open;
    return parse_level(text, pos, end, parent, 0, max_nodes, open, replaced);
}

namespace {

// Bytes that decide what a "<" begins: "<![CDATA[", or "</" and the longest name looked for.
constexpr size_t kDecided = 24;

}

TagWalk::TagWalk(const std::string& t, size_t from, size_t end)
    : m_t(t), m_p(from), m_end(std::min(end, t.size())), m_cut(m_end)
{
}

size_t TagWalk::stop(size_t at, std::string_view close)
{
    m_cut = at;
    m_cut_close = close;
    m_p = m_end;
    return std::string::npos;
}

size_t TagWalk::next()
{
    while (m_p < m_end) {
        const void* found = std::memchr(m_t.data() + m_p, '<', m_end - m_p);
        if (!found) break;
        const size_t lt = static_cast<const char*>(found) - m_t.data();
        // Most tags are plain start or end tags, decided by their second character.
        if (m_end - lt >= kDecided && m_t[lt + 1] != '!' && m_t[lt + 1] != '?') {
            m_p = lt + 1;
            return lt;
        }
        const std::string_view rest(m_t.data() + lt, m_end - lt);
        if (rest.size() < kDecided && rest.find('>') == std::string_view::npos) return stop(lt, "");
        for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"<!--", "-->"},
                                          {"<![CDATA[", "]]>"},
                                          {"<?", "?>"}}) {
            if (!rest.starts_with(open)) continue;
            const size_t end = find_in(m_t, close, lt + open.size(), m_end);
            if (end == std::string::npos) return stop(lt, close);
            m_p = end + close.size();
            break;
        }
        if (m_p > lt) continue;
        if (rest.starts_with("<!")) {
            const size_t after = skip_declaration(m_t, lt, m_end);
            if (after >= m_end) return stop(lt, ">");
            m_p = after;
            continue;
        }
        m_p = lt + 1;
        return lt;
    }
    m_p = m_end;
    m_cut = m_end;
    m_cut_close = {};
    return std::string::npos;
}

bool TagWalk::is(size_t at, std::string_view name) const
{
    const size_t after = at + 1 + name.size();
    if (after >= m_end || !same_name(std::string_view(m_t.data() + at + 1, name.size()), name)) return false;
    const char c = m_t[after];
    return c == '>' || c == '/' || is_separator(c);
}

bool NameLess::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return upper_ascii(x) < upper_ascii(y); });
}

std::vector<const XNode*> XNode::children_named(const std::string& t) const
{
    std::vector<const XNode*> out;
    for (const auto& c : children)
        if (c->tag == t) out.push_back(c.get());
    return out;
}

const XNode* XNode::first_child(const std::string& t) const
{
    for (const auto& c : children)
        if (c->tag == t) return c.get();
    return nullptr;
}

std::string XNode::child_text(const std::string& t) const
{
    const XNode* c = first_child(t);
    return c ? trim(c->text) : std::string();
}

std::string XNode::master_name() const
{
    if (auto it = attributes.find("NAME"); it != attributes.end() && !it->second.empty()) return trim(it->second);
    if (const XNode* list = first_child("NAME.LIST"))
        if (const XNode* name = list->first_child("NAME")) return trim(name->text);
    return child_text("NAME");
}

namespace {

void cut_texts(XNode& node, std::vector<std::string>& cut)
{
    auto note = [&cut](const std::string& what) {
        if (std::find(cut.begin(), cut.end(), what) == cut.end()) cut.push_back(what);
    };
    if (cut_to_text_limit(node.text)) note(node.tag);
    for (auto& [name, value] : node.attributes)
        if (cut_to_text_limit(value)) note(name);
    for (auto& child : node.children) cut_texts(*child, cut);
}

}

std::vector<std::string> cut_long_texts(XNode& node)
{
    std::vector<std::string> cut;
    cut_texts(node, cut);
    return cut;
}
