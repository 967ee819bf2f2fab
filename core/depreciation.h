// Depreciation of fixed-asset ledgers: the schedule of a period asset by asset (value at
// the start, additions at full and half rate, deletions, depreciation in whole rupees,
// by written-down value or straight line), and its posting as one Journal that replaces
// any automatic depreciation journal of the period. Automatic journals are the ones tagged
// in auto_journals (kind "depreciation"); they never count as additions or deletions, and a
// journal typed by hand is never one of them, whatever its narration says.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Books;

// One asset of the schedule; amounts in paise.
struct DepRow {
    int64_t ledger = 0;
    int64_t opening = 0;      // the balance before the period
    int64_t add_full = 0;     // additions earning the full rate
    int64_t add_half = 0;     // additions used under 180 days (half rate)
    int64_t deletions = 0;    // the period's credits, positive
    int64_t depreciation = 0; // whole rupees, above 0

    bool operator==(const DepRow&) const = default;
};

// The narration's opening words; only the tag makes a journal automatic.
inline constexpr const char* kAutoDepreciation = "[Auto depreciation]";
inline constexpr const char* kAutoDepreciationKind = "depreciation";

// Assets with depreciation on, a rate above 0 and a group under Fixed Assets, by name.
std::vector<DepRow> depreciation_schedule(Books& b, int32_t from, int32_t to);

// The rights a post for the period asks for, in the order it asks them: "delete_vouchers"
// when it replaces an earlier automatic journal, "manage_masters" when the Depreciation
// ledger is still to be made, then "enter_vouchers"; none when there is nothing to post.
std::vector<std::string> depreciation_rights(Books& b, int32_t from, int32_t to);

// Posts the schedule as one tagged Journal dated `date` (debit Depreciation, credit each
// asset) after deleting the period's earlier tagged journals ("delete_vouchers" is asked
// first when there are any), all in one savepoint: any
// failure leaves the earlier journal in place. Answers the new voucher's id, or 0 when
// the schedule is empty (nothing is changed then).
int64_t post_depreciation(Books& b, int32_t from, int32_t to, int32_t date);
