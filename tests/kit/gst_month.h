// A month of GST vouchers (April 2026) over the GST company, the kind a filer meets:
// B2B within and across States, B2C large and small, sales credit and debit notes to
// registered and unregistered parties, a credit note against a B2C (large) invoice, a
// purchase return (a Debit Note to a supplier), a 28% line with cess beside an 18% line,
// a supplier's credit note, reverse charge both ways, a service, the numbers
// "MARUDHAR/26-27/0101" and "INV 0102", a party with neither State nor GSTIN, a sale whose
// SGST row was deleted by hand, and a sale within the State saved with IGST (as vouchers
// were before the place of supply followed the party).
//
// Ready for the portal, the two numbers are "MRD/2627/0101" and "INV-0102", the party
// has its State (Rajasthan) and the sale within the State carries CGST and SGST.
#pragma once
#include "tests/kit/gst_fixture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

struct GstMonth {
    explicit GstMonth(GstCompany& g, bool portal_ready = false);

    int64_t motorcycle = 0; // 8711 at 28%, cess 12% of value
    int64_t roadside = 0;   // a debtor without State or GSTIN (Rajasthan when ready)
    int64_t long_number = 0, spaced_number = 0; // the sales numbered for the portal's refusal
    int64_t no_sgst = 0;                        // the sale whose SGST row was deleted
    int64_t purchase_return = 0;
    int64_t purchase_credit = 0;                // a supplier's Credit Note
    int64_t igst_within_state = 0;              // the sale within the State with IGST
    int64_t roadside_sale = 0;
    std::vector<int64_t> vouchers{};            // every voucher, in the order posted
};

}
