// The valuation of one item's stock as its movements arrive, in exact integers:
// quantities in thousandths of a unit, values in paise, every rate kept as a fraction
// (paise over thousandths) and rounded once, halves away from zero.
//
// FIFO keeps layers of receipts; units issued beyond the layers are owed, and a later
// receipt (or a count above the book figure) first makes up what is owed, so units sold
// before they were bought are never valued again. A positive closing quantity is worth
// the newest layers holding it. The average pool restarts at every financial year end
// from the closing quantity at that year's average.
//
// Stock is carried at cost: goods a customer returns come back at the cost they went out
// at, whatever the note says: into the average pool at the pool's rate of the day, and
// into the FIFO queue, as its oldest layer, at the rate of the layers last taken off; at
// the last purchase rate when the pool or the queue knows none.
#pragma once
#include "core/exact.h"
#include "core/stock.h"

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class Books;

// Whether the voucher base brings back goods a customer returns (valued at cost).
inline bool is_customer_return(std::string_view base) { return base == "Credit Note" || base == "Rejections In"; }

// A quantity in thousandths of a unit, rounded to the nearest.
int64_t to_milli(double qty);

// One movement as the valuation reads it: no texts.
struct StockStep {
    enum : uint8_t { kOpening = 1, kPhysical = 2, kReturnOut = 4, kReturnIn = 8 };
    int32_t date = 0;    // 0 for an opening row
    uint8_t kind = 0;
    int32_t batch = 0;   // the batch's place in the caller's table of batch names
    int64_t item = 0;
    int64_t godown = 0;
    int64_t voucher = 0;
    int64_t qty = 0;     // thousandths, signed: + into stock
    int64_t counted = 0; // thousandths: the figure a physical count typed
    int64_t amount = 0;  // paise; 0 for a physical count
};

// A count sets the book quantity of its godown and batch from its point on: its qty
// becomes the difference (steps of one item, in order).
void apply_counts(StockStep* begin, StockStep* end);

// The last day of the financial year in which the books begin.
int32_t first_year_end(const Books& b);

// The opening, inward and outward figures of a period, step by step.
struct PeriodFigures {
    int64_t open_qty = 0, in_qty = 0, out_qty = 0; // thousandths
    int64_t openings = 0;                           // the opening rows' amounts
    int64_t in_value = 0, out_value = 0;
    void count(const StockStep& m, int32_t from);
    // The figures as a StockValue (close_value and open_value left to the caller).
    StockValue value() const;
};

class StockValuer {
public:
    struct Layer {
        int64_t left;   // thousandths still in stock
        int64_t qty;    // thousandths received
        int64_t amount; // paise of the whole receipt
        bool operator==(const Layer&) const = default;
    };
    struct Rate {
        int64_t paise = 0;
        int64_t qty = 1; // thousandths, never 0
        bool operator==(const Rate&) const = default;
    };
    // Everything the valuer has learnt from the steps fed so far: a valuer made from it
    // goes on exactly as the one it was taken from.
    struct State {
        int32_t year_end = 0;
        int64_t total = 0;
        std::vector<Layer> fifo{};
        int64_t owed = 0;
        int64_t pool_qty = 0, pool_value = 0;
        Rate avg, last;
        bool avg_known = false, last_known = false;
        int64_t out_qty = 0;
        bool out_several = false;
        Rate out_rate;
        Wide out_num = 0, out_den = 1; // the cost over several layers, exact
        bool operator==(const State&) const = default;
    };

    StockValuer(const std::string& method, double std_rate, int32_t first_year_end);
    StockValuer(const std::string& method, double std_rate, const State& state);

    // The method a valuation text names, and a standard rate as the valuer holds it.
    static uint8_t method_code(const std::string& method);
    static int64_t std_rate_code(double std_rate);

    void feed(const StockStep& m);
    // The closing value at the date of the quantity fed so far.
    int64_t close_value(int32_t to) const;
    int64_t quantity() const { return m_total; }
    // The state, or false when a cost over several layers is no longer exact. Of a method
    // other than FIFO, without the layers, which its values never read.
    bool state(State& out) const;

private:
    enum class Method : uint8_t { Average, Fifo, LastPurchase, Standard };
    // The average-cost pool as a year end leaves it.
    struct Pool {
        int64_t qty = 0;
        int64_t value = 0;
        Rate avg;
        bool operator==(const Pool& o) const
        {
            return qty == o.qty && value == o.value && avg.paise == o.avg.paise && avg.qty == o.avg.qty;
        }
    };
    // A year end re-costs the pool: what stays in stock takes the pool's average rate.
    static Pool recosted(Pool pool, int64_t total);

    void recost();
    void take_off(int64_t qty, bool newest_first);
    void make_up(int64_t& qty);
    void return_in(const StockStep& m);

    Method m_method;
    int64_t m_std_rate; // millionths of a rupee per unit
    int32_t m_year_end;
    int64_t m_total = 0;
    std::deque<Layer> m_fifo;
    int64_t m_owed = 0; // thousandths issued beyond the layers
    int64_t m_pool_qty = 0;
    int64_t m_pool_value = 0;
    Rate m_avg;
    Rate m_last;
    bool m_avg_known = false;  // a year end has set m_avg from a pool holding stock
    bool m_last_known = false; // a receipt with an amount has set m_last
    // What the last issue took off the layers (oldest first): its quantity, and its cost as
    // the one layer's rate or, over several layers, their sum.
    int64_t m_out_qty = 0;
    bool m_out_several = false;
    Rate m_out_rate;
    ExactSum m_out_cost;
};
