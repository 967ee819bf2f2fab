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

// Empty when the kept nets cannot be brought up to date or the books hold what the walk
// does not serve (a voucher on a date that is not a whole number); the caller then reads
// the documents themselves.
std::optional<int64_t> listed_pending(Books& books, int32_t from, int32_t to, const std::string& base);

}
