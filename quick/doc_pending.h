// The pending amount of a document list's documents together (sales, purchases or their
// returns of a period, optional, cancelled and expense entries left out), each document's
// pending being its own party's open amount on it, without reading the period's documents.
// A party kept without bills has its open items among the newest of its balance's side
// (each amount settles the oldest of the other side first), so its kept nets per date
// (core/party_nets.h) are walked newest first: a date whose same-side nets the balance still
// covers counts its documents whole, and only the date where the balance runs out is read
// voucher by voucher. Parties kept bill by bill, and income or expense ledgers used as
// parties, have their open bills read. Nothing here writes but the kept nets.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

class Books;

namespace quick {

// A ledger's nets of the vouchers after one, read from the kept nets per date: the dates
// after it from their kept sides, its own date voucher by voucher. Brings the kept nets up
// to date and reads them in one snapshot while it lives.
class NetsAfter {
public:
    explicit NetsAfter(Books& books);
    ~NetsAfter();
    NetsAfter(const NetsAfter&) = delete;
    NetsAfter& operator=(const NetsAfter&) = delete;

    // False when the kept nets could not be brought up to date; nothing else serves then.
    bool ok() const { return m_ok; }
    // The sum without sign of the ledger's nets on one side (debit when `side` is above 0)
    // of the posted vouchers after the voucher dated `date` (on a later date, or on the
    // same date with a greater id); once the sum reaches `enough` it may stop there.
    int64_t after(int64_t ledger, int side, int64_t date, int64_t voucher, int64_t enough);

private:
    struct State;
    State* m_state = nullptr;
    bool m_ok = false;
};

// Empty when the kept nets cannot be brought up to date or the books hold what the walk
// does not serve (a voucher on a date that is not a whole number); the caller then reads
// the documents themselves.
std::optional<int64_t> listed_pending(Books& books, int32_t from, int32_t to, const std::string& base);

}
