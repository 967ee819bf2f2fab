// The stream filters.
#include "import/pdf/filters.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "import/pdf/decrypt.h"
#include "util/inflate.h"

namespace pdf {

namespace {

std::int64_t raw_int(const Obj* params, std::string_view key, std::int64_t fallback)
{
    Obj* v = dict_get(params, key);
    if (!v) return fallback;
    return v->kind == kind_number ? to_int(v->number) : 0;
}

}

std::string apply_predictor(std::string_view data, const Obj* params)
{
    if (!params || params->kind != kind_dict) return std::string(data);
    Obj* p = dict_get(params, "Predictor");
    if (!p || p->kind != kind_number || to_int(p->number) < 10) return std::string(data);
    const std::int64_t colors = raw_int(params, "Colors", 1);
    const std::int64_t bpc = raw_int(params, "BitsPerComponent", 8);
    const std::int64_t columns = raw_int(params, "Columns", 1);
    // Each factor is checked before multiplying, so no product overflows.
    if (colors < 0 || bpc < 0 || columns < 0) throw std::runtime_error("damaged stream (predictor)");
    if (colors > 256 || bpc > 64) throw std::runtime_error("damaged stream (predictor)");
    const std::int64_t bits = colors * bpc;
    const std::size_t bpp = bits >= 16 ? static_cast<std::size_t>(bits / 8) : 1;
    if (columns > static_cast<std::int64_t>(data.size()) * 8 + 8) return {};   // not one whole row
    const std::size_t row = static_cast<std::size_t>((bits * columns + 7) / 8);
    std::string out;
    if (data.size() < row + 1) return out;
    out.reserve(data.size() / (row + 1) * row);
    std::vector<unsigned char> prev(row, 0), cur(row);
    for (std::size_t pos = 0; data.size() - pos >= row + 1; pos += row + 1) {
        const unsigned type = static_cast<unsigned char>(data[pos]);
        for (std::size_t i = 0; i < row; ++i) {
            const unsigned raw = static_cast<unsigned char>(data[pos + 1 + i]);
            const unsigned left = i >= bpp ? cur[i - bpp] : 0;
            const unsigned up = prev[i];
            const unsigned upleft = i >= bpp ? prev[i - bpp] : 0;
            unsigned v = raw;
            switch (type) {
            case 1: v = raw + left; break;
            case 2: v = raw + up; break;
            case 3: v = raw + (left + up) / 2; break;
            case 4: {
                const int pv = static_cast<int>(left) + static_cast<int>(up) - static_cast<int>(upleft);
                const int pa = std::abs(pv - static_cast<int>(left));
                const int pb = std::abs(pv - static_cast<int>(up));
                const int pc = std::abs(pv - static_cast<int>(upleft));
                v = raw + (pa <= pb && pa <= pc ? left : pb <= pc ? up : upleft);
                break;
            }
            default: break;
            }
            cur[i] = static_cast<unsigned char>(v & 0xFF);
        }
        out.append(reinterpret_cast<const char*>(cur.data()), row);
        prev.swap(cur);
    }
    return out;
}

std::string flate_decode(std::string_view data, std::size_t limit)
{
    if (data.size() >= 2 && (static_cast<unsigned char>(data[0]) & 0x0F) == 8 &&
        ((static_cast<unsigned char>(data[0]) << 8) | static_cast<unsigned char>(data[1])) % 31 == 0)
        data.remove_prefix(2);
    // A stream that inflates past the limit is too large; one that is damaged
    // keeps what it gave before the damage.
    try {
        return inflate_raw(data, 0, false, limit);
    } catch (const std::runtime_error& e) {
        if (std::string_view(e.what()).find("too large") != std::string_view::npos) throw TooLarge();
    }
    return inflate_raw(data, 0, true, limit);
}

std::string lzw_decode(std::string_view data, bool early_change, std::size_t limit)
{
    // Every string of the table is a run of the output: the previous string
    // followed by one byte is where it was written followed by the next byte
    // written. So entries are (start, length) in the output, never copied.
    struct Entry {
        std::size_t start = 0;
        std::size_t length = 0;
    };
    std::string out;
    std::vector<Entry> table;
    table.reserve(4096);
    auto reset = [&] { table.assign(258, Entry{}); };
    reset();
    Entry prev;   // length 0: none
    int width = 9;
    std::uint32_t buf = 0;
    int bits = 0;
    std::size_t pos = 0;
    for (;;) {
        while (bits < width && pos < data.size()) {
            buf = (buf << 8) | static_cast<unsigned char>(data[pos++]);
            bits += 8;
        }
        if (bits < width) break;
        const std::uint32_t code = (buf >> (bits - width)) & ((1u << width) - 1);
        bits -= width;
        if (code == 256) {
            reset();
            prev = Entry{};
            width = 9;
            continue;
        }
        if (code == 257) break;
        Entry e;
        e.start = out.size();
        if (code < 256) {
            if (out.size() >= limit) break;
            out += static_cast<char>(code);
            e.length = 1;
        } else if (code < table.size() && table[code].length > 0) {
            const Entry t = table[code];
            if (t.length > limit - std::min(limit, out.size())) break;
            out.append(out, t.start, t.length);
            e.length = t.length;
        } else {
            if (prev.length == 0) break;
            if (prev.length + 1 > limit - std::min(limit, out.size())) break;
            out.append(out, prev.start, prev.length);
            out += out[prev.start];
            e.length = prev.length + 1;
        }
        // The previous string and this one's first byte lie next to each other.
        if (prev.length > 0 && table.size() < 4096) table.push_back(Entry{prev.start, prev.length + 1});
        prev = e;
        const std::size_t n = table.size() + (early_change ? 1 : 0);
        if (width == 9) {
            if (n >= 512) width = 10;
        } else if (width == 10) {
            if (n >= 1024) width = 11;
        } else if (width == 11) {
            if (n >= 2048) width = 12;
        }
    }
    return out;
}

std::string ascii85_decode(std::string_view data, std::size_t limit)
{
    std::string out;
    std::uint32_t value = 0;
    int digits = 0;
    for (unsigned char c : data) {
        if (out.size() >= limit) break;
        if (c == '~') break;
        if (is_space(c)) continue;
        if (c == 'z' && digits == 0) {
            out.append(4, '\0');
            continue;
        }
        if (c < '!' || c > 'u') continue;
        value = value * 85 + (c - 33);
        if (++digits == 5) {
            for (int s = 24; s >= 0; s -= 8) out += static_cast<char>((value >> s) & 0xFF);
            value = 0;
            digits = 0;
        }
    }
    if (digits >= 2) {
        for (int i = digits; i < 5; ++i) value = value * 85 + 84;
        for (int i = 0; i < digits - 1; ++i) out += static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    }
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::string ascii_hex_decode(std::string_view data)
{
    Lexer lex{data, 0, nullptr};
    lex.text_room = UINT64_MAX;   // the caller bounds the digits
    return std::move(parse_hex_string(lex)->text);
}

std::string run_length_decode(std::string_view data, std::size_t limit)
{
    std::string out;
    for (std::size_t pos = 0; pos < data.size() && out.size() < limit;) {
        const unsigned n = static_cast<unsigned char>(data[pos++]);
        if (n == 128) break;
        if (n < 128) {
            const std::size_t take = std::min<std::size_t>(n + 1, data.size() - pos);
            out.append(data.substr(pos, take));
            pos += take;
        } else {
            if (pos >= data.size()) break;
            out.append(257 - n, data[pos++]);
        }
    }
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::string decode_stream(Document& doc, const Obj* stream)
{
    if (!stream) return {};
    Obj* filter = lookup(doc, stream, "Filter");
    Obj* parms = lookup(doc, stream, "DecodeParms");
    std::vector<std::pair<std::string, const Obj*>> list;
    if (filter && filter->kind == kind_name) {
        list.emplace_back(filter->text, parms);
    } else if (filter && filter->kind == kind_array) {
        for (std::size_t i = 0; i < filter->items.size(); ++i) {
            Obj* f = resolve(doc, filter->items[i].get());
            if (!f || f->kind != kind_name) continue;
            const Obj* p = nullptr;
            if (parms && parms->kind == kind_array && i < parms->items.size()) p = resolve(doc, parms->items[i].get());
            list.emplace_back(f->text, p);
        }
    }
    // The stored data is read where it lies in the file; only an encrypted
    // stream is copied, to be decrypted.
    std::string_view raw = stream->stream;
    std::string data, plain;
    HeldWhile hold_plain(doc.budget);
    if (stream->crypt_num >= 0) {
        if (raw.size() > 2 * std::min(max_stream_output, doc.budget.held_room())) throw TooLarge();
        plain = decrypt_string(doc, raw, stream->crypt_num, stream->crypt_gen);
        hold_plain.set(plain.size());
        raw = plain;
    }
    // Decoded data is held while it is read, so no more of it is made than
    // what may still be held.
    const std::uint64_t most = std::min(max_stream_output, doc.budget.held_room());
    // The data as stored (decrypted, and then already counted).
    auto stored = [&] {
        if (stream->crypt_num >= 0) {
            if (plain.size() > max_stream_output) throw TooLarge();
            return std::move(plain);
        }
        if (raw.size() > most) throw TooLarge();
        return std::string(raw);
    };
    if (list.empty()) return stored();
    // Only a predictor that is there costs a pass over the data.
    auto predicted = [](std::string d, const Obj* p) {
        Obj* pred = dict_get(p, "Predictor");
        if (!pred || pred->kind != kind_number || to_int(pred->number) < 10) return d;
        return apply_predictor(d, p);
    };
    std::string_view in = raw;
    for (const auto& [name, p] : list) {
        // Each filter stops a little past the stream's limit; the file's limit is
        // checked on what it produced.
        const std::size_t room = static_cast<std::size_t>(most) + 1;
        if (name == "FlateDecode" || name == "Fl") {
            data = predicted(flate_decode(in, room), p);
        } else if (name == "LZWDecode" || name == "LZW") {
            bool early = true;
            if (Obj* ec = dict_get(p, "EarlyChange")) early = ec->kind == kind_number && ec->number != 0;
            data = predicted(lzw_decode(in, early, room), p);
        } else if (name == "ASCII85Decode" || name == "A85") {
            data = ascii85_decode(in, room);
        } else if (name == "ASCIIHexDecode" || name == "AHx") {
            // Two digits a byte: past the room, what the digits could give is too large anyway.
            data = ascii_hex_decode(in.substr(0, 4 * room));
        } else if (name == "RunLengthDecode" || name == "RL") {
            data = run_length_decode(in, room);
        } else if (name == "Crypt") {
            continue;
        } else {
            return {};
        }
        // One byte past the room: a stream that inflates past any page's
        // needs (a decompression bomb) ends the reading.
        if (data.size() > most) throw TooLarge();
        doc.budget.add_output(data.size());
        in = data;
    }
    if (in.data() != data.data()) return stored();   // only Crypt filters
    return data;
}

}
