// Reading a corrections key and choosing what Enter on it opens.
#include "reports/gst_fix.h"

#include "core/books.h"
#include "core/save_masters.h"

#include <charconv>

namespace {

// Both gstfix_key and parse_gstfix_key use this constant, so the written and the read form change
// together.
constexpr std::string_view kPrefix = "gstfix:";
constexpr size_t kMaxCode = 63;

// The range '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage return.
bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void skip_blanks(std::string_view& s)
{
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
}

// Reads one number off the front of s. On failure out keeps its value, though leading blanks are
// already gone from s.
bool number(std::string_view& s, int64_t& out)
{
    skip_blanks(s);
    // std::from_chars accepts a minus but no plus. Asking for a digit after the plus keeps "+-5"
    // from being read as -5.
    if (s.size() > 1 && s.front() == '+' && s[1] >= '0' && s[1] <= '9') s.remove_prefix(1);
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // A number too large for int64_t fails here too, not only a missing one.
    if (ec != std::errc()) return false;
    s.remove_prefix(size_t(end - s.data()));
    out = v;
    return true;
}

bool colon(std::string_view& s)
{
    if (s.empty() || s.front() != ':') return false;
    s.remove_prefix(1);
    return true;
}

}

std::string gstfix_key(const GstFix& fix)
{
    return std::string(kPrefix) + std::to_string(fix.voucher) + ":" + std::to_string(fix.party) + ":" +
           std::to_string(fix.item) + ":" + fix.code;
}

bool parse_gstfix_key(std::string_view key, GstFix& fix)
{
    fix = GstFix{};
    if (!key.starts_with(kPrefix)) return false;
    std::string_view s = key.substr(kPrefix.size());
    // The chain stops at the first failure: "gstfix:42:x" gives voucher 42, party 0, item 0 and no
    // code, and still returns true.
    if (!number(s, fix.voucher) || !colon(s) || !number(s, fix.party) || !colon(s) || !number(s, fix.item) ||
        !colon(s))
        return true;
    skip_blanks(s);
    size_t n = 0;
    while (n < s.size() && n < kMaxCode && !is_blank(s[n])) ++n;
    fix.code.assign(s.substr(0, n));
    return true;
}

GstFixAction gstfix_action(const GstFix& fix)
{
    const std::string& c = fix.code;
    if (c == "gstin_dates") return GstFixAction::ApplyGstin;
    // Without a party id there is no ledger to open, so the key falls through to its voucher.
    if ((c == "regular_nogstin" || c == "bad_gstin" || c == "nostate" || c == "nopos") && fix.party != 0) return GstFixAction::AlterParty;
    if (c == "nohsn" && fix.item != 0) return GstFixAction::AlterItem;
    if (c == "rcm_nogstin" && fix.party != 0) return GstFixAction::ChooseRcm;
    return fix.voucher != 0 ? GstFixAction::OpenVoucher : GstFixAction::None;
}

std::string apply_gstin_to_all_dates(Books& books, int64_t ledger)
{
    fix_ledger_gst_hist(books, ledger);
    const Ledger* l = books.ledger_by_id(ledger);
    return "GSTIN applied to all dates of " + (l ? l->name : std::string());
}
