#include "core/kept_table.h"

#include "core/schema.h"

void install_kept_table(Db& db, const char* table, const char* table_sql, const std::vector<KeptTrigger>& triggers,
                        void (*refill)(Db&), const std::string& also)
{
    Tx tx(db);
    bool complete = schema_object_exists(db, "table", table);
    sql_exec(db.handle(), table_sql);
    if (!also.empty()) sql_exec(db.handle(), also);
    for (const KeptTrigger& t : triggers) {
        if (!schema_object_exists(db, "trigger", t.name)) complete = false;
        sql_exec(db.handle(), t.sql);
    }
    if (!complete) refill(db);
    tx.commit();
}
