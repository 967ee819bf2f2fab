// The configuration tables of the Modern entry forms and the reading of the
// company's answers.
#include "ui/modern/settings/mcfg.h"

#include "app/app.h"

namespace mui {

namespace {

// Keeps three fixed question tables and resolves a company's answer against them. mcfg_options
// picks the table for a section, mcfg_value prefers the stored answer over a default, and mcfg_on
// narrows the result to true or false. The tables are function-local statics, so the references
// handed out stay valid for the rest of the run. An entry made by yes_no has an empty choices
// list, and its optional last argument ties the entry to one section.
McfgOption yes_no(std::string key, std::string label, std::string def, std::optional<std::string> only = {})
{
    return McfgOption{std::move(key), std::move(label), std::move(def), {}, std::move(only)};
}

const std::vector<McfgOption>& payment_table()
{
    static const std::vector<McfgOption> table = {
        yes_no("discount", "Discount on a payment", "No"),
        yes_no("billwise", "Bill by bill (against invoices / advance / on account)", "Yes"),
        yes_no("ref", "Cheque / UTR / reference no.", "Yes"),
        yes_no("by", "Received / paid by (the staff member who handled it)", "Yes"),
    };
    return table;
}

const std::vector<McfgOption>& item_table()
{
    static const std::vector<McfgOption> table = {
        yes_no("hsn", "HSN / SAC", "Yes"),
        yes_no("unit", "Unit", "Yes"),
        yes_no("purchase", "Purchase price", "Yes"),
        yes_no("opening", "Opening stock", "Yes"),
        yes_no("low", "Low-stock alert", "No"),
        yes_no("incl", "Prices typed including GST", "Yes"),
        yes_no("cess", "GST cess % on items", "Yes"),
        yes_no("batch", "Batch / serial numbers", "No"),
        yes_no("expiry", "Expiry dates", "No"),
    };
    return table;
}

const std::vector<McfgOption>& voucher_table()
{
    // The table is handed out whole, including the two entries limited to "sale", so a caller that
    // lists questions has to test `only` itself.
    static const std::vector<McfgOption> table = {
        McfgOption{"numbering", "Invoice / bill numbering", "Automatic", {"Automatic", "Manual"}, {}},
        McfgOption{"prefix", "Number prefix (automatic: e.g. INV/26-27/ - blank: none)", "", {"@text"}, {}},
        yes_no("series", "Number series (R-, A/ ...)", "No"),
        yes_no("rate_incl", "Rate includes GST (type the price with tax)", "No"),
        yes_no("disc_pct", "Discount % on each item", "No"),
        yes_no("disc_amt", "Discount in rupees on each item", "No"),
        yes_no("zero_rate", "Allow 0-price items (shown as gift / free)", "No"),
        yes_no("bill_disc", "Discount on the whole bill (including GST)", "No"),
        yes_no("place", "Place of supply (else the party's state)", "No"),
        yes_no("ref", "Reference / supplier's bill no.", "No"),
        yes_no("note", "Description", "Yes"),
        yes_no("salesman", "Salesman", "No"),
        yes_no("referred", "Referred by", "No"),
        yes_no("finance", "Finance sale (down payment, EMI)", "No", "sale"),
        yes_no("exchange", "Exchange (old item taken back)", "No", "sale"),
        yes_no("print_after", "Print after saving", "No"),
    };
    return table;
}

}

const std::vector<McfgOption>& mcfg_options(const std::string& section)
{
    // There is no error for an unknown section: it falls through to the voucher table.
    if (section == "payin" || section == "payout") return payment_table();
    if (section == "item") return item_table();
    return voucher_table();
}

std::string mcfg_value(App& app, const std::string& section, const std::string& key)
{
    const std::string v = app.books.meta_get("mcfg." + section + "." + key, "");
    if (!v.empty() && v != "As All vouchers") return v;
    // This has to come before the table lookup, where "ref" defaults to "No". A stored "No" on a
    // purchase still wins, because it was returned above.
    if (key == "ref" && (section == "purchase" || section == "purrt")) return "Yes";
    // The search matches the key alone and ignores `only`. With nothing stored, "note" in "sale"
    // gives "Yes" and "discount" in "payin" gives "No".
    for (const McfgOption& o : mcfg_options(section))
        if (o.key == key) return o.def;
    return "No";
}

bool mcfg_on(App& app, const std::string& section, const std::string& key)
{
    // The comparison is exact, so a question with other choices, such as "numbering" with
    // "Automatic", comes out false here.
    return mcfg_value(app, section, key) == "Yes";
}

}
