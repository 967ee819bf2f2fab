// The one place a Modern document's posting is decided: party line, Sales or Purchase line
// carrying the inventory in "Main Location", the bill discount, the GST lines (every tax
// figure from the books' tax_on_voucher), round-off and the document's own bill. It runs
// for saving and as the dry run behind the totals the form shows while the user types.
//
//   kind             type         party    trade line   discount line          tax lines
//   sale             Sales        debit    credit       Discount Allowed, dr   credit
//   purchase         Purchase     credit   debit        Discount Received, cr  debit
//   sale return      Credit Note  credit   debit        Discount Allowed, cr   debit
//   purchase return  Debit Note   debit    credit       Discount Received, dr  credit
#pragma once
#include "core/voucher.h"
#include "quick/documents.h"

#include <cstdint>
#include <string>
#include <vector>

class Books;

namespace quick {

// A document's totals, paise.
struct DocTotals {
    int64_t gross = 0;           // row amounts and their taxes, before the bill discount
    int64_t taxable = 0;
    int64_t discount_share = 0;  // the part of the bill discount that lowers the taxable value
    int64_t cgst = 0;
    int64_t sgst = 0;
    int64_t igst = 0;
    int64_t cess = 0;
    int64_t round_off = 0;
    int64_t bill = 0;            // the party's amount
    int64_t paid = 0;
    int64_t balance = 0;
    std::vector<int64_t> row_amounts{};
    std::vector<int64_t> row_taxes{};  // each row's GST and cess
    std::vector<int64_t> row_cess{};   // the cess within row_taxes: only on the rows that bear it
    bool interstate = false;
};

// A row's value before tax in paise: quantity x rate less the discount % and then the
// discount in rupees (either may be negative), rounded to the paisa; 0 for a free row.
// False, with `paise` untouched, when it is not a number or passes the amount limit.
[[nodiscard]] bool row_amount(const Line& row, int64_t& paise);
// The refusal of row `row` of the document when its value, its tax or the two together
// pass the amount limit ("Amount of Soap cannot exceed 1,00,00,00,00,00,000.00"); empty
// when they stay within it or the row holds no item. The row is taxed alone, as the
// document's party and place of supply decide.
std::string row_limit_refusal(Books& books, const Doc& doc, size_t row);

// Saving makes a missing discount ledger; a dry run makes nothing. The walk-in ledger and
// "Cash" are taxed as a sale within the company's state, whatever state they carry.
Voucher build_doc_voucher(Books& books, const Doc& doc, DocTotals& out, bool saving);
DocTotals doc_totals(Books& books, const Doc& doc);
// Whether the document is an inter-state supply: its place of supply when it has one, else
// the party's state; a walk-in sale is within the company's state. Known before any row.
bool doc_interstate(Books& books, const Doc& doc);
// What the finance company pays: the bill less the down payment; 0 for no finance sale.
int64_t finance_amount(Books& books, const Doc& doc);

// a / b rounded to the nearest whole, halves away from zero; 0 when b is 0.
int64_t div_round(int64_t a, int64_t b);
// a x b / c the same way, without overflow in between.
int64_t mul_div_round(int64_t a, int64_t b, int64_t c);

}
