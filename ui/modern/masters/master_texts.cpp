#include "ui/modern/masters/master_texts.h"

#include <algorithm>
#include <cstdio>

#include "quick/masters.h"
#include "util/money.h"

namespace mui {

std::string party_contact_line(const quick::Party& p)
{
    std::string s;
    if (!p.phone.empty()) s += "Phone: " + p.phone + "     ";
    if (!p.email.empty()) s += "E-mail: " + p.email + "     ";
    s += p.gstin.empty() ? std::string("Unregistered") : "GSTIN: " + p.gstin;
    return s;
}

std::string party_address_line(const quick::Party& p)
{
    return p.address.empty() ? p.state : p.address + ", " + p.state;
}

std::string txn_range_text(int scroll, int shown, int count)
{
    return std::to_string(scroll + 1) + "-" + std::to_string(std::min(scroll + shown, count)) + " of " +
           std::to_string(count) + "  (PgUp / PgDn, or the wheel over the list)";
}

std::string running_text(int64_t paise)
{
    return fmt_amount(paise < 0 ? -paise : paise) + (paise < 0 ? " Cr" : " Dr");
}

}
