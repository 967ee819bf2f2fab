#include "core/index_stats.h"

#include <string>
#include <vector>

namespace {

struct PartialIndex {
    std::string name, table, where;
};

// The partial indexes without a row of their own whose table has one.
std::vector<PartialIndex> missing(Db& db)
{
    std::vector<PartialIndex> out;
    if (db.scalar_int("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name='sqlite_stat1'") == 0)
        return out;
    Stmt st(db, "SELECT m.name, m.tbl_name, m.sql FROM sqlite_master m WHERE m.type='index' AND m.sql LIKE "
                "'% WHERE %' AND EXISTS(SELECT 1 FROM sqlite_stat1 s WHERE s.tbl=m.tbl_name) AND NOT EXISTS(SELECT "
                "1 FROM sqlite_stat1 s WHERE s.tbl=m.tbl_name AND s.idx=m.name) ORDER BY m.name");
    while (st.step()) {
        const std::string sql = st.column_text(2);
        // CREATE INDEX name ON table(columns) WHERE condition: the condition follows the
        // column list.
        const size_t at = sql.find(") WHERE ");
        if (at == std::string::npos) continue;
        out.push_back({st.column_text(0), st.column_text(1), sql.substr(at + 8)});
    }
    return out;
}

std::string quoted(const std::string& name)
{
    std::string out = "\"";
    for (char c : name) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

}

bool partial_index_stats_missing(Db& db) { return !missing(db).empty(); }

void keep_partial_index_stats(Db& db)
{
    const std::vector<PartialIndex> indexes = missing(db);
    if (indexes.empty()) return;
    Tx tx(db);
    for (const PartialIndex& ix : indexes) {
        // Counted through the index itself: it holds only the rows it covers.
        const int64_t n = db.scalar_int("SELECT COUNT(*) FROM " + quoted(ix.table) + " INDEXED BY " +
                                        quoted(ix.name) + " WHERE " + ix.where);
        Stmt ins(db, "INSERT INTO sqlite_stat1(tbl,idx,stat) VALUES(?,?,?)");
        ins.bind_text(ix.table).bind_text(ix.name).bind_text(std::to_string(n > 0 ? n : 1) + " 1");
        ins.run();
    }
    tx.commit();
    // The figures are read with the schema; this reads them again.
    sql_exec(db.handle(), "ANALYZE sqlite_master");
}
