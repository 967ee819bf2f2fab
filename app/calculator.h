// The calculator panel: a one-line calculator over any screen (Ctrl+N), or opened
// by a form for its focused field, which then receives the result on Enter. The
// panel's state lives in App (calc_*); App::calc_key, App::open_calc and
// App::paint_calc are in app/calculator.cpp, the evaluator in app/calc_eval.h.
#pragma once
#include <cstddef>
#include <string>

// What the calculator needs of a form whose field receives a result: the Classic
// form screens implement it. The shell sees screens only as Screen, so it finds
// this side of one by dynamic_cast.
class CalcTarget {
public:
    virtual ~CalcTarget() = default;
    // Makes the cell with this id current, puts the text in as if typed and stores
    // it through the cell's own checks (which may raise). False when the form has
    // no such cell.
    virtual bool take_calc_result(const std::string& id, const std::string& text) = 0;
};

// The calculations the panel keeps; the oldest goes first.
inline constexpr size_t kCalcHistoryMax = 500;

// A value as the panel shows amounts: rupees to paise (rounded, clamped, NaN as 0)
// printed with Indian grouping.
std::string calc_amount(double value);
