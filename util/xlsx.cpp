// XLSX sheet reader. Each part is searched as text once, front to back; the
// whole archive is unpacked in memory first. Row and column numbers from the
// file are held to Excel's own limits and the grid to xlsx_max_cells cells and
// xlsx_max_text bytes of text, so a hostile sheet fails with a message instead
// of exhausting memory.
#include "util/xlsx.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <functional>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "util/zip.h"

namespace {

constexpr auto npos = std::string_view::npos;

// C atoi without its undefined overflow: leading white space, a sign, digits;
// saturates instead of wrapping.
long to_long(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        if (v > (std::numeric_limits<long>::max() - 9) / 10) {
            v = std::numeric_limits<long>::max();
            break;
        }
        v = v * 10 + (s[i] - '0');
    }
    return neg ? -v : v;
}

// C strtod of the leading number, independent of the locale.
double to_double(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
    double v = 0;
    auto r = std::from_chars(s.data() + i, s.data() + s.size(), v);
    if (r.ec == std::errc::result_out_of_range) {
        std::string_view rest = s.substr(i);
        bool tiny = rest.find("e-") != npos || rest.find("E-") != npos;
        v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        v = 0;
    }
    return neg ? -v : v;
}

// Numbers tidied to their shortest form: whole numbers in plain digits,
// others as "%.10g" would write them.
std::string tidy_number(const std::string& raw)
{
    if (raw.find_first_of(".eE") == std::string::npos) return raw;
    double v = to_double(raw);
    char buf[64];
    std::to_chars_result r;
    if (std::floor(v) == v && v > -1e15 && v < 1e15)
        r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
    else
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 10);
    return std::string(buf, r.ptr);
}

void put_utf8(std::string& out, unsigned long c)
{
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// The code point of a numeric reference name ("#123", "#x7B"); false when the
// name is not one, or names no Unicode code point.
bool char_ref(std::string_view name, unsigned long& c)
{
    if (name.size() < 2 || name[0] != '#') return false;
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return false;
    c = 0;
    for (char ch : digits) {
        unsigned d;
        if (ch >= '0' && ch <= '9') d = ch - '0';
        else if (hex && ch >= 'a' && ch <= 'f') d = ch - 'a' + 10;
        else if (hex && ch >= 'A' && ch <= 'F') d = ch - 'A' + 10;
        else return false;
        c = c * (hex ? 16 : 10) + d;
        if (c > 0x10FFFF) return false;
    }
    return true;
}

struct Styles {
    std::vector<std::string> words;  // the distinct unit words of the custom formats
    std::vector<int> units;          // per cell style, its word in words, -1 for none
    std::vector<bool> dates;         // per cell style, whether its format shows a date

    bool date(long style) const
    {
        return style >= 0 && static_cast<std::size_t>(style) < dates.size() && dates[static_cast<std::size_t>(style)];
    }

    const std::string* unit(long style) const
    {
        if (style < 1 || static_cast<std::size_t>(style) >= units.size()) return nullptr;
        int w = units[static_cast<std::size_t>(style)];
        return w < 0 || words[static_cast<std::size_t>(w)].empty() ? nullptr : &words[static_cast<std::size_t>(w)];
    }
};

Styles read_styles(const std::map<std::string, std::string>& entries)
{
    Styles st;
    auto it = entries.find("xl/styles.xml");
    if (it == entries.end()) return st;
    std::string_view xml = it->second;
    std::map<long, std::string> formats;
    for (std::size_t p = 0;;) {
        std::size_t i = xml.find("<numFmt ", p);
        if (i == npos) break;
        std::size_t gt = xml.find('>', i);
        if (gt == npos) break;
        std::string_view tag = xml.substr(i, gt - i + 1);
        formats[to_long(xlsx_attr(tag, "numFmtId"))] = xlsx_attr(tag, "formatCode");
        p = gt + 1;
    }
    // Styles refer to their format's word, so a long word is held once.
    std::map<long, int> word_of;
    for (const auto& [id, code] : formats) {
        word_of[id] = static_cast<int>(st.words.size());
        st.words.push_back(xlsx_format_unit(code));
    }

    std::size_t a = xml.find("<cellXfs");
    if (a == npos) return st;
    std::size_t b = xml.find("</cellXfs>", a);
    if (b == npos) return st;
    // Each tag is read up to its ">" but never past the next "<", so every
    // search stays within the stretch up to the next tag.
    std::string_view xfs = xml.substr(a, b - a);
    for (std::size_t i = xfs.find("<xf "); i != npos;) {
        std::size_t next = xfs.find('<', i + 1);
        std::string_view tag = xfs.substr(i, next == npos ? npos : next - i);
        std::size_t gt = tag.find('>');
        if (gt != npos) tag = tag.substr(0, gt + 1);
        const long id = to_long(xlsx_attr(tag, "numFmtId"));
        auto w = word_of.find(id);
        st.units.push_back(w == word_of.end() ? -1 : w->second);
        auto f = formats.find(id);
        st.dates.push_back(xlsx_format_is_date(id, f == formats.end() ? std::string_view() : f->second));
        i = next == npos ? npos : xfs.find("<xf ", next);
    }
    return st;
}

[[noreturn]] void unreadable() { throw std::runtime_error("The sheet could not be read"); }

struct Grid {
    XlsxRows rows;
    std::vector<XlsxCell>* dates = nullptr;   // where the date cells go, when asked for
    std::vector<XlsxCell>* unvalued = nullptr; // where formula cells without a kept value go
    long cells = 0;
    std::size_t text = 0;  // bytes of text held by the cells

    [[noreturn]] static void too_large() { throw std::runtime_error("The sheet could not be read (too large)"); }

    // Refuses before a text of n bytes is made when it could not be held.
    void need(std::size_t n) const
    {
        if (n > xlsx_max_text - text) too_large();
    }

    void put(std::vector<std::string>& row, std::size_t index, std::string value)
    {
        if (index >= row.size()) {
            cells += static_cast<long>(index + 1 - row.size());
            if (cells > xlsx_max_cells) too_large();
            row.resize(index + 1);
        }
        text -= row[index].size();
        need(value.size());
        text += value.size();
        row[index] = std::move(value);
    }
};

// The cells of one row's content into row.
// The shared strings of a workbook, end to end in one text: a string costs four bytes
// beside its text, so two million of them stay small.
struct SharedStrings {
    std::string text;
    std::vector<std::uint32_t> ends;

    std::size_t size() const { return ends.size(); }
    std::string_view at(std::size_t k) const
    {
        const std::size_t from = k == 0 ? 0 : ends[k - 1];
        return std::string_view(text).substr(from, ends[k] - from);
    }
    void add(const std::string& s)
    {
        if (ends.size() >= static_cast<std::size_t>(xlsx_max_cells) || s.size() > xlsx_max_text - text.size())
            Grid::too_large();
        text += s;
        ends.push_back(static_cast<std::uint32_t>(text.size()));
    }
};

// Hands a part's XML, as it is unpacked, to `take` in stretches that end after a whole
// element (`close` for elements with a body); take returns how much it used. An element
// longer than max_element fails as too large.
class ElementFeed {
public:
    ElementFeed(std::size_t max_element, std::function<std::size_t(std::string_view, bool last)> take)
        : m_max(max_element), m_take(std::move(take))
    {
    }
    void operator()(std::string_view piece)
    {
        m_pending.append(piece);
        m_pending.erase(0, m_take(m_pending, false));
        if (m_pending.size() > m_max) Grid::too_large();
    }
    void finish() { m_take(m_pending, true); }

private:
    std::size_t m_max;
    std::function<std::size_t(std::string_view, bool)> m_take;
    std::string m_pending;
};

// The whole elements from the start of xml ("<si ...>...</si>"): calls one(element) for
// each and returns where the unused rest begins. The last stretch gives all that is left.
std::size_t whole_elements(std::string_view xml, bool last, std::string_view open, std::string_view close,
                           const std::function<void(std::string_view)>& one)
{
    std::size_t p = 0;
    for (;;) {
        std::size_t i = xml.find(open, p);
        if (i == npos) {
            // Keep a tail that may be the start of the next opening tag.
            return last ? xml.size() : std::max(p, xml.size() > open.size() ? xml.size() - open.size() : 0);
        }
        std::size_t e = xml.find(close, i);
        if (e == npos) return last ? xml.size() : i;
        one(xml.substr(i, e - i));
        p = e + close.size();
    }
}

void read_cells(std::string_view content, long row_index, Grid& grid, const SharedStrings& shared,
                const Styles& styles)
{
    std::vector<std::string>& row = grid.rows[static_cast<std::size_t>(row_index)];
    std::size_t p = 0;
    for (;;) {
        std::size_t i = content.find("<c", p);
        if (i == npos) return;
        if (i + 2 < content.size() && content[i + 2] != ' ' && content[i + 2] != '>') {
            p = i + 2;
            continue;
        }
        // A tag without ">" or a cell without "</c>" ends the row: the rest is its content.
        bool last = false;
        std::string_view tag, body;
        std::size_t gt = content.find('>', i);
        if (gt == npos) {
            tag = body = content.substr(i);
            last = true;
        } else {
            tag = content.substr(i, gt - i + 1);
            if (tag.size() >= 2 && tag[tag.size() - 2] == '/') {
                p = gt + 1;
            } else {
                std::size_t end = content.find("</c>", gt + 1);
                if (end == npos) {
                    body = content.substr(gt + 1);
                    last = true;
                } else {
                    body = content.substr(gt + 1, end - gt - 1);
                    p = end + 4;
                }
            }
        }

        std::string ref = xlsx_attr(tag, "r");
        std::string type = xlsx_attr(tag, "t");
        long style = to_long(xlsx_attr(tag, "s"));
        long col = 0;
        for (char ch : ref) {
            if (ch < 'A' || ch > 'Z') break;
            col = col * 26 + (ch - 'A' + 1);
            if (col > xlsx_max_columns) unreadable();
        }
        std::size_t index = col > 0 ? static_cast<std::size_t>(col - 1) : row.size();
        if (index >= static_cast<std::size_t>(xlsx_max_columns)) unreadable();

        std::string raw;
        std::size_t v = body.find("<v>");
        if (v != npos) {
            std::size_t ve = body.find("</v>", v + 3);
            raw = xlsx_unescape(body.substr(v + 3, ve == npos ? npos : ve - v - 3));
        }

        // A formula whose value the writer did not keep (openpyxl's, say) reads as empty.
        if (grid.unvalued && raw.empty() && type != "str" && type != "inlineStr" && body.find("<f") != npos) {
            if (grid.unvalued->size() >= static_cast<std::size_t>(xlsx_max_cells)) Grid::too_large();
            grid.unvalued->push_back(XlsxCell{row_index, static_cast<long>(index)});
        }
        std::string text;
        if (type == "s") {
            long k = to_long(raw);
            if (k >= 0 && static_cast<std::size_t>(k) < shared.size()) {
                // Many cells may name one long string: each copy counts before it is made.
                const std::string_view s = shared.at(static_cast<std::size_t>(k));
                grid.need(s.size());
                text = s;
            }
        } else if (type == "b") {
            text = raw == "1" ? "TRUE" : "FALSE";
        } else if (type == "inlineStr") {
            text = xlsx_text_runs(body);
        } else if (type.empty() || type == "n") {
            text = tidy_number(raw);
            if (grid.dates && !text.empty() && styles.date(style)) {
                if (grid.dates->size() >= static_cast<std::size_t>(xlsx_max_cells)) Grid::too_large();
                grid.dates->push_back(XlsxCell{row_index, static_cast<long>(index)});
            }
            const std::string* unit = styles.unit(style);
            if (!text.empty() && unit) {
                grid.need(text.size() + 1 + unit->size());
                text += ' ';
                text += *unit;
            }
        } else {
            text = std::move(raw);
        }
        grid.put(row, index, std::move(text));
        if (last) return;
    }
}

}

std::string xlsx_unescape(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t amp = s.find('&', i);
        if (amp == npos) {
            out.append(s.substr(i));
            break;
        }
        out.append(s.substr(i, amp - i));
        std::size_t semi = s.find(';', amp + 1);
        if (semi == npos) {
            out.append(s.substr(amp));
            break;
        }
        std::string_view name = s.substr(amp + 1, semi - amp - 1);
        unsigned long c = 0;
        if (name == "amp") out.push_back('&');
        else if (name == "lt") out.push_back('<');
        else if (name == "gt") out.push_back('>');
        else if (name == "quot") out.push_back('"');
        else if (name == "apos") out.push_back('\'');
        else if (char_ref(name, c)) put_utf8(out, c);
        else out.append(s.substr(amp, semi - amp + 1));
        i = semi + 1;
    }
    return out;
}

std::string xlsx_attr(std::string_view tag, std::string_view name)
{
    std::string key = " ";
    key += name;
    key += "=\"";
    std::size_t i = tag.find(key);
    if (i == npos) return "";
    std::size_t start = i + key.size();
    std::size_t end = tag.find('"', start);
    return xlsx_unescape(tag.substr(start, end == npos ? npos : end - start));
}

std::string xlsx_text_runs(std::string_view xml)
{
    std::string out;
    for (std::size_t p = 0;;) {
        std::size_t i = xml.find("<t", p);
        if (i == npos || i + 2 >= xml.size()) break;
        char next = xml[i + 2];
        if (next != '>' && next != ' ') {
            p = i + 2;
            continue;
        }
        std::size_t gt = xml.find('>', i);
        if (gt == npos) break;
        if (xml[gt - 1] == '/') {  // <t/> or <t .../>: nothing
            p = gt + 1;
            continue;
        }
        std::size_t end = xml.find("</t>", gt + 1);
        if (end == npos) break;
        if (out.empty()) out = xlsx_unescape(xml.substr(gt + 1, end - gt - 1));
        else out += xlsx_unescape(xml.substr(gt + 1, end - gt - 1));
        p = end + 4;
    }
    return out;
}

std::string xlsx_format_unit(std::string_view code)
{
    code = code.substr(0, code.find(';'));
    bool after_digits = false;
    std::string u;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char ch = code[i];
        if (ch == '"') {
            std::size_t close = code.find('"', i + 1);
            if (close == npos) break;
            if (after_digits) u.append(code.substr(i + 1, close - i - 1));
            i = close;
        } else if (ch == '\\' && i + 1 < code.size()) {
            if (after_digits) u.push_back(code[i + 1]);
            ++i;
        } else if (ch == '[') {
            std::size_t close = code.find(']', i + 1);
            if (close == npos) break;
            i = close;
        } else if (ch == '#' || ch == '0' || ch == '?') {
            after_digits = true;
            u.clear();
        } else if (after_digits && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == ' ')) {
            u.push_back(ch);
        }
    }
    bool letter = false;
    for (char ch : u)
        if ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z')) letter = true;
    if (!letter) return "";
    std::size_t a = u.find_first_not_of(' ');
    std::size_t b = u.find_last_not_of(' ');
    return u.substr(a, b - a + 1);
}

bool xlsx_format_is_date(long id, std::string_view code)
{
    // The built-in date and time formats (those of East Asian calendars included).
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    code = code.substr(0, code.find(';'));
    bool letter = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (ch == '"') {
            const std::size_t close = code.find('"', i + 1);
            if (close == npos) break;
            i = close;
        } else if (ch == '\\' || ch == '_' || ch == '*') {
            ++i;   // the next character is shown as it is (or stands for its width)
        } else if (ch == '[') {
            const std::size_t close = code.find(']', i + 1);
            if (close == npos) break;
            i = close;
        } else if (ch == '0' || ch == '#' || ch == '?') {
            return false;
        } else if (std::string_view("dDmMyYhHsS").find(ch) != npos) {
            letter = true;
        }
    }
    return letter;
}

std::vector<std::pair<std::string, std::string>> xlsx_sheets(const std::map<std::string, std::string>& entries)
{
    auto wb = entries.find("xl/workbook.xml");
    if (wb == entries.end()) throw std::runtime_error("Not an Excel workbook");
    std::map<std::string, std::string> targets;
    auto rels = entries.find("xl/_rels/workbook.xml.rels");
    if (rels != entries.end()) {
        std::string_view xml = rels->second;
        for (std::size_t p = 0;;) {
            std::size_t i = xml.find("<Relationship ", p);
            if (i == npos) break;
            std::size_t gt = xml.find('>', i);
            std::string_view tag = xml.substr(i, gt == npos ? npos : gt - i + 1);
            targets[xlsx_attr(tag, "Id")] = xlsx_attr(tag, "Target");
            if (gt == npos) break;
            p = gt + 1;
        }
    }
    std::vector<std::pair<std::string, std::string>> sheets;
    std::string_view xml = wb->second;
    for (std::size_t p = 0;;) {
        std::size_t i = xml.find("<sheet ", p);
        if (i == npos) break;
        std::size_t gt = xml.find('>', i);
        std::string_view tag = xml.substr(i, gt == npos ? npos : gt - i + 1);
        std::string path;
        auto t = targets.find(xlsx_attr(tag, "r:id"));
        if (t != targets.end()) {
            path = t->second;
            if (path.starts_with("/")) path.erase(0, 1);
            else if (!path.empty() && !path.starts_with("xl/")) path = "xl/" + path;
        }
        sheets.emplace_back(xlsx_attr(tag, "name"), std::move(path));
        if (gt == npos) break;
        p = gt + 1;
    }
    return sheets;
}


namespace {

// The most one small part (workbook, relationships, styles) may unpack to, and the most
// one row or shared string of the XML may take.
constexpr std::size_t max_small_part = std::size_t(16) << 20;
constexpr std::size_t max_element = std::size_t(16) << 20;

std::string whole_part(std::string_view workbook, const std::map<std::string, ZipPart>& parts, const std::string& name)
{
    std::string out;
    const auto it = parts.find(name);
    if (it == parts.end()) return out;
    unzip_stream(workbook, it->second, max_small_part, [&out](std::string_view piece) { out.append(piece); });
    return out;
}

}

std::vector<std::string> xlsx_sheet_names(std::string_view workbook)
{
    const std::string wb_name = "xl/workbook.xml", rels_name = "xl/_rels/workbook.xml.rels";
    const std::map<std::string, ZipPart> parts = zip_find(workbook, {wb_name, rels_name});
    std::map<std::string, std::string> entries;
    for (const std::string& name : {wb_name, rels_name})
        if (parts.count(name)) entries[name] = whole_part(workbook, parts, name);
    std::vector<std::string> names;
    for (auto& s : xlsx_sheets(entries)) names.push_back(std::move(s.first));
    return names;
}

bool xlsx_sheet_hidden(std::string_view workbook, int sheet_index)
{
    const std::string wb_name = "xl/workbook.xml";
    const std::map<std::string, ZipPart> parts = zip_find(workbook, {wb_name});
    const std::string xml = whole_part(workbook, parts, wb_name);
    int index = 0;
    for (std::size_t p = 0;;) {
        const std::size_t i = xml.find("<sheet ", p);
        if (i == npos) return false;
        const std::size_t gt = xml.find('>', i);
        if (index++ == sheet_index) {
            const std::string state = xlsx_attr(std::string_view(xml).substr(i, gt == npos ? npos : gt - i + 1), "state");
            return state == "hidden" || state == "veryHidden";
        }
        if (gt == npos) return false;
        p = gt + 1;
    }
}

XlsxRows read_xlsx_sheet(std::string_view workbook, int sheet_index, std::vector<XlsxCell>* dates,
                         std::vector<XlsxCell>* unvalued)
{
    // Only the parts needed are unpacked, the large ones as a stream: the sheet and its
    // shared strings are never held whole, however far an archive claims to unpack.
    const std::string wb_name = "xl/workbook.xml", rels_name = "xl/_rels/workbook.xml.rels";
    const std::string styles_name = "xl/styles.xml", strings_name = "xl/sharedStrings.xml";
    const std::map<std::string, ZipPart> parts = zip_find(workbook, {wb_name, rels_name, styles_name, strings_name});
    Styles styles;
    {
        std::map<std::string, std::string> entries;
        if (parts.count(styles_name)) entries[styles_name] = whole_part(workbook, parts, styles_name);
        styles = read_styles(entries);
    }
    std::vector<std::pair<std::string, std::string>> sheets;
    {
        std::map<std::string, std::string> entries;
        for (const std::string& name : {wb_name, rels_name})
            if (parts.count(name)) entries[name] = whole_part(workbook, parts, name);
        sheets = xlsx_sheets(entries);
    }
    if (sheet_index < 0 || static_cast<std::size_t>(sheet_index) >= sheets.size())
        throw std::runtime_error("The workbook has no sheet " + std::to_string(static_cast<long>(sheet_index) + 1));

    // Later parts may unpack only what the earlier ones left of the archive's allowance.
    std::size_t budget = inflate_limit;
    SharedStrings shared;
    if (const auto it = parts.find(strings_name); it != parts.end()) {
        std::size_t used = 0;
        ElementFeed feed(max_element, [&shared](std::string_view xml, bool last) {
            return whole_elements(xml, last, "<si", "</si>",
                                  [&shared](std::string_view si) { shared.add(xlsx_text_runs(si)); });
        });
        unzip_stream(workbook, it->second, budget, [&](std::string_view piece) {
            used += piece.size();
            feed(piece);
        });
        feed.finish();
        budget -= used;
    }
    const std::string& sheet_name = sheets[static_cast<std::size_t>(sheet_index)].second;
    const std::map<std::string, ZipPart> sheet_part = zip_find(workbook, {sheet_name});
    if (sheet_part.empty()) unreadable();

    Grid grid;
    std::vector<XlsxCell> date_cells;
    if (dates) grid.dates = &date_cells;
    std::vector<XlsxCell> unvalued_cells;
    if (unvalued) grid.unvalued = &unvalued_cells;
    bool stopped = false; // a row without its end ends the reading, as a damaged sheet does
    auto take = [&](std::string_view xml, bool last) -> std::size_t {
        std::size_t p = 0;
        while (!stopped) {
            std::size_t i = xml.find("<row", p);
            if (i == npos) return last ? xml.size() : std::max(p, xml.size() > 4 ? xml.size() - 4 : 0);
            if (i + 4 >= xml.size()) return last ? xml.size() : i;
            // "<rowBreaks" and the like are other elements.
            if (xml[i + 4] != ' ' && xml[i + 4] != '>' && xml[i + 4] != '/') {
                p = i + 4;
                continue;
            }
            std::size_t gt = xml.find('>', i);
            if (gt == npos) {
                if (last) stopped = true;
                return i;
            }
            std::string_view tag = xml.substr(i, gt - i + 1);
            std::string_view content;
            std::size_t next;
            if (xml[gt - 1] == '/') {
                next = gt + 1;
            } else {
                std::size_t end = xml.find("</row>", gt + 1);
                if (end == npos) {
                    if (last) stopped = true;
                    return i;
                }
                content = xml.substr(gt + 1, end - gt - 1);
                next = end + 6;
            }
            long r = to_long(xlsx_attr(tag, "r"));
            if (r < 1) r = static_cast<long>(grid.rows.size()) + 1;
            if (r > xlsx_max_rows) unreadable();
            if (grid.rows.size() < static_cast<std::size_t>(r)) grid.rows.resize(static_cast<std::size_t>(r));
            read_cells(content, r - 1, grid, shared, styles);
            p = next;
        }
        return xml.size();
    };
    ElementFeed feed(max_element, take);
    unzip_stream(workbook, sheet_part.begin()->second, budget, [&](std::string_view piece) {
        if (!stopped) feed(piece);
    });
    feed.finish();
    if (dates) {
        // A cell written twice keeps its last value: a date it was no longer counts.
        std::sort(date_cells.begin(), date_cells.end());
        date_cells.erase(std::unique(date_cells.begin(), date_cells.end()), date_cells.end());
        *dates = std::move(date_cells);
    }
    if (unvalued) {
        std::sort(unvalued_cells.begin(), unvalued_cells.end());
        unvalued_cells.erase(std::unique(unvalued_cells.begin(), unvalued_cells.end()), unvalued_cells.end());
        *unvalued = std::move(unvalued_cells);
    }
    return std::move(grid.rows);
}
