// Small functions many Modern screens share: the reading of an amount field
// and the step that opens an entry form over the nearest section screen.
#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "util/money.h"

class App;
class Db;

namespace mui {

// Why an entry the Modern forms cannot rebuild as it stands stays read-only.
inline constexpr const char* kClassicOnly = "This entry was made or altered in the Classic mode: change it there (Ctrl+Alt+T)";

// The decimal number at the start of the text (leading blanks, a sign, digits,
// a point and an exponent; reading stops at the first character that cannot
// continue it) as paise, read exactly and rounded half away from zero by the
// reader of every amount field ("1.005" is 101); no number reads as 0, and a
// magnitude beyond 9e18 paise is held at it.
[[nodiscard]] Paise text_to_paise(std::string_view text);

// Paise as the text of an amount field: two decimals, a trailing ".00" cut.
std::string amount_field_text(Paise paise);
// Rupees as the text of an amount field: "%.2f" with a trailing ".00" cut (12, 12.50, 0).
std::string amount_field_text(double rupees);
// A rate in per cent as the invoice prints it: up to four decimals without trailing
// zeros ("0.125", "9", "2.5"), "0" for none.
std::string rate_field_text(double per_cent);

// Texts in the order a reader expects of numbered names: runs of digits
// compared as numbers ("Sale 2" before "Sale 10"), other characters without
// regard to ASCII case.
[[nodiscard]] bool natural_less(std::string_view a, std::string_view b);

// `opener` wrapped so that it first closes every screen above the nearest
// section screen (each pop reloading the screen below), then runs. An empty
// opener raises.
std::function<void()> over_section(App& app, std::function<void()> opener);

// The connection's last SQLite error message, for reporting a failed statement.
[[nodiscard]] std::string db_error_message(const Db& db);

}
