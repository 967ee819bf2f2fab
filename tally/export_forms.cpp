// The text forms of the Tally import files (see export_forms.h).
#include "tally/export_forms.h"

#include "core/books.h"
#include "core/file_ops.h"

#include <charconv>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// Turns book values into the text of the import files and carries that text to disk. Escaping
// passes each non-ASCII sequence through utf8_length, and what that refuses is measured by
// bad_length and replaced. TallyFile gathers text in a buffer, flushes it to a temporary file and
// renames that file on commit. A null m_file marks a file already committed or failed, after which
// put and commit raise the error.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the well-formed UTF-8 sequence at s[i] that XML may hold, or 0.
size_t utf8_length(std::string_view s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra;
    char32_t cp;
    if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; extra = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; extra = 3; }
    else return 0;
    // i + extra is the index of the last byte needed, so a sequence cut off by the end of the text
    // is refused.
    if (i + extra >= s.size()) return 0;
    for (size_t j = 1; j <= extra; ++j) {
        const unsigned char b = static_cast<unsigned char>(s[i + j]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by the count of continuation bytes, this refuses overlong forms: C0 AF decodes to
    // 0x2F, below the 0x80 a two-byte sequence must reach.
    static constexpr char32_t min_for[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    if (cp == 0xFFFE || cp == 0xFFFF) return 0; // not characters of XML
    return extra + 1;
}

// How many bytes a bad sequence at s[i] stands for: its lead byte and the continuation
// bytes that follow it, at most as many as the lead byte promised.
size_t bad_length(std::string_view s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t extra = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    // The result is at least 1, so the escaping loop moves on. E2 82 followed by "A" counts 2: one
    // replacement character, and the "A" is kept.
    size_t n = 1;
    while (n <= extra && i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
    return n;
}

std::string unit_symbol(const Books& books, int64_t item)
{
    // An unknown item or unit gives an empty symbol, so a rate then ends in a bare "/".
    const Item* it = books.item_by_id(item);
    if (!it) return {};
    const Unit* u = books.unit_by_id(it->unit);
    return u ? u->symbol : std::string();
}

}

std::string tally_xml_escape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Both quote marks are escaped as well, so the result fits inside an attribute value as
        // well as between tags.
        if (c < 0x80) {
            switch (c) {
            case '"': out += "&quot;"; break;
            case '&': out += "&amp;"; break;
            case '\'': out += "&apos;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            default:
                if (c >= 0x20 || c == '\t' || c == '\n' || c == '\r') out += static_cast<char>(c);
            }
            ++i;
            continue;
        }
        if (const size_t n = utf8_length(text, i)) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += kReplacement;
            i += bad_length(text, i);
        }
    }
    return out;
}

std::string tally_amount(int64_t paise)
{
    // Negating as unsigned keeps the lowest int64_t defined, where -paise would overflow.
    const uint64_t magnitude = paise < 0 ? uint64_t(0) - static_cast<uint64_t>(paise) : static_cast<uint64_t>(paise);
    std::string out = paise > 0 ? "-" : "";
    out += std::to_string(magnitude / 100);
    const unsigned rest = static_cast<unsigned>(magnitude % 100);
    out += '.';
    // Both digits are written one by one to keep the leading zero: 5 paise is "-0.05", and -5 is
    // "0.05".
    out += static_cast<char>('0' + rest / 10);
    out += static_cast<char>('0' + rest % 10);
    return out;
}

std::string tally_decimal(double value)
{
    if (!std::isfinite(value)) return "0";
    // The largest double has 309 digits before the point; with sign, point and four decimals it
    // still fits.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 4);
    if (r.ec != std::errc()) return "0";
    std::string out(buf, r.ptr);
    // The point stops the trimming: "10.0000" shrinks to "10." and then "10", never to "1".
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') out.pop_back();
        if (out.back() == '.') out.pop_back();
    }
    // A small negative such as -0.00001 rounds to "-0.0000" and is trimmed to "-0".
    if (out == "-0") out = "0";
    return out;
}

std::string tally_qty_unit(const Books& books, int64_t item, double qty)
{
    return " " + tally_decimal(qty) + " " + tally_xml_escape(unit_symbol(books, item));
}

std::string tally_rate_unit(const Books& books, int64_t item, double rate)
{
    return tally_decimal(rate) + "/" + tally_xml_escape(unit_symbol(books, item));
}

std::string xml_element(std::string_view tag, std::string_view value)
{
    std::string out;
    out.reserve(tag.size() * 2 + value.size() + 5);
    out += '<';
    out += tag;
    out += '>';
    out += value;
    out += "</";
    out += tag;
    out += '>';
    return out;
}

std::string tally_message(std::string_view record)
{
    std::string out = "<TALLYMESSAGE xmlns:UDF=\"TallyUDF\">\n";
    out += record;
    out += "\n</TALLYMESSAGE>\n";
    return out;
}

std::string tally_envelope_head(std::string_view report, std::string_view company)
{
    // Leaves REQUESTDATA, IMPORTDATA, BODY and ENVELOPE open for tally_envelope_tail to close. The
    // report name goes in unescaped, the company name escaped.
    std::string out = "<ENVELOPE>\n<HEADER><TALLYREQUEST>Import Data</TALLYREQUEST></HEADER>\n<BODY><IMPORTDATA>\n"
                      "<REQUESTDESC><REPORTNAME>";
    out += report;
    out += "</REPORTNAME><STATICVARIABLES><SVCURRENTCOMPANY>";
    out += tally_xml_escape(company);
    out += "</SVCURRENTCOMPANY></STATICVARIABLES></REQUESTDESC>\n<REQUESTDATA>\n";
    return out;
}

std::string_view tally_envelope_tail() { return "</REQUESTDATA>\n</IMPORTDATA></BODY>\n</ENVELOPE>\n"; }

std::string tally_envelope(std::string_view report, std::string_view company, std::string_view body)
{
    std::string out = tally_envelope_head(report, company);
    out += body;
    out += tally_envelope_tail();
    return out;
}

// ---- TallyFile

namespace {
constexpr size_t kBufferSize = 1 << 16;
}

TallyFile::TallyFile(std::string path) : m_path(std::move(path))
{
    // A name of this process's own, which the next start removes should the program be
    // killed while it writes; two copies exporting the same company never share one.
    static std::atomic<unsigned> serial{0};
    m_tmp = temporary_name(m_path, serial++);
    m_file = std::fopen(m_tmp.c_str(), "wb");
    if (!m_file) throw std::runtime_error("Cannot write " + m_path);
    m_buffer.reserve(kBufferSize);
}

TallyFile::~TallyFile()
{
    // Still open here means never committed: the buffered text is dropped and the temporary file
    // removed.
    if (!m_file) return;
    std::fclose(m_file);
    std::remove(m_tmp.c_str());
}

void TallyFile::put(std::string_view text)
{
    if (!m_file) fail();
    // The piece is added before the size is tested, so the buffer may pass kBufferSize and a long
    // piece goes out whole.
    m_buffer.append(text);
    if (m_buffer.size() >= kBufferSize) flush();
}

void TallyFile::flush()
{
    if (m_buffer.empty()) return;
    if (std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) != m_buffer.size()) fail();
    m_buffer.clear();
}

void TallyFile::fail()
{
    if (m_file) {
        std::fclose(m_file);
        // Cleared before the throw so that the destructor does not close the file a second time.
        m_file = nullptr;
        std::remove(m_tmp.c_str());
    }
    throw std::runtime_error("Cannot write " + m_path);
}

void TallyFile::commit()
{
    if (!m_file) fail();
    flush();
    // fclose writes out what stdio still holds, so its failure counts as a failed write and
    // prevents the rename. The handle is gone either way, hence the null before the test.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    if (!closed || std::rename(m_tmp.c_str(), m_path.c_str()) != 0) {
        std::remove(m_tmp.c_str());
        throw std::runtime_error("Cannot write " + m_path);
    }
}
