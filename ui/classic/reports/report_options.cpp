// The F12 options of a report screen, by report kind, and where they are kept.
#include "ui/classic/reports/report_view.h"

namespace {

bool one_of(const std::string& k, std::initializer_list<const char*> kinds)
{
    for (const char* x : kinds)
        if (k == x) return true;
    return false;
}

ConfigOpt yes_no(const char* key, const char* label, const char* def) { return {key, label, def, {}}; }

}

// Where this screen's options are kept; opt_flag and apply_options read with the same prefix. A
// day book of one voucher type gets its own, such as "report.daybook.Sales", so its choices leave
// the day book of all types as it was.
std::string ReportScreen::options_prefix() const
{
    std::string p = "report." + query.kind;
    if (query.kind == "daybook" && !query.vtype.empty()) p += "." + query.vtype;
    return p;
}

// Each default here is repeated where the option is read, in apply_options and load_page. Change
// both together, or the form shows one setting while the report follows another.
std::vector<ConfigOpt> ReportScreen::options() const
{
    const std::string& k = query.kind;
    const bool register_like = k == "register" || (k == "daybook" && !query.vtype.empty());
    std::vector<ConfigOpt> out;
    if (one_of(k, {"tb", "group", "cashbank"})) {
        out.push_back(yes_no("c_open", "Show Opening Balances", "No"));
        out.push_back(yes_no("c_trans", "Show Transactions (Debit / Credit)", "No"));
        out.push_back(yes_no("c_net", "Show Net Transactions", "No"));
        out.push_back(yes_no("c_close", "Show Closing Balances", "Yes"));
        // apply_options compares these texts: "Alias Only" gives 1, "Name (Alias)" gives 2 and
        // anything else falls back to names alone.
        out.push_back({"names", "Appearance of names", "Name Only", {"Name Only", "Alias Only", "Name (Alias)"}});
    }
    if (k == "ledger") out.push_back(yes_no("running", "Show Running Balance", "No"));
    if (register_like) out.push_back(yes_no("running", "Show Running Balance", k == "register" ? "Yes" : "No"));
    if (k == "bs" || k == "pl")
        out.push_back(yes_no("pct", k == "pl" ? "Show percentages (of sales)" : "Show percentages (of the total)", "No"));
    if (k == "stock") out.push_back(yes_no("c_trans", "Show Opening, Inwards and Outwards", "No"));
    if (k == "ledger" || k == "daybook") {
        out.push_back(yes_no("narr", "Show Narration", "No"));
        out.push_back(yes_no("invdet", "Show Inventory Details", "No"));
        // The second choice is recognised by its first 12 characters, "Ledgers only", and the
        // third by its whole text.
        out.push_back({"det", "Detailed view (Alt+F1) shows", "Ledgers and inventory",
                       {"Ledgers and inventory", "Ledgers only (taxable and tax)", "Inventory only"}});
        out.push_back(yes_no("det_hsn", "Items with HSN and GST rate", "No"));
    }
    // Left out for the two kinds that add_serial_column skips anyway.
    if (k != "bs" && k != "pl") out.push_back(yes_no("sr", "Show Sr. No. column", "Yes"));
    out.push_back(yes_no("zero", "Show lines with no amount", k == "tb" || k == "group" ? "No" : "Yes"));
    if (k == "bs" || k == "pl") out.push_back(yes_no("vertical", "Vertical format", "No"));
    return out;
}
