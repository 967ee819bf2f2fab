/*
 * Appends keyed values to one string and finds them again by walking it from the start, with no
 * index. Adding never replaces, so a key may occur repeatedly. A nested record is simply a value
 * holding another packed string.
 */
#include "tally/import_record.h"

#include "tally/xml_reader.h"
#include "util/text.h"

#include <stdexcept>

namespace {

// Seven bits a byte, lowest first, the high bit meaning more follow: 300 becomes AC 02.
void put_length(std::string& out, size_t n)
{
    while (n >= 0x80) {
        out += static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    out += static_cast<char>(n);
}

size_t get_length(const std::string& in, size_t& at)
{
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const auto b = static_cast<unsigned char>(in[at++]);
        n |= static_cast<size_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return n;
    }
}

}

template <class F> void TallyRecord::each(std::string_view key, F found) const
{
    size_t at = 0;
    while (at < m_packed.size()) {
        // Without the unsigned cast, a key length above 127 could turn negative and then huge.
        const size_t key_size = static_cast<unsigned char>(m_packed[at++]);
        const std::string_view k(m_packed.data() + at, key_size);
        at += key_size;
        const size_t value_size = get_length(m_packed, at);
        if (k == key && !found(std::string_view(m_packed.data() + at, value_size))) return;
        at += value_size;
    }
}

// The first entry wins when a key was added twice.
std::string TallyRecord::text(std::string_view key) const
{
    std::string out;
    each(key, [&out](std::string_view value) {
        out = value;
        return false;
    });
    return out;
}

bool TallyRecord::has(std::string_view key) const
{
    bool found = false;
    each(key, [&found](std::string_view) { return !(found = true); });
    return found;
}

std::vector<TallyRecord> TallyRecord::parts(std::string_view key) const
{
    std::vector<TallyRecord> out;
    each(key, [&out](std::string_view value) {
        // The part's offset is not packed, so at() is 0 here.
        out.emplace_back().m_packed = value;
        return true;
    });
    return out;
}

void TallyRecord::add(std::string_view key, std::string_view value)
{
    // A length of 256 would be stored as 0 and misalign every later read.
    if (key.size() > 255) throw std::logic_error("record key too long");
    m_packed += static_cast<char>(key.size());
    m_packed += key;
    put_length(m_packed, value.size());
    m_packed += value;
}

void TallyRecord::add_part(std::string_view key, const TallyRecord& part) { add(key, part.m_packed); }

void TallyRecord::keep(const XNode& e, std::initializer_list<const char*> tags)
{
    // A child with empty text is still added, so has() tells it from a missing one.
    for (const char* tag : tags)
        if (const XNode* child = e.first_child(tag)) add(tag, trim(child->text));
}
