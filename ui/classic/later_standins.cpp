// FIXME: the stand-ins of later_standins.h.
#include "ui/classic/later_standins.h"

#include <stdexcept>

#include "app/app.h"

// The callback goes unused, so the form that asked keeps the values it had; the status line is the
// sole effect.
void open_gstin_fetch(App& app, const std::string&, std::function<void(const GstinDetails&)>)
{
    app.status("Fetching details from the GST portal is not available in this version", true);
}

std::string gstin_state_name(const std::string& gstin)
{
    // Codes are compared as text, so the leading zero counts: "07" is Delhi and "7" matches
    // nothing. Two pairs of codes share a state name (25 with 26, 28 with 37), so a name cannot be
    // turned back into a single code.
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
    // A single character could not equal any two-character code, so shorter text gets the same
    // empty answer as an unknown code.
    if (gstin.size() < 2) return {};
    // The rest of the number is neither read nor checked: "27" alone gives Maharashtra, just as a
    // full number starting with 27 does. Nothing is trimmed, so a leading space makes the lookup
    // fail.
    const std::string code = gstin.substr(0, 2);
    for (const auto& c : kCodes)
        if (code == c.code) return c.state;
    return {};
}

// `done` is not called, so whatever a caller wants to happen after a creation does not run.
void create_online_company(App& app, const CompanyInfo&, std::function<void()>)
{
    app.status("Online companies are not available in this version", true);
}

void make_multi_master(App& app, const std::string&, bool)
{
    app.status("Entering many masters at once is not available in this version", true);
}

namespace later_shell {

void close_company(App& app) { app.close_company(); }

void require_perm(App& app, const std::string& perm) { app.require_perm(perm); }

// Both flags count: signed in with online_pending still set answers false.
bool online_session(App& app) { return app.signed_in && !app.online_pending; }

}
