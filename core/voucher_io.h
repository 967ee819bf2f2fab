// The one road by which a voucher enters and leaves the books: the rules a voucher must keep
// (`validate_voucher`), writing it with every row in one savepoint (`save_voucher`) and
// reading it back whole (`load_voucher`, or a period's vouchers at once with `load_vouchers`). Rules are answered as the user's sentence, not
// thrown; the saver throws that sentence.
#pragma once
#include "core/voucher.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Books;
struct Ledger;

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

// The bill save_voucher writes for a line of a bill-wise ledger that came without bills:
// "On Account" on a receipt, payment, contra or journal, else a "New Ref" named by the
// reference or the number. `base` is the voucher type's base.
BillAlloc automatic_bill(const Voucher& v, const Entry& e, const Ledger& ledger, const std::string& base);

// The voucher with all its rows; throws "Voucher not found".
Voucher load_voucher(Books& books, int64_t voucher_id);

// Whether a range read keeps the vouchers that post nothing (optional and cancelled).
enum class Unposted { Keep, Skip };
// Whether a range read brings the bill-wise and cost-centre allocations of the entries.
enum class Allocations { Read, Skip };
// Whether a range read brings the texts no figure depends on: the narration, the creation
// and alteration stamps, the ship-to details, and the inventory lines' batch, order and
// tracking numbers and description (left empty with Skip).
enum class Texts { Read, Skip };
// Every voucher of the bases (none given: every base) dated from to to, both included,
// whole as load_voucher reads one, in date then id order. One query reads the vouchers and
// one more each child table (entries, bills, cost-centre allocations, inventory lines) for
// the whole range, so a period's reports never read vouchers one by one.
std::vector<Voucher> load_vouchers(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                                   Unposted unposted = Unposted::Keep, Allocations allocations = Allocations::Read,
                                   Texts texts = Texts::Read);

// Every voucher dated from `from` to `to`, both included, whole as load_voucher reads one,
// handed to `each` one at a time in date then id order. One pass of five queries down the
// date index, each child query in step with the vouchers' own, so only the voucher in hand
// is held whatever the range holds. `each` may raise to end the pass.
void for_each_voucher(Books& books, int32_t from, int32_t to, const std::function<void(const Voucher&)>& each);
// The vouchers of the bases (none given: every base) dated from `from` to `to`, in date then
// id order, as load_vouchers reads them without allocations, handed to `each` one at a time:
// only the voucher in hand is held. Ends when `each` returns false, and then returns false.
bool for_each_voucher(Books& books, int32_t from, int32_t to, const std::vector<std::string>& bases,
                      Unposted unposted, Texts texts, const std::function<bool(const Voucher&)>& each);

// Writes one inventory line of a voucher being saved; entry 0 is stored as none.
void insert_inv_line(Books& books, int64_t voucher_id, const InvLine& line, int64_t entry_id,
                     int seq);
