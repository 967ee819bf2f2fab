// Text helpers every subsystem uses: trimming, ASCII case folding, the loose name key,
// case-blind matching, joining, and the cleaning of typed phone numbers and e-mail addresses.
// Texts are UTF-8 bytes; case and character classes act on ASCII only, and every byte of
// 0x80 and above passes through unchanged.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// s without leading and trailing blanks, tabs, carriage returns and line feeds.
std::string trim(std::string_view s);
// s with its ASCII capitals made small.
std::string lower(std::string_view s);
// Letters and digits lower-cased and bytes of 0x80 and above, in order; blanks,
// punctuation and control bytes dropped ("SUNDRY-DEBTORS" gives "sundrydebtors").
std::string name_key(std::string_view s);
// ASCII letters compared without case; an empty prefix or part always matches.
bool starts_with_nocase(std::string_view s, std::string_view prefix);
bool contains_nocase(std::string_view s, std::string_view part);
// The parts in order with sep between them.
std::string join(const std::vector<std::string>& parts, std::string_view sep);
// The parts one after another.
std::string concat(std::initializer_list<std::string_view> parts);

// The ten-digit numbers of s (split at ",", "/" or ";") joined by ", ". Blanks, "(", ")",
// "+" and "-" are skipped; any other character raises "Phone / mobile can have only digits".
std::string clean_phones(std::string_view s);
// Appends one number's digits to list: "91" before twelve digits and "0" before eleven are
// dropped; anything but ten digits raises "Phone / mobile should have 10 digits (...)".
void clean_phone(std::string& list, std::string_view digits);

// The addresses of s (split at "," and ";"), each checked by clean_email, joined by ", ".
std::string clean_emails(std::string_view s);
// Appends one trimmed, lower-cased address to list; an empty piece adds nothing; a
// malformed one raises "E-mail should be like name@example.com (" + piece + ")".
void clean_email(std::string& list, std::string_view piece);

// Percent-encoding for a link's query: ASCII letters, digits and "-._~" stay; every
// other byte (blanks, line feeds, each byte of a UTF-8 character) becomes "%" and two
// upper-case hexadecimal digits.
std::string url_encode(std::string_view s);
