// Exact integer rounding and sums of fractions.
#include "core/exact.h"

#include "util/money.h"

#include <cmath>

namespace {

// Euclid's method on absolute values. With one argument zero it gives the other's magnitude, and
// zero for both, so callers divide only when the result is above 1.
Wide gcd(Wide a, Wide b)
{
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    while (b != 0) {
        const Wide t = a % b;
        a = b;
        b = t;
    }
    return a;
}

int64_t clamp_paise(long double v)
{
    // Only NaN differs from itself. It and the limits are dealt with before the cast, which is
    // undefined for values int64_t cannot hold.
    if (!(v == v)) return 0;
    v = std::round(v);
    if (v >= static_cast<long double>(max_paise)) return max_paise;
    if (v <= -static_cast<long double>(max_paise)) return -max_paise;
    return static_cast<int64_t>(v);
}

long double as_real(Wide num, Wide den) { return static_cast<long double>(num) / static_cast<long double>(den); }

}

int64_t round_half_away(Wide num, Wide den)
{
    if (den == 0) return 0;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const bool negative = num < 0;
    // Rounding the magnitude and restoring the sign afterwards sends halves away from zero: -7/2
    // gives quotient 3, remainder 1, then 4, so -4.
    const Wide a = negative ? -num : num;
    Wide q = a / den;
    if ((a % den) * 2 >= den) ++q;
    if (q > Wide(max_paise)) q = max_paise;
    return static_cast<int64_t>(negative ? -q : q);
}

void ExactSum::add(Wide num, Wide den)
{
    if (den == 0) return;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    if (m_exact) {
        // Scales both fractions to their least common denominator: for 1/6 + 1/3, g is 3, the sum
        // 3/6, stored as 1/2. Members change only once all four operations have fitted.
        const Wide g = gcd(m_den, den);
        const Wide scale = den / g;
        Wide a = 0, b = 0, sum = 0, common = 0;
        if (!__builtin_mul_overflow(m_num, scale, &a) && !__builtin_mul_overflow(num, m_den / g, &b) &&
            !__builtin_add_overflow(a, b, &sum) && !__builtin_mul_overflow(m_den, scale, &common)) {
            const Wide r = gcd(sum, common);
            m_num = r > 1 ? sum / r : sum;
            m_den = r > 1 ? common / r : common;
            return;
        }
        m_exact = false;
        // The total so far carries over, and the term that overflowed is added below. The sum
        // stays approximate from here on.
        m_approx = as_real(m_num, m_den);
    }
    m_approx += as_real(num, den);
}

int64_t ExactSum::rounded(Wide mul, Wide div) const
{
    if (div == 0) return 0;
    if (m_exact) {
        Wide n = 0, d = 0;
        // Cancelling crosswise before multiplying keeps the products small: 1/3 times 300/100
        // becomes 100/100.
        const Wide g1 = gcd(m_num, div), g2 = gcd(mul, m_den);
        const Wide a = g1 > 1 ? m_num / g1 : m_num, dv = g1 > 1 ? div / g1 : div;
        const Wide m = g2 > 1 ? mul / g2 : mul, dn = g2 > 1 ? m_den / g2 : m_den;
        if (!__builtin_mul_overflow(a, m, &n) && !__builtin_mul_overflow(dn, dv, &d)) return round_half_away(n, d);
        return clamp_paise(as_real(m_num, m_den) * static_cast<long double>(mul) / static_cast<long double>(div));
    }
    return clamp_paise(m_approx * static_cast<long double>(mul) / static_cast<long double>(div));
}
