// The keys of the "GST - Correction Needed" list and what Enter on one does. A key is
// "gstfix:" + voucher id + ":" + party ledger id + ":" + stock item id + ":" + check code
// (gstfix:42:7:0:dupno). The report screen reads it with parse_gstfix_key, asks
// gstfix_action what to open, and for "gstin_dates" calls apply_gstin_to_all_dates.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class Books;

struct GstFix {
    int64_t voucher = 0;
    int64_t party = 0;
    int64_t item = 0;
    std::string code{};
};

std::string gstfix_key(const GstFix& fix);

// Reads the fields after "gstfix:" in order, each a decimal number after optional blanks,
// then the code (up to 63 characters without blanks); a field that cannot be read stays 0
// or empty, as do those after it. False when the key does not begin with "gstfix:".
bool parse_gstfix_key(std::string_view key, GstFix& fix);

enum class GstFixAction {
    None,
    ApplyGstin,  // fill the party's GSTIN into every date of its history, then reload
    AlterParty,  // the party ledger's alteration form
    AlterItem,   // the stock item's alteration form
    ChooseRcm,   // the choice between the party's GSTIN and the voucher
    OpenVoucher, // the voucher's entry screen
};

GstFixAction gstfix_action(const GstFix& fix);

// The reverse-charge choice: its title and its two entries (party's GSTIN, the voucher).
inline constexpr std::string_view kRcmFixTitle = "Correct: reverse charge without GSTIN";
inline constexpr std::string_view kRcmFixGstin = "Add the party's GSTIN (ledger)";
inline constexpr std::string_view kRcmFixVoucher = "Open the voucher (set Reverse Charge = No)";

// The "gstin_dates" correction: the party's GSTIN (and its registration type) written into
// every dated entry of its GST history; returns the status text "GSTIN applied to all
// dates of " + the ledger's name. What the saving raises passes to the caller.
std::string apply_gstin_to_all_dates(Books& books, int64_t ledger);
