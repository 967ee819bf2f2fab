// Saving and deleting documents. A save numbers the document from its series, posts its
// voucher and one receipt, payment or journal per payment line against the document's own
// bill, and writes its extras, all in one savepoint. Altering a document keeps its payment
// vouchers: the lines go back into them in order, with their ids and numbers, so a receipt
// already handed over keeps its number; only surplus ones are deleted and only added lines
// make new ones. Deleting a document leaves the payments made later against its bill with
// the party, on account.
#pragma once
#include "quick/documents.h"

#include <cstdint>
#include <string>
#include <vector>

class Books;

namespace quick {

// A payment made later against a document's bill.
struct DocPayment {
    int64_t voucher = 0;
    int32_t date = 0;
    std::string number{};
    std::string how{};     // money_mode_label
    int64_t amount = 0;    // paise, positive
};

// Checks the role's "sales" (sales and their returns) or "purchase" right. Writes the
// number it gave and the voucher id into the record.
int64_t save_doc(Books& books, Doc& doc);
// The next number of a series: the largest all-digit tail of the kind's numbers that
// begin with it, plus 1 (after INV-007 comes INV-8); "Default" or blank: the type's own.
std::string next_series_number(Books& books, Kind kind, const std::string& series);
// Deletes the document with the payments saved with it; later payments against its bill
// stay with the party on account.
void delete_doc(Books& books, int64_t voucher);
// "Delete this Sale Invoice No. 12?", followed by the later payments that settle its bill.
std::string delete_doc_question(Books& books, int64_t voucher);
std::vector<DocPayment> doc_payments(Books& books, int64_t voucher);
// "Paid with it: Cash 400.00 (No. 1)", "Against Sale 12: 500.00", one text per line shown.
std::vector<std::string> settlement_notes(Books& books, int64_t voucher);

}
