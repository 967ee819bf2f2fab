// Tables of figures derived from the books and kept by triggers in the company file.
#pragma once
#include "core/db.h"

#include <string>
#include <vector>

struct KeptTrigger {
    const char* name;
    std::string sql; // CREATE TRIGGER IF NOT EXISTS ...
};

// Creates the table (then runs `also`, when given) and the triggers when missing; when the
// table or one of the triggers was missing, fills the table afresh through `refill`.
void install_kept_table(Db& db, const char* table, const char* table_sql, const std::vector<KeptTrigger>& triggers,
                        void (*refill)(Db&), const std::string& also = {});
