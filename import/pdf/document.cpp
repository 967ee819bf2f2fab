// Cross-reference tables and streams, object streams, repair, and the loading
// of objects by number.
#include "import/pdf/document.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "import/pdf/decrypt.h"
#include "import/pdf/filters.h"

namespace pdf {

namespace {

// The position is tested first because compare throws when pos lies past the end. A text cut short
// by the end of the file simply fails to match.
bool starts_with_at(std::string_view s, std::uint64_t pos, std::string_view what)
{
    return pos <= s.size() && s.compare(pos, what.size(), what) == 0;
}

std::uint64_t offset_of(double v)
{
    // Written as a negated comparison so that NaN is caught along with negative values; converting
    // either to an unsigned integer would be undefined. UINT64_MAX lies past the end of the file,
    // so the readers drop it as out of range.
    if (!(v >= 0)) return UINT64_MAX;
    if (v >= 1.8e19) return UINT64_MAX;
    return static_cast<std::uint64_t>(v);
}

// The xref table is held for the whole reading: its slots count as held as
// the table grows, and no longer once it is emptied.
void count_xref(Document& doc)
{
    // Called after every stored entry, though the slots take more room only when the table grows;
    // the early return keeps the other calls cheap. The old amount comes off before the new one is
    // added, so the table is not counted twice.
    const std::uint64_t now = doc.xref.bytes();
    if (now == doc.xref_held) return;
    doc.budget.held -= doc.xref_held;
    doc.xref_held = now;
    doc.budget.add_held(now);
}

// Stores an entry unless a newer section already named that number.
void add_entry(Document& doc, std::int64_t num, const XrefEntry& e)
{
    if (num < 0 || num > INT32_MAX) return;
    if (doc.xref.size() >= max_xref_entries) return;   // a number already named keeps its entry anyway
    doc.xref.add(static_cast<int>(num), e);
    count_xref(doc);
}

// Big-endian number of width bytes: 01 2C gives 300, and width 0 gives 0. The caller must have
// checked that the bytes exist and that width is at most 8, or high bits would be shifted out.
std::uint64_t read_be(const std::string& d, std::size_t pos, int width)
{
    std::uint64_t v = 0;
    for (int i = 0; i < width; ++i) v = (v << 8) | static_cast<unsigned char>(d[pos + i]);
    return v;
}

void read_xref_stream(Document& doc, std::uint64_t offset, std::vector<std::uint64_t>& next)
{
    // The first section's dictionary is the trailer, kept for the whole reading.
    ObjPtr xs = read_object_at(doc, offset, nullptr, nullptr, max_nesting, !doc.trailer);
    if (!xs || xs->kind != kind_dict || !xs->has_stream) return;
    if (!doc.trailer) doc.trailer = xs;
    // Queued before the table is decoded and W is checked, so a section with unusable widths still
    // leads to the older ones.
    if (Obj* prev = dict_get(xs.get(), "Prev"); prev && prev->kind == kind_number) next.push_back(offset_of(prev->number));
    std::string data = decode_stream(doc, xs.get());
    const HeldWhile hold(doc.budget, data.size());
    Obj* w = dict_get(xs.get(), "W");
    if (!w || w->kind != kind_array || w->items.size() < 3) return;
    int width[3];
    for (int i = 0; i < 3; ++i) {
        std::int64_t v = to_int(number_at(w->items, i));
        if (v > max_xref_width) return;   // no field of more than 8 bytes
        width[i] = v < 0 ? 0 : static_cast<int>(v);
    }
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    Obj* index = dict_get(xs.get(), "Index");
    if (index && index->kind == kind_array) {
        for (std::size_t i = 0; i + 1 < index->items.size(); i += 2)
            pairs.emplace_back(to_int(number_at(index->items, i)), to_int(number_at(index->items, i + 1)));
    } else {
        // Without Index the section covers the numbers from 0 up to Size.
        pairs.emplace_back(0, to_int(lookup_number(doc, xs.get(), "Size", 0)));
    }
    const std::size_t entry = static_cast<std::size_t>(width[0] + width[1] + width[2]);
    // Entries of no bytes would never move pos, so the size check below could not end a loop over
    // a huge count.
    if (entry == 0) return;
    std::size_t pos = 0;
    for (auto [first, n] : pairs) {
        for (std::int64_t i = 0; i < n; ++i) {
            // pos moves only after this check, so the subtraction cannot wrap. It also bounds the
            // loop by the data really there, whatever count the file claims.
            if (data.size() - pos < entry) return;
            // A type field of width 0 means type 1. With W [1 2 1], the bytes 01 01 2C 00 give
            // type 1, offset 300 and a third field of 0.
            std::uint64_t f0 = width[0] == 0 ? 1 : read_be(data, pos, width[0]);
            std::uint64_t f1 = read_be(data, pos + width[0], width[1]);
            std::uint64_t f2 = read_be(data, pos + width[0] + width[1], width[2]);
            pos += entry;
            XrefEntry e;
            if (f0 == 1) {
                e.type = 1;
                e.offset = f1;
            } else if (f0 == 2) {
                e.type = 2;
                e.stream = static_cast<std::uint32_t>(f1);
                e.index = static_cast<std::uint32_t>(f2);
            }
            // Entries of other types are stored too, as type 0: they claim the number, so an older
            // section cannot bring a deleted object back.
            add_entry(doc, first + i, e);
        }
    }
}

// From here on the lexer reads one object in passing: its lists and texts are
// bounded, as it is not counted as held.
void read_in_passing(Lexer& lex)
{
    // Counting restarts here, so tokens already read, such as an object's header, do not use up
    // the allowance.
    lex.parts = 0;
    lex.part_limit = max_operand_parts;
    lex.text_room = max_passing_text;
}

// From here on what the lexer builds is kept, and counted as held instead.
void read_kept(Lexer& lex)
{
    lex.parts = 0;
    lex.part_limit = UINT64_MAX;
    lex.kept = true;
}

// One section; the sections it names are left in next, the one to read first last.
void read_one_section(Document& doc, std::uint64_t offset, std::vector<std::uint64_t>& next)
{
    Lexer lex = doc.lexer(offset);
    skip_space(lex);
    if (!starts_with_at(doc.bytes, lex.pos, "xref")) {
        read_xref_stream(doc, lex.pos, next);
        return;
    }
    lex.pos += 4;
    for (;;) {
        skip_space(lex);
        if (starts_with_at(doc.bytes, lex.pos, "trailer")) {
            lex.pos += 7;
            // The first trailer is kept for the whole reading.
            if (doc.trailer) read_in_passing(lex);
            else read_kept(lex);
            ObjPtr t = parse_object(lex);
            if (!t || t->kind != kind_dict) return;
            if (!doc.trailer) doc.trailer = t;
            if (Obj* prev = dict_get(t.get(), "Prev"); prev && prev->kind == kind_number)
                next.push_back(offset_of(prev->number));
            // Pushed after Prev and therefore read before it, since the caller takes sections from
            // the back. As add_entry keeps the first entry for a number, this stream's entries win
            // over those of the older section.
            if (Obj* stm = dict_get(t.get(), "XRefStm"); stm && stm->kind == kind_number)
                next.push_back(offset_of(stm->number));
            return;
        }
        ObjPtr first = parse_object(lex);
        ObjPtr count = parse_object(lex);
        if (!first || !count || first->kind != kind_number || count->kind != kind_number) return;
        std::int64_t num = to_int(first->number);
        std::int64_t n = to_int(count->number);
        for (std::int64_t i = 0; i < n; ++i) {
            ObjPtr off = parse_object(lex);
            ObjPtr gen = parse_object(lex);
            ObjPtr kw = parse_object(lex);
            if (!off || !gen || !kw) return;
            XrefEntry e;
            // A line such as "0000000300 00000 n" gives type 1 at offset 300. Anything else, an
            // offset of 0 included, stays type 0 and still claims its number below.
            if (kw->kind == kind_keyword && kw->text == "n" && off->kind == kind_number && off->number > 0) {
                e.type = 1;
                e.offset = offset_of(off->number);
            }
            add_entry(doc, num + i, e);
        }
    }
}

// Loads the root through the entries just read, which shows whether their offsets lead to real
// objects; load_xref rebuilds the table when they do not.
bool root_reaches_dict(Document& doc)
{
    Obj* root = dict_get(doc.trailer.get(), "Root");
    return root && resolve(doc, root) && resolve(doc, root)->kind == kind_dict;
}

}

bool XrefTable::find(int num, XrefEntry& out) const
{
    // An empty table has no slots to probe, and -1 would match the mark of an empty slot. When
    // false is returned, out is left untouched.
    if (used_ == 0 || num < 0) return false;
    const Slot& s = slots_[slot_of(num)];
    if (s.num != num) return false;
    out = XrefEntry{};
    out.type = s.type;
    if (s.type == 2) {
        out.stream = static_cast<std::uint32_t>(s.where >> 32);
        out.index = static_cast<std::uint32_t>(s.where);
    } else {
        out.offset = s.where;
    }
    return true;
}

bool XrefTable::count(int num) const
{
    XrefEntry e;
    return find(num, e);
}

void XrefTable::add(int num, const XrefEntry& e)
{
    put(num, e, false);
}

void XrefTable::set(int num, const XrefEntry& e)
{
    put(num, e, true);
}

void XrefTable::clear()
{
    slots_.clear();
    // bytes() measures capacity, which clear() alone leaves as it was, so the budget would go on
    // counting the old slots.
    slots_.shrink_to_fit();
    used_ = 0;
}

std::vector<int> XrefTable::numbers() const
{
    std::vector<int> out;
    out.reserve(used_);
    for (const Slot& s : slots_)
        if (s.num >= 0) out.push_back(s.num);
    std::sort(out.begin(), out.end());
    return out;
}

// The slot holding num, or the empty one where it would go (linear probing).
std::size_t XrefTable::slot_of(int num) const
{
    // The mask works only because the slot count is a power of two: 64, then doubled. The probing
    // ends because put keeps at least half the slots empty. The table must not be empty here.
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(num)) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    while (slots_[i].num >= 0 && slots_[i].num != num) i = (i + 1) & mask;
    return i;
}

void XrefTable::grow()
{
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
    // Each entry is probed afresh, since a larger mask can give it another slot.
    for (const Slot& s : old)
        if (s.num >= 0) slots_[slot_of(s.num)] = s;
}

void XrefTable::put(int num, const XrefEntry& e, bool replace)
{
    if (num < 0) return;
    // Growth comes before the probe, which needs slots to exist and whose reference a later growth
    // would invalidate. With 64 slots the 33rd entry makes 66 > 64, so the table doubles to 128.
    if ((used_ + 1) * 2 > slots_.size()) grow();
    Slot& s = slots_[slot_of(num)];
    if (s.num == num && !replace) return;
    if (s.num != num) ++used_;
    s.num = num;
    s.type = e.type;
    // Stream 5 and index 2 become 5 * 2^32 + 2; find takes the halves apart again according to the
    // type.
    s.where = e.type == 2 ? (static_cast<std::uint64_t>(e.stream) << 32 | e.index) : e.offset;
}

ObjPtr read_object_at(Document& doc, std::uint64_t offset, int* num, int* gen, int build_depth, bool kept)
{
    const std::string_view d = doc.bytes;
    if (offset >= d.size()) return nullptr;
    Lexer lex = doc.lexer(offset);
    lex.build_depth = build_depth;
    ObjPtr a = parse_object(lex);
    ObjPtr b = parse_object(lex);
    ObjPtr kw = parse_object(lex);
    // The offset must lead to a header such as "12 0 obj". Otherwise nothing is returned, and num
    // and gen are left as the caller set them.
    if (!a || !b || !kw || a->kind != kind_number || kw->kind != kind_keyword || kw->text != "obj") return nullptr;
    if (num) *num = to_int32(a->number);
    if (gen) *gen = b->kind == kind_number ? to_int32(b->number) : 0;
    if (kept) read_kept(lex);
    else read_in_passing(lex);
    ObjPtr o = parse_object(lex);
    if (!o || o->kind != kind_dict) return o;
    skip_space(lex);
    if (!starts_with_at(d, lex.pos, "stream")) return o;
    std::uint64_t start = lex.pos + 6;
    // The data starts after one line end, which may be CR LF, LF alone or CR alone.
    if (start < d.size() && d[start] == '\r') ++start;
    if (start < d.size() && d[start] == '\n') ++start;
    std::int64_t length = -1;
    if (Obj* len = dict_get(o.get(), "Length")) {
        if (len->kind == kind_number) {
            // A Length held in an object that is itself being loaded cannot be had yet; length
            // then stays -1 and the end is searched for.
            length = to_int(len->number);
        } else if (len->kind == kind_ref && !doc.busy.count(len->ref_num)) {
            Obj* v = resolve(doc, len);
            if (v && v->kind == kind_number) length = to_int(v->number);
        }
    }
    bool found = false;
    // Comparing with what remains after start avoids adding an unchecked length to an offset.
    // start cannot exceed the file size, as the keyword was found in the file.
    if (length >= 0 && static_cast<std::uint64_t>(length) <= d.size() - start) {
        Lexer after = doc.lexer(start + length);
        skip_space(after);
        // The stated length is believed only if "endstream" follows it, after optional white
        // space.
        if (starts_with_at(d, after.pos, "endstream")) {
            o->stream = d.substr(start, length);
            found = true;
        }
    }
    if (!found) {
        std::size_t end = d.find("endstream", start);
        if (end == std::string::npos) end = d.size();
        std::size_t stop = end;
        // One line end before the keyword is not part of the data: "abc", CR, LF, "endstream"
        // gives "abc".
        if (stop > start && d[stop - 1] == '\n') --stop;
        if (stop > start && d[stop - 1] == '\r') --stop;
        o->stream = d.substr(start, stop - start);
    }
    doc.budget.add_work(o->stream.size() / 32);
    o->has_stream = true;
    return o;
}

ObjPtr Document::get_object(int num)
{
    // Failed loads are cached as empty pointers, so a damaged object is tried once and not at each
    // reference.
    if (auto it = cache.find(num); it != cache.end()) return it->second;
    XrefEntry e;
    if (!xref.find(num, e)) return nullptr;
    // Refusals here are not cached: the load in progress will still store the object. The size
    // limit bounds how deep loads can nest through references.
    if (busy.count(num) || busy.size() >= max_loading) return nullptr;
    busy.insert(num);
    ObjPtr result;
    try {
        if (e.type == 1) {
            int n = 0, g = 0;
            result = read_object_at(*this, e.offset, &n, &g, max_nesting, true);
            // The encryption dictionary and cross-reference streams are stored unencrypted, so
            // they are left as read.
            if (result && crypt.encrypted && num != crypt.encrypt_num &&
                !(result->kind == kind_dict && dict_get(result.get(), "Type") &&
                  dict_get(result.get(), "Type")->kind == kind_name && dict_get(result.get(), "Type")->text == "XRef")) {
                decrypt_strings(*this, *result, num, g);
                // A stream is decrypted only when it is decoded: what is never
                // read (an image) costs nothing.
                if (result->has_stream && !crypt.streams_plain) {
                    result->crypt_num = num;
                    result->crypt_gen = g;
                }
            }
        } else if (e.type == 2) {
            // Capped before the cast, as a larger value would turn into a negative number.
            ObjPtr os = get_object(static_cast<int>(std::min<std::uint32_t>(e.stream, INT32_MAX)));
            if (os && os->kind == kind_dict && os->has_stream) {
                // Decrypting happens here for the whole object stream, so the objects inside it
                // are not passed to decrypt_strings.
                std::string data = decode_stream(*this, os.get());
                const HeldWhile hold(budget, data.size());
                std::int64_t n = to_int(lookup_number(*this, os.get(), "N", 0));
                std::int64_t first = to_int(lookup_number(*this, os.get(), "First", 0));
                Lexer lex{data, 0, &budget};
                lex.part_limit = max_operand_parts;
                // The stream opens with pairs of object number and offset, the offsets counted
                // from First: with First 20, the pair "7 15" puts object 7 at byte 35. One pass
                // caches the objects that belong here, so asking for a neighbour needs no second
                // decoding.
                for (std::int64_t i = 0; i < n; ++i) {
                    ObjPtr a = parse_object(lex);
                    ObjPtr b = parse_object(lex);
                    if (!a || !b) break;
                    std::int64_t onum = to_int(a->number), off = to_int(b->number);
                    // A cached object is not replaced, because resolve hands out plain pointers
                    // into the cache.
                    if (onum < 0 || onum > INT32_MAX || cache.count(static_cast<int>(onum))) continue;
                    XrefEntry ox;
                    // An object that the table places elsewhere, for example after an update, has
                    // only an outdated copy here.
                    if (!xref.find(static_cast<int>(onum), ox) || ox.type != 2 || ox.stream != e.stream) continue;
                    if (first < 0 || off < 0 || static_cast<std::uint64_t>(first + off) >= data.size()) continue;
                    Lexer at{data, static_cast<std::uint64_t>(first + off), &budget, max_nesting, true};
                    if (ObjPtr o = parse_object(at)) cache[static_cast<int>(onum)] = o;
                }
                if (auto it = cache.find(num); it != cache.end()) result = it->second;
            }
        }
    } catch (const TooLarge&) {
        // The number is released before the exception goes on, and nothing is cached. Other
        // exceptions merely make this object absent.
        busy.erase(num);
        throw;
    } catch (...) {
        result = nullptr;
    }
    busy.erase(num);
    cache[num] = result;
    return result;
}

Obj* resolve(Document& doc, Obj* obj)
{
    // The plain pointer stays valid because the cache holds the object, until rebuild_xref clears
    // it. A loop such as 5 to 6 to 5 ends after 32 steps with a reference still in hand, so
    // callers must check the kind.
    for (int i = 0; i < 32 && obj && obj->kind == kind_ref; ++i) obj = doc.get_object(obj->ref_num).get();
    return obj;
}

Obj* lookup(Document& doc, const Obj* dict, std::string_view key)
{
    return resolve(doc, dict_get(dict, key));
}

std::string lookup_text(Document& doc, const Obj* dict, std::string_view key)
{
    Obj* v = lookup(doc, dict, key);
    // Strings and names are treated alike; a missing entry, another kind and an empty text all
    // give an empty result.
    if (v && (v->kind == kind_string || v->kind == kind_name)) return v->text;
    return {};
}

double lookup_number(Document& doc, const Obj* dict, std::string_view key, double fallback)
{
    Obj* v = lookup(doc, dict, key);
    if (v && v->kind == kind_number) return v->number;
    return fallback;
}

void read_xref_section(Document& doc, std::uint64_t offset, std::set<std::uint64_t>& visited)
{
    // Depth first, like reading each named section at once, but without recursion:
    // a chain of a million Prev entries costs no stack.
    std::vector<std::uint64_t> todo{offset};
    while (!todo.empty()) {
        std::uint64_t at = todo.back();
        todo.pop_back();
        // Skipping offsets already seen ends a Prev chain that loops back on itself.
        if (at >= doc.bytes.size() || !visited.insert(at).second) continue;
        read_one_section(doc, at, todo);
    }
}

void rebuild_xref(Document& doc)
{
    doc.xref.clear();
    count_xref(doc);
    // Objects cached so far came from the entries being thrown away.
    doc.cache.clear();
    const std::string_view d = doc.bytes;
    // Each " obj" is read backwards: over the digits of the generation, one space, then the digits
    // of the number. In "12 0 obj" p is 4, i becomes 3 and j 0, giving object 12 at offset 0.
    for (std::size_t p = d.find(" obj"); p != std::string::npos; p = d.find(" obj", p + 1)) {
        std::size_t i = p;
        while (i > 0 && d[i - 1] >= '0' && d[i - 1] <= '9') --i;
        if (i == p || i < 2 || d[i - 1] != ' ' || !(d[i - 2] >= '0' && d[i - 2] <= '9')) continue;
        std::size_t j = i - 1;
        while (j > 0 && d[j - 1] >= '0' && d[j - 1] <= '9') --j;
        std::int64_t num = 0;
        // Stopping once num passes INT32_MAX keeps a long run of digits from overflowing.
        for (std::size_t k = j; k < i - 1 && num <= INT32_MAX; ++k) num = num * 10 + (d[k] - '0');
        if (num > INT32_MAX) continue;
        XrefEntry e;
        e.type = 1;
        e.offset = j;
        if (doc.xref.size() < max_xref_entries || doc.xref.count(static_cast<int>(num))) {
            // The scan runs from front to back and updates are appended, so a later copy replaces
            // an earlier one; add_entry, fed the newest section first, does the opposite. A full
            // table still accepts replacements.
            doc.xref.set(static_cast<int>(num), e);
            count_xref(doc);
        }
    }
    doc.budget.add_work(d.size() / 32);
    std::size_t t = d.rfind("trailer");
    if (t != std::string::npos) {
        Lexer lex = doc.lexer(t + 7);
        read_kept(lex);
        ObjPtr o = parse_object(lex);
        if (o && o->kind == kind_dict && dict_get(o.get(), "Root")) doc.trailer = o;
    }
    if (doc.trailer && dict_get(doc.trailer.get(), "Root")) return;
    int catalog = -1;
    for (int num : doc.xref.numbers()) {
        XrefEntry e;
        doc.xref.find(num, e);
        // Read straight from the file, not through get_object, so the search fills no cache. A
        // dictionary with Root, such as that of a cross-reference stream, serves as the trailer;
        // the highest object number wins.
        ObjPtr o = read_object_at(doc, e.offset);
        if (!o || o->kind != kind_dict) continue;
        if (dict_get(o.get(), "Root")) doc.trailer = o;
        Obj* type = dict_get(o.get(), "Type");
        if (type && type->kind == kind_name && type->text == "Catalog") catalog = num;
    }
    // A file cut before its trailer still has its catalog: a trailer naming it
    // stands in.
    if (!doc.trailer && catalog >= 0) {
        auto root = std::make_shared<Obj>();
        root->kind = kind_ref;
        root->ref_num = catalog;
        doc.trailer = std::make_shared<Obj>();
        doc.trailer->kind = kind_dict;
        doc.trailer->dict["Root"] = root;
    }
}

void load_xref(Document& doc)
{
    const std::string_view d = doc.bytes;
    // The last one counts, as each update appends its own.
    std::size_t sx = d.rfind("startxref");
    if (sx != std::string::npos) {
        Lexer lex = doc.lexer(sx + 9);
        ObjPtr off = parse_object(lex);
        if (off && off->kind == kind_number) {
            std::set<std::uint64_t> visited;
            try {
                // Errors other than TooLarge are swallowed: the entries read so far stay, and the
                // test below decides whether they are enough.
                read_xref_section(doc, offset_of(off->number), visited);
            } catch (const TooLarge&) {
                throw;
            } catch (...) {
            }
        }
    }
    bool ok = false;
    try {
        ok = doc.trailer && dict_get(doc.trailer.get(), "Root") && !doc.xref.empty() && root_reaches_dict(doc);
    } catch (const TooLarge&) {
        throw;
    } catch (...) {
    }
    if (!ok) {
        // Cleared so that the repair does not settle for the trailer that has just failed.
        doc.trailer = nullptr;
        rebuild_xref(doc);
    }
    if (!doc.trailer) throw std::runtime_error("This is not a PDF file, or it is damaged");
}

bool is_encrypted(const std::string& bytes)
{
    try {
        // Needs no password, since load_xref leaves crypt unset and decrypts nothing. The document
        // only views bytes, without copying them.
        Document doc(bytes);
        load_xref(doc);
        return dict_get(doc.trailer.get(), "Encrypt") != nullptr;
    } catch (...) {
        return false;
    }
}

}
