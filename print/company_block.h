// The company's identification lines at the head of a printed voucher or
// invoice, the GST state codes, and amounts in English words with the
// Indian numbering (Hundred, Thousand, Lakh, Crore).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Books;

struct CompanyLine {
    std::string text;
    bool bold = false;  // only the name line
};

// Name; address, city, pin ("co_addr"); GSTIN; state with its code; phone
// and e-mail ("co_contact"). Never empty: the name line is always there.
std::vector<CompanyLine> company_block(Books& books);

// The two-digit GST code of a state name (ASCII case ignored, no trimming); "" when unknown.
std::string state_code(const std::string& state);

// 0 to 99 in words; "" for 0.
std::string two_digit_words(int n);
// A whole number of 0 or more in words; "Zero" for 0.
std::string number_in_words(int64_t n);
// "Indian Rupees " + the rupees in words [+ " and " + paise + " paise"] + " Only",
// of the amount's magnitude.
std::string amount_in_words(int64_t paise);
// "INR " + amount_in_words without its "Indian Rupees ": the printed form.
std::string inr_words(int64_t paise);
