// The states and union territories of India as GST names them: the two-digit state code
// that begins every GSTIN and names a place of supply, and the official names the books
// store (the same texts as the state pick list). Pure functions over constant tables;
// safe from any thread, never throwing.
#pragma once
#include <span>
#include <string>
#include <string_view>

// One row of a state table: a two-digit code and the official name.
struct GstState {
    std::string_view code;
    std::string_view name;
};

// The 36 states by code, each name with exactly one code (no 25, 28, 96, 97 or 99).
std::span<const GstState> gst_state_table();
// The states of GSTINs: the table above with code 25 too, issued before Daman & Diu merged.
std::span<const GstState> gstin_state_table();

// The code of an official name, compared trimmed and without ASCII case ("" when none).
// No loose matching: "Orissa" or "Jammu and Kashmir" have no code here.
std::string state_code_of(std::string_view name);

// The official name for what a user typed: a code ("7", "07"), a name in any case and
// spacing ("jammu and kashmir"), a short or former name ("UP", "Orissa", "New Delhi"), or
// the start of a name of five characters or more ("Uttar" gives "Uttarakhand", the first
// in code order). "" when nothing fits.
std::string normalise_state_name(std::string_view typed);

// The state whose code is the GSTIN's first two characters as they stand; "" when
// shorter or no code matches. The rest of the GSTIN is not looked at.
std::string gstin_state_name(std::string_view gstin);

// The loose key of a state name: ASCII letters lower-cased, " and " written "&", letters,
// digits and "&" kept, everything else dropped ("Jammu and Kashmir" gives "jammu&kashmir").
std::string state_key(std::string_view s);

// The GSTIN field's check: "" unless the GSTIN's state code names another
// state than `state` ("GSTIN 08... is of Rajasthan, but the state is ...").
std::string gstin_state_conflict(const std::string& gstin, const std::string& state);
