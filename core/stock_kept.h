// Each item's stock steps kept in the company file, so that a fresh connection reads one
// blob per item instead of every inventory line. `stock_kept` holds the steps of an item
// exactly as the full read of the lines produces them; `stock_marks` names the items a
// change touched since (item 0: every item); `stock_closing` holds each item's month
// figures (core/stock_months.h), worked out from its kept steps, so that the closing stock
// needs not even the steps. Triggers on the lines, the opening rows, the vouchers, the
// items and the voucher types set the marks; the stock reader works marked items out from
// their lines and writes them back (core/stock_batch.cpp).
#pragma once
#include "core/db.h"
#include "core/stock_months.h"
#include "core/stock_valuer.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Creates the tables and their triggers when missing; a file that lacked the tables (new
// or older) or one of the triggers gets the mark 0, so its first reader fills every item.
// Safe to run on every open.
void install_stock_kept(Db& db);

// True when some item's kept months are of an earlier version: the next reader works out
// every item's months again.
bool stock_months_outdated(Db& db);

// One item's steps as a blob. The steps' batch fields index names (0 is the empty batch).
std::string pack_stock_steps(const StockStep* first, const StockStep* last, const std::vector<std::string>& names);

// Appends the steps kept in blob to out, with `item` set and their batch fields indexing
// names (names[0] is the empty batch; the others view into blob). False, with out as it
// was, when the blob is not one this program wrote: another format
// version, a length or count that does not fit, a batch out of range, unknown kind bits.
[[nodiscard]] bool unpack_stock_steps(std::string_view blob, int64_t item, std::vector<StockStep>& out,
                                      std::vector<std::string_view>& names);

// An item's quantity at one godown and batch (its place in the item's batch names).
struct KeptPlace {
    int64_t godown = 0;
    int32_t batch = 0;
    int64_t qty = 0; // thousandths
};

// The quantities of the steps kept in blob up to the first dated after `to`, summed by
// godown and batch in the order the places first appear, read without holding the steps,
// and how many steps the blob holds; false, with out empty, for a blob unpack_stock_steps
// refuses.
[[nodiscard]] bool sum_kept_places(std::string_view blob, int32_t to, std::vector<KeptPlace>& out,
                                   std::vector<std::string_view>& names, size_t& steps);

// The hash of steps as they are kept (each field, a batch by its name, not the item), never
// 0: a month's kept steps serve only when theirs is the one its figures hold.
template <class Names>
uint64_t stock_steps_hash(const StockStep* first, const StockStep* last, const Names& names)
{
    uint64_t h = 0x84222325cbf29ce4ull;
    auto mix = [&h](uint64_t v) {
        h = (h ^ v) * 0x9e3779b97f4a7c15ull;
        h ^= h >> 31;
    };
    for (const StockStep* s = first; s != last; ++s) {
        mix(uint64_t(uint32_t(s->date)) << 8 | s->kind);
        if (s->batch != 0) {
            const std::string_view name(names[size_t(s->batch)]);
            mix(uint64_t(1) << 63 | name.size());
            for (char c : name) mix(static_cast<uint8_t>(c));
        }
        for (int64_t v : {s->godown, s->voucher, s->qty, s->counted, s->amount}) mix(static_cast<uint64_t>(v));
    }
    mix(uint64_t(last - first));
    return h == 0 ? 1 : h;
}

// One item's month figures as a blob, and back; false, with out empty, for a blob this
// program did not write.
std::string pack_stock_months(const StockMonths& m);
[[nodiscard]] bool unpack_stock_months(std::string_view blob, StockMonths& out);
