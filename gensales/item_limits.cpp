/*
 * Stores an item's limits as text in the books' meta and parses them back, so loading and saving
 * must keep the same key prefixes.
 */
#include "gensales/item_limits.h"

#include "core/books.h"
#include "util/typed_values.h"

#include <charconv>

namespace gensales {

namespace {

std::string key_of(const char* prefix, int64_t item) { return prefix + std::to_string(item); }

}

std::string shortest_decimal(double v)
{
    char buf[64];
    // The shortest form of a double needs at most 24 characters, so 64 cannot overflow; no
    // terminator is written, hence the length from r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

ItemLimits load_item_limits(Books& b, int64_t item)
{
    ItemLimits l;
    l.min = leading_number(b.meta_get(key_of("gen_imin_", item), "0"));
    l.max = leading_number(b.meta_get(key_of("gen_imax_", item), "0"));
    l.dec = b.meta_get(key_of("gen_idec_", item), "");
    return l;
}

void save_item_limits(Books& b, int64_t item, const ItemLimits& limits)
{
    // NaN also fails the test and becomes empty.
    auto text = [](double v) { return v > 0 ? shortest_decimal(v) : std::string(); };
    Tx tx(b.db);
    b.meta_set(key_of("gen_imin_", item), text(limits.min));
    b.meta_set(key_of("gen_imax_", item), text(limits.max));
    b.meta_set(key_of("gen_idec_", item), limits.dec);
    tx.commit();
}

}
