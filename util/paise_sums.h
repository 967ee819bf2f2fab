// A sum of amounts held at +/- max_paise where the true result lies beyond it:
// a figure past every limit keeps its sign and never wraps round through 64
// bits. Amounts past amount_limit are refused where they are kept.
#pragma once
#include "util/money.h"

[[nodiscard]] inline Paise paise_plus(Paise a, Paise b)
{
    Paise v = 0;
    const bool over = __builtin_add_overflow(a, b, &v);
    if (over) return a < 0 ? -max_paise : max_paise;
    return v > max_paise ? max_paise : v < -max_paise ? -max_paise : v;
}
