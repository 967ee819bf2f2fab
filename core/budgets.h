// Budgets: a named period with planned amounts for account groups and ledgers,
// kept in the tables budgets and budget_lines. They have no record in memory:
// each read and each save goes to the database.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Books;

// One planned amount: kind "group" or "ledger" and the id of that master.
struct BudgetLine {
    std::string kind{};
    int64_t ref = 0;
    std::string btype{};  // "On Nett Transactions" when empty at the save
    int64_t amount = 0;   // paise
};

struct Budget {
    int64_t id = 0;
    std::string name{};
    int32_t from = 0;
    int32_t to = 0;
    std::vector<BudgetLine> lines{};  // in the order of their rows
};

// The stored budget with its lines; false when no budget has the id.
bool load_budget(Books& b, int64_t id, Budget& out);

// Checks the name ("Name cannot be blank") and the period ("Enter a valid budget
// period"), asks for "manage_masters", then writes the budget and replaces all its
// lines in one savepoint: a refusal writes nothing. A new budget (id 0) receives
// its id, which is returned.
int64_t save_budget(Books& b, Budget& budget);
