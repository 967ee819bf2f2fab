// The masters in memory against those a second connection loads afresh: every list field
// by field, then every lookup by id and by name, symbol or alias a caller could make.
//
//     fresh.load_masters();
//     kit::expect_same_masters(books, fresh, {}, "after the import");
#pragma once
#include <set>
#include <string>

class Books;

namespace kit {

// The names, symbols and aliases of every master kind with an index.
std::set<std::string> master_keys(const Books& b);

// Raises test failures where `got` differs from `want`. Lookups are tried with the keys of
// both sides and with `used` (those of a step before), in other letter cases and padded.
void expect_same_masters(const Books& got, const Books& want, const std::set<std::string>& used,
                         const std::string& where);

}
