// The valuer's state at the end of each month of each item's stock, kept in the company
// file beside the item's months (core/stock_kept.h), so that a date between two steps of
// a month is valued from the month before and that month's steps alone. Each state is
// written with the months it belongs to, whose blob holds its hash: a state whose hash is
// not the one its month holds (left from older months, or written by another program) is
// never used. Filled and replaced wherever the months are (core/stock_batch.cpp).
#pragma once
#include "core/db.h"
#include "core/stock_months.h"
#include "core/stock_valuer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Creates the table when missing. Safe to run on every open.
void install_stock_states(Db& db);

// One state as bytes, and back; false for bytes this program did not write.
std::string pack_valuer_state(const StockValuer::State& s);
[[nodiscard]] bool unpack_valuer_state(std::string_view bytes, StockValuer::State& out);
// The hash of a packed state, never 0.
uint64_t valuer_state_hash(std::string_view packed);

// Replaces the kept states of items.
class StateWriter {
public:
    explicit StateWriter(Db& db);
    // The item's states, one per month of `months` (empty: none kept for that month).
    void write(int64_t item, const StockMonths& months, const std::vector<std::string>& states);
    void drop(int64_t item);
    void drop_all();

private:
    Db& m_db;
    Stmt m_put, m_drop;
};

// Reads kept states; a file without the table has none.
class StateReader {
public:
    explicit StateReader(Db& db);
    // The state kept for the item's month, when its hash is the month's.
    bool read(int64_t item, const StockMonth& month, StockValuer::State& out);

private:
    static constexpr int kWholeMonth = 32;
    struct Month {
        int asked = 0;
        std::unordered_map<int64_t, std::string> states; // by item, once read whole
    };
    Db& m_db;
    std::optional<Stmt> m_get;
    std::unordered_map<int32_t, Month> m_months;
};
