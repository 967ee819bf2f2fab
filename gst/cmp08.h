// CMP-08, the quarterly statement of a composition dealer: for every quarter of the
// financial year that meets the period, the sales invoices and credit notes dated on the
// company's Composition dates, the turnover net of credit notes, and the tax at the
// composition rate split equally into CGST and SGST (the odd paisa to SGST).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Books;
struct GstRow;

// The sales invoices and credit notes (a supplier's credit left out) of some dates: how many,
// and the turnover in paise, sales less credit notes.
struct Cmp08Sums {
    int64_t invoices = 0;
    int64_t turnover = 0;

    // The row of a voucher of the base.
    void add(const GstRow& row, const std::string& base);
    void add(const Cmp08Sums& other);
};

struct Cmp08Quarter {
    int32_t start = 0;       // the quarter of the financial year
    int32_t end = 0;
    int32_t from = 0;        // the quarter cut to the period
    int32_t to = 0;
    std::string ranges{};    // its Composition dates, "15-May-26 to 30-Jun-26"
    int64_t invoices = 0;    // sales invoices and credit notes
    int64_t turnover = 0;    // paise, sales less credit notes
    int64_t tax = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
};

struct Cmp08Data {
    double rate = 0;         // per cent
    bool rate_ok = true;     // false: the stored rate is empty or not a number (read as 0)
    std::vector<Cmp08Quarter> quarters{}; // those with Composition dates, at most 8 counted
    std::string ranges{};    // every Composition date of the quarters, touching dates joined
    int64_t invoices = 0;    // totals; CGST and SGST split from the total tax
    int64_t turnover = 0;
    int64_t tax = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
};

// The company's composition rate (meta "gst_comp_rate", 1 when never set); false, with
// rate 0, when the stored text is empty or not a plain number.
bool composition_rate(Books& books, double& rate);

// The quarters' sums from the figures kept per date (gst/gstr3b_kept.h), worked out afresh
// where those cannot serve.
Cmp08Data cmp08_compute(Books& books, int32_t from, int32_t to);
// The same from the period's vouchers alone, nothing kept read or written.
Cmp08Data cmp08_compute_afresh(Books& books, int32_t from, int32_t to);
