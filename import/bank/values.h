// The grammar of the texts in a bank statement's cells: dates in the forms banks
// print them, amounts with their Cr/Dr marks, brackets and currency signs, and
// the marks that stand for no amount. Pure functions: they read only their
// argument and report failure by their result.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace bank {

struct StatementDate {
    int date = 0;          // yyyymmdd; year 2000 when written without one
    bool no_year = false;
};

struct StatementAmount {
    int64_t paise = 0;     // signed
    int side = 0;          // +1 marked Cr, -1 marked Dr or written negative, 0 none
};

[[nodiscard]] bool parse_statement_date(std::string_view text, StatementDate& out);
[[nodiscard]] bool parse_statement_amount(std::string_view text, StatementAmount& out);
// "-", "--", "NA", "N/A", "Nil", ".", "0", "Cr", "Dr" (any case).
bool is_blank_amount(std::string_view text);
// Removes suffix (given in lower case) from the end of text, any case, when text
// is longer than it.
bool strip_suffix_nocase(std::string& text, std::string_view suffix);
// 1 to 12 from the first three letters of an English month name, else 0.
int month_from_name(std::string_view text);
bool all_digits(std::string_view text);
bool letters_at_least(std::string_view text, int n);
// 3 to 9 ASCII letters.
bool is_month_word(std::string_view text);
// 1 to 4 digits.
bool is_short_number(std::string_view text);
// "INR", "Rs", "Rs." or the rupee sign (any case): a currency drawn apart from its amount.
bool is_currency_word(std::string_view text);
// The number of ASCII letters.
int letter_count(std::string_view text);

}
