// Deleting a master of any kind once nothing in the books refers to it. A refused
// deletion changes nothing and raises the reason; a permitted one removes the row with
// its own child rows and a history row in one savepoint, then reloads the masters.
#pragma once
#include <cstdint>
#include <string>

class Books;

// Kinds: "ledger", "group", "item", "unit", "sgroup", "category", "godown", "cc"
// (cost centres and employees), "vtype", "budget"; any other key deletes nothing.
void delete_master(Books& b, const std::string& kind, int64_t id);
