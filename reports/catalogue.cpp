// The 44 reports a user opens by name. Headings are not grouped: "Statements of
// Accounts" and "Statutory Reports" come back after other headings, and listers that
// head each run of entries show them again.
#include "reports/catalogue.h"

// Holds the fixed table of named reports and finds a title in it by kind. The table is built once,
// on the first call, and each later call gets the same list, so the listing order is the order
// written here. Each entry pairs a title with a kind, a voucher type and a heading; the voucher
// type is filled only for the eight registers, which share the kind "register" and differ by it
// alone. The title lookup walks the same table, so the order of entries also decides its answer
// when a kind occurs more than once.
const std::vector<ReportEntry>& report_catalogue()
{
    // Built on first use (a guarded one-time initialisation), never changed.
    static const std::vector<ReportEntry> entries = {
        {"Balance Sheet", "bs", "", "Reports"},
        {"Profit & Loss A/c", "pl", "", "Reports"},
        {"Stock Summary", "stock", "", "Reports"},
        {"Ratio Analysis", "ratio", "", "Reports"},
        {"Trial Balance", "tb", "", "Display"},
        {"Day Book", "daybook", "", "Display"},
        {"Cash/Bank Books", "cashbank", "", "Account Books"},
        {"Sales Register", "register", "Sales", "Account Books"},
        {"Purchase Register", "register", "Purchase", "Account Books"},
        {"Journal Register", "register", "Journal", "Account Books"},
        {"Payment Register", "register", "Payment", "Account Books"},
        {"Receipt Register", "register", "Receipt", "Account Books"},
        {"Contra Register", "register", "Contra", "Account Books"},
        {"Credit Note Register", "register", "Credit Note", "Account Books"},
        {"Debit Note Register", "register", "Debit Note", "Account Books"},
        {"Bills Receivable", "receivable", "", "Statements of Accounts"},
        {"Bills Payable", "payable", "", "Statements of Accounts"},
        {"Cost Centre Summary", "ccsum", "", "Statements of Accounts"},
        {"Interest Calculation", "interestlist", "", "Statements of Accounts"},
        {"Godown Summary", "godown", "", "Statements of Inventory"},
        {"Sales Order Outstanding", "so_os", "", "Statements of Inventory"},
        {"Purchase Order Outstanding", "po_os", "", "Statements of Inventory"},
        {"Sales Bills Pending (Delivery Notes)", "dn_os", "", "Statements of Inventory"},
        {"Purchase Bills Pending (Receipt Notes)", "rn_os", "", "Statements of Inventory"},
        {"Cash Flow", "cashflow", "", "Cash/Funds Flow"},
        {"Cash Flow Projection", "cfproj", "", "Cash/Funds Flow"},
        {"Funds Flow", "fundsflow", "", "Cash/Funds Flow"},
        {"Pay Sheet", "paysheet", "", "Payroll Reports"},
        {"Budgets", "budgets", "", "Statements of Accounts"},
        {"GSTR-1", "gstr1", "", "Statutory Reports"},
        {"GSTR-3B", "gstr3b", "", "Statutory Reports"},
        {"GST Correction Needed", "gstfix", "", "Statutory Reports"},
        {"GST Rate Setup", "gstsetup", "", "Statutory Reports"},
        {"Statistics", "stats", "", "Statements of Accounts"},
        {"Exception Reports", "exceptions", "", "Exception Reports"},
        {"Chart of Accounts", "coa", "", "List of Accounts"},
        {"List of Stock Items", "items", "", "List of Accounts"},
        {"List of Voucher Types", "vtypes", "", "List of Accounts"},
        {"List of Ledgers", "ledgers", "", "List of Accounts"},
        {"CMP-08 (Composition)", "cmp08", "", "Statutory Reports"},
        {"History", "history", "", "Tools"},
        {"Depreciation Schedule", "dep", "", "Tools"},
        {"Item-wise Gross Profit", "profit", "", "Tools"},
        {"Dashboard", "dashboard", "", "Tools"},
    };
    // The reference is to a static object, so callers may keep it, or pointers to its entries, for
    // as long as the program runs normally.
    return entries;
}

// The kind alone cannot tell one register from another: "register" gives "Sales Register", the
// first of the eight, whatever voucher type the caller has in mind. Moving that entry below
// another register would change the answer.
std::string report_title(const std::string& kind)
{
    for (const ReportEntry& e : report_catalogue())
        if (e.kind == kind) return e.title;
    // A kind without an entry comes back unchanged, so the caller gets its text rather than an
    // empty title; an empty kind stays empty.
    return kind;
}
