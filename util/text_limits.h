// How long a typed text may be, by what it holds: the same bound for a
// field that holds the same thing on every form. A text past its bound is
// refused as it is typed (or cut when pasted), so nothing longer is saved.
// Counted in characters (code points), not bytes.
#pragma once
#include <cstddef>
#include <string_view>

namespace text_limits {

inline constexpr std::size_t name = 100;      // a party, item, ledger, account or person
inline constexpr std::size_t phone = 30;      // one or two numbers with their signs and blanks
inline constexpr std::size_t email = 100;
inline constexpr std::size_t gstin = 15;
inline constexpr std::size_t address = 250;
inline constexpr std::size_t note = 250;      // a narration, description or note
inline constexpr std::size_t reference = 50;  // a bill, cheque, UTR or loan number
inline constexpr std::size_t hsn = 8;
inline constexpr std::size_t unit = 10;       // a unit's symbol
inline constexpr std::size_t ifsc = 11;
inline constexpr std::size_t account_no = 34;
inline constexpr std::size_t number = 30;     // a typed number or sum ("1,00,000.50+250")
inline constexpr std::size_t date = 20;
inline constexpr std::size_t text = 100;      // any other short text

// The characters of a UTF-8 text.
inline std::size_t code_points(std::string_view utf8)
{
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}
