// GST by date: the dated history texts kept on items, ledgers and the company, the
// value of a history field on a date, the inter-state test, the automatic amount of a
// duty ledger (IGST, CGST, SGST/UTGST, Cess) on a voucher, the stretches of a period
// under one registration type, and the GST unit quantity codes.
// A history text is entries split by ";", fields by "|", the yyyymmdd date first; the
// earliest entry also covers the time before it.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Books;
struct Item;
struct Ledger;
struct Voucher;
struct VoucherType;
struct Entry;
struct InvLine;

struct GstHistEntry {
    int32_t date = 0;                 // applies from; 0 = from the beginning
    std::vector<std::string> fields;  // the fields after the date, untrimmed
};
using HistEntry = GstHistEntry;

// The text cut at every "|", empty pieces kept: "a||b" gives a, "", b; "" gives one "".
std::vector<std::string> split_bar(const std::string& text);
// The stored text of entries, in the order given: each its decimal date followed by
// "|" and each field, entries joined by ";" ("20260401|18|9983;20261001|12||").
std::string join_hist(const std::vector<GstHistEntry>& entries);

// Entries sorted by date (equal dates keep their order); empty entries are skipped.
std::vector<GstHistEntry> parse_gst_hist(const std::string& hist);

// Field n (0 = the first after the date) of the entry that applies on the date;
// the default when the history is empty or that entry has no field n.
std::string gst_hist_field(const std::string& hist, int32_t date, int n, const std::string& def);

// Item history fields: 0 rate, 1 HSN/SAC. Ledger fields: 0 rate, 1 HSN/SAC,
// 2 registration type of a party, 3 its GSTIN. Company: 0 registration type.
double item_gst_rate(const Item& item, int32_t date);  // 0 when GST does not apply
std::string item_hsn(const Item& item, int32_t date);
double ledger_gst_rate(const Ledger& ledger, int32_t date);
std::string ledger_hsn(const Ledger& ledger, int32_t date);
std::string ledger_reg_type(const Ledger& ledger, int32_t date);
std::string ledger_gstin(const Ledger& ledger, int32_t date);
std::string company_reg_type(const Books& b, int32_t date); // "Regular" when unset

// A line's GST rate: the rate it was saved with. An item line (`line` given) has its
// item's rate on the voucher's date, else (none, or the item missing) its entry's ledger's;
// a ledger line has its ledger's rate on the date, else, on a Modern expense entry that
// posted its GST, the rate the entry was saved with. The automatic tax, the returns' rows,
// the checks and the kept sums read a line's rate here.
double line_gst_rate(const Books& b, const Voucher& v, const Entry& e, const InvLine* line);

// A party's GST registration type on the date (ledger_reg_type of its ledger); "" without one.
std::string party_reg_type(const Books& b, int64_t party, int32_t date);

// Whether a Credit Note or Debit Note is an inward one (a return to a supplier, a
// supplier's credit): the first of its lines (neither the party, a duty ledger nor
// round-off) under Purchase Accounts or Sales Accounts decides; without one, a party
// under Sundry Creditors makes it inward.
bool is_inward_note(const Books& b, const Voucher& v);

// Whether the voucher is a composition dealer's bill: a purchase, or a note over goods
// bought, from a party registered as Composition on its date. It carries no tax and gives
// no credit: no tax is worked out on it.
bool composition_bill(const Books& b, const Voucher& v);

// Whether two state names name the same state: compared trimmed and without ASCII case,
// so a blank left after the company's or a party's state changes nothing.
bool same_state(const std::string& a, const std::string& b);

// The place of supply of a supply to the party (the bill-to) on the date, as a State name:
// the party's State as stored, else the State of its GSTIN on the date ("" when that GSTIN
// names none), else the company's State: a party with neither, and a voucher without a
// party, are within the State. Every road that decides a voucher's place or its tax heads
// reads it here.
std::string place_of_supply(const Books& b, int64_t party, int32_t date);
// Whether that place of supply lies in another State than the company's.
bool is_interstate(const Books& b, int64_t party, int32_t date);

// Whether a ledger's duty head is one of GST's: "IGST", "CGST", "SGST", "SGST/UTGST", "Cess".
bool is_gst_duty_head(const std::string& head);

// The automatic amount of one duty ledger on a voucher, in paise, never negative.
// Inter-state by the party's place of supply (place_of_supply); a ship-to state is only the consignee's address.
int64_t tax_on_voucher(const Books& b, const Voucher& v, int64_t duty_ledger);

// An amount (paise) at a rate (per cent) in the units tax_on_voucher sums before it rounds:
// paise times thousandths of a per cent. Shares of a tax weighed by it follow the tax posted.
__int128 tax_weight(int64_t amount, double rate);

struct VoucherGst {
    int64_t igst = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
};
// The first IGST, CGST and SGST duty ledgers (by name) with an amount on the voucher.
VoucherGst voucher_gst(const Books& b, const Voucher& v);
// The tax a reverse-charge voucher's rates give, as if the seller charged it: the
// automatic tax is nil under reverse charge, so the voucher is read without the flag.
VoucherGst reverse_charge_gst(const Books& b, const Voucher& v);

// The stretches (from, to) of the period in which the company's registration type is
// exactly reg_type, in date order; adjacent stretches are joined.
std::vector<std::pair<int32_t, int32_t>> reg_type_months(const Books& b, int32_t from, int32_t to,
                                                         const std::string& reg_type);
// Whether the date lies in one of the stretches.
bool in_stretches(const std::vector<std::pair<int32_t, int32_t>>& stretches, int64_t date);

// ("Not Applicable", "") then every (UQC, formal name) of the standard units, sorted.
const std::vector<std::pair<std::string, std::string>>& uqc_choices();
