#include "ui/modern/home/entry_titles.h"

#include "app/app.h"
#include "quick/extras.h"

namespace mui {

std::string entry_key_title(const std::string& key)
{
    if (key == "sale") return "Sale Invoice";
    if (key == "purchase") return "Purchase Bill";
    if (key == "salert") return "Sale Return";
    if (key == "purrt") return "Purchase Return";
    if (key == "payin") return "Payment-In";
    if (key == "payout") return "Payment-Out";
    if (key == "item") return "Items";
    return key;
}

std::string txn_type_label(Books& books, const quick::Txn& row)
{
    bool asset = false;
    if (quick::is_expense(books, row.voucher, &asset)) return asset ? "Asset Purchase" : "Expense";
    const std::string& base = row.base;
    if (base == "Sales") return "Sale";
    if (base == "Purchase") return "Purchase";
    if (base == "Credit Note") return "Sale Return";
    if (base == "Debit Note") return "Purchase Return";
    if (base == "Receipt") return "Payment-In";
    if (base == "Payment") {
        const Ledger* l = books.ledger_by_name(row.party);
        return l && !books.is_party(l->id) ? "Expense" : "Payment-Out";
    }
    if (base == "Contra") return "Transfer";
    return row.type_name;
}

std::string txn_type_label(App& app, const quick::Txn& row) { return txn_type_label(app.books, row); }

}
