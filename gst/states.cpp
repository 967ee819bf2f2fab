// FIXME: the state codes of GSTINs; the state tables of the GST returns
// (codes, names, normalising) come with them.
#include "gst/states.h"

// Finds the state of a GSTIN by looking up its first two characters in a fixed table; the rest of
// the number is not examined. Codes are compared as text, so the leading zero counts: 07 gives
// Delhi. Two names appear under two codes each (25 and 26, 28 and 37), so a name cannot always be
// turned back into one code.
std::string gstin_state_name(const std::string& gstin)
{
    static const struct {
        const char* code;
        const char* state;
    } kCodes[] = {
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
        {"25", "Dadra & Nagar Haveli and Daman & Diu"},
        {"26", "Dadra & Nagar Haveli and Daman & Diu"},
        {"27", "Maharashtra"},
        {"28", "Andhra Pradesh"},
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
    };
    // Text too short to hold a code gives an empty name, as does a code the table lacks, such as
    // 99.
    if (gstin.size() < 2) return {};
    const std::string code = gstin.substr(0, 2);
    for (const auto& c : kCodes)
        if (code == c.code) return c.state;
    return {};
}
