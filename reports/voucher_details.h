// The detail rows of many vouchers read at once for the account books: each voucher's
// ledger lines with their inventory lines, its inventory lines tied to no ledger line,
// and its narration. One query per child table over a period, never one per voucher,
// so a year's Day Book or a busy ledger's vouchers cost a few statements.
#pragma once
#include "core/books.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// Which vouchers of a period: all, or those of one voucher type, of one base, or those on
// one ledger (as the party or in a ledger line). Posted or not, the rows are read alike.
struct DetailScope {
    int32_t from = 0;
    int32_t to = 0;
    int64_t vtype = 0;
    std::string base{};
    int64_t ledger = 0;
    std::vector<int64_t> ids{}; // when not empty, these vouchers alone (a page of a list)
};

// One inventory line with the ledger line it belongs to (0: the voucher's own).
struct DetailLine {
    int64_t entry = 0;
    InvLine line{}; // item, qty, rate and amount
};

// The rows of one voucher, each list in its stored order.
struct VoucherDetail {
    std::vector<Entry> entries{}; // id, ledger and amount
    std::vector<DetailLine> inv{};
    std::string narration{};
};

using VoucherDetails = std::unordered_map<int64_t, VoucherDetail>;

enum class DetailParts { Entries = 1, Inventory = 2, Narration = 4 };
constexpr int operator|(DetailParts a, DetailParts b) { return int(a) | int(b); }
constexpr int operator|(int a, DetailParts b) { return a | int(b); }

// The parts asked for (DetailParts bits) of every voucher in the scope.
VoucherDetails load_voucher_details(Books& books, const DetailScope& scope, int parts);

// The voucher's details, or empty ones when none were read for it.
const VoucherDetail& details_of(const VoucherDetails& details, int64_t voucher_id);
