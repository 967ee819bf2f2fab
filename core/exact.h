// Exact integer arithmetic for money: 128-bit intermediates, one rounding to the paisa at
// the end, halves away from zero. The GST split and stock values work this way.
#pragma once
#include <cstdint>

using Wide = __int128;

// num / den to the nearest integer, halves away from zero, either sign; den 0 gives 0.
// Clamped to plus or minus the largest amount the books hold.
int64_t round_half_away(Wide num, Wide den);

// A sum of fractions kept exact while its terms fit in 128 bits (a common denominator
// reduced at each step); past that, the nearest long double sum.
class ExactSum {
public:
    void add(Wide num, Wide den);
    void add(int64_t whole) { add(whole, 1); }
    // The sum times mul / div (div != 0), rounded to an integer as round_half_away does.
    int64_t rounded(Wide mul = 1, Wide div = 1) const;
    bool is_zero() const { return m_exact ? m_num == 0 : m_approx == 0; }
    // The exact sum as a reduced fraction; false once it is only approximate.
    bool exact(Wide& num, Wide& den) const
    {
        num = m_num;
        den = m_den;
        return m_exact;
    }
    // The sum of the one fraction exact() gave.
    static ExactSum of(Wide num, Wide den)
    {
        ExactSum s;
        s.m_num = num;
        s.m_den = den;
        return s;
    }

private:
    Wide m_num = 0;
    Wide m_den = 1;
    bool m_exact = true;
    long double m_approx = 0;
};
