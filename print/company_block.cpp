// Company lines, state codes and numbers in words.
#include "print/company_block.h"

#include "core/books.h"
#include "print/print_settings.h"
#include "util/text.h"

namespace {

// Builds the company's heading lines and spells amounts in Indian numbering. The word functions
// are layered: inr_words trims the result of amount_in_words, which splits paise into rupees and
// remainder for number_in_words, which in turn uses hundreds and two_digit_words. These two read
// the tables here by index, so the position of each entry is its value.
const char* const kUnits[20] = {"",        "One",     "Two",       "Three",    "Four",
                                "Five",    "Six",     "Seven",     "Eight",    "Nine",
                                "Ten",     "Eleven",  "Twelve",    "Thirteen", "Fourteen",
                                "Fifteen", "Sixteen", "Seventeen", "Eighteen", "Nineteen"};
// The first two entries are never read, as numbers up to 19 come from kUnits.
const char* const kTens[10] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

struct StateRow {
    const char* code;
    const char* name;
};
// Searched by name from the start, so the order is free; a state whose name is spelled differently
// finds no code.
const StateRow kStates[] = {
    {"01", "Jammu & Kashmir"}, {"02", "Himachal Pradesh"}, {"03", "Punjab"}, {"04", "Chandigarh"},
    {"05", "Uttarakhand"}, {"06", "Haryana"}, {"07", "Delhi"}, {"08", "Rajasthan"}, {"09", "Uttar Pradesh"},
    {"10", "Bihar"}, {"11", "Sikkim"}, {"12", "Arunachal Pradesh"}, {"13", "Nagaland"}, {"14", "Manipur"},
    {"15", "Mizoram"}, {"16", "Tripura"}, {"17", "Meghalaya"}, {"18", "Assam"}, {"19", "West Bengal"},
    {"20", "Jharkhand"}, {"21", "Odisha"}, {"22", "Chhattisgarh"}, {"23", "Madhya Pradesh"}, {"24", "Gujarat"},
    {"26", "Dadra & Nagar Haveli and Daman & Diu"}, {"27", "Maharashtra"}, {"29", "Karnataka"}, {"30", "Goa"},
    {"31", "Lakshadweep"}, {"32", "Kerala"}, {"33", "Tamil Nadu"}, {"34", "Puducherry"},
    {"35", "Andaman & Nicobar Islands"}, {"36", "Telangana"}, {"37", "Andhra Pradesh"}, {"38", "Ladakh"},
};

// Callers pass 1 to 999. 405 gives "Four Hundred Five", 500 just "Five Hundred".
std::string hundreds(int64_t x)
{
    std::string out;
    if (x >= 100)
        out = std::string(kUnits[x / 100]) + " Hundred";
    if (x % 100 != 0) {
        if (!out.empty())
            out += ' ';
        out += two_digit_words(int(x % 100));
    }
    return out;
}

}

std::vector<CompanyLine> company_block(Books& books)
{
    const CompanyInfo& c = books.info;
    std::vector<CompanyLine> lines;
    lines.push_back({c.mailing.empty() ? c.name : c.mailing, true});
    if (print_flag(books, "co_addr") && !c.address.empty()) {
        std::string a = c.address;
        if (!c.city.empty())
            a += ", " + c.city;
        if (!c.pin.empty())
            a += ", " + c.pin;
        lines.push_back({a, false});
    }
    if (!c.gstin.empty())
        lines.push_back({"GSTIN/UIN: " + c.gstin, false});
    if (!c.state.empty()) {
        std::string s = "State Name : " + c.state;
        // An unlisted state still gets its line, only without the code.
        std::string code = state_code(c.state);
        if (!code.empty())
            s += ", Code : " + code;
        lines.push_back({s, false});
    }
    if (print_flag(books, "co_contact")) {
        if (!c.phone.empty())
            lines.push_back({"Contact : " + c.phone, false});
        if (!c.email.empty())
            lines.push_back({"E-Mail : " + c.email, false});
    }
    return lines;
}

std::string state_code(const std::string& state)
{
    std::string key = lower(state);
    for (const StateRow& r : kStates)
        if (lower(r.name) == key)
            return r.code;
    return {};
}

std::string two_digit_words(int n)
{
    // n must be from 0 to 99, since it indexes the tables unchecked.
    if (n <= 19)
        return kUnits[n];
    std::string out = kTens[n / 10];
    if (n % 10 != 0)
        out += std::string(" ") + kUnits[n % 10];
    return out;
}

std::string number_in_words(int64_t n)
{
    if (n == 0)
        return "Zero";
    // 12345678 splits into crore 1, lakh 23, thousand 45 and rest 678.
    int64_t crore = n / 10000000, lakh = n % 10000000 / 100000, thousand = n % 100000 / 1000, rest = n % 1000;
    std::string out;
    auto add = [&out](const std::string& part) {
        if (!out.empty())
            out += ' ';
        out += part;
    };
    // Above 9999999999 the crore count reaches 1000, too large for hundreds, so it is spelled by
    // recursion: 12500000000 gives "One Thousand Two Hundred Fifty Crore".
    if (crore != 0)
        add((n > 9999999999LL ? number_in_words(crore) : hundreds(crore)) + " Crore");
    if (lakh != 0)
        add(two_digit_words(int(lakh)) + " Lakh");
    if (thousand != 0)
        add(two_digit_words(int(thousand)) + " Thousand");
    if (rest != 0)
        add(hundreds(rest));
    return out;
}

std::string amount_in_words(int64_t paise)
{
    // Negated as unsigned because the smallest int64_t has no positive counterpart. -12345 becomes
    // 123 rupees and 45 paise, and the sign is not printed.
    uint64_t mag = paise < 0 ? uint64_t(0) - uint64_t(paise) : uint64_t(paise);
    std::string out = "Indian Rupees " + number_in_words(int64_t(mag / 100));
    if (mag % 100 != 0)
        out += " and " + number_in_words(int64_t(mag % 100)) + " paise";
    return out + " Only";
}

// 14 is the length of "Indian Rupees " with its trailing space; the two must change together.
std::string inr_words(int64_t paise) { return "INR " + amount_in_words(paise).substr(14); }
