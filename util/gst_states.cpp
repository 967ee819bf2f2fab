// The state tables and the four readers over them. Table order matters: the first row
// that fits wins, so "Uttar" settles on Uttarakhand (05) before Uttar Pradesh (09).
#include "util/gst_states.h"

#include "util/text.h"

#include <array>

namespace {

// Maps between state codes, official names and what users type, by linear scans over constant
// tables. Typed names are reduced by state_key and tried as a code, a full name, an alias and a
// prefix, in that order; GSTIN prefixes are looked up in a second table derived from this one. The
// readers return copies of the names, while the two table functions hand out views of the constant
// data, good for the whole run.
constexpr std::array<GstState, 36> kStates{{
    {"01", "Jammu & Kashmir"},
    {"02", "Himachal Pradesh"},
    {"03", "Punjab"},
    {"04", "Chandigarh"},
    {"05", "Uttarakhand"},
    {"06", "Haryana"},
    {"07", "Delhi"},
    {"08", "Rajasthan"},
    {"09", "Uttar Pradesh"},
    {"10", "Bihar"},
    {"11", "Sikkim"},
    {"12", "Arunachal Pradesh"},
    {"13", "Nagaland"},
    {"14", "Manipur"},
    {"15", "Mizoram"},
    {"16", "Tripura"},
    {"17", "Meghalaya"},
    {"18", "Assam"},
    {"19", "West Bengal"},
    {"20", "Jharkhand"},
    {"21", "Odisha"},
    {"22", "Chhattisgarh"},
    {"23", "Madhya Pradesh"},
    {"24", "Gujarat"},
    {"26", "Dadra & Nagar Haveli and Daman & Diu"},
    {"27", "Maharashtra"},
    {"29", "Karnataka"},
    {"30", "Goa"},
    {"31", "Lakshadweep"},
    {"32", "Kerala"},
    {"33", "Tamil Nadu"},
    {"34", "Puducherry"},
    {"35", "Andaman & Nicobar Islands"},
    {"36", "Telangana"},
    {"37", "Andhra Pradesh"},
    {"38", "Ladakh"},
}};

// GSTINs issued under Daman & Diu's former code 25 resolve to the merged territory: the
// table with that code just before the territory's own.
constexpr std::array<GstState, kStates.size() + 1> gstin_states()
{
    // Room for exactly one row more than kStates. Without a "26" row there the last element would
    // stay empty, and a second extra row would run past the end and stop the build.
    std::array<GstState, kStates.size() + 1> out{};
    size_t at = 0;
    for (const GstState& st : kStates) {
        if (st.code == "26") out[at++] = {"25", st.name};
        out[at++] = st;
    }
    return out;
}
constexpr auto kGstinStates = gstin_states();

// Short and former names, keys already in state_key form.
struct Alias {
    std::string_view key;
    std::string_view name;
};
// A key must be spelled as state_key would give it, or it can never match: "J & K" is looked up as
// "j&k". "daman&diu" has to be listed because the official name starts with Dadra, so the prefix
// step cannot find it.
constexpr std::array<Alias, 13> kAliases{{
    {"orissa", "Odisha"},
    {"pondicherry", "Puducherry"},
    {"j&k", "Jammu & Kashmir"},
    {"jammukashmir", "Jammu & Kashmir"},
    {"newdelhi", "Delhi"},
    {"nctofdelhi", "Delhi"},
    {"uttaranchal", "Uttarakhand"},
    {"up", "Uttar Pradesh"},
    {"mp", "Madhya Pradesh"},
    {"andaman&nicobar", "Andaman & Nicobar Islands"},
    {"damandiu", "Dadra & Nagar Haveli and Daman & Diu"},
    {"daman&diu", "Dadra & Nagar Haveli and Daman & Diu"},
    {"dadra&nagarhaveli", "Dadra & Nagar Haveli and Daman & Diu"},
}};

bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}

std::span<const GstState> gst_state_table() { return kStates; }
std::span<const GstState> gstin_state_table() { return kGstinStates; }

std::string state_key(std::string_view s)
{
    const std::string low = lower(s);
    // A view of low, so that each substr below makes no copy; low must outlive it.
    const std::string_view text = low;
    std::string key;
    key.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Tested before blanks are dropped, and with a blank on both sides, so the "and" inside
        // "Andaman" stays as letters.
        if (text.substr(i, 5) == " and ") {
            key += '&';
            i += 5;
            continue;
        }
        const char c = text[i];
        if (ascii_letter(c) || ascii_digit(c) || c == '&') key += c;
        ++i;
    }
    return key;
}

std::string state_code_of(std::string_view name)
{
    const std::string wanted = lower(trim(name));
    if (wanted.empty()) return {};
    for (const GstState& s : kStates)
        if (lower(s.name) == wanted) return std::string(s.code);
    return {};
}

std::string normalise_state_name(std::string_view typed)
{
    std::string key = state_key(trim(typed));
    if (key.empty()) return {};

    // A code of one or two characters: it matches a code or nothing at all.
    if (key.size() <= 2 && ascii_digit(key[0])) {
        // "7" becomes "07" and gives Delhi. "25" finds nothing, since only the GSTIN table has
        // that code.
        if (key.size() == 1) key.insert(key.begin(), '0');
        for (const GstState& s : kStates)
            if (s.code == key) return std::string(s.name);
        return {};
    }
    // Both sides go through state_key, so "Dadra and Nagar Haveli and Daman and Diu" equals the
    // official name, which mixes "&" and "and".
    for (const GstState& s : kStates)
        if (state_key(s.name) == key) return std::string(s.name);
    // "UP" gets this far because the code branch takes only keys that begin with a digit.
    for (const Alias& a : kAliases)
        if (a.key == key) return std::string(a.name);
    // The start of a name, only when long enough not to match by chance.
    if (key.size() > 4)
        for (const GstState& s : kStates)
            if (state_key(s.name).starts_with(key)) return std::string(s.name);
    return {};
}

std::string gstin_state_name(std::string_view gstin)
{
    if (gstin.size() < 2) return {};
    const std::string_view code = gstin.substr(0, 2);
    for (const GstState& s : kGstinStates)
        if (s.code == code) return std::string(s.name);
    return {};
}

std::string gstin_state_conflict(const std::string& gstin, const std::string& state)
{
    // Trimmed here because gstin_state_name takes the first two characters as they stand.
    const std::string t = trim(gstin);
    if (t.size() < 2) return "";
    const std::string s = gstin_state_name(t);
    // An unknown code or an empty state is no conflict. The state has to be an official name
    // already: "Orissa" against a GSTIN starting 21 is reported, as aliases are not resolved here.
    if (s.empty() || state.empty() || lower(state) == lower(s)) return "";
    return "GSTIN " + t.substr(0, 2) + "... is of " + s + ", but the state is " + state +
           " - check the GSTIN or change the state first";
}
