// Whether a stored voucher is one the Modern forms can alter without losing anything: read
// as a Modern record (document, money entry or expense) and built again, it gives the same
// party, lines, bills, cost centres, godowns, batches and ship-to. A voucher entered in the
// Classic mode with freight, a cost centre or another godown fails, and the forms open it
// read-only.
#pragma once
#include <cstdint>

class Books;

namespace quick {

// Writes nothing; false for a voucher that is no Modern record or no longer exists.
bool rebuilds_same(Books& books, int64_t voucher);

}
