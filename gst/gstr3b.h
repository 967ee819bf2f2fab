// GSTR-3B of a period, the monthly or quarterly summary return of a regular taxpayer:
// outward taxable supplies (3.1(a)), nil-rated and exempt ones (3.1(c)), inward supplies on
// reverse charge (3.1(d)), inter-State supplies to unregistered persons by place of supply
// (3.2), input tax credit (4A(3), 4A(5)), exempt and composition inward supplies (5), and
// the payment of tax (6). Only the company's Regular dates count.
#pragma once
#include "gst/gst_rows.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

class Books;

struct GstTax {
    int64_t igst = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
    int64_t cess = 0;
};

struct Gstr3bData {
    int32_t from = 0;
    int32_t to = 0;
    GstTotals outward{};      // 3.1(a), less nil-rated and exempt
    int64_t nil_exempt = 0;   // 3.1(c)
    GstTotals inward_rcm{};   // 3.1(d)
    GstTotals outward_rcm{};  // tax paid by the buyers; not payable here
    // 3.2: place of supply -> (taxable value, IGST), in byte order of the place.
    std::map<std::string, std::pair<int64_t, int64_t>> inter_unreg{};
    GstTax itc_rcm{};         // 4A(3)
    GstTax itc_other{};       // 4A(5), net of debit notes
    int64_t exempt_in_inter = 0; // 5
    int64_t exempt_in_intra = 0;
};

// The figures summed row by row, before 3.1(a) is made net of nil-rated and exempt
// supplies. Every figure is a sum of paise, whatever the order the rows come in, so sums of
// parts of a period (its dates) add up to the period's.
struct Gstr3bSums {
    GstTotals outward{};
    GstTotals outward_rcm{};
    GstTotals inward_rcm{};
    GstTotals other_in{}; // purchases and inward notes not on reverse charge
    int64_t nil_exempt = 0;
    int64_t exempt_in_inter = 0;
    int64_t exempt_in_intra = 0;
    std::map<std::string, std::pair<int64_t, int64_t>> inter_unreg{};

    // The row of a voucher of the base.
    void add(const GstRow& r, const std::string& base);
    void add(const Gstr3bSums& other);
    Gstr3bData finish(int32_t from, int32_t to) const;
};

// The period's vouchers read in one pass, one held at a time; each (of every GST base, on
// any date of the period) is handed to `also` as well, when given.
Gstr3bData gstr3b_compute(Books& books, int32_t from, int32_t to, const GstAlso& also = nullptr);
// The same from the period's vouchers read once (the four GST bases).
Gstr3bData gstr3b_compute(Books& books, const GstVouchers& read);

// One head of table 6. Tax on reverse charge is paid in cash; the rest is set off against
// the credit in the statutory order (IGST credit on IGST, then CGST, then SGST; CGST credit
// on CGST, then IGST; SGST credit on SGST, then IGST; cess credit on cess only).
struct GstPayment {
    int64_t payable = 0;  // 3.1(a) + 3.1(d)
    int64_t itc = 0;      // paid through credit, of any head
    int64_t cash = 0;
    GstTax from_credit{}; // the part of itc taken from each head's credit
};

// Integrated tax, central tax, state/UT tax, cess, in that order.
std::array<GstPayment, 4> gstr3b_payment(const Gstr3bData& d);
