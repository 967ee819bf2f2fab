// The small shared rules of the Modern entry forms: the payment modes and service-job
// statuses, the GST split of an expense or asset purchase, the label under which a
// pending bill is offered when money settles it, and the splitting of typed lists.
#pragma once
#include "quick/open_bills.h"

#include <cstdint>
#include <string>
#include <vector>

class Books;

namespace quick {

// An expense or an asset purchase as its form holds it.
struct Expense {
    int64_t id = 0;            // voucher, 0 for a new entry
    bool asset = false;
    std::string head{};        // expense head, or the asset's name
    int64_t supplier = 0;      // 0: paid directly
    std::string bill_no{};
    std::string place{};       // place of supply; empty: the supplier's state
    std::string number{};
    std::string note{};
    int64_t amount = 0;        // before GST, paise
    double gst_rate = 0;       // per cent
    bool itc = true;           // the GST comes back
    int64_t paid_from = 0;     // 0: not paid now
    int32_t date = 0;
    double dep_rate = 0;
};

// The GST of one expense, paise.
struct ExpenseTax {
    int64_t taxable = 0;
    int64_t cgst = 0;
    int64_t sgst = 0;
    int64_t igst = 0;
    int64_t total = 0;
    bool interstate = false;
};

// "Cash", "UPI / Merchant QR", "Bank Transfer", "Cheque", "Card", and "Finance" with finance.
const std::vector<std::string>& pay_modes(bool with_finance);
// Exactly "UPI", "UPI / Merchant QR", "Bank Transfer", "Cheque" or "Card".
bool is_bank_mode(const std::string& mode);
// "Open", "In Progress", "Waiting for Parts", "Done", "Delivered", "Cancelled".
const std::vector<std::string>& job_statuses();

// Within the state each half is amount x rate / 200 rounded, so the halves are equal.
ExpenseTax expense_tax(Books& books, const Expense& expense);
// "Sale 12 (PO-7)", "Expense bill Exp-3"; an opening bill or one without a voucher keeps its name.
std::string bill_label(Books& books, const OpenBill& bill);
// Pieces ended by a line feed, "," or ";", trimmed, empty ones dropped.
std::vector<std::string> split_list(const std::string& text);

}
