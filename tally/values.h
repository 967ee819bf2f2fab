// Tally's value texts read as the books' values: numbers with grouping commas, signs in
// brackets and units after them, amounts in paise, yyyymmdd dates, yes/no flags,
// references that may hold "Not Applicable" or "Any", GST duty heads and the base of a
// voucher type. Pure functions; unreadable texts give 0, false or "".
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The number inside a value text: digits, "-" and "." are kept, a blank after them or a
// "/" ends it, everything else is skipped ("1,00,000.50" is 100000.5, "(-)25" is -25).
double tally_number(const char* text, size_t length);
inline double tally_number(const std::string& text) { return tally_number(text.data(), text.size()); }
// tally_number times 100, rounded half away from zero; NaN gives 0; limited to +-9e18.
int64_t tally_paise(const char* text, size_t length);
inline int64_t tally_paise(const std::string& text) { return tally_paise(text.data(), text.size()); }
// How a value text is read whole: an amount may end in "Dr" or "Cr" (Tally writes debits
// negative, so "Dr" is a minus), a quantity in its unit ("10 Nos"), a rate in "/" and its
// unit ("12.50/Nos"). Each may have a sign, "(-)" or brackets for a minus, and blanks or
// commas between digit groups ("1 000.00", "1,00,000.50").
enum class TallyValue { Amount, Quantity, Rate };
// The whole text read as a value of that kind into out; false (out 0) when any part of it
// is not part of one ("1e20", "-NaN", "5 10 Nos", "-5 Dr"). An empty text is 0.
bool tally_read(std::string_view text, TallyValue kind, double& out);
// Whether an amount text reads whole (tally_read).
bool tally_amount_readable(const std::string& text);
// "" for a readable amount text, else "Amount '<text>' is not a number".
std::string tally_amount_problem(const std::string& text);
// "" for a text that reads whole as that kind, else "Amount (Quantity, Rate) '<text>' is not a number".
std::string tally_value_problem(const std::string& text, TallyValue kind);
// The paise of a readable amount text; throws tally_amount_problem otherwise.
int64_t tally_paise_checked(const std::string& text);
// The quantity (rate) of a text that reads whole; throws tally_value_problem otherwise.
double tally_qty_checked(const std::string& text);
double tally_rate_checked(const std::string& text);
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
// The due date a bill's credit period gives from its date: "30 Days" (or "30") is that many
// days on, a date ("1-May-2026", "20260501") is itself; 0 when the text gives neither.
int tally_credit_due(int from, const std::string& period);
// The trimmed name, or "" for "Not Applicable" and "Any".
std::string tally_ref(const std::string& text);
// The batch of an item's stock line or opening: a batched item's unnamed one is "Primary
// Batch"; Tally's "Primary Batch" of an item without batches is no batch.
std::string tally_batch(bool item_batches, const std::string& name);
// "IGST", "CGST", "SGST/UTGST", "Cess" or "".
std::string gst_duty_head(const std::string& text);
// The books' base of a Tally voucher type through its parents (at most ten names), or "".
std::string tally_voucher_base(const std::map<std::string, std::string>& parent_of, const std::string& name);

// The units of a compound unit as an item kept in its smallest unit holds them: each unit's
// symbol and how many of the smallest unit it comes to, the compound's first unit first
// ("Box of 10 Nos" is Box 10, Nos 1).
using TallyUnitChain = std::vector<std::pair<std::string, double>>;
// A quantity text read whole in an item's unit. Without a chain, as tally_read reads a
// quantity, except that a quantity in more than one unit ("2 Box 5 Nos") does not read.
// With one, each unit named counts as many of the smallest unit as the chain says, a number
// without a unit being in the first unit ("2 Box 5 Nos" and "25 Nos" of Box of 10 Nos are
// both 25); a unit the chain lacks does not read.
bool tally_item_qty(std::string_view text, const TallyUnitChain* chain, double& out);
// A rate text read whole per the item's unit: with a chain, a rate per one of its units
// ("80.00/Box") is divided by that unit's size, one without a unit is per the first unit.
bool tally_item_rate(std::string_view text, const TallyUnitChain* chain, double& out);
// Why a quantity or rate text does not read for the item: "Quantity '2 Box 5 Nos' is not in
// Widget's unit (Nos)", or tally_value_problem's sentence when it is no number at all.
std::string tally_item_value_problem(const std::string& text, TallyValue kind, const std::string& item,
                                     const std::string& unit);
// The compound unit a chain stands for: "Box of 10 Nos".
std::string tally_chain_name(const TallyUnitChain& chain);
