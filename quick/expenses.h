// Expenses and asset purchases: one voucher (a Purchase when the GST input credit is
// taken, else a Payment or a Journal) and, when a supplier is paid at once, a second one
// paying the supplier. Saving and deleting are all or nothing: a refused deletion of the
// old payment stops the save rather than paying the supplier twice.
#pragma once
#include "core/voucher.h"
#include "quick/modes.h"
#include "quick/open_bills.h"

#include <cstdint>
#include <string>
#include <vector>

class Books;

namespace quick {

// Checks the role's "expenses" right; writes the id and number into the record.
int64_t save_expense(Books& books, Expense& expense);
// Raises "Voucher not found".
Expense load_expense(Books& books, int64_t voucher);
void delete_expense(Books& books, int64_t voucher);
// Expense ledgers and the usual heads, by byte order of the names.
std::vector<std::string> expense_heads(Books& books);

// The voucher an expense posts to the head ledger, built without writing anything: the
// type and the number are given, the GST ledgers must exist when GST is posted.
Voucher expense_voucher(Books& books, const Expense& expense, int64_t head, int64_t vtype);
// "Purchase", "Payment" or "Journal", as the expense is posted.
std::string expense_vtype_name(Books& books, const Expense& expense);

// The period's vouchers saved as asset purchases (`assets`) or as other expenses, newest
// first, each one's party its head and, in brackets, the supplier or the account it was
// paid from.
std::vector<Txn> expense_txns(Books& books, int32_t from, int32_t to, bool assets);

}
