// GSTR-1's summary of a period, as its report shows it: each table's count and sums, the
// liability net of notes, the documents issued. The rows are tallied with every amount
// summed exactly, in billionths of a rupee, so that tallies of single dates added up give
// the very figures of the whole period tallied at once, in any order. A tally can be kept
// per date (rows of core/gst3b_days.h under keys "1:..."): a note whose table depends on its
// original invoice is kept only by its voucher id and tallied when the period is read.
#pragma once
#include "core/gst3b_days.h"
#include "gst/gst_rows.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class Books;
struct Voucher;

// Taxable value, IGST, CGST, SGST, cess, in rupees.
using Gstr1Five = std::array<double, 5>;

struct Gstr1Summary {
    struct Invoices {
        int64_t count = 0;
        int64_t reverse_charge = 0;
        Gstr1Five sums{}; // unsigned, notes too
        double value = 0;
    };
    struct Hsn {
        int64_t rows = 0;
        Gstr1Five sums{};
        double value = 0; // taxable value plus every tax
    };
    Invoices b2b, b2cl, cdnr, cdnur;
    int64_t b2cs_rows = 0; // places and rates whose taxable value does not come to nothing
    Gstr1Five b2cs{};
    double zero = 0;       // nil-rated and exempt
    Hsn hsn_b2b, hsn_b2c;
    int64_t documents = 0, cancelled = 0;
    int64_t eco_rows = 0;
    Gstr1Five eco{};       // the net value in place of the taxable value
    // Invoices and B2C (Others) added, notes subtracted; the tax of a supply on reverse
    // charge is the recipient's to pay: only its taxable value counts.
    Gstr1Five liability{};
};

class Gstr1Tally {
public:
    // Billionths of a rupee.
    using Nano = __int128;
    using Five = std::array<Nano, 5>;

    // A row of the period's Regular dates. Without against_large a note that asks for its
    // original invoice (gstr1_asks_original) is only listed in `asked`.
    void add(Books& books, const GstRow& row, const std::function<bool(const GstRow&)>& against_large);
    // A voucher of the period's Regular dates for the documents issued (cancelled ones counted,
    // optional ones not, a supplier's note left out).
    void add_document(const Books& books, const Voucher& v);
    void add(const Gstr1Tally& other);

    // The kept rows of a date, and one read back (a key "1:...").
    void rows(int64_t date, std::vector<Gst3bDayRow>& out) const;
    void read(const Gst3bDayRow& row);

    Gstr1Summary finish() const;

    // The notes listed instead of tallied, by voucher id.
    std::vector<int64_t> asked{};

private:
    struct Invoices {
        int64_t count = 0;
        int64_t value = 0; // paise
        Five sums{};
    };
    // Invoice tables by "<table>:<C|D>:<r|n>" (note type, reverse charge); B2C (Others) by
    // "<INTER|INTRA>:<rate>:<operator>:<place>"; HSN by "<r|u>:<rate>:<code>" (registered or
    // not); the e-commerce operators by GSTIN.
    std::map<std::string, Invoices> m_invoices;
    std::map<std::string, Five> m_b2cs, m_hsn, m_eco;
    Nano m_zero = 0;
    int64_t m_documents = 0, m_cancelled = 0;
};

// The summary of from..to from its vouchers, a voucher at a time (stretch by stretch of
// Regular dates, base by base).
Gstr1Summary gstr1_summary_afresh(Books& books, int32_t from, int32_t to);

// The notes kept by id alone on the dates of from..to (the dates worked out since kept).
int64_t gstr1_asked_notes(Books& books, int32_t from, int32_t to);

// Tallies the listed notes of `tally` (its `asked`) into it, their tables decided by their
// original invoices among the sales of `stretches`.
void gstr1_tally_asked(Books& books, Gstr1Tally& tally, const std::vector<std::pair<int32_t, int32_t>>& stretches);
