// The kind right of each voucher base.
#include "core/voucher_rights.h"

#include <map>

std::string base_right(const std::string& base)
{
    static const std::map<std::string, std::string> rights = {
        {"Sales", "sales"},          {"Credit Note", "sales"},       {"Sales Order", "sales"},
        {"Delivery Note", "sales"},  {"Rejections In", "sales"},     {"Quotation", "sales"},
        {"Purchase", "purchase"},    {"Debit Note", "purchase"},     {"Purchase Order", "purchase"},
        {"Receipt Note", "purchase"}, {"Rejections Out", "purchase"}, {"Payment", "payments"},
        {"Receipt", "payments"},     {"Contra", "payments"},         {"Journal", "payments"},
        {"Reversing Journal", "payments"},
    };
    const auto it = rights.find(base);
    return it == rights.end() ? std::string() : it->second;
}
