// The one road by which a voucher enters and leaves the books: the rules a voucher must keep
// (`validate_voucher`), writing it with every row in one savepoint (`save_voucher`) and
// reading it back whole (`load_voucher`). Rules are answered as the user's sentence, not
// thrown; the saver throws that sentence.
#pragma once
#include "core/voucher.h"

#include <cstdint>
#include <string>

class Books;

// The message of the first rule the voucher breaks, or empty text when it may be written.
// Writes nothing; throws only when the duplicate-number query fails.
std::string validate_voucher(Books& books, const Voucher& v);

// Writes a new voucher (v.id 0) or replaces every row of an existing one, with its entries,
// bills (an automatic one for a bill-wise ledger given none), cost-centre allocations,
// inventory lines and a history row, all in one savepoint. Fills in v.number (the next
// automatic number, or the stored one when an alteration left it blank; a typed number is
// stored trimmed), the order or tracking number of a note's or order's own lines, and v.id.
// Throws the broken rule's message, the permission error or a database error; on failure
// nothing stays and v.id is what it was.
int64_t save_voucher(Books& books, Voucher& v);

// The voucher with all its rows; throws "Voucher not found".
Voucher load_voucher(Books& books, int64_t voucher_id);

// Writes one inventory line of a voucher being saved; entry 0 is stored as none.
void insert_inv_line(Books& books, int64_t voucher_id, const InvLine& line, int64_t entry_id,
                     int seq);
