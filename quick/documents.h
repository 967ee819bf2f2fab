// A Modern document: a sale invoice, purchase bill, sale return or purchase return as the
// document form holds it (`Doc` with its item rows and payment lines), and how a saved one
// is read back from its voucher, the payment vouchers saved with it and its extras. In the
// books a document is one Sales, Purchase, Credit Note or Debit Note voucher plus those
// payment vouchers; serial numbers saved one piece per line read back as one row.
#pragma once
#include "quick/foundations.h"

#include <cstdint>
#include <string>
#include <vector>

class Books;

namespace quick {

// One item row; item 0 is an empty row, ignored everywhere.
struct Line {
    int64_t item = 0;
    double qty = 0;
    double rate = 0;         // rupees per unit, tax excluded
    double disc_pct = 0;
    double disc_amt = 0;     // rupees, taken after the percentage
    bool free = false;       // a gift: posted at rate 0, amount 0
    std::string batch{};     // batch name, or serial numbers separated by ",", ";" or new lines
    int32_t expiry = 0;
};

// One payment line of a document.
struct PayLine {
    std::string mode{};      // "Cash", "UPI / Merchant QR", ... "Finance", "Through staff"
    int64_t account = 0;     // 0: chosen by the mode when saving
    std::string ref{};
    int64_t amount = 0;      // paise, never negative
};

struct Doc {
    Kind kind = Kind::Sale;
    int64_t id = 0;          // voucher; 0 for a new document
    int64_t party = 0;       // 0: walk-in
    int32_t date = 0;
    std::string number{};    // empty: numbered when saving
    std::string ref{};
    std::string note{};
    std::string place{};     // place of supply; empty: the party's own state
    std::vector<Line> rows{};
    int64_t bill_discount = 0; // paise, tax included
    std::vector<PayLine> payments{};
    std::string series{};
    std::string referred_by{};
    bool finance = false;
    int64_t finance_company = 0;
    std::string finance_ref{};
    int64_t down_payment = 0;
    int64_t emi = 0;
    int64_t charges = 0;
    int32_t months = 0;
    int64_t salesman = 0;
};

// The bill a document raises against its party: the kind's tag, "-", the number as stored
// (a sale numbered 12 raises Sale-12, a purchase return numbered 5 PRet-5).
std::string doc_bill_name(const Doc& doc);

// Raises "Voucher not found".
Doc load_doc(Books& books, int64_t voucher);
// The payment vouchers saved with a document, in order, leaving out those since deleted.
std::vector<int64_t> doc_pay_ids(Books& books, int64_t voucher);
bool voucher_exists(Books& books, int64_t voucher);

}
