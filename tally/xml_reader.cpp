// The Tally XML reader: byte decoding, entity references and the element tree.
#include "tally/xml_reader.h"

#include "core/file_ops.h"
#include "platform/memory.h"
#include "util/text.h"
#include "util/utf16.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

bool dropped_control(uint32_t c) { return c < 32 && c != 9 && c != 10 && c != 13; }

// Whether bytes[from, n) is well-formed UTF-8 (no overlong forms, surrogates or values
// above U+10FFFF).
bool valid_utf8(const std::string& bytes, size_t from)
{
    const size_t n = bytes.size();
    size_t i = from;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0, min = 0;
        if ((c & 0xE0) == 0xC0) len = 2, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0) len = 3, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0) len = 4, cp = c & 0x07, min = 0x10000;
        else return false;
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char d = static_cast<unsigned char>(bytes[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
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
};

std::string decode_8bit(const std::string& bytes, size_t from)
{
    const bool utf8 = valid_utf8(bytes, from);
    Utf8Out out(utf8 ? bytes.size() : bytes.size() + bytes.size() / 2);
    for (size_t i = from; i < bytes.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (dropped_control(c)) continue;
        if (c < 0x80 || utf8) {
            out.byte(static_cast<char>(c));
        } else {
            const char32_t cp = cp1252_code(c);
            out.code_point(cp ? cp : 0xFFFD);
        }
    }
    return out.take();
}

// UTF-16LE units to UTF-8, fed in pieces of whole units; a high surrogate at the end of
// one piece waits for the next.
class Utf16Decoder {
public:
    explicit Utf16Decoder(Utf8Out& out) : m_out(out) {}

    void feed(const unsigned char* b, size_t n)
    {
        for (size_t i = 0; i + 1 < n; i += 2) {
            const uint32_t u = static_cast<uint32_t>(b[i]) | (static_cast<uint32_t>(b[i + 1]) << 8);
            if (m_high) {
                const uint32_t high = m_high;
                m_high = 0;
                if (u >= 0xDC00 && u <= 0xDFFF) {
                    m_out.code_point(0x10000 + ((high - 0xD800) << 10) + (u - 0xDC00));
                    continue;
                }
                m_out.code_point(0xFFFD); // a high surrogate without its partner
            }
            if (u < 0x80) {
                if (!dropped_control(u)) m_out.byte(static_cast<char>(u));
            } else if (u >= 0xD800 && u <= 0xDBFF) {
                m_high = u;
            } else {
                m_out.code_point(u); // a lone low surrogate becomes U+FFFD there
            }
        }
    }
    void finish()
    {
        if (m_high) m_out.code_point(0xFFFD);
        m_high = 0;
    }

private:
    Utf8Out& m_out;
    uint32_t m_high = 0;
};

std::string decode_utf16(const std::string& bytes, size_t from)
{
    Utf8Out out(bytes.size() / 2);
    Utf16Decoder d(out);
    if (bytes.size() > from) d.feed(reinterpret_cast<const unsigned char*>(bytes.data()) + from, bytes.size() - from);
    d.finish();
    return out.take();
}

// Where UTF-16 text starts in a file's first bytes, or npos for 8-bit text.
size_t utf16_start(const std::string& head)
{
    const size_t n = head.size();
    auto at = [&](size_t i) { return static_cast<unsigned char>(head[i]); };
    if (n >= 2 && at(0) == 0xFF && at(1) == 0xFE) return 2;
    if (n >= 4 && at(1) == 0 && at(3) == 0) return at(0) == 0xFF ? 2 : 0;
    return std::string::npos;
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

void read_attributes(std::string_view r, XNode& node)
{
    size_t off = 0;
    while (off < r.size()) {
        const size_t eq = r.find('=', off);
        if (eq == std::string_view::npos) return;
        const size_t q1 = r.find('"', eq + 1);
        if (q1 == std::string_view::npos) return;
        const size_t q2 = r.find('"', q1 + 1);
        if (q2 == std::string_view::npos) return;
        node.attributes[trim(r.substr(off, eq - off))] = xml_unescape(std::string(r.substr(q1 + 1, q2 - q1 - 1)));
        off = q2 + 1;
    }
}

void append_text(const std::string& t, size_t from, size_t to, XNode& parent)
{
    if (to <= from) return;
    const std::string_view run(t.data() + from, to - from);
    if (run.find('&') == std::string_view::npos) parent.text.append(run);
    else parent.text += xml_unescape(std::string(run));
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

bool parse_level(const std::string& t, size_t& p, size_t e, XNode& parent, int depth)
{
    while (p < e) {
        const size_t lt = find_in(t, "<", p, e);
        if (lt == std::string::npos || lt >= e) {
            append_text(t, p, e, parent);
            p = e;
            return true;
        }
        append_text(t, p, lt, parent);
        p = lt;
        const std::string_view rest(t.data() + p, e - p);
        if (rest.starts_with("<!--")) {
            const size_t close = find_in(t, "-->", p + 4, e);
            if (close == std::string::npos || close + 3 > e) {
                p = e;
                return true;
            }
            p = close + 3;
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            const size_t close = find_in(t, "]]>", p + 9, e);
            if (close == std::string::npos || close + 3 > e) {
                p = e;
                return true;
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
                return true;
            }
            p = close + 2;
            continue;
        }
        if (rest.starts_with("</")) {
            const size_t gt = find_in(t, ">", p, e);
            p = gt == std::string::npos || gt >= e ? e : gt + 1;
            return true;
        }
        const size_t gt = find_in(t, ">", p, e);
        if (gt == std::string::npos || gt >= e) {
            p = e;
            return true;
        }
        const bool self_closing = t[gt - 1] == '/' && gt - 1 > p;
        const std::string_view inner(t.data() + p + 1, (self_closing ? gt - 1 : gt) - (p + 1));
        auto node = std::make_unique<XNode>();
        size_t sep = 0;
        while (sep < inner.size() && !is_separator(inner[sep])) ++sep;
        node->tag.assign(inner.substr(0, sep));
        if (sep < inner.size()) read_attributes(inner.substr(sep), *node);
        node->begin = p;
        p = gt + 1;
        XNode& child = *node;
        parent.children.push_back(std::move(node));
        if (!self_closing) {
            if (depth >= kMaxXmlDepth) {
                parent.children.pop_back();
                p = e;
                return false;
            }
            if (!parse_level(t, p, e, child, depth + 1)) {
                parent.children.pop_back();
                return false;
            }
        }
        child.end = p;
    }
    return true;
}

}

std::string decode_tally_bytes(const std::string& bytes)
{
    if (const size_t start = utf16_start(bytes); start != std::string::npos) return decode_utf16(bytes, start);
    const size_t n = bytes.size();
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const bool bom = n >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF;
    return decode_8bit(bytes, bom ? 3 : 0);
}

namespace {

// The decoded text of the file at path, or with a file to write, "" and the text in it.
std::string decode_file(const std::string& path, std::FILE* sink, const std::string* sink_path)
{
    const std::string too_large = path + " is too large for a Tally import (over 1 GB)";
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), ec);
    if (!ec && size > kMaxTallyFileBytes) throw std::runtime_error(too_large);
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open " + path);

    // UTF-16 text, as Tally writes it, is decoded piece by piece, so the raw bytes never
    // stand in memory whole; 8-bit text is read whole, its UTF-8 validity decides how.
    std::vector<char> piece(1 << 20);
    auto read_piece = [&](size_t offset) {
        in.read(piece.data() + offset, static_cast<std::streamsize>(piece.size() - offset));
        if (in.bad()) throw std::runtime_error("Cannot open " + path);
        return offset + static_cast<size_t>(in.gcount());
    };
    uint64_t total = 0;
    size_t got = read_piece(0);
    total += got;
    const std::string head(piece.data(), std::min<size_t>(got, 4));
    const size_t start = utf16_start(head);
    if (start == std::string::npos) {
        std::string bytes(piece.data(), got);
        while (got > 0 && in) {
            got = read_piece(0);
            bytes.append(piece.data(), got);
            if (bytes.size() > kMaxTallyFileBytes) throw std::runtime_error(too_large);
        }
        if (!sink) return decode_tally_bytes(bytes);
        Utf8Out out(0, sink, sink_path);
        out.text(decode_tally_bytes(bytes));
        return out.take();
    }
    Utf8Out out(ec ? got / 2 : static_cast<size_t>(size / 2), sink, sink_path);
    Utf16Decoder decoder(out);
    size_t skip = start;
    while (true) {
        const size_t whole = (got - skip) & ~size_t(1);
        decoder.feed(reinterpret_cast<const unsigned char*>(piece.data()) + skip, whole);
        const size_t left = got - skip - whole; // an odd byte waits for its partner
        if (left) piece[0] = piece[skip + whole];
        skip = 0;
        if (!in) break;
        got = read_piece(left);
        total += got - left;
        if (total > kMaxTallyFileBytes) throw std::runtime_error(too_large);
        if (got == left) break;
    }
    decoder.finish();
    return out.take();
}

}

std::string read_tally_file(const std::string& path) { return decode_file(path, nullptr, nullptr); }

void decode_tally_file(const std::string& path, const std::string& out_path)
{
    const int fd = create_private(out_path);
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        throw std::runtime_error("Cannot write " + out_path);
    }
    try {
        decode_file(path, file, &out_path);
    } catch (...) {
        std::fclose(file);
        throw;
    }
    if (std::fclose(file) != 0) throw std::runtime_error("Cannot write " + out_path);
}

std::string xml_unescape(const std::string& s)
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
            if (!dropped_control(cp)) append_utf8(out, cp);
        } else {
            out.append(s, i, semi - i + 1);
        }
        i = semi + 1;
    }
    return out;
}

bool parse_xml_nodes(const std::string& text, size_t& pos, size_t end, XNode& parent)
{
    if (end > text.size()) end = text.size();
    return parse_level(text, pos, end, parent, 0);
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
