/*
 * Turns party fields and amounts into the strings the parties and items screens show, with no
 * drawing state involved. The one-line and the wrapped contact text both draw on contact_parts, so
 * their wording and order stay the same.
 */
#include "ui/modern/masters/master_texts.h"

#include <algorithm>
#include <cstdio>

#include "quick/masters.h"
#include "util/money.h"

namespace mui {

namespace {

std::vector<std::string> contact_parts(const quick::Party& p)
{
    std::vector<std::string> parts;
    if (!p.phone.empty()) parts.push_back("Phone: " + p.phone);
    if (!p.email.empty()) parts.push_back("E-mail: " + p.email);
    parts.push_back(p.gstin.empty() ? std::string("Unregistered") : "GSTIN: " + p.gstin);
    return parts;
}

}

std::string party_contact_line(const quick::Party& p)
{
    // With every join accepted all parts land on one line, and front() is valid because
    // contact_parts always adds the GSTIN or "Unregistered" part.
    return party_contact_lines(p, [](const std::string&) { return true; }).front();
}

std::vector<std::string> party_contact_lines(const quick::Party& p, const std::function<bool(const std::string&)>& fits)
{
    std::vector<std::string> lines;
    for (const std::string& part : contact_parts(p)) {
        if (!lines.empty() && fits(lines.back() + "     " + part))
            lines.back() += "     " + part;
        else
            lines.push_back(part);
    }
    return lines;
}

std::string party_address_line(const quick::Party& p)
{
    return p.address.empty() ? p.state : p.address + ", " + p.state;
}

std::string txn_range_text(int scroll, int shown, int count)
{
    // scroll counts from 0; the minimum trims a short last page, so 20, 10 and 25 give "21-25 of
    // 25".
    return std::to_string(scroll + 1) + "-" + std::to_string(std::min(scroll + shown, count)) + " of " +
           std::to_string(count) + "  (PgUp / PgDn, or the wheel over the list)";
}

std::string running_text(int64_t paise)
{
    // Zero reads as Dr.
    return fmt_amount(paise < 0 ? -paise : paise) + (paise < 0 ? " Cr" : " Dr");
}

}
