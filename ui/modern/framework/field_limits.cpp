// The length bound of each Modern field, by the key it carries: names,
// phones, GSTINs, addresses, notes and references take the bounds of
// util/text_limits.h whatever form they sit on.
#include <map>

#include "ui/modern/framework/field.h"
#include "util/text_limits.h"

namespace mui {

std::size_t field_length(FK kind, const std::string& key)
{
    namespace L = text_limits;
    static const std::map<std::string, std::size_t> by_key = {
        // names of parties, items, accounts and people
        {"name", L::name}, {"party", L::name}, {"i", L::name}, {"product", L::name}, {"salesman", L::name},
        {"refwho", L::name}, {"fco", L::name}, {"callby", L::name}, {"assigned", L::name}, {"merchant", L::name},
        {"from", L::name}, {"to", L::name}, {"ledger", L::name}, {"l", L::name}, {"pl", L::name}, {"by", L::name},
        // contact and tax details
        {"phone", L::phone}, {"email", L::email}, {"gstin", L::gstin}, {"address", L::address}, {"hsn", L::hsn},
        {"unit", L::unit}, {"ifsc", L::ifsc}, {"acno", L::account_no}, {"upiid", L::email},
        // notes and references
        {"note", L::note}, {"notes", L::note}, {"problem", L::note}, {"ref", L::reference}, {"pr", L::reference},
        {"fref", L::reference}, {"number", L::reference}, {"serial", L::name}, {"b", L::name},
    };
    if (kind == FK::number) return L::number;
    if (kind == FK::date) return L::date;
    std::string stem = key;
    while (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') stem.pop_back();
    auto it = by_key.find(stem.empty() ? key : stem);
    return it != by_key.end() ? it->second : L::text;
}

}
