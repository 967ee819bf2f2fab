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
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Creates the tables when missing, and moves the states of a file that kept them in the
// earlier layout (by month and item alone) into the present one. A file that had months but
// no month steps gets the mark of every item, so its next stock reader keeps them all.
// Safe to run on every open.
void install_stock_states(Db& db);

// One state as bytes, and back; false for bytes this program did not write.
std::string pack_valuer_state(const StockValuer::State& s);
[[nodiscard]] bool unpack_valuer_state(std::string_view bytes, StockValuer::State& out);
// The hash of a packed state, never 0.
uint64_t valuer_state_hash(std::string_view packed);

// Replaces the kept states of items, and each month's steps beside them: the item's steps
// as core/stock_kept.h keeps them, one row per month, so that a date inside a month is valued
// from the state before it and that month's kept steps alone, without reading its lines.
// An item's month steps go whenever its months are written again, by any version of the
// program (a trigger), and come back only with them.
class StateWriter {
public:
    explicit StateWriter(Db& db);
    // The item's states, one per month of `months` (empty: none kept for that month), and the
    // month steps of `first`..`last`, the steps the months were worked out from (batch
    // fields indexing `batches`).
    void write(int64_t item, const StockMonths& months, const std::vector<std::string>& states,
               const StockStep* first, const StockStep* last, const std::vector<std::string>& batches);
    void drop(int64_t item);
    void drop_all();

private:
    Db& m_db;
    Stmt m_put, m_drop, m_put_steps, m_drop_steps;
};

// The kept steps of every item in one month, read in one pass.
class MonthSteps {
public:
    MonthSteps(Db& db, int32_t month);
    // The item's steps of the month up to `to` (batch fields indexing the item's own batch
    // names), valid until the next call; false when none are kept for it or they are not
    // exactly those `month`, the item's month in hand, was worked out from (its steps' hash).
    bool steps(int64_t item, const StockMonth& month, int32_t to, const StockStep*& first, const StockStep*& last);

private:
    std::unordered_map<int64_t, std::string> m_rows;
    std::vector<StockStep> m_steps;
    std::vector<std::string_view> m_names;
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

// The quantities physical counts moved, as the items' kept month steps hold them: what a
// count made of the book quantity of its godown and batch, without reading the item's lines.
class KeptCounts {
public:
    explicit KeptCounts(Db& db);
    // The quantities (thousandths, + into stock) of the count's steps of the item, in book
    // order; false when the item's kept steps are not known current (marked, or its months
    // or that month's steps not kept).
    bool moved(int64_t item, int64_t voucher, int32_t date, std::vector<int64_t>& qtys);

private:
    Db& m_db;
    bool m_kept = false;
    std::vector<int64_t> m_marked; // in order; 0 first marks every item
    std::unordered_map<int32_t, std::unique_ptr<MonthSteps>> m_months;
};
