// Tally's value texts read as the books' values: numbers with grouping commas, signs in
// brackets and units after them, amounts in paise, yyyymmdd dates, yes/no flags,
// references that may hold "Not Applicable" or "Any", GST duty heads and the base of a
// voucher type. Pure functions; unreadable texts give 0, false or "".
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The number inside a value text: digits, "-" and "." are kept, a blank after them or a
// "/" ends it, everything else is skipped ("1,00,000.50" is 100000.5, "(-)25" is -25).
double tally_number(const char* text, size_t length);
inline double tally_number(const std::string& text) { return tally_number(text.data(), text.size()); }
// tally_number times 100, rounded half away from zero; NaN gives 0; limited to +-9e18.
int64_t tally_paise(const char* text, size_t length);
inline int64_t tally_paise(const std::string& text) { return tally_paise(text.data(), text.size()); }
// Whether an amount text reads as a plain number: empty, or digits with sign, grouping
// and point before a blank or "/" and no letter among them ("1e20", "-NaN" and "inf" do
// not; "-1,500.50", "(-)25" and "12.50 Dr" do).
bool tally_amount_readable(const std::string& text);
// "" for a readable amount text, else "Amount '<text>' is not a number".
std::string tally_amount_problem(const std::string& text);
// tally_paise of a readable amount text; throws tally_amount_problem otherwise.
int64_t tally_paise_checked(const std::string& text);
// Rupees as paise, rounded half away from zero, limited to +-9e18; NaN gives 0.
int64_t tally_round_paise(double rupees_times_100);
// to + v, held at the int64 limits instead of overflowing (amounts come from files).
void add_paise(int64_t& to, int64_t v);
// a - b, held at the int64 limits.
int64_t paise_diff(int64_t a, int64_t b);
// The number before the first "/" of a rate text.
double tally_rate(const std::string& text);
// The number at the start of a quantity text ("10 Nos" is 10).
double tally_qty(const std::string& text);
// A yyyymmdd date from 19010101 to 29991231, else 0.
int tally_date(const std::string& text);
bool tally_yes(const std::string& text);
// The trimmed name, or "" for "Not Applicable" and "Any".
std::string tally_ref(const std::string& text);
// The batch of an item's stock line or opening: a batched item's unnamed one is "Primary
// Batch"; Tally's "Primary Batch" of an item without batches is no batch.
std::string tally_batch(bool item_batches, const std::string& name);
// "IGST", "CGST", "SGST/UTGST", "Cess" or "".
std::string gst_duty_head(const std::string& text);
// The books' base of a Tally voucher type through its parents (at most ten names), or "".
std::string tally_voucher_base(const std::map<std::string, std::string>& parent_of, const std::string& name);
