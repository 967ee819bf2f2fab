// The calculator's evaluator: the four operations, brackets and business
// percentages ("1200*3+18%" adds 18 percent to 3600), by recursive descent. The
// panel and the number fields of the forms both evaluate through calc_eval.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Brackets and signs may nest this deep; deeper gives calc_too_deep.
inline constexpr int calc_max_depth = 64;
inline constexpr const char* calc_too_deep = "Too many brackets inside each other - at most 64 levels";

// Evaluates a calculation. True when it gave a value; otherwise error holds the
// message. value holds what was computed either way.
bool calc_eval(std::string_view text, double& value, std::string& error);

// A result as the calculator shows it: two decimals, then trailing zeros and a
// trailing point dropped (4248.00 gives "4248", 12.50 gives "12.5"); never "-0".
std::string calc_result_text(double value);

// The parser's state. Parsing goes on after an error, and each error replaces the
// one before, so the last is reported; only running too deep is kept, as parsing
// stops there.
struct CalcParser {
    std::string_view text;
    size_t pos = 0;
    std::string error;
    int depth = 0;
    bool too_deep = false;
};

// An expression: terms joined by "+" and "-"; a term with a percent mark adds or
// takes off that percentage of the value so far.
double calc_expr(CalcParser& p);
// A term: factors joined by "*", "x", "X" and "/". marked tells whether the term is
// a single factor with a percent mark; with apply_own_mark the term takes its
// hundredth itself instead.
double calc_term(CalcParser& p, bool apply_own_mark, bool& marked);
// A factor: a signed factor, a bracketed expression or a number, with an optional "%".
double calc_factor(CalcParser& p, bool& marked);
