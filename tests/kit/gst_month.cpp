// The GST month: its masters and vouchers, posted with the books' own tax unless a
// voucher says otherwise.
#include "tests/kit/gst_month.h"

#include "core/save_masters.h"
#include "core/voucher_io.h"

namespace kit {

// Amounts are in hundredths: {g.fan, 1000000, 10} is ten fans for 10,000.00 in all, before tax.
// Dates rise by a day with each voucher except that S-10 comes last in both variants. portal_ready
// changes only the buyer's State, two voucher numbers and the taxes of S-10, so a voucher has the
// same place in the list either way.
GstMonth::GstMonth(GstCompany& g, bool portal_ready)
{
    Books& b = g.books();
    motorcycle = g.item("Motorcycle", "8711", 28);
    {
        // The cess rate is not among the arguments of item(), so it is set on a copy of the saved
        // master, which is then saved back. This must come before S-3, the one sale of the item.
        Item it = *b.item_by_id(motorcycle);
        it.cess_rate = 12;
        save_item(b, it);
    }
    roadside = g.party("Roadside Buyer", portal_ready ? "Rajasthan" : "", "", "Unregistered");

    // Posts through the fixture and records the id, which keeps the vouchers list in posting
    // order. A voucher saved by another route has to add its own id.
    auto post = [&](const GstInvoice& inv) {
        const int64_t id = g.post(inv);
        vouchers.push_back(id);
        return id;
    };
    long_number = post({.date = 20260402, .party = g.jaipur, .items = {{g.fan, 1000000, 10}},
                        .number = portal_ready ? "MRD/2627/0101" : "MARUDHAR/26-27/0101"});
    post({.date = 20260403, .party = g.mumbai, .items = {{g.fan, 2000000, 20}, {g.repair, 500000, 1}}, .number = "S-2"});
    // 600.00 of cess on the 28% line only: 12% of 5,000.00.
    post({.date = 20260404, .party = g.jaipur, .items = {{motorcycle, 500000, 1}, {g.fan, 200000, 2}},
          .taxes = {{g.cess, 60000}}, .number = "S-3"});
    // S-4 and S-5 go to the same consumer, one for 150,000.00 and one for 10,000.00, so only the
    // value separates the large sale from the small one.
    post({.date = 20260405, .party = g.delhi_consumer, .items = {{g.fan, 15000000, 150}}, .number = "S-4"});
    post({.date = 20260406, .party = g.delhi_consumer, .items = {{g.fan, 1000000, 10}}, .number = "S-5"});
    spaced_number = post({.date = 20260407, .party = g.walkin, .items = {{g.rice, 400000, 100}},
                          .number = portal_ready ? "INV-0102" : "INV 0102"});
    roadside_sale = post({.date = 20260408, .party = roadside, .items = {{g.fan, 100000, 1}}, .number = "S-7"});
    // With automatic tax off, just the CGST row is written: 9% of 3,000.00 is 270.00. The equal
    // SGST half is absent, as if its row had been removed.
    no_sgst = post({.date = 20260409, .party = g.jaipur, .items = {{g.fan, 300000, 3}}, .auto_tax = false,
                    .taxes = {{g.cgst, 27000}}, .number = "S-8"});
    post({.date = 20260410, .party = g.jaipur, .items = {{g.fan, 400000, 4}}, .number = "S-9", .rcm = true});

    post({.type = "Credit Note", .date = 20260411, .party = g.jaipur, .items = {{g.fan, 100000, 1}}, .number = "CN-1"});
    post({.type = "Credit Note", .date = 20260412, .party = g.walkin, .items = {{g.rice, 100000, 25}}, .number = "CN-2"});
    {
        // A small credit note against the B2C (large) invoice S-4.
        Voucher v = g.build({.type = "Credit Note", .date = 20260413, .party = g.delhi_consumer,
                             .items = {{g.fan, 500000, 5}}, .number = "CN-3"});
        // The reference to the invoice is set on the built voucher before saving, which is why
        // this one does not go through post.
        v.ref_no = "S-4";
        v.ref_date = 20260405;
        vouchers.push_back(save_voucher(b, v));
    }
    // Debit notes to customers name the sales ledger. PR-1 below has the same voucher type but
    // names none, being a return to a supplier.
    post({.type = "Debit Note", .date = 20260414, .party = g.mumbai, .items = {{g.fan, 200000, 2}}, .number = "DN-1",
          .trading = g.sales});
    post({.type = "Debit Note", .date = 20260415, .party = g.walkin, .items = {{g.rice, 200000, 50}}, .number = "DN-2",
          .trading = g.sales});

    post({.type = "Purchase", .date = 20260416, .party = g.supplier, .items = {{g.fan, 3000000, 30}}, .number = "P-1"});
    purchase_return = post({.type = "Debit Note", .date = 20260417, .party = g.supplier, .items = {{g.fan, 500000, 5}},
                            .number = "PR-1"});
    post({.type = "Purchase", .date = 20260418, .party = g.unreg_supplier, .items = {{g.repair, 1000000, 1}},
          .number = "P-2", .rcm = true});
    post({.type = "Purchase", .date = 20260419, .party = g.pune_supplier, .items = {{g.fan, 1000000, 10}}, .number = "P-3"});
    // The supplier's credit for two fans of P-1.
    purchase_credit = post({.type = "Credit Note", .date = 20260420, .party = g.supplier,
                            .items = {{g.fan, 200000, 2}}, .number = "SCN-1"});
    // Saved with IGST before the place of supply followed the party: 18% of 1,500.00.
    if (portal_ready)
        igst_within_state = post({.date = 20260421, .party = g.jaipur, .items = {{g.fan, 150000, 1}}, .number = "S-10"});
    else
        igst_within_state = post({.date = 20260421, .party = g.jaipur, .items = {{g.fan, 150000, 1}},
                                  .auto_tax = false, .taxes = {{g.igst, 27000}}, .number = "S-10"});
}

}
