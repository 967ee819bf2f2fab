// Length bounds of texts.
#include "core/text_limits.h"

namespace {

// The UTF-16 units of the character that starts with lead byte c (continuation bytes 0).
size_t units_of_lead(unsigned char c)
{
    if ((c & 0xC0) == 0x80) return 0;
    return c >= 0xF0 ? 2 : 1;
}

}

size_t text_units(std::string_view text)
{
    size_t n = 0;
    for (const char c : text) n += units_of_lead(static_cast<unsigned char>(c));
    return n;
}

bool past_text_limit(std::string_view text, size_t limit)
{
    // Every UTF-16 unit takes at least one byte and at most three.
    if (text.size() <= limit) return false;
    if (text.size() > 3 * limit) return true;
    return text_units(text) > limit;
}

bool cut_to_text_limit(std::string& text, size_t limit)
{
    if (!past_text_limit(text, limit)) return false;
    size_t units = 0, at = 0;
    while (at < text.size()) {
        const size_t step = units_of_lead(static_cast<unsigned char>(text[at]));
        if (step != 0 && units + step > limit) break;
        units += step;
        ++at;
    }
    text.resize(at);
    return true;
}
